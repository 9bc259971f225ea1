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

using controlkit::AccessInfo;
using controlkit::ConstraintInfo;
using controlkit::ControlID;
using controlkit::DataBlock;
using controlkit::RadioIniData;
using controlkit::StepperIniData;
using controlkit::TextEditFilterData;
using controlkit::TextIniData;

#define QZ_TRIMMER_TICKET(name) "com.tamsolin.qd.jt.printsettings.pdf.jp." name

namespace trimmer {

namespace {

// 25.4 and 2.54 in single precision, used in double-precision arithmetic.
constexpr double K = double(25.4f);
constexpr double K2 = double(2.54f);

std::int32_t Nearest(double value) {
    if (!(value > double(INT32_MIN) && value < double(INT32_MAX)))
        return value > 0 ? INT32_MAX : INT32_MIN;
    return std::int32_t(std::nearbyint(value));
}

struct TableRow {
    double found;
    double base;
};
// Long side: the trimmer sheet's table; the three-edge sheet's has the same rows.
constexpr TableRow PFTrimmerAdjustInfo[] = {{1190.5, 1190.5}, {842, 1190.5}, {595, 842},
                                            {1032, 1032},     {728.5, 1032}, {792, 1224},
                                            {1224, 1224},     {612, 792}};
constexpr const auto &PFTrimmerAdjustLengthInfo = PFTrimmerAdjustInfo;
// Short side, three-edge sheet.
constexpr TableRow PFTrimmerAdjusWidthtInfo[] = {{842, 842},     {595.3, 842}, {420, 595.3},
                                                 {728.5, 728.5}, {516, 728.5}, {612, 792},
                                                 {792, 792},     {396, 612}};

std::string Fixed(ppd_file_t *ppd, std::string_view keyword) {
    FixedText<256> fixed;
    FixPPDKeywordAccordingToType(ppd, keyword, fixed);
    return fixed.str();
}

ppd_choice_t *Marked(ppd_file_t *ppd, std::string_view keyword) {
    return ppd != nullptr ? ppdFindMarkedChoice(ppd, Fixed(ppd, keyword).c_str()) : nullptr;
}

bool RegionIsInch(ppd_file_t *ppd) {
    const ppd_choice_t *region = Marked(ppd, "QZRegionalPaperSetting");
    return region != nullptr && std::string_view(region->choice) == "Inch";
}

double FromTable(std::span<const TableRow> rows, double length, double fallback) {
    for (const TableRow &row : rows)
        if (std::fabs(length - row.found) <= 0.5)
            return row.base;
    return fallback;
}

// The page size record of a "PageSize" choice: its width and length (the record's edges sum
// to the paper only when the margins are symmetric).
bool PageSizeOf(ppd_file_t *ppd, const char *name, double &width, double &height) {
    ppd_size_t *size = ppd != nullptr ? ppdPageSize(ppd, name) : nullptr;
    if (size == nullptr)
        return false;
    width = size->width;
    height = size->length;
    return true;
}

// "Custom.WxH": the characters from position 7 to the first "x" (any case), and after it.
void SizeFromMappingName(const platform::PrintSettings *settings, double &width, double &height) {
    width = 0;
    height = 0;
    const std::string *name = settings != nullptr
                                  ? settings->text("com.apple.print.PageToPaperMappingMediaName")
                                  : nullptr;
    if (name == nullptr || name->size() <= 7)
        return;
    const std::string_view rest = std::string_view(*name).substr(7);
    const std::size_t x = rest.find_first_of("xX");
    if (x == std::string_view::npos)
        return;
    width = std::strtod(std::string(rest.substr(0, x)).c_str(), nullptr);
    height = std::strtod(std::string(rest.substr(x + 1)).c_str(), nullptr);
    if (!std::isfinite(width) || !std::isfinite(height)) {
        width = 0;
        height = 0;
    }
}

} // namespace

Bases BasesOf(const PaperLengths &lengths) {
    return Bases{Nearest(lengths.longSide / 72 * K * 0.5 * 10),
                 Nearest(lengths.longSide / 72 * 0.5 * 100),
                 Nearest(lengths.shortSide / 72 * K * 10), Nearest(lengths.shortSide / 72 * 100)};
}

std::int32_t BaseOf(const Bases &bases, int quantity, bool mm) {
    switch (quantity) {
    case kHeight:
        return mm ? bases.S10 : bases.SI;
    case kAdjust:
        return 0;
    default:
        return mm ? bases.H : bases.HI;
    }
}

QuantityRange CuttingRange(double longSide) {
    const double a = longSide / 72 * K * 0.5;
    return {{Nearest((a - 20) * 10), Nearest((a - 2) * 10)},
            {Nearest((a - 20) / K * 100), Nearest((a - 2) / K * 100)}};
}

QuantityRange HeightRange(double shortSide) {
    const double s = shortSide / 72 * K;
    QuantityRange range{{Nearest((s - 50) * 10), Nearest((s - 12) * 10)},
                        {Nearest((s - 50) / K * 100), Nearest((s - 12) / K * 100)}};
    if (range.mm.minimum <= 1819)
        range.mm.minimum = 1820;
    if (range.inch.minimum <= 716)
        range.inch.minimum = 717;
    return range;
}

QuantityRange AdjustRange() {
    return {{-20, 20}, {-8, 8}};
}

int GetBookletSelection(std::string_view keyword) {
    for (std::string_view plain : {"None", "SigTray3", "SigTray4", "SigTray6"})
        if (keyword == plain)
            return 2;
    for (std::string_view size : {"A3", "A4", "B4", "LT", "DL", "Letter", "Tabloid"})
        if (keyword == size)
            return 1;
    return 0;
}

double AdjustTrimmerBaseLength(ppd_file_t *ppd, double length) {
    return FromTable(PFTrimmerAdjustLengthInfo, length, RegionIsInch(ppd) ? 1224 : 1190.5);
}

double AdjustTrimmerBaseWidth(ppd_file_t *ppd, double length) {
    return FromTable(PFTrimmerAdjusWidthtInfo, length, RegionIsInch(ppd) ? 792 : 842);
}

bool GetPaperSizeFromDestinationPaperSize(const PrintSource &source, double &width,
                                          double &height) {
    width = 0;
    height = 0;
    const ppd_choice_t *page = Marked(source.ppd, "PageSize");
    if (page == nullptr)
        return false;
    ppd_size_t *size = ppdPageSize(source.ppd, page->choice);
    if (size == nullptr)
        return true;
    if (std::string_view(size->name) == "Custom") {
        SizeFromMappingName(source.settings, width, height);
        return true;
    }
    width = size->width;
    height = size->length;
    return true;
}

void GetPaperSizeFromPrintDialogPaperSize(const PrintSource &source, double &width,
                                          double &height) {
    width = 0;
    height = 0;
    platform::PMRect paper;
    if (platform::PMGetUnadjustedPaperRect(source.pageFormat, &paper) != platform::kPMNoError)
        return;
    height = std::min(paper.bottom - paper.top, 1383.3);
    width = std::min(paper.right - paper.left, 935.44);
}

void GetPaperSizeWhenPrintDefaultOrFromTrayX(const PrintSource &source, double &width,
                                             double &height) {
    if (!GetPaperSizeFromDestinationPaperSize(source, width, height))
        GetPaperSizeFromPrintDialogPaperSize(source, width, height);
}

void FindTrimmerPaperLengths(const PrintSource &source, bool threeEdge, PaperLengths &lengths) {
    const ppd_choice_t *signature = Marked(source.ppd, "QZSignature");
    if (signature == nullptr)
        return;
    double width = 0;
    double height = 0;
    const ppd_choice_t *sigSize = Marked(source.ppd, "QZSigSize");
    if (std::string_view(signature->choice) == "None") {
        GetPaperSizeWhenPrintDefaultOrFromTrayX(source, width, height);
    } else if (sigSize != nullptr && GetBookletSelection(sigSize->choice) == 1) {
        std::string name = sigSize->choice;
        if (name == "DL")
            name = "Tabloid";
        else if (name == "LT")
            name = "Letter";
        if (!PageSizeOf(source.ppd, Fixed(source.ppd, name).c_str(), width, height) ||
            ppdFindOption(source.ppd, "PageSize") == nullptr ||
            ppdFindChoice(ppdFindOption(source.ppd, "PageSize"), name.c_str()) == nullptr) {
            width = 0;
            height = 0;
        }
    } else {
        GetPaperSizeWhenPrintDefaultOrFromTrayX(source, width, height);
        if (sigSize != nullptr && std::string_view(sigSize->choice) == "None") {
            const double longer = AdjustTrimmerBaseLength(source.ppd, std::max(width, height));
            const double shorter = std::min(width, height);
            width = threeEdge ? AdjustTrimmerBaseWidth(source.ppd, shorter) : shorter;
            height = longer;
        }
    }
    lengths.longSide = std::max(width, height);
    lengths.shortSide = std::min(width, height);
}

CheckState &SharedCheckState() {
    static CheckState state;
    return state;
}

std::string BoundText(std::int32_t value, bool mm) {
    const int digits = int(std::to_string(std::abs(std::int64_t(value))).size());
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", digits + 1, mm ? 1 : 2,
                  double(value) / (mm ? 10.0 : 100.0));
    return text;
}

} // namespace trimmer

