/*
 * Keeps trimming lengths in step across text fields and steppers in millimetres and inches, and
 * moves them to and from print tickets. Millimetre values count tenths and inch values hundredths.
 * For lengths the controls store the trim, which is the sheet's base minus the length shown, while
 * the adjustment is stored as it is. The millimetre stepper leads: it writes its trim into the
 * matching field and the inch controls. Checks that span several fields meet in SharedCheckState,
 * where the typed adjustment and the reason for a refusal wait for the next check or message.
 * Cancel puts back copies taken earlier.
 */
#include "pf_trimmer.h"

#include "print_features_pde.h"

#include <base_print_panel.h>
#include <bundle.h>
#include <pde_interfaces.h>
#include <ppd_attr.h>
#include <print_session.h>
#include <print_settings.h>
#include <ui_interface_file.h>
#include <ui_toolkit.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qz::features {

using controlkit::DataBlock;
using controlkit::StepperIniData;
using controlkit::TextIniData;

// Joins two adjacent string literals at compile time, so the argument must itself be a literal.
#define QZ_TRIMMER_TICKET(name) "com.tamsolin.qd.jt.printsettings.pdf.jp." name

namespace {

using namespace trimmer;

// Replaces the first occurrence alone and returns the text unchanged when the mark is absent, so a
// message without "[2]" is harmless.
std::string Replace(std::string text, std::string_view mark, std::string_view with) {
    if (const std::size_t at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), with);
    return text;
}

// Tenths or hundredths with a sign: "-%d.%d", "-%d.%d%d" with the magnitude's digits.
std::string SignedText(std::int32_t value, bool mm) {
    // The sign is printed separately because -5 / 10 is 0 and would lose it: -5 in mm gives
    // "-0.5", and -7 in inches gives "-0.07". The 64-bit magnitude also keeps the lowest 32-bit
    // value from overflowing.
    const std::int64_t magnitude = std::abs(std::int64_t(value));
    char text[40];
    if (mm)
        std::snprintf(text, sizeof text, "%s%lld.%lld", value < 0 ? "-" : "",
                      static_cast<long long>(magnitude / 10),
                      static_cast<long long>(magnitude % 10));
    else
        std::snprintf(text, sizeof text, "%s%lld.%lld%lld", value < 0 ? "-" : "",
                      static_cast<long long>(magnitude / 100),
                      static_cast<long long>(magnitude / 10 % 10),
                      static_cast<long long>(magnitude % 10));
    return text;
}

// Differences between a base and a value are taken in 64 bits and brought back through here, so
// they stop at the limits instead of wrapping.
std::int32_t Clamp32(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

const platform::Bundle *BundleOf(const controlkit::BaseControl &control) {
    auto *panel = dynamic_cast<controlkit::BasePrintPanel *>(control.GetParentPanel());
    return panel != nullptr ? panel->GetPDEBundleRef() : nullptr;
}

// A ticket's integer by atoi rules, saturating; none when absent.
std::optional<std::int32_t> ReadSettingNumber(const platform::PrintSettings *settings,
                                              const char *key) {
    platform::SettingValue value;
    if (platform::PMPrintSettingsGetValue(settings, key, &value) != platform::kPMNoError)
        return std::nullopt;
    // The setting may hold either a number or text. A value of another type counts as absent, just
    // as a missing key does.
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return Clamp32(*number);
    if (const auto *text = std::get_if<std::string>(&value))
        return InchMMSteps(*text, 1);
    return std::nullopt;
}

// The two rules differ in 10 against 100, the same factors StepsFromText uses for mm and inches,
// so the pairs should change together.
constexpr InchMMTextRule kTrimmerMMRule{true, 0, 0, 10, true};
constexpr InchMMTextRule kTrimmerInchRule{true, 0, 0, 100, true};

} // namespace

// --- Text fields --------------------------------------------------------------------------------

PFTrimmerTextEdit::PFTrimmerTextEdit(PFTrimmerSheet *sheet, int quantity, bool mm)
    : sheet_(sheet), quantity_(quantity), mm_(mm) {
    // The adjustments are shared by the fields, so building a height, width or adjustment field
    // clears both units, whichever unit the new field has.
    if (quantity != kCutting) {
        // The typed adjustments start afresh with the three-edge fields.
        SharedCheckState().lastAdjustMM = 0;
        SharedCheckState().lastAdjustInch = 0;
    }
}

