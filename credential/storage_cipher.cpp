// Encode_Storage / Decode_Storage on OpenSSL 3 EVP.
#include "stored_form.h"

#include <utf8.h>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/proverr.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The AES block size, which is also the length of the CBC initialisation vector.
constexpr std::size_t kBlock = 16;
// Both the return value of each failure in this file and the number printed in the second message.
constexpr int kFailed = 99;
constexpr int kEncryptLine = 52;
constexpr int kDecryptLine = 97;

using AesKey = std::array<std::uint8_t, 32>;

// The status printed with "AES Error": the reason code OpenSSL queued for the failure, or,
// for a check made before OpenSSL is asked, the EVP reason code of that check.
int queuedStatus() {
    // Takes the newest queued error and leaves it in place; an empty queue gives 0.
    const unsigned long err = ERR_peek_last_error();
    return err == 0 ? 0 : ERR_GET_REASON(err);
}

// Prints both lines and empties OpenSSL's queue. The status has to be worked out before the call,
// as the arguments here are, because the queued reason is gone afterwards.
int fail(int status, bool encrypting) {
    ERR_clear_error();
    std::fprintf(stderr, "AES Error[%d]\n", status);
    if (encrypting)
        std::fprintf(stderr, "ERROR[%d]: AES Encrypt failed[%d].\n", kEncryptLine, kFailed);
    else
        std::fprintf(stderr, "ERROR[%d]: AES Decrypt failed[%d].\n", kDecryptLine, kFailed);
    return kFailed;
}

// Lengths are later passed to OpenSSL as int and returned as a 32-bit count, so larger sizes are
// refused beforehand.
bool fitsInt32(std::size_t n) {
    return n <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
}

// AES key := HMAC-SHA-256(key, message).
bool deriveKey(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message,
               AesKey &aesKey) {
    std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr),
                                                          EVP_MAC_free);
    if (!mac)
        return false;
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(EVP_MAC_CTX_new(mac.get()),
                                                                  EVP_MAC_CTX_free);
    // A writable array, because the parameter constructor takes a non-const pointer. The length 0
    // passed with it makes OpenSSL measure the string itself.
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_END};
    // An empty HMAC key is legal; OpenSSL wants a non-null pointer for it.
    static const std::uint8_t kNoKey = 0;
    std::size_t written = 0;
    // The chain stops at the first step that fails, including a context that could not be created.
    // The final comparison makes sure that the HMAC filled all 32 bytes of the AES key.
    return ctx &&
           EVP_MAC_init(ctx.get(), key.empty() ? &kNoKey : key.data(), key.size(), params) == 1 &&
           EVP_MAC_update(ctx.get(), message.data(), message.size()) == 1 &&
           EVP_MAC_final(ctx.get(), aesKey.data(), &written, aesKey.size()) == 1 &&
           written == aesKey.size();
}

// Runs AES-256-CBC with PKCS#7 padding over `in` into `work` (sized for OpenSSL's worst case).
// Returns the number of bytes produced, or -1 with OpenSSL's reason queued.
int runCipher(bool encrypting, const AesKey &key, std::span<const std::uint8_t> iv,
              std::span<const std::uint8_t> in, std::vector<std::uint8_t> &work) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(),
                                  encrypting ? 1 : 0) != 1)
        return -1;
    int produced = 0;
    int last = 0;
    // Empty input skips the update but still reaches the final step: sealing then produces one
    // full block of padding, while opening fails because there is no block to unpad.
    if ((!in.empty() && EVP_CipherUpdate(ctx.get(), work.data(), &produced, in.data(),
                                         static_cast<int>(in.size())) != 1) ||
        EVP_CipherFinal_ex(ctx.get(), work.data() + produced, &last) != 1)
        return -1;
    return produced + last;
}