namespace {

using namespace trimmer;

std::string Replace(std::string text, std::string_view mark, std::string_view with) {
    if (const std::size_t at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), with);
    return text;
}

// Tenths or hundredths with a sign: "-%d.%d", "-%d.%d%d" with the magnitude's digits.
std::string SignedText(std::int32_t value, bool mm) {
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
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return Clamp32(*number);
    if (const auto *text = std::get_if<std::string>(&value))
        return InchMMSteps(*text, 1);
    return std::nullopt;
}

constexpr InchMMTextRule kTrimmerMMRule{true, 0, 0, 10, true};
constexpr InchMMTextRule kTrimmerInchRule{true, 0, 0, 100, true};

} // namespace

// --- Text fields --------------------------------------------------------------------------------

PFTrimmerTextEdit::PFTrimmerTextEdit(PFTrimmerSheet *sheet, int quantity, bool mm)
    : sheet_(sheet), quantity_(quantity), mm_(mm) {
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

std::int32_t PFTrimmerTextEdit::StepsFromText(std::string_view text) const {
    return InchMMSteps(text, mm_ ? 10 : 100).value_or(0);
}

std::string PFTrimmerTextEdit::TextFromSteps(std::int32_t value) const {
    return SignedText(value, mm_);
}

std::optional<std::int32_t> PFTrimmerTextEdit::StepsFromOtherUnit(std::string_view text) const {
    const double t = std::strtod(std::string(text.substr(0, 255)).c_str(), nullptr);
    const QuantityRange &range = sheet_->RangeOf(quantity_);
    const UnitRange own = mm_ ? range.mm : range.inch;
    const UnitRange other = mm_ ? range.inch : range.mm;
    std::int32_t value = 0;
    std::int32_t otherSteps = 0;
    if (mm_) {
        const double tenths = double(float(t * K * 10));
        value = Clamp32(std::int64_t(std::trunc(tenths < 0 ? tenths - 0.5 : tenths + 0.5)));
        otherSteps = trimmer::Nearest(t * 100);
    } else {
        value = trimmer::Nearest(t * 10 / K2);
        otherSteps = trimmer::Nearest(t * 10);
    }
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
        if (inchIni != nullptr && mmIni != nullptr && inchIni->defaultText != nullptr &&
            mmIni->defaultText != nullptr &&
            otherSteps ==
                BaseOf(sheet_->GetBases(), quantity_, false) - std::atoi(inchIni->defaultText))
            value = Base() - std::atoi(mmIni->defaultText);
    }
    return value;
}

