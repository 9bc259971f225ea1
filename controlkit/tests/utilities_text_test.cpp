/*
 * Checks how text is measured, shortened and stripped. Length here is neither bytes nor
 * characters: an ASCII character counts 1 and a wide one 2, worked out on UTF-16 units. Input is
 * UTF-8, so the samples include a two-byte letter, a fullwidth letter and a character that needs a
 * surrogate pair. The tables fix where the two length functions differ and that no cut splits a
 * pair.
 */
#include "utilities.h"

#include <gtest/gtest.h>

namespace qz::controlkit {
namespace {

const char *kFullwidthA = "\xEF\xBC\xA1"; // U+FF21
const char *kEAcute = "\xC3\xA9";         // U+00E9
const char *kClef = "\xF0\x9D\x84\x9E";   // U+1D11E, a surrogate pair

TEST(TextMeasurement, DeviceLengths) {
    struct Case {
        std::string text;
        int stringLength;
        int utf8Length;
    };
    // The clef counts 4 because each half of its surrogate pair counts 2. An invalid byte makes
    // the UTF-8 reader return 0 for the whole text, while the other still counts 3 for "a\xFF".
    const Case cases[] = {
        {"", 0, 0},      {"ab", 2, 2},    {std::string("ab") + kFullwidthA, 4, 4},
        {kEAcute, 2, 1},                  // U+0080..U+00FF: 2 as units, 1 as UTF-8 text
        {kClef, 4, 4},   {"a\xFF", 3, 0}, // invalid UTF-8 counts nothing in the UTF-8 reader
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetStringLength(c.text), c.stringLength) << c.text;
        EXPECT_EQ(GetUTF8StringLength(c.text.c_str()), c.utf8Length) << c.text;
    }
    EXPECT_EQ(GetUTF8StringLength(nullptr), 0);
}

TEST(TextMeasurement, ShortenString) {
    const std::string abA = std::string("ab") + kFullwidthA;
    struct Case {
        std::string text;
        int limit;
        std::string expected;
    };
    // The fullwidth letter needs 2, so a limit of 3 leaves "ab" and only 4 keeps it. "a" with the
    // clef needs 5; at 4, half a pair would fit but must be dropped.
    const Case cases[] = {
        {abA, 3, "ab"},  {abA, 4, abA},
        {abA, 100, abA}, {"", 3, ""},
        {"abc", 0, ""},  {std::string("a") + kClef, 4, "a"}, // never half a surrogate pair
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetShortenString(c.text, c.limit), c.expected) << c.text << " " << c.limit;
}

TEST(TextMeasurement, SmallQueries) {
    struct IntCase {
        int number;
        int length;
    };
    // The sign counts as a character. The smallest int is written as a subtraction because
    // 2147483648 itself does not fit an int.
    for (const IntCase c :
         {IntCase{0, 1}, IntCase{-5, 2}, IntCase{12345, 5}, IntCase{-2147483647 - 1, 11}})
        EXPECT_EQ(GetIntegerLength(c.number), c.length) << c.number;

    struct PointCase {
        std::string text;
        int count;
        int index;
    };
    // The index is that of the first point, counted from 1 in UTF-16 units, so a point after the
    // clef is at 3. With no point it is the length plus 1: "125" gives 4 and an empty text 1.
    const PointCase points[] = {{"12.5", 1, 3},
                                {"125", 0, 4},
                                {"", 0, 1},
                                {"1.2.3", 2, 2},
                                {std::string(kClef) + ".", 1, 3}};
    for (const PointCase &c : points) {
        EXPECT_EQ(GetStringPointCount(c.text), c.count) << c.text;
        EXPECT_EQ(GetStringPointIndex(c.text), c.index) << c.text;
    }
    EXPECT_TRUE(ExistNumericString("ab3"));
    EXPECT_FALSE(ExistNumericString("abc"));
    EXPECT_FALSE(ExistNumericString(""));
}

TEST(TextMeasurement, RemoveAllSpaces) {
    std::array<char16_t, 8> out{};
    // The returned count leaves out the terminator.
    EXPECT_EQ(RemoveAllSpaces(" a b ", out), 2);
    EXPECT_EQ(std::u16string(out.data()), u"ab");
    // Too small an array: what fits, still terminated.
    std::array<char16_t, 3> small{};
    // Three units hold two characters and the terminator, so "c" and "d" are dropped.
    EXPECT_EQ(RemoveAllSpaces("a b c d", small), 2);
    EXPECT_EQ(std::u16string(small.data()), u"ab");
    std::array<char16_t, 4> pair{};
    // "x", the two halves of the pair and the terminator fill the four units exactly.
    EXPECT_EQ(RemoveAllSpaces(std::string("x ") + kClef, pair), 3);
    EXPECT_EQ(pair[1], 0xD834);
    EXPECT_EQ(pair[2], 0xDD1E);
    EXPECT_EQ(pair[3], 0);
}

TEST(TextMeasurement, StringObjects) {
    // 255 bytes is the longest text accepted; one more gives an empty result, not a cut one.
    EXPECT_EQ(NSStringCreateWithCFString(std::string(255, 'x')), std::string(255, 'x'));
    EXPECT_EQ(NSStringCreateWithCFString(std::string(256, 'x')), "");
    std::optional<std::string> s = "x";
    ReleaseCFString(s);
    EXPECT_FALSE(s.has_value());
    // Releasing a string that is already gone must do nothing.
    ReleaseCFString(s);
}

} // namespace
} // namespace qz::controlkit
