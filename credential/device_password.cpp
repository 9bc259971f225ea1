// GetTicketPasswordStringConvertedToEncryption and XSPEncrypt.
#include "device_password.h"

#include "key_material.h"
#include "stored_form.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// Equal to the key length, so each group starts again at key[0] and the index inside a group is
// also the key index.
constexpr std::size_t kGroup = 4;

// Limits of the working buffers: the stored text is taken up to 1023 characters, the opened
// password must fit 255 bytes (so ciphertexts of 256 bytes and more are refused).
constexpr std::size_t kStoredTextLimit = 1023;
constexpr std::size_t kCiphertextCapacity = 2000;
constexpr std::size_t kPasswordCapacity = 255;
constexpr std::size_t kScrambledCapacity = 2000;

// Wipes the working copies of a password whatever way the reader leaves.
template <typename Buffer> class Wiped {
  public:
    // Keeps a reference only, so the buffer must be declared before its guard; locals are
    // destroyed in reverse order and the wipe then runs while the buffer still exists.
    explicit Wiped(Buffer &buffer) : buffer_(buffer) {}
    Wiped(const Wiped &) = delete;
    Wiped &operator=(const Wiped &) = delete;
    ~Wiped() { OPENSSL_cleanse(buffer_.data(), buffer_.size()); }

  private:
    Buffer &buffer_;
};

} // namespace

int XSPEncrypt(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
               std::int32_t *outLength, const std::array<std::uint8_t, 4> &key) {
    if (input.data() == nullptr || output.data() == nullptr || outLength == nullptr)
        return -1;
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    // Both argument checks come before the length is reset, so results -1 and -2 leave the
    // caller's count untouched.
    if (input.empty() || output.empty() || input.size() > kMax || output.size() > kMax)
        return -2;
    *outLength = 0;
    std::size_t done = 0;
    while (done < input.size()) {
        const std::size_t group = std::min(kGroup, input.size() - done);
        // Ten input bytes with room for nine write two groups of four, then stop at 8 + 2 > 9 with
        // -3 and a reported length of 8.
        if (done + group > output.size())
            return -3;
        for (std::size_t i = 0; i < group; ++i)
            output[done + i] = input[done + i] ^ key[i];
        done += group;
        *outLength = static_cast<std::int32_t>(done);
    }
    return 0;
}

int GetTicketPasswordStringConvertedToEncryption(const char *name, int num_options,
                                                 cups_option_t *options, qz::TextBuffer &dest) {
    // Cleared first, so that each early return below leaves the destination empty.
    dest.clear();
    const char *value = cupsGetOption(name, num_options, options);
    if (value == nullptr)
        return 0;

    // A longer value is cut to 1023 characters, which is not a multiple of four, so the strict
    // Base64 decoder refuses it instead of opening a part of it.
    const std::string_view stored(value, strnlen(value, kStoredTextLimit));
    std::array<std::uint8_t, kCiphertextCapacity> ciphertext{};
    const Wiped wipeCiphertext(ciphertext);
    const int ciphertextLength = SecBlobEnc_Base64_Decode(stored, ciphertext);
    if (ciphertextLength == 0)
        return 0;

    // The keys are asked for only once there is ciphertext to open, so an absent option or bad
    // Base64 never causes the settings file to be read or a key error to be printed.
    const qz::CredentialKeys *keys = qz::ProcessCredentialKeys();
    if (keys == nullptr)
        return 0;

    std::array<std::uint8_t, kPasswordCapacity> password{};
    const Wiped wipePassword(password);
    std::int32_t passwordLength = 0;
    if (Decode_StorageText(std::span(ciphertext).first(static_cast<std::size_t>(ciphertextLength)),
                           keys->seed1, keys->seed2, keys->seed3, password, passwordLength) != 0)
        return 0;

    std::array<std::uint8_t, kScrambledCapacity> scrambled{};
    const Wiped wipeScrambled(scrambled);
    std::int32_t scrambledLength = 0;
    // An empty opened password ends here, because XSPEncrypt answers -2 for empty input.
    if (XSPEncrypt(std::span(password).first(static_cast<std::size_t>(passwordLength)), scrambled,
                   &scrambledLength, keys->xspkey) != 0)
        return 0;

    return SecBlobEnc_Base64_Encode(
               std::span(scrambled).first(static_cast<std::size_t>(scrambledLength)), dest) > 0
               ? 1
               : 0;
}
