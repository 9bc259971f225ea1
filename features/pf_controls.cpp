/*
 * Implements the rows, buttons and modal sheet shells of the Features pane. A setup button asks
 * the pane for the sheet that fits the current choice and runs it through PFSheet::ActivateWindow,
 * which blocks while the sheet's own buttons work. OK and Cancel call back into the sheet through
 * CommitFromOK and CancelFromButton, and these decide whether values are stored, whether parent
 * controls are reset and when the window closes. Rows hand their widgets to the group box and keep
 * a plain pointer, and the page menu drives the pane by item index.
 */
#include "pf_controls.h"

#include "pf_margin_wnd.h"
#include "pf_num_in_seq.h"
#include "pf_separator.h"
#include "pf_trimmer.h"
#include "print_features_pde.h"

#include <bundle.h>
#include <ppd_attr.h>
#include <ui_interface_file.h>
#include <ui_toolkit.h>
#include <utilities.h>

namespace qz::features {

using controlkit::BaseControl;

namespace {

constexpr const char *kHelpTitleKey = "Help Viewer Title for Features";

} // namespace

// Does nothing for a null keyword, and skips a widget or title field that does not exist. The rows
// call it after their base initialization, so it names the widgets present at that point.
void NameRowWidgets(BaseControl &row, const char *keyword,
                    controlkit::PPDStaticTextCtrlExt *title) {
    if (keyword == nullptr)
        return;
    if (ui::Widget *widget = row.GetControlPtr())
        widget->setObjectName(keyword);
    if (title != nullptr && title->GetTextField() != nullptr)
        title->GetTextField()->setObjectName(std::string(keyword) + "Title");
}

// --- Rows -------------------------------------------------------------------------------------

bool PFBasePPDPopupListExt::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    const bool result = PPDPopupControlExt::InitializeCtrl(bundle, ppd);
    NameRowWidgets(*this, GetPPDKeyword(), GetTitleControl());
    return result;
}

bool PFCheckBox::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    const bool result = PPDCheckBoxExt::InitializeCtrl(bundle, ppd);
    NameRowWidgets(*this, GetPPDKeyword(), nullptr);
    return result;
}

PFNonPPDCheckBox::PFNonPPDCheckBox(const controlkit::CheckBoxIniData *ini,
                                   const controlkit::ConstraintInfo *constraints,
                                   const controlkit::AccessInfo *access, controlkit::ControlID tag,
                                   int indexInPanel, int group, ui::GroupBox *box,
                                   const ControlPositionData *position)
    : CheckBox(nullptr, ini, constraints, access, {}), tag_(tag), indexInPanel_(indexInPanel),
      box_(box), position_(position) {
    SetControlGroup(group);
}

bool PFNonPPDCheckBox::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    bundle_ = bundle;
    // The check for an existing widget keeps a repeated initialization from adding a second check
    // box to the group box.
    if (box_ != nullptr && GetControlPtr() == nullptr) {
        const int x = position_ != nullptr ? position_->value[0] : kLeftOffset;
        // Only x can come from position_; y follows from the fixed row constants, and a higher
        // index sits lower. Index 0 gives -20 + 33 * 6 = 178, index 5 gives -20 + 33 = 13.
        std::unique_ptr<ui::CheckBox> made = box_->toolkit().make<ui::CheckBox>(
            ui::Rect{x, RowPosition(indexInPanel_), int(kCheckBoxCtrlWidth), kRowHeight});
        if (made) {
            made->setTag(tag_);
            made->setObjectName("BookletMarginCheckBox");
            // The plain pointer has to be taken before the move, which empties `made`; from
            // addChild on, the widget belongs to the box.
            SetControlPtr(made.get());
            box_->addChild(std::move(made));
        }
    }
    // Runs last so that the base class finds the widget made above.
    return CheckBox::InitializeCtrl(bundle, ppd);
}

// Returns 0 on every path, so the result does not tell whether a line was added. The localized
// title is both the dictionary key and the entry in the order list.
int PFNonPPDCheckBox::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                     controlkit::SummaryOrder *order) {
    ui::Widget *widget = GetControlPtr();
    if (dictionary == nullptr || order == nullptr || widget == nullptr || !ini_ ||
        ini_->titleKey == nullptr)
        return 0;
    // Hidden by a constraint, not by showing another page.
    if (!widget->isEnabled() || GetHideCount() > 0 || GetDisableCount() > 0)
        return 0;
    const std::string title = LocalizedString(bundle_, ini_->titleKey);
    (*dictionary)[title] = LocalizedString(bundle_, DataNumber() != 0 ? "On" : "Off");
    order->push_back(title);
    return 0;
}

PFGroupList::PFGroupList(ui::Widget *control, PrintFeaturesPDE *pane)
    : PopupControl(control, nullptr, nullptr, nullptr, {}), pane_(pane) {}

