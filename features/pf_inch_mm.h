// The unit-pair family: a number the user enters in one of two units (millimetres or inches,
// or a whole count). Each unit has a text field, a stepper beside it holding the value in the
// unit's internal steps, a label and a unit label; a pair of radio buttons picks the unit and
// only the picked unit's controls are shown. The hidden unit's field follows the shown one by
// conversion, and its stepper with it.
//
// A text field's refresh list names its stepper first and the other unit's field second; a
// stepper's refresh list names its own field. Steppers and radio buttons carry a validate list:
// the fields that must hold an acceptable text before a step is taken or the unit changes.
//
// Members of the family override the text rule and the conversions; the members of the two
// margin sheets are declared here, with the conversions as free functions.
#pragma once

#include <little_array.h>
#include <radio_button.h>
#include <text_edit_ctrl.h>
#include <text_edit_formatter.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qz::features {

namespace ui = platform::ui;
using controlkit::ControlList;

// How a member's text reads. Every decimal text: no leading or trailing ".", at most one.
struct InchMMTextRule {
    bool decimal = false;           // a point may appear
    int digitsAfterPoint = 0;       // when > 0: exactly that many after a point
    std::size_t minLengthPoint = 0; // a text with a point is at least this long
    int scale = 1;                  // steps per unit: 1 reads the text as an integer (atoi)
    bool pointMayEnd = false;       // a trailing "." is accepted
};

// The text as internal steps: scale 1 by atoi rules, otherwise the decimal number times the
// scale rounded to nearest with ties to even. None when it does not fit 32 bits.
[[nodiscard]] std::optional<std::int32_t> InchMMSteps(std::string_view text, int scale);
// The rule's checks (the allowed characters of the filter first, when one is given) and the
// range test on the steps.
[[nodiscard]] bool CheckInchMMText(std::string_view text, const InchMMTextRule &rule,
                                   std::int32_t minimum, std::int32_t maximum,
                                   const controlkit::TextEditFilterData *filter);

// Conversions of the margin sheets. K = 25.4 and K2 = 2.54 are taken in single precision.
namespace inch_mm {
// Tab inch text to hundredths: float(text) * 1000 + 5, truncated, / 10.
[[nodiscard]] std::int32_t TabInchStepsFromText(std::string_view text);
// Hidden tab mm (tenths) from the inch text: float(t * K * 10) + 0.5, truncated, capped.
[[nodiscard]] std::int32_t TabMMFromInchText(std::string_view text, std::int32_t maximum);
// Hidden tab inches (hundredths) from the mm text: float(t * 10) / float(2.54) + 0.5, capped.
[[nodiscard]] std::int32_t TabInchFromMMText(std::string_view text, std::int32_t maximum);
// Hidden booklet mm from the inch text: t * K rounded half away from zero, clamped.
[[nodiscard]] std::int32_t BookletMMFromInchText(std::string_view text, std::int32_t minimum,
                                                 std::int32_t maximum);
// Hidden booklet inches (tenths) from the mm text: t / K2 rounded half away, clamped.
[[nodiscard]] std::int32_t BookletInchFromMMText(std::string_view text, std::int32_t minimum,
                                                 std::int32_t maximum);
// Texts of stepper values: "%d.%d" (tenths), "0.%d%d" (hundredths of an inch), "%d".
[[nodiscard]] std::string TenthsText(std::int32_t value);
[[nodiscard]] std::string HundredthsInchText(std::int32_t value);
[[nodiscard]] std::string WholeText(std::int32_t value);
} // namespace inch_mm

class PFInchMMTextEditCtrl;
class PFInchMMLittleArrowControl;

// The typing filter of a family field: the allowed characters and the maximum length as for
// every field, then each accepted text is followed live (getObjectValue).
class PFInchMMTextEditFormatter : public controlkit::TextEditFormatter {
  public:
    PFInchMMTextEditFormatter(const controlkit::TextEditFilterData *filter, std::uint32_t maxLength,
                              PFInchMMTextEditCtrl *brother);

