// Key material that went stale: a value sealed under another seed1 usually fails the padding
// check when opened, but about one in 256 still unpads, to noise. Tests of every reader of
// sealed values need such a seed; it is found by trying seeds in order (deterministic: no
// random value enters the stored form).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qz::test {

struct UnpaddingSeed {
    std::string seed1;               // empty when none of the tried seeds unpads
    std::vector<std::uint8_t> noise; // what the reader's key makes of the sealed value
};

// The first seed1 made from `otherSeed1` with its last four hex digits counted up from 0000
// under which `password` (sealed with seed2 and seed3) still unpads when opened with
// `readerSeed1`. All seeds are hex texts.
UnpaddingSeed findUnpaddingSeed(const std::vector<std::uint8_t> &password,
                                const std::string &readerSeed1, const std::string &otherSeed1,
                                const std::string &seed2, const std::string &seed3);

} // namespace qz::test
