// What the factory stamps on both Account panes: the first-open flag, the product type (kept in
// its table's range) and the Vermoll flag, and the interface file the type names.
#pragma once

#include "product_info.h"

#include <base_print_panel.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qz::platform {
class Bundle;
}

namespace qz::account {

namespace ui = platform::ui;

class AccountPane : public controlkit::BasePrintPanel {
  public:
    // `table` gives the type range (0 to its last row) and the interface files.
    explicit AccountPane(std::span<const ProductInfo> table) : table_(table) {}

    // Types outside 0 to the table's last row are stored as 0.
    void setPDEType(std::int32_t type);
    [[nodiscard]] std::int32_t getPDEType() const { return pdeType; }
    void setIsOPSPDFDriver(bool flag) { bIsOPSPDFDriver = flag; }
    [[nodiscard]] bool getOPSPDFDriver() const { return bIsOPSPDFDriver; }
    // The interface file of the row at index `pdeType`.
    [[nodiscard]] std::string getPDENibFileNamePrintType() const;
    [[nodiscard]] bool IsFirstInitialize() const { return bFirstInitialzePDE; }
    void SetFirstInitialize(bool flag) { bFirstInitialzePDE = flag; }

    // The plug-in bundle the pane reads its resources from; none before the factory got one.
    [[nodiscard]] const platform::Bundle *PaneBundle() const;
    // Loads the type's interface file once, with the application toolkit; the pane's view is
    // its first top-level object. False when it cannot be loaded.
    bool LoadPaneNib();
    [[nodiscard]] ui::View *PaneView() const;
    // The strings table of the PPD's product ("Localizable" followed by QZLocalizableFileIndex),
    // chosen once the pane has seen a PPD, else "Localizable".
    void ChooseStringsTable(ppd_file_t *ppd);
    [[nodiscard]] std::string PaneLocalizedString(std::string_view key) const;
    // The localized title under `key`, computed once and kept.
    [[nodiscard]] std::string PaneTitle(std::string_view key);

  protected:
    bool bFirstInitialzePDE = true;
    std::int32_t pdeType = 0;
    bool bIsOPSPDFDriver = false;

  private:
    std::span<const ProductInfo> table_;
    std::optional<std::string> title_;
};

} // namespace qz::account
