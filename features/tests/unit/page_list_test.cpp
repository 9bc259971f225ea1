// The separator page list: which texts the field accepts on OK, and the stored and shown forms
// of an accepted list.
#include <pf_separator.h>

#include <gtest/gtest.h>

#include <string>

namespace qz::features {
namespace {

// "2,3,...": `count` page numbers from 2 up.
std::string Pages(int count) {
    // A count of 3 gives "2,3,4"; a count of zero or less never enters the loop and gives an empty
    // text.
    std::string text;
    for (int page = 2; page < count + 2; ++page)
        text += (text.empty() ? "" : ",") + std::to_string(page);
    return text;
}

// One row of the table. A rejected list leaves `stored` and `shown` empty, because the test
// returns before it reads them.
struct PageListCase {
    const char *name;
    std::string text;
    int kind;           // 0 valid, 1 malformed, 2 too many pages
    std::string stored; // for valid lists
    std::string shown;
    // Makes gtest print the case name on failure instead of a dump of the struct's bytes.
    friend void PrintTo(const PageListCase &c, std::ostream *os) { *os << c.name; }
};

class PageListTest : public ::testing::TestWithParam<PageListCase> {
  protected:
    // Runs before each case, so no case sees a field used by another. No widget is attached: the
    // check works on the string passed in.
    void SetUp() override {
        field_.CreateControl(nullptr, &kSeparatorPageIni, nullptr, nullptr, nullptr,
                             &kSeparatorPageFilter, "Separator Location Title", 20);
    }
    PFSepTextEditCtrl field_;
};

TEST_P(PageListTest, CheckAndForms) {
    const PageListCase &c = GetParam();
    EXPECT_EQ(field_.IsPageInputValid(c.text), c.kind) << c.text;
    // The two conversions are compared for accepted lists only.
    if (c.kind != PFSepTextEditCtrl::kPageListValid)
        return;
    // The shown form is built from the stored text, not from the typed one. "10, 5,2" therefore
    // has to come back as "2,5,10", already sorted and without its space.
    const std::string stored = PageListToStored(c.text);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(PageListToShown(stored), c.shown);
}

// Pages 2 to 21, already in order, so the typed and shown forms are the same. Twenty is the
// longest accepted list; one page more gives kind 2.
const std::string kTwenty = Pages(20);
// Turns the comma form into the stored form, which separates with single spaces.
std::string Spaced(std::string text) {
    for (char &c : text)
        c = c == ',' ? ' ' : c;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PageListTest,
    ::testing::Values(
        PageListCase{"Sorted", "2,5,10", 0, "2 5 10", "2,5,10"},
        PageListCase{"UnsortedWithSpaces", "10, 5,2", 0, "2 5 10", "2,5,10"},
        PageListCase{"DuplicatesKept", "5,3,5", 0, "3 5 5", "3,5,5"},
        PageListCase{"SpaceJoinsDigits", "2 5", 0, "25", "25"},
        PageListCase{"LeadingZeros", "0002, 9999", 0, "2 9999", "2,9999"},
        PageListCase{"SpaceBeforeFirstComma", " 7 ,3", 0, "3 7", "3,7"},
        PageListCase{"Twenty", kTwenty, 0, Spaced(kTwenty), kTwenty},
        PageListCase{"TwentyOne", Pages(21), 2, "", ""},
        // The count comes before the values.
        PageListCase{"TwentyOneWithPageOne", "1," + kTwenty, 2, "", ""},
        PageListCase{"PageOne", "1,5", 1, "", ""},
        PageListCase{"PageTooLarge", "2,10000", 1, "", ""},
        PageListCase{"ThirtyDigits", "2,123456789012345678901234567890", 1, "", ""},
        PageListCase{"ZeroPage", "0", 1, "", ""}, PageListCase{"LeadingComma", ",2", 1, "", ""},
        PageListCase{"TrailingComma", "2,", 1, "", ""},
        PageListCase{"SpaceThenComma", " ,2", 1, "", ""}, // an empty piece counts as 0
        PageListCase{"DoubleComma", "2,,3", 1, "", ""},
        PageListCase{"CommaSpaceComma", "2, ,3", 1, "", ""}, PageListCase{"Empty", "", 1, "", ""},
        PageListCase{"OnlySpaces", "   ", 1, "", ""},
        PageListCase{"FullWidthDigit", "2,\xEF\xBC\x95", 1, "", ""}, // U+FF15
        PageListCase{"IdeographicSpace",
                     "2\xE3\x80\x80"
                     "3",
                     1, "", ""}, // U+3000
        PageListCase{"Semicolon", "2;3", 1, "", ""}, PageListCase{"Minus", "-2", 1, "", ""}),
    [](const ::testing::TestParamInfo<PageListCase> &info) {
        // gtest builds the test name from this, so each name must be unique and free of spaces and
        // punctuation.
        return std::string(info.param.name);
    });

// The input is `kTwenty` backwards. Sorting the pieces as text would put "10" before "2", so this
// order proves a comparison by value.
TEST(PageListForms, TwentyNumbersStoredInNumericOrder) {
    EXPECT_EQ(PageListToStored("21,20,19,18,17,16,15,14,13,12,11,10,9,8,7,6,5,4,3,2"),
              Spaced(kTwenty));
}

// A stored text read back from a ticket is shown as its pieces' integer values.
TEST(PageListForms, GarbledStoredTextShownAsValues) {
    // An empty text has no pieces at all, while the double space in "3  5" encloses an empty piece
    // that reads as 0. "x7" has no leading digit and is also 0, and a number too large stops at
    // the 32-bit maximum.
    EXPECT_EQ(PageListToShown(""), "");
    EXPECT_EQ(PageListToShown("x7 5"), "0,5");
    EXPECT_EQ(PageListToShown("3  5"), "3,0,5");
    EXPECT_EQ(PageListToShown("99999999999999999999"), "2147483647");
}

} // namespace
} // namespace qz::features