// Shared path for sealing and opening: check sizes, derive the key, run the cipher in a private
// buffer, then copy out. The output and its length are written only on success, so a failed call
// leaves both as they were.
int crypt(bool encrypting, std::span<const std::uint8_t> in, std::span<const std::uint8_t> hmacKey,
          std::span<const std::uint8_t> hmacMessage, std::span<const std::uint8_t> iv,
          std::span<std::uint8_t> out, std::int32_t &outLength) {
    // Starts from an empty queue so that a reason reported later belongs to this call and not to
    // earlier OpenSSL work.
    ERR_clear_error();
    if (!fitsInt32(in.size()) || !fitsInt32(hmacKey.size()) || !fitsInt32(hmacMessage.size()) ||
        !fitsInt32(out.size()))
        return fail(EVP_R_INVALID_LENGTH, encrypting);
    // A longer vector is accepted, but only its first 16 bytes are used.
    if (iv.size() < kBlock)
        return fail(EVP_R_INVALID_IV_LENGTH, encrypting);
    // Sealing needs room for the padded length; opening needs room for the whole ciphertext.
    const std::size_t needed = encrypting ? (in.size() / kBlock + 1) * kBlock : in.size();
    if (out.size() < needed)
        return fail(EVP_R_BUFFER_TOO_SMALL, encrypting);

    AesKey key{};
    if (!deriveKey(hmacKey, hmacMessage, key)) {
        OPENSSL_cleanse(key.data(), key.size());
        return fail(queuedStatus(), encrypting);
    }
    // The cipher writes here first, so plaintext from an opening whose padding turns out wrong
    // never reaches the caller. The two spare blocks cover the padding and what the update may
    // write beyond its input length.
    std::vector<std::uint8_t> work(in.size() + 2 * kBlock);
    const int produced = runCipher(encrypting, key, iv.first(kBlock), in, work);
    // Wiped before the result is examined, so that success and failure both leave no key on the
    // stack.
    OPENSSL_cleanse(key.data(), key.size());
    if (produced < 0 || static_cast<std::size_t>(produced) > out.size()) {
        const int status = produced < 0 ? queuedStatus() : EVP_R_BUFFER_TOO_SMALL;
        OPENSSL_cleanse(work.data(), work.size());
        return fail(status, encrypting);
    }
    std::copy_n(work.begin(), produced, out.begin());
    OPENSSL_cleanse(work.data(), work.size());
    outLength = produced;
    return 0;
}

// Strict UTF-8 without control characters (U+0000-U+001F, U+007F-U+009F): no password the
// panes accept has any of them.
bool isPasswordText(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::optional<char32_t> cp = qz::utf8::decode(text, pos);
        // An empty text passes, since the loop never runs. Tab and newline are refused along with
        // the other control characters, while "é" (U+00E9) is accepted.
        if (!cp || *cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F))
            return false;
    }
    return true;
}

} // namespace

int Encode_Storage(std::span<const std::uint8_t> value, std::span<const std::uint8_t> hmacKey,
                   std::span<const std::uint8_t> hmacMessage, std::span<const std::uint8_t> iv,
                   std::span<std::uint8_t> out, std::int32_t &outLength) {
    return crypt(true, value, hmacKey, hmacMessage, iv, out, outLength);
}

int Decode_Storage(std::span<const std::uint8_t> ciphertext, std::span<const std::uint8_t> hmacKey,
                   std::span<const std::uint8_t> hmacMessage, std::span<const std::uint8_t> iv,
                   std::span<std::uint8_t> out, std::int32_t &outLength) {
    return crypt(false, ciphertext, hmacKey, hmacMessage, iv, out, outLength);
}

// Opens like Decode_Storage, then also requires the result to be password text. With the wrong
// key, the last byte may by chance look like valid padding, so a successful unpadding alone does
// not show that the keys match.
int Decode_StorageText(std::span<const std::uint8_t> ciphertext,
                       std::span<const std::uint8_t> hmacKey,
                       std::span<const std::uint8_t> hmacMessage, std::span<const std::uint8_t> iv,
                       std::span<std::uint8_t> out, std::int32_t &outLength) {
    // A local length keeps the caller's count unchanged when the text is rejected.
    std::int32_t length = 0;
    if (const int result = crypt(false, ciphertext, hmacKey, hmacMessage, iv, out, length);
        result != 0)
        return result;
    if (!isPasswordText(out.first(static_cast<std::size_t>(length)))) {
        // By now the opened bytes are already in the caller's buffer, so the whole of it is
        // cleared before failure is reported.
        OPENSSL_cleanse(out.data(), out.size());
        // Reported as the padding check reports other key material.
        return fail(PROV_R_BAD_DECRYPT, false);
    }
    outLength = length;
    return 0;
}
