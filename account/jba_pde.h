// JBAPDE: the job-based accounting pane. For now the shell the factory stamps and the dialog
// drives: its fields, kind, title and interface file; the controls and sheets come with the
// accounting work.
#pragma once

#include "account_pane.h"

#include <pde_interfaces.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::account {

inline constexpr std::string_view kJBAPanelKind = "com.tamsolin.qd.pdf15.qz.pde.AccountKind";

class JBAPDE : public AccountPane {
  public:
    explicit JBAPDE(platform::PDEPlugInCallback *callback);

    // The print dialog's protocol (forwarded by the adapter).
    [[nodiscard]] ui::View *panelView();
    [[nodiscard]] std::string panelName();
    [[nodiscard]] std::string panelKind() const { return std::string(kJBAPanelKind); }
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