    // A text equal to the last accepted one is the screen value again; a valid one becomes the last
    // accepted, its first five bytes go to the field (OnRawKeyUp) and become its screen value;
    // an invalid one stays on screen while the field's screen value becomes empty.
    bool getObjectValue(std::string *out, std::string_view text) override;
    // The field's rule and range without the character step.
    virtual bool IsNumberValid(std::string_view text);
    [[nodiscard]] const std::string &LastAccepted() const { return lastAccepted_; }

  protected:
    PFInchMMTextEditCtrl *brother_;
    std::string lastAccepted_;
};

class PFInchMMTextEditCtrl : public controlkit::TextEditCtrl {
  public:
    // The summary of a field: whether its feature is on, and the unit label to show.
    struct SummarySource {
        std::function<bool()> featureOn;
        std::function<std::string()> unitLabel;
    };

    void CreateControl(ui::Widget *control, const controlkit::TextIniData *ini,
                       const controlkit::ConstraintInfo *constraints,
                       const controlkit::AccessInfo *access,
                       const controlkit::TextEditFilterData *filter, std::int32_t minimum,
                       std::int32_t maximum, const char *titleKey);
    void SetSummarySource(SummarySource source) { summary_ = std::move(source); }

    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool InitializeCtrlFormat() override;
    void setTargetandAction() override;

    // The member's rule and range, the field's allowed characters first.
    virtual bool IsNumberValid(std::string_view text);
    // The text typed (NUL-terminated): kept as screen text, its steps given to the stepper,
    // then the refresh list (the other unit's field follows).
    int OnRawKeyUp(const void *text) override;
    // A hidden field follows the other unit's screen text; its stepper takes the same value.
    int Update() override;
    // The field rewritten from its stepper.
    bool CorrectCtrlUI() override;
    bool InvalidateData() override;
    bool InvalidateDataAndReturnError() override;
    // Shown and enabled.
    virtual bool ToValidate();
    virtual void OnLostFocus();
    [[nodiscard]] std::uint32_t GetEditMaxLength() const;
    [[nodiscard]] PFInchMMLittleArrowControl *GetLittleArrayForNumberEdit() const;
    [[nodiscard]] PFInchMMTextEditCtrl *GetTextEditForNumberEdit() const;

    controlkit::DataBlock *GetValueFromUI() override;
    bool SetControlValueToUI() override;
    bool SetExternalValueToUI(const void *value, std::uint32_t size) override;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

    // The screen value: what the field last read or was given; empty after an invalid text.
    void SetScreenText(std::string_view text);
    // Shows the text and keeps it as screen value (the program's change, no follow-up).
    void ShowScreenText(std::string_view text);
    [[nodiscard]] std::string_view GetScreenText() const { return uiText_; }
    [[nodiscard]] bool HasScreenValue() const { return hasScreenValue_; }

    [[nodiscard]] std::int32_t GetMinimum() const { return minimum_; }
    [[nodiscard]] std::int32_t GetMaximum() const { return maximum_; }
    void SetValueRange(std::int32_t minimum, std::int32_t maximum);

    // Member conversions: the stepper value of a text, the text of a stepper value, and the
    // steps a hidden field takes from the other unit's text (none: it does not follow).
    [[nodiscard]] virtual std::int32_t StepsFromText(std::string_view text) const;
    [[nodiscard]] virtual std::string TextFromSteps(std::int32_t value) const;
    [[nodiscard]] virtual std::optional<std::int32_t> StepsFromOtherUnit(std::string_view) const {
        return std::nullopt;
    }
    [[nodiscard]] virtual const InchMMTextRule &Rule() const;
    // Whether the stepper takes the value a hidden field follows (the margin sheets: the value
    // the filter reads must agree with the text).
    [[nodiscard]] virtual bool StepperFollowsOtherUnit() const { return true; }

