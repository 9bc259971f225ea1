#include "job_options.h"
#include "ppd_marking.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <map>
#include <memory>
#include <string>

namespace qz::host {
namespace {

struct PPDCloser {
    void operator()(ppd_file_t *ppd) const { ppdClose(ppd); }
};
using PPD = std::unique_ptr<ppd_file_t, PPDCloser>;

// What CUPS makes of the string.
std::map<std::string, std::string> parsed(const std::string &options) {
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
    const std::string hostile = "O'Neil \"the\" \\ back\tslash, 2 5 10";
    settings.set(prefix + "PrintTypeUserNameTicket", hostile, false);
    settings.set(prefix + "SeparatorPageTicket", std::string("2 5 10"), false);
    settings.set(prefix + "Empty", std::string(), false);
    settings.set(prefix + "PrintTypePasswordReference", std::string("remembered"), false);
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
    EXPECT_EQ(JobOptionString(nullptr, settings), std::string(kTicketKeyPrefix) + "A=\"1\"");
}

} // namespace
} // namespace qz::host