bool PFTrimmerTextEdit::ThreeEdgeChecks(std::int32_t value) {
    if (quantity_ == kCutting)
        return true;
    CheckState &state = SharedCheckState();
    int &pending = mm_ ? state.pendingMM : state.pendingInch;
    if (quantity_ == kHeight) {
        const std::int64_t split = (std::int64_t(Base()) - value) / 2;
        const std::int64_t g =
            std::abs(std::int64_t(mm_ ? state.lastAdjustMM : state.lastAdjustInch));
        const bool refused =
            mm_ ? (split + g > 250 || split - g <= 59) : (split + g >= 99 || split - g <= 22);
        if (refused) {
            pending = 1;
            return false;
        }
        if (value <= (mm_ ? 1819 : 716)) {
            pending = 2;
            return false;
        }
    }
    const std::int32_t shortSide = mm_ ? sheet_->GetBases().S10 : sheet_->GetBases().SI;
    if (shortSide <= (mm_ ? 1939 : 763)) {
        pending = 3;
        return false;
    }
    return true;
}

bool PFTrimmerTextEdit::IsNumberValid(std::string_view text) {
    if (!CheckInchMMText(text, Rule(), minimum_, maximum_, filter_))
        return false;
    return ThreeEdgeChecks(StepsFromText(text));
}

int PFTrimmerTextEdit::OnRawKeyUp(const void *text) {
    if (text != nullptr && quantity_ == kAdjust) {
        const std::int32_t steps = StepsFromText(static_cast<const char *>(text));
        (mm_ ? SharedCheckState().lastAdjustMM : SharedCheckState().lastAdjustInch) = steps;
    }
    return PFInchMMTextEditCtrl::OnRawKeyUp(text);
}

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
    const std::int64_t shown = quantity_ == kAdjust ? *stored : std::int64_t(Base()) - *stored;
    std::string text = TextFromSteps(Clamp32(shown));
    text.resize(std::min<std::size_t>(text.size(), GetEditMaxLength()));
    ShowScreenText(text);
    return true;
}

bool PFTrimmerTextEdit::SetValueFromUIToControl() {
    DataBlock *data = GetControlBlkPtr();
    if (data == nullptr)
        return false;
    data->clear();
    if (GetDataBlkSize() == 0 || GetScreenText().empty())
        return true;
    const std::int32_t steps = StepsFromText(GetScreenText());
    const std::int64_t stored = quantity_ == kAdjust ? steps : std::int64_t(Base()) - steps;
    data->setText(std::to_string(Clamp32(stored)));
    return true;
}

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

void PFTrimmerTextEdit::SetCuttingSize(std::int32_t value) {
    if (DataBlock *data = GetControlBlkPtr())
        data->setText(std::to_string(value));
}

void PFTrimmerTextEdit::setCancelRestoreValue() {
    const DataBlock *data = GetControlBlkPtr();
    cancelCopy_ = data != nullptr ? std::string(data->text().substr(0, 255)) : std::string();
}

void PFTrimmerTextEdit::restoreCtrlValue() {
    if (DataBlock *data = GetControlBlkPtr()) {
        data->clear();
        if (!cancelCopy_.empty())
            data->setText(cancelCopy_);
    }
}

void PFTrimmerTextEdit::ReInitializewithIniData(const TextIniData *ini, UnitRange range) {
    if (ini != nullptr)
        ini_ = ini;
    SetValueRange(range.minimum, range.maximum);
    (void)InitializeCtrlFormat();
}

