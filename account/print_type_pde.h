// PrintTypePDE: the Print Type pane. A list of print types (normal, secure, sample, delayed,
// mailbox), a Setup button that opens the chosen type's sheet, a restore button and a help
// button; the pane keeps the values the sheets share (user name, document name and its mode),
// remembers them per printer and writes them with the print type into the job's settings.
#pragma once

#include "account_pane.h"

#include <pde_interfaces.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::account {

inline constexpr std::string_view kPrintTypePanelKind =
    "com.tamsolin.qd.pdf15.qz.pde.PrintTypeKind";

class PrintTypePDE : public AccountPane {
  public:
    explicit PrintTypePDE(platform::PDEPlugInCallback *callback);

    // The print dialog's protocol (forwarded by the adapter).
    [[nodiscard]] ui::View *panelView();
    [[nodiscard]] std::string panelName();
    [[nodiscard]] std::string panelKind() const { return std::string(kPrintTypePanelKind); }
    [[nodiscard]] std::vector<std::string> supportedPPDOptionKeys() const { return {}; }
    bool willShow() override { return true; }
    bool shouldHide() override { return true; }
    [[nodiscard]] bool saveValuesAndReturnError() { return true; }
    [[nodiscard]] bool restoreValuesAndReturnError() { return true; }
    [[nodiscard]] std::optional<platform::PDESummaryInfo> summaryInfo() { return std::nullopt; }
    [[nodiscard]] bool shouldPrint() { return true; }
    [[nodiscard]] bool shouldShowHelp() { return true; }
    void PPDOptionKeyValueDidChange(std::string_view, std::string_view) {}
};

} // namespace qz::account
