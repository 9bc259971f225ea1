// PPDOptionBinding: what a control bound to one PPD option holds besides its value: the
// option's keyword, its choices as the PPD and the constraint table give them, and its title.
// The PPD-bound check box and pop-up list both carry one.
#pragma once

#include <constraints.h>
#include <fixed_text.h>

#include <optional>
#include <string>
#include <vector>

namespace qz::controlkit {

class PPDOptionBinding {
  public:
    [[nodiscard]] const std::vector<ChoiceEntry> *GetChoiceList() const {
        return choices_ ? &*choices_ : nullptr;
    }
    [[nodiscard]] const std::string &GetTitleText() const { return titleText_; }
    [[nodiscard]] virtual const char *GetPPDKeyword() const { return keyword_; }

  protected:
    // `keyword` is not copied: it must outlive the control (static tables).
    explicit PPDOptionBinding(const char *keyword) : keyword_(keyword) {}
    virtual ~PPDOptionBinding() = default;
    // Run-time rows keep their own copy of the keyword, cut at 254 bytes on a character boundary.
    void OwnKeyword(const char *keyword);
    PPDOptionBinding(const PPDOptionBinding &) = delete;
    PPDOptionBinding &operator=(const PPDOptionBinding &) = delete;

    const char *keyword_ = nullptr;
    std::optional<std::vector<ChoiceEntry>> choices_;
    std::string titleText_;
    FixedText<255> keywordCopy_;
};

} // namespace qz::controlkit
