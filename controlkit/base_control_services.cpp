#include "base_control_services.h"

#include <identity.h>
#include <key_material.h>
#include <print_settings.h>
#include <stored_form.h>
#include <system_version.h>

#include <array>
#include <charconv>
#include <vector>

namespace qz::controlkit::detail {

namespace {
// U+FFE4 (fullwidth broken bar) stands for "|" in ticket texts.
constexpr std::string_view kFullwidthBrokenBar = "\xEF\xBF\xA4";
} // namespace

int WriteSettingsText(const char *value, platform::PrintSettings *settings, const char *key,
                      bool locked) {
    if (value == nullptr || settings == nullptr || key == nullptr)
        return platform::kPMInvalidParameter;
    const std::string_view in(value);
    std::string text;
    text.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        if (in.substr(i, kFullwidthBrokenBar.size()) == kFullwidthBrokenBar) {
            text.push_back('|');
            i += kFullwidthBrokenBar.size();
        } else {
            text.push_back(in[i++]);
        }
    }
    const platform::SettingValue stored(std::move(text));
    return platform::PMPrintSettingsSetValue(settings, key, &stored, locked);
}

bool MakePrinterKey(const char *key, const char *printerId, std::string *out) {
    if (key == nullptr || printerId == nullptr || out == nullptr)
        return false;
    out->append(printerId);
    out->append(key);
    return true;
}

bool CurrentUserIsAdmin() {
    const std::optional<std::string> user = platform::realUserName();
    return user && !user->empty() && platform::userIsAdministrator(*user);
}

std::int32_t SystemVersion() {
    // "D.m.p": 0x1000, plus (D - 4) in the middle digits, plus m in the last one.
    const std::string release = platform::systemReleaseText();
    std::int32_t packed = 0x1000;
    int major = 0;
    const char *end = release.data() + release.size();
    auto [p, ec] = std::from_chars(release.data(), end, major);
    if (ec != std::errc())
        return packed;
    if (major > 0)
        packed += ((major * 16) + 0xFC0) & 0xFF0;
    if (p < end && *p == '.') {
        int minor = 0;
        if (std::from_chars(p + 1, end, minor).ec == std::errc() && minor > 0)
            packed += minor & 0xF;
    }
    return packed;
}

std::optional<std::string> SealText(std::string_view text, int &error) {
    error = 0;
    const CredentialKeys *keys = ProcessCredentialKeys();
    if (keys == nullptr) {
        error = 99;
        return std::nullopt;
    }
    std::vector<std::uint8_t> sealed(text.size() + 32);
    std::int32_t length = 0;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
    error =
        Encode_Storage({bytes, text.size()}, keys->seed1, keys->seed2, keys->seed3, sealed, length);
    if (error != 0)
        return std::nullopt;
    FixedText<1024> base64;
    if (SecBlobEnc_Base64_Encode({sealed.data(), std::size_t(length)}, base64) <= 0)
        return std::nullopt;
    return base64.str();
}

std::optional<std::string> OpenText(std::string_view sealed, int &error) {
    error = 0;
    if (sealed.empty())
        return std::nullopt;
    std::vector<std::uint8_t> cipher(sealed.size());
    const int n = SecBlobEnc_Base64_Decode(sealed, cipher);
    if (n <= 0)
        return std::nullopt;
    const CredentialKeys *keys = ProcessCredentialKeys();
    if (keys == nullptr) {
        error = 99;
        return std::nullopt;
    }
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(n));
    std::int32_t length = 0;
    error = Decode_Storage({cipher.data(), std::size_t(n)}, keys->seed1, keys->seed2, keys->seed3,
                           plain, length);
    if (error != 0)
        return std::nullopt;
    return std::string(reinterpret_cast<const char *>(plain.data()), std::size_t(length));
}

} // namespace qz::controlkit::detail