// Items are added in the order of GetPageTitles, and UIEventHandler passes the selected index
// straight to ShowPage. The two must therefore keep the same order, with nothing inserted between
// the titles.
bool PFGroupList::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    const bool result = PopupControl::InitializeCtrl(bundle, ppd);
    if (ui::PopUpButton *popup = PopUp()) {
        popup->removeAllItems();
        for (const std::string &title : pane_->GetPageTitles()) {
            popup->addItem(title);
            popup->setItemRepresentedObject(popup->itemCount() - 1, title);
        }
        popup->selectItem(0);
    }
    AllocateBlocks(controlkit::kNumberBlockSize);
    return result;
}

bool PFGroupList::UIEventHandler() {
    if (ui::PopUpButton *popup = PopUp())
        pane_->ShowPage(popup->selectedIndex());
    return true;
}

// If the list's own ticket write fails, the call ends there and the host is not offered the
// choice.
bool PFEjectOptionsListCtrl::SetValueToTicket(platform::PrintSettings *settings, bool locked) {
    if (!BaseSetValueToTicket(settings, locked))
        return false;
    return PFList::SetValueToTicket(settings, locked);
}

// Calls PFList's version directly, passing over the one in PFCoverList, which ties its ticket
// write to the host's acceptance. Here the ticket has already been written by the first call.
bool KPFTRIMMERLISTCTRL::SetValueToTicket(platform::PrintSettings *settings, bool locked) {
    if (!BaseSetValueToTicket(settings, locked))
        return false;
    return PFList::SetValueToTicket(settings, locked);
}

// --- Setup buttons ----------------------------------------------------------------------------

bool PFSepSetupButton::UIEventHandler() {
    if (PFSeparatorWnd *sheet = pane_->getSepWnd())
        (void)sheet->ActivateWindow();
    return true;
}

bool PFTabSetupButton::UIEventHandler() {
    if (PFTabMarginWnd *sheet = pane_->getTabMarginWnd())
        (void)sheet->ActivateWindow();
    return true;
}

bool PFBookletSetupButton::UIEventHandler() {
    if (PFBookletMarginWnd *sheet = pane_->getBookletMarginWnd())
        (void)sheet->ActivateWindow();
    return true;
}

bool PFNumInSeqButton::UIEventHandler() {
    if (PFNumInSequenceWnd *sheet = pane_->getNumInSeqWnd())
        (void)sheet->ActivateWindow();
    return true;
}

bool PFOffsetStackingButton::UIEventHandler() {
    PFSheet *sheet = nullptr;
    // Value 4 leads to the pages sheet and 5 to the units sheet; with another value there is
    // nothing to set up and the click opens no window.
    switch (pane_->getOffsetStackingValue()) {
    case 4:
        sheet = pane_->getOffsetStackingPagesWnd();
        break;
    case 5:
        sheet = pane_->getOffsetStackingUnitsWnd();
        break;
    default:
        break;
    }
    if (sheet != nullptr)
        (void)sheet->ActivateWindow();
    return true;
}

bool PFTrimmerSetupButton::UIEventHandler() {
    PFSheet *sheet = nullptr;
    // A boolean trimmer has a single sheet, so the list value is not consulted. Otherwise 2 opens
    // that same sheet, 3 opens the top and lower one, and other values open none.
    if (pane_->IsTrimmerBoolean()) {
        sheet = pane_->getTrimmerWnd();
    } else if (const int value = pane_->getTrimmerListValue(); value == 2) {
        sheet = pane_->getTrimmerWnd();
    } else if (value == 3) {
        sheet = pane_->getTrimmerTopLowerWnd();
    }
    if (sheet != nullptr)
        (void)sheet->ActivateWindow();
    return true;
}

// --- Sheet buttons ----------------------------------------------------------------------------

bool PFWndOKButton::UIEventHandler() {
    (void)sheet_->CommitFromOK();
    // The click counts as handled even when a control refused its value and the sheet stayed open.
    return true;
}

bool PFWndCancelButton::UIEventHandler() {
    // Kept in a member because the handler itself returns true whatever the controls answered.
    lastResult_ = sheet_->CancelFromButton(resetTags_);
    return true;
}

bool PFWndRestoreDefaultButton::UIEventHandler() {
    (void)sheet_->SetDefaultValueToUI();
    return true;
}

// Settles the help page name once. The name stays as given when its page exists in the bundle or
// there is no PPD; otherwise the PPD's layout value selects a variant, so "tab.htm" becomes "tab_"
// plus the resource name plus ".htm". Without that attribute or its value the given name also
// stays.
PHelpButton::PHelpButton(std::string helpFile, ppd_file_t *ppd) : helpFile_(std::move(helpFile)) {
    std::string stem = helpFile_;
    // The lookup takes the extension separately, so it is cut off here. A name that is just ".htm"
    // is left alone and does not become empty.
    if (stem.size() > 4 && stem.ends_with(".htm"))
        stem.resize(stem.size() - 4);
    // The shared pointer must outlive `own`, which points into it; the plug-in's bundle stands in
    // when there is no application bundle.
    const std::shared_ptr<platform::Bundle> bundle = controlkit::GetAppBundleRef();
    const platform::Bundle *own = bundle ? bundle.get() : PluginBundle();
    const bool present = own != nullptr && own->resourceExists(stem, "htm", "Help");
    if (present || ppd == nullptr)
        return;
    if (ppd_attr_t *layout = ppdFindAttr_ALT(ppd, "QZXLayoutSettings", nullptr);
        layout != nullptr && layout->value != nullptr)
        helpFile_ = stem + "_" + controlkit::GetAppResourceName(layout->value, 1) + ".htm";
}