std::shared_ptr<PFInchMMTextEditFormatter> PFTrimmerTextEdit::MakeFormatter() {
    if (mm_)
        return std::make_shared<PFTrimmerMMTextEditFormatter>(filter_, ini_->maxLength, this);
    return std::make_shared<PFTrimmerInchTextEditFormatter>(filter_, ini_->maxLength, this);
}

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
    if (low <= high)
        shown = std::clamp<std::int64_t>(shown, low, high);
    FollowValue(Clamp32(shown));
    return true;
}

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
    if (mm_) {
        const std::int32_t shown = GetShownValue();
        UpdatePresetCuttingSize(quantity_ == kAdjust ? shown
                                                     : Clamp32(std::int64_t(Base()) - shown));
    }
    return result;
}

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
    if (quantity_ != kCutting) {
        PrintFeaturesPDE *pane = sheet_->GetPane();
        if (pane == nullptr || pane->getTrimmerListValue() != 3)
            return true;
    }
    const std::int32_t v = TicketValue();
    if (quantity_ == kCutting) {
        const std::string text =
            IsOutputNullToTicket() ? std::string() : std::to_string(v).substr(0, 5);
        (void)SetCStringToTicket(settings, text, QZ_TRIMMER_TICKET("TrimmerMMShiftTicket"), locked);
    }
    sheet_->GetTrimmerPaperSize();
    const Bases &bases = sheet_->GetBases();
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
    if (quantity_ != kAdjust)
        FollowValue(Clamp32(std::int64_t(Base()) - *trim));
    UpdatePresetCuttingSize(*trim);
    return true;
}

// --- Labels and Cancel --------------------------------------------------------------------------

PFTrimmerRangeLabel::PFTrimmerRangeLabel(ui::Widget *control, std::string titleKey,
                                         PFTrimmerSheet *sheet, int quantity, int unitFlag)
    : titleKey_(std::move(titleKey)), sheet_(sheet), quantity_(quantity), unitFlag_(unitFlag) {
    CreateControl(control, nullptr, nullptr, nullptr, nullptr, nullptr, titleKey_.c_str());
}

bool PFTrimmerRangeLabel::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    const bool result = StaticTextEditControl::InitializeCtrl(bundle, ppd);
    (void)InitializeTitle(bundle);
    return result;
}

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

bool PFTrimmerCancelButton::UIEventHandler() {
    lastResult_ = sheet_->CancelFromButton(resetTags_);
    sheet_->RestoreCancelValues();
    return true;
}

// --- Sheets -------------------------------------------------------------------------------------

namespace {

constexpr TextEditFilterData TrimmerFilter(bool minus) {
    TextEditFilterData filter;
    int n = 0;
    if (minus) {
        filter.charRanges.ranges[n][0] = '-';
        filter.charRanges.ranges[n++][1] = '.';
    } else {
        filter.charRanges.ranges[n][0] = '.';
        filter.charRanges.ranges[n++][1] = '.';
    }
    filter.charRanges.ranges[n][0] = '0';
    filter.charRanges.ranges[n++][1] = '9';
    filter.charRanges.count = n;
    filter.byteRanges = filter.charRanges;
    filter.messageKey = "Message51";
    return filter;
}

// "-" and "." are neighbours ('-' 0x2D, '.' 0x2E), so one range holds both.
const TextEditFilterData kTrimmerFilter = TrimmerFilter(false);
const TextEditFilterData kAdjustFilter = TrimmerFilter(true);

constexpr AccessInfo TextAccess(const char *ticket) {
    return AccessInfo{controlkit::kValueTypeText, controlkit::kValueTypeText, ticket, nullptr};
}
constexpr AccessInfo NumberAccess(const char *ticket) {
    return AccessInfo{controlkit::kValueTypeNumber, controlkit::kValueTypeNumber, ticket, nullptr};
}
const AccessInfo kMMTextAccess = TextAccess(QZ_TRIMMER_TICKET("TrimmerMMTextEditTicket"));
const AccessInfo kInchTextAccess = TextAccess(QZ_TRIMMER_TICKET("TrimmerInchesTextEditTicket"));
const AccessInfo kMMStepAccess = NumberAccess(QZ_TRIMMER_TICKET("TrimmerMMShiftTicket"));
const AccessInfo kInchStepAccess = NumberAccess(QZ_TRIMMER_TICKET("TrimmerInchesShiftTicket"));
const AccessInfo kMMRadioAccess = NumberAccess(QZ_TRIMMER_TICKET("TrimmerMMRadioTicket"));
const AccessInfo kInchRadioAccess = NumberAccess(QZ_TRIMMER_TICKET("TrimmerInchesRadioTicket"));
const RadioIniData kMMRadioIni{0, 1, 1, "Trimmer MM Radio Button Title",
                               "Trimmer Summary for MM Radio Button Title"};
const RadioIniData kInchRadioIni{0, 0, 0, "Trimmer Inches Radio Button Title",
                                 "Trimmer Summary for Inches Radio Button Title"};

// The static description records of a quantity (the sheets work on copies).
struct QuantityRecord {
    const char *mmDefault;
    const char *inchDefault;
    std::uint32_t inchMaxLength;
};
QuantityRecord RecordOf(int quantity) {
    switch (quantity) {
    case kHeight:
        return {"180", "70", 5};
    case kAdjust:
        return {"0", "0", 5};
    default:
        return {"80", "31", 4};
    }
}

TrimmerQuantityRecords StaticRecords(int quantity) {
    const QuantityRecord r = RecordOf(quantity);
    TrimmerQuantityRecords records;
    records.m_TrimmerMMIniData = TextIniData{"0.0", r.mmDefault, 1, 5};
    records.m_TrimmerInchIniData = TextIniData{"0.00", r.inchDefault, 1, r.inchMaxLength};
    records.range = {{0, 9999}, {0, 99}};
    records.m_TrimmerLittleArrowMMIniData =
        StepperIniData{0, std::atoi(r.mmDefault), 0, 0, 9999, 1};
    records.m_TrimmerLittleArrowInchIniData =
        StepperIniData{0, std::atoi(r.inchDefault), 0, 0, 99, 1};
    return records;
}

// Tags of one quantity: inch label, inch unit, inch field, inch stepper, mm label, mm unit,
// mm field, mm stepper.
struct QuantityTags {
    ControlID inchLabel, inchSide, inchField, inchStepper, mmLabel, mmSide, mmField, mmStepper;
};
QuantityTags TagsOf(int quantity) {
    switch (quantity) {
    case kHeight:
        return {9001, 9002, 9003, 9004, 9005, 9006, 9007, 9008};
    case kWidth:
        return {9011, 9012, 9013, 9014, 9015, 9016, 9017, 9018};
    case kAdjust:
        return {9019, 9020, 9021, 9022, 9023, 9024, 9025, 9026};
    default:
        return {8001, 8002, 8003, 8004, 8006, 8007, 8008, 8009};
    }
}

// Constraint and validate lists of one sheet: per quantity the fields' and steppers' refresh
// lists; the radio buttons hide every quantity's controls of their unit and validate the other
// unit's fields (adjustment, height, width).
struct TrimmerLists {
    struct PerQuantity {
        ControlID mmFieldUpdate[2];
        ControlID inchFieldUpdate[2];
        ControlID mmField[1];
        ControlID inchField[1];
        ControlList mmFieldUpdates[1];
        ControlList inchFieldUpdates[1];
        ControlList mmStepperUpdates[1];
        ControlList inchStepperUpdates[1];
        ConstraintInfo mmFieldInfo, inchFieldInfo, mmStepperInfo, inchStepperInfo;
    };