  protected:
    [[nodiscard]] virtual std::shared_ptr<PFInchMMTextEditFormatter> MakeFormatter();
    // The summary's value for the stored text.
    [[nodiscard]] virtual std::string SummaryValue(std::string_view stored) const {
        return std::string(stored);
    }
    [[nodiscard]] bool IsShownField() const;

    std::int32_t minimum_ = 0;
    std::int32_t maximum_ = 0;
    const char *titleKey_ = nullptr;
    const platform::Bundle *bundle_ = nullptr;
    bool hasScreenValue_ = false;
    SummarySource summary_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class PFInchMMLittleArrowControl : public controlkit::LittleArray {
  public:
    void LittleArrowControl(ui::Widget *control, const controlkit::StepperIniData *ini,
                            const controlkit::ConstraintInfo *constraints,
                            const controlkit::AccessInfo *access, const char *titleKey,
                            ControlList validateList);

    // A click: the validate list first (a refusal puts the stepper back); a new value within
    // the range is shown and formatted into the field; anything else beeps.
    void RequestControlAction(ui::Widget &sender) override;
    bool InvalidateRelateControlData();
    // Shows the value and makes it the previous one.
    bool SetExternalValueToUI(const void *value, std::uint32_t size) override;
    bool SetControlValueToUI() override;
    bool SetDefaultValueToUI() override;
    // The field gets the formatted value (cut to its maximum length) and follows it; then the
    // stepper's refresh list.
    int DoControlUpdateConstrain() override;
    [[nodiscard]] PFInchMMTextEditCtrl *GetNumberEditFromLittleArrow() const;
    // The ticket's integer (checked, saturating), through ValueFromTicket, shown.
    bool GetValueToPreset() override;
    int GetSummaryText(controlkit::SummaryDictionary *, controlkit::SummaryOrder *) override {
        return 0;
    }

    // Set directly: no validation, no beep, no refresh.
    void FollowValue(std::int32_t value);
    [[nodiscard]] std::int32_t GetPrevious() const { return previous_; }
    [[nodiscard]] std::int32_t GetShownValue() const;
    [[nodiscard]] int GetMinimum() const;
    [[nodiscard]] int GetMaximum() const;

  protected:
    [[nodiscard]] virtual std::int32_t ValueFromTicket(std::int32_t ticket) const { return ticket; }

    ControlList validateList_;
    std::int32_t previous_ = 0;
};

class PFInchMMRadioButton : public controlkit::RadioButton {
  public:
    PFInchMMRadioButton(ui::Widget *control, const controlkit::RadioIniData *ini,
                        const controlkit::ConstraintInfo *constraints,
                        const controlkit::AccessInfo *access, ControlList validateList);

    // A click that changes the state: the validate list first; on a refusal the button (and,
    // from system version 0x1080, the other one of the pair) goes back to its state.
    bool UIEventHandler() override;
    bool ValidateConstrains();
    // The next showing applies the button's lists afresh (after the sheet's controls were
    // reset): no state counts as shown.
    void ForgetShownState();

  private:
    ControlList validateList_;
};

// 0: inches, 1: millimetres, -1: neither or both (the radio buttons' stored values).
[[nodiscard]] int UnitDisplayStyle(const controlkit::BaseControl *mm,
                                   const controlkit::BaseControl *inch);

// --- Members of the margin sheets ---------------------------------------------------------------

// A member's field made with the member's own formatter class.
template <class Field, class Formatter> class PFInchMMWithFormatter : public Field {
  protected:
    [[nodiscard]] std::shared_ptr<PFInchMMTextEditFormatter> MakeFormatter() override {
        return std::make_shared<Formatter>(this->filter_, this->ini_->maxLength, this);
    }
};

// Texts in tenths with exactly one decimal after a point ("12.7", "0.5").
class PFInchMMTenthsTextEditCtrl : public PFInchMMTextEditCtrl {
  public:
    [[nodiscard]] std::int32_t StepsFromText(std::string_view text) const override;
    [[nodiscard]] std::string TextFromSteps(std::int32_t value) const override;
    [[nodiscard]] const InchMMTextRule &Rule() const override;
};

// How the hidden field of each member follows the other unit.
class TabMMFollow : public PFInchMMTenthsTextEditCtrl {
  public:
    [[nodiscard]] std::optional<std::int32_t>
    StepsFromOtherUnit(std::string_view text) const override;
};
class BookletInchesFollow : public PFInchMMTenthsTextEditCtrl {
  public:
    [[nodiscard]] std::optional<std::int32_t>
    StepsFromOtherUnit(std::string_view text) const override;
};

// An mm stepper written without a range test, at most four digits, as its value times the
// member's factor.
class PFInchMMUncheckedLittleArrow : public PFInchMMLittleArrowControl {
  public:
    using controlkit::LittleArray::SetValueToTicket;
    bool SetValueToTicket(platform::PrintSettings *settings, bool locked) override;
    bool ConvertToTickectData(TextBuffer &out) override;

