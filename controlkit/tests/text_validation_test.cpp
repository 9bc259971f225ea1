/*
 * Checks the free functions that judge text against a filter's character and byte ranges, and the
 * one that moves a text position off the middle of a character. Whole strings are tested first,
 * then single words and bytes, then spaces and positions. The filters are shared constants, and an
 * empty filter accepts nothing but empty text.
 */
#include "text_validation.h"

#include <gtest/gtest.h>

namespace qz::controlkit {
namespace {

// The count doubles as the index of the next free slot, so it is raised only after both bounds are
// written. Callers must not pass more pairs than the arrays hold.
TextEditFilterData Ranges(std::initializer_list<std::pair<int, int>> chars,
                          std::initializer_list<std::pair<int, int>> bytes = {}) {
    TextEditFilterData data;
    for (const auto &[low, high] : chars) {
        data.charRanges.ranges[data.charRanges.count][0] = low;
        data.charRanges.ranges[data.charRanges.count][1] = high;
        ++data.charRanges.count;
    }
    for (const auto &[low, high] : bytes) {
        data.byteRanges.ranges[data.byteRanges.count][0] = low;
        data.byteRanges.ranges[data.byteRanges.count][1] = high;
        ++data.byteRanges.count;
    }
    return data;
}

const TextEditFilterData kDigits = Ranges({{'0', '9'}});
// Keep the order of the character ranges: a test below expects the index of the match.
const TextEditFilterData kJapanese = Ranges({{0x20, 0x7E},
                                             {0xA5, 0xA5},
                                             {0x3040, 0x309F},
                                             {0x30A0, 0x30FF},
                                             {0x4E00, 0x9FFF},
                                             {0xFF01, 0xFF9D}},
                                            {{0x20, 0x7E}, {0xA1, 0xDF}});
const TextEditFilterData kNone;

struct InputCase {
    const char *text;
    const TextEditFilterData *filter;
    bool input;
    bool utf8;
};

TEST(TextValidation, ValidateInputAndUTF8Form) {
    // The second result is the stricter one: a base with a sound mark passes as input but not in
    // the UTF-8 form.
    const InputCase cases[] = {
        {"", &kNone, true, true},
        {"123", &kDigits, true, true},
        {"1a", &kDigits, false, false},
        {"x", &kNone, false, false},
        // half-width KA + voiced sound mark: one sequence, accepted through the sound mark
        {"\uFF76\uFF9E", &kJapanese, true, false},
        {"\uFF76\uFF9F", &kJapanese, true, false},
        // a base letter with a combining accent is refused
        {"e\u0301", &kJapanese, false, false},
        {"\u3042\u6F22\uFF21 a", &kJapanese, true, true},
        {"\u00E9", &kJapanese, false, false},
        {"\xC3", &kJapanese, false, false}, // cut UTF-8
    };
    for (const InputCase &c : cases) {
        EXPECT_EQ(validateInput(c.text, c.filter), c.input) << c.text;
        EXPECT_EQ(validateInputForUTF8(c.text, c.filter), c.utf8) << c.text;
    }
}

TEST(TextValidation, WordAndByteRanges) {
    int index = -1;
    // U+30A2 falls in 0x30A0 to 0x30FF, the fourth range, so the index counted from zero is 3.
    EXPECT_TRUE(ISWordSpace(u'\u30A2', &kJapanese.charRanges, &index));
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(ISWordValid(u'5', &kDigits.charRanges));
    // '/' is 0x2F, just below '0' at 0x30, so this tests the lower bound.
    EXPECT_FALSE(ISWordValid(u'/', &kDigits.charRanges));

    EXPECT_TRUE(ISByteValid("A", &kJapanese.byteRanges));
    EXPECT_TRUE(ISByteValid("\xB1", &kJapanese.byteRanges));
    // 0x80 falls in the gap between the two byte ranges, 0x20 to 0x7E and 0xA1 to 0xDF.
    EXPECT_FALSE(ISByteValid("\x80", &kJapanese.byteRanges));
    EXPECT_FALSE(ISByteValid("A", &kNone.byteRanges));
    // A negative count is treated like an empty list, so nothing matches.
    InputFilterData negative;
    negative.count = -1;
    EXPECT_FALSE(ISByteValid("A", &negative));
    // bounds compare by their low 8 bits
    const TextEditFilterData wide = Ranges({}, {{0x141, 0x15A}});
    EXPECT_TRUE(ISByteValid("C", &wide.byteRanges));

    EXPECT_TRUE(validateDensityInput("", &kNone));
    // This check goes by byte ranges, so a lone 0xB1 passes although it is not valid UTF-8. 0x7F
    // is one past the first range and fails.
    EXPECT_TRUE(validateDensityInput("Ab \xB1", &kJapanese));
    EXPECT_FALSE(validateDensityInput("Ab\x7F", &kJapanese));
}

TEST(TextValidation, AllSpaceAndLocations) {
    EXPECT_TRUE(IsAllSpace(""));
    EXPECT_TRUE(IsAllSpace("\u3000\u3000"));
    EXPECT_TRUE(IsAllSpace("  \u3000"));
    EXPECT_FALSE(IsAllSpace("a "));

    EXPECT_EQ(getOldLocationlength("abc", 0), 0);
    EXPECT_EQ(getOldLocationlength("abc", 2), 2);
    // "a", then KA with its sound mark (two units), then "b"
    EXPECT_EQ(getOldLocationlength("a\uFF76\uFF9Eb", 2), 3);
    EXPECT_EQ(getOldLocationlength("a\uFF76\uFF9Eb", 3), 3);
    EXPECT_EQ(getOldLocationlength("a\U0001F600b", 2), 3);
}

} // namespace
} // namespace qz::controlkit
