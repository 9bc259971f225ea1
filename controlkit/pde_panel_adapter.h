// Presents a pane to the print dialog. A pane is a `BasePrintPanel` that also answers the
// dialog's protocol under the protocol's operation names; one class cannot be both, since the
// two `willShow` differ in result, so the host gets this adapter, which owns the pane and
// forwards every call.
#pragma once

#include <pde_interfaces.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::controlkit {

namespace ui = platform::ui;

template <class Pane> class PDEPanelAdapter final : public platform::PDEPanel {
  public:
    explicit PDEPanelAdapter(std::unique_ptr<Pane> pane) : pane_(std::move(pane)) {}

    [[nodiscard]] Pane &pane() { return *pane_; }

    ui::View *panelView() override { return pane_->panelView(); }
    std::string panelName() override { return pane_->panelName(); }
    std::string panelKind() override { return pane_->panelKind(); }
    std::vector<std::string> supportedPPDOptionKeys() override {
        return pane_->supportedPPDOptionKeys();
    }
    void willShow() override { (void)pane_->willShow(); }
    bool shouldHide() override { return pane_->shouldHide(); }
    bool saveValuesAndReturnError() override { return pane_->saveValuesAndReturnError(); }
    bool restoreValuesAndReturnError() override { return pane_->restoreValuesAndReturnError(); }
    std::optional<platform::PDESummaryInfo> summaryInfo() override { return pane_->summaryInfo(); }
    bool shouldPrint() override { return pane_->shouldPrint(); }
    bool shouldShowHelp() override { return pane_->shouldShowHelp(); }
    void PPDOptionKeyValueDidChange(std::string_view keyword, std::string_view choice) override {
        pane_->PPDOptionKeyValueDidChange(keyword, choice);
    }

  private:
    std::unique_ptr<Pane> pane_;
};

} // namespace qz::controlkit