PFTrimmerTopLowerMMTextEditCtrl::PFTrimmerTopLowerMMTextEditCtrl(PFTrimmerSheet *sheet, int flag)
    : PFTrimmerTextEdit(sheet, flag, true) {}
KPFTRIMMERTOPLOWERINCHESTEXTEDITCTRL::KPFTRIMMERTOPLOWERINCHESTEXTEDITCTRL(PFTrimmerSheet *sheet,
                                                                           int flag)
    : PFTrimmerTextEdit(sheet, flag, false) {}

std::int32_t PFTrimmerTextEdit::Base() const {
    return BaseOf(sheet_->GetBases(), quantity_, mm_);
}

const InchMMTextRule &PFTrimmerTextEdit::Rule() const {
    return mm_ ? kTrimmerMMRule : kTrimmerInchRule;
}

// Turns screen text into whole steps, so "12.5" is 125 in mm and 1250 in inches. Text that yields
// no number counts as 0.
std::int32_t PFTrimmerTextEdit::StepsFromText(std::string_view text) const {
    return InchMMSteps(text, mm_ ? 10 : 100).value_or(0);
}

std::string PFTrimmerTextEdit::TextFromSteps(std::int32_t value) const {
    return SignedText(value, mm_);
}

// Takes text typed in the other unit and returns this field's steps. The rounded result is then
// fitted to the limits and the default, because rounding alone would not carry those values over
// exactly.
std::optional<std::int32_t> PFTrimmerTextEdit::StepsFromOtherUnit(std::string_view text) const {
    // strtod needs a terminated string, which a view does not promise, hence the copy of at most
    // 255 bytes. Text that is not a number gives 0.
    const double t = std::strtod(std::string(text.substr(0, 255)).c_str(), nullptr);
    const QuantityRange &range = sheet_->RangeOf(quantity_);
    const UnitRange own = mm_ ? range.mm : range.inch;
    const UnitRange other = mm_ ? range.inch : range.mm;
    std::int32_t value = 0;
    std::int32_t otherSteps = 0;
    if (mm_) {
        // Halves are rounded away from zero: 254.5 tenths become 255 and -254.5 become -255. The
        // cast to float comes before the rounding and can decide which way a value near a half
        // goes.
        const double tenths = double(float(t * K * 10));
        value = Clamp32(std::int64_t(std::trunc(tenths < 0 ? tenths - 0.5 : tenths + 0.5)));
        otherSteps = trimmer::Nearest(t * 100);
    } else {
        value = trimmer::Nearest(t * 10 / K2);
        otherSteps = trimmer::Nearest(t * 10);
    }
    // A value at the other unit's limit takes this unit's limit, even if the conversion lands a
    // step inside it. The comparison uses the typed steps of the other unit, not the converted
    // ones.
    if (value < own.minimum || otherSteps == other.minimum)
        value = own.minimum;
    if (value > own.maximum || otherSteps == other.maximum)
        value = own.maximum;
    if (mm_ && quantity_ != kAdjust) {
        // The inch default shows as the mm default exactly.
        const TrimmerQuantityControls *controls = sheet_->ControlsOf(quantity_);
        const PFTrimmerTextEdit *inch = controls != nullptr ? controls->inchField : nullptr;
        const TextIniData *inchIni = inch != nullptr ? inch->GetTextIniData() : nullptr;
        const TextIniData *mmIni = GetTextIniData();
        // Runs after the limits and overrides them. The inch text is compared as a length, base
        // minus default trim, since the ini texts hold trims and the screen shows lengths.
        if (inchIni != nullptr && mmIni != nullptr && inchIni->defaultText != nullptr &&
            mmIni->defaultText != nullptr &&
            otherSteps ==
                BaseOf(sheet_->GetBases(), quantity_, false) - std::atoi(inchIni->defaultText))
            value = Base() - std::atoi(mmIni->defaultText);
    }
    return value;
}