    explicit TrimmerLists(std::span<const int> quantities, ControlID mmRadioTag,
                          ControlID inchRadioTag) {
        for (const int q : quantities) {
            const QuantityTags t = TagsOf(q);
            PerQuantity &p = per[std::size_t(q + 1)];
            p.mmFieldUpdate[0] = t.mmStepper;
            p.mmFieldUpdate[1] = t.inchField;
            p.inchFieldUpdate[0] = t.inchStepper;
            p.inchFieldUpdate[1] = t.mmField;
            p.mmField[0] = t.mmField;
            p.inchField[0] = t.inchField;
            p.mmFieldUpdates[0] = p.mmFieldUpdate;
            p.inchFieldUpdates[0] = p.inchFieldUpdate;
            p.mmStepperUpdates[0] = p.mmField;
            p.inchStepperUpdates[0] = p.inchField;
            p.mmFieldInfo = ConstraintInfo{{}, {}, p.mmFieldUpdates, {}};
            p.inchFieldInfo = ConstraintInfo{{}, {}, p.inchFieldUpdates, {}};
            p.mmStepperInfo = ConstraintInfo{{}, {}, p.mmStepperUpdates, {}};
            p.inchStepperInfo = ConstraintInfo{{}, {}, p.inchStepperUpdates, {}};
            for (ControlID tag : {t.mmLabel, t.mmSide, t.mmField, t.mmStepper})
                mmUnit[mmUnitCount++] = tag;
            for (ControlID tag : {t.inchLabel, t.inchSide, t.inchField, t.inchStepper})
                inchUnit[inchUnitCount++] = tag;
        }
        // Validated in the order adjustment, height, width.
        for (const int q : {int(kAdjust), int(kHeight), int(kWidth), int(kCutting)}) {
            if (std::find(quantities.begin(), quantities.end(), q) == quantities.end())
                continue;
            const QuantityTags t = TagsOf(q);
            mmFields[fieldCount] = t.mmField;
            inchFields[fieldCount++] = t.inchField;
        }
        mmRadioUpdate[0] = inchRadioTag;
        inchRadioUpdate[0] = mmRadioTag;
        mmRadioHide[0] = ControlList(mmUnit, mmUnitCount);
        inchRadioHide[0] = ControlList(inchUnit, inchUnitCount);
        mmRadioUpdates[0] = mmRadioUpdate;
        inchRadioUpdates[0] = inchRadioUpdate;
        mmRadio = ConstraintInfo{{}, mmRadioHide, mmRadioUpdates, {}};
        inchRadio = ConstraintInfo{{}, inchRadioHide, inchRadioUpdates, {}};
    }

    [[nodiscard]] ControlList MMFields() const { return ControlList(mmFields, fieldCount); }
    [[nodiscard]] ControlList InchFields() const { return ControlList(inchFields, fieldCount); }

