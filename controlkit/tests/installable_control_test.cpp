// The installable-option table applied from the PPD's marked choice.
#include "base_control_test_panel.h"

#include <check_box.h>
#include <installable_control.h>

namespace qz::controlkit {
namespace {

using test::OpenPPD;
using test::TestPanel;
using test::Widgets;

constexpr ControlID kStorage = 501;
constexpr ControlID kStorageOnly[] = {kStorage};
// A row pairs a choice keyword with the controls to disable. "True" has an empty list, so matching
// it disables nothing, while "False" takes the storage box away.
constexpr InstallableOptionRow kRows[] = {{"True", {}}, {"False", kStorageOnly}, {nullptr, {}}};
constexpr InstallableConstraintInfo kHardDisk{kRows};
constexpr CheckBoxIniData kIni{0, 0, -1, nullptr};

struct InstallableCase {
    const char *name;
    const char *marked;
    int answer;
    bool storageEnabled;
    friend void PrintTo(const InstallableCase &c, std::ostream *os) { *os << c.name; }
};

class Installable : public testing::TestWithParam<InstallableCase> {};

// The marked choice is looked up in the rows, and the list of the matching row is applied to the
// panel's controls by ID. The storage check box therefore has to be on the panel under tag 501 to
// show the effect.
TEST_P(Installable, FirstRowBeginningTheMarkedChoiceDisablesItsList) {
    OpenPPD ppd;
    ASSERT_NE(ppd.file, nullptr);
    Widgets widgets;
    TestPanel panel;
    auto &storage = widgets.Make<ui::CheckBox>(kStorage);
    panel.Add<CheckBox>(&storage, &kIni, nullptr, nullptr, "");
    auto &disk = panel.Add<InstallableControl>("QZHardDisk", &kHardDisk);
    panel.Initialize();
    // A null mark leaves the choice as it stood when the PPD was opened, which gives the same
    // result as marking "False".
    if (GetParam().marked != nullptr)
        ppdMarkOption(ppd.file, "QZHardDisk", GetParam().marked);
    EXPECT_EQ(disk.ConstrainPanelControlFromPPD(ppd.file), GetParam().answer);
    EXPECT_EQ(storage.isEnabled(), GetParam().storageEnabled);
}

INSTANTIATE_TEST_SUITE_P(Marks, Installable,
                         testing::Values(InstallableCase{"PPDDefault", nullptr, 1000, false},
                                         InstallableCase{"False", "False", 1000, false},
                                         InstallableCase{"True", "True", 1000, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(InstallableControl, NoMarkedChoiceOrNoMatchingRowAnswersZero) {
    OpenPPD ppd;
    ASSERT_NE(ppd.file, nullptr);
    TestPanel panel;
    // The option has no marked choice in this PPD, so the rows play no part and the answer is 0.
    auto &missing = panel.Add<InstallableControl>("QZNoSuchOption", &kHardDisk);
    EXPECT_EQ(missing.ConstrainPanelControlFromPPD(ppd.file), 0);
    constexpr static InstallableOptionRow kOnlyYes[] = {{"Yes", {}}};
    constexpr static InstallableConstraintInfo kYes{kOnlyYes};
    // The option does have a marked choice here, but "Yes" does not begin it, so the answer is 0
    // again.
    auto &unmatched = panel.Add<InstallableControl>("QZHardDisk", &kYes);
    EXPECT_EQ(unmatched.ConstrainPanelControlFromPPD(ppd.file), 0);
    // A row keyword is compared over its own length only.
    constexpr static InstallableOptionRow kPrefix[] = {{"Fa", kStorageOnly}};
    constexpr static InstallableConstraintInfo kFa{kPrefix};
    // Two characters of "False" are compared with "Fa" and match. No control 501 is on this panel,
    // yet the answer is still 1000: it reports the matched row, not a disabled control.
    auto &prefix = panel.Add<InstallableControl>("QZHardDisk", &kFa);
    EXPECT_EQ(prefix.ConstrainPanelControlFromPPD(ppd.file), 1000);
}

} // namespace
} // namespace qz::controlkit
