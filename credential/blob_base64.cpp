// SecBlobEnc_Base64_Encode / SecBlobEnc_Base64_Decode: standard Base64 in one line.
#include "stored_form.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

bool isAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// Strict form only: OpenSSL's block decoder would skip blanks and accept "=" anywhere, and a
// stored form is never written that way. Returns the number of "=" at the end, or -1.
int paddingOfStrictText(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0)
        return -1;
    int padding = 0;
    if (text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - padding; ++i)
        if (!isAlphabet(text[i]))
            return -1;
    return padding;
}

} // namespace

int SecBlobEnc_Base64_Encode(std::span<const std::uint8_t> bytes, qz::TextBuffer &out) {
    out.clear();
    if (bytes.empty() || bytes.size() > std::numeric_limits<int>::max() / 4 * 3 - 3)
        return 0;
    const std::size_t length = (bytes.size() + 2) / 3 * 4;
    if (length + 1 > out.capacity())
        return 0;
    std::vector<char> text(length + 1);
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(text.data()),
                                        bytes.data(), static_cast<int>(bytes.size()));
    if (written > 0)
        out.assign(std::string_view(text.data(), static_cast<std::size_t>(written)));
    OPENSSL_cleanse(text.data(), text.size());
    return written > 0 ? written : 0;
}

int SecBlobEnc_Base64_Decode(std::string_view text, std::span<std::uint8_t> out) {
    const int padding = paddingOfStrictText(text);
    if (padding < 0 || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return 0;
    const std::size_t length = text.size() / 4 * 3 - static_cast<std::size_t>(padding);
    if (length == 0 || length > out.size())
        return 0;
    // The block decoder writes the padding positions as zero bytes too.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    const int decoded =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char *>(text.data()),
                        static_cast<int>(text.size()));
    int result = 0;
    if (decoded == static_cast<int>(bytes.size())) {
        std::copy_n(bytes.begin(), length, out.begin());
        result = static_cast<int>(length);
    }
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return result;
}
