// Private to the control framework: the few shared services BaseControl needs from the
// utilities and the credential library, behind one seam.
#pragma once

#include <fixed_text.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qz::platform {
class PrintSettings;
}

namespace qz::controlkit::detail {

// Stores a ticket text under the key: the platform's status (0 on success).
[[nodiscard]] int WriteSettingsText(const char *value, platform::PrintSettings *settings,
                                    const char *key, bool locked);
// Per-printer preference key: printer identifier followed by the key.
[[nodiscard]] bool MakePrinterKey(const char *key, const char *printerId, std::string *out);
[[nodiscard]] bool CurrentUserIsAdmin();
// Packed operating system version ('sysv').
[[nodiscard]] std::int32_t SystemVersion();

// The stored form (Base64 of the storage cipher) of a text. On a cipher failure `error` holds
// its status and the result is none; an empty Base64 text is also none with error 0.
[[nodiscard]] std::optional<std::string> SealText(std::string_view text, int &error);
// Opens a stored form; none when the Base64 is empty or undecodable (error 0), or the cipher
// fails or opens it to what is not UTF-8 text (error holds the status, 99 for the latter).
[[nodiscard]] std::optional<std::string> OpenText(std::string_view sealed, int &error);

} // namespace qz::controlkit::detail
