// Check boxes: plain ones from their ini data, PPD-bound ones on boolean options in both choice
// orders (the "False"-first rule), the host's veto, and the run-time variant's conflict state.
#include "base_control_test_panel.h"

#include <check_box.h>

#include <gmock/gmock.h>

namespace qz::controlkit {
namespace {

using test::OpenPPD;
using test::TestHost;
using test::TestPanel;
using test::Widgets;

// The tags stand in for the controls in the constraint lists, and the panel finds a control by its
// widget's tag, so the tests in this suite that share a panel give each widget a different one.
constexpr ControlID kBox = 301, kTarget = 302, kPunch = 303, kFold = 304;
constexpr const char *kTicketKey = "com.tamsolin.qd.jt.printsettings.pdf.jp.Collate";
constexpr AccessInfo kAccess{kValueTypeNumber, kValueTypeNumber, kTicketKey, nullptr};
constexpr CheckBoxIniData kOffByDefault{0, 0, -1, nullptr};
constexpr ControlID kTargetOnly[] = {kTarget};
// A constraint list is picked by the box's value: entry 0 applies while it is off, entry 1 while
// it is on. Here off disables nothing and on disables kTarget; kHideWhenOff is the mirror image.
constexpr ControlList kDisableWhenOn[] = {{}, kTargetOnly};
constexpr ControlList kHideWhenOff[] = {kTargetOnly, {}};
constexpr ConstraintInfo kDisablesTarget{kDisableWhenOn, {}, {}, {}};

TEST(CheckBox, StateIsTheValueAndItsListsFollowTheClicks) {
    constexpr static ConstraintInfo kInfo{kDisableWhenOn, kHideWhenOff, {}, {}};
    Widgets widgets;
    TestPanel panel;
    platform::PrintSettings settings;
    auto &button = widgets.Make<ui::CheckBox>(kBox);
    auto &target = widgets.Make<ui::CheckBox>(kTarget);
    auto &box = panel.Add<CheckBox>(&button, &kOffByDefault, &kInfo, &kAccess, "");
    panel.Add<CheckBox>(&target, &kOffByDefault, nullptr, nullptr, "");
    // Both boxes have to be in the panel before this call, because the lists name the target only
    // by tag and GetPanelControl answers null for a tag it does not hold.
    panel.Initialize();
    EXPECT_TRUE(target.isHidden()); // off: hidden
    EXPECT_TRUE(target.isEnabled());

    ASSERT_TRUE(button.click());
    EXPECT_FALSE(target.isHidden());
    EXPECT_FALSE(target.isEnabled());
    EXPECT_EQ(box.GetValueFromUIDataBlk()->number(), 1);
    // The click has put 1 in the UI data block only. The commit carries it to the control, and the
    // ticket is written after that, as the text "1" although the access info declares a number.
    ASSERT_TRUE(box.SetValueFromUIToControl());
    ASSERT_TRUE(box.SetValueToTicket(&settings, false));
    EXPECT_EQ(*settings.text(kTicketKey), "1");

    ASSERT_TRUE(button.click());
    EXPECT_TRUE(target.isHidden());
    EXPECT_TRUE(target.isEnabled());
}

// Copying the block's bytes by the data size would copy nothing here: setting the default of a
// box without ini data leaves the size at 0. The number still reaches the data block.
TEST(CheckBox, CommitsTheShownStateWhateverTheDataSize) {
    Widgets widgets;
    auto &button = widgets.Make<ui::CheckBox>(kBox);
    CheckBox box(&button, nullptr, nullptr, &kAccess, "");
    ASSERT_TRUE(box.InitializeCtrl(nullptr, nullptr));
    box.SetControlValueToDefault();
    ASSERT_EQ(box.GetDataBlkSize(), 0u);
    button.setState(1);
    // The state was set by program, not by a click, so the widget is read explicitly before the
    // commit.
    box.GetValueFromUI();
    ASSERT_TRUE(box.SetValueFromUIToControl());
    EXPECT_EQ(box.GetControlBlkPtr()->number(), 1);
}

TEST(CheckBox, ProgramValueIsShownOnlyWhileTheBoxIsEnabled) {
    Widgets widgets;
    TestPanel panel;
    auto &button = widgets.Make<ui::CheckBox>(kBox);
    auto &box = panel.Add<CheckBox>(&button, &kOffByDefault, nullptr, nullptr, "");
    panel.Initialize();
    const std::int32_t on = 1;
    box.Disable();
    // The refusal must also leave the widget alone, hence the check that its state is still 0. One
    // Enable then balances the one Disable.
    EXPECT_FALSE(box.SetExternalValueToUI(&on, sizeof on));
    EXPECT_EQ(button.state(), 0);
    box.Enable();
    EXPECT_TRUE(box.SetExternalValueToUI(&on, sizeof on));
    EXPECT_EQ(button.state(), 1);
}

// Each test gets a freshly opened PPD with its defaults marked, Punch True and Fold False, so
// marks made in one test do not reach the next.
class PPDBox : public test::PPDPanelTest {};

TEST_F(PPDBox, TrueFirstOptionMapsOnToPositionZeroAndTakesItsDefaultFromThePPD) {
    auto &button = widgets_.Make<ui::CheckBox>(kPunch);
    auto &punch = panel_.Add<PPDCheckBox>(&button, "QZPunch", &kOffByDefault, nullptr, nullptr, "");
    panel_.Initialize();
    // The shared kOffByDefault is constant and holds no 1, so the default read from the PPD has to
    // live in ini data of the box's own.
    EXPECT_EQ(punch.GetIniData()->defaultValue, 1u); // *DefaultQZPunch: True
    EXPECT_EQ(button.state(), 1);
    // A position is an index into the option's choices in PPD order. QZPunch lists True first, so
    // value 1 is position 0.
    EXPECT_EQ(punch.ChoicePositionForValue(1), 0);
    EXPECT_EQ(punch.GetTitleText(), "Punch");

    ASSERT_TRUE(button.click());
    ASSERT_TRUE(button.click());
    // The host logs each request before judging it, so exactly two entries also show that
    // Initialize asked it for nothing.
    EXPECT_THAT(host_.requests, testing::ElementsAre("QZPunch:False", "QZPunch:True"));
    EXPECT_EQ(Marked("QZPunch"), "True");

    // This mark goes straight to libcups, past the host and the widget; GetValueToPreset has to
    // pick it up from the PPD.
    ppdMarkOption(ppd_.file, "QZPunch", "False");
    ASSERT_TRUE(punch.GetValueToPreset());
    EXPECT_EQ(punch.GetControlBlkPtr()->number(), 0);
}

TEST_F(PPDBox, FalseFirstOptionMapsOnToPositionOne) {
    auto &button = widgets_.Make<ui::CheckBox>(kFold);
    auto &fold = panel_.Add<PPDCheckBox>(&button, "QZFold", &kOffByDefault, nullptr, nullptr, "");
    panel_.Initialize();
    EXPECT_EQ(fold.GetIniData()->defaultValue, 0u);
    EXPECT_EQ(fold.ChoicePositionForValue(1), 1);
    EXPECT_EQ(fold.ChoicePositionForValue(0), 0);
}

TEST_F(PPDBox, RefusedChangeUnchecksTheBoxAgainAndAppliesNoList) {
    auto &punchButton = widgets_.Make<ui::CheckBox>(kPunch);
    auto &foldButton = widgets_.Make<ui::CheckBox>(kFold);
    auto &target = widgets_.Make<ui::CheckBox>(kTarget);
    panel_.Add<PPDCheckBox>(&punchButton, "QZPunch", &kOffByDefault, nullptr, nullptr, "");
    auto &fold = panel_.Add<PPDCheckBox>(&foldButton, "QZFold", &kOffByDefault, &kDisablesTarget,
                                         nullptr, "");
    BaseControl &t = panel_.Add<CheckBox>(&target, &kOffByDefault, nullptr, nullptr, "");
    panel_.Initialize();

    // Fold True conflicts with the marked Punch True: the host refuses.
    EXPECT_TRUE(foldButton.click());
    // The click itself succeeds even when the host says no. TestHost marks Fold True, sees the
    // conflict count rise, marks False again and answers false, and the box then returns to 0.
    EXPECT_EQ(foldButton.state(), 0);
    EXPECT_EQ(fold.GetValueFromUIDataBlk()->number(), 0);
    EXPECT_EQ(Marked("QZFold"), "False");
    EXPECT_TRUE(target.isEnabled());
    // A count of 0 shows that no disable is left pending on the target.
    EXPECT_EQ(t.GetDisableCount(), 0);

    // With Punch at False the conflict is gone, so the same click on Fold is now accepted and its
    // disable list takes effect.
    ASSERT_TRUE(punchButton.click()); // Punch off
    ASSERT_TRUE(foldButton.click());
    EXPECT_EQ(Marked("QZFold"), "True");
    EXPECT_FALSE(target.isEnabled());
    EXPECT_TRUE(fold.IsValueChanged());

    SummaryDictionary summary;
    SummaryOrder order;
    fold.SetValueFromUIToControl();
    fold.GetSummaryText(&summary, &order);
    // The summary is keyed by the option's title, "Fold", not by its keyword QZFold.
    EXPECT_THAT(order, testing::ElementsAre("Fold"));
    EXPECT_EQ(summary["Fold"], "On");
}

TEST_F(PPDBox, RunTimeBoxIsEnabledByItsLastChoiceConflictState) {
    constexpr static ControlPositionData kPosition{{12, 5, 20, 2}};
    auto box = widgets_.toolkit().make<ui::GroupBox>(ui::Rect{0, 0, 400, 300});
    // The reference is taken before the move, since the view owns the group box afterwards and the
    // local pointer is empty.
    ui::GroupBox &groupBox = *box;
    widgets_.view().addChild(std::move(box));
    auto &fold =
        panel_.Add<PPDCheckBoxExt>(&widgets_.Make<ui::CheckBox>(kFold), "QZFold", &kOffByDefault,
                                   nullptr, nullptr, "", 200.0, 0, 1, &groupBox, &kPosition);
    // False does not mean failure here: the group box has its child and the button is usable, so
    // the test goes on to check those.
    EXPECT_FALSE(fold.InitializeCtrl(nullptr, ppd_.file));
    ASSERT_EQ(groupBox.childCount(), 1u);
    auto *button = ui::widget_cast<ui::CheckBox>(fold.GetControlPtr());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->frame(), (ui::Rect{12, 80, 200, 25})); // 20 + (5 + 25) * 2
    EXPECT_EQ(button->title(), "Fold");

    fold.UpdateConflictsPanelControlFromPPD(ppd_.file);
    EXPECT_FALSE(button->isEnabled()); // True (the last choice) conflicts with Punch True
    // Changing a mark in libcups does not notify the box, so its enabled state follows only after
    // another conflict refresh.
    ppdMarkOption(ppd_.file, "QZPunch", "False");
    fold.UpdateConflictsPanelControlFromPPD(ppd_.file);
    EXPECT_TRUE(button->isEnabled());
}

} // namespace
} // namespace qz::controlkit
