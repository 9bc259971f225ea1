/*
 * Checks how the constraints of a PPD become table entries and how those entries become conflict
 * flags. A key is "option:choice", and its values are the group, option and choice indexes of the
 * choices that rule it out. AddConstraintsForKeywords selects constraints by keyword and gives the
 * same table as calling the four xConst2Hash builders by hand. IsPPDChoiceConflicted and
 * GetUIListFromPPD look up a key and test whether a position stored under it is marked in the PPD,
 * so choices must be marked before asking; the table can be built earlier.
 */
#include "constraints.h"
#include "ppd_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace ppdtest;

namespace {

using Entries = std::map<std::string, std::vector<x_constraints>>;

// Entries by key, values sorted (chain order is the table's own business).
Entries entriesOf(const ConstraintTable &table) {
    Entries out;
    table.forEachEntry(
        [&](std::string_view key, x_constraints value) { out[std::string(key)].push_back(value); });
    for (auto &[key, values] : out)
        std::sort(values.begin(), values.end(), [](x_constraints a, x_constraints b) {
            // Expected lists in this file must be written in this order: by group, then option,
            // then choice.
            return std::tie(a.group, a.option, a.choice) < std::tie(b.group, b.option, b.choice);
        });
    return out;
}

const std::vector<std::string> kAllKeywords = {"PageSize", "MediaType", "QZStaple",
                                               "QZPunch",  "QZCover",   "QZFold"};

// Each test gets its own loaded PPD, so choices marked in one test do not reach the next. `ppd`
// must stay below `owned`, since members are initialised in the order of their declaration.
class Constraints : public ::testing::Test {
  protected:
    PPDHandle owned = OpenPPD(DataPath("ppdtest-constraints.ppd"));
    ppd_file_t *ppd = owned.get();
};

// A value such as {1, 0, 2} reads: group Finishing, option QZStaple, choice Staple2. The PPD also
// holds "*mediatype THICK *qzcover", which adds nothing here: neither spelling is in the keyword
// list, and the list is compared in exact case.
TEST_F(Constraints, TableFromEveryShape) {
    ConstraintTable table;
    AddConstraintsForKeywords(ppd, &table, kAllKeywords);
    // Groups: 0 Paper (PageSize, MediaType), 1 Finishing (QZStaple, QZPunch, QZCover, QZFold).
    const Entries expected = {
        // both choices empty: none/off/false and first choices left out on both sides
        {"QZPunch:Punch2", {{1, 0, 1}, {1, 0, 2}}},
        {"QZPunch:Punch3", {{0, 0, 2}, {1, 0, 1}, {1, 0, 2}}}, // + both given (A3)
        {"QZFold:True", {{1, 2, 1}, {1, 2, 2}}},
        // choice 1 given: keys in the PPD's letter case
        {"QZStaple:Staple1", {{0, 1, 2}}},
        {"QZStaple:Staple2", {{0, 1, 2}}},
        // choice 2 given: keys as the constraint writes them
        {"PageSize:A3", {{1, 2, 1}, {1, 2, 2}}},
        {"pagesize:letter", {{1, 0, 1}, {1, 0, 2}}},
        // both given, naming a first choice (Front)
        {"MediaType:Transparency", {{1, 2, 0}}},
        {"PageSize:Letter", {{1, 3, 1}}},
    };
    EXPECT_EQ(entriesOf(table), expected);
    // size() counts entries, not keys: the nine keys above hold 2 + 3 + 2 + 1 + 1 + 2 + 2 + 1 + 1
    // values.
    EXPECT_EQ(table.size(), 15u);
}

TEST_F(Constraints, ConstraintIsTakenWhenEitherOptionIsListed) {
    ConstraintTable table;
    const std::vector<std::string> keywords = {"QZPunch"};
    AddConstraintsForKeywords(ppd, &table, keywords);
    // The other side of each constraint, QZStaple or PageSize ({0, 0, 2}), is not in the list and
    // is still stored as a value.
    const Entries expected = {{"QZPunch:Punch2", {{1, 0, 1}, {1, 0, 2}}},
                              {"QZPunch:Punch3", {{0, 0, 2}, {1, 0, 1}, {1, 0, 2}}}};
    EXPECT_EQ(entriesOf(table), expected);

    // The list is compared exactly: "qzpunch" takes nothing.
    ConstraintTable none;
    const std::vector<std::string> lower = {"qzpunch"};
    AddConstraintsForKeywords(ppd, &none, lower);
    EXPECT_TRUE(none.empty());
}

TEST_F(Constraints, BuildersMatchOptionsAndChoicesIgnoringCase) {
    ConstraintTable table;
    // A builder works on one constraint by its index and sees no keyword list, so this one is
    // taken here. The first option's choice becomes the value, {0, 1, 1} for MediaType's second
    // choice. The keys are the choices of the second option in the PPD's spelling, without
    // QZCover:Front because it is the first choice.
    xConst2Hash_O1C1O2(ppd, &table, 3); // *mediatype THICK *qzcover
    const Entries expected = {{"QZCover:Back", {{0, 1, 1}}}, {"QZCover:Both", {{0, 1, 1}}}};
    EXPECT_EQ(entriesOf(table), expected);
}

TEST_F(Constraints, MissingOptionsAndBadArgumentsAddNothing) {
    // The same table goes through all the calls, so one stray entry from any of them fails the
    // check for emptiness.
    ConstraintTable table;
    xConst2Hash_O1O2(ppd, &table, 8);    // *QZMissing *QZGhost
    xConst2Hash_O1C1O2(ppd, &table, 9);  // *QZMissing On *QZStaple
    xConst2Hash_O1O2(ppd, &table, -1);   // no such constraint
    xConst2Hash_O1O2(ppd, &table, 4000); // no such constraint
    xConst2Hash_O1O2(nullptr, &table, 0);
    xConst2Hash_O1O2(ppd, nullptr, 0);
    AddConstraintsForKeywords(nullptr, &table, kAllKeywords);
    AddConstraintsForKeywords(ppd, nullptr, kAllKeywords);
    EXPECT_TRUE(table.empty());

    TempDir dir;
    // A PPD without constraints: a listed option alone adds no entry.
    PPDHandle plain = PPDFromBody(dir, "*OpenUI *QZFold: Boolean\n*DefaultQZFold: False\n"
                                       "*QZFold False: \"\"\n*QZFold True: \"\"\n"
                                       "*CloseUI: *QZFold\n");
    AddConstraintsForKeywords(plain.get(), &table, kAllKeywords);
    EXPECT_TRUE(table.empty());
}

TEST_F(Constraints, FreeBuildersGiveTheSameTableInTheSameOrder) {
    ConstraintTable whole;
    AddConstraintsForKeywords(ppd, &whole, kAllKeywords);

    ConstraintTable oneByOne;
    // Goes through the constraints in index order, because the order of insertion decides the
    // order within a chain.
    for (int i = 0; i < ppd->num_consts; ++i) {
        const ppd_const_t &c = ppd->consts[i];
        // Exact comparison, as for the keyword list; a constraint is skipped only when neither of
        // its options is listed.
        if (std::find(kAllKeywords.begin(), kAllKeywords.end(), c.option1) == kAllKeywords.end() &&
            std::find(kAllKeywords.begin(), kAllKeywords.end(), c.option2) == kAllKeywords.end())
            continue;
        // An empty choice string means the constraint names the option alone. Which of the two are
        // empty picks the builder: "*mediatype THICK *qzcover" has only the first and would go to
        // O1C1O2.
        const bool c1 = c.choice1[0] != '\0', c2 = c.choice2[0] != '\0';
        if (!c1 && !c2)
            xConst2Hash_O1O2(ppd, &oneByOne, i);
        else if (c1 && !c2)
            xConst2Hash_O1C1O2(ppd, &oneByOne, i);
        else if (!c1)
            xConst2Hash_O1O2C2(ppd, &oneByOne, i);
        else
            xConst2Hash_O1C1O2C2(ppd, &oneByOne, i);
    }
    std::vector<std::pair<std::string, x_constraints>> a, b;
    whole.forEachEntry([&](std::string_view k, x_constraints v) { a.emplace_back(k, v); });
    oneByOne.forEachEntry([&](std::string_view k, x_constraints v) { b.emplace_back(k, v); });
    // Compared without sorting, unlike entriesOf, so the order of the entries has to agree as
    // well.
    EXPECT_EQ(a, b);
}

TEST_F(Constraints, ConflictFollowsTheMarkedChoices) {
    ConstraintTable table;
    AddConstraintsForKeywords(ppd, &table, kAllKeywords);
    ppdMarkDefaults(ppd);

    // QZCover's default Front is marked and forbids Transparency.
    EXPECT_TRUE(IsPPDChoiceConflicted(ppd, &table, "MediaType", "Transparency"));
    // QZFold:True is ruled out by QZCover choices 1 and 2, and the marked Front is choice 0.
    EXPECT_FALSE(IsPPDChoiceConflicted(ppd, &table, "QZFold", "True"));
    EXPECT_FALSE(IsPPDChoiceConflicted(ppd, &table, "QZPunch", "Punch2"));

    // Two entries under QZPunch:Punch2, only the second (Staple2) marked.
    ppdMarkOption(ppd, "QZStaple", "Staple2");
    EXPECT_TRUE(IsPPDChoiceConflicted(ppd, &table, "QZPunch", "Punch2"));
    // Conflicts are stored in one direction. QZStaple:Staple1 holds only {0, 1, 2}, a MediaType
    // choice that is not marked; nothing under it points back to QZPunch.
    EXPECT_FALSE(IsPPDChoiceConflicted(ppd, &table, "QZStaple", "Staple1"));

    // A key written in the constraint's own letter case is found only in that case.
    EXPECT_TRUE(IsPPDChoiceConflicted(ppd, &table, "pagesize", "letter"));
    EXPECT_FALSE(IsPPDChoiceConflicted(ppd, &table, "PageSize", "Letter"));

    EXPECT_FALSE(IsPPDChoiceConflicted(ppd, &table, "QZPunch", "Nope"));
    EXPECT_FALSE(IsPPDChoiceConflicted(nullptr, &table, "QZPunch", "Punch2"));
    EXPECT_FALSE(IsPPDChoiceConflicted(ppd, nullptr, "QZPunch", "Punch2"));
}

TEST_F(Constraints, EntriesPointingOutsideThePPDAreNotMarked) {
    ppdMarkDefaults(ppd);
    ppdMarkOption(ppd, "QZStaple", "Staple2");
    ConstraintTable table;
    // Each of the first three is one past an end: there are two groups, four options in Finishing
    // and three choices in QZStaple. The last has the largest value in every field.
    for (x_constraints far : {x_constraints{2, 0, 0}, x_constraints{1, 4, 0},
                              x_constraints{1, 0, 3}, x_constraints{65535, 65535, 65535}}) {
        table.insert("QZPunch:Punch2", far);
        EXPECT_EQ(ChoiceAtConstraintPosition(ppd, far), nullptr);
    }
    EXPECT_FALSE(IsPPDChoiceConflicted(ppd, &table, "QZPunch", "Punch2"));

    std::vector<ChoiceEntry> list;
    int count = 0;
    GetUIListFromPPD(ppd, &table, "QZPunch", &list, count);
    ASSERT_EQ(list.size(), 3u);
    // Entry 1 is Punch2, and field 3 is its conflict flag; the list must cope with the same
    // positions as the direct query.
    EXPECT_EQ(list[1][3], "ConflictFalse");

    // A repeated key goes right after the first entry, so the chain starts {2, 0, 0}, {1, 0, 2}.
    // The lookup must step over a position outside the PPD and go on, not stop there.
    table.insert("QZPunch:Punch2", {1, 0, 2}); // Staple2, marked
    EXPECT_TRUE(IsPPDChoiceConflicted(ppd, &table, "QZPunch", "Punch2"));
}

TEST_F(Constraints, ChoiceListCarriesTextAndConflictFlag) {
    ConstraintTable table;
    AddConstraintsForKeywords(ppd, &table, kAllKeywords);
    ppdMarkDefaults(ppd);
    ppdMarkOption(ppd, "QZStaple", "Staple2");

    // Both outputs start filled to show that entries are appended and the count is added to: 5 + 3
    // choices = 8. An entry holds the option, the choice, its text and the conflict flag.
    std::vector<ChoiceEntry> list = {{"kept"}};
    int count = 5;
    EXPECT_EQ(GetUIListFromPPD(ppd, &table, "QZPunch", &list, count), 0);
    const std::vector<ChoiceEntry> expected = {{"kept"},
                                               {"QZPunch", "Off", "Off", "ConflictFalse"},
                                               {"QZPunch", "Punch2", "2 holes", "ConflictTrue"},
                                               {"QZPunch", "Punch3", "3 holes", "ConflictTrue"}};
    EXPECT_EQ(list, expected);
    EXPECT_EQ(count, 8);

    // Nothing for a missing list or option; InitializeValueFromPPD answers true regardless.
    EXPECT_EQ(GetUIListFromPPD(ppd, &table, "QZPunch", nullptr, count), 0);
    EXPECT_EQ(GetUIListFromPPD(ppd, &table, "QZMissing", &list, count), 0);
    EXPECT_EQ(count, 8);
    EXPECT_TRUE(InitializeValueFromPPD(ppd, &table, &list, "QZMissing"));
    EXPECT_EQ(list.size(), 4u);

    std::vector<ChoiceEntry> fresh;
    // Without a table the choices are still listed, each with ConflictFalse.
    EXPECT_TRUE(InitializeValueFromPPD(ppd, nullptr, &fresh, "QZFold"));
    const std::vector<ChoiceEntry> fold = {{"QZFold", "False", "Off", "ConflictFalse"},
                                           {"QZFold", "True", "On", "ConflictFalse"}};
    EXPECT_EQ(fresh, fold);
}

} // namespace