bool PHelpButton::UIEventHandler() {
    const std::shared_ptr<platform::Bundle> bundle = controlkit::GetAppBundleRef();
    const platform::Bundle *own = bundle ? bundle.get() : PluginBundle();
    (void)controlkit::GotoHelpPage(own, helpFile_, {}, kHelpTitleKey);
    return true;
}

// --- Sheets -----------------------------------------------------------------------------------

PFSheet::PFSheet(ui::InterfaceFile &nib, const SheetObjects &objects, std::string_view titleKey,
                 PrintFeaturesPDE *pane)
    : PopupWinInPanel(nib.outlet<ui::Window>(objects.window), titleKey), pane_(pane) {}

void PFSheet::AddSheetButtons(ui::InterfaceFile &nib, const SheetObjects &objects,
                              controlkit::ControlList cancelResetTags, std::string helpFile,
                              ppd_file_t *ppd) {
    auto cancel = std::make_unique<PFWndCancelButton>(this, cancelResetTags);
    cancel->CreateControl(nib.findByName(objects.cancel), "Cancel Button Title");
    AddSheetButtonsWithCancel(nib, objects, std::move(cancel), std::move(helpFile), ppd);
}

// Each button is bound to its interface object before it is moved into the sheet, since the local
// pointer is empty afterwards. `cancel` is moved in as it comes, so the caller must have bound it
// already.
void PFSheet::AddSheetButtonsWithCancel(ui::InterfaceFile &nib, const SheetObjects &objects,
                                        std::unique_ptr<controlkit::BaseButton> cancel,
                                        std::string helpFile, ppd_file_t *ppd) {
    auto ok = std::make_unique<PFWndOKButton>(this);
    ok->CreateControl(nib.findByName(objects.ok), "OK Button Title");
    RunTimeAddNewControl(std::move(ok));
    RunTimeAddNewControl(std::move(cancel));
    auto restore = std::make_unique<PFWndRestoreDefaultButton>(this);
    restore->CreateControl(nib.findByName(objects.restoreDefault), "Default Button Title");
    RunTimeAddNewControl(std::move(restore));
    auto help = std::make_unique<PHelpButton>(std::move(helpFile), ppd);
    help->CreateControl(nib.findByName(objects.help));
    RunTimeAddNewControl(std::move(help));
}

int PFSheet::ActivateWindow() {
    ui::Window *window = GetWindow();
    if (window == nullptr)
        return 0;
    // Reloading the stored values on each opening discards edits left in the widgets by an earlier
    // cancelled run.
    SetCurrentValueToUI();
    // runModal blocks until the sheet is closed, so the active status is set just for that time
    // and both calls must stay around it.
    ChangeActivedStatus(true);
    const int code = window->runModal();
    ChangeActivedStatus(false);
    return code;
}

// Reads the widgets, asks the controls in turn, and only then stores. Despite its name,
// InvalidateData returns true when the control accepts. If the second of three refuses, the third
// is not asked, SetValueFromUIToControl does not run and the window stays open.
bool PFSheet::CommitFromOK() {
    SycValueFromUI();
    for (int i = 0; i < GetControlCount(); ++i)
        if (!GetControlAt(i)->InvalidateData())
            return false;
    SetValueFromUIToControl();
    DeactivateWindow(1);
    return true;
}

// A refusal does not keep the sheet open, unlike in CommitFromOK. It stops the questioning and
// resets the listed controls of the parent window, and the sheet then closes with 0 in either
// case.
bool PFSheet::CancelFromButton(controlkit::ControlList resetTags) {
    bool agreed = true;
    for (int i = 0; i < GetControlCount() && agreed; ++i) {
        BaseControl *control = GetControlAt(i);
        // The second question is put only to a control that agreed to the first.
        agreed = control->PreInvalidateDataOnCancel() && control->InvalidateDataOnCancel();
    }
    if (!agreed && GetParentWnd() != nullptr) {
        for (controlkit::ControlID tag : resetTags) {
            BaseControl *control = GetParentWnd()->GetPanelControl(tag);
            // A tag without a control in this pane is skipped, while a control that fails to reset
            // ends the whole pass.
            if (control == nullptr)
                continue;
            // The default goes in first, so that the simulated event acts on the reset value.
            if (!control->SetDefaultValueToUI() || !control->SimulationUIEventHandler())
                break;
        }
    }
    DeactivateWindow(0);
    return agreed;
}

} // namespace qz::features
