// The unit-pair controls on their own: the members' text rules and conversions, and a pair of
// units wired as a sheet wires them (headless widgets, a small panel finding controls by tag).
#include "pf_inch_mm.h"

#include <print_settings.h>
#include <ui_headless.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qz::features {
namespace {

namespace ui = platform::ui;
using controlkit::BaseControl;
using controlkit::ConstraintInfo;
using controlkit::ControlID;

// Builds the set of characters a field lets through: the digits, preceded by a range holding just
// the point when `point` is true.
controlkit::TextEditFilterData Digits(bool point) {
    controlkit::TextEditFilterData filter;
    int n = 0;
    if (point) {
        filter.charRanges.ranges[n][0] = '.';
        // Only the upper bound advances `n`, so both ends of a range land in the same row.
        filter.charRanges.ranges[n++][1] = '.';
    }
    filter.charRanges.ranges[n][0] = '0';
    filter.charRanges.ranges[n++][1] = '9';
    // After the increments `n` equals the number of rows filled: 2 with the point, 1 without.
    filter.charRanges.count = n;
    return filter;
}

// These live at namespace scope because fields are given their addresses and outlive the function
// that creates them.
const controlkit::TextEditFilterData kPointDigits = Digits(true);
const controlkit::TextEditFilterData kDigits = Digits(false);
const controlkit::TextIniData kFourChars{"0", "0", 1, 4};

// --- Text rules -------------------------------------------------------------------------------

enum class Member { TabMM, TabInch, BookletMM, BookletInch };

// Creates a member without a widget, which is enough for rules that look at text alone. The
// maximum is counted in the member's own steps: 150 is 15.0 mm, 59 is 0.59 inch, 25 is 25 whole
// millimetres and 10 is 1.0 inch. A wrong unit here would shift the limit by a factor of ten or
// more.
std::unique_ptr<PFInchMMTextEditCtrl> MakeMember(Member member) {
    std::unique_ptr<PFInchMMTextEditCtrl> field;
    std::int32_t maximum = 0;
    const controlkit::TextEditFilterData *filter = &kPointDigits;
    switch (member) {
    case Member::TabMM:
        field = std::make_unique<PFTabMMTextEditCtrl>();
        maximum = 150;
        break;
    case Member::TabInch:
        field = std::make_unique<PFTabInchesTextEditCtrl>();
        maximum = 59;
        break;
    case Member::BookletMM:
        field = std::make_unique<PFBookletMMTextEditCtrl>();
        maximum = 25;
        // Booklet millimetres are whole numbers, so this member alone gets the filter without a
        // point.
        filter = &kDigits;
        break;
    case Member::BookletInch:
        field = std::make_unique<PFBookletInchesTextEditCtrl>();
        maximum = 10;
        break;
    }
    // The range starts at 0 for all four members, which is why "0" is a valid text.
    field->CreateControl(nullptr, &kFourChars, nullptr, nullptr, filter, 0, maximum, nullptr);
    return field;
}

struct TextCase {
    const char *name;
    Member member;
    const char *text;
    bool valid;
    friend void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }
};

class TextRule : public ::testing::TestWithParam<TextCase> {};

// Asks the field about a text handed in directly, so the filter of typed characters plays no part
// and even "1a" reaches the rule.
TEST_P(TextRule, FieldAndFormatterAgree) {
    const TextCase &c = GetParam();
    std::unique_ptr<PFInchMMTextEditCtrl> field = MakeMember(c.member);
    EXPECT_EQ(field->IsNumberValid(c.text), c.valid) << c.text;
}

