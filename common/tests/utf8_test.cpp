// The strict decoder and the lenient reader on well-formed text and on every kind of bad
// sequence.
#include <utf8.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <vector>

namespace {

// The bytes are a string_view so that a case can contain a NUL, given an explicit length.
struct Utf8Case {
    const char *name;
    std::string_view bytes;
    bool valid;
    // What the lenient reader yields, 0xFFFFFFFF for a byte it steps over.
    std::vector<char32_t> lenient;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure.
void PrintTo(const Utf8Case &c, std::ostream *os) {
    *os << c.name;
}

// Lies above 0x10FFFF, so no decoded code point can equal it.
constexpr char32_t kBad = 0xFFFFFFFF;

class Utf8Table : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Table, StrictAndLenient) {
    const Utf8Case &c = GetParam();
    EXPECT_EQ(qz::utf8::isValid(c.bytes), c.valid);

    std::vector<char32_t> read;
    // No step in the loop header: next() moves `pos` at least one byte, even on bad input.
    for (std::size_t pos = 0; pos < c.bytes.size();) {
        const std::size_t before = pos;
        const auto cp = qz::utf8::next(c.bytes, pos);
        read.push_back(cp.value_or(kBad));
        // A good sequence is passed whole, a bad one by a single byte. In E3 61 81 only E3 is
        // skipped at first, so the 'a' is still read.
        EXPECT_EQ(pos - before, cp ? qz::utf8::sequenceLength(c.bytes, before) : 1u);
    }
    EXPECT_EQ(read, c.lenient);
}

// Several cases sit on either side of a limit: F4 8F BF BF is U+10FFFF, the last code point, and
// F4 90 80 80 would be 0x110000. A refused sequence yields one kBad per byte, as its continuation
// bytes cannot start a sequence either. Literals are split before an 'a' because it would
// otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Table,
    ::testing::Values(Utf8Case{"empty", "", true, {}},
                      Utf8Case{"ascii", "Ab1", true, {'A', 'b', '1'}},
                      Utf8Case{"nul", std::string_view("\0", 1), true, {0}},
                      Utf8Case{"two_bytes", "\xC2\xA5", true, {0xA5}},
                      Utf8Case{"three_bytes", "\xEF\xBD\xA5", true, {0xFF65}},
                      Utf8Case{"four_bytes_last", "\xF4\x8F\xBF\xBF", true, {0x10FFFF}},
                      Utf8Case{"overlong_two", "\xC0\xAF", false, {kBad, kBad}},
                      Utf8Case{"overlong_three", "\xE0\x80\xAF", false, {kBad, kBad, kBad}},
                      Utf8Case{
                          "overlong_four", "\xF0\x8F\xBF\xBF", false, {kBad, kBad, kBad, kBad}},
                      Utf8Case{"surrogate",
                               "\xED\xA0\x80"
                               "a",
                               false,
                               {kBad, kBad, kBad, 'a'}},
                      Utf8Case{"past_10FFFF", "\xF4\x90\x80\x80", false, {kBad, kBad, kBad, kBad}},
                      Utf8Case{"lead_F5", "\xF5\x80", false, {kBad, kBad}},
                      Utf8Case{"cut_short", "a\xE3\x81", false, {'a', kBad, kBad}},
                      Utf8Case{"bad_continuation",
                               "\xE3"
                               "a\x81",
                               false,
                               {kBad, 'a', kBad}},
                      Utf8Case{"lone_continuation", "\x80", false, {kBad}}),
    [](const ::testing::TestParamInfo<Utf8Case> &info) { return std::string(info.param.name); });

// E3 announces three bytes but only two remain from position 1. The last checks straddle the point
// where UTF-16 starts to need a surrogate pair.
TEST(Utf8, DecodeLeavesPositionOnFailure) {
    std::size_t pos = 1;
    EXPECT_FALSE(qz::utf8::decode("a\xE3\x81", pos));
    EXPECT_EQ(pos, 1u);
    EXPECT_EQ(qz::utf8::utf16Units(0xFFFF), 1);
    EXPECT_EQ(qz::utf8::utf16Units(0x10000), 2);
}

} // namespace
