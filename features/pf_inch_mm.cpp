/*
 * Keeps a number in step between a text field, its stepper and a matching field in the other unit,
 * inches or millimetres. Typed text passes the formatter's check, becomes the field's screen
 * value, and moves the stepper; a stepper click runs the other way and rewrites the text. The
 * field that is hidden then recomputes its text from the other field's screen value, so the field
 * in view is not overwritten. Controls find each other through positions in entry 0 of their
 * refresh lists, so the order of those lists matters. Fields and steppers exchange whole steps,
 * such as tenths of a millimetre, and text exists at the field side only.
 */
#include "pf_inch_mm.h"

#include <base_control_services.h>
#include <base_print_panel.h>
#include <bundle.h>
#include <text_validation.h>
#include <ui_toolkit.h>

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qz::features {

using controlkit::BaseControl;
using controlkit::DataBlock;

namespace {

// 25.4 and 2.54 as the single-precision numbers the conversions use.
constexpr float kMMPerInch = 25.4f;
// Also the number of tenths of a millimetre in a hundredth of an inch, which is how
// TabInchFromMMText uses it.
constexpr float kMMPerTenthInch = 2.54f;

// The text as a C string (the conversions follow the C library's reading of numbers).
std::string Terminated(std::string_view text) {
    // A string_view need not end in a zero byte, while strtod and strtoll need one, so the text is
    // copied, at most 255 characters of it.
    return std::string(text.substr(0, 255));
}

// Text that does not start with a number, empty text included, reads as 0, and anything after the
// number is ignored.
double ReadDecimal(std::string_view text) {
    return std::strtod(Terminated(text).c_str(), nullptr);
}

// atoi rules, saturating instead of overflowing.
std::int32_t ReadInteger(std::string_view text) {
    // Reading stops at the first character that is not a digit, so "12.7" gives 12.
    const long long value = std::strtoll(Terminated(text).c_str(), nullptr, 10);
    return std::int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Drops the fraction. Values at or beyond the 32-bit limits stick to the limit, and NaN becomes 0.
std::int32_t TruncateToInt(double value) {
    // Converting an out-of-range double to an integer is undefined, so the range is tested first.
    // The test is negated because NaN fails both comparisons and must enter this branch too.
    if (!(value > double(INT32_MIN) && value < double(INT32_MAX)))
        return value > 0 ? INT32_MAX : (value < 0 ? INT32_MIN : 0);
    return std::int32_t(value);
}

// A half moves away from zero: 12.5 gives 13 and -12.5 gives -13.
std::int32_t RoundHalfAway(double value) {
    return TruncateToInt(std::round(value));
}

} // namespace

// Turns text into steps of 1/scale: "2.5" at scale 10 gives 25. Scales of 1 or less read a whole
// number and saturate, whereas larger scales return nothing when the result does not fit, so that
// a caller can tell overflow from a real value.
std::optional<std::int32_t> InchMMSteps(std::string_view text, int scale) {
    if (scale <= 1)
        return ReadInteger(text);
    const double scaled = ReadDecimal(text) * scale;
    // Also catches NaN and infinity, which strtod can produce from words.
    if (!(scaled > double(INT32_MIN) && scaled < double(INT32_MAX)))
        return std::nullopt;
    // Ties to even: the default rounding direction of the C library.
    return std::int32_t(std::nearbyint(scaled));
}

// Tests run from the form of the text to its value, and the first failure refuses it. Empty text
// breaks none of the decimal rules and then counts as 0, so without a filter it passes if the
// range includes 0.
bool CheckInchMMText(std::string_view text, const InchMMTextRule &rule, std::int32_t minimum,
                     std::int32_t maximum, const controlkit::TextEditFilterData *filter) {
    if (filter != nullptr && !controlkit::validateInput(text, filter))
        return false;
    // The form rules concern the point only. A decimal field still takes a text with no point,
    // such as "12", whatever digitsAfterPoint says.
    if (rule.decimal) {
        if (text.starts_with('.') || (!rule.pointMayEnd && text.ends_with('.')))
            return false;
        const std::size_t point = text.find('.');
        if (point != std::string_view::npos) {
            if (text.find('.', point + 1) != std::string_view::npos)
                return false;
            // For "12.7" the sum is 4 - 2 - 1 = 1 digit. The count must match exactly, so with
            // digitsAfterPoint at 1 both "12." and "12.75" are refused, even if pointMayEnd is
            // set. Zero turns this test off.
            if (rule.digitsAfterPoint > 0 &&
                text.size() - point - 1 != std::size_t(rule.digitsAfterPoint))
                return false;
            // The length covers the whole text, point included: with a minimum of 3, "0.5" passes
            // and "5." does not.
            if (text.size() < rule.minLengthPoint)
                return false;
        }
    }
    const std::optional<std::int32_t> steps = InchMMSteps(text, rule.scale);
    return steps && *steps >= minimum && *steps <= maximum;
}

namespace inch_mm {

// Gives hundredths of an inch by working in thousandths and adding half a hundredth before the
// integer division: "0.126" becomes 126 + 5 = 131, then 13. A positive half goes up, so "0.125"
// gives 13, where InchMMSteps at scale 100 gives the even 12.
std::int32_t TabInchStepsFromText(std::string_view text) {
    const float inches = std::strtof(Terminated(text).c_str(), nullptr);
    return TruncateToInt(double(inches * 1000.0f + 5.0f)) / 10;
}

// Gives tenths of a millimetre: "0.50" becomes 0.5 * 25.4 * 10 = 127, shown later as "12.7". The
// result is limited from above only.
std::int32_t TabMMFromInchText(std::string_view text, std::int32_t maximum) {
    const float tenths = float(ReadDecimal(text) * double(kMMPerInch) * 10.0);
    return std::min(TruncateToInt(double(tenths) + 0.5), maximum);
}

// Gives hundredths of an inch: "12.7" is 127 tenths of a millimetre, and 127 / 2.54 = 50. Here too
// only the maximum is applied.
std::int32_t TabInchFromMMText(std::string_view text, std::int32_t maximum) {
    const float tenths = float(ReadDecimal(text) * 10.0);
    const float hundredths = tenths / kMMPerTenthInch;
    return std::min(TruncateToInt(double(hundredths + 0.5f)), maximum);
}

// Gives whole millimetres: "0.5" is 12.7 and rounds to 13.
std::int32_t BookletMMFromInchText(std::string_view text, std::int32_t minimum,
                                   std::int32_t maximum) {
    // std::clamp requires its low bound not to exceed the high one. The inner max keeps that true
    // when maximum is below minimum, in which case the result is minimum.
    return std::clamp(RoundHalfAway(ReadDecimal(text) * double(kMMPerInch)), minimum,
                      std::max(minimum, maximum));
}

// Gives tenths of an inch, unlike the tab conversion: "13" / 2.54 = 5.12, which rounds to 5.
std::int32_t BookletInchFromMMText(std::string_view text, std::int32_t minimum,
                                   std::int32_t maximum) {
    return std::clamp(RoundHalfAway(ReadDecimal(text) / double(kMMPerTenthInch)), minimum,
                      std::max(minimum, maximum));
}

// Expects zero or more, since the remainder of a negative value would carry its own sign. 127
// gives "12.7" and 5 gives "0.5".
std::string TenthsText(std::int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d", value / 10, value % 10);
    return text;
}

// The two quotients are the two digits after the point, so 7 keeps its zero as "0.07". This holds
// for values from 0 to 99.
std::string HundredthsInchText(std::int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0.%d%d", value / 10, value % 10);
    return text;
}

std::string WholeText(std::int32_t value) {
    return std::to_string(value);
}

} // namespace inch_mm

// --- Formatter ----------------------------------------------------------------------------------

PFInchMMTextEditFormatter::PFInchMMTextEditFormatter(const controlkit::TextEditFilterData *filter,
                                                     std::uint32_t maxLength,
                                                     PFInchMMTextEditCtrl *brother)
    : TextEditFormatter(filter, maxLength), brother_(brother) {}

// Passes no filter, so only the rule and the range of the field are tested here; the field's own
// IsNumberValid adds its filter.
bool PFInchMMTextEditFormatter::IsNumberValid(std::string_view text) {
    return brother_ != nullptr && CheckInchMMText(text, brother_->Rule(), brother_->GetMinimum(),
                                                  brother_->GetMaximum(), nullptr);
}

// Runs the text through one of three paths and returns true in each of them. A refused text
// therefore stays in the field, and it is the emptied screen value that makes a later check notice
// it.
bool PFInchMMTextEditFormatter::getObjectValue(std::string *out, std::string_view text) {
    if (out != nullptr)
        out->assign(text);
    if (brother_ == nullptr)
        return true;
    // Only the screen value is restored here: the stepper was already moved when this text was
    // first accepted.
    if (text == lastAccepted_) {
        // Back to the last valid text (after an invalid one emptied the screen value).
        brother_->SetScreenText(text);
    } else if (IsNumberValid(text)) {
        lastAccepted_.assign(text);
        // OnRawKeyUp receives a bare pointer and looks for the ending zero, so it needs a
        // terminated copy. At most five characters are handed on.
        const std::string typed(text.substr(0, 5));
        (void)brother_->OnRawKeyUp(typed.c_str());
    } else {
        brother_->SetScreenText({});
    }
    return true;
}

// --- Text field ---------------------------------------------------------------------------------

void PFInchMMTextEditCtrl::CreateControl(ui::Widget *control, const controlkit::TextIniData *ini,
                                         const controlkit::ConstraintInfo *constraints,
                                         const controlkit::AccessInfo *access,
                                         const controlkit::TextEditFilterData *filter,
                                         std::int32_t minimum, std::int32_t maximum,
                                         const char *titleKey) {
    TextEditCtrl::CreateControl(control, ini, constraints, access, nullptr, filter);
    minimum_ = minimum;
    maximum_ = maximum;
    // Only the pointer is kept, so the key must live as long as the control.
    titleKey_ = titleKey;
}

// Changes the limits for later checks and conversions; the text already shown is neither checked
// again nor adjusted.
void PFInchMMTextEditCtrl::SetValueRange(std::int32_t minimum, std::int32_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

bool PFInchMMTextEditCtrl::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    bundle_ = bundle;
    return TextEditCtrl::InitializeCtrl(bundle, ppd);
}

// Reads ini_ without a test, so callers must make sure it is set, as InitializeCtrlFormat does.
std::shared_ptr<PFInchMMTextEditFormatter> PFInchMMTextEditCtrl::MakeFormatter() {
    return std::make_shared<PFInchMMTextEditFormatter>(filter_, ini_->maxLength, this);
}

bool PFInchMMTextEditCtrl::InitializeCtrlFormat() {
    if (filter_ != nullptr && ini_ != nullptr)
        if (ui::TextField *field = Field())
            field->setEditFilter(MakeFormatter());
    return true;
}

void PFInchMMTextEditCtrl::setTargetandAction() {
    TextEditCtrl::setTargetandAction();
    // The action is stored in the widget and may run after this control is gone. It holds a weak
    // reference to alive_ and touches the control only while that can still be locked.
    if (ui::TextField *field = Field())
        field->setFocusLostAction([alive = std::weak_ptr(alive_), this](ui::Widget &) {
            if (alive.lock())
                OnLostFocus();
        });
}

const InchMMTextRule &PFInchMMTextEditCtrl::Rule() const {
    // Returned by reference, so it has to be static. Fields with decimals override this together
    // with StepsFromText and TextFromSteps, and the three must agree on the step size.
    static const InchMMTextRule kWhole{};
    return kWhole;
}

std::int32_t PFInchMMTextEditCtrl::StepsFromText(std::string_view text) const {
    return ReadInteger(text);
}

std::string PFInchMMTextEditCtrl::TextFromSteps(std::int32_t value) const {
    return inch_mm::WholeText(value);
}

bool PFInchMMTextEditCtrl::IsNumberValid(std::string_view text) {
    return CheckInchMMText(text, Rule(), minimum_, maximum_, filter_);
}

// Updates the copy in uiText_, the UI data block and the block size together, without touching the
// widget. uiText_ is cut to its buffer and always terminated, and the size is taken from this cut
// copy.
void PFInchMMTextEditCtrl::SetScreenText(std::string_view text) {
    const std::size_t size = text.copy(uiText_, sizeof uiText_ - 1);
    uiText_[size] = '\0';
    if (DataBlock *ui = GetValueFromUIDataBlk())
        ui->setText(text);
    setDataBlkSize(std::uint32_t(controlkit::TextEditCtrl::GetStringLength(uiText_)));
    // Set for empty text as well: that is how InvalidateData comes to test a field whose typed
    // text was refused, instead of skipping it as never filled.
    hasScreenValue_ = true;
}

void PFInchMMTextEditCtrl::ShowScreenText(std::string_view text) {
    ShowText(text);
    SetScreenText(text);
}

// Expects text that has already been checked. The screen value is set before the constraint update
// because the field in the other unit reads it through GetScreenText.
int PFInchMMTextEditCtrl::OnRawKeyUp(const void *text) {
    if (text == nullptr)
        return 0;
    const std::string_view typed(static_cast<const char *>(text));
    SetScreenText(typed);
    if (PFInchMMLittleArrowControl *stepper = GetLittleArrayForNumberEdit()) {
        // Setting the stepper also renews its previous_, so the next arrow click is compared with
        // the typed number.
        const std::int32_t steps = StepsFromText(typed);
        (void)stepper->SetExternalValueToUI(&steps, sizeof steps);
    }
    DoControlUpdateConstrain();
    return 0;
}

bool PFInchMMTextEditCtrl::IsShownField() const {
    const ui::Widget *widget = GetControlPtr();
    return widget != nullptr && !widget->isHidden();
}

// Pulls the value from the field in the other unit, and only while this one is hidden. With "0.50"
// in the inch field, a hidden tab field in millimetres gets 127 steps and shows "12.7". Empty text
// in the other field converts as 0, before any minimum applies.
int PFInchMMTextEditCtrl::Update() {
    if (IsShownField())
        return 0;
    const PFInchMMTextEditCtrl *other = GetTextEditForNumberEdit();
    if (other == nullptr)
        return 0;
    const std::optional<std::int32_t> steps = StepsFromOtherUnit(other->GetScreenText());
    if (!steps)
        return 0;
    std::string text = TextFromSteps(*steps);
    // The text is cut, never padded. Without ini data the maximum length is 0 and the text becomes
    // empty.
    text.resize(std::min<std::size_t>(text.size(), GetEditMaxLength()));
    ShowScreenText(text);
    if (PFInchMMLittleArrowControl *stepper = GetLittleArrayForNumberEdit();
        stepper != nullptr && StepperFollowsOtherUnit())
        stepper->FollowValue(*steps);
    return 0;
}

// The way back from stepper to text: the stepper's value is taken as it stands and is not checked
// against the field's limits. Returns false if the refresh list leads to no stepper.
bool PFInchMMTextEditCtrl::CorrectCtrlUI() {
    const PFInchMMLittleArrowControl *stepper = GetLittleArrayForNumberEdit();
    if (stepper == nullptr)
        return false;
    std::string text = TextFromSteps(stepper->GetShownValue());
    text.resize(std::min<std::size_t>(text.size(), GetEditMaxLength()));
    ShowScreenText(text);
    return true;
}

bool PFInchMMTextEditCtrl::ToValidate() {
    return IsShownField() && GetControlPtr()->isEnabled();
}

// Returns true when the value may stay, in spite of its name. Hidden or disabled fields and fields
// without a screen value are passed over, so a unit not in use cannot hold up the user.
bool PFInchMMTextEditCtrl::InvalidateData() {
    if (ini_ == nullptr || !ToValidate() || !hasScreenValue_)
        return true;
    const std::uint32_t size = GetDataBlkSize();
    // The length is tested apart from the number because empty text reads as 0 and could otherwise
    // pass as a valid value.
    if (size >= ini_->minLength && size <= ini_->maxLength && IsNumberValid(uiText_))
        return true;
    ShowErrMsg();
    return false;
}

// The silent form of InvalidateData: it shows no message and leaves out the length limits.
bool PFInchMMTextEditCtrl::InvalidateDataAndReturnError() {
    if (ini_ == nullptr || !ToValidate() || !hasScreenValue_)
        return true;
    return IsNumberValid(uiText_);
}

void PFInchMMTextEditCtrl::OnLostFocus() {
    (void)Update();
    DoControlUpdateConstrain();
}

std::uint32_t PFInchMMTextEditCtrl::GetEditMaxLength() const {
    return ini_ != nullptr ? ini_->maxLength : 0;
}

namespace {
// Every control of the list accepts its value (the first refusal shows its message).
bool ValidateAll(const BaseControl &owner, ControlList list) {
    // A control without a panel counts as accepted, and so does a tag for which the panel returns
    // no control.
    controlkit::PanelInterface *panel = owner.GetParentPanel();
    if (panel == nullptr)
        return true;
    for (const controlkit::ControlID tag : list)
        if (BaseControl *control = panel->GetPanelControl(tag);
            control != nullptr && !control->InvalidateData())
            return false;
    return true;
}

// Control `position` of the control's refresh list (entry 0), found through its panel.
BaseControl *RefreshListMember(const BaseControl &control, std::size_t position) {
    const controlkit::ConstraintInfo *constraints = control.GetConstraintInfo();
    controlkit::PanelInterface *panel = control.GetParentPanel();
    if (constraints == nullptr || panel == nullptr)
        return nullptr;
    // A position past the end of the list gives null, so callers can ask for partners that are not
    // configured.
    const ControlList list = BaseControl::ListAt(constraints->updateLists, 0);
    return position < list.size() ? panel->GetPanelControl(list[position]) : nullptr;
}
} // namespace

// A text field's list must name its own stepper first and the field in the other unit second. The
// cast gives null if another kind of control stands there, and callers treat that as having no
// partner.
PFInchMMLittleArrowControl *PFInchMMTextEditCtrl::GetLittleArrayForNumberEdit() const {
    return dynamic_cast<PFInchMMLittleArrowControl *>(RefreshListMember(*this, 0));
}

PFInchMMTextEditCtrl *PFInchMMTextEditCtrl::GetTextEditForNumberEdit() const {
    return dynamic_cast<PFInchMMTextEditCtrl *>(RefreshListMember(*this, 1));
}

controlkit::DataBlock *PFInchMMTextEditCtrl::GetValueFromUI() {
    DataBlock *ui = TextEditCtrl::GetValueFromUI();
    if (ui != nullptr && Field() != nullptr)
        hasScreenValue_ = true;
    return ui;
}

bool PFInchMMTextEditCtrl::SetControlValueToUI() {
    const bool shown = TextEditCtrl::SetControlValueToUI();
    if (const DataBlock *data = GetControlBlkPtr())
        SetScreenText(data->text());
    return shown;
}

bool PFInchMMTextEditCtrl::SetExternalValueToUI(const void *value, std::uint32_t size) {
    if (!TextEditCtrl::SetExternalValueToUI(value, size))
        return false;
    // Takes the text back from the widget rather than from value, so the screen value matches what
    // the field really shows.
    if (const ui::TextField *field = Field())
        SetScreenText(field->text());
    return true;
}

// Adds a row only for the field in view while its feature is on, so a pair of fields does not list
// the same setting in both units. The result is 0 with or without a row.
int PFInchMMTextEditCtrl::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                         controlkit::SummaryOrder *order) {
    if (dictionary == nullptr || titleKey_ == nullptr || !summary_.featureOn ||
        !summary_.featureOn() || !IsShownField())
        return 0;
    const DataBlock *data = GetControlBlkPtr();
    const std::string_view text = data != nullptr ? data->text() : std::string_view{};
    const std::string unit = summary_.unitLabel ? summary_.unitLabel() : std::string();
    std::string value = SummaryValue(text);
    // The unit is added to a real value only, so an empty one does not turn into a lone unit.
    if (!value.empty() && !unit.empty())
        value += " " + unit;
    const std::string title = LocalizedString(bundle_, titleKey_);
    (*dictionary)[title] = value;
    if (order != nullptr)
        order->push_back(title);
    return 0;
}

// --- Stepper ------------------------------------------------------------------------------------

void PFInchMMLittleArrowControl::LittleArrowControl(ui::Widget *control,
                                                    const controlkit::StepperIniData *ini,
                                                    const controlkit::ConstraintInfo *constraints,
                                                    const controlkit::AccessInfo *access,
                                                    const char *titleKey,
                                                    ControlList validateList) {
    LittleArrayControl(control, ini, constraints, access, nullptr, titleKey);
    validateList_ = validateList;
    // previous_ is the last accepted value: a refused click returns to it, and it stands in for
    // the shown value while there is no widget.
    previous_ = ini != nullptr ? ini->defaultValue : 0;
}

std::int32_t PFInchMMLittleArrowControl::GetShownValue() const {
    const auto *stepper = ui::widget_cast<ui::Stepper>(GetControlPtr());
    return stepper != nullptr ? stepper->value() : previous_;
}

int PFInchMMLittleArrowControl::GetMinimum() const {
    const auto *stepper = ui::widget_cast<ui::Stepper>(GetControlPtr());
    return stepper != nullptr ? stepper->minimum() : 0;
}

int PFInchMMLittleArrowControl::GetMaximum() const {
    const auto *stepper = ui::widget_cast<ui::Stepper>(GetControlPtr());
    return stepper != nullptr ? stepper->maximum() : 0;
}

bool PFInchMMLittleArrowControl::InvalidateRelateControlData() {
    return ValidateAll(*this, validateList_);
}

// By the time this runs the widget already holds the new value, so a refusal has to put the old
// one back.
void PFInchMMLittleArrowControl::RequestControlAction(ui::Widget &sender) {
    auto *stepper = ui::widget_cast<ui::Stepper>(&sender);
    if (stepper == nullptr)
        return;
    const std::int32_t value = stepper->value();
    // Checked before the new value is used, because accepting it would rewrite the text of the
    // field, and with it an entry that the user still has to correct.
    if (!InvalidateRelateControlData()) {
        stepper->setValue(previous_);
        return;
    }
    // An unchanged value means the click had no effect, for instance at the end of the range, and
    // is answered with a beep. The comparison must come before SetExternalValueToUI, which
    // overwrites previous_.
    if (value >= stepper->minimum() && value <= stepper->maximum() && value != previous_) {
        (void)SetExternalValueToUI(&value, sizeof value);
        (void)UIEventHandler();
        (void)GetValueFromUI();
    } else {
        sender.toolkit().beep();
    }
}

bool PFInchMMLittleArrowControl::SetExternalValueToUI(const void *value, std::uint32_t size) {
    if (!LittleArray::SetExternalValueToUI(value, size))
        return false;
    // Read back from the widget, so previous_ holds what is really shown even if that differs from
    // the value passed in.
    previous_ = GetShownValue();
    return true;
}

void PFInchMMLittleArrowControl::FollowValue(std::int32_t value) {
    (void)SetExternalValueToUI(&value, sizeof value);
}

bool PFInchMMLittleArrowControl::SetControlValueToUI() {
    const bool shown = LittleArray::SetControlValueToUI();
    previous_ = GetShownValue();
    return shown;
}

bool PFInchMMLittleArrowControl::SetDefaultValueToUI() {
    (void)LittleArray::SetDefaultValueToUI();
    // The default is sent through this class's own setter so that previous_ follows it.
    if (const void *value = GetDefaultDataBlk())
        (void)SetExternalValueToUI(value, controlkit::kNumberBlockSize);
    return true;
}

// A stepper's list must name its text field first, the counterpart of the order
// GetLittleArrayForNumberEdit expects.
PFInchMMTextEditCtrl *PFInchMMLittleArrowControl::GetNumberEditFromLittleArrow() const {
    return dynamic_cast<PFInchMMTextEditCtrl *>(RefreshListMember(*this, 0));
}

int PFInchMMLittleArrowControl::DoControlUpdateConstrain() {
    // The field's text has to be corrected before its own update runs, since the other unit
    // converts from that text and would otherwise get the value from before the click.
    if (PFInchMMTextEditCtrl *field = GetNumberEditFromLittleArrow()) {
        (void)field->CorrectCtrlUI();
        // The other unit follows the stepped value too, so both units' tickets agree.
        (void)field->DoControlUpdateConstrain();
    }
    return BaseControl::DoControlUpdateConstrain();
}

// Returns false and changes nothing if there is no data block or no number in the ticket.
// Otherwise the ticket number is converted to steps once, and the data block and the widget get
// the same result.
bool PFInchMMLittleArrowControl::GetValueToPreset() {
    DataBlock *data = GetControlBlkPtr();
    const std::optional<std::int32_t> ticket = ReadTicketNumber();
    if (data == nullptr || !ticket)
        return false;
    const std::int32_t value = ValueFromTicket(*ticket);
    data->setNumber(value);
    (void)SetExternalValueToUI(&value, sizeof value);
    return true;
}

// --- Radio button -------------------------------------------------------------------------------

PFInchMMRadioButton::PFInchMMRadioButton(ui::Widget *control, const controlkit::RadioIniData *ini,
                                         const controlkit::ConstraintInfo *constraints,
                                         const controlkit::AccessInfo *access,
                                         ControlList validateList)
    : RadioButton(control, ini, constraints, access, {}), validateList_(validateList) {}

void PFInchMMRadioButton::ForgetShownState() {
    // -1 is neither of the two states 0 and 1 that UIEventHandler works with.
    if (controlkit::DataBlock *ui = GetValueFromUIDataBlk())
        ui->setNumber(-1);
}

bool PFInchMMRadioButton::ValidateConstrains() {
    return ValidateAll(*this, validateList_);
}

bool PFInchMMRadioButton::UIEventHandler() {
    // Reduced to 0 or 1, with negative numbers counted as 0, because 1 - stored below must give
    // the state of the partner button.
    const int stored = UINumber() > 0 ? 1 : 0;
    if (ShownState() == stored)
        return true;
    // The change goes to the base class only if the listed controls accept their values; otherwise
    // the button is set back to the stored state.
    if (ValidateConstrains())
        return RadioButton::UIEventHandler();
    if (ui::ToggleButton *button = Button())
        button->setState(stored);
    // From this system version on the partner button is set back as well, to the opposite state,
    // so that exactly one of the two stays on.
    if (controlkit::detail::SystemVersion() >= controlkit::kRadioAlwaysUpdateVersion)
        if (RadioButton *other = GetAnotherRadioCtrlFromGroup())
            if (ui::ToggleButton *button = controlkit::ToggleButtonOf(*other))
                button->setState(1 - stored);
    return true;
}

// Returns 0 for inches, 1 for millimetres and -1 when the pair gives no clear answer: a control is
// missing, both are on or both are off. A control without data counts as off.
int UnitDisplayStyle(const controlkit::BaseControl *mm, const controlkit::BaseControl *inch) {
    if (mm == nullptr || inch == nullptr)
        return -1;
    const DataBlock *mmData = const_cast<BaseControl *>(mm)->GetControlBlkPtr();
    const DataBlock *inchData = const_cast<BaseControl *>(inch)->GetControlBlkPtr();
    const int mmValue = mmData != nullptr ? mmData->number() : 0;
    const int inchValue = inchData != nullptr ? inchData->number() : 0;
    if (inchValue == 1 && mmValue == 0)
        return 0;
    if (inchValue == 0 && mmValue == 1)
        return 1;
    return -1;
}

// --- Members of the margin sheets ---------------------------------------------------------------

namespace {
constexpr InchMMTextRule kTenthsRule{true, 1, 0, 10};
constexpr InchMMTextRule kHundredthsInchRule{true, 0, 3, 100};
} // namespace

std::int32_t PFInchMMTenthsTextEditCtrl::StepsFromText(std::string_view text) const {
    // A number too large for the step type becomes 0 here, while CheckInchMMText refuses such text
    // outright.
    return InchMMSteps(text, 10).value_or(0);
}
std::string PFInchMMTenthsTextEditCtrl::TextFromSteps(std::int32_t value) const {
    return inch_mm::TenthsText(value);
}
const InchMMTextRule &PFInchMMTenthsTextEditCtrl::Rule() const {
    return kTenthsRule;
}

std::optional<std::int32_t> TabMMFollow::StepsFromOtherUnit(std::string_view text) const {
    return inch_mm::TabMMFromInchText(text, maximum_);
}
std::optional<std::int32_t> BookletInchesFollow::StepsFromOtherUnit(std::string_view text) const {
    return inch_mm::BookletInchFromMMText(text, minimum_, maximum_);
}

bool PFInchMMUncheckedLittleArrow::SetValueToTicket(platform::PrintSettings *settings,
                                                    bool locked) {
    if (GetControlBlkPtr() == nullptr)
        return false;
    // Calls BaseControl directly and so skips what the stepper classes in between do for this
    // step; only the presence of a data block is tested.
    return BaseControl::SetValueToTicket(settings, locked);
}
bool PFInchMMUncheckedLittleArrow::ConvertToTickectData(TextBuffer &out) {
    const DataBlock *data = GetControlBlkPtr();
    if (data == nullptr)
        return false;
    // Multiplied in 64 bits so that a large number cannot overflow before it is clamped to the
    // 32-bit range.
    const std::int64_t written = std::int64_t(data->number()) * TicketFactor();
    // At most four characters are kept, so results from -999 to 9999 are written whole.
    out.assign(
        std::to_string(std::clamp<std::int64_t>(written, INT32_MIN, INT32_MAX)).substr(0, 4));
    return true;
}

std::int32_t PFTabInchesHundredths::StepsFromText(std::string_view text) const {
    return inch_mm::TabInchStepsFromText(text);
}
std::string PFTabInchesHundredths::TextFromSteps(std::int32_t value) const {
    return inch_mm::HundredthsInchText(value);
}
std::optional<std::int32_t> PFTabInchesHundredths::StepsFromOtherUnit(std::string_view text) const {
    return inch_mm::TabInchFromMMText(text, maximum_);
}
const InchMMTextRule &PFTabInchesHundredths::Rule() const {
    return kHundredthsInchRule;
}

std::optional<std::int32_t> PFBookletMMWhole::StepsFromOtherUnit(std::string_view text) const {
    return inch_mm::BookletMMFromInchText(text, minimum_, maximum_);
}
// Tests the range alone, without the point rules. The text is read as a whole number, so "12.7" is
// judged as 12 and text without a number as 0.
bool PFBookletMMTextEditFormatter::IsNumberValid(std::string_view text) {
    if (brother_ == nullptr)
        return false;
    const std::int32_t value = ReadInteger(text);
    return value >= brother_->GetMinimum() && value <= brother_->GetMaximum();
}

} // namespace qz::features
