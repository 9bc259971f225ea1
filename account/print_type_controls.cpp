/*
 * Runs the print type pane's popup menu, its setup, default and help buttons, and its version
 * label. The popup is filled from the ini's title keys, and the stored number is the one-based
 * position of an item, so index and value always differ by one. Choosing a type other than normal
 * printing opens that type's sheet through the pane, and the setup button opens the same sheet
 * again later. InitializeMenu has to run before values are shown or summarised, because it sets
 * the bundle and the mailbox flag they read.
 */
#include "print_type_controls.h"

#include "account_plugin.h"
#include "print_type_keys.h"
#include "print_type_pde.h"
#include "print_type_windows.h"

#include <bundle.h>
#include <ppd_attr.h>
#include <ui_toolkit.h>
#include <utilities.h>

#include <cstring>

namespace qz::account {

// --- PTListCtrl ------------------------------------------------------------------------------

PTListCtrl::PTListCtrl(PrintTypePDE *pane, ui::Widget *control, const char *mailboxKey,
                       const controlkit::PopupIniData *ini,
                       const controlkit::ConstraintInfo *constraints,
                       const controlkit::AccessInfo *access, std::string_view preferenceUser)
    : PopupControl(control, ini, constraints, access, preferenceUser), pane_(pane),
      mailboxKey_(mailboxKey) {}

bool PTListCtrl::InitializeMenu(const platform::Bundle *bundle, ppd_file_t *ppd) {
    bundle_ = bundle;
    ui::PopUpButton *popup = PopUp();
    // The bundle is stored before this early return because the summary text needs it too.
    if (!ini_ || popup == nullptr)
        return true;
    mailbox_ = mailboxKey_ != nullptr && FindAccountAttrValue(ppd, mailboxKey_) != nullptr;
    const StorageAvailability storage = PrintTypeStorageAvailability(ppd);
    popup->removeAllItems();
    for (const char *key : ini_->itemTitleKeys) {
        if (key == nullptr)
            break;
        // The mailbox entry is left out entirely when the PPD lacks the mailbox attribute, whereas
        // types barred by storage are listed but disabled.
        if (!mailbox_ && std::strcmp(key, "Job Type MBN") == 0)
            continue;
        std::string title = LocalizedString(bundle, key);
        if (title == platform::kNoTranslation)
            title = key;
        popup->addItem(title);
        const int index = popup->itemCount() - 1;
        // The untranslated key travels with the item, so SelectedItemKey can identify the choice
        // whatever language the title is in.
        popup->setItemRepresentedObject(index, key);
        // Disabled items stay listed.
        popup->setItemEnabled(index, storage != StorageAvailability::NormalOnly ||
                                         std::strcmp(key, "Job Type None") == 0);
    }
    return true;
}

bool PTListCtrl::SetControlValueToUI() {
    ui::PopUpButton *popup = PopUp();
    controlkit::DataBlock *data = GetControlBlkPtr();
    if (popup == nullptr || data == nullptr)
        return true;
    int value = data->number();
    // A remembered value naming no item would select nothing: normal printing instead.
    if (value < 1 || value > popup->itemCount())
        value = kJobTypeNone;
    // Either a disable count or a disabled popup forces normal printing. The range check above
    // must come first, since isItemEnabled is asked about value - 1.
    const bool listDisabled = GetDisableCount() > 0 || !popup->isEnabled();
    if (listDisabled || !popup->isItemEnabled(value - 1))
        value = kJobTypeNone;
    if (value == kJobTypeMBN && !mailbox_)
        value = kJobTypeNone;
    // The corrected value is written back so the data block and the menu agree: a stored 9 in a
    // four-item menu becomes kJobTypeNone in both.
    data->setNumber(value);
    popup->selectItem(value - 1);
    return true;
}

bool PTListCtrl::UIEventHandler() {
    ui::PopUpButton *popup = PopUp();
    const int chosen = ShownValue();
    const int previous = UINumber();
    if (popup != nullptr && chosen != previous && chosen != kJobTypeNone) {
        PTSheetWindow *sheet = chosen >= 1 && chosen <= popup->itemCount()
                                   ? pane_->SheetForPrintType(chosen)
                                   : nullptr;
        // With no sheet for the choice, the menu returns to the previous item and the base handler
        // is skipped, so the change goes no further.
        if (sheet == nullptr) {
            popup->selectItem(previous - 1);
            return true;
        }
        (void)sheet->ActivateWindow();
    }
    return BaseControl::UIEventHandler();
}

std::string PTListCtrl::SelectedItemKey() const {
    const ui::PopUpButton *popup = PopUp();
    if (popup == nullptr || popup->selectedIndex() < 0)
        return {};
    return std::string(popup->itemRepresentedObject(popup->selectedIndex()));
}

void PTListCtrl::SelectValue(int value) {
    if (ui::PopUpButton *popup = PopUp())
        popup->selectItem(value - 1);
}

int PTListCtrl::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                               controlkit::SummaryOrder *order) {
    // A hidden or disabled list adds nothing to the summary. The result is 0 on every path, so it
    // doesn't tell the caller whether a line was added.
    if (dictionary == nullptr || GetHideCount() > 0 || GetDisableCount() > 0)
        return 0;
    const std::string key = SelectedItemKey();
    if (key.empty())
        return 0;
    const std::string label = LocalizedString(bundle_, "PDE Menu Summary");
    (*dictionary)[label] = LocalizedString(bundle_, key);
    if (order != nullptr)
        order->push_back(label);
    return 0;
}

