/*
 * Runs a pane's sheet as a modal window. Initialisation remembers the bundle and PPD, and each
 * activation uses them to rebuild the controls before loading values and entering the modal loop.
 * That loop blocks ActivateWindow until DeactivateWindow passes it a code.
 */
#include "popup_win_in_panel.h"

#include <bundle.h>
#include <ppd_attr.h>

namespace qz::controlkit {

PopupWinInPanel::PopupWinInPanel(ui::Window *window, std::string_view titleKey)
    : titleKey_(titleKey) {
    CreatePanel(window);
}

ui::Window *PopupWinInPanel::GetWindow() const {
    return ui::widget_cast<ui::Window>(GetPanelControlPtr());
}

int PopupWinInPanel::InitializeUserPane(const platform::Bundle *bundle, ppd_file_t *ppd) {
    // A table name already set wins. An attribute value of "2" selects "Localizable2".
    if (ppd != nullptr && !GetStringsTableName()) {
        if (ppd_attr_t *attr = ppdFindAttr_ALT(ppd, kLocalizableFileIndexAttr, nullptr);
            attr != nullptr && attr->value != nullptr)
            SetStringsTableName("Localizable" + std::string(attr->value));
    }
    InitializeUserPaneTitle(bundle);
    InitializeUserPaneControl(bundle, ppd);
    // Kept for ReInitializeUserPane, which receives no arguments.
    KeepBundle(bundle);
    sheetPPD_ = ppd;
    SetControlEventHandler();
    return 0;
}

int PopupWinInPanel::ReInitializeUserPane() {
    ReInitializeUserPaneControl(GetPDEBundleRef(), sheetPPD_);
    ReInitializeUserPaneTitle();
    SetControlEventHandler();
    return 0;
}

int PopupWinInPanel::InitializeUserPaneTitle(const platform::Bundle *bundle) {
    ui::Window *window = GetWindow();
    if (window == nullptr || bundle == nullptr || titleKey_.empty())
        return 0;
    window->setTitle(bundle->localizedString(titleKey_));
    return 1;
}

int PopupWinInPanel::ReInitializeUserPaneTitle() {
    return InitializeUserPaneTitle(GetPDEBundleRef());
}

int PopupWinInPanel::ActivateWindow() {
    ui::Window *window = GetWindow();
    if (window == nullptr)
        return 0;
    // Rebuilding a menu drops its selection, so the values must be put in afterwards.
    ReInitializeUserPane();
    SetUIDataToIniData();
    SetCurrentValueToUI();
    // True only around the modal run, unless ChangeActivedStatus is called.
    activated_ = true;
    const int code = window->runModal();
    activated_ = false;
    return code;
}

void PopupWinInPanel::DeactivateWindow(int code) {
    // Does nothing when the window is not running modally, so a repeated call is harmless.
    if (ui::Window *window = GetWindow(); window != nullptr && window->isRunningModal())
        window->stopModal(code);
}

void PopupWinInPanel::SycValueFromUI() {
    // Controls without a widget are skipped and keep their data.
    for (const auto &control : Controls())
        if (control->GetControlPtr() != nullptr)
            (void)control->GetValueFromUI();
}

void PopupWinInPanel::setPreferDictionary(std::shared_ptr<PreferenceDictionary> dictionary,
                                          std::shared_ptr<PreferenceDictionary> anyUser) {
    BasePrintPanel::setPreferDictionary(std::move(dictionary), std::move(anyUser));
}

std::string_view PopupWinInPanel::GetCurrentPrinterString() {
    // The parent's printer comes first, so sheet and pane share the same preference keys.
    return GetParentWnd() != nullptr ? GetParentWnd()->GetCurrentPrinterString()
                                     : BasePrintPanel::GetCurrentPrinterString();
}

} // namespace qz::controlkit
