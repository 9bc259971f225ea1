// Strings tables: the localized texts of a bundle, one file `<table>.strings` per table and
// language, in the `"key" = "value";` format (UTF-8, or UTF-16 with a byte order mark).
// Comments `/* */` and `//`; escapes \" \\ \n \t \r \a \b \f \v, \Uxxxx (UTF-16 unit, pairs
// joined) and octal \ooo; unquoted keys and values of letters, digits and _$+/:.- ; a lone
// `"key";` maps the key to itself. A later duplicate key replaces the earlier one.
#pragma once

#include "platform_export.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qz::platform {

// What a lookup answers when a table has no entry for the key.
inline constexpr std::string_view kNoTranslation = "no translation";

class QZ_PLATFORM_API StringsTable {
  public:
    // The table the text holds; none for a malformed text, with the reason and line in `error`.
    [[nodiscard]] static std::optional<StringsTable> parse(std::string_view text,
                                                           std::string *error = nullptr);
    [[nodiscard]] static std::optional<StringsTable> load(const std::filesystem::path &file,
                                                          std::string *error = nullptr);

    // The value of the key, or none.
    [[nodiscard]] const std::string *find(std::string_view key) const;
    [[nodiscard]] std::size_t size() const { return entries_.size(); }

  private:
    std::map<std::string, std::string, std::less<>> entries_;
};

} // namespace qz::platform
