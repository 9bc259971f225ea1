/*
 * Looks up options, choices, defaults and translated titles in the lookup fixture PPD and pins
 * down what each helper returns when nothing is found. Those answers differ between helpers: 0,
 * -1, the number of choices, an empty optional or an unchanged buffer. The fixture class opens the
 * PPD anew for each test, so a choice marked in one test does not carry over to another. The last
 * two suites need no PPD and cover key pair matching and the session lookup.
 */
#include "ppd_options.h"
#include "ppd_test_support.h"

#include <gtest/gtest.h>

using namespace ppdtest;

namespace {

// The handle owns the PPD and ppd only borrows it. The handle must stay declared first, because
// members are initialised in declaration order and ppd is taken from it.
class Options : public ::testing::Test {
  protected:
    PPDHandle owned = OpenPPD(DataPath("ppdtest-lookups.ppd"));
    ppd_file_t *ppd = owned.get();
};

TEST_F(Options, ExistenceAndChoiceCount) {
    EXPECT_TRUE(CheckPPDKeyIsExist(ppd, "QZPasscodeMin"));
    EXPECT_FALSE(CheckPPDKeyIsExist(ppd, "QZMissing"));
    EXPECT_EQ(GetPPDKeyOptionCount(ppd, "QZPasscodeMin"), 3);
    EXPECT_EQ(GetPPDKeyOptionCount(ppd, "QZSecure"), 2);
    // A missing option, a null PPD and a null keyword all count as no choices, so callers can loop
    // over the count without a separate check.
    EXPECT_EQ(GetPPDKeyOptionCount(ppd, "QZMissing"), 0);
    EXPECT_EQ(GetPPDKeyOptionCount(nullptr, "QZSecure"), 0);
    EXPECT_EQ(GetPPDKeyOptionCount(ppd, nullptr), 0);
}

TEST_F(Options, ChoiceKeywordByIndexLeavesTheBufferAloneWhenOutOfRange) {
    // The starting text makes an unwanted write visible, since clearing the buffer would also fail
    // the comparison.
    qz::FixedText<41> out("untouched");
    GetValueFromPPDByIndex(ppd, "QZPasscodeMin", &out, 3); // == number of choices
    EXPECT_EQ(out, "untouched");
    // A negative index, a missing option, a null PPD and a null buffer are each ignored, and one
    // comparison afterwards covers them all.
    GetValueFromPPDByIndex(ppd, "QZPasscodeMin", &out, -1);
    GetValueFromPPDByIndex(ppd, "QZMissing", &out, 0);
    GetValueFromPPDByIndex(nullptr, "QZPasscodeMin", &out, 0);
    GetValueFromPPDByIndex(ppd, "QZPasscodeMin", nullptr, 0);
    EXPECT_EQ(out, "untouched");
    GetValueFromPPDByIndex(ppd, "QZPasscodeMin", &out, 1);
    EXPECT_EQ(out, "8Digits");
}

TEST_F(Options, ChoiceIndexes) {
    ppd_option_t *option = ppdFindOption(ppd, "QZPasscodeMin");
    // 0 both for the first choice and for one that does not exist.
    EXPECT_EQ(GetIndexFromPPDByKeyword(option, "4Digits"), 0);
    EXPECT_EQ(GetIndexFromPPDByKeyword(option, "Cafe"), 2);
    // Matching is case-sensitive: "cafe" does not find Cafe at index 2 and falls back to 0.
    EXPECT_EQ(GetIndexFromPPDByKeyword(option, "cafe"), 0);
    EXPECT_EQ(GetIndexFromPPDByKeyword(option, "Nope"), 0);
    EXPECT_EQ(GetIndexFromPPDByKeyword(nullptr, "Cafe"), 0);

    // The number of choices for one that does not exist.
    EXPECT_EQ(GetChoiceIndex(ppd, "QZPasscodeMin", "8Digits"), 1);
    EXPECT_EQ(GetChoiceIndex(ppd, "QZPasscodeMin", "Nope"), 3);
    // A missing option has no choices, so its not-found answer is 0, the same value as a hit on a
    // first choice.
    EXPECT_EQ(GetChoiceIndex(ppd, "QZMissing", "Nope"), 0);
}

TEST_F(Options, MarkedChoiceElseDefault) {
    ppd_option_t *passcode = ppdFindOption(ppd, "QZPasscodeMin");
    EXPECT_EQ(GetIndexOfMarkedOptionWithKey(passcode, ppd, "QZPasscodeMin"), 0); // default
    // ppdMarkOption returns the number of conflicts, so 0 means the mark was made without one. The
    // next lookup must then give Cafe's index 2 in place of the default's 0.
    ASSERT_EQ(ppdMarkOption(ppd, "QZPasscodeMin", "Cafe"), 0);
    EXPECT_EQ(GetIndexOfMarkedOptionWithKey(passcode, ppd, "QZPasscodeMin"), 2);

    // Default "Missing" is not a choice and nothing is marked.
    ppd_option_t *noDefault = ppdFindOption(ppd, "QZNoDefault");
    EXPECT_EQ(GetIndexOfMarkedOptionWithKey(noDefault, ppd, "QZNoDefault"), -1);
    // Another option than the keyword's: the marked choice is not in it.
    EXPECT_EQ(GetIndexOfMarkedOptionWithKey(noDefault, ppd, "QZPasscodeMin"), -1);
}

TEST_F(Options, Defaults) {
    const std::vector<std::string> candidates = {"True", "8Digits", "4Digits"};
    // The result is a position in candidates, not in the PPD: the default 4Digits is choice 0 of
    // the option but candidate 2.
    EXPECT_EQ(GetValueFromPPD(ppd, "QZPasscodeMin", candidates), 2);
    EXPECT_EQ(GetValueFromPPD(ppd, "QZSecure", candidates), 0);
    EXPECT_EQ(GetValueFromPPD(ppd, "QZNoDefault", candidates), -1);
    EXPECT_EQ(GetValueFromPPD(ppd, "QZMissing", candidates), -1);

    // Starts with a value so that the lookup of the missing option below has something to clear.
    // Both lookups return 0, so only the optional tells whether a default was found.
    std::optional<std::string> text = "stale";
    EXPECT_EQ(GetUIDefaultFromPPD(ppd, "QZNoDefault", text), 0);
    EXPECT_EQ(text, "Missing");
    EXPECT_EQ(GetUIDefaultFromPPD(ppd, "QZMissing", text), 0);
    EXPECT_EQ(text, std::nullopt);

    // A default of True gives 1. A default that is not among the choices and a missing option both
    // give -1.
    EXPECT_EQ(GetUIDefaultValueFromPPD(ppd, "QZSecure"), 1);
    EXPECT_EQ(GetUIDefaultValueFromPPD(ppd, "QZNoDefault"), -1);
    EXPECT_EQ(GetUIDefaultValueFromPPD(ppd, "QZMissing"), -1);
}

TEST_F(Options, TranslatedTitle) {
    std::optional<std::string> title;
    EXPECT_EQ(GetUITitleFromPPD(ppd, "QZPasscodeMin", title), 0);
    // The literal is split because the c of "crit" is a hex digit and would otherwise be read as
    // part of the \xa9 escape.
    EXPECT_EQ(title, "Longueur du code \xc3\xa9"
                     "crit");
    EXPECT_EQ(GetUITitleFromPPD(ppd, "QZMissing", title), 0);
    EXPECT_EQ(title, std::nullopt);
}

TEST_F(Options, PDEChoiceListInPPDOrder) {
    EXPECT_EQ(ArrayFromPPDOption(nullptr), std::nullopt);
    ppd_option_t *option = ppdFindOption(ppd, "QZPasscodeMin");
    const std::optional<std::vector<PDEChoice>> choices = ArrayFromPPDOption(option);
    ASSERT_TRUE(choices);
    ASSERT_EQ(choices->size(), 3u);
    // The entry points at the choice inside the PPD's own option, so that pointer is valid only
    // while the PPD stays open.
    EXPECT_EQ((*choices)[0].choice(), &option->choices[0]);
    EXPECT_EQ((*choices)[1].ppdTitle(), "8Digits");
    EXPECT_EQ((*choices)[1].userTitle(), "8 chiffres");
    EXPECT_EQ((*choices)[2].ppdTitle(), "Cafe");
    EXPECT_EQ((*choices)[2].userTitle(), std::nullopt); // "Café" is not ASCII
    EXPECT_EQ((*choices)[2].description(), std::nullopt);

    PDEChoice reused = (*choices)[1];
    // Initialising an object that already holds a choice must replace its earlier titles.
    reused.initWithChoice(&option->choices[0]);
    EXPECT_EQ(reused.ppdTitle(), "4Digits");
    EXPECT_EQ(PDEChoice().ppdTitle(), std::nullopt);
}

TEST(KeyPairs, FirstElementWithBothItems) {
    // The one-item element is skipped and the third item of the next is ignored, so QZStaple with
    // Front matches at index 1, before the exact pair at index 3.
    const std::vector<std::vector<std::string>> pairs = {
        {"QZStaple"}, {"QZStaple", "Front", "x"}, {"QZPunch", "Punch2"}, {"QZStaple", "Front"}};
    EXPECT_EQ(FindPPDKeyPairsMatch(pairs, "QZStaple", "Front"), 1);
    EXPECT_EQ(FindPPDKeyPairsMatch(pairs, "QZPunch", "Punch2"), 2);
    EXPECT_EQ(FindPPDKeyPairsMatch(pairs, "QZPunch", "punch2"), -1);
    EXPECT_EQ(FindPPDKeyPairsMatch({}, "QZPunch", "Punch2"), -1);
}

TEST(Session, NoPPDUntilTheHostCarriesOne) {
    ppd_file_t dummy{};
    // Starts non-null so that the test can see the failing call reset it.
    ppd_file_t *out = &dummy;
    EXPECT_EQ(GetPPDRefFromSession(nullptr, &out), -30891);
    EXPECT_EQ(out, nullptr);
}

} // namespace
