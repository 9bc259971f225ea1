/*
 * Checks the edit filter of a text field: which characters it lets in, how much text fits, and
 * what a derived formatter gets to see. Typing goes through the field, which asks the formatter
 * about each character in turn, so a long string can be accepted in part. A refused character
 * leaves the text alone, beeps and sets the field's last edit error. The filter data is passed by
 * address and must stay in place while the field is edited.
 */
#include "text_edit_formatter.h"

#include <ui_headless.h>

#include <gtest/gtest.h>

namespace qz::controlkit {
namespace {

namespace ui = platform::ui;

// U+00E9 lies between the two ranges, which makes it the refused character in the tests below.
TextEditFilterData Printable() {
    TextEditFilterData data;
    data.charRanges.count = 2;
    data.charRanges.ranges[0][0] = 0x20;
    data.charRanges.ranges[0][1] = 0x7E;
    data.charRanges.ranges[1][0] = 0xFF01;
    data.charRanges.ranges[1][1] = 0xFF9D;
    return data;
}

struct FormatterField {
    ui::HeadlessToolkit toolkit;
    std::unique_ptr<ui::TextField> field = toolkit.make<ui::TextField>({0, 0, 100, 22});
    TextEditFilterData filter = Printable();
    // The 12 is a width, not a character count: a narrow character takes 1 and a wide one 2.
    FormatterField() { field->setEditFilter(std::make_shared<TextEditFormatter>(&filter, 12)); }
};

TEST(TextEditFormatter, TwelveNarrowOrSixWideFillTheField) {
    struct Case {
        const char *typed;
        const char *shown;
        int beeps;
    };
    // Six wide letters use 6 x 2 = 12, so the field is full and a further "a" would make 13. It is
    // refused with one beep while the earlier text stays.
    const Case cases[] = {
        {"abcdefghijkl", "abcdefghijkl", 0},
        {"abcdefghijklm", "abcdefghijkl", 1},
        {"\uFF21\uFF22\uFF23\uFF24\uFF25\uFF26", "\uFF21\uFF22\uFF23\uFF24\uFF25\uFF26", 0},
        {"\uFF21\uFF22\uFF23\uFF24\uFF25\uFF26a", "\uFF21\uFF22\uFF23\uFF24\uFF25\uFF26", 1},
        {"ab\u00E9", "ab", 1}, // a character outside the ranges
    };
    for (const Case &c : cases) {
        // A new field for each case starts the beep count at 0 and the text empty.
        FormatterField f;
        const bool accepted = f.field->typeText(c.typed);
        EXPECT_EQ(accepted, f.toolkit.beepCount() == 0) << c.typed;
        EXPECT_EQ(f.field->text(), c.shown) << c.typed;
        EXPECT_EQ(f.toolkit.beepCount(), c.beeps) << c.typed;
        if (c.beeps > 0) {
            EXPECT_EQ(f.field->lastEditError(), TextEditFormatter::kRefusedEdit);
        }
    }
}

TEST(TextEditFormatter, ObjectValueIsTheString) {
    TextEditFormatter formatter;
    std::string out;
    EXPECT_TRUE(formatter.getObjectValue(&out, "12"));
    EXPECT_EQ(out, "12");
    EXPECT_EQ(TextEditFormatter::stringForObjectValue(&out), "12");
    // A null object gives no string at all, which differs from an empty one.
    EXPECT_FALSE(TextEditFormatter::stringForObjectValue(nullptr));
}

// A kind of formatter sees every accepted edit's whole text, and none of the refused ones.
TEST(TextEditFormatter, EveryAcceptedEditReachesTheObjectValue) {
    struct Recording final : TextEditFormatter {
        using TextEditFormatter::TextEditFormatter;
        std::vector<std::string> seen;
        // Notes the text, then leaves the result to the base class, so recording does not change
        // what is accepted.
        bool getObjectValue(std::string *out, std::string_view text) override {
            seen.emplace_back(text);
            return TextEditFormatter::getObjectValue(out, text);
        }
    };
    ui::HeadlessToolkit toolkit;
    std::unique_ptr<ui::TextField> field = toolkit.make<ui::TextField>({0, 0, 100, 22});
    TextEditFilterData filter = Printable();
    auto formatter = std::make_shared<Recording>(&filter, 3);
    field->setEditFilter(formatter);
    // With a width of 3, "1", "12" and "123" are accepted; U+00E9 is refused for its range and "4"
    // for its width. The call returns false because of those refusals, yet the accepted characters
    // stay. Replacing the text counts as a single edit.
    EXPECT_FALSE(field->typeText("12\u00E934"));
    EXPECT_TRUE(field->replaceText("9"));
    field->setText("program"); // the program's change is no edit
    EXPECT_EQ(formatter->seen, (std::vector<std::string>{"1", "12", "123", "9"}));
}

} // namespace
} // namespace qz::controlkit