// Checks the height, width and adjustment fields against the paper; a cutting field passes at
// once. A refusal leaves its reason in pending, 1 for the split, 2 for the height and 3 for the
// short side, until ShowTrimmerMessage reads and clears it.
bool PFTrimmerTextEdit::ThreeEdgeChecks(std::int32_t value) {
    if (quantity_ == kCutting)
        return true;
    CheckState &state = SharedCheckState();
    int &pending = mm_ ? state.pendingMM : state.pendingInch;
    if (quantity_ == kHeight) {
        // Half of the trim falls on each of two edges, and the adjustment adds to one and takes
        // from the other. With a base of 2970 and a height of 2700 the split is 135: an adjustment
        // of 50 gives 185 and 85 and passes, while 80 leaves 55 and is refused. The limits work
        // out to 60 to 250 tenths of a mm, or 23 to 98 hundredths of an inch.
        const std::int64_t split = (std::int64_t(Base()) - value) / 2;
        const std::int64_t g =
            std::abs(std::int64_t(mm_ ? state.lastAdjustMM : state.lastAdjustInch));
        const bool refused =
            mm_ ? (split + g > 250 || split - g <= 59) : (split + g >= 99 || split - g <= 22);
        if (refused) {
            pending = 1;
            return false;
        }
        // The smallest height accepted here is 1820 tenths of a mm or 717 hundredths of an inch.
        if (value <= (mm_ ? 1819 : 716)) {
            pending = 2;
            return false;
        }
    }
    const std::int32_t shortSide = mm_ ? sheet_->GetBases().S10 : sheet_->GetBases().SI;
    // Depends on the paper and not on the typed value: a short side below 1940 tenths of a mm or
    // 764 hundredths of an inch refuses any input.
    if (shortSide <= (mm_ ? 1939 : 763)) {
        pending = 3;
        return false;
    }
    return true;
}

// The form and range of the text come first. If they fail, no reason is recorded in pending, so
// that failure by itself calls for the ordinary range message.
bool PFTrimmerTextEdit::IsNumberValid(std::string_view text) {
    if (!CheckInchMMText(text, Rule(), minimum_, maximum_, filter_))
        return false;
    return ThreeEdgeChecks(StepsFromText(text));
}

// Remembers the adjustment as it is typed, before it is stored, because the height check uses this
// copy. The text must be null-terminated; a null pointer leaves the remembered value alone.
int PFTrimmerTextEdit::OnRawKeyUp(const void *text) {
    if (text != nullptr && quantity_ == kAdjust) {
        const std::int32_t steps = StepsFromText(static_cast<const char *>(text));
        (mm_ ? SharedCheckState().lastAdjustMM : SharedCheckState().lastAdjustInch) = steps;
    }
    return PFInchMMTextEditCtrl::OnRawKeyUp(text);
}

// No value and a stored "0" are different answers: the first leaves the field blank and the second
// shows the full base. The const_cast is there for the non-const getter, and the block is just
// read.
std::optional<std::int32_t> PFTrimmerTextEdit::StoredValue() const {
    const DataBlock *data = const_cast<PFTrimmerTextEdit *>(this)->GetControlBlkPtr();
    if (data == nullptr || data->text().empty())
        return std::nullopt;
    return InchMMSteps(data->text(), 1);
}

bool PFTrimmerTextEdit::SetControlValueToUI() {
    const std::optional<std::int32_t> stored = StoredValue();
    if (!stored) {
        ShowScreenText({});
        return true;
    }
    // With a base of 2970 and a stored trim of 270, a mm field shows 2700 tenths as "270.0".
    // SetValueFromUIToControl does the reverse, so the two must change together.
    const std::int64_t shown = quantity_ == kAdjust ? *stored : std::int64_t(Base()) - *stored;
    std::string text = TextFromSteps(Clamp32(shown));
    // Cuts the text to the field's maximum length; the min keeps resize from padding a shorter
    // text.
    text.resize(std::min<std::size_t>(text.size(), GetEditMaxLength()));
    ShowScreenText(text);
    return true;
}

bool PFTrimmerTextEdit::SetValueFromUIToControl() {
    DataBlock *data = GetControlBlkPtr();
    if (data == nullptr)
        return false;
    // Cleared up front, so an empty screen leaves an empty store and still counts as success.
    data->clear();
    if (GetDataBlkSize() == 0 || GetScreenText().empty())
        return true;
    const std::int32_t steps = StepsFromText(GetScreenText());
    const std::int64_t stored = quantity_ == kAdjust ? steps : std::int64_t(Base()) - steps;
    data->setText(std::to_string(Clamp32(stored)));
    return true;
}