// A text must pass both its form and its range. "15.1" is well formed but makes 151 steps against
// a maximum of 150, and "0.6" makes 60 against 59. "12.75" lies in the range but has one decimal
// too many, and "2.0" is refused because booklet millimetres take no point at all. A point needs a
// digit on both sides, so ".5" and "5." fail.
INSTANTIATE_TEST_SUITE_P(
    Members, TextRule,
    ::testing::Values(TextCase{"TabMMTenths", Member::TabMM, "12.7", true},
                      TextCase{"TabMMWhole", Member::TabMM, "15", true},
                      TextCase{"TabMMAboveRange", Member::TabMM, "15.1", false},
                      TextCase{"TabMMTwoDecimals", Member::TabMM, "12.75", false},
                      TextCase{"TabMMLeadingPoint", Member::TabMM, ".5", false},
                      TextCase{"TabMMTrailingPoint", Member::TabMM, "5.", false},
                      TextCase{"TabMMTwoPoints", Member::TabMM, "1.2.3", false},
                      TextCase{"TabMMLetter", Member::TabMM, "1a", false},
                      TextCase{"TabInchTop", Member::TabInch, "0.59", true},
                      TextCase{"TabInchOneDecimal", Member::TabInch, "0.5", true},
                      TextCase{"TabInchAboveRange", Member::TabInch, "0.6", false},
                      TextCase{"TabInchWholeInch", Member::TabInch, "1", false},
                      TextCase{"TabInchZero", Member::TabInch, "0", true},
                      TextCase{"TabInchLeadingPoint", Member::TabInch, ".05", false},
                      TextCase{"BookletMMTop", Member::BookletMM, "25", true},
                      TextCase{"BookletMMAboveRange", Member::BookletMM, "26", false},
                      TextCase{"BookletMMPoint", Member::BookletMM, "2.0", false},
                      TextCase{"BookletInchTop", Member::BookletInch, "1.0", true},
                      TextCase{"BookletInchAboveRange", Member::BookletInch, "1.1", false},
                      TextCase{"BookletInchWhole", Member::BookletInch, "1", true},
                      TextCase{"BookletInchTwoDecimals", Member::BookletInch, "0.55", false}),
    [](const auto &info) { return std::string(info.param.name); });

// 0.25 times 10 is 2.5 and goes down to 2, while 0.75 times 10 is 7.5 and goes up to 8. Rounding
// halves upwards would give 3 for the first.
TEST(InchMMSteps, TiesGoToEvenAndHugeNumbersAreRefused) {
    EXPECT_EQ(InchMMSteps("0.25", 10), 2);
    EXPECT_EQ(InchMMSteps("0.75", 10), 8);
    EXPECT_EQ(InchMMSteps("12.7", 10), 127);
    // The scaled number does not fit 32 bits, so there is no result. With a scale of 1 the same
    // text gives the largest 32-bit value instead, and callers have to expect both outcomes.
    EXPECT_EQ(InchMMSteps("99999999999", 10), std::nullopt);
    EXPECT_EQ(InchMMSteps("99999999999", 1), INT32_MAX); // atoi rules, saturating
    // The saturated number is still far above 25, so the range test turns it down.
    EXPECT_FALSE(CheckInchMMText("99999999999", InchMMTextRule{}, 0, 25, nullptr));
}

// --- Conversions --------------------------------------------------------------------------------

