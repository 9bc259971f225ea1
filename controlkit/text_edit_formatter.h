// TextEditFormatter: the edit filter of a text field. Refuses an edit whose text has a
// character outside the field's ranges or is longer (in device length) than the field's
// maximum, with "String too long." and the system beep. Every accepted edit is handed to
// getObjectValue, which kinds of field override to follow the text as it is typed.
#pragma once

#include "control_records.h"

#include <ui_toolkit.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qz::controlkit {

class TextEditFormatter : public platform::ui::EditFilter {
  public:
    static constexpr std::string_view kRefusedEdit = "String too long.";

    TextEditFormatter() = default;
    TextEditFormatter(const TextEditFilterData *filter, std::uint32_t maxLength) {
        initWithFilter(filter, maxLength);
    }
    void initWithFilter(const TextEditFilterData *filter, std::uint32_t maxLength);

    // The object of a text is the text itself. Runs on every accepted edit with the new text.
    virtual bool getObjectValue(std::string *out, std::string_view text);
    [[nodiscard]] static std::optional<std::string> stringForObjectValue(const std::string *object);

    [[nodiscard]] bool isPartialStringValid(platform::ui::TextField &field,
                                            std::string_view proposed, TextBuffer &error) override;

    [[nodiscard]] const TextEditFilterData *filter() const { return filter_; }
    [[nodiscard]] std::uint32_t maxLength() const { return maxLength_; }

  private:
    const TextEditFilterData *filter_ = nullptr;
    std::uint32_t maxLength_ = 0;
};

} // namespace qz::controlkit