// The inch field takes its default from the mm field's, not from its own ini text, so both units
// start from the same length. With an mm base of 2970 and a default trim of 60, the length is 2910
// tenths, and 2910 / 2.54 is about 1145.7 hundredths of an inch before rounding. The adjustment
// starts at 0.
bool PFTrimmerTextEdit::SetDefaultValueToUI() {
    std::int32_t shown = 0;
    if (quantity_ != kAdjust) {
        const TrimmerQuantityControls *controls = sheet_->ControlsOf(quantity_);
        const TextIniData *mmIni = controls != nullptr && controls->mmField != nullptr
                                       ? controls->mmField->GetTextIniData()
                                       : nullptr;
        const std::int32_t mmDefault =
            mmIni != nullptr && mmIni->defaultText != nullptr ? std::atoi(mmIni->defaultText) : 0;
        const std::int32_t mmBase = BaseOf(sheet_->GetBases(), quantity_, true);
        shown =
            mm_ ? mmBase - mmDefault : trimmer::Nearest(double(float(mmBase - mmDefault) / 2.54f));
    }
    std::string text = TextFromSteps(shown);
    text.resize(std::min<std::size_t>(text.size(), GetEditMaxLength()));
    ShowScreenText(text);
    return true;
}

// Reasons 1 and 2 share the message with the height limits, and 3 has its own. Clearing pending
// makes each reason count for one message; with none pending the result is empty and ShowErrMsg
// falls back to the field's range.
std::optional<std::string> PFTrimmerTextEdit::ShowTrimmerMessage(const platform::Bundle &bundle) {
    CheckState &state = SharedCheckState();
    int &pending = mm_ ? state.pendingMM : state.pendingInch;
    std::optional<std::string> message;
    if (pending == 1 || pending == 2) {
        const UnitRange height = mm_ ? sheet_->RangeOf(kHeight).mm : sheet_->RangeOf(kHeight).inch;
        message = Replace(
            Replace(bundle.localizedString("Message67"), "[1]", BoundText(height.minimum, mm_)),
            "[2]", BoundText(height.maximum, mm_));
    } else if (pending == 3) {
        message = bundle.localizedString("Message66");
    }
    pending = 0;
    return message;
}

void PFTrimmerTextEdit::ShowErrMsg() {
    const platform::Bundle *bundle = BundleOf(*this);
    ui::Widget *field = GetControlPtr();
    // Returning here leaves a pending reason in place, because ShowTrimmerMessage has not been
    // called yet.
    if (bundle == nullptr || field == nullptr)
        return;
    const std::string message = ShowTrimmerMessage(*bundle).value_or(
        Replace(Replace(bundle->localizedString("Message51"), "[1]", BoundText(minimum_, mm_)),
                "[2]", BoundText(maximum_, mm_)));
    ui::Alert alert;
    alert.informativeText = message;
    alert.buttons.push_back(bundle->localizedString("Alert OK Btn"));
    (void)field->toolkit().runAlert(alert);
    field->setFocus();
}

// Takes the value in stored form, a trim for lengths and not the length shown. The screen is not
// refreshed.
void PFTrimmerTextEdit::SetCuttingSize(std::int32_t value) {
    if (DataBlock *data = GetControlBlkPtr())
        data->setText(std::to_string(value));
}

// Copies at most 255 bytes of the stored text. An empty or absent store gives an empty copy, which
// restoreCtrlValue turns back into an empty store.
void PFTrimmerTextEdit::setCancelRestoreValue() {
    const DataBlock *data = GetControlBlkPtr();
    cancelCopy_ = data != nullptr ? std::string(data->text().substr(0, 255)) : std::string();
}

// Puts back the stored value but does not redraw the field.
void PFTrimmerTextEdit::restoreCtrlValue() {
    if (DataBlock *data = GetControlBlkPtr()) {
        data->clear();
        if (!cancelCopy_.empty())
            data->setText(cancelCopy_);
    }
}

