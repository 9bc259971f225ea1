/*
 * Checks the conversions between numbers, measurements and text by running each function over a
 * table of inputs and expected results. Each loop streams the failing input into the message,
 * since a line number alone would not tell which row broke. Most functions write into a caller's
 * buffer or fixed-size text, so the rows also fix what happens when the room runs out, when the
 * input is malformed and when nothing is to be written. The tests share no state and can run in
 * any order.
 */
#include "utilities.h"

#include <gtest/gtest.h>

namespace qz::controlkit {
namespace {

TEST(Conversions, Itoa) {
    struct Case {
        int number;
        std::size_t size;
        const char *text;
    };
    // Zero and negative numbers give an empty text, not "0" or "-5". With 4 bytes, 12345 keeps its
    // lowest three digits and the NUL, giving "345".
    const Case cases[] = {{0, 8, ""}, {125, 8, "125"}, {7, 2, "7"}, {12345, 4, "345"}, {-5, 8, ""}};
    for (const Case &c : cases) {
        std::vector<char> buffer(c.size, '#');
        // Digits end at the back of the buffer, so the text starts at the returned index and not
        // at 0.
        const int first = itoa(c.number, buffer);
        EXPECT_STREQ(buffer.data() + first, c.text) << c.number;
        EXPECT_EQ(buffer.back(), '\0');
    }
}

TEST(Conversions, Numstrtochar) {
    struct Case {
        const char *in;
        const char *out;
    };
    // A code that does not fit a byte ends the conversion: "/65/300/66" keeps "A" and drops the
    // 66. Text without a leading slash, or a slash alone, stays as it is.
    const Case cases[] = {
        {"/65/66/67", "ABC"}, {"/300", ""},         {"/65/300/66", "A"}, {"ABC", "ABC"},
        {"/", "/"},           {"/49/44/51", "1,3"}, {"/47/120", "/x"},   {"/65/66/", "AB"},
    };
    for (const Case &c : cases) {
        FixedText<32> text(c.in);
        numstrtochar(text, text.capacity());
        EXPECT_EQ(text.view(), c.out) << c.in;
    }
    FixedText<32> limited("/65/66/67");
    numstrtochar(limited, 6); // "/65/66"
    EXPECT_EQ(limited.view(), "AB");
}

TEST(Conversions, TenthsAndDecimalTexts) {
    struct Case {
        int tenths;
        const char *text;
    };
    for (const Case c :
         {Case{7, "0.7"}, Case{0, "0.0"}, Case{125, "12.5"}, Case{-15, "-1.5"}, Case{10, "1.0"}}) {
        FixedText<16> out;
        ConvertIntToFloatStr(c.tenths, out);
        EXPECT_EQ(out.view(), c.text) << c.tenths;
    }
    struct Parse {
        const char *text;
        int tenths;
    };
    // The point is what scales the value: "12" has none and becomes 120 tenths, while "12." gives
    // 12.
    for (const Parse c : {Parse{"12.5", 125}, Parse{".5", 5}, Parse{"12", 120}, Parse{"007", 70},
                          Parse{"", 0}, Parse{"-1.5", -15}, Parse{"12.", 12}}) {
        EXPECT_EQ(ConvertFloatStrToInt(c.text), c.tenths) << c.text;
        EXPECT_EQ(GetMillimetreFromStr(c.text), c.tenths) << c.text;
    }
    // Only the first 30 characters count.
    EXPECT_EQ(GetMillimetreFromStr(std::string(29, '0') + "12"), 10);
}

TEST(Conversions, MillimetresToInches) {
    struct Case {
        const char *mm;
        const char *inches;
    };
    // 210 / 25.4 is 8.268 and must print as 8.27, so the second decimal is rounded and not cut.
    for (const Case c : {Case{"12.5", "0.49"}, Case{"25.4", "1.00"}, Case{"0", "0.00"},
                         Case{"297", "11.69"}, Case{"210.0", "8.27"}})
        EXPECT_EQ(TransformMillimetreToInchs(c.mm), c.inches) << c.mm;
}

TEST(Conversions, PointsByType) {
    struct Case {
        double points;
        int decimals;
        int type;
        int value;
        const char *text;
    };
    // The value is the length times ten to the power of the decimals, in inches for type 0 and
    // millimetres for type 1. 595 points are 2099.03 tenths of a millimetre yet give 2100, so
    // fractions go up, not to the nearest. Another type returns -1 and leaves the text alone.
    const Case cases[] = {
        {72, 2, 0, 100, "1.00"}, {72, 2, 1, 2540, "25.40"},  {72, 0, 0, 1, "1"},
        {10, 2, 0, 14, "0.14"},  {595, 1, 1, 2100, "210.0"}, {72, 2, 2, -1, "untouched"},
    };
    for (const Case &c : cases) {
        FixedText<16> out("untouched");
        EXPECT_EQ(TransformPointByType(&out, c.points, c.decimals, c.type), c.value) << c.points;
        EXPECT_EQ(out.view(), c.text) << c.points;
    }
    // The text is optional; the value is still returned without it.
    EXPECT_EQ(TransformPointByType(nullptr, 72, 2, 0), 100);
}

TEST(Conversions, HeadZeroAndSplitting) {
    for (const auto &[in, out] : std::vector<std::pair<const char *, const char *>>{
             {"007", "7"}, {"000", ""}, {"100", "100"}, {"", ""}}) {
        FixedText<8> text(in);
        filterHeadZero(text);
        EXPECT_EQ(text.view(), out) << in;
    }
    std::vector<std::string> pieces{"kept"};
    // Pieces are appended to what the vector holds. The newline separates too, so "b\n," leaves an
    // empty piece after "b", and the final comma leaves another.
    getStringBySeparator(pieces, "a,b\n,c,", ',');
    EXPECT_EQ(pieces, (std::vector<std::string>{"kept", "a", "b", "", "c", ""}));

    std::vector<std::string> unique;
    for (const char *s : {"A4", "Letter", "A4", "a4"})
        AddNoRepeatStrToArray(unique, s);
    EXPECT_EQ(unique, (std::vector<std::string>{"A4", "Letter", "a4"}));
}

TEST(Conversions, NumericComparators) {
    struct Case {
        const char *a;
        const char *b;
        int result;
    };
    // Text that is not a number compares as 0, and 99999999999 must not wrap although it exceeds
    // 32 bits.
    for (const Case c : {Case{"9", "10", -1}, Case{"10", "9", 1}, Case{"007", "7", 0},
                         Case{"x", "0", 0}, Case{"-3", "2", -1}, Case{"99999999999", "1", 1}}) {
        EXPECT_EQ(numCompare(c.a, c.b), c.result) << c.a << " " << c.b;
        // Only the first element of each list decides; the extra "z" must not matter.
        EXPECT_EQ(pageNumCompare({c.a, "z"}, {c.b}), c.result);
        EXPECT_EQ(pageNumCompareDict({{"page", c.a}}, {{"page", c.b}}, "page"), c.result);
    }
    // An empty list sorts before any page, whereas a missing dictionary key compares equal to "0".
    EXPECT_EQ(pageNumCompare({}, {"1"}), -1);
    EXPECT_EQ(pageNumCompareDict({}, {{"page", "0"}}, "page"), 0);
}

} // namespace
} // namespace qz::controlkit