struct ConversionCase {
    const char *name;
    // A plain function pointer, so a row can name either a library function or one of the wrappers
    // below.
    std::int32_t (*convert)(std::string_view);
    const char *text;
    std::int32_t steps;
    friend void PrintTo(const ConversionCase &c, std::ostream *os) { *os << c.name; }
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

// The input is the text of one unit and the result is a count of steps in the unit the function
// converts to.
TEST_P(Conversion, StepsOfText) {
    EXPECT_EQ(GetParam().convert(GetParam().text), GetParam().steps);
}

// The wrappers bind the limits of the range, which leaves the one-argument signature the table
// needs. The limits match those in `MakeMember`.
std::int32_t TabMM(std::string_view t) {
    return inch_mm::TabMMFromInchText(t, 150);
}
std::int32_t TabInch(std::string_view t) {
    return inch_mm::TabInchFromMMText(t, 59);
}
std::int32_t BookletMM(std::string_view t) {
    return inch_mm::BookletMMFromInchText(t, 0, 25);
}
std::int32_t BookletInch(std::string_view t) {
    return inch_mm::BookletInchFromMMText(t, 0, 10);
}

// The expected values follow from 25.4 mm to the inch. 0.5 inch is 12.7 mm, hence 13 whole
// millimetres, and 13 mm is 0.512 inch, hence 5 tenths. 7 mm is 0.276 inch and rounds up to 3
// tenths. 0.59 inch is 14.986 mm and rounds to 150, just at the maximum, while 99.9 mm would be
// 393 hundredths and is cut to 59. 0.29 times 100 falls slightly below 29 in binary floating
// point, so cutting off the fraction would lose a step.
INSTANTIATE_TEST_SUITE_P(
    MarginSheets, Conversion,
    ::testing::Values(
        // Single precision on the way: plain double rounding would give 63.
        ConversionCase{"TabQuarterInchIs6_4mm", TabMM, "0.25", 64},
        ConversionCase{"TabHalfInchIs12_7mm", TabMM, "0.50", 127},
        ConversionCase{"TabMMCappedAtMaximum", TabMM, "0.59", 150},
        ConversionCase{"Tab15mmIs0_59Inch", TabInch, "15.0", 59},
        ConversionCase{"Tab12_7mmIsHalfInch", TabInch, "12.7", 50},
        ConversionCase{"TabInchCapped", TabInch, "99.9", 59},
        ConversionCase{"TabInchStepperHalf", inch_mm::TabInchStepsFromText, "0.50", 50},
        ConversionCase{"TabInchStepper0_29", inch_mm::TabInchStepsFromText, "0.29", 29},
        ConversionCase{"TabInchStepper0_05", inch_mm::TabInchStepsFromText, "0.05", 5},
        ConversionCase{"BookletInchIs25mm", BookletMM, "1.0", 25},
        ConversionCase{"BookletHalfInchIs13mm", BookletMM, "0.5", 13},
        ConversionCase{"Booklet25mmIsOneInch", BookletInch, "25", 10},
        ConversionCase{"Booklet13mmIsHalfInch", BookletInch, "13", 5},
        ConversionCase{"Booklet7mmIs0_3Inch", BookletInch, "7", 3}),
    [](const auto &info) { return std::string(info.param.name); });

// Steps are integers and the text places the point. The fraction is padded to its full width: 5
// hundredths must read "0.05", since "0.5" would be ten times as much.
TEST(StepperText, TheMembersFormats) {
    EXPECT_EQ(inch_mm::TenthsText(127), "12.7");
    EXPECT_EQ(inch_mm::TenthsText(0), "0.0");
    EXPECT_EQ(inch_mm::HundredthsInchText(50), "0.50");
    EXPECT_EQ(inch_mm::HundredthsInchText(5), "0.05");
    EXPECT_EQ(inch_mm::WholeText(25), "25");
}

// --- A wired pair -------------------------------------------------------------------------------

class Panel final : public controlkit::PanelInterface {
  public:
    // Takes ownership and returns a reference to the same object. It stays valid while the panel
    // lives, because a growing vector moves the pointers and not the controls.
    template <class T> T &Add(std::unique_ptr<T> control) {
        T &ref = *control;
        ref.SetParenetPanel(this);
        controls_.push_back(std::move(control));
        return ref;
    }
    // Controls find each other through this, by the tag of their widget. A control without a
    // widget is skipped, an unknown tag gives null, and the first match wins, so tags have to be
    // unique.
    BaseControl *GetPanelControl(ControlID id) override {
        for (const auto &control : controls_)
            if (control->GetControlPtr() != nullptr && control->GetControlPtr()->tag() == id)
                return control.get();
        return nullptr;
    }
    platform::PrintSettings *GetCurrentPMPrintSettings() override { return &settings; }
    // The fixture works without a PPD, so these tests involve no printer constraints.
    ppd_file_t *GetCurrentPPD() override { return nullptr; }
    platform::PDEPlugInCallback *GetCurrentPDECallbackObj() override { return nullptr; }
    const ConstraintTable *Getxppd() override { return nullptr; }
    std::string_view GetCurrentPrinterString() override { return "printer"; }
    int UpdateConflictsPanelControlFromPPD(ppd_file_t *) override { return 0; }

