/*
 * Builds the two modal trimming dialogs on one shared base: a sheet with a single cutting amount,
 * and a three-edge sheet with adjustment, height and width. The constructor fills a record set for
 * the four quantities, derives the paper sides and turns them into ranges; AddQuantity then
 * creates controls that work on those records. Static tag lists tie the millimetre and inch
 * controls together, so that a change in one names the controls to refresh. ActivateWindow repeats
 * the paper and range steps before it shows anything, because the print settings can have changed
 * since construction.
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

using controlkit::AccessInfo;
using controlkit::ConstraintInfo;
using controlkit::ControlID;
using controlkit::RadioIniData;
using controlkit::StepperIniData;
using controlkit::TextEditFilterData;
using controlkit::TextIniData;

#define QZ_TRIMMER_TICKET(name) "com.tamsolin.qd.jt.printsettings.pdf.jp." name

using namespace trimmer;

// --- Sheets -------------------------------------------------------------------------------------

namespace {

// Builds two character ranges in either case, one for the sign and point and one for the digits.
// They cannot be merged into one, since '/' (0x2F) lies between '.' and '0'.
constexpr TextEditFilterData TrimmerFilter(bool minus) {
    TextEditFilterData filter;
    int n = 0;
    if (minus) {
        filter.charRanges.ranges[n][0] = '-';
        // The index moves on with the second bound, so both bounds land in the same range.
        filter.charRanges.ranges[n++][1] = '.';
    } else {
        filter.charRanges.ranges[n][0] = '.';
        filter.charRanges.ranges[n++][1] = '.';
    }
    filter.charRanges.ranges[n][0] = '0';
    filter.charRanges.ranges[n++][1] = '9';
    filter.charRanges.count = n;
    // Copied once the count is set, so the byte ranges carry the same two ranges and the same
    // count.
    filter.byteRanges = filter.charRanges;
    filter.messageKey = "Message51";
    return filter;
}

// "-" and "." are neighbours ('-' 0x2D, '.' 0x2E), so one range holds both.
const TextEditFilterData kTrimmerFilter = TrimmerFilter(false);
// The adjustment field alone takes a minus sign. The ranges describe single characters, not their
// order or number, so text such as "1-.2" consists of accepted characters without being a number.
const TextEditFilterData kAdjustFilter = TrimmerFilter(true);

constexpr AccessInfo TextAccess(const char *ticket) {
    return AccessInfo{controlkit::kValueTypeText, controlkit::kValueTypeText, ticket, nullptr};
}
constexpr AccessInfo NumberAccess(const char *ticket) {
    return AccessInfo{controlkit::kValueTypeNumber, controlkit::kValueTypeNumber, ticket, nullptr};
}
// AddQuantity hands these same records to the controls of each quantity, so the ticket key in a
// record tells the unit and the kind of control but not the quantity.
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
    // Whole numbers in the units of the ranges, as text: "180" is 18.0 mm and "70" is 0.70 inch,
    // about 17.8 mm; "80" is 8.0 mm and "31" is 0.31 inch, about 7.9 mm.
    const char *mmDefault;
    const char *inchDefault;
    // Last value of the inch field's text record; the millimetre record uses 5 for each quantity.
    std::uint32_t inchMaxLength;
};
// Cutting and width share the default branch, as they also share their range formula in
// UpdateTrimmerIniDate.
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

// Turns the defaults into one quantity's full record set. Field and stepper take their default
// from the same text, so "80" reaches the stepper as 80 and both start at 8.0 mm.
TrimmerQuantityRecords StaticRecords(int quantity) {
    const QuantityRecord r = RecordOf(quantity);
    TrimmerQuantityRecords records;
    records.m_TrimmerMMIniData = TextIniData{"0.0", r.mmDefault, 1, 5};
    records.m_TrimmerInchIniData = TextIniData{"0.00", r.inchDefault, 1, r.inchMaxLength};
    // Wide starting bounds, repeated in the two steppers below. The sheet's constructor replaces
    // them with the paper's ranges before a control is created from them.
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
    // TagsOf fills this by position, the inch controls first, so the member order must match its
    // rows of numbers.
    ControlID inchLabel, inchSide, inchField, inchStepper, mmLabel, mmSide, mmField, mmStepper;
};
// Tags are how the lists below name controls, so they must be distinct within a sheet. The gaps
// are taken by the radio buttons: 8005 and 8010 on the cutting sheet, 9009 and 9010 on the
// three-edge sheet.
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
    // The lists and infos are built from the arrays next to them, so the arrays are filled first
    // and the infos last.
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

    // Collects the tags of the given quantities. The per-quantity part follows the caller's order;
    // the arrays of fields to validate follow a fixed order of their own.
    explicit TrimmerLists(std::span<const int> quantities, ControlID mmRadioTag,
                          ControlID inchRadioTag) {
        for (const int q : quantities) {
            const QuantityTags t = TagsOf(q);
            // The enumeration starts at -1, so cutting goes to entry 0, height to 1, width to 2
            // and adjustment to 3. AddQuantity reads the entry back through Slot, so both mappings
            // must agree.
            PerQuantity &p = per[std::size_t(q + 1)];
            // A millimetre field names its own stepper and the inch field. The inch stepper is not
            // named here; it belongs to the inch field's list, which mirrors this one.
            p.mmFieldUpdate[0] = t.mmStepper;
            p.mmFieldUpdate[1] = t.inchField;
            p.inchFieldUpdate[0] = t.inchStepper;
            p.inchFieldUpdate[1] = t.mmField;
            p.mmField[0] = t.mmField;
            p.inchField[0] = t.inchField;
            p.mmFieldUpdates[0] = p.mmFieldUpdate;
            p.inchFieldUpdates[0] = p.inchFieldUpdate;
            // A stepper names just the field of its own unit; the other unit is named in that
            // field's list.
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
            // Quantities the sheet lacks are skipped, which leaves one field on the cutting sheet
            // and three on the three-edge sheet.
            if (std::find(quantities.begin(), quantities.end(), q) == quantities.end())
                continue;
            const QuantityTags t = TagsOf(q);
            mmFields[fieldCount] = t.mmField;
            // The count advances with the second assignment, so the two arrays hold the same
            // quantity at the same index.
            inchFields[fieldCount++] = t.inchField;
        }
        // The radio buttons name each other, so that choosing one unit refreshes the other button.
        mmRadioUpdate[0] = inchRadioTag;
        inchRadioUpdate[0] = mmRadioTag;
        // The count limits the list to the filled entries: 4 of 12 on the cutting sheet, all 12 on
        // the three-edge sheet. Without it, unused zeros would be taken as tags.
        mmRadioHide[0] = ControlList(mmUnit, mmUnitCount);
        inchRadioHide[0] = ControlList(inchUnit, inchUnitCount);
        mmRadioUpdates[0] = mmRadioUpdate;
        inchRadioUpdates[0] = inchRadioUpdate;
        mmRadio = ConstraintInfo{{}, mmRadioHide, mmRadioUpdates, {}};
        inchRadio = ConstraintInfo{{}, inchRadioHide, inchRadioUpdates, {}};
    }

    // Goes to the inch radio button, as InchFields goes to the millimetre one: the unit being left
    // is the one to validate.
    [[nodiscard]] ControlList MMFields() const { return ControlList(mmFields, fieldCount); }
    [[nodiscard]] ControlList InchFields() const { return ControlList(inchFields, fieldCount); }

    // Entries of quantities the sheet lacks stay empty: the cutting lists fill entry 0, the
    // three-edge lists entries 1 to 3.
    std::array<PerQuantity, 4> per{};
    // Room for three quantities with four controls each. A fourth quantity on one sheet would need
    // larger arrays here and for the fields below, since the constructor does not check the
    // bounds.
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

// Cutting and the three-edge quantities never share a sheet, which is what the array sizes above
// rely on.
constexpr int kTrimmerQuantities[] = {kCutting};
constexpr int kThreeEdgeQuantities[] = {kAdjust, kHeight, kWidth};

// The first call builds both tables, whichever is asked for. They last until the process ends and
// never move, so controls can go on using pointers into them after their sheet has been built.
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

// Passes ownership to the sheet and returns a plain pointer for later use. The pointer is read
// before the move, which empties the unique_ptr.
template <class T> T *Add(PFSheet &sheet, std::unique_ptr<T> control) {
    T *made = control.get();
    sheet.RunTimeAddNewControl(std::move(control));
    return made;
}

} // namespace

// Leaves records, paper lengths and ranges ready for the derived constructors, whose AddQuantity
// calls read the ranges at once. Without a host there are no settings or page format, and the
// paper comes from what the PPD offers.
PFTrimmerSheet::PFTrimmerSheet(ui::InterfaceFile &nib, const SheetObjects &objects,
                               PrintFeaturesPDE *pane, ppd_file_t *ppd,
                               platform::PDEPlugInCallback *host, bool threeEdge)
    : PFSheet(nib, objects, "Trimmer Window Title String", pane), ppd_(ppd), host_(host),
      settings_(host != nullptr ? host->printSettings() : nullptr), threeEdge_(threeEdge) {
    // Prepares the four quantities, not just the ones the sheet shows, so RangeOf and
    // MMStepperDefault have an answer for each.
    for (int q = kCutting; q <= kAdjust; ++q)
        records_[Slot(q)] = StaticRecords(q);
    GetTrimmerPaperSize();
    UpdateTrimmerIniDate();
}

// An unknown quantity is clamped to the nearest known one: 7 gives the adjustment range, -5 the
// cutting range. ControlsOf returns null instead.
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

// Derives the paper's sides again and rebuilds the bases from them, so the two stay in step.
void PFTrimmerSheet::GetTrimmerPaperSize() {
    const PrintSource source{ppd_, settings_, host_ != nullptr ? host_->pageFormat() : nullptr};
    // Starts from the present lengths, because FindTrimmerPaperLengths leaves them alone when
    // "QZSignature" has no marked choice; the last known size then stays in force.
    trimmer::PaperLengths lengths{m_fLongsideLength, m_fShortsideLength};
    FindTrimmerPaperLengths(source, threeEdge_, lengths);
    m_fLongsideLength = lengths.longSide;
    m_fShortsideLength = lengths.shortSide;
    bases_ = BasesOf(lengths);
}

// Must follow GetTrimmerPaperSize, whose lengths it reads. It changes the records alone; the
// controls learn of the new bounds through ReInitializeCtrl.
void PFTrimmerSheet::UpdateTrimmerIniDate() {
    for (int q = kCutting; q <= kAdjust; ++q) {
        TrimmerQuantityRecords &r = records_[Slot(q)];
        // Height depends on the short side, cutting and width on the long side, and the adjustment
        // on no paper side.
        r.range = q == kHeight   ? HeightRange(m_fShortsideLength)
                  : q == kAdjust ? AdjustRange()
                                 : CuttingRange(m_fLongsideLength);
        // The steppers keep bounds of their own, so these are copied to let arrows and typed text
        // stop at the same values. The default value stays as it was.
        r.m_TrimmerLittleArrowMMIniData.minimum = r.range.mm.minimum;
        r.m_TrimmerLittleArrowMMIniData.maximum = r.range.mm.maximum;
        r.m_TrimmerLittleArrowInchIniData.minimum = r.range.inch.minimum;
        r.m_TrimmerLittleArrowInchIniData.maximum = r.range.inch.maximum;
    }
}

// Hands the updated records to the existing controls. A null pointer means that the sheet does not
// have the quantity.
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

// Saves what the fields and steppers hold as the state to go back to. ActivateWindow calls it
// after the values are shown and before the dialog runs; earlier, it would save the values of the
// previous opening.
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

// Counterpart of SetCancelRestoreValue over the same four controls of each quantity. It relies on
// that save having been made for the present opening.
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

// The base class status is dropped; the caller gets the status of setting the title.
int PFTrimmerSheet::ReInitializeUserPane() {
    (void)PFSheet::ReInitializeUserPane();
    return InitializeUserPaneTitle(GetPDEBundleRef());
}

int PFTrimmerSheet::SetCurrentValueToUI() {
    // Status and remembered radio state are cleared before the base class sets the values, so that
    // call does not start from what the previous opening showed.
    ResetCurrentControlStatus();
    if (mmRadio_ != nullptr)
        mmRadio_->ForgetShownState();
    if (inchRadio_ != nullptr)
        inchRadio_->ForgetShownState();
    return PFSheet::SetCurrentValueToUI();
}

// Runs the dialog until it is closed. The result is 0 both without a window and after a run, so it
// does not tell the caller which button ended the dialog.
int PFTrimmerSheet::ActivateWindow() {
    ui::Window *window = GetWindow();
    if (window == nullptr)
        return 0;
    // Order matters from here on: sizes give ranges, ranges go to the controls, the controls take
    // their values, and those values are saved for Cancel.
    GetTrimmerPaperSize();
    UpdateTrimmerIniDate();
    ReInitializeCtrl();
    (void)SetCurrentValueToUI();
    SetCancelRestoreValue();
    // Brackets the modal run, which returns when the dialog closes, so the sheet counts as active
    // for just that time.
    ChangeActivedStatus(true);
    (void)window->runModal();
    ChangeActivedStatus(false);
    return 0;
}

int PFTrimmerSheet::SetDefaultValueToUI() {
    (void)PFSheet::SetDefaultValueToUI();
    // The fields get their defaults again after the base class has gone through the sheet, so the
    // field texts are set last.
    for (TrimmerQuantityControls &c : controls_) {
        if (c.mmField != nullptr)
            (void)c.mmField->SetDefaultValueToUI();
        if (c.inchField != nullptr)
            (void)c.inchField->SetDefaultValueToUI();
    }
    return 0;
}

// The summary source in AddQuantity reads 0 as inches, 1 as millimetres and other values as no
// unit.
int PFTrimmerSheet::getTrimmerShiftValueDisplayStyle() const {
    return UnitDisplayStyle(mmRadio_, inchRadio_);
}

// Creates the labels, fields and steppers of one quantity in both units. Names are put together
// from the prefixes: "TrimmerHeight" finds the object "TrimmerHeightMMSText", and "Trimmer Height"
// gives the key "Trimmer Height MM Static Text". The quantity must be one that ListsOf has for
// this sheet, or its constraint lists are empty.
void PFTrimmerSheet::AddQuantity(ui::InterfaceFile &nib, std::string_view objectPrefix,
                                 std::string_view keyPrefix, int quantity,
                                 const char *fieldTitleKey) {
    const std::string o(objectPrefix);
    const std::string k(keyPrefix);
    const TrimmerLists::PerQuantity &l = ListsOf(threeEdge_).per[Slot(quantity)];
    TrimmerQuantityRecords &r = records_[Slot(quantity)];
    TrimmerQuantityControls &c = controls_[Slot(quantity)];
    // Chooses the control classes by quantity, not by sheet: whatever is not cutting gets the
    // three-edge classes.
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
    // The unit labels are not kept in the controls record, so ReInitializeCtrl passes them by.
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
    // The bounds are already those of the paper, because the base constructor ran before this
    // call.
    mm->CreateControl(nib.findByName(o + "MMTextEdit"), &r.m_TrimmerMMIniData, &l.mmFieldInfo,
                      &kMMTextAccess, filter, r.range.mm.minimum, r.range.mm.maximum,
                      fieldTitleKey);
    inch->CreateControl(nib.findByName(o + "InchTextEdit"), &r.m_TrimmerInchIniData,
                        &l.inchFieldInfo, &kInchTextAccess, filter, r.range.inch.minimum,
                        r.range.inch.maximum, fieldTitleKey);
    // The summary callbacks keep the pane and this sheet by pointer. The sheet owns the fields
    // that hold the callbacks, so it is there as long as they are.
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
    // Set before the fields are moved into the sheet, after which these two pointers are empty.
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
    // Besides its records, each stepper gets the tag of the field of its own unit. The title key
    // is the same for the four quantities.
    mmStepper->LittleArrowControl(nib.findByName(o + "MMLarrow"), &r.m_TrimmerLittleArrowMMIniData,
                                  &l.mmStepperInfo, &kMMStepAccess, "Trimmer Text", l.mmField);
    inchStepper->LittleArrowControl(nib.findByName(o + "InchLarrow"),
                                    &r.m_TrimmerLittleArrowInchIniData, &l.inchStepperInfo,
                                    &kInchStepAccess, "Trimmer Text", l.inchField);
    c.mmStepper = Add(*this, std::move(mmStepper));
    c.inchStepper = Add(*this, std::move(inchStepper));
}

// Adds the unit choice for the whole sheet, one pair however many quantities it has.
void PFTrimmerSheet::AddRadioButtons(ui::InterfaceFile &nib, std::string_view prefix) {
    const TrimmerLists &l = ListsOf(threeEdge_);
    const std::string p(prefix);
    group_ = std::make_unique<controlkit::RadioGroup>();
    // The inch button takes the millimetre fields to validate, and the other way round below;
    // swapping them would check the unit being switched to.
    auto inch = std::make_unique<PFInchMMRadioButton>(nib.findByName(p + "EditWndInchesRadioBut"),
                                                      &kInchRadioIni, &l.inchRadio,
                                                      &kInchRadioAccess, l.MMFields());
    auto mm =
        std::make_unique<PFInchMMRadioButton>(nib.findByName(p + "EditWndMMRadioBut"), &kMMRadioIni,
                                              &l.mmRadio, &kMMRadioAccess, l.InchFields());
    // The group works with plain pointers while the sheet owns the buttons, so they join the group
    // before ownership moves on.
    group_->RunTimeAddNewControl(inch.get());
    group_->RunTimeAddNewControl(mm.get());
    inchRadio_ = Add(*this, std::move(inch));
    mmRadio_ = Add(*this, std::move(mm));
}

void PFTrimmerSheet::AddButtons(ui::InterfaceFile &nib, const SheetObjects &objects,
                                std::string helpFile) {
    // Cancel has a class of its own that knows this sheet, so it is made here and passed to the
    // helper that adds the remaining buttons.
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
    // Plain pointers to the controls that AddQuantity has just stored; the sheet remains the
    // owner.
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
    // The title belongs to no unit, hence the 2 that the unit labels also use. The quantity
    // argument is a filler, since this sheet has no cutting controls.
    Add(*this, std::make_unique<PFTrimmerTopLowerStaticTextEditControl>(
                   nib.findByName("TrimmerNormalTitleSText"), "Trimmer TopLower Title Text", this,
                   kCutting, 2));
    // The calls fix the order of the controls in the sheet: adjustment, height, the unit buttons,
    // then width.
    AddQuantity(nib, "TrimmerAdjust", "Trimmer Adjust", kAdjust, "Trimmer Adjust Edit Text");
    AddQuantity(nib, "TrimmerHeight", "Trimmer Height", kHeight, "Trimmer Height Edit Text");
    AddRadioButtons(nib, "TrimmerTopLower");
    AddQuantity(nib, "TrimmerWidth", "Trimmer Width", kWidth, "Trimmer Width Edit Text");
    AddButtons(nib, kTrimmerTopLowerObjects, "ThreeEdgeTrimmer.htm");
}

PFTrimmerTopLowerWnd::~PFTrimmerTopLowerWnd() = default;

} // namespace qz::features