// --- Buttons ---------------------------------------------------------------------------------

bool PTSetupButton::UIEventHandler() {
    const PTListCtrl *list = pane_->getPrintTypeListCtrlPtr();
    if (list == nullptr)
        return true;
    const int value = list->SelectedValue();
    // Normal printing has no sheet to set up, so values outside the range from kJobTypeSecure to
    // kJobTypeMBN are ignored.
    if (value < kJobTypeSecure || value > kJobTypeMBN)
        return true;
    if (PTSheetWindow *sheet = pane_->SheetForPrintType(value))
        (void)sheet->ActivateWindow();
    return true;
}

// The order matters: defaults go into the widgets first, and the controls then take their values
// from those widgets.
bool PTDefaultButton::UIEventHandler() {
    pane_->SetDefaultValueToUI();
    pane_->SetValueFromUIToControl();
    return true;
}

bool PrintTypeHelpBtn::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    bundle_ = bundle;
    // Clearing first keeps a page from an earlier PPD from surviving when the new one lacks the
    // attribute; an empty page makes the click handler return false.
    page_.clear();
    if (const char *value = FindAccountAttrValue(ppd, kPrintTypeSettingsKey))
        page_ = "SelectJobType_" + controlkit::GetAppResourceName(value, 1) + ".htm";
    return BaseButton::InitializeCtrl(bundle, ppd);
}

bool PrintTypeHelpBtn::UIEventHandler() {
    if (page_.empty())
        return false;
    return controlkit::GotoHelpPage(bundle_, page_, "", kHelpViewerTitleKey) == 0;
}

// The base reset runs first so that hiding the button with this tag has the last word.
void PrintTypeHelpBtn::ResetStatus() {
    BaseButton::ResetStatus();
    if (GetControlPtr() != nullptr && GetControlPtr()->tag() == kPrintTypeHelpTag)
        GetControlPtr()->setHidden(true);
}

// --- Version label ---------------------------------------------------------------------------

std::string VersionLabelText(std::string_view bundleVersion, bool cdfSupported) {
    std::string version(bundleVersion);
    constexpr std::string_view kBuild = " Build ";
    // Each " Build " becomes a dot, so "1.2 Build 3" gives "Ver.1.2.3", or "Ver.1.2.3." when
    // cdfSupported is false. Searching resumes at the replaced spot, so the loop always advances.
    for (auto at = version.find(kBuild); at != std::string::npos; at = version.find(kBuild, at))
        version.replace(at, kBuild.size(), ".");
    std::string text = "Ver." + version;
    if (!cdfSupported)
        text += ".";
    return text;
}

bool VersionStringSText::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *) {
    auto *label = ui::widget_cast<ui::Label>(GetControlPtr());
    if (label == nullptr)
        return false;
    // A missing bundle or version entry yields an empty string, and the label then reads just
    // "Ver." plus any trailing dot.
    const std::string version =
        bundle != nullptr ? bundle->infoString("CFBundleVersion").value_or("") : "";
    label->setText(VersionLabelText(version, cdfSupported_));
    label->setHidden(true);
    return true;
}

void VersionStringSText::ResetStatus() {
    BaseControl::ResetStatus();
    if (GetControlPtr() != nullptr)
        GetControlPtr()->setHidden(true);
}

} // namespace qz::account
