// Radio groups: a choice makes its button current and switches the others off through the
// update lists, so their off-state lists apply; the older-system rule; group positions.
#include "base_control_test_panel.h"

#include <check_box.h>
#include <radio_button.h>

#include <system_version.h>

namespace qz::controlkit {
namespace {

using test::TestPanel;
using test::Widgets;

// The same IDs create the widgets below and fill the lists, so a list reaches its control by ID
// alone.
constexpr ControlID kInch = 401, kMillimetre = 402, kInchField = 403, kMmField = 404;
constexpr ControlID kInchFieldOnly[] = {kInchField};
constexpr ControlID kMmFieldOnly[] = {kMmField};
constexpr ControlID kInchOnly[] = {kInch};
constexpr ControlID kMmOnly[] = {kMillimetre};
// The control's value picks the entry: 0 (off) applies the first list and hides the field, 1 (on)
// applies the empty second one, so nothing is hidden.
constexpr ControlList kHideInchFieldWhenOff[] = {kInchFieldOnly, {}};
constexpr ControlList kHideMmFieldWhenOff[] = {kMmFieldOnly, {}};
// Each button's update list names the other button, which is how a choice on one side reaches the
// other.
constexpr ControlList kUpdateMm[] = {kMmOnly};
constexpr ControlList kUpdateInch[] = {kInchOnly};
constexpr ConstraintInfo kInchInfo{{}, kHideInchFieldWhenOff, kUpdateMm, {}};
constexpr ConstraintInfo kMmInfo{{}, kHideMmFieldWhenOff, kUpdateInch, {}};
constexpr RadioIniData kOn{0, 1, -1, "Inch", "Inch Summary"};
constexpr RadioIniData kOff{0, 0, -1, "Millimetre", "Millimetre Summary"};
constexpr CheckBoxIniData kFieldIni{0, 0, -1, nullptr};

class RadioGroupTest : public testing::Test {
  protected:
    // The order of the group adds fixes the positions the tests expect: inch is 0, millimetre is
    // 1. Initialize comes last, once the buttons, fields and group are in place, because it
    // applies the starting values and hides the millimetre field.
    void SetUp() override {
        inch_ = &panel_.Add<RadioButton>(&inchButton_, &kOn, &kInchInfo, nullptr, "");
        mm_ = &panel_.Add<RadioButton>(&mmButton_, &kOff, &kMmInfo, nullptr, "");
        panel_.Add<CheckBox>(&inchField_, &kFieldIni, nullptr, nullptr, "");
        panel_.Add<CheckBox>(&mmField_, &kFieldIni, nullptr, nullptr, "");
        group_.RunTimeAddNewControl(inch_);
        group_.RunTimeAddNewControl(mm_);
        panel_.Initialize();
    }
    // The release text is kept outside the fixture, so it is cleared here; otherwise a version set
    // by one test would still hold in the next.
    void TearDown() override { platform::setSystemReleaseText({}); }

    // Must stay ahead of the references below, whose initializers call it. The panel is declared
    // later and so is destroyed before the widgets.
    Widgets widgets_;
    ui::RadioButton &inchButton_ = widgets_.Make<ui::RadioButton>(kInch);
    ui::RadioButton &mmButton_ = widgets_.Make<ui::RadioButton>(kMillimetre);
    ui::CheckBox &inchField_ = widgets_.Make<ui::CheckBox>(kInchField);
    ui::CheckBox &mmField_ = widgets_.Make<ui::CheckBox>(kMmField);
    TestPanel panel_;
    RadioGroup group_;
    RadioButton *inch_ = nullptr;
    RadioButton *mm_ = nullptr;
};

TEST_F(RadioGroupTest, ChoosingOneSwitchesTheOtherOffAndItsOffListsApply) {
    EXPECT_EQ(inchButton_.state(), 1);
    EXPECT_EQ(group_.GetcurRadio(), 0);
    EXPECT_FALSE(inchField_.isHidden());
    EXPECT_TRUE(mmField_.isHidden());

    // The click turns millimetre on, its update list reaches inch, inch goes to 0, and the off
    // list of inch hides the inch field. Buttons, blocks and fields must all agree afterwards.
    ASSERT_TRUE(mmButton_.click());
    EXPECT_EQ(group_.GetcurRadio(), 1);
    EXPECT_EQ(inchButton_.state(), 0);
    EXPECT_EQ(mmButton_.state(), 1);
    EXPECT_TRUE(inchField_.isHidden());
    EXPECT_FALSE(mmField_.isHidden());
    EXPECT_EQ(inch_->GetValueFromUIDataBlk()->number(), 0);
    EXPECT_EQ(mm_->GetValueFromUIDataBlk()->number(), 1);

    ASSERT_TRUE(inchButton_.click());
    EXPECT_EQ(group_.GetcurRadio(), 0);
    EXPECT_EQ(mmButton_.state(), 0);
    EXPECT_FALSE(inchField_.isHidden());
    EXPECT_TRUE(mmField_.isHidden());
    EXPECT_EQ(inch_->GetAnotherRadioCtrlFromGroup(), mm_);
    EXPECT_EQ(mm_->GetRadioIndex(), 1);
}

TEST_F(RadioGroupTest, PositionsOutsideTheGroupAreIgnored) {
    // The member count is 2 and the valid positions are 0 and 1, so this is the first position
    // past the end; the current choice stays as it was.
    group_.SetcurRadio(group_.GetMemberCount());
    EXPECT_EQ(group_.GetcurRadio(), 0);
    group_.SetcurRadio(-1);
    EXPECT_EQ(group_.GetcurRadio(), 0);
}

TEST_F(RadioGroupTest, OlderSystemsSwitchOffOnlyButtonsThatAreOn) {
    // The millimetre button is off but its block still says on (set by the program).
    mm_->GetValueFromUIDataBlk()->setNumber(1);
    platform::setSystemReleaseText("11.7.0"); // 0x1077: below 0x1080
    // Below the threshold Update goes by the button, which is already off, so the block keeps its
    // 1. From the threshold on, the block is cleared although the button shows no change.
    mm_->Update();
    EXPECT_EQ(mm_->GetValueFromUIDataBlk()->number(), 1); // nothing ran
    platform::setSystemReleaseText("12.0.0");             // 0x1080
    mm_->Update();
    EXPECT_EQ(mm_->GetValueFromUIDataBlk()->number(), 0); // switched off, lists applied
}

} // namespace
} // namespace qz::controlkit
