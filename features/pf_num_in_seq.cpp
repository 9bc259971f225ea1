/*
 * Builds three sheets that each hold one whole number, and handles the list that opens two of
 * them. Static rows of names, tags, ranges and ticket keys are turned into static control records,
 * and a field type selects the record that its sheet is built from. On a sheet, field and stepper
 * refer to each other by tag, and the field's formatter calls back into the field for its range.
 * The list's position both opens the matching offset sheet and decides which offset field appears
 * in the summary.
 */
#include "pf_num_in_seq.h"

#include "print_features_pde.h"

#include <print_settings.h>
#include <text_edit_ctrl.h>
#include <ui_interface_file.h>
#include <ui_toolkit.h>
#include <utilities.h>

#include <tuple>

namespace qz::features {

namespace {

constexpr const char *kOffsetStackingListTicket =
    "com.tamsolin.qd.jt.printsettings.pdf.jp.OffsetStackingListTicket";

// The field refreshes its stepper, the stepper its field (which it also validates first).
struct WholeNumberLists {
    // For the first row the tags are 612 and 613, so a change in field 612 lists stepper 613 for
    // refresh, and the other way round.
    WholeNumberLists(controlkit::ControlID fieldTag, controlkit::ControlID stepperTag)
        : stepper{stepperTag}, field{fieldTag} {}
    // The lists point into the object itself.
    WholeNumberLists(const WholeNumberLists &) = delete;
    // A copied object would keep lists that refer to the arrays of the source object, so both copy
    // operations are deleted.
    WholeNumberLists &operator=(const WholeNumberLists &) = delete;
    controlkit::ControlID stepper[1];
    controlkit::ControlID field[1];
    // Members are initialised in declaration order, so the tag arrays must stay above these lists,
    // and the lists above the two infos that use them.
    controlkit::ControlList fieldUpdates[1] = {stepper};
    controlkit::ControlList stepperUpdates[1] = {field};
    controlkit::ConstraintInfo fieldInfo{{}, {}, fieldUpdates, {}};
    controlkit::ConstraintInfo stepperInfo{{}, {}, stepperUpdates, {}};
};

// Accepts one character range, 0 to 9, so a sign, a decimal point or a space falls outside it. The
// byte ranges are copied after the character range is set; copying earlier would leave them
// without it.
constexpr controlkit::TextEditFilterData Digits(const char *messageKey) {
    controlkit::TextEditFilterData filter;
    filter.charRanges.count = 1;
    filter.charRanges.ranges[0][0] = '0';
    filter.charRanges.ranges[0][1] = '9';
    filter.byteRanges = filter.charRanges;
    filter.messageKey = messageKey;
    return filter;
}

// One row of a whole-number sheet: its window and buttons, the names of its label, field and
// stepper, their tags, the default and range, the field's longest text, the typing message,
// the tickets, the summary title and the help page.
struct WholeNumberRow {
    SheetObjects objects;
    const char *windowTitleKey, *labelName, *labelKey, *fieldName, *stepperName;
    controlkit::ControlID fieldTag, stepperTag;
    // The default is held twice, as text for the field and as a number for the stepper, and the
    // two must agree: "3" and 3.
    const char *defaultText;
    std::int32_t defaultValue, minimum, maximum;
    // Fits the digits of the maximum: 3 for 254, 5 for 65000, 4 for 9999. Length alone still lets
    // 999 through where 254 is the limit, so the range needs its own check.
    std::uint32_t maxLength;
    const char *messageKey, *textTicket, *stepperTicket, *titleKey, *helpFile;
};

// The control records a row makes. The steppers start at 0 and default to the field's default.
struct WholeNumberSheet {
    explicit WholeNumberSheet(const WholeNumberRow &r)
        : row(r), text{r.defaultText, r.defaultText, 1, r.maxLength},
          filter(Digits(r.messageKey)), textAccess{controlkit::kValueTypeText,
                                                   controlkit::kValueTypeText, r.textTicket,
                                                   nullptr},
          stepper{0, r.defaultValue, 0, r.minimum, r.maximum, 1},
          stepperAccess{controlkit::kValueTypeNumber, controlkit::kValueTypeNumber, r.stepperTicket,
                        nullptr},
          lists{r.fieldTag, r.stepperTag} {}
    // A reference, not a copy: the row must outlive the sheet record, which rules out building one
    // from a temporary.
    const WholeNumberRow &row;
    controlkit::TextIniData text;
    controlkit::TextEditFilterData filter;
    controlkit::AccessInfo textAccess;
    controlkit::StepperIniData stepper;
    controlkit::AccessInfo stepperAccess;
    WholeNumberLists lists;
};

#define QZ_TICKET(name) "com.tamsolin.qd.jt.printsettings.pdf.jp." name
// clang-format off
const WholeNumberRow kNumInSeqRow{
    {"NumberInSeqWnd", "NumInSeqWndOKPushButton", "NumInSeqWndCancelPushButton", "NumInSeqWndDefaultPushButton", "NumInSeqWndHelpPushButton"},
    "Number In Sequence Window Title String", "NumInSeqWndSText", "Number In Sequence Static Text", "NumInSeqWndTextEdit", "NumInSeqWndLArrow", 612, 613,
    "3", 3, 1, 254, 3, "Message22k", QZ_TICKET("NumInSequenceTextEditTicket"), QZ_TICKET("NumInSequenceLArrowTicket"), "Number In Sequence Text", "NumberInSequence.htm"};
const WholeNumberRow kOffsetPagesRow{
    {"OffsetStackingPagesWnd", "OffsetStackingPagesWndOKButton", "OffsetStackingPagesWndCancelButton", "OffsetStackingPagesWndDefaultButton", "OffsetStackingPagesWndHelpButton"},
    "Offset Per Page Window Title String", "OffsetStackingPagesWndSEdit", "Offset Stacking Pages Static Text", "OffsetStackingPagesWndEdit", "OffsetStackingPagesWndLarrow", 602, 603,
    "2", 2, 2, 65000, 5, "Message22l", QZ_TICKET("OffsetStackingPagesTextEditTicket"), QZ_TICKET("OffsetStackingPagesLArrowTicket"), "Offset Stacking Pages Text", "PageOffset.htm"};
const WholeNumberRow kOffsetUnitsRow{
    {"OffsetStackingUnitsWnd", "OffsetStackingUnitsWndOKButton", "OffsetStackingUnitsWndCancelButton", "OffsetStackingUnitsWndDefaultButton", "OffsetStackingUnitsWndHelpButton"},
    "Offset Per Copy Window Title String", "OffsetStackingUnitsWndSEdit", "Offset Stacking Copies Static Text", "OffsetStackingUnitsWndEdit", "OffsetStackingUnitsWndLarrow", 702, 703,
    "2", 2, 2, 9999, 4, "Message22m", QZ_TICKET("OffsetStackingUnitsTextEditTicket"), QZ_TICKET("OffsetStackingUnitsLArrowTicket"), "Offset Stacking Copies Text", "PageOffset.htm"};
// clang-format on
#undef QZ_TICKET

// These records need the rows above them to be initialised first, which definition order within
// one source file guarantees. They have static lifetime because the controls are handed the
// addresses of their members.
const WholeNumberSheet kNumInSeq{kNumInSeqRow};
const WholeNumberSheet kOffsetPages{kOffsetPagesRow};
const WholeNumberSheet kOffsetUnits{kOffsetUnitsRow};

// The general template has no body, so a field type works only once it has a specialisation here
// that names its record.
template <class Field> const WholeNumberSheet &RecordsOf();
template <> const WholeNumberSheet &RecordsOf<PFNumInSeqTextEditCtrl>() {
    return kNumInSeq;
}
template <> const WholeNumberSheet &RecordsOf<PFOffsetStackingPagesTextEditCtrl>() {
    return kOffsetPages;
}
template <> const WholeNumberSheet &RecordsOf<PFOffsetStackingUnitsTextEditCtrl>() {
    return kOffsetUnits;
}

// The sheet's label, then the field and its stepper, added in that order.
template <class Field>
std::tuple<controlkit::BaseControl *, Field *, PFNumInSeqLittleArrowControl *>
AddWholeNumberControls(PFSheet &sheet, ui::InterfaceFile &nib, const WholeNumberSheet &records) {
    auto label = std::make_unique<controlkit::StaticTextEditControl>();
    label->CreateControl(nib.findByName(records.row.labelName), nullptr, nullptr, nullptr, nullptr,
                         nullptr, records.row.labelKey);
    // The plain pointer is taken before the move, which empties the unique_ptr. The sheet owns the
    // control from then on and the caller only borrows it.
    controlkit::BaseControl *madeLabel = label.get();
    sheet.RunTimeAddNewControl(std::move(label));
    auto field = std::make_unique<Field>();
    field->CreateControl(nib.findByName(records.row.fieldName), &records.text,
                         &records.lists.fieldInfo, &records.textAccess, &records.filter,
                         records.row.minimum, records.row.maximum, records.row.titleKey);
    Field *madeField = field.get();
    sheet.RunTimeAddNewControl(std::move(field));
    auto stepper = std::make_unique<PFNumInSeqLittleArrowControl>();
    // The field's tag goes in twice: within the constraint info as the control to refresh, and as
    // the last argument as the control to validate before a step.
    stepper->LittleArrowControl(nib.findByName(records.row.stepperName), &records.stepper,
                                &records.lists.stepperInfo, &records.stepperAccess,
                                records.row.titleKey, records.lists.field);
    PFNumInSeqLittleArrowControl *madeStepper = stepper.get();
    sheet.RunTimeAddNewControl(std::move(stepper));
    return {madeLabel, madeField, madeStepper};
}

} // namespace

// --- Whole-number fields ----------------------------------------------------------------------

std::shared_ptr<PFInchMMTextEditFormatter> PFNumInSeqTextEditCtrl::MakeFormatter() {
    // The formatter receives this field as its brother and asks it for conversion and range, so
    // the pointer must stay valid while the formatter is in use.
    return std::make_shared<PFNumInSeqTextEditFormatter>(filter_, ini_->maxLength, this);
}

// The field's parent is its sheet, not the pane, so the pane is reached through the sheet. With
// any other parent the result is null, and the summary tests then answer false.
PrintFeaturesPDE *PFNumInSeqTextEditCtrl::Pane() const {
    auto *sheet = dynamic_cast<PFSheet *>(GetParentPanel());
    return sheet != nullptr ? sheet->GetPane() : nullptr;
}

bool PFNumInSeqTextEditCtrl::ToGetSummaryText() {
    const PrintFeaturesPDE *pane = Pane();
    return pane != nullptr && pane->IsNumberInSequence();
}

bool PFNumInSeqTextEditCtrl::OffsetStackingShows(int position) const {
    const PrintFeaturesPDE *pane = Pane();
    return pane != nullptr && pane->getOffsetStackingValue() == position;
}

// ToGetSummaryText is virtual, so the offset fields reuse this body with their own condition. The
// result is 0 whether or not an entry was added.
int PFNumInSeqTextEditCtrl::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                           controlkit::SummaryOrder *order) {
    if (dictionary == nullptr || order == nullptr || titleKey_ == nullptr || !IsShownField() ||
        !ToGetSummaryText())
        return 0;
    auto *sheet = dynamic_cast<controlkit::BasePrintPanel *>(GetParentPanel());
    const std::string title =
        LocalizedString(sheet != nullptr ? sheet->GetPDEBundleRef() : nullptr, titleKey_);
    // Without a text field the title is still entered, with an empty value.
    const ui::TextField *field = Field();
    (*dictionary)[title] = field != nullptr ? std::string(field->text()) : std::string();
    order->push_back(title);
    return 0;
}

