/*
 * Common ground of the Account panes: picks the interface file for a product type, loads it once
 * and looks up localized text in the plug-in bundle. The stored type is the index into the product
 * table, so setPDEType has to run before LoadPaneNib, which returns early once a nib is there.
 * PaneTitle chooses the strings table from the PPD before its first lookup, then keeps the result.
 */
#include "account_pane.h"

#include "account_plugin.h"

#include <bundle.h>
#include <pde_interfaces.h>
#include <popup_win_in_panel.h>
#include <ppd_attr.h>
#include <ui_interface_file.h>
#include <ui_toolkit.h>

namespace qz::account {

void AccountPane::setPDEType(std::int32_t type) {
    // With a table of four rows, type 3 is kept while 4 and -1 are both stored as 0.
    pdeType = type >= 0 && std::size_t(type) < table_.size() ? type : 0;
}

std::string AccountPane::getPDENibFileNamePrintType() const {
    // Still needed after the check in setPDEType, because even 0 is out of range for an empty
    // table.
    if (pdeType < 0 || std::size_t(pdeType) >= table_.size())
        return {};
    return table_[std::size_t(pdeType)].nibFileName;
}

const platform::Bundle *AccountPane::PaneBundle() const {
    return pluginBundle();
}

bool AccountPane::LoadPaneNib() {
    if (GetNib() != nullptr)
        return true;
    const platform::Bundle *bundle = PaneBundle();
    if (bundle == nullptr)
        return false;
    return loadNibNamed(getPDENibFileNamePrintType(), *bundle, ui::applicationToolkit());
}

ui::View *AccountPane::PaneView() const {
    ui::InterfaceFile *nib = GetNib();
    if (nib == nullptr || nib->topLevelCount() == 0)
        return nullptr;
    return ui::widget_cast<ui::View>(&nib->topLevelAt(0));
}

void AccountPane::ChooseStringsTable(ppd_file_t *ppd) {
    // The first table name set stays in force; a null PPD leaves the choice open for a later call.
    if (GetStringsTableName() || ppd == nullptr)
        return;
    const ppd_attr_t *attr =
        ppdFindAttr_ALT(ppd, controlkit::PopupWinInPanel::kLocalizableFileIndexAttr, nullptr);
    if (attr != nullptr && attr->value != nullptr)
        SetStringsTableName("Localizable" + std::string(attr->value));
}

std::string AccountPane::PaneLocalizedString(std::string_view key) const {
    const platform::Bundle *bundle = PaneBundle();
    if (bundle == nullptr)
        return std::string(platform::kNoTranslation);
    return bundle->localizedString(key, GetStringsTableName().value_or(""));
}

std::string AccountPane::PaneTitle(std::string_view key) {
    if (!title_) {
        ppd_file_t *ppd =
            GetCurrentPDECallbackObj() ? GetCurrentPDECallbackObj()->ppdFile() : nullptr;
        ChooseStringsTable(ppd);
        title_ = PaneLocalizedString(key);
    }
    return *title_;
}

} // namespace qz::account
