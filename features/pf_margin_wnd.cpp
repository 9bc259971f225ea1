/*
 * Builds the tab and booklet margin sheets, where one margin can be entered in millimetres or
 * inches. The records and tag lists at the top describe how the controls depend on one another;
 * each sheet's constructor calls CreatePanel, which makes the controls, gives them the addresses
 * of those records and moves them into the sheet, keeping plain pointers for later use. A sheet is
 * filled through SetCurrentValueToUI, which resets the controls and clears what the radio buttons
 * remember before the base class loads the values. The summary callbacks read the radio buttons
 * when they are called, so the unit label follows the current choice.
 */
#include "pf_margin_wnd.h"

#include "print_features_pde.h"

#include <bundle.h>
#include <ui_interface_file.h>
#include <ui_toolkit.h>

namespace qz::features {

using controlkit::AccessInfo;
using controlkit::ConstraintInfo;
using controlkit::ControlID;
using controlkit::RadioIniData;
using controlkit::StepperIniData;
using controlkit::TextEditFilterData;
using controlkit::TextIniData;

// Joins two string literals at compile time, so the argument must itself be a literal. The result
// has static storage, which lets the access records hold it as a plain pointer.
#define QZ_MARGIN_TICKET(name) "com.tamsolin.qd.jt.printsettings.pdf.jp." name

namespace {

// --- Records ----------------------------------------------------------------------------------

constexpr TextEditFilterData DigitsFilter(bool point, const char *messageKey) {
    // A single character is written as a range with two equal ends. With the point there are two
    // ranges, "." and "0" to "9"; without it the digits move to index 0 and the count is 1.
    TextEditFilterData filter;
    int n = 0;
    if (point) {
        filter.charRanges.ranges[n][0] = '.';
        filter.charRanges.ranges[n][1] = '.';
        ++n;
    }
    filter.charRanges.ranges[n][0] = '0';
    filter.charRanges.ranges[n][1] = '9';
    filter.charRanges.count = n + 1;
    // Copied after the count is set, so that both tables hold the same finished ranges.
    filter.byteRanges = filter.charRanges;
    filter.messageKey = messageKey;
    return filter;
}

constexpr AccessInfo TextAccess(const char *ticket) {
    return AccessInfo{controlkit::kValueTypeText, controlkit::kValueTypeText, ticket, nullptr};
}
constexpr AccessInfo NumberAccess(const char *ticket) {
    return AccessInfo{controlkit::kValueTypeNumber, controlkit::kValueTypeNumber, ticket, nullptr};
}

// One sheet's tags, records and lists; the tab and booklet sheets differ only in these.
struct UnitPairTags {
    // The tables below fill these by position, and since the members share one type a swap would
    // compile unnoticed. The order is not uniform: inch precedes mm for labels, fields and
    // steppers, but mmRadio precedes inchRadio.
    ControlID inchLabel, inchSide, mmLabel, mmSide, inchField, inchStepper, mmField, mmStepper,
        mmRadio, inchRadio;
};

// The two sheets use separate tags, 201 to 216 here and 301 to 316 for the booklet, so a tag from
// one sheet's lists cannot match a control of the other.
constexpr UnitPairTags kTab{201, 202, 203, 204, 211, 212, 213, 214, 215, 216};
constexpr UnitPairTags kBooklet{301, 302, 303, 304, 311, 312, 313, 314, 315, 316};

// Tab margin.
const TextEditFilterData kTabMMFilter = DigitsFilter(true, "Message22b");
const TextEditFilterData kTabInchFilter = DigitsFilter(true, "Message22b2");
// The last number in the four text records equals the length of the longest text in range: 4 for
// "15.0" and "0.59", 2 for "25", 3 for "1.0". A wider range may need a longer limit.
const TextIniData kTabMMIni{"0.0", "12.7", 1, 4};
const TextIniData kTabInchIni{"0.00", "0.50", 1, 4};
// The stepper holds the field's text in steps, here tenths: 127 stands for "12.7" and 150 for
// "15.0". A change of range or default has to be made here, in the text record, in the limits
// given to CreateControl and in the range text of the label.
const StepperIniData kTabMMStepperIni{0, 127, 127, 0, 150, 1};
// The ends of the two tab ranges convert into each other: 15.0 mm gives 150 / 2.54 + 0.5 = 59.55,
// cut to 59, and 0.59 inch gives 0.59 * 254 + 0.5 = 150.36, cut to 150. The defaults agree too, as
// 0.50 inch is 12.7 mm.
const StepperIniData kTabInchStepperIni{0, 50, 50, 0, 59, 1};
// The two radio records of a sheet carry opposite values, 1 for mm against 0 for inches. A pair
// with both or neither set has no unit: UnitDisplayStyle then returns -1.
const RadioIniData kTabMMRadioIni{0, 1, 1, "Tab Margin MM Radio Button Title",
                                  "Tab Margin Summary for MM Radio Button Title"};
const RadioIniData kTabInchRadioIni{0, 0, 0, "Tab Margin Inches Radio Button Title",
                                    "Tab Margin Summary for Inches Radio Button Title"};
// A margin is stored both as the field's text and as the stepper's number, under separate tickets
// for each unit. That is why field and stepper must be kept in agreement.
const AccessInfo kTabMMTextAccess = TextAccess(QZ_MARGIN_TICKET("TabMarginMMTextEditTicket"));
const AccessInfo kTabInchTextAccess = TextAccess(QZ_MARGIN_TICKET("TabMarginInchesTextEditTicket"));
const AccessInfo kTabMMStepAccess = NumberAccess(QZ_MARGIN_TICKET("TabMarginMMShiftTicket"));
const AccessInfo kTabInchStepAccess = NumberAccess(QZ_MARGIN_TICKET("TabMarginInchesShiftTicket"));
const AccessInfo kTabMMRadioAccess = NumberAccess(QZ_MARGIN_TICKET("TabMarginMMRadioTicket"));
const AccessInfo kTabInchRadioAccess = NumberAccess(QZ_MARGIN_TICKET("TabMarginInchesRadioTicket"));

// Booklet margin.
const TextEditFilterData kBookletMMFilter = DigitsFilter(false, "Message22e");
const TextEditFilterData kBookletInchFilter = DigitsFilter(true, "Message22e2");
const TextIniData kBookletMMIni{"0", "0", 1, 2};
const TextIniData kBookletInchIni{"0.0", "0.0", 1, 3};
const StepperIniData kBookletMMStepperIni{0, 0, 0, 0, 25, 1};
// Ten tenths are 1.0 inch. The range ends match the mm side: 25 / 2.54 = 9.84 rounds to 10, and
// 1.0 * 25.4 rounds to 25.
const StepperIniData kBookletInchStepperIni{0, 0, 0, 0, 10, 1};
const RadioIniData kBookletMMRadioIni{0, 1, 1, "Booklet Margin MM Radio Button Title",
                                      "Booklet Margin Summary for MM Radio Button Title"};
const RadioIniData kBookletInchRadioIni{0, 0, 0, "Booklet Margin Inches Radio Button Title",
                                        "Booklet Margin Summary for Inches Radio Button Title"};
const AccessInfo kBookletMMTextAccess =
    TextAccess(QZ_MARGIN_TICKET("BookletMarginMMTextEditTicket"));
const AccessInfo kBookletInchTextAccess =
    TextAccess(QZ_MARGIN_TICKET("BookletMarginInchesTextEditTicket"));
const AccessInfo kBookletMMStepAccess =
    NumberAccess(QZ_MARGIN_TICKET("BookletMarginMMShiftTicket"));
const AccessInfo kBookletInchStepAccess =
    NumberAccess(QZ_MARGIN_TICKET("BookletMarginInchesShiftTicket"));
const AccessInfo kBookletMMRadioAccess =
    NumberAccess(QZ_MARGIN_TICKET("BookletMarginMMRadioTicket"));
const AccessInfo kBookletInchRadioAccess =
    NumberAccess(QZ_MARGIN_TICKET("BookletMarginInchesRadioTicket"));
const controlkit::CheckBoxIniData kAutoFitIni{0, 1, 0, "Booklet Margin Auto Fit Text"};
const AccessInfo kAutoFitAccess = NumberAccess(QZ_MARGIN_TICKET("AutoFitSwitchTicket"));

// Constraint and validate lists of a sheet, built from its tags.
struct UnitPairLists {
    // Only the tag arrays are filled here. The lists and records further down have default
    // initialisers that use those arrays, and members are initialised in declaration order, so
    // arrays must stay declared before lists, and lists before records.
    explicit UnitPairLists(const UnitPairTags &t)
        : mmUnit{t.mmLabel, t.mmSide, t.mmField, t.mmStepper}, inchUnit{t.inchLabel, t.inchSide,
                                                                        t.inchField, t.inchStepper},
          mmRadioUpdate{t.inchRadio}, inchRadioUpdate{t.mmRadio}, mmFieldUpdate{t.mmStepper,
                                                                                t.inchField},
          inchFieldUpdate{t.inchStepper, t.mmField}, mmStepperUpdate{t.mmField},
          inchStepperUpdate{t.inchField}, mmField{t.mmField}, inchField{t.inchField} {}