bool PFNumInSeqTextEditFormatter::IsNumberValid(std::string_view text) {
    if (brother_ == nullptr)
        return false;
    // Both ends are allowed: with a range of 1 to 254, a converted value of 254 passes while 0 and
    // 255 are refused.
    const std::int32_t value = brother_->StepsFromText(text);
    return value >= brother_->GetMinimum() && value <= brother_->GetMaximum();
}

template <class Field>
PFWholeNumberWnd<Field>::PFWholeNumberWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane,
                                          ppd_file_t *ppd)
    : PFSheet(nib, RecordsOf<Field>().row.objects, RecordsOf<Field>().row.windowTitleKey, pane) {
    const WholeNumberSheet &records = RecordsOf<Field>();
    // The tuple is assigned by position, so its order must match label, field, stepper.
    std::tie(labelCtrl, fieldCtrl, stepperCtrl) =
        AddWholeNumberControls<Field>(*this, nib, records);
    AddSheetButtons(nib, records.row.objects, {}, records.row.helpFile, ppd);
}

// The constructor's body is visible only in this source file, so other files can link only against
// the instantiations listed here. A new field type needs its own line as well as a RecordsOf
// specialisation.
template class PFWholeNumberWnd<PFNumInSeqTextEditCtrl>;
template class PFWholeNumberWnd<PFOffsetStackingPagesTextEditCtrl>;
template class PFWholeNumberWnd<PFOffsetStackingUnitsTextEditCtrl>;