    std::array<PerQuantity, 4> per{};
    ControlID mmUnit[12] = {};
    ControlID inchUnit[12] = {};
    std::size_t mmUnitCount = 0;
    std::size_t inchUnitCount = 0;
    ControlID mmFields[3] = {};
    ControlID inchFields[3] = {};
    std::size_t fieldCount = 0;
    ControlID mmRadioUpdate[1] = {};
    ControlID inchRadioUpdate[1] = {};
    ControlList mmRadioHide[1];
    ControlList inchRadioHide[1];
    ControlList mmRadioUpdates[1];
    ControlList inchRadioUpdates[1];
    ConstraintInfo mmRadio, inchRadio;
};

constexpr int kTrimmerQuantities[] = {kCutting};
constexpr int kThreeEdgeQuantities[] = {kAdjust, kHeight, kWidth};

const TrimmerLists &ListsOf(bool threeEdge) {
    static const TrimmerLists trimmer(kTrimmerQuantities, 8010, 8005);
    static const TrimmerLists threeEdgeLists(kThreeEdgeQuantities, 9010, 9009);
    return threeEdge ? threeEdgeLists : trimmer;
}

const SheetObjects kTrimmerObjects{"TrimmerWnd", "TrimmerWndOKPushButton",
                                   "TrimmerWndCancelPushButton", "TrimmerWndDefaultPushButton",
                                   "TrimmerWndHelpPushButton"};
const SheetObjects kTrimmerTopLowerObjects{
    "TrimmerTopLowerWnd", "TrimmerTopLowerWndOKPushButton", "TrimmerTopLowerWndCancelPushButton",
    "TrimmerTopLowerWndDefaultPushButton", "TrimmerTopLowerWndHelpPushButton"};

template <class T> T *Add(PFSheet &sheet, std::unique_ptr<T> control) {
    T *made = control.get();
    sheet.RunTimeAddNewControl(std::move(control));
    return made;
}

} // namespace

PFTrimmerSheet::PFTrimmerSheet(ui::InterfaceFile &nib, const SheetObjects &objects,
                               PrintFeaturesPDE *pane, ppd_file_t *ppd,
                               platform::PDEPlugInCallback *host, bool threeEdge)
    : PFSheet(nib, objects, "Trimmer Window Title String", pane), ppd_(ppd), host_(host),
      settings_(host != nullptr ? host->printSettings() : nullptr), threeEdge_(threeEdge) {
    for (int q = kCutting; q <= kAdjust; ++q)
        records_[Slot(q)] = StaticRecords(q);
    GetTrimmerPaperSize();
    UpdateTrimmerIniDate();
}

const QuantityRange &PFTrimmerSheet::RangeOf(int quantity) const {
    return records_[Slot(std::clamp(quantity, int(kCutting), int(kAdjust)))].range;
}

const TrimmerQuantityControls *PFTrimmerSheet::ControlsOf(int quantity) const {
    if (quantity < kCutting || quantity > kAdjust)
        return nullptr;
    return &controls_[Slot(quantity)];
}

std::int32_t PFTrimmerSheet::MMStepperDefault(int quantity) const {
    return records_[Slot(std::clamp(quantity, int(kCutting), int(kAdjust)))]
        .m_TrimmerLittleArrowMMIniData.defaultValue;
}

void PFTrimmerSheet::GetTrimmerPaperSize() {
    const PrintSource source{ppd_, settings_, host_ != nullptr ? host_->pageFormat() : nullptr};
    trimmer::PaperLengths lengths{m_fLongsideLength, m_fShortsideLength};
    FindTrimmerPaperLengths(source, threeEdge_, lengths);
    m_fLongsideLength = lengths.longSide;
    m_fShortsideLength = lengths.shortSide;
    bases_ = BasesOf(lengths);
}

void PFTrimmerSheet::UpdateTrimmerIniDate() {
    for (int q = kCutting; q <= kAdjust; ++q) {
        TrimmerQuantityRecords &r = records_[Slot(q)];
        r.range = q == kHeight   ? HeightRange(m_fShortsideLength)
                  : q == kAdjust ? AdjustRange()
                                 : CuttingRange(m_fLongsideLength);
        r.m_TrimmerLittleArrowMMIniData.minimum = r.range.mm.minimum;
        r.m_TrimmerLittleArrowMMIniData.maximum = r.range.mm.maximum;
        r.m_TrimmerLittleArrowInchIniData.minimum = r.range.inch.minimum;
        r.m_TrimmerLittleArrowInchIniData.maximum = r.range.inch.maximum;
    }
}

void PFTrimmerSheet::ReInitializeCtrl() {
    const platform::Bundle *bundle = GetPDEBundleRef();
    for (int q = kCutting; q <= kAdjust; ++q) {
        TrimmerQuantityControls &c = controls_[Slot(q)];
        TrimmerQuantityRecords &r = records_[Slot(q)];
        if (c.mmLabel != nullptr)
            (void)c.mmLabel->InitializeTitle(bundle);
        if (c.inchLabel != nullptr)
            (void)c.inchLabel->InitializeTitle(bundle);
        if (c.mmField != nullptr)
            c.mmField->ReInitializewithIniData(&r.m_TrimmerMMIniData, r.range.mm);
        if (c.inchField != nullptr)
            c.inchField->ReInitializewithIniData(&r.m_TrimmerInchIniData, r.range.inch);
        if (c.mmStepper != nullptr)
            c.mmStepper->ReInitializeWithIniData(&r.m_TrimmerLittleArrowMMIniData);
        if (c.inchStepper != nullptr)
            c.inchStepper->ReInitializeWithIniData(&r.m_TrimmerLittleArrowInchIniData);
    }
}

void PFTrimmerSheet::SetCancelRestoreValue() {
    for (TrimmerQuantityControls &c : controls_) {
        if (c.mmField != nullptr)
            c.mmField->setCancelRestoreValue();
        if (c.inchField != nullptr)
            c.inchField->setCancelRestoreValue();
        if (c.mmStepper != nullptr)
            c.mmStepper->setCancelRestoreValue();
        if (c.inchStepper != nullptr)
            c.inchStepper->setCancelRestoreValue();
    }
}