    ControlID mmUnit[4];
    ControlID inchUnit[4];
    ControlID mmRadioUpdate[1];
    ControlID inchRadioUpdate[1];
    // Position matters, as the field finds its stepper and its counterpart through this list. For
    // the tab sheet's mm field it is {214, 211}: a typed text goes to stepper 214, then to inch
    // field 211. The stepper's own list, {213}, leads back to the mm field.
    ControlID mmFieldUpdate[2];
    ControlID inchFieldUpdate[2];
    ControlID mmStepperUpdate[1];
    ControlID inchStepperUpdate[1];
    ControlID mmField[1];
    ControlID inchField[1];

    // Not selected (value 0): the unit's four controls hidden, the other button refreshed.
    ControlList mmRadioHide[1] = {mmUnit};
    // The single entry belongs to value 0. There is no entry for value 1, so a selected button
    // hides nothing of its own unit.
    ControlList inchRadioHide[1] = {inchUnit};
    ControlList mmRadioUpdates[1] = {mmRadioUpdate};
    ControlList inchRadioUpdates[1] = {inchRadioUpdate};
    ControlList mmFieldUpdates[1] = {mmFieldUpdate};
    ControlList inchFieldUpdates[1] = {inchFieldUpdate};
    ControlList mmStepperUpdates[1] = {mmStepperUpdate};
    ControlList inchStepperUpdates[1] = {inchStepperUpdate};

