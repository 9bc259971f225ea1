#include "pf_num_in_seq.h"

#include "print_features_pde.h"

#include <print_settings.h>
#include <text_edit_ctrl.h>
#include <ui_interface_file.h>
#include <ui_toolkit.h>
#include <utilities.h>

namespace qz::features {

namespace {

const SheetObjects kNumInSeqObjects{"NumberInSeqWnd", "NumInSeqWndOKPushButton",
                                    "NumInSeqWndCancelPushButton", "NumInSeqWndDefaultPushButton",
                                    "NumInSeqWndHelpPushButton"};
const SheetObjects kOffsetPagesObjects{"OffsetStackingPagesWnd", "OffsetStackingPagesWndOKButton",
                                       "OffsetStackingPagesWndCancelButton",
                                       "OffsetStackingPagesWndDefaultButton",
                                       "OffsetStackingPagesWndHelpButton"};
const SheetObjects kOffsetUnitsObjects{"OffsetStackingUnitsWnd", "OffsetStackingUnitsWndOKButton",
                                       "OffsetStackingUnitsWndCancelButton",
                                       "OffsetStackingUnitsWndDefaultButton",
                                       "OffsetStackingUnitsWndHelpButton"};

constexpr const char *kOffsetStackingListTicket =
    "com.tamsolin.qd.jt.printsettings.pdf.jp.OffsetStackingListTicket";

controlkit::BaseControl *AddLabel(PFSheet &sheet, ui::InterfaceFile &nib, const char *name,
                                  const char *titleKey) {
    auto label = std::make_unique<controlkit::StaticTextEditControl>();
    label->CreateControl(nib.findByName(name), nullptr, nullptr, nullptr, nullptr, nullptr,
                         titleKey);
    controlkit::BaseControl *made = label.get();
    sheet.RunTimeAddNewControl(std::move(label));
    return made;
}

} // namespace

PFNumInSequenceWnd::PFNumInSequenceWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane,
                                       ppd_file_t *ppd)
    : PFSheet(nib, kNumInSeqObjects, "Number In Sequence Window Title String", pane) {
    NumInSequenceSTextCtrl =
        AddLabel(*this, nib, "NumInSeqWndSText", "Number In Sequence Static Text");
    AddSheetButtons(nib, kNumInSeqObjects, {}, "NumberInSequence.htm", ppd);
}

PFOffsetStackingPagesWnd::PFOffsetStackingPagesWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane,
                                                   ppd_file_t *ppd)
    : PFSheet(nib, kOffsetPagesObjects, "Offset Per Page Window Title String", pane) {
    OffsetStackingPagesWndSEditCtrl =
        AddLabel(*this, nib, "OffsetStackingPagesWndSEdit", "Offset Stacking Pages Static Text");
    AddSheetButtons(nib, kOffsetPagesObjects, {}, "PageOffset.htm", ppd);
}

PFOffsetStackingUnitsWnd::PFOffsetStackingUnitsWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane,
                                                   ppd_file_t *ppd)
    : PFSheet(nib, kOffsetUnitsObjects, "Offset Per Copy Window Title String", pane) {
    OffsetStackingUnitsWndSEditCtrl =
        AddLabel(*this, nib, "OffsetStackingUnitsWndSEdit", "Offset Stacking Copies Static Text");
    AddSheetButtons(nib, kOffsetUnitsObjects, {}, "PageOffset.htm", ppd);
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