// A null ini keeps the current one, while the range is replaced either way. Both are in place
// before the format is set up again.
void PFTrimmerTextEdit::ReInitializewithIniData(const TextIniData *ini, UnitRange range) {
    if (ini != nullptr)
        ini_ = ini;
    SetValueRange(range.minimum, range.maximum);
    (void)InitializeCtrlFormat();
}

// Needs ini_ to be set, since the maximum length comes from it.
std::shared_ptr<PFInchMMTextEditFormatter> PFTrimmerTextEdit::MakeFormatter() {
    if (mm_)
        return std::make_shared<PFTrimmerMMTextEditFormatter>(filter_, ini_->maxLength, this);
    return std::make_shared<PFTrimmerInchTextEditFormatter>(filter_, ini_->maxLength, this);
}

// The adjustment is given without its sign, so a stored -25 in mm reads "2.5". Lengths are turned
// back from the trim, as on screen.
std::string PFTrimmerTextEdit::SummaryValue(std::string_view stored) const {
    if (stored.empty())
        return {};
    const std::int32_t value = InchMMSteps(stored, 1).value_or(0);
    if (quantity_ == kAdjust)
        return SignedText(Clamp32(std::abs(std::int64_t(value))), mm_);
    return SignedText(Clamp32(std::int64_t(Base()) - value), mm_);
}

// --- Steppers -----------------------------------------------------------------------------------

PFTrimmerLittleArrow::PFTrimmerLittleArrow(PFTrimmerSheet *sheet, int quantity, bool mm)
    : sheet_(sheet), quantity_(quantity), mm_(mm) {}

std::int32_t PFTrimmerLittleArrow::Base() const {
    return BaseOf(sheet_->GetBases(), quantity_, mm_);
}

// Converts the shown length into a trim on the way out, so 2700 shown on a base of 2970 gives 270.
// Without a widget the block is returned as it stands.
controlkit::DataBlock *PFTrimmerLittleArrow::GetValueFromUI() {
    DataBlock *ui = GetValueFromUIDataBlk();
    if (ui != nullptr && GetControlPtr() != nullptr) {
        const std::int32_t shown = GetShownValue();
        ui->setNumber(quantity_ == kAdjust ? shown : Clamp32(std::int64_t(Base()) - shown));
    }
    return ui;
}

bool PFTrimmerLittleArrow::SetControlValueToUI() {
    const std::int64_t stored = DataNumber();
    std::int64_t shown = quantity_ == kAdjust ? stored : std::int64_t(Base()) - stored;
    const int low = GetMinimum();
    const int high = GetMaximum();
    // std::clamp is undefined when the lower bound exceeds the upper one, so an inverted range is
    // skipped. The limits apply to the shown length, not to the trim.
    if (low <= high)
        shown = std::clamp<std::int64_t>(shown, low, high);
    FollowValue(Clamp32(shown));
    return true;
}

// The base class sets its default first and the computed length then replaces it. The formula
// matches the text field's, so a change to one belongs in the other.
bool PFTrimmerLittleArrow::SetDefaultValueToUI() {
    (void)LittleArray::SetDefaultValueToUI();
    std::int32_t shown = 0;
    if (quantity_ != kAdjust) {
        const std::int32_t mmDefault = sheet_->MMStepperDefault(quantity_);
        const std::int32_t mmBase = BaseOf(sheet_->GetBases(), quantity_, true);
        shown =
            mm_ ? mmBase - mmDefault : trimmer::Nearest(double(float(mmBase - mmDefault) / 2.54f));
    }
    FollowValue(shown);
    return true;
}

int PFTrimmerLittleArrow::DoControlUpdateConstrain() {
    const int result = PFInchMMLittleArrowControl::DoControlUpdateConstrain();
    // Read after the base class has handled the step. The mm stepper alone passes its value on, so
    // an inch step does not overwrite the mm values from here.
    if (mm_) {
        const std::int32_t shown = GetShownValue();
        UpdatePresetCuttingSize(quantity_ == kAdjust ? shown
                                                     : Clamp32(std::int64_t(Base()) - shown));
    }
    return result;
}