    // The second slot takes the hide lists and the third the refresh lists. Fields and steppers
    // leave the second one empty, since only the radio buttons hide controls.
    ConstraintInfo mmRadio{{}, mmRadioHide, mmRadioUpdates, {}};
    ConstraintInfo inchRadio{{}, inchRadioHide, inchRadioUpdates, {}};
    ConstraintInfo mmFieldInfo{{}, {}, mmFieldUpdates, {}};
    ConstraintInfo inchFieldInfo{{}, {}, inchFieldUpdates, {}};
    ConstraintInfo mmStepper{{}, {}, mmStepperUpdates, {}};
    ConstraintInfo inchStepper{{}, {}, inchStepperUpdates, {}};
};

// Built on the first call and kept until the program ends. The controls receive addresses inside
// this object, so it must not be a temporary or a copy local to CreatePanel.
const UnitPairLists &TabLists() {
    static const UnitPairLists lists(kTab);
    return lists;
}
const UnitPairLists &BookletLists() {
    static const UnitPairLists lists(kBooklet);
    return lists;
}

const SheetObjects kTabMarginObjects{"TabMarginWnd", "TabMarginWndOKPushButton",
                                     "TabMarginWndCancelPushButton",
                                     "TabMarginWndDefaultPushButton", "TabMarginWndHelpPushButton"};
const SheetObjects kBookletObjects{
    "BookletMarginWnd", "BookletMarginWndOKPushButton", "BookletMarginWndCancelPushButton",
    "BookletMarginWndDefaultPushButton", "BookletMarginWndHelpPushButton"};

// Makes the labels, fields, steppers and radio buttons of one unit pair in the sheet's order
// (the booklet sheet's auto-fit box goes between the labels and the fields).
struct UnitPairRecords {
    // The object prefix is joined directly to a name, "TabMargin" + "MMSText", while the key
    // prefix is followed by a text that starts with a space, "Tab Margin" + " MM Static Text".
    const char *objectPrefix;
    const char *keyPrefix;
    // Display text only: nothing is computed from it, so it has to be changed by hand together
    // with the numeric limits.
    const char *mmRange;
    const char *inchRange;
};

// Hands ownership to the sheet and returns a plain pointer of the exact type. The pointer is read
// before the move, because the unique_ptr is empty afterwards; it can be used only as long as the
// sheet keeps the control.
template <class T> T *Add(PFSheet &sheet, std::unique_ptr<T> control) {
    T *made = control.get();
    sheet.RunTimeAddNewControl(std::move(control));
    return made;
}

ui::Widget *Find(ui::InterfaceFile &nib, const std::string &prefix, const char *name) {
    return nib.findByName(prefix + name);
}

void AddLabels(PFSheet &sheet, ui::InterfaceFile &nib, const UnitPairRecords &r) {
    const std::string o = r.objectPrefix;
    const std::string k = r.keyPrefix;
    Add(sheet, std::make_unique<PFRangeStaticText>(Find(nib, o, "MMSText"), k + " MM Static Text",
                                                   r.mmRange));
    // A null range means there is no mark to replace, so the unit label keeps its localized text.
    Add(sheet, std::make_unique<PFRangeStaticText>(Find(nib, o, "MMSideSText"),
                                                   k + " MM Side Static Text", nullptr));
    Add(sheet, std::make_unique<PFRangeStaticText>(Find(nib, o, "InchSText"),
                                                   k + " Inch Static Text", r.inchRange));
    Add(sheet, std::make_unique<PFRangeStaticText>(Find(nib, o, "InchSideSText"),
                                                   k + " Inch Side Static Text", nullptr));
}

// The field's summary: while the feature is on, its text with the unit label shown.
PFInchMMTextEditCtrl::SummarySource Summary(PrintFeaturesPDE *pane, bool tab,
                                            std::function<int()> style, const char *keyPrefix) {
    // Copied into a string that the label callback owns, so the callback does not depend on the
    // caller's pointer when it runs later.
    const std::string prefix = keyPrefix;
    // The pane is captured as a plain pointer and must outlive the fields that hold these
    // callbacks. Without a pane the feature counts as off.
    return {[pane, tab] {
                return pane != nullptr &&
                       (tab ? pane->IsTabMarginShift() : pane->IsBookletMarginShift());
            },
            [pane, style = std::move(style), prefix] {
                if (pane == nullptr)
                    return std::string();
                // The label depends on the selected radio button, not on the field asking, so both
                // fields of a sheet can use the same source. Style -1, no clear unit, gives an
                // empty label.
                switch (style()) {
                case 0:
                    return pane->Localized(prefix + " Inch Side Static Text");
                case 1:
                    return pane->Localized(prefix + " MM Side Static Text");
                default:
                    return std::string();
                }
            }};
}

} // namespace

// --- Labels and the auto-fit box ----------------------------------------------------------------

PFRangeStaticText::PFRangeStaticText(ui::Widget *control, std::string titleKey, const char *range)
    : titleKey_(std::move(titleKey)), range_(range) {
    // The key is taken from the member because the parameter was emptied by the move. The member
    // also lives as long as the label, so the pointer stays good.
    CreateControl(control, nullptr, nullptr, nullptr, nullptr, nullptr, titleKey_.c_str());
}

// Starts from the localized string each time, so repeated calls do not build on an already
// replaced text. With the range "0-25", a string such as "Margin ([1])" would become "Margin
// (0-25)". Only the first mark is replaced, and a string without one is shown as it is.
void PFRangeStaticText::ApplyRange(const platform::Bundle *bundle) {
    if (range_ == nullptr || bundle == nullptr)
        return;
    std::string text = bundle->localizedString(titleKey_);
    if (const std::size_t at = text.find("[1]"); at != std::string::npos)
        text.replace(at, 3, range_);
    (void)SetExternalValueToUI(text.c_str(), 0);
}

// The base class goes first, so that whatever it writes to the label is then replaced by the text
// with the range. The result is the base's alone.
bool PFRangeStaticText::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    const bool result = StaticTextEditControl::InitializeCtrl(bundle, ppd);
    ApplyRange(bundle);
    return result;
}

