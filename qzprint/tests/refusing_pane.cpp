// A plug-in module for the qzprint tests: one pane, without a view, whose print check always
// answers false (as a pane does when the user still has to fix an entry).
#include <pde_interfaces.h>

#include <memory>

namespace {

using namespace qz::platform;

class RefusingPane final : public PDEPanel {
  public:
    ui::View *panelView() override { return nullptr; }
    std::string panelName() override { return "Refusing"; }
    std::string panelKind() override { return "com.example.qz.test.refusing"; }
    std::vector<std::string> supportedPPDOptionKeys() override { return {}; }
    void willShow() override {}
    bool shouldHide() override { return true; }
    bool saveValuesAndReturnError() override { return true; }
    bool restoreValuesAndReturnError() override { return true; }
    std::optional<PDESummaryInfo> summaryInfo() override { return std::nullopt; }
    bool shouldPrint() override { return false; }
    bool shouldShowHelp() override { return false; }
    void PPDOptionKeyValueDidChange(std::string_view, std::string_view) override {}
};

class RefusingFactory final : public PDEPlugIn {
  public:
    bool initWithBundle(Bundle *) override { return true; }
    std::optional<PDEPanelList> PDEPanelsForType(std::string_view type,
                                                 PDEPlugInCallback *) override {
        if (type != kPDEPrintDialogType)
            return std::nullopt;
        PDEPanelList list;
        list.push_back(std::make_unique<RefusingPane>());
        return list;
    }
};

} // namespace

QZ_PDE_ENTRY PDEPlugIn *QZCreatePDEPlugIn() {
    return new RefusingFactory();
}
