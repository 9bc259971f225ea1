// Pop-up lists: plain lists from their ini data, PPD-bound lists on a real libcups PPD with
// the host deciding each change, and the run-time rows placed in a group box.
#include "base_control_test_panel.h"

#include <check_box.h>
#include <popup_control.h>
#include <static_text_ctrl_ext.h>

#include <gmock/gmock.h>

namespace qz::controlkit {
namespace {

using test::OpenPPD;
using test::TestHost;
using test::TestPanel;
using test::Widgets;

constexpr ControlID kList = 201, kTarget = 202, kTitle = 203, kDuplex = 204, kProbe = 205;
constexpr const char *kTicketKey = "com.tamsolin.qd.jt.printsettings.pdf.jp.OutputTray";
constexpr AccessInfo kAccess{kValueTypeNumber, kValueTypeNumber, kTicketKey, nullptr};
constexpr CheckBoxIniData kBoxIni{0, 0, -1, nullptr};

constexpr const char *kItems[] = {"Auto", "Tray 1", "Tray 2"};
// The second field is a one-based default, so 2 selects the item at index 1, "Tray 1".
constexpr PopupIniData kListIni{0, 2, -1, kItems};
constexpr ControlID kTargetOnly[] = {kTarget};
// Lists are found by the zero-based index of the selected item: value 2 uses entry 1, which
// disables kTarget.
constexpr ControlList kDisableOnSecond[] = {{}, kTargetOnly, {}};

// Counts the Update calls the update lists send it.
class UpdateCounter final : public BaseControl {
  public:
    // Binding the widget gives the counter its ID, and the update lists find it by that tag.
    explicit UpdateCounter(ui::Widget *control) { CreateControl(control); }
    int Update() override { return ++updates; }
    int updates = 0;
};

// A title label: shows the text it is given.
class TitleLabel final : public BaseControl {
  public:
    explicit TitleLabel(ui::Label *label) : label_(label) { CreateControl(label); }
    // The length is ignored and the value is read as a C string, so callers must pass text ending
    // in a null character.
    bool SetExternalValueToUI(const void *value, std::uint32_t) override {
        label_->setText(static_cast<const char *>(value));
        return true;
    }