// Initialising again can bring back the title with its bare mark, so the range is put in once
// more.
bool PFRangeStaticText::ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    const bool result = StaticTextEditControl::ReInitializeCtrl(bundle, ppd);
    ApplyRange(bundle);
    return result;
}

PFStaticCheckBox::PFStaticCheckBox(ui::Widget *control, const controlkit::CheckBoxIniData *ini,
                                   const AccessInfo *access, PrintFeaturesPDE *pane)
    : CheckBox(control, ini, nullptr, access, {}), pane_(pane) {}

// Works in one direction: it hides the box for this layout key but does not show it for others.
void PFStaticCheckBox::ApplyLayout() {
    if (pane_ != nullptr && pane_->GetLayoutHelpKey() == "Type02" && GetControlPtr() != nullptr)
        GetControlPtr()->setHidden(true);
}

bool PFStaticCheckBox::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    // Kept for GetSummaryText, which gets no bundle of its own and needs one to localize the title
    // and the state.
    bundle_ = bundle;
    const bool result = CheckBox::InitializeCtrl(bundle, ppd);
    ApplyLayout();
    return result;
}

// The hiding is applied after the base reset, so a reset that makes the box visible again does not
// win over the layout.
void PFStaticCheckBox::ResetStatus() {
    CheckBox::ResetStatus();
    ApplyLayout();
}