// Spreads a trim in tenths of a mm to the controls of the same quantity: the mm field takes it as
// it is, and the inch stepper and field take it in hundredths of an inch. The adjustment stops
// after the mm field. Only stored values change, not the screen.
void PFTrimmerLittleArrow::UpdatePresetCuttingSize(std::int32_t trim) {
    const TrimmerQuantityControls *controls = sheet_->ControlsOf(quantity_);
    if (controls == nullptr)
        return;
    if (controls->mmField != nullptr)
        controls->mmField->SetCuttingSize(trim);
    if (quantity_ == kAdjust)
        return;
    const std::int32_t inch = trimmer::Nearest(double(trim) / K2);
    if (controls->inchStepper != nullptr)
        controls->inchStepper->SetCuttingSize(inch);
    if (controls->inchField != nullptr)
        controls->inchField->SetCuttingSize(inch);
}

void PFTrimmerLittleArrow::SetCuttingSize(std::int32_t value) {
    if (DataBlock *data = GetControlBlkPtr())
        data->setNumber(value);
}

void PFTrimmerLittleArrow::setCancelRestoreValue() {
    cancelCopy_ = DataNumber();
}

void PFTrimmerLittleArrow::restoreCtrlValue() {
    SetCuttingSize(cancelCopy_);
}

void PFTrimmerLittleArrow::ReInitializeWithIniData(const StepperIniData *ini) {
    if (ini != nullptr)
        SetRange(ini->minimum, ini->maximum);
}

// Gives the mm trim for the ticket. When the inch radio's stored number is 1 and the inch field
// still holds its default, the mm default is returned exactly, because rounding would shift it: 24
// hundredths of an inch are 60.96 tenths of a mm, which cannot stand for a default of 60. If a
// needed control is absent, the stored trim is used.
std::int32_t PFTrimmerLittleArrow::TicketValue() const {
    const std::int32_t stored = DataNumber();
    const TrimmerQuantityControls *controls = sheet_->ControlsOf(quantity_);
    const PFInchMMRadioButton *inchRadio = sheet_->GetInchRadioBtn();
    if (controls == nullptr || controls->inchField == nullptr || inchRadio == nullptr)
        return stored;
    const DataBlock *radio = const_cast<PFInchMMRadioButton *>(inchRadio)->GetControlBlkPtr();
    const TextIniData *inchIni = controls->inchField->GetTextIniData();
    const std::optional<std::int32_t> inch = controls->inchField->StoredValue();
    if (radio != nullptr && radio->number() == 1 && inchIni != nullptr &&
        inchIni->defaultText != nullptr && inch && *inch == std::atoi(inchIni->defaultText))
        return sheet_->MMStepperDefault(quantity_);
    return stored;
}

bool PFTrimmerLittleArrow::SetValueToTicket(platform::PrintSettings *settings, bool locked) {
    if (!mm_)
        return LittleArray::SetValueToTicket(settings, locked);
    if (GetControlBlkPtr() == nullptr)
        return false;
    // The three-edge values are written while the trimmer list stands at 3. Otherwise nothing is
    // written, which still counts as success.
    if (quantity_ != kCutting) {
        PrintFeaturesPDE *pane = sheet_->GetPane();
        if (pane == nullptr || pane->getTrimmerListValue() != 3)
            return true;
    }
    const std::int32_t v = TicketValue();
    // A cutting stepper writes two tickets: the trim here, at most five characters or empty when
    // the output is null, and the resulting length in the default case below. The first result is
    // dropped, so the return value speaks for the second.
    if (quantity_ == kCutting) {
        const std::string text =
            IsOutputNullToTicket() ? std::string() : std::to_string(v).substr(0, 5);
        (void)SetCStringToTicket(settings, text, QZ_TRIMMER_TICKET("TrimmerMMShiftTicket"), locked);
    }
    // Must stay ahead of reading the bases, which the lengths below are computed from.
    sheet_->GetTrimmerPaperSize();
    const Bases &bases = sheet_->GetBases();
    // Height is taken from S10, width and cutting length from H. With H at 2970 and a trim of 270
    // the ticket gets "2700". The adjustment goes out as it is.
    switch (quantity_) {
    case kHeight:
        return SetCStringToTicket(settings, std::to_string(std::int64_t(bases.S10) - v),
                                  QZ_TRIMMER_TICKET("TrimmerHeightMMSizeTicket"), locked);
    case kWidth:
        return SetCStringToTicket(settings, std::to_string(std::int64_t(bases.H) - v),
                                  QZ_TRIMMER_TICKET("TrimmerWidthMMSizeTicket"), locked);
    case kAdjust:
        return SetCStringToTicket(settings, std::to_string(v),
                                  QZ_TRIMMER_TICKET("TrimmerAdjustMMSizeTicket"), locked);
    default:
        return SetCStringToTicket(settings, std::to_string(std::int64_t(bases.H) - v),
                                  QZ_TRIMMER_TICKET("TrimmerMMCuttingSizeTicket"), locked);
    }
}

