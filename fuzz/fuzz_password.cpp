// The stored password forms: Base64, the sealed form (Decode_Storage) and the device form the
// filter makes from a job option. The first byte picks the reader.
#include "device_password.h"
#include "fuzz_support.h"
#include "stored_form.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

// Both directions of the sealed form get these same three values, so a sealed value can be opened
// again. Elements not listed are zero.
const std::array<std::uint8_t, 32> kKey{1, 2, 3, 4, 5, 6, 7, 8};
const std::array<std::uint8_t, 32> kMessage{9, 10, 11, 12};
const std::array<std::uint8_t, 16> kIv{13, 14, 15, 16};

// Compares decoded bytes rather than texts, so the input need not be spelled the way the encoder
// would spell it.
void base64(std::string_view text) {
    std::vector<std::uint8_t> bytes(text.size());
    const int n = SecBlobEnc_Base64_Decode(text, bytes);
    // This has to come before the count is used to build a span over the buffer.
    if (n < 0 || static_cast<std::size_t>(n) > bytes.size())
        std::abort();
    if (n == 0)
        return;
    qz::FixedText<4096> again;
    if (SecBlobEnc_Base64_Encode(std::span(bytes.data(), static_cast<std::size_t>(n)), again) == 0)
        return; // longer than the text room
    // Sized by the input text, so it has room for at least the n bytes expected back.
    std::vector<std::uint8_t> back(bytes.size());
    if (SecBlobEnc_Base64_Decode(again.view(), back) != n ||
        std::memcmp(back.data(), bytes.data(), static_cast<std::size_t>(n)) != 0)
        std::abort();
}

void sealed(std::span<const std::uint8_t> ciphertext) {
    std::vector<std::uint8_t> out(ciphertext.size() + 16);
    // Starting at -1 makes a success that leaves the length unset abort too. The buffer has 16
    // spare bytes, but a reported length above the ciphertext size still counts as a failure.
    std::int32_t length = -1;
    if (Decode_Storage(ciphertext, kKey, kMessage, kIv, out, length) == 0 &&
        (length < 0 || static_cast<std::size_t>(length) > ciphertext.size()))
        std::abort();
}

void roundTrip(std::span<const std::uint8_t> value) {
    std::vector<std::uint8_t> sealedBytes(value.size() + 32);
    std::int32_t sealedLength = 0;
    if (Encode_Storage(value, kKey, kMessage, kIv, sealedBytes, sealedLength) != 0)
        std::abort();
    // Unlike in sealed(), opening gets no spare room here: the buffer is exactly as long as the
    // sealed bytes.
    std::vector<std::uint8_t> opened(static_cast<std::size_t>(sealedLength));
    std::int32_t openedLength = 0;
    // An empty value must come back with length 0. memcmp is skipped for it, as its data pointer
    // may be null.
    if (Decode_Storage(std::span(sealedBytes.data(), static_cast<std::size_t>(sealedLength)), kKey,
                       kMessage, kIv, opened, openedLength) != 0 ||
        static_cast<std::size_t>(openedLength) != value.size() ||
        (!value.empty() && std::memcmp(opened.data(), value.data(), value.size()) != 0))
        std::abort();
}

void deviceForm(std::string_view text) {
    // An option value is a C string, so the text is cut at its first NUL: "ab", NUL, "cd" becomes
    // "ab". The copy also provides the writable, terminated buffer the option points to.
    std::string value(text.substr(0, text.find('\0')));
    cups_option_t option{const_cast<char *>("pw"), value.data()};
    qz::FixedText<2048> dest;
    const int got = GetTicketPasswordStringConvertedToEncryption("pw", 1, &option, dest);
    // A zero result and an empty destination must go together; either one alone aborts.
    if ((got == 0) != dest.empty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qzfuzz::UseTestSettings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char *>(rest.data()), rest.size());
    // The remainder makes every first byte valid, for example 6 % 4 = 2 picks roundTrip. With a
    // one-byte input the chosen reader gets an empty value.
    switch (data[0] % 4) {
    case 0:
        base64(text);
        break;
    case 1:
        sealed(rest);
        break;
    case 2:
        roundTrip(rest.subspan(0, std::min<std::size_t>(rest.size(), 4096)));
        break;
    default:
        deviceForm(text);
        break;
    }
    return 0;
}
