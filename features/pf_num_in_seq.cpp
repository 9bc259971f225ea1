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
    WholeNumberLists(controlkit::ControlID fieldTag, controlkit::ControlID stepperTag)
        : stepper{stepperTag}, field{fieldTag} {}
    // The lists point into the object itself.
    WholeNumberLists(const WholeNumberLists &) = delete;
    WholeNumberLists &operator=(const WholeNumberLists &) = delete;
    controlkit::ControlID stepper[1];
    controlkit::ControlID field[1];
    controlkit::ControlList fieldUpdates[1] = {stepper};
    controlkit::ControlList stepperUpdates[1] = {field};
    controlkit::ConstraintInfo fieldInfo{{}, {}, fieldUpdates, {}};
    controlkit::ConstraintInfo stepperInfo{{}, {}, stepperUpdates, {}};
};

// Records of a whole-number sheet: its window and buttons, its label, the field and its
// stepper, and its help page.
struct WholeNumberSheet {
    SheetObjects objects;
    const char *windowTitleKey;
    const char *labelName;
    const char *labelKey;
    const char *fieldName;
    const char *stepperName;
    controlkit::ControlID fieldTag;
    controlkit::ControlID stepperTag;
    controlkit::TextIniData text;
    controlkit::TextEditFilterData filter;
    std::int32_t minimum;
    std::int32_t maximum;
    controlkit::AccessInfo textAccess;
    controlkit::StepperIniData stepper;
    controlkit::AccessInfo stepperAccess;
    const char *titleKey;
    const char *helpFile;
    WholeNumberLists lists{fieldTag, stepperTag};
};

constexpr controlkit::TextEditFilterData Digits(const char *messageKey) {
    controlkit::TextEditFilterData filter;
    filter.charRanges.count = 1;
    filter.charRanges.ranges[0][0] = '0';
    filter.charRanges.ranges[0][1] = '9';
    filter.byteRanges = filter.charRanges;
    filter.messageKey = messageKey;
    return filter;
}

#define QZ_TICKET(name) "com.tamsolin.qd.jt.printsettings.pdf.jp." name
constexpr controlkit::AccessInfo TextAccess(const char *ticket) {
    return {controlkit::kValueTypeText, controlkit::kValueTypeText, ticket, nullptr};
}
constexpr controlkit::AccessInfo NumberAccess(const char *ticket) {
    return {controlkit::kValueTypeNumber, controlkit::kValueTypeNumber, ticket, nullptr};
}

// The steppers start at 0 and default to the field's default text.
const WholeNumberSheet kNumInSeq{{"NumberInSeqWnd", "NumInSeqWndOKPushButton",
                                  "NumInSeqWndCancelPushButton", "NumInSeqWndDefaultPushButton",
                                  "NumInSeqWndHelpPushButton"},
                                 "Number In Sequence Window Title String",
                                 "NumInSeqWndSText",
                                 "Number In Sequence Static Text",
                                 "NumInSeqWndTextEdit",
                                 "NumInSeqWndLArrow",
                                 612,
                                 613,
                                 {"3", "3", 1, 3},
                                 Digits("Message22k"),
                                 1,
                                 254,
                                 TextAccess(QZ_TICKET("NumInSequenceTextEditTicket")),
                                 {0, 3, 0, 1, 254, 1},
                                 NumberAccess(QZ_TICKET("NumInSequenceLArrowTicket")),
                                 "Number In Sequence Text",
                                 "NumberInSequence.htm"};
const WholeNumberSheet kOffsetPages{{"OffsetStackingPagesWnd", "OffsetStackingPagesWndOKButton",
                                     "OffsetStackingPagesWndCancelButton",
                                     "OffsetStackingPagesWndDefaultButton",
                                     "OffsetStackingPagesWndHelpButton"},
                                    "Offset Per Page Window Title String",
                                    "OffsetStackingPagesWndSEdit",
                                    "Offset Stacking Pages Static Text",
                                    "OffsetStackingPagesWndEdit",
                                    "OffsetStackingPagesWndLarrow",
                                    602,
                                    603,
                                    {"2", "2", 1, 5},
                                    Digits("Message22l"),
                                    2,
                                    65000,
                                    TextAccess(QZ_TICKET("OffsetStackingPagesTextEditTicket")),
                                    {0, 2, 0, 2, 65000, 1},
                                    NumberAccess(QZ_TICKET("OffsetStackingPagesLArrowTicket")),
                                    "Offset Stacking Pages Text",
                                    "PageOffset.htm"};
const WholeNumberSheet kOffsetUnits{{"OffsetStackingUnitsWnd", "OffsetStackingUnitsWndOKButton",
                                     "OffsetStackingUnitsWndCancelButton",
                                     "OffsetStackingUnitsWndDefaultButton",
                                     "OffsetStackingUnitsWndHelpButton"},
                                    "Offset Per Copy Window Title String",
                                    "OffsetStackingUnitsWndSEdit",
                                    "Offset Stacking Copies Static Text",
                                    "OffsetStackingUnitsWndEdit",
                                    "OffsetStackingUnitsWndLarrow",
                                    702,
                                    703,
                                    {"2", "2", 1, 4},
                                    Digits("Message22m"),
                                    2,
                                    9999,
                                    TextAccess(QZ_TICKET("OffsetStackingUnitsTextEditTicket")),
                                    {0, 2, 0, 2, 9999, 1},
                                    NumberAccess(QZ_TICKET("OffsetStackingUnitsLArrowTicket")),
                                    "Offset Stacking Copies Text",
                                    "PageOffset.htm"};
#undef QZ_TICKET

