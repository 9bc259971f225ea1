// The job's print settings: text, integer and text-list values under string keys, each with the
// locked flag it was stored with, and the two access calls the panes use on them.
#pragma once

#include "platform_export.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qz::platform {

// Status codes of the print services (0 is success).
inline constexpr int kPMNoError = 0;
inline constexpr int kPMInvalidParameter = -50;
// No value is held under the key (settings and session data alike).
inline constexpr int kPMNoValue = -30891;

using SettingList = std::vector<std::string>;
using SettingValue = std::variant<std::string, std::int64_t, SettingList>;

class QZ_PLATFORM_API PrintSettings {
  public:
    // nullptr when the key holds nothing. Valid until the key is next set or erased.
    [[nodiscard]] const SettingValue *find(std::string_view key) const;
    void set(std::string_view key, SettingValue value, bool locked);
    bool erase(std::string_view key);
    [[nodiscard]] bool isLocked(std::string_view key) const;
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] std::vector<std::string> keys() const;

    // Convenience readers: nullptr when the key is absent or holds another kind of value.
    [[nodiscard]] const std::string *text(std::string_view key) const;
    [[nodiscard]] const std::int64_t *integer(std::string_view key) const;
    [[nodiscard]] const SettingList *list(std::string_view key) const;

  private:
    struct Entry {
        SettingValue value;
        bool locked = false;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

// Copies the value under `key` into `value`. kPMNoError, kPMNoValue when the key holds nothing,
// kPMInvalidParameter when the settings, the key or the output is missing.
[[nodiscard]] QZ_PLATFORM_API int
PMPrintSettingsGetValue(const PrintSettings *settings, std::string_view key, SettingValue *value);

// Stores `value` under `key` with the locked flag; a null value removes the key.
// kPMNoError, or kPMInvalidParameter when the settings or the key is missing.
QZ_PLATFORM_API int PMPrintSettingsSetValue(PrintSettings *settings, std::string_view key,
                                            const SettingValue *value, bool locked);

} // namespace qz::platform