  private:
    ui::Label *label_;
};

// A value passes through separate steps: from the selection to the UI block, then to the control
// block, then to the ticket as text. Reading back from a preference string or the ticket fills the
// control block.
TEST(PopupControl, ValueIsTheOneBasedSelectionAndGoesOutAsDecimal) {
    Widgets widgets;
    TestPanel panel;
    platform::PrintSettings settings;
    panel.settings = &settings;
    auto &popup = widgets.Make<ui::PopUpButton>(kList);
    auto &list = panel.Add<PopupControl>(&popup, &kListIni, nullptr, &kAccess, "");
    panel.Initialize();
    EXPECT_FALSE(popup.autoenablesItems());
    EXPECT_EQ(popup.selectedIndex(), 1); // default 2
    ASSERT_TRUE(popup.userSelectItem(2));
    EXPECT_EQ(list.GetValueFromUIDataBlk()->number(), 3);
    // The ticket is written from the control block, so the UI value must be copied there first.
    // Item index 2 becomes 3 and goes out as "3".
    ASSERT_TRUE(list.SetValueFromUIToControl());
    ASSERT_TRUE(list.SetValueToTicket(&settings, false));
    EXPECT_EQ(*settings.text(kTicketKey), "3");

    FixedText<256> text;
    ASSERT_TRUE(list.ConvertToPreferenceString(text));
    EXPECT_EQ(text, "3");
    // Leading space is skipped and parsing stops at the first character that is not a digit. The
    // result 12 is kept although the list has three items, so this conversion makes no range
    // check.
    ASSERT_TRUE(list.ConvertFromPreferenceString(" 12abc"));
    EXPECT_EQ(list.GetControlBlkPtr()->number(), 12);

    settings.set(kTicketKey, std::string("1"), false);
    ASSERT_TRUE(list.GetValueToPreset());
    EXPECT_EQ(list.GetControlBlkPtr()->number(), 1);
    // With the key gone the call answers false and the block keeps the 1 read before, so a failed
    // read does not reset the value.
    settings.erase(kTicketKey);
    EXPECT_FALSE(list.GetValueToPreset());
    EXPECT_EQ(list.GetControlBlkPtr()->number(), 1);
}

TEST(PopupControl, ChangeFromNothingSelectedReleasesNothingForTheOldValue) {
    constexpr static ConstraintInfo kInfo{kDisableOnSecond, {}, {}, {}};
    // Starting on value 1 uses the empty list at entry 0, so the target begins enabled with a
    // disable count of 0.
    constexpr static PopupIniData kFirstByDefault{0, 1, -1, kItems};
    Widgets widgets;
    TestPanel panel;
    auto &popup = widgets.Make<ui::PopUpButton>(kList);
    auto &target = widgets.Make<ui::CheckBox>(kTarget);
    auto &list = panel.Add<PopupControl>(&popup, &kFirstByDefault, &kInfo, nullptr, "");
    BaseControl &t = panel.Add<CheckBox>(&target, &kBoxIni, nullptr, nullptr, "");
    panel.Initialize();
    popup.selectItem(-1);
    // Selecting -1 from code is followed by an explicit read, which records -1 + 1 = 0 as the old
    // value for the next change.
    list.GetValueFromUI();
    EXPECT_EQ(list.GetValueFromUIDataBlk()->number(), 0);
    // Going from 0 to 2 has no old list to release, since 0 - 1 is not a valid index. Entry 1 is
    // applied once and the count becomes 1.
    ASSERT_TRUE(popup.userSelectItem(1));
    EXPECT_FALSE(target.isEnabled());
    EXPECT_EQ(t.GetDisableCount(), 1);
    // Going from 2 to 1 releases entry 1 and applies the empty entry 0, so the count returns to
    // exactly 0. An unmatched release or disable earlier would show up here.
    ASSERT_TRUE(popup.userSelectItem(0));
    EXPECT_TRUE(target.isEnabled());
    EXPECT_EQ(t.GetDisableCount(), 0);
}

TEST(PopupControl, UpdateListOfTheNewSelectionIsToldOnlyWhenTheValueChanges) {
    constexpr static ControlList kUpdates[] = {{}, {}, kTargetOnly};
    constexpr static ConstraintInfo kInfo{{}, {}, kUpdates, {}};
    Widgets widgets;
    TestPanel panel;
    auto &popup = widgets.Make<ui::PopUpButton>(kList);
    panel.Add<PopupControl>(&popup, &kListIni, &kInfo, nullptr, "");
    auto &counter = panel.Add<UpdateCounter>(&widgets.Make<ui::Button>(kTarget));
    panel.Initialize();
    // The value moves from 2 to 3, so entry 2 of the update lists is used and the counter is told
    // once.
    ASSERT_TRUE(popup.userSelectItem(2));
    EXPECT_EQ(counter.updates, 1);
    ASSERT_TRUE(popup.userSelectItem(2)); // same item again: no change
    EXPECT_EQ(counter.updates, 1);
    // This is a real change, but entry 0 is empty. The list of the item being left is not told, so
    // the count stays at 1.
    ASSERT_TRUE(popup.userSelectItem(0));
    EXPECT_EQ(counter.updates, 1);
}

// --- PPD-bound lists -------------------------------------------------------------------------

class PPDPopup : public test::PPDPanelTest {};

// The item list is empty because the choices come from the PPD, and the default of 1 gives way to
// the PPD's own default when that is among the choices.
constexpr PopupIniData kStapleIni{0, 1, -1, {}};
// Four entries match the four QZStaple choices. "Right" is at index 2, so value 3 disables
// kTarget.
constexpr ControlList kDisableOnRight[] = {{}, {}, kTargetOnly, {}};
constexpr ConstraintInfo kStapleInfo{kDisableOnRight, {}, {}, {}};

TEST_F(PPDPopup, TakesItemsDefaultAndTitleFromThePPDAndItsPresetFromTheMarks) {
    auto &label = widgets_.Make<ui::Label>(kTitle);
    auto &popup = widgets_.Make<ui::PopUpButton>(kList);
    panel_.Add<TitleLabel>(&label);
    static constexpr ControlID kTitleID = kTitle;
    // The title reaches the label through the control registered under kTitle. It arrives here as
    // "Staple:", whereas PPDStaticTextCtrlExt shows the same option as "Staple".
    auto &staple = panel_.Add<PPDPopupControl>(&popup, "QZStaple", &kStapleIni, &kStapleInfo,
                                               &kAccess, "", &kTitleID);
    panel_.Initialize();
    ASSERT_EQ(popup.itemCount(), 4);
    EXPECT_EQ(popup.itemTitle(1), "Top Left");
    EXPECT_EQ(popup.itemRepresentedObject(3), "Dual");
    EXPECT_EQ(staple.GetIniData()->defaultValue, 2u); // *DefaultQZStaple: Left
    EXPECT_EQ(popup.selectedIndex(), 1);
    EXPECT_EQ(label.text(), "Staple:");
    ASSERT_NE(staple.getPPDChoices(), nullptr);
    EXPECT_EQ(staple.getPPDChoices()->size(), 4u);

    // Marking changes the PPD behind the control's back, and the preset is then read from that
    // mark: "Right" at index 2 gives 3. No ticket value is needed, as the settings are still
    // empty.
    ppdMarkOption(ppd_.file, "QZStaple", "Right");
    ASSERT_TRUE(staple.GetValueToPreset());
    EXPECT_EQ(staple.GetControlBlkPtr()->number(), 3);
    EXPECT_STREQ(staple.GetUISelectStr(), "Right");
    // String lookups give zero-based indexes, one less than the control's value, with -1 for a
    // keyword that is not among the choices.
    EXPECT_EQ(staple.GetIndexByStr("Dual"), 3);
    EXPECT_EQ(staple.GetSFStringArrayIndex("Nope"), -1);

    // PPD options reach the job through the marks, not a ticket.
    EXPECT_TRUE(staple.SetValueToTicket(&settings_, false));
    EXPECT_EQ(settings_.size(), 0u);
    // The base version does write the number, so true from SetValueToTicket alone does not mean
    // that the ticket holds a value.
    ASSERT_TRUE(staple.BaseSetValueToTicket(&settings_, false));
    EXPECT_EQ(*settings_.text(kTicketKey), "3");
}

TEST_F(PPDPopup, AcceptedChangeMarksThePPDAndGreysConflictingChoicesElsewhere) {
    auto &staplePopup = widgets_.Make<ui::PopUpButton>(kList);
    auto &duplexPopup = widgets_.Make<ui::PopUpButton>(kDuplex);
    // Neither list has constraint lists of its own, so whatever is greyed in the other list comes
    // from the PPD's constraints.
    auto &staple = panel_.Add<PPDPopupControl>(&staplePopup, "QZStaple", &kStapleIni, nullptr,
                                               nullptr, "", nullptr);
    panel_.Add<PPDPopupControl>(&duplexPopup, "Duplex", &kStapleIni, nullptr, nullptr, "", nullptr);
    panel_.Initialize();
    EXPECT_TRUE(duplexPopup.isItemEnabled(1));

    // An accepted change marks the choice, sets the changed flag and asks the panel for one
    // conflict refresh, which greys items in the Duplex list as well.
    ASSERT_TRUE(staplePopup.userSelectItem(3)); // Dual
    EXPECT_EQ(Marked("QZStaple"), "Dual");
    EXPECT_TRUE(staple.IsValueChanged());
    EXPECT_EQ(panel_.conflictRefreshes, 1);
    EXPECT_FALSE(duplexPopup.isItemEnabled(1)); // DuplexNoTumble is forbidden by Dual
    EXPECT_TRUE(duplexPopup.isItemEnabled(0));
    // A greyed item turns down the user's click, so the forbidden pair cannot be chosen from the
    // other side and the selection stays at 0.
    EXPECT_FALSE(duplexPopup.userSelectItem(1));
    EXPECT_EQ(duplexPopup.selectedIndex(), 0);

    // Leaving Dual runs the refresh again, and it has to enable items as well as grey them.
    ASSERT_TRUE(staplePopup.userSelectItem(0));
    EXPECT_TRUE(duplexPopup.isItemEnabled(1));
    // The answer depends on the choice passed in, not on the current mark: item 0 is selected by
    // now, yet Dual still conflicts while Left does not.
    EXPECT_TRUE(staple.isChoiceConflicted("Duplex:DuplexNoTumble", "QZStaple", "Dual", ppd_.file));
    EXPECT_FALSE(staple.isChoiceConflicted("Duplex:DuplexNoTumble", "QZStaple", "Left", ppd_.file));
}

TEST_F(PPDPopup, RefusedChangeReturnsToThePreviousItemAndAppliesNoList) {
    auto &popup = widgets_.Make<ui::PopUpButton>(kList);
    auto &target = widgets_.Make<ui::CheckBox>(kTarget);
    auto &staple = panel_.Add<PPDPopupControl>(&popup, "QZStaple", &kStapleIni, &kStapleInfo,
                                               nullptr, "", nullptr);
    BaseControl &t = panel_.Add<CheckBox>(&target, &kBoxIni, nullptr, nullptr, "");
    panel_.Initialize();
    staple.SetValueChanged(false); // showing the PPD default counted as a change
    // Refusals are keyed as option and choice joined by a colon, the same form in which the host
    // records its requests.
    host_.refused.insert("QZStaple:Right");

    // True means that the click was delivered, not that the change was accepted. The control then
    // puts the selection back itself, and the single recorded request shows that going back does
    // not ask the host again.
    EXPECT_TRUE(popup.userSelectItem(2));
    EXPECT_THAT(host_.requests, testing::ElementsAre("QZStaple:Right"));
    EXPECT_EQ(popup.selectedIndex(), 1);
    EXPECT_EQ(staple.GetValueFromUIDataBlk()->number(), 2);
    EXPECT_EQ(Marked("QZStaple"), "Left");
    EXPECT_FALSE(staple.IsValueChanged());
    EXPECT_EQ(panel_.conflictRefreshes, 0);
    // Entry 2 of kDisableOnRight would have disabled the target, so an enabled box with count 0
    // shows that the lists wait for the host's answer.
    EXPECT_TRUE(target.isEnabled());
    EXPECT_EQ(t.GetDisableCount(), 0);

    host_.refused.clear();
    // The refusal left the old value at 2, so choosing index 2 again counts as a change to 3 and
    // runs the whole sequence.
    ASSERT_TRUE(popup.userSelectItem(2));
    EXPECT_EQ(Marked("QZStaple"), "Right");
    EXPECT_FALSE(target.isEnabled());
}

TEST_F(PPDPopup, OpenShowsTheMarkedChoiceAndGreysWhatTheMarksForbid) {
    auto &popup = widgets_.Make<ui::PopUpButton>(kList);
    auto &staple =
        panel_.Add<PPDPopupControl>(&popup, "QZStaple", &kStapleIni, nullptr, nullptr, "", nullptr);
    panel_.Initialize();
    ppdMarkOption(ppd_.file, "QZStaple", "Right");
    ppdMarkOption(ppd_.file, "Duplex", "DuplexNoTumble");
    // Both marks were made after the panel was initialized, so Open has to read them afresh:
    // "Right" moves the selection from index 1 to 2, and the duplex mark decides which items are
    // greyed.
    EXPECT_EQ(staple.Open(), 0);
    EXPECT_EQ(popup.selectedIndex(), 2);
    EXPECT_EQ(staple.GetValueFromUIDataBlk()->number(), 3);
    EXPECT_FALSE(popup.isItemEnabled(3)); // Dual is forbidden by long-edge duplex
    EXPECT_TRUE(popup.isItemEnabled(2));
    EXPECT_EQ(popup.selectedIndex(), 2); // marking conflicts never moves the selection
}

TEST_F(PPDPopup, DefaultMissingFromTheChoicesKeepsItemZeroAndTheIniDefault) {
    constexpr static PopupIniData kIni{0, 9, -1, {}};
    auto &popup = widgets_.Make<ui::PopUpButton>(kList);
    auto &binding =
        panel_.Add<PPDPopupControl>(&popup, "QZBinding", &kIni, nullptr, nullptr, "", nullptr);
    // A PPD default that is not among the choices is no failure: initialization answers true, the
    // first item is shown and the 9 stays, though it does not describe the selection.
    ASSERT_TRUE(binding.InitializeCtrl(nullptr, ppd_.file));
    EXPECT_EQ(popup.selectedIndex(), 0);
    EXPECT_EQ(binding.GetIniData()->defaultValue, 9u);
    EXPECT_EQ(kIni.defaultValue, 9u); // the static record itself is never written
}

TEST_F(PPDPopup, WithoutConstraintTableTheListStaysEmpty) {
    panel_.table = nullptr;
    auto &popup = widgets_.Make<ui::PopUpButton>(kList);
    auto &staple =
        panel_.Add<PPDPopupControl>(&popup, "QZStaple", &kStapleIni, nullptr, nullptr, "", nullptr);
    // Initialization stops before any item or data block is made, so the control block pointer is
    // null and must be checked after a failed call.
    EXPECT_FALSE(staple.InitializeCtrl(nullptr, ppd_.file));
    EXPECT_EQ(popup.itemCount(), 0);
    EXPECT_EQ(staple.GetControlBlkPtr(), nullptr);
}

TEST_F(PPDPopup, RunTimeRowIsPlacedInItsGroupBoxByTheRowArithmetic) {
    constexpr static ControlPositionData kPosition{{10, 5, 20, 4}};
    auto box = widgets_.toolkit().make<ui::GroupBox>(ui::Rect{0, 0, 400, 300});
    ui::GroupBox &groupBox = *box;
    widgets_.view().addChild(std::move(box));
    auto &templateLabel = widgets_.Make<ui::Label>(kProbe);

    auto &title = panel_.Add<PPDStaticTextCtrlExt>(&templateLabel, "QZStaple", nullptr, nullptr,
                                                   nullptr, "", 90.0, 1, 3, &groupBox, &kPosition);
    // The row's numbers fit its frame: x is 10 + 100 = 110 and the width is 300 - 100 = 200, which
    // leaves the first 100 units for the 90 wide title.
    auto &row = panel_.Add<PPDPopupControlExt>(&widgets_.Make<ui::PopUpButton>(kList), "QZStaple",
                                               &kStapleIni, nullptr, nullptr, "", 300.0, 100.0,
                                               &title, 1, 3, &groupBox, &kPosition);
    EXPECT_TRUE(title.InitializeCtrl(nullptr, ppd_.file));
    // False does not mean failure for this row: the checks below find it placed, filled with four
    // items and showing its default. The title answers true for the same kind of call.
    EXPECT_FALSE(row.InitializeCtrl(nullptr, ppd_.file));

    ASSERT_EQ(groupBox.childCount(), 2u);
    // y = 20 + (5 + 25) * (4 - 1) = 110 for both; the title starts at x 10.
    EXPECT_EQ(title.GetControlPtr()->frame(), (ui::Rect{10, 110, 90, 25}));
    EXPECT_EQ(row.GetControlPtr()->frame(), (ui::Rect{110, 110, 200, 25}));
    EXPECT_EQ(row.GetControlPosition(), 110);
    EXPECT_EQ(title.GetTextField()->text(), "Staple");
    auto *popup = ui::widget_cast<ui::PopUpButton>(row.GetControlPtr());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->tag(), kList);
    EXPECT_EQ(popup->itemCount(), 4);
    EXPECT_EQ(popup->selectedIndex(), 1);
    // The default is one-based, so 2 agrees with the selected index 1.
    EXPECT_EQ(row.GetOwnDefaultValue(), 2);
    EXPECT_STREQ(row.GetPPDKeyword(), "QZStaple");
    ASSERT_TRUE(row.SetControlValueToDefault());
    EXPECT_EQ(row.GetControlBlkPtr()->number(), 2);

    // Reset enables the row but leaves its visibility alone.
    row.Disable();
    row.PPDCtrlHide();
    row.ResetStatus();
    EXPECT_TRUE(popup->isEnabled());
    EXPECT_TRUE(popup->isHidden());
    EXPECT_EQ(row.GetDisableCount(), 0);

    const char colon[] = "Staple:";
    // The size passed includes the closing null character, which does not become part of the text
    // shown.
    title.SetExternalValueToUI(colon, sizeof colon);
    EXPECT_EQ(title.GetTextField()->text(), "Staple:");
}

} // namespace
} // namespace qz::controlkit