    // The order of adding is also the order in which `SetUp` runs its loops.
    std::vector<std::unique_ptr<BaseControl>> controls_;
    platform::PrintSettings settings;
};

// The tab margin pair: mm field 213 and stepper 214, inch field 211 and stepper 212, radio
// buttons 215 (mm) and 216 (inches).
class TabPair : public ::testing::Test {
  protected:
    // The tables below refer to these arrays. As static constants they outlast every control that
    // is given a pointer to one of them.
    static constexpr ControlID kMMUnit[] = {213, 214};
    static constexpr ControlID kInchUnit[] = {211, 212};
    static constexpr ControlID kMMField[] = {213};
    static constexpr ControlID kInchField[] = {211};
    // A field passes a new value to its own stepper and to the other unit's field. For millimetres
    // these are 214 and 211.
    static constexpr ControlID kMMFieldUpdate[] = {214, 211};
    static constexpr ControlID kInchFieldUpdate[] = {212, 213};
    // Each button lists the other one, since exactly one of the two units is chosen.
    static constexpr ControlID kMMRadioUpdate[] = {216};
    static constexpr ControlID kInchRadioUpdate[] = {215};
    static constexpr controlkit::ControlList kMMFieldLists[] = {kMMFieldUpdate};
    static constexpr controlkit::ControlList kInchFieldLists[] = {kInchFieldUpdate};
    // A stepper lists just its own field. The other unit stands on the field's list, not here.
    static constexpr controlkit::ControlList kMMStepperLists[] = {kMMField};
    static constexpr controlkit::ControlList kInchStepperLists[] = {kInchField};
    // Despite its name the list holds the button's own unit: those controls are visible while the
    // button is on and hidden while it is off.
    static constexpr controlkit::ControlList kMMHide[] = {kMMUnit};
    static constexpr controlkit::ControlList kInchHide[] = {kInchUnit};
    static constexpr controlkit::ControlList kMMRadioLists[] = {kMMRadioUpdate};
    static constexpr controlkit::ControlList kInchRadioLists[] = {kInchRadioUpdate};
    static constexpr ConstraintInfo kMMFieldInfo{{}, {}, kMMFieldLists, {}};
    static constexpr ConstraintInfo kInchFieldInfo{{}, {}, kInchFieldLists, {}};
    static constexpr ConstraintInfo kMMStepperInfo{{}, {}, kMMStepperLists, {}};
    static constexpr ConstraintInfo kInchStepperInfo{{}, {}, kInchStepperLists, {}};
    static constexpr ConstraintInfo kMMRadioInfo{{}, kMMHide, kMMRadioLists, {}};
    static constexpr ConstraintInfo kInchRadioInfo{{}, kInchHide, kInchRadioLists, {}};
    // The default texts agree with the stepper defaults below: "12.7" is 127 tenths of a
    // millimetre and "0.50" is 50 hundredths of an inch. Change one and the other has to follow.
    static constexpr controlkit::TextIniData kMMIni{"0.0", "12.7", 1, 4};
    static constexpr controlkit::TextIniData kInchIni{"0.00", "0.50", 1, 4};
    static constexpr controlkit::StepperIniData kMMStepper{0, 127, 127, 0, 150, 1};
    static constexpr controlkit::StepperIniData kInchStepper{0, 50, 50, 0, 59, 1};
    // The millimetre button defaults to 1 and the inch button to 0, so a fresh fixture shows
    // millimetres.
    static constexpr controlkit::RadioIniData kMMRadio{0, 1, 1, nullptr, nullptr};
    static constexpr controlkit::RadioIniData kInchRadio{0, 0, 0, nullptr, nullptr};
    // Only the millimetre stepper is given a ticket key, so the ticket test works through that
    // control.
    static constexpr controlkit::AccessInfo kMMStepAccess{0, 0, "TabMarginMMShiftTicket", nullptr};

    // The tag has to be set here, because the panel finds controls by nothing else. The frame is
    // the same for all widgets; no test depends on their position.
    template <class T> std::unique_ptr<T> Widget(ControlID tag) {
        auto widget = kit.make<T>({0, 0, 60, 22});
        widget->setTag(tag);
        return widget;
    }

    // Builds the widgets and controls first, hands all of them to the panel, and only then starts
    // them up. Controls look each other up by tag, so starting one earlier could miss a partner.
    void SetUp() override {
        window = kit.make<ui::Window>({0, 0, 300, 200});
        // The window takes ownership of the widget, and the control gets only a plain pointer to
        // it.
        const auto child = [this](auto widget) { return &window->addChild(std::move(widget)); };
        auto mm = std::make_unique<PFTabMMTextEditCtrl>();
        mm->CreateControl(child(Widget<ui::TextField>(213)), &kMMIni, &kMMFieldInfo, nullptr,
                          &kPointDigits, 0, 150, nullptr);
        auto inch = std::make_unique<PFTabInchesTextEditCtrl>();
        inch->CreateControl(child(Widget<ui::TextField>(211)), &kInchIni, &kInchFieldInfo, nullptr,
                            &kPointDigits, 0, 59, nullptr);
        auto mmStep = std::make_unique<PFTabMMLittleArrowControl>();
        mmStep->LittleArrowControl(child(Widget<ui::Stepper>(214)), &kMMStepper, &kMMStepperInfo,
                                   &kMMStepAccess, nullptr, kMMField);
        auto inchStep = std::make_unique<PFTabInchesLittleArrowControl>();
        inchStep->LittleArrowControl(child(Widget<ui::Stepper>(212)), &kInchStepper,
                                     &kInchStepperInfo, nullptr, nullptr, kInchField);
        group = std::make_unique<controlkit::RadioGroup>();
        // Each button is given the field of the other unit, which is the one on screen before a
        // switch. An invalid text there makes the switch fail.
        auto inchRadio = std::make_unique<PFInchMMRadioButton>(
            child(Widget<ui::RadioButton>(216)), &kInchRadio, &kInchRadioInfo, nullptr, kMMField);
        auto mmRadio = std::make_unique<PFInchMMRadioButton>(
            child(Widget<ui::RadioButton>(215)), &kMMRadio, &kMMRadioInfo, nullptr, kInchField);
        // The group gets plain pointers while the local variables still own the buttons. Moving
        // the owners into the panel afterwards leaves the addresses unchanged.
        group->RunTimeAddNewControl(inchRadio.get());
        group->RunTimeAddNewControl(mmRadio.get());
        mmField = &panel.Add(std::move(mm));
        inchField = &panel.Add(std::move(inch));
        mmStepper = &panel.Add(std::move(mmStep));
        inchStepper = &panel.Add(std::move(inchStep));
        inchButton = &panel.Add(std::move(inchRadio));
        mmButton = &panel.Add(std::move(mmRadio));
        window->setHidden(false);
        // Every control has its default before any of them writes to the screen.
        for (const auto &control : panel.controls_) {
            control->InitializeCtrl(nullptr, nullptr);
            control->setTargetandAction();
            control->SetControlValueToDefault();
        }
        inchButton->ForgetShownState();
        mmButton->ForgetShownState();
        // Two separate loops: an event makes a control update its partners, so all widgets must
        // hold their values before the first event runs.
        for (const auto &control : panel.controls_)
            control->SetControlValueToUI();
        for (const auto &control : panel.controls_)
            control->SimulationUIEventHandler();
    }

