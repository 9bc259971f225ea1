// "Save as Defaults": the secure print PIN and the accounting identity of one job never become
// the printer's saved defaults, in either form they reach the option string.
#include "cups_printing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using qz::qzprint::DefaultsToSave;

struct Case {
    const char *name;
    std::string options;
    // Compared element by element, so the pairs must stand in the order libcups gives, which
    // ignores case: "QZMinDigitPasscode=6Digits media=A4" is expected back with media first.
    std::vector<std::pair<std::string, std::string>> saved;
    // Names only, without their values, and in libcups's order too: job-password comes first in
    // the IppAttributes input but third here.
    std::vector<std::string> leftOut;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case's name instead
    // of its raw bytes.
    friend void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
};

// libcups keeps options in its own (name) order.
class DefaultsToSaveTest : public testing::TestWithParam<Case> {};

TEST_P(DefaultsToSaveTest, KeepsJobOnlyOptionsOut) {
    const Case &c = GetParam();
    std::vector<std::string> leftOut;
    // This call also fills leftOut, so it has to run before the next check reads it.
    EXPECT_EQ(DefaultsToSave(c.options, leftOut), c.saved);
    EXPECT_EQ(leftOut, c.leftOut);
}

// An option set to None is dropped without being reported, whereas job-password-encryption=none is
// still listed as left out. The case names become test names, so they must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultsToSaveTest,
    testing::Values(Case{"PinFromTheEntryField",
                         "QZStaple=UpperLeft QZJobPassword=Custom.4321",
                         {{"QZStaple", "UpperLeft"}},
                         {"QZJobPassword"}},
                    Case{"AccountFields",
                         "QZJobAccountId=Custom.acc7 QZJobAccountingUserId=bob Duplex=None",
                         {{"Duplex", "None"}},
                         {"QZJobAccountId", "QZJobAccountingUserId"}},
                    Case{"NoneIsLeftOutQuietly", "QZJobPassword=None QZJobAccountId=None", {}, {}},
                    Case{"IppAttributes",
                         "job-password=4321 job-password-encryption=none job-account-id=acc7 "
                         "job-accounting-user-id=bob copies=2",
                         {{"copies", "2"}},
                         {"job-account-id", "job-accounting-user-id", "job-password",
                          "job-password-encryption"}},
                    Case{"OtherOptionsStay",
                         "QZMinDigitPasscode=6Digits media=A4",
                         {{"media", "A4"}, {"QZMinDigitPasscode", "6Digits"}},
                         {}}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
