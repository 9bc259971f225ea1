// The Account plug-in's factory: offers the accounting pane and the Print Type pane when the
// printer's PPD and the bundle's resources allow them, stamped with their product type and the
// Vermoll flag; and the plug-in bundle kept for the life of the process.
#pragma once

#include <bundle.h>
#include <pde_interfaces.h>

#include <cups/ppd.h>

#include <optional>
#include <string_view>

namespace qz::account {

inline constexpr std::string_view kAccountBundleID = "com.tamsolin.qd.pdf15.pde.Account";

// PPD keywords the factory reads.
inline constexpr const char *kDeviceModelKey = "QZDeviceModel";
inline constexpr const char *kEnableAccountingKey = "QZXEnableAccounting";
inline constexpr const char *kEnablePrintTypeKey = "QZXEnablePrintType";
inline constexpr const char *kAccountingSettingsKey = "QZXAccountingSettings";
inline constexpr const char *kPrintTypeSettingsKey = "QZXPrintTypeSettings";
inline constexpr std::string_view kVermollModel = "Vermoll";

// The bundle of the first initWithBundle; none before it.
[[nodiscard]] platform::Bundle *pluginBundle();

// The value of the first attribute whose name begins with the keyword (after the vendor prefix
// fix); none when absent or without value.
[[nodiscard]] const char *FindAccountAttrValue(ppd_file_t *ppd, std::string_view keyword);

class PrintAccountPDEPlugIn final : public platform::PDEPlugIn {
  public:
    bool initWithBundle(platform::Bundle *bundle) override;
    [[nodiscard]] std::optional<platform::PDEPanelList>
    PDEPanelsForType(std::string_view type, platform::PDEPlugInCallback *callback) override;

    // True unless the attribute's value is exactly "False".
    [[nodiscard]] static bool CheckLoadCondition(ppd_file_t *ppd, const char *keyword);
    // True only when the attribute's value is exactly "Vermoll".
    [[nodiscard]] static bool CheckDeviceModelFromPPD(ppd_file_t *ppd, const char *keyword);
};

} // namespace qz::account
