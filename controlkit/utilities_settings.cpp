// Writing values into the job's print settings and reading the session.
#include "utilities.h"

#include <utf8.h>

#include <cstring>
#include <string>

namespace qz::controlkit {

namespace {
constexpr std::string_view kFullwidthBrokenBar = "\xEF\xBF\xA4"; // U+FFE4
}

// Stores the text under the key with each U+FFE4 replaced by "|". A null argument or invalid UTF-8
// returns before the settings are touched.
int SetValueToSettingsWithTicketKeyAndLock(const char *value, platform::PrintSettings *settings,
                                           const char *key, bool locked) {
    if (value == nullptr || settings == nullptr || key == nullptr)
        return kParamErr;
    const std::string_view text(value);
    // Checking first makes the byte-wise search below sound: in valid UTF-8 these three bytes can
    // match only at the start of a character.
    if (!utf8::isValid(text))
        return kNotUTF8Err;
    std::string stored;
    // A replacement only shortens the text, three bytes to one, so this capacity is enough.
    stored.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        if (text.substr(pos).starts_with(kFullwidthBrokenBar)) {
            stored += '|';
            pos += kFullwidthBrokenBar.size();
        } else {
            stored += text[pos++];
        }
    }
    const platform::SettingValue setting = std::move(stored);
    return platform::PMPrintSettingsSetValue(settings, key, &setting, locked);
}

// The number is stored as decimal text, not as an integer. The temporary string lives until the
// call has returned, which keeps its c_str() valid.
int SetIntegerValueToSettings(int number, platform::PrintSettings *settings, const char *key,
                              bool locked) {
    return SetValueToSettingsWithTicketKeyAndLock(std::to_string(number).c_str(), settings, key,
                                                  locked);
}

// A null argument, a failed lookup and a value of another type all give kNoSessionData. The output
// is written only on success, so a caller's default survives a failure.
int GetTicketFromSession(const platform::PrintSession *session, const char *key,
                         std::int32_t *out) {
    platform::SessionData data;
    if (key == nullptr || out == nullptr ||
        platform::PMSessionGetDataFromSession(session, key, &data) != platform::kPMNoError)
        return kNoSessionData;
    const std::int64_t *number = std::get_if<std::int64_t>(&data);
    if (number == nullptr)
        return kNoSessionData; // data that holds no number
    *out = static_cast<std::int32_t>(*number);
    return kNoErr;
}

// Returns 0 on success and 1 on failure. The identifier is appended, so text already in the string
// stays in front of it.
int SetPrinterString(const platform::PrintSession *session, std::string *out) {
    const platform::Printer *printer = nullptr;
    if (out == nullptr ||
        platform::PMSessionGetCurrentPrinter(session, &printer) != platform::kPMNoError)
        return 1;
    out->append(platform::PMPrinterGetID(printer));
    return 0;
}

// Appends the printer identifier and then the key, with no separator: "P1" and "Tray" add
// "P1Tray". Existing content is kept, so the caller needs an empty string to get the bare key.
bool CreateKeyWithCurrentPrinter(const char *key, const char *printerId, std::string *out) {
    if (key == nullptr || printerId == nullptr || out == nullptr)
        return false;
    out->append(printerId);
    out->append(key);
    return true;
}

} // namespace qz::controlkit