int PFStaticCheckBox::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                     controlkit::SummaryOrder *order) {
    // The dictionary is required, while the order list is optional and checked separately below.
    // Nothing is added while the booklet margin shift is off.
    if (dictionary == nullptr || !ini_ || ini_->titleKey == nullptr || pane_ == nullptr ||
        !pane_->IsBookletMarginShift())
        return 0;
    // A box hidden by ApplyLayout offers the user no choice, so it gets no summary line.
    if (GetControlPtr() != nullptr && GetControlPtr()->isHidden())
        return 0;
    // The same localized title serves as dictionary key and as order entry; the two must match for
    // the line to be found in its place.
    const std::string title = LocalizedString(bundle_, ini_->titleKey);
    (*dictionary)[title] = LocalizedString(bundle_, DataNumber() != 0 ? "On" : "Off");
    if (order != nullptr)
        order->push_back(title);
    // Also 0 when a line was added, so the return value does not tell whether the summary grew.
    return 0;
}

// --- Tab margin sheet ---------------------------------------------------------------------------

PFTabMarginWnd::PFTabMarginWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane, ppd_file_t *ppd)
    : PFSheet(nib, kTabMarginObjects, "Tab Margin Window Title String", pane) {
    // Runs inside the constructor, so the control pointers are set before any other method of the
    // sheet uses them.
    CreatePanel(nib);
    AddSheetButtons(nib, kTabMarginObjects, {}, "TabMarginShift.htm", ppd);
}

PFTabMarginWnd::~PFTabMarginWnd() = default;