  protected:
    [[nodiscard]] virtual std::int32_t TicketFactor() const { return 1; }
};

// Tab margin, millimetres: "12.7", tenths of a millimetre; the stepper writes tenths.
class PFTabMMTextEditFormatter final : public PFInchMMTextEditFormatter {
  public:
    using PFInchMMTextEditFormatter::PFInchMMTextEditFormatter;
};
class PFTabMMTextEditCtrl final
    : public PFInchMMWithFormatter<TabMMFollow, PFTabMMTextEditFormatter> {};
class PFTabMMLittleArrowControl final : public PFInchMMUncheckedLittleArrow {};

// Tab margin, inches: "0.50", hundredths of an inch.
class PFTabInchTextEditFormatter final : public PFInchMMTextEditFormatter {
  public:
    using PFInchMMTextEditFormatter::PFInchMMTextEditFormatter;
};
class PFTabInchesHundredths : public PFInchMMTextEditCtrl {
  public:
    [[nodiscard]] std::int32_t StepsFromText(std::string_view text) const override;
    [[nodiscard]] std::string TextFromSteps(std::int32_t value) const override;
    [[nodiscard]] std::optional<std::int32_t>
    StepsFromOtherUnit(std::string_view text) const override;
    [[nodiscard]] const InchMMTextRule &Rule() const override;
};
class PFTabInchesTextEditCtrl final
    : public PFInchMMWithFormatter<PFTabInchesHundredths, PFTabInchTextEditFormatter> {};
class PFTabInchesLittleArrowControl final : public PFInchMMLittleArrowControl {};

// Booklet margin, millimetres: "12", whole millimetres; the formatter checks only the range.
class PFBookletMMTextEditFormatter final : public PFInchMMTextEditFormatter {
  public:
    using PFInchMMTextEditFormatter::PFInchMMTextEditFormatter;
    bool IsNumberValid(std::string_view text) override;
};
class PFBookletMMWhole : public PFInchMMTextEditCtrl {
  public:
    [[nodiscard]] std::optional<std::int32_t>
    StepsFromOtherUnit(std::string_view text) const override;
};
class PFBookletMMTextEditCtrl final
    : public PFInchMMWithFormatter<PFBookletMMWhole, PFBookletMMTextEditFormatter> {};
// Written as twice the value (half millimetres); read back halved.
class PFBookletMMLittleArrowControl final : public PFInchMMUncheckedLittleArrow {
  protected:
    [[nodiscard]] std::int32_t TicketFactor() const override { return 2; }
    [[nodiscard]] std::int32_t ValueFromTicket(std::int32_t ticket) const override {
        return ticket / 2;
    }
};

// Booklet margin, inches: "0.5", tenths of an inch.
class PFBookletInchTextEditFormatter final : public PFInchMMTextEditFormatter {
  public:
    using PFInchMMTextEditFormatter::PFInchMMTextEditFormatter;
};
class PFBookletInchesTextEditCtrl final
    : public PFInchMMWithFormatter<BookletInchesFollow, PFBookletInchTextEditFormatter> {};
class PFBookletInchesLittleArrowControl final : public PFInchMMLittleArrowControl {};

} // namespace qz::features
