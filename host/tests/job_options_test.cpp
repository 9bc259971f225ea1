/*
 * Checks job option strings mainly by reading them back with cupsParseOptions, so the expectations
 * concern the values CUPS would see. One test builds the string from marked PPD choices and print
 * settings, one pins the literal text without a PPD, and a parameterised suite runs
 * DialogJobOptionString over a table of dialog choices. Marks have to be made before the string is
 * built, since it reflects the marks of that moment.
 */
#include "job_options.h"
#include "ppd_marking.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qz::host {
namespace {

struct PPDCloser {
    void operator()(ppd_file_t *ppd) const { ppdClose(ppd); }
};
using PPD = std::unique_ptr<ppd_file_t, PPDCloser>;

// What CUPS makes of the string.
std::map<std::string, std::string> parsed(const std::string &options) {
    // The count of 0 and the null list start a new array, which cupsParseOptions allocates. Names
    // and values are copied out before cupsFreeOptions releases them.
    cups_option_t *list = nullptr;
    const int count = cupsParseOptions(options.c_str(), 0, &list);
    std::map<std::string, std::string> out;
    for (int i = 0; i < count; ++i)
        out[list[i].name] = list[i].value;
    cupsFreeOptions(count, list);
    return out;
}

TEST(JobOptions, MarkedChoicesAndTicketTextsSurviveCupsParsing) {
    PPD ppd(ppdOpenFile(QZ_HOST_TEST_DATA "/host_test.ppd"));
    ASSERT_TRUE(ppd);
    ppdMarkDefaults(ppd.get());
    ASSERT_EQ(markPPDChoice(ppd.get(), "QZStaple", "TopLeft"), MarkResult::Accepted);
    ASSERT_EQ(markPPDChoice(ppd.get(), "QZUserText", "Custom.two words"), MarkResult::Accepted);
    ASSERT_EQ(markPPDChoice(ppd.get(), "PageSize", "Custom.300x400"), MarkResult::Accepted);

    platform::PrintSettings settings;
    const std::string prefix(kTicketKeyPrefix);
    // Quote marks, a backslash and white space all mean something to the parser, so this comes
    // back intact only if the value is both quoted and escaped.
    const std::string hostile = "O'Neil \"the\" \\ back\tslash, 2 5 10";
    settings.set(prefix + "PrintTypeUserNameTicket", hostile, false);
    settings.set(prefix + "SeparatorPageTicket", std::string("2 5 10"), false);
    settings.set(prefix + "Empty", std::string(), false);
    settings.set(prefix + "PrintTypePasswordReference", std::string("remembered"), false);
    // Has the right prefix but is an integer, so it must be left out; the next key holds text but
    // lacks the prefix.
    settings.set(prefix + "Count", std::int64_t(3), false);
    settings.set("com.example.other", std::string("x"), false);

    const auto options = parsed(JobOptionString(ppd.get(), settings));
    EXPECT_EQ(options.at("QZStaple"), "TopLeft");
    EXPECT_EQ(options.at("QZUserText"), "Custom.two words");
    EXPECT_EQ(options.at("PageSize"), "Custom.300x400");
    EXPECT_EQ(options.at(prefix + "PrintTypeUserNameTicket"), hostile);
    EXPECT_EQ(options.at(prefix + "SeparatorPageTicket"), "2 5 10");
    EXPECT_EQ(options.at(prefix + "Empty"), "");
    EXPECT_EQ(options.count(prefix + "PrintTypePasswordReference"), 0u) << "a preference copy";
    EXPECT_EQ(options.count(prefix + "Count"), 0u) << "only text values";
    EXPECT_EQ(options.count("com.example.other"), 0u);
}

TEST(JobOptions, NoPPDGivesOnlyTheTickets) {
    platform::PrintSettings settings;
    settings.set(std::string(kTicketKeyPrefix) + "A", std::string("1"), false);
    // Compared as raw text: the value is quoted even where it needs no quotes, and no separator is
    // left at either end.
    EXPECT_EQ(JobOptionString(nullptr, settings), std::string(kTicketKeyPrefix) + "A=\"1\"");
}

// The dialog's own settings as the filter and CUPS read them back.
struct DialogCase {
    const char *name;
    DialogJobChoices choices;
    std::map<std::string, std::string> expected;
    std::vector<std::string> absent;
    // gtest finds this by argument-dependent lookup and prints the case name instead of the
    // struct's raw bytes.
    friend void PrintTo(const DialogCase &c, std::ostream *os) { *os << c.name; }
};

class DialogJobOptions : public testing::TestWithParam<DialogCase> {};

TEST_P(DialogJobOptions, CarryThePlatformKeysAndStandardAttributes) {
    const DialogCase &c = GetParam();
    platform::PrintSettings settings;
    settings.set(std::string(kTicketKeyPrefix) + "PrintTypeTicketKey", std::string("1"), false);
    // With a null PPD there is no Collate option to mark, so collation is expected as a plain
    // attribute. The ticket set above shows that the settings' own keys are still carried.
    const auto options = parsed(DialogJobOptionString(nullptr, settings, c.choices));
    EXPECT_EQ(options.at(std::string(kTicketKeyPrefix) + "PrintTypeTicketKey"), "1");
    for (const auto &[name, value] : c.expected) {
        ASSERT_TRUE(options.contains(name)) << name;
        EXPECT_EQ(options.at(name), value) << name;
    }
    for (const std::string &name : c.absent)
        EXPECT_FALSE(options.contains(name)) << name;
}

// These are std::string copies, since a string_view does not convert implicitly to the key type of
// DialogCase's maps.
const std::string kCopies(kPMCopiesKey);
const std::string kDuplexing(kPMDuplexingKey);
const std::string kRows(kPMLayoutRowsKey);
const std::string kColumns(kPMLayoutColumnsKey);
const std::string kTotal(kPMTotalSidesImagedKey);
const std::string kPaperName(kPageToPaperMappingMediaNameKey);

// Total sides are copies times pages: 2 copies of 5 pages give 10, even four-up and two-sided.
// Zero copies count as 1, so 2 pages give 2. Six-up is 2 rows by 3 columns; 5 is not offered and
// falls back to 1 x 1 with number-up 1. Empty media yields no media option, and an unknown page
// count no total. Case names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Choices, DialogJobOptions,
    testing::Values(
        DialogCase{"OneCopyOneSided",
                   {1, true, Sides::OneSided, 1, 3, "A4"},
                   {{kCopies, "1"},
                    {kDuplexing, "1"},
                    {kRows, "1"},
                    {kColumns, "1"},
                    {kTotal, "3"},
                    {"copies", "1"},
                    {"sides", "one-sided"},
                    {"number-up", "1"},
                    {"media", "A4"},
                    {"Collate", "true"}},
                   {kPaperName}},
        DialogCase{"CopiesTwoSidedFourUp",
                   {2, false, Sides::TwoSidedLongEdge, 4, 5, "Letter"},
                   {{kCopies, "2"},
                    {kDuplexing, "2"},
                    {kRows, "2"},
                    {kColumns, "2"},
                    {kTotal, "10"},
                    {"copies", "2"},
                    {"sides", "two-sided-long-edge"},
                    {"number-up", "4"},
                    {"Collate", "false"}},
                   {}},
        DialogCase{"ShortEdgeSixUpUnknownPages",
                   {1, true, Sides::TwoSidedShortEdge, 6, std::nullopt, "A4"},
                   {{kDuplexing, "3"},
                    {kRows, "2"},
                    {kColumns, "3"},
                    {"sides", "two-sided-short-edge"},
                    {"number-up", "6"}},
                   {kTotal}},
        DialogCase{"CustomPaperNamesItsSize",
                   {1, true, Sides::OneSided, 1, 1, "Custom.300x400"},
                   {{kPaperName, "Custom.300x400"}, {"media", "Custom.300x400"}},
                   {}},
        DialogCase{
            "UnofferedLayoutPrintsOneUp",
            {0, true, Sides::OneSided, 5, 2, ""},
            {{kCopies, "1"}, {kRows, "1"}, {kColumns, "1"}, {"number-up", "1"}, {kTotal, "2"}},
            {"media"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace qz::host