void PFTabMarginWnd::CreatePanel(ui::InterfaceFile &nib) {
    const UnitPairLists &l = TabLists();
    const UnitPairRecords records{"TabMargin", "Tab Margin", "0.0-15.0", "0.00-0.59"};
    AddLabels(*this, nib, records);

    auto mm = std::make_unique<PFTabMMTextEditCtrl>();
    // The limits are in the field's steps, tenths of a millimetre here and hundredths of an inch
    // for the other field, and equal those in the stepper records.
    mm->CreateControl(nib.findByName("TabMarginMMTextEdit"), &kTabMMIni, &l.mmFieldInfo,
                      &kTabMMTextAccess, &kTabMMFilter, 0, 150, "Tab Margin Text");
    auto inch = std::make_unique<PFTabInchesTextEditCtrl>();
    inch->CreateControl(nib.findByName("TabMarginInchTextEdit"), &kTabInchIni, &l.inchFieldInfo,
                        &kTabInchTextAccess, &kTabInchFilter, 0, 59, "Tab Margin Text");
    PrintFeaturesPDE *pane = GetPane();
    // Reads the radio button pointers when called, not now; they are assigned only at the end of
    // this method. The captured sheet must outlive the callback.
    const auto style = [this] { return getTabMarginShiftValueDisplayStyle(); };
    // Has to come before the fields are moved into the sheet, since mm and inch are empty after
    // that.
    mm->SetSummarySource(Summary(pane, true, style, "Tab Margin"));
    inch->SetSummarySource(Summary(pane, true, style, "Tab Margin"));
    TabMarginMMTextEditCtrl = Add(*this, std::move(mm));
    TabMarginInchTextEditCtrl = Add(*this, std::move(inch));

    auto mmStepper = std::make_unique<PFTabMMLittleArrowControl>();
    // The last argument is the validate list: the stepper checks its own unit's field, so a step
    // does not start from an unacceptable text.
    mmStepper->LittleArrowControl(nib.findByName("TabMarginMMLarrow"), &kTabMMStepperIni,
                                  &l.mmStepper, &kTabMMStepAccess, "Tab Margin Text", l.mmField);
    TabMarginMMLarrowCtrl = Add(*this, std::move(mmStepper));
    auto inchStepper = std::make_unique<PFTabInchesLittleArrowControl>();
    inchStepper->LittleArrowControl(nib.findByName("TabMarginInchLarrow"), &kTabInchStepperIni,
                                    &l.inchStepper, &kTabInchStepAccess, "Tab Margin Text",
                                    l.inchField);
    TabMarginInchLarrowCtrl = Add(*this, std::move(inchStepper));

    TabMarginInchMmGroupPtr = std::make_unique<controlkit::RadioGroup>();
    // Each button validates the opposite unit's field. Choosing inches means leaving millimetres,
    // so the mm text is the one on screen that must be acceptable before it is converted and
    // hidden.
    auto inchRadio = std::make_unique<PFInchMMRadioButton>(
        nib.findByName("TabMarginEditWndInchesRadioBut"), &kTabInchRadioIni, &l.inchRadio,
        &kTabInchRadioAccess, l.mmField);
    auto mmRadio = std::make_unique<PFInchMMRadioButton>(
        nib.findByName("TabMarginEditWndMMRadioBut"), &kTabMMRadioIni, &l.mmRadio,
        &kTabMMRadioAccess, l.inchField);
    // The group gets plain pointers, which must be taken before the moves below; the sheet owns
    // the buttons.
    TabMarginInchMmGroupPtr->RunTimeAddNewControl(inchRadio.get());
    TabMarginInchMmGroupPtr->RunTimeAddNewControl(mmRadio.get());
    TabMarginEditWndInchesRadioButPtr = Add(*this, std::move(inchRadio));
    TabMarginEditWndMMRadioButPtr = Add(*this, std::move(mmRadio));
}

// The order matters. The reset undoes what the radio buttons had hidden, and a button that still
// remembered its state as shown would not apply its lists again, leaving both units' controls
// visible. Both must forget before the base class sets the values.
int PFTabMarginWnd::SetCurrentValueToUI() {
    ResetCurrentControlStatus();
    TabMarginEditWndInchesRadioButPtr->ForgetShownState();
    TabMarginEditWndMMRadioButPtr->ForgetShownState();
    return PFSheet::SetCurrentValueToUI();
}

int PFTabMarginWnd::getTabMarginShiftValueDisplayStyle() const {
    // The mm button goes first. Both parameters have the same type, so swapping them would compile
    // and report the units reversed.
    return UnitDisplayStyle(TabMarginEditWndMMRadioButPtr, TabMarginEditWndInchesRadioButPtr);
}

// --- Booklet margin sheet -----------------------------------------------------------------------

PFBookletMarginWnd::PFBookletMarginWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane,
                                       ppd_file_t *ppd)
    : PFSheet(nib, kBookletObjects, "Booklet Margin Window Title String", pane) {
    CreatePanel(nib);
    AddSheetButtons(nib, kBookletObjects, {}, "Margins.htm", ppd);
}

PFBookletMarginWnd::~PFBookletMarginWnd() = default;

