/*
 * Exercises markPPDChoice on a fixture PPD with its defaults marked, checking both the returned
 * result and the state libcups holds afterwards. One test runs a chain of requests in which
 * earlier marks decide whether later ones conflict; another provokes refusals and compares marks,
 * custom text and custom page size with what stood before; the last covers a null PPD and empty
 * names. Small helpers read that state straight from the PPD structures.
 */
#include "ppd_marking.h"

#include <gtest/gtest.h>

#include <cups/array.h>

#include <string>
#include <vector>

namespace qz::host {
namespace {

struct PPDCloser {
    void operator()(ppd_file_t *ppd) const { ppdClose(ppd); }
};
using PPD = std::unique_ptr<ppd_file_t, PPDCloser>;

PPD openFixture() {
    PPD ppd(ppdOpenFile(QZ_HOST_TEST_DATA "/host_test.ppd"));
    if (ppd)
        ppdMarkDefaults(ppd.get());
    return ppd;
}

// "Option=Choice" of every marked choice, in the PPD's order of marks.
std::vector<std::string> marks(ppd_file_t *ppd) {
    std::vector<std::string> out;
    for (auto *c = static_cast<ppd_choice_t *>(cupsArrayFirst(ppd->marked)); c;
         c = static_cast<ppd_choice_t *>(cupsArrayNext(ppd->marked)))
        out.push_back(std::string(c->option->keyword) + "=" + c->choice);
    return out;
}

// "" also stands for an option the PPD does not have, which the QZNoSuchOption step relies on.
std::string marked(ppd_file_t *ppd, const char *keyword) {
    const ppd_choice_t *c = ppdFindMarkedChoice(ppd, keyword);
    return c ? c->choice : "";
}

// The pointer belongs to the PPD's parameter and can go stale once the option is marked with
// another value, so use it at once.
const char *customText(ppd_file_t *ppd) {
    ppd_coption_t *option = ppdFindCustomOption(ppd, "QZUserText");
    ppd_cparam_t *param = option ? ppdFindCustomParam(option, "Text") : nullptr;
    return param && param->current.custom_string ? param->current.custom_string : "";
}

TEST(PPDMarking, RuleOverASequenceOfRequests) {
    PPD ppd = openFixture();
    ASSERT_TRUE(ppd);
    ASSERT_EQ(ppdConflicts(ppd.get()), 0);
    struct Step {
        const char *keyword;
        const char *choice;
        MarkResult result;
        const char *markedAfter; // of `keyword`
    };
    // Order matters. Transparency is refused while a staple is marked and accepted after None; the
    // custom text is then refused until the media goes back to Plain. "2x3in" is 144 x 216 points
    // and fits, "20x30in" is 1440 x 2160 and exceeds the limits, "wide" has no 'x', and a width of
    // 0 is refused.
    const Step steps[] = {
        {"QZStaple", "TopLeft", MarkResult::Accepted, "TopLeft"},
        {"QZStaple", "BottomRight", MarkResult::UnknownChoice, "TopLeft"},
        {"QZNoSuchOption", "On", MarkResult::UnknownOption, ""},
        // Transparency conflicts with the staple just marked.
        {"QZMediaType", "Transparency", MarkResult::RaisesConflicts, "Plain"},
        {"QZStaple", "None", MarkResult::Accepted, "None"},
        {"QZMediaType", "Transparency", MarkResult::Accepted, "Transparency"},
        {"QZStaple", "Custom.5", MarkResult::NoCustomValue, "None"},
        {"QZUserText", "Custom.", MarkResult::NoCustomValue, "None"},
        {"QZUserText", "Custom.hello", MarkResult::RaisesConflicts, "None"},
        {"QZMediaType", "plain", MarkResult::Accepted, "Plain"}, // libcups ignores case
        {"QZUserText", "Custom.hello", MarkResult::Accepted, "Custom"},
        {"PageSize", "Letter", MarkResult::Accepted, "Letter"},
        {"PageSize", "Custom.200x300", MarkResult::Accepted, "Custom"},
        {"PageSize", "Custom.wide", MarkResult::NoCustomValue, "Custom"},
        {"PageSize", "Custom.2x3in", MarkResult::Accepted, "Custom"},
        {"PageSize", "Custom.20x30in", MarkResult::NoCustomValue, "Custom"},
        {"PageSize", "Custom.0x300", MarkResult::NoCustomValue, "Custom"},
        {"PageSize", "Custom.200x300", MarkResult::Accepted, "Custom"},
        {"PageSize", "Tabloid", MarkResult::UnknownChoice, "Custom"},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(markPPDChoice(ppd.get(), s.keyword, s.choice), s.result)
            << s.keyword << " " << s.choice;
        EXPECT_EQ(marked(ppd.get(), s.keyword), s.markedAfter) << s.keyword << " " << s.choice;
        // Zero after each step: an accepted choice added no conflict, and a refused one left none
        // behind.
        EXPECT_EQ(ppdConflicts(ppd.get()), 0) << s.keyword << " " << s.choice;
    }
    EXPECT_STREQ(customText(ppd.get()), "hello");
    // A null name asks for the marked size. It holds the last accepted 200x300, neither the
    // earlier 2x3in nor a refused size.
    const ppd_size_t *custom = ppdPageSize(ppd.get(), nullptr);
    ASSERT_NE(custom, nullptr);
    EXPECT_STREQ(custom->name, "Custom");
    EXPECT_FLOAT_EQ(custom->width, 200);
    EXPECT_FLOAT_EQ(custom->length, 300);
}

TEST(PPDMarking, RefusalRestoresMarksCustomTextAndCustomSize) {
    PPD ppd = openFixture();
    ASSERT_TRUE(ppd);
    ASSERT_EQ(markPPDChoice(ppd.get(), "QZUserText", "Custom.first"), MarkResult::Accepted);
    ASSERT_EQ(markPPDChoice(ppd.get(), "PageSize", "Custom.300x400"), MarkResult::Accepted);
    // Switching to None keeps "first" in the parameter and clears the way for Transparency, which
    // conflicts with custom text.
    ASSERT_EQ(markPPDChoice(ppd.get(), "QZUserText", "None"), MarkResult::Accepted);
    ASSERT_EQ(markPPDChoice(ppd.get(), "QZMediaType", "Transparency"), MarkResult::Accepted);
    const auto before = marks(ppd.get());

    // libcups replaces the parameter text before the conflict shows; the refusal puts it back.
    EXPECT_EQ(markPPDChoice(ppd.get(), "QZUserText", "Custom.second"), MarkResult::RaisesConflicts);
    EXPECT_EQ(marks(ppd.get()), before);
    EXPECT_STREQ(customText(ppd.get()), "first");
    // A malformed custom size leaves the last good one.
    EXPECT_EQ(markPPDChoice(ppd.get(), "PageSize", "Custom.12xabc"), MarkResult::NoCustomValue);
    // The size was refused while its value was being read, before anything was marked, so there
    // was nothing to restore.
    EXPECT_EQ(marks(ppd.get()), before);
    // Plain "Custom", with no dimensions after it, only looks the record up and does not resize
    // it.
    const ppd_size_t *custom = ppdPageSize(ppd.get(), "Custom");
    ASSERT_NE(custom, nullptr);
    EXPECT_FLOAT_EQ(custom->width, 300);
    EXPECT_FLOAT_EQ(custom->length, 400);
}

TEST(PPDMarking, NoPPDOrEmptyRequest) {
    EXPECT_EQ(markPPDChoice(nullptr, "PageSize", "A4"), MarkResult::UnknownOption);
    PPD ppd = openFixture();
    EXPECT_EQ(markPPDChoice(ppd.get(), "", "A4"), MarkResult::UnknownOption);
    // An empty choice is caught by the same first check as an empty keyword, so it reports
    // UnknownOption, not UnknownChoice.
    EXPECT_EQ(markPPDChoice(ppd.get(), "PageSize", ""), MarkResult::UnknownOption);
}

} // namespace
} // namespace qz::host