// An inch stepper takes its own ticket and stops there. An mm stepper also passes the trim on to
// its related controls, so it sets the inch values as well. A missing ticket makes a length fail
// without changing anything, while a missing adjustment counts as 0.
bool PFTrimmerLittleArrow::GetValueToPreset() {
    DataBlock *data = GetControlBlkPtr();
    controlkit::PanelInterface *panel = GetParentPanel();
    if (data == nullptr || panel == nullptr)
        return false;
    platform::PrintSettings *settings = panel->GetCurrentPMPrintSettings();
    if (!mm_) {
        const std::optional<std::int32_t> value =
            ReadSettingNumber(settings, QZ_TRIMMER_TICKET("TrimmerInchesShiftTicket"));
        if (!value)
            return false;
        data->setNumber(*value);
        return true;
    }
    // The adjustment reads back its own amount; the lengths start from the trimmer sheet's trim.
    const std::optional<std::int32_t> trim =
        quantity_ == kAdjust
            ? ReadSettingNumber(settings, QZ_TRIMMER_TICKET("TrimmerAdjustMMSizeTicket"))
                  .value_or(0)
            : ReadSettingNumber(settings, QZ_TRIMMER_TICKET("TrimmerMMShiftTicket"));
    if (!trim)
        return false;
    data->setNumber(*trim);
    // The stepper follows the length shown, so the trim is subtracted from the base first. For the
    // adjustment the stored number is set but the stepper is not moved.
    if (quantity_ != kAdjust)
        FollowValue(Clamp32(std::int64_t(Base()) - *trim));
    UpdatePresetCuttingSize(*trim);
    return true;
}

// --- Labels and Cancel --------------------------------------------------------------------------

PFTrimmerRangeLabel::PFTrimmerRangeLabel(ui::Widget *control, std::string titleKey,
                                         PFTrimmerSheet *sheet, int quantity, int unitFlag)
    : titleKey_(std::move(titleKey)), sheet_(sheet), quantity_(quantity), unitFlag_(unitFlag) {
    // Uses the member, because the parameter has already been moved from. The member also keeps
    // the key's text alive for InitializeTitle.
    CreateControl(control, nullptr, nullptr, nullptr, nullptr, nullptr, titleKey_.c_str());
}

// The title is filled in after the base class has initialized, so the text with its limits is the
// one left on screen. The result is the base class's.
bool PFTrimmerRangeLabel::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    const bool result = StaticTextEditControl::InitializeCtrl(bundle, ppd);
    (void)InitializeTitle(bundle);
    return result;
}

// Flag 1 puts the mm limits into the text and 0 the inch limits; other flags leave it as
// localized. It starts from the key each time, so it can run again after the ranges change.
bool PFTrimmerRangeLabel::InitializeTitle(const platform::Bundle *bundle) {
    if (bundle == nullptr)
        return false;
    std::string text = bundle->localizedString(titleKey_);
    if (unitFlag_ == 0 || unitFlag_ == 1) {
        const QuantityRange &range = sheet_->RangeOf(quantity_);
        const UnitRange unit = unitFlag_ == 1 ? range.mm : range.inch;
        const bool mm = unitFlag_ == 1;
        text = Replace(std::move(text), "[1]",
                       BoundText(unit.minimum, mm) + " - " + BoundText(unit.maximum, mm));
    }
    return SetExternalValueToUI(text.c_str(), 0);
}

// The sheet's own Cancel runs first and the saved values are restored after it, so they have the
// last word. The outcome is kept in lastResult_, while the handler itself returns true either way.
bool PFTrimmerCancelButton::UIEventHandler() {
    lastResult_ = sheet_->CancelFromButton(resetTags_);
    sheet_->RestoreCancelValues();
    return true;
}

} // namespace qz::features