void PFTrimmerSheet::RestoreCancelValues() {
    for (TrimmerQuantityControls &c : controls_) {
        if (c.mmField != nullptr)
            c.mmField->restoreCtrlValue();
        if (c.inchField != nullptr)
            c.inchField->restoreCtrlValue();
        if (c.mmStepper != nullptr)
            c.mmStepper->restoreCtrlValue();
        if (c.inchStepper != nullptr)
            c.inchStepper->restoreCtrlValue();
    }
}

int PFTrimmerSheet::ReInitializeUserPane() {
    (void)PFSheet::ReInitializeUserPane();
    return InitializeUserPaneTitle(GetPDEBundleRef());
}

int PFTrimmerSheet::SetCurrentValueToUI() {
    ResetCurrentControlStatus();
    if (mmRadio_ != nullptr)
        mmRadio_->ForgetShownState();
    if (inchRadio_ != nullptr)
        inchRadio_->ForgetShownState();
    return PFSheet::SetCurrentValueToUI();
}

int PFTrimmerSheet::ActivateWindow() {
    ui::Window *window = GetWindow();
    if (window == nullptr)
        return 0;
    GetTrimmerPaperSize();
    UpdateTrimmerIniDate();
    ReInitializeCtrl();
    (void)SetCurrentValueToUI();
    SetCancelRestoreValue();
    ChangeActivedStatus(true);
    (void)window->runModal();
    ChangeActivedStatus(false);
    return 0;
}

int PFTrimmerSheet::SetDefaultValueToUI() {
    (void)PFSheet::SetDefaultValueToUI();
    for (TrimmerQuantityControls &c : controls_) {
        if (c.mmField != nullptr)
            (void)c.mmField->SetDefaultValueToUI();
        if (c.inchField != nullptr)
            (void)c.inchField->SetDefaultValueToUI();
    }
    return 0;
}

int PFTrimmerSheet::getTrimmerShiftValueDisplayStyle() const {
    return UnitDisplayStyle(mmRadio_, inchRadio_);
}

void PFTrimmerSheet::AddQuantity(ui::InterfaceFile &nib, std::string_view objectPrefix,
                                 std::string_view keyPrefix, int quantity,
                                 const char *fieldTitleKey) {
    const std::string o(objectPrefix);
    const std::string k(keyPrefix);
    const TrimmerLists::PerQuantity &l = ListsOf(threeEdge_).per[Slot(quantity)];
    TrimmerQuantityRecords &r = records_[Slot(quantity)];
    TrimmerQuantityControls &c = controls_[Slot(quantity)];
    const bool topLower = quantity != kCutting;

    if (topLower) {
        c.mmLabel = Add(
            *this, std::make_unique<PFTrimmerTopLowerStaticTextEditControl>(
                       nib.findByName(o + "MMSText"), k + " MM Static Text", this, quantity, 1));
        c.inchLabel = Add(*this, std::make_unique<PFTrimmerTopLowerStaticTextEditControl>(
                                     nib.findByName(o + "InchSText"), k + " Inch Static Text", this,
                                     quantity, 0));
    } else {
        c.mmLabel = Add(
            *this, std::make_unique<PFTrimmerMMStaticTextEditControl>(
                       nib.findByName(o + "MMSText"), k + " MM Static Text", this, quantity, 1));
        c.inchLabel = Add(*this, std::make_unique<PFTrimmerInchesStaticTextEditControl>(
                                     nib.findByName(o + "InchSText"), k + " Inch Static Text", this,
                                     quantity, 0));
    }
    // The unit labels are plain labels with the sheet-wide keys.
    Add(*this,
        std::make_unique<PFTrimmerRangeLabel>(nib.findByName(o + "MMSideSText"),
                                              "Trimmer MM Side Static Text", this, quantity, 2));
    Add(*this, std::make_unique<PFTrimmerRangeLabel>(nib.findByName(o + "InchSideSText"),
                                                     "Trimmer Inches Side Static Text", this,
                                                     quantity, 2));

    std::unique_ptr<PFTrimmerTextEdit> mm;
    std::unique_ptr<PFTrimmerTextEdit> inch;
    if (topLower) {
        mm = std::make_unique<PFTrimmerTopLowerMMTextEditCtrl>(this, quantity);
        inch = std::make_unique<KPFTRIMMERTOPLOWERINCHESTEXTEDITCTRL>(this, quantity);
    } else {
        mm = std::make_unique<PFTrimmerMMTextEditCtrl>(this);
        inch = std::make_unique<PFTrimmerInchesTextEditCtrl>(this);
    }
    const TextEditFilterData *filter = quantity == kAdjust ? &kAdjustFilter : &kTrimmerFilter;
    mm->CreateControl(nib.findByName(o + "MMTextEdit"), &r.m_TrimmerMMIniData, &l.mmFieldInfo,
                      &kMMTextAccess, filter, r.range.mm.minimum, r.range.mm.maximum,
                      fieldTitleKey);
    inch->CreateControl(nib.findByName(o + "InchTextEdit"), &r.m_TrimmerInchIniData,
                        &l.inchFieldInfo, &kInchTextAccess, filter, r.range.inch.minimum,
                        r.range.inch.maximum, fieldTitleKey);
    PrintFeaturesPDE *pane = GetPane();
    const PFInchMMTextEditCtrl::SummarySource summary{
        [pane] { return pane != nullptr && pane->IsTrimmerBoolean() && pane->IsTrimmer(); },
        [pane, this]() -> std::string {
            if (pane == nullptr)
                return {};
            switch (getTrimmerShiftValueDisplayStyle()) {
            case 0:
                return pane->Localized("Trimmer Inches Side Static Text");
            case 1:
                return pane->Localized("Trimmer MM Side Static Text");
            default:
                return {};
            }
        }};
    mm->SetSummarySource(summary);
    inch->SetSummarySource(summary);
    c.mmField = Add(*this, std::move(mm));
    c.inchField = Add(*this, std::move(inch));

    std::unique_ptr<PFTrimmerLittleArrow> mmStepper;
    std::unique_ptr<PFTrimmerLittleArrow> inchStepper;
    if (topLower) {
        mmStepper = std::make_unique<PFTrimmerTopLowerMMLittleArrowControl>(this, quantity);
        inchStepper = std::make_unique<PFTrimmerTopLowerInchesLittleArrowControl>(this, quantity);
    } else {
        mmStepper = std::make_unique<PFTrimmerMMLittleArrowControl>(this);
        inchStepper = std::make_unique<PFTrimmerInchesLittleArrowControl>(this);
    }
    mmStepper->LittleArrowControl(nib.findByName(o + "MMLarrow"), &r.m_TrimmerLittleArrowMMIniData,
                                  &l.mmStepperInfo, &kMMStepAccess, "Trimmer Text", l.mmField);
    inchStepper->LittleArrowControl(nib.findByName(o + "InchLarrow"),
                                    &r.m_TrimmerLittleArrowInchIniData, &l.inchStepperInfo,
                                    &kInchStepAccess, "Trimmer Text", l.inchField);
    c.mmStepper = Add(*this, std::move(mmStepper));
    c.inchStepper = Add(*this, std::move(inchStepper));
}

