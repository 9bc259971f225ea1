/*
 * Looks for a seed1 under which a sealed password still strips its padding when opened with the
 * reader's own seed1. Each try seals with a new candidate and opens with the reader's key, sharing
 * seed2 and seed3, and the first success ends the search. Standard error is captured throughout,
 * so callers must not have a capture of their own open.
 */
#include "stale_key.h"

#include "stored_form.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

namespace qz::test {

namespace {

std::vector<std::uint8_t> fromHex(const std::string &text) {
    std::vector<std::uint8_t> bytes;
    // Reads pairs only; a single digit left over at the end is ignored.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

UnpaddingSeed findUnpaddingSeed(const std::vector<std::uint8_t> &password,
                                const std::string &readerSeed1, const std::string &otherSeed1,
                                const std::string &seed2, const std::string &seed3) {
    const auto key2 = fromHex(seed2);
    const auto key3 = fromHex(seed3);
    const auto readerKey = fromHex(readerSeed1);
    UnpaddingSeed result;
    // Each failed opening reports its cipher lines; none of them matter here.
    testing::internal::CaptureStderr();
    // At about one success in 256 tries, 65536 candidates make an empty result very unlikely.
    for (unsigned i = 0; i < 0x10000 && result.seed1.empty(); ++i) {
        char tail[5];
        // The loop limit keeps i to four hex digits, which with the NUL fill tail exactly.
        std::snprintf(tail, sizeof tail, "%04x", i);
        const std::string seed1 = otherSeed1.substr(0, otherSeed1.size() - 4) + tail;
        std::array<std::uint8_t, 256> ciphertext{};
        std::int32_t length = 0;
        if (Encode_Storage(password, fromHex(seed1), key2, key3, ciphertext, length) != 0)
            continue;
        std::array<std::uint8_t, 256> opened{};
        std::int32_t openedLength = 0;
        if (Decode_Storage(std::span(ciphertext).first(static_cast<std::size_t>(length)), readerKey,
                           key2, key3, opened, openedLength) == 0) {
            result.seed1 = seed1;
            // Only the first openedLength bytes belong to the value; the rest of the array is
            // working room for the cipher.
            result.noise.assign(opened.begin(), opened.begin() + openedLength);
        }
    }
    testing::internal::GetCapturedStderr();
    return result;
}

} // namespace qz::test
