/*
 * Thin calls into the utilities sit beside a pair of functions that turn a text into its stored
 * form and back. SealText encrypts and then encodes; OpenText decodes and then decrypts, undoing
 * the steps in reverse. Both take the same three seeds from ProcessCredentialKeys and clear the
 * caller's error before anything else.
 */
#include "base_control_services.h"

#include "utilities.h"

#include <key_material.h>
#include <stored_form.h>
#include <utf8.h>

#include <vector>

namespace qz::controlkit::detail {

int WriteSettingsText(const char *value, platform::PrintSettings *settings, const char *key,
                      bool locked) {
    return SetValueToSettingsWithTicketKeyAndLock(value, settings, key, locked);
}

bool MakePrinterKey(const char *key, const char *printerId, std::string *out) {
    return CreateKeyWithCurrentPrinter(key, printerId, out);
}

bool CurrentUserIsAdmin() {
    return IsUserAdmin();
}

std::int32_t SystemVersion() {
    // The status is dropped, so a query that leaves the variable untouched yields 0x1000.
    std::int32_t version = 0x1000;
    (void)Gestalt_ALT(kGestaltSystemVersion, &version);
    return version;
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
    // Only the first length bytes of the buffer are cipher output; the rest is unused room and
    // must not be encoded.
    FixedText<1024> base64;
    if (SecBlobEnc_Base64_Encode({sealed.data(), std::size_t(length)}, base64) <= 0)
        return std::nullopt;
    return base64.str();
}

std::optional<std::string> OpenText(std::string_view sealed, int &error) {
    error = 0;
    if (sealed.empty())
        return std::nullopt;
    // Base64 never decodes to more bytes than it has characters: 8 characters give at most 6
    // bytes.
    std::vector<std::uint8_t> cipher(sealed.size());
    const int n = SecBlobEnc_Base64_Decode(sealed, cipher);
    if (n <= 0)
        return std::nullopt;
    // Keys are fetched after decoding, so undecodable input reports error 0 even when there are no
    // keys.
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
    std::string text(reinterpret_cast<const char *>(plain.data()), std::size_t(length));
    // Other key material unpads about one value in 256 to noise: what is not text did not open.
    if (!utf8::isValid(text) || text.find('\0') != std::string::npos) {
        error = 99;
        return std::nullopt;
    }
    return text;
}

} // namespace qz::controlkit::detail