void PFTrimmerSheet::AddRadioButtons(ui::InterfaceFile &nib, std::string_view prefix) {
    const TrimmerLists &l = ListsOf(threeEdge_);
    const std::string p(prefix);
    group_ = std::make_unique<controlkit::RadioGroup>();
    auto inch = std::make_unique<PFInchMMRadioButton>(nib.findByName(p + "EditWndInchesRadioBut"),
                                                      &kInchRadioIni, &l.inchRadio,
                                                      &kInchRadioAccess, l.MMFields());
    auto mm =
        std::make_unique<PFInchMMRadioButton>(nib.findByName(p + "EditWndMMRadioBut"), &kMMRadioIni,
                                              &l.mmRadio, &kMMRadioAccess, l.InchFields());
    group_->RunTimeAddNewControl(inch.get());
    group_->RunTimeAddNewControl(mm.get());
    inchRadio_ = Add(*this, std::move(inch));
    mmRadio_ = Add(*this, std::move(mm));
}

void PFTrimmerSheet::AddButtons(ui::InterfaceFile &nib, const SheetObjects &objects,
                                std::string helpFile) {
    auto cancel = std::make_unique<PFTrimmerCancelButton>(this, controlkit::ControlList{});
    cancel->CreateControl(nib.findByName(objects.cancel), "Cancel Button Title");
    AddSheetButtonsWithCancel(nib, objects, std::move(cancel), std::move(helpFile), ppd_);
}

PFTrimmerWnd::PFTrimmerWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane, ppd_file_t *ppd,
                           platform::PDEPlugInCallback *host)
    : PFTrimmerSheet(nib, kTrimmerObjects, pane, ppd, host, false) {
    AddQuantity(nib, "Trimmer", "Trimmer", kCutting, "Trimmer Text");
    AddRadioButtons(nib, "Trimmer");
    AddButtons(nib, kTrimmerObjects, "Trimmer.htm");
    const TrimmerQuantityControls &c = controls_[Slot(kCutting)];
    TrimmerMMTextEditCtrl = c.mmField;
    TrimmerInchTextEditCtrl = c.inchField;
    TrimmerMMLarrowCtrl = c.mmStepper;
    TrimmerInchLarrowCtrl = c.inchStepper;
}

PFTrimmerWnd::~PFTrimmerWnd() = default;

PFTrimmerTopLowerWnd::PFTrimmerTopLowerWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane,
                                           ppd_file_t *ppd, platform::PDEPlugInCallback *host)
    : PFTrimmerSheet(nib, kTrimmerTopLowerObjects, pane, ppd, host, true) {
    Add(*this, std::make_unique<PFTrimmerTopLowerStaticTextEditControl>(
                   nib.findByName("TrimmerNormalTitleSText"), "Trimmer TopLower Title Text", this,
                   kCutting, 2));
    AddQuantity(nib, "TrimmerAdjust", "Trimmer Adjust", kAdjust, "Trimmer Adjust Edit Text");
    AddQuantity(nib, "TrimmerHeight", "Trimmer Height", kHeight, "Trimmer Height Edit Text");
    AddRadioButtons(nib, "TrimmerTopLower");
    AddQuantity(nib, "TrimmerWidth", "Trimmer Width", kWidth, "Trimmer Width Edit Text");
    AddButtons(nib, kTrimmerTopLowerObjects, "ThreeEdgeTrimmer.htm");
}

PFTrimmerTopLowerWnd::~PFTrimmerTopLowerWnd() = default;

} // namespace qz::features