void PFBookletMarginWnd::CreatePanel(ui::InterfaceFile &nib) {
    const UnitPairLists &l = BookletLists();
    const UnitPairRecords records{"BookletMargin", "Booklet Margin", "0-25", "0.0-1.0"};
    AddLabels(*this, nib, records);
    // The box gets the pane because its visibility and its summary line both depend on the pane's
    // settings.
    BookletMarginAutoFitCheckBoxCtrl = Add(
        *this, std::make_unique<PFStaticCheckBox>(nib.findByName("BookletMarginAutoFitCheckBox"),
                                                  &kAutoFitIni, &kAutoFitAccess, GetPane()));

    auto mm = std::make_unique<PFBookletMMTextEditCtrl>();
    // Here the mm steps are whole millimetres, 0 to 25, and the inch steps below are tenths, 0 to
    // 10, unlike the tab sheet's tenths and hundredths.
    mm->CreateControl(nib.findByName("BookletMarginMMTextEdit"), &kBookletMMIni, &l.mmFieldInfo,
                      &kBookletMMTextAccess, &kBookletMMFilter, 0, 25, "Booklet Margin Text");
    auto inch = std::make_unique<PFBookletInchesTextEditCtrl>();
    inch->CreateControl(nib.findByName("BookletMarginInchTextEdit"), &kBookletInchIni,
                        &l.inchFieldInfo, &kBookletInchTextAccess, &kBookletInchFilter, 0, 10,
                        "Booklet Margin Text");
    PrintFeaturesPDE *pane = GetPane();
    const auto style = [this] { return getBookletShiftValueDisplayStyle(); };
    // The false flag makes the summary ask for the booklet margin shift instead of the tab margin
    // shift.
    mm->SetSummarySource(Summary(pane, false, style, "Booklet Margin"));
    inch->SetSummarySource(Summary(pane, false, style, "Booklet Margin"));
    BookletMarginMMTextEditCtrl = Add(*this, std::move(mm));
    BookletMarginInchTextEditCtrl = Add(*this, std::move(inch));

    auto mmStepper = std::make_unique<PFBookletMMLittleArrowControl>();
    // The stepper's number and its ticket differ by a factor of two: 25 on screen is written as 50
    // and halved when read back.
    mmStepper->LittleArrowControl(nib.findByName("BookletMarginMMLarrow"), &kBookletMMStepperIni,
                                  &l.mmStepper, &kBookletMMStepAccess, "Booklet Margin Text",
                                  l.mmField);
    BookletMarginMMLarrowCtrl = Add(*this, std::move(mmStepper));
    auto inchStepper = std::make_unique<PFBookletInchesLittleArrowControl>();
    inchStepper->LittleArrowControl(nib.findByName("BookletMarginInchLarrow"),
                                    &kBookletInchStepperIni, &l.inchStepper,
                                    &kBookletInchStepAccess, "Booklet Margin Text", l.inchField);
    BookletMarginInchLarrowCtrl = Add(*this, std::move(inchStepper));

    BookletMarginInchMmGroupPtr = std::make_unique<controlkit::RadioGroup>();
    // Crossed as on the tab sheet: the inch button checks the mm field and the mm button the inch
    // field.
    auto inchRadio = std::make_unique<PFInchMMRadioButton>(
        nib.findByName("BookletMarginEditWndInchesRadioBut"), &kBookletInchRadioIni, &l.inchRadio,
        &kBookletInchRadioAccess, l.mmField);
    auto mmRadio = std::make_unique<PFInchMMRadioButton>(
        nib.findByName("BookletMarginEditWndMMRadioBut"), &kBookletMMRadioIni, &l.mmRadio,
        &kBookletMMRadioAccess, l.inchField);
    BookletMarginInchMmGroupPtr->RunTimeAddNewControl(inchRadio.get());
    BookletMarginInchMmGroupPtr->RunTimeAddNewControl(mmRadio.get());
    BookletMarginEditWndInchesRadioButPtr = Add(*this, std::move(inchRadio));
    BookletMarginEditWndMMRadioButPtr = Add(*this, std::move(mmRadio));
}

// Needs the same sequence as the tab sheet: reset, forget, then load, so that the hide lists are
// applied to freshly reset controls.
int PFBookletMarginWnd::SetCurrentValueToUI() {
    ResetCurrentControlStatus();
    BookletMarginEditWndInchesRadioButPtr->ForgetShownState();
    BookletMarginEditWndMMRadioButPtr->ForgetShownState();
    return PFSheet::SetCurrentValueToUI();
}

int PFBookletMarginWnd::getBookletShiftValueDisplayStyle() const {
    return UnitDisplayStyle(BookletMarginEditWndMMRadioButPtr,
                            BookletMarginEditWndInchesRadioButPtr);
}

} // namespace qz::features