// The sheet's label, then the field and its stepper, added in that order.
template <class Field>
std::tuple<controlkit::BaseControl *, Field *, PFNumInSeqLittleArrowControl *>
AddWholeNumberControls(PFSheet &sheet, ui::InterfaceFile &nib, const WholeNumberSheet &records) {
    auto label = std::make_unique<controlkit::StaticTextEditControl>();
    label->CreateControl(nib.findByName(records.labelName), nullptr, nullptr, nullptr, nullptr,
                         nullptr, records.labelKey);
    controlkit::BaseControl *madeLabel = label.get();
    sheet.RunTimeAddNewControl(std::move(label));
    auto field = std::make_unique<Field>();
    field->CreateControl(nib.findByName(records.fieldName), &records.text, &records.lists.fieldInfo,
                         &records.textAccess, &records.filter, records.minimum, records.maximum,
                         records.titleKey);
    Field *madeField = field.get();
    sheet.RunTimeAddNewControl(std::move(field));
    auto stepper = std::make_unique<PFNumInSeqLittleArrowControl>();
    stepper->LittleArrowControl(nib.findByName(records.stepperName), &records.stepper,
                                &records.lists.stepperInfo, &records.stepperAccess,
                                records.titleKey, records.lists.field);
    PFNumInSeqLittleArrowControl *madeStepper = stepper.get();
    sheet.RunTimeAddNewControl(std::move(stepper));
    return {madeLabel, madeField, madeStepper};
}

} // namespace

// --- Whole-number fields ----------------------------------------------------------------------

std::shared_ptr<PFInchMMTextEditFormatter> PFNumInSeqTextEditCtrl::MakeFormatter() {
    return std::make_shared<PFNumInSeqTextEditFormatter>(filter_, ini_->maxLength, this);
}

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

int PFNumInSeqTextEditCtrl::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                           controlkit::SummaryOrder *order) {
    if (dictionary == nullptr || order == nullptr || titleKey_ == nullptr || !IsShownField() ||
        !ToGetSummaryText())
        return 0;
    auto *sheet = dynamic_cast<controlkit::BasePrintPanel *>(GetParentPanel());
    const std::string title =
        LocalizedString(sheet != nullptr ? sheet->GetPDEBundleRef() : nullptr, titleKey_);
    const ui::TextField *field = Field();
    (*dictionary)[title] = field != nullptr ? std::string(field->text()) : std::string();
    order->push_back(title);
    return 0;
}

bool PFNumInSeqTextEditFormatter::IsNumberValid(std::string_view text) {
    if (brother_ == nullptr)
        return false;
    const std::int32_t value = brother_->StepsFromText(text);
    return value >= brother_->GetMinimum() && value <= brother_->GetMaximum();
}

PFNumInSequenceWnd::PFNumInSequenceWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane,
                                       ppd_file_t *ppd)
    : PFSheet(nib, kNumInSeq.objects, kNumInSeq.windowTitleKey, pane) {
    std::tie(NumInSequenceSTextCtrl, NumInSequenceWindowEtxtCtrl, NumInSequenceWindowLarrCtrl) =
        AddWholeNumberControls<PFNumInSeqTextEditCtrl>(*this, nib, kNumInSeq);
    AddSheetButtons(nib, kNumInSeq.objects, {}, kNumInSeq.helpFile, ppd);
}

PFOffsetStackingPagesWnd::PFOffsetStackingPagesWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane,
                                                   ppd_file_t *ppd)
    : PFSheet(nib, kOffsetPages.objects, kOffsetPages.windowTitleKey, pane) {
    std::tie(OffsetStackingPagesWndSEditCtrl, OffsetStackingPagesWndEditCtrl,
             OffsetStackingPagesWndLarrowCtrl) =
        AddWholeNumberControls<PFOffsetStackingPagesTextEditCtrl>(*this, nib, kOffsetPages);
    AddSheetButtons(nib, kOffsetPages.objects, {}, kOffsetPages.helpFile, ppd);
}

PFOffsetStackingUnitsWnd::PFOffsetStackingUnitsWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane,
                                                   ppd_file_t *ppd)
    : PFSheet(nib, kOffsetUnits.objects, kOffsetUnits.windowTitleKey, pane) {
    std::tie(OffsetStackingUnitsWndSEditCtrl, OffsetStackingUnitsWndEditCtrl,
             OffsetStackingUnitsWndLarrowCtrl) =
        AddWholeNumberControls<PFOffsetStackingUnitsTextEditCtrl>(*this, nib, kOffsetUnits);
    AddSheetButtons(nib, kOffsetUnits.objects, {}, kOffsetUnits.helpFile, ppd);
}

// --- Offset stacking list ---------------------------------------------------------------------

bool PFOffsetStackingListCtrl::UIEventHandler() {
    const int now = ShownValue();
    if (now != UINumber()) {
        auto *pane = dynamic_cast<PrintFeaturesPDE *>(GetParentPanel());
        PFSheet *sheet = nullptr;
        if (pane != nullptr && now == 4)
            sheet = pane->getOffsetStackingPagesWnd();
        else if (pane != nullptr && now == 5)
            sheet = pane->getOffsetStackingUnitsWnd();
        if (sheet != nullptr)
            (void)sheet->ActivateWindow();
    }
    return PFCoverList::UIEventHandler();
}

bool PFOffsetStackingListCtrl::SetValueToTicket(platform::PrintSettings *settings, bool locked) {
    const std::string position = std::to_string(DataNumber());
    if (controlkit::SetValueToSettingsWithTicketKeyAndLock(position.c_str(), settings,
                                                           kOffsetStackingListTicket, locked) != 0)
        return false;
    return PFList::SetValueToTicket(settings, locked);
}

} // namespace qz::features
