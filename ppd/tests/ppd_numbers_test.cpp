/*
 * Turns PPD text into small numbers and checks each reading rule against exact results. Raw
 * strings reach the digit collector through digitsOf, while the other tests open a fixture or
 * write a one-option or one-attribute PPD into a TempDir and query it through libcups. In each
 * test the directory is declared before the PPD handle, so the PPD is closed before its folder is
 * removed.
 */
#include "ppd_numbers.h"
#include "ppd_test_support.h"

#include <gtest/gtest.h>

using namespace ppdtest;

namespace {

// Passes the length explicitly, so NUL bytes inside the text reach the function under test.
int digitsOf(std::string_view text) {
    return getIntFromString(std::span<const char>(text.data(), text.size()));
}

TEST(Numbers, DigitsAmongTheBytesFormOneNumber) {
    EXPECT_EQ(digitsOf("Min4Digits"), 4);
    // Digits are joined across other bytes, so the letter between 1 and 2 does not end the number.
    EXPECT_EQ(digitsOf("1a2"), 12);
    EXPECT_EQ(digitsOf("abc"), 0);
    EXPECT_EQ(digitsOf(""), 0);
    EXPECT_EQ(digitsOf("-7"), 7);
    // A NUL does not end the scan.
    EXPECT_EQ(digitsOf(std::string_view("1\0"
                                        "2",
                                        3)),
              12);
    // The span holds three bytes of a longer literal, so reading past its length would give 12345.
    EXPECT_EQ(getIntFromString(std::span<const char>("12345", 3)), 123);
    // Only the first 255 bytes count.
    EXPECT_EQ(digitsOf(std::string(254, 'x') + "12"), 1);
    // Too many digits for an int: atoi's (glibc) result, without undefined behaviour.
    EXPECT_EQ(digitsOf(std::string(40, '9')), -1);
}

TEST(Numbers, MinimumFromTheDefaultChoice) {
    const PPDHandle lookups = OpenPPD(DataPath("ppdtest-lookups.ppd"));
    EXPECT_EQ(GetPWMiniIntValueFromPPD(lookups.get(), "QZPasscodeMin"), 4); // "4Digits"
    // A missing option gives -1, which callers can tell from the 0 of a choice without digits,
    // such as None below.
    EXPECT_EQ(GetPWMiniIntValueFromPPD(lookups.get(), "QZMissing"), -1);

    const std::pair<const char *, int> defaults[] = {{"8", 8}, {"Digit6", 6}, {"None", 0}};
    for (const auto &[choice, expected] : defaults) {
        TempDir dir;
        const std::string c(choice);
        PPDHandle ppd = PPDFromBody(dir, "*OpenUI *QZPWMin: PickOne\n*DefaultQZPWMin: " + c +
                                             "\n*QZPWMin " + c + ": \"\"\n*CloseUI: *QZPWMin\n");
        EXPECT_EQ(GetPWMiniIntValueFromPPD(ppd.get(), "QZPWMin"), expected) << choice;
    }
}

struct AttrCase {
    const char *name;
    const char *value; // nullptr: no attribute
    int vermoll;       // GetVermollPWMiniIntValueFromPPD
    int mailboxes;     // GetMBMaxNumberFromPPD
    friend void PrintTo(const AttrCase &c, std::ostream *os) { *os << c.name; }
};

class AttributeNumbers : public ::testing::TestWithParam<AttrCase> {};

// Both readers get the same attribute but differ in what they accept. The mailbox results match
// the digits among the first three bytes: "1000" gives 100, "No.5" gives 0 and "x-3" gives 3. The
// other reader finds a signed number after leading text, hence 5 and -3, and returns -1 when there
// is none.
TEST_P(AttributeNumbers, ReadFromTheValue) {
    const AttrCase &c = GetParam();
    TempDir dir;
    const std::string body =
        "*LanguageEncoding: ISOLatin1\n" +
        (c.value == nullptr ? std::string() : "*QZNumber: \"" + std::string(c.value) + "\"\n");
    PPDHandle ppd = PPDFromBody(dir, body);
    EXPECT_EQ(GetVermollPWMiniIntValueFromPPD(ppd.get(), "QZNumber"), c.vermoll);
    EXPECT_EQ(GetMBMaxNumberFromPPD(ppd.get(), "QZNumber"), c.mailboxes);
}

INSTANTIATE_TEST_SUITE_P(
    Values, AttributeNumbers,
    ::testing::Values(AttrCase{"Six", "6", 6, 6}, AttrCase{"Hundred", "100", 100, 100},
                      AttrCase{"NinetyNine", "99", 99, 99},
                      AttrCase{"ThousandCapped", "1000", 1000, 100},
                      AttrCase{"TextThenNumber", "No.5", 5, 0},
                      AttrCase{"WordSpaceNumber", "max 12", 12, 0},
                      AttrCase{"DashNumber", "x-3", -3, 3}, AttrCase{"NoNumber", "none", -1, 0},
                      AttrCase{"Zero", "0", 0, 0}, AttrCase{"Empty", "", -1, 0},
                      AttrCase{"NoAttribute", nullptr, -1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Numbers, MailboxValueThatDoesNotFitTheFieldCountsAsEmpty) {
    TempDir dir;
    // PPD lines stop at 255 bytes; a quoted value may go on over several.
    const std::string half(150, '7');
    PPDHandle ppd = PPDFromBody(dir, "*QZNumber: \"" + half + "\n" + half + "\"\n");
    // A value cut to fit would still start with sevens, so 0 shows that it is dropped whole.
    EXPECT_EQ(GetMBMaxNumberFromPPD(ppd.get(), "QZNumber"), 0);
}

TEST(Numbers, MailboxValueIsWrittenInThePPDEncodingFirst) {
    TempDir dir;
    // The value is UTF-8 "9é9"; in Latin-1 "é" is one byte, so the first three bytes hold 99.
    PPDHandle ppd = PPDFromBody(dir, "*LanguageEncoding: ISOLatin1\n*QZNumber: \"9\xc3\xa9"
                                     "9\"\n");
    // Left in UTF-8, the first three bytes would be 9, C3 and A9, giving just 9.
    EXPECT_EQ(GetMBMaxNumberFromPPD(ppd.get(), "QZNumber"), 99);
}

} // namespace