    // The cast result is dereferenced unchecked here and in the next two helpers, so the control's
    // widget must be of the requested kind.
    ui::TextField &FieldUI(BaseControl *control) {
        return *ui::widget_cast<ui::TextField>(control->GetControlPtr());
    }
    ui::Stepper &StepperUI(BaseControl *control) {
        return *ui::widget_cast<ui::Stepper>(control->GetControlPtr());
    }
    // Radio buttons are reached through their toggle button base, which offers the click and the
    // state.
    ui::ToggleButton &ButtonUI(BaseControl *control) {
        return *ui::widget_cast<ui::ToggleButton>(control->GetControlPtr());
    }

    // Members are destroyed in reverse order: the group before the controls it points to, the
    // panel's controls before the window that owns their widgets, and the toolkit last.
    ui::HeadlessToolkit kit;
    std::unique_ptr<ui::Window> window;
    Panel panel;
    std::unique_ptr<controlkit::RadioGroup> group;
    // These point into the panel, which owns the controls.
    PFTabMMTextEditCtrl *mmField = nullptr;
    PFTabInchesTextEditCtrl *inchField = nullptr;
    PFTabMMLittleArrowControl *mmStepper = nullptr;
    PFTabInchesLittleArrowControl *inchStepper = nullptr;
    PFInchMMRadioButton *inchButton = nullptr;
    PFInchMMRadioButton *mmButton = nullptr;
};

// The hidden inch field is filled as well, so switching units has a value to show at once.
TEST_F(TabPair, StoredValuesShowTheMillimetres) {
    EXPECT_EQ(FieldUI(mmField).text(), "12.7");
    EXPECT_EQ(FieldUI(inchField).text(), "0.50");
    EXPECT_FALSE(FieldUI(mmField).isHidden());
    EXPECT_TRUE(FieldUI(inchField).isHidden());
    EXPECT_TRUE(StepperUI(inchStepper).isHidden());
}

// 0.25 inch is 25 steps of the inch stepper. It is also 6.35 mm, which is shown as "6.4", and the
// millimetre stepper follows to 64 although it is hidden.
TEST_F(TabPair, TypingInInchesMovesTheHiddenMillimetresAndTheirStepper) {
    ASSERT_TRUE(ButtonUI(inchButton).click());
    ASSERT_TRUE(FieldUI(mmField).isHidden());
    ASSERT_TRUE(FieldUI(inchField).replaceText("0.25"));
    EXPECT_EQ(StepperUI(inchStepper).value(), 25);
    EXPECT_EQ(FieldUI(mmField).text(), "6.4");
    EXPECT_EQ(StepperUI(mmStepper).value(), 64);
    // The control's own record of the value must move along with the widget.
    EXPECT_EQ(mmStepper->GetPrevious(), 64);
}

// "15.1" is above the maximum of 150 tenths. The widget keeps what was typed, while the control's
// screen text becomes empty to mark it as invalid. `InvalidateData` returns true when the data is
// acceptable.
TEST_F(TabPair, InvalidTextStaysOnScreenAndIsRefusedOnOK) {
    ASSERT_TRUE(FieldUI(mmField).replaceText("15.1"));
    EXPECT_EQ(FieldUI(mmField).text(), "15.1");
    EXPECT_EQ(mmField->GetScreenText(), "");
    EXPECT_EQ(StepperUI(mmStepper).value(), 127) << "the stepper keeps the last valid value";
    EXPECT_FALSE(mmField->InvalidateData());
    EXPECT_TRUE(inchField->InvalidateData()) << "the hidden unit is not checked";
    // Back to a valid text: the screen value follows again.
    ASSERT_TRUE(FieldUI(mmField).replaceText("15.0"));
    EXPECT_TRUE(mmField->InvalidateData());
    // 15.0 mm is 0.5906 inch, so the other field again shows a value inside its own range.
    EXPECT_EQ(FieldUI(inchField).text(), "0.59");
    // Cleared: an empty screen value is refused with the field's message.
    ASSERT_TRUE(FieldUI(mmField).replaceText(""));
    EXPECT_FALSE(mmField->InvalidateData());
}

// 12.8 mm is 0.504 inch, which still rounds to "0.50", so one millimetre step need not change the
// inch text.
TEST_F(TabPair, StepsWithinTheRangeFormatBothUnitsAndABoundBeeps) {
    ASSERT_TRUE(StepperUI(mmStepper).stepUp());
    EXPECT_EQ(FieldUI(mmField).text(), "12.8");
    EXPECT_EQ(FieldUI(inchField).text(), "0.50");
    EXPECT_EQ(kit.beepCount(), 0);
    ASSERT_TRUE(FieldUI(mmField).replaceText("15.0"));
    // The widget accepts the step even at the bound, hence true. The beep and the unchanged 150
    // show that the control refused it.
    ASSERT_TRUE(StepperUI(mmStepper).stepUp());
    EXPECT_EQ(kit.beepCount(), 1);
    EXPECT_EQ(FieldUI(mmField).text(), "15.0");
    EXPECT_EQ(StepperUI(mmStepper).value(), 150);
}

// The typed text is left alone for the user to correct, and the stepper returns to 127, the value
// of the last valid text.
TEST_F(TabPair, AStepOnAnInvalidTextIsRefusedAndTheStepperGoesBack) {
    ASSERT_TRUE(FieldUI(mmField).replaceText("1..2"));
    ASSERT_TRUE(StepperUI(mmStepper).stepDown());
    EXPECT_EQ(StepperUI(mmStepper).value(), 127);
    EXPECT_EQ(FieldUI(mmField).text(), "1..2");
}

// The click itself succeeds, but "5." is invalid, so the choice goes back to millimetres and
// nothing is hidden or shown.
TEST_F(TabPair, AnInvalidVisibleTextKeepsTheUnit) {
    ASSERT_TRUE(FieldUI(mmField).replaceText("5."));
    ASSERT_TRUE(ButtonUI(inchButton).click());
    EXPECT_EQ(ButtonUI(inchButton).state(), 0);
    EXPECT_EQ(ButtonUI(mmButton).state(), 1);
    EXPECT_FALSE(FieldUI(mmField).isHidden());
    EXPECT_TRUE(FieldUI(inchField).isHidden());
}

// The value travels from widget to control to ticket in that order. It is written as bare steps:
// one down from 127 is "126", not "12.6".
TEST_F(TabPair, TheMillimetreStepperWritesItsValueWithoutARangeTest) {
    ASSERT_TRUE(StepperUI(mmStepper).stepDown());
    mmStepper->GetValueFromUI();
    mmStepper->SetValueFromUIToControl();
    mmStepper->SetValueToTicket(&panel.settings, false);
    ASSERT_NE(panel.settings.text("TabMarginMMShiftTicket"), nullptr);
    EXPECT_EQ(*panel.settings.text("TabMarginMMShiftTicket"), "126");
    // Puts an oversized value straight into the settings and lets the control read it. "9999"
    // comes out, still far above the maximum of 150, so the stepper's range is not what limits it.
    panel.settings.set("TabMarginMMShiftTicket", std::string("99999"), false);
    ASSERT_TRUE(mmStepper->GetValueToPreset());
    mmStepper->SetValueToTicket(&panel.settings, false);
    EXPECT_EQ(*panel.settings.text("TabMarginMMShiftTicket"), "9999");
}

} // namespace
} // namespace qz::features
