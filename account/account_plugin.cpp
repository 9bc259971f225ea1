/*
 * Decides which Account panes a print dialog gets, from the printer's PPD and the resources found
 * in the bundle. initWithBundle keeps the bundle; PDEPanelsForType then checks dialog type,
 * callback and PPD, applies the switches that count for Vermoll devices, and offers the accounting
 * pane before the Print Type pane. Each offer turns its settings attribute into a help page name
 * and an interface file name, and adds a pane when both resources exist.
 */
#include "account_plugin.h"

#include "jba_pde.h"
#include "print_type_pde.h"
#include "product_info.h"

#include <pde_panel_adapter.h>
#include <ppd_attr.h>
#include <utilities.h>

#include <memory>
#include <string>

namespace qz::account {

namespace {

// Held by the registry's own reference when the bundle is registered, so a dialog that goes
// away first does not leave it dangling.
std::shared_ptr<platform::Bundle> g_pluginBundle;

// The bundle resources are asked of: ours by identifier, else the one the dialog gave.
std::shared_ptr<platform::Bundle> ResourceBundle() {
    if (auto found = controlkit::GetAppBundleRef())
        return found;
    return g_pluginBundle;
}

// Makes one pane when its settings attribute names resources that exist in the bundle.
template <class Pane>
void OfferPane(ppd_file_t *ppd, platform::PDEPlugInCallback *callback, const char *settingsKey,
               std::string_view helpPrefix, std::string_view nibPrefix,
               std::span<const ProductInfo> table, platform::PDEPanelList &list) {
    const char *value = FindAccountAttrValue(ppd, settingsKey);
    if (value == nullptr)
        return;
    // The attribute's value carries two names: part 0 selects the product row and the interface
    // file, part 1 the help page.
    const std::string productKey = controlkit::GetAppResourceName(value, 0);
    const std::string helpKey = controlkit::GetAppResourceName(value, 1);
    const std::string helpPage = std::string(helpPrefix) + helpKey;
    const std::string nibName = std::string(nibPrefix) + productKey;
    const auto bundle = ResourceBundle();
    // The bundle refuses names that would leave it ("/", "..").
    if (!bundle || !bundle->resourceExists(helpPage, "htm", "Help") ||
        !bundle->resourceExists(nibName, "nib"))
        return;
    auto pane = std::make_unique<Pane>(callback);
    pane->SetFirstInitialize(true);
    // A product key without a table row still gets its pane, which then keeps the type and Vermoll
    // flag it was constructed with.
    if (const auto row = FindProductRow(table, productKey)) {
        pane->setPDEType(row->productType);
        pane->setIsOPSPDFDriver(
            PrintAccountPDEPlugIn::CheckDeviceModelFromPPD(ppd, kDeviceModelKey));
    }
    list.push_back(std::make_unique<controlkit::PDEPanelAdapter<Pane>>(std::move(pane)));
}

} // namespace

platform::Bundle *pluginBundle() {
    return g_pluginBundle.get();
}

const char *FindAccountAttrValue(ppd_file_t *ppd, std::string_view keyword) {
    if (ppd == nullptr)
        return nullptr;
    FixedText<256> fixed;
    FixPPDKeywordAccordingToType(ppd, keyword, fixed);
    const ppd_attr_t *attr = ppdFindAttr_ALT(ppd, fixed.c_str(), nullptr);
    return attr != nullptr ? attr->value : nullptr;
}

bool PrintAccountPDEPlugIn::initWithBundle(platform::Bundle *bundle) {
    // A second call or a null bundle changes nothing and still reports success.
    if (g_pluginBundle || bundle == nullptr)
        return true;
    auto registered = platform::Bundle::withIdentifier(bundle->identifier());
    // The registry's reference is shared only if it points to the very object passed in. Otherwise
    // the pointer is wrapped with a deleter that does nothing, so ownership stays with the caller.
    if (registered.get() == bundle)
        g_pluginBundle = std::move(registered);
    else
        g_pluginBundle = std::shared_ptr<platform::Bundle>(bundle, [](platform::Bundle *) {});
    return true;
}

bool PrintAccountPDEPlugIn::CheckLoadCondition(ppd_file_t *ppd, const char *keyword) {
    const char *value = FindAccountAttrValue(ppd, keyword);
    // A missing attribute counts as enabled. The comparison is case-sensitive, so "false" does not
    // switch anything off.
    return value == nullptr || std::string_view(value) != "False";
}

bool PrintAccountPDEPlugIn::CheckDeviceModelFromPPD(ppd_file_t *ppd, const char *keyword) {
    const char *value = FindAccountAttrValue(ppd, keyword);
    return value != nullptr && std::string_view(value) == kVermollModel;
}

std::optional<platform::PDEPanelList>
PrintAccountPDEPlugIn::PDEPanelsForType(std::string_view type,
                                        platform::PDEPlugInCallback *callback) {
    if (type != platform::kPDEPrintDialogType || callback == nullptr)
        return std::nullopt;
    ppd_file_t *ppd = callback->ppdFile();
    if (ppd == nullptr)
        return std::nullopt;
    // Other models ignore the two switches. On a Vermoll device either one set to "False"
    // withholds both panes, not just its own.
    if (CheckDeviceModelFromPPD(ppd, kDeviceModelKey) &&
        (!CheckLoadCondition(ppd, kEnableAccountingKey) ||
         !CheckLoadCondition(ppd, kEnablePrintTypeKey)))
        return std::nullopt;
    platform::PDEPanelList list;
    OfferPane<JBAPDE>(ppd, callback, kAccountingSettingsKey, "Account_", "QZPrintJBA_",
                      JBAProductInfo(), list);
    OfferPane<PrintTypePDE>(ppd, callback, kPrintTypeSettingsKey, "SelectJobType_", "QZPrintType_",
                            PTProductInfo(), list);
    // No pane to offer gives the same answer as a wrong dialog type or a missing PPD, so callers
    // get either nullopt or a list with at least one pane.
    if (list.empty())
        return std::nullopt;
    return list;
}

} // namespace qz::account