// --- Offset stacking list ---------------------------------------------------------------------

bool PFOffsetStackingListCtrl::UIEventHandler() {
    // The sheet opens only when the shown position differs from UINumber(), so an event that
    // leaves the position as it was opens nothing.
    const int now = ShownValue();
    if (now != UINumber()) {
        auto *pane = dynamic_cast<PrintFeaturesPDE *>(GetParentPanel());
        PFSheet *sheet = nullptr;
        // Positions 4 and 5 are the same numbers the two offset field classes pass as their
        // template argument; reordering the list means changing both places.
        if (pane != nullptr && now == 4)
            sheet = pane->getOffsetStackingPagesWnd();
        else if (pane != nullptr && now == 5)
            sheet = pane->getOffsetStackingUnitsWnd();
        if (sheet != nullptr)
            (void)sheet->ActivateWindow();
    }
    // Runs for every event, whether or not a sheet was opened, and whatever its activation
    // returned.
    return PFCoverList::UIEventHandler();
}

bool PFOffsetStackingListCtrl::SetValueToTicket(platform::PrintSettings *settings, bool locked) {
    // The position is stored as decimal text, so the fourth choice becomes "4". It is written
    // before the PPD choice and without checking for a change, whereas PFCoverList writes its
    // ticket only after the host accepts.
    const std::string position = std::to_string(DataNumber());
    if (controlkit::SetValueToSettingsWithTicketKeyAndLock(position.c_str(), settings,
                                                           kOffsetStackingListTicket, locked) != 0)
        return false;
    // Calls PFList's version directly, bypassing PFCoverList's. False can therefore come back even
    // though the position is already in the settings.
    return PFList::SetValueToTicket(settings, locked);
}

} // namespace qz::features
