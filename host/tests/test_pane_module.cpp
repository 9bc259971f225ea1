// A plug-in module for the host tests, built twice with a different QZ_TEST_MODULE. Both builds
// define the same class names with different behaviour; hidden visibility and RTLD_LOCAL loading
// must keep them apart in one process.
#include "bundle.h"
#include "pde_interfaces.h"

#include <string>

#ifndef QZ_TEST_MODULE
#error "QZ_TEST_MODULE names the build"
#endif

using namespace qz::platform;

// Same name, different body in each build.
std::string moduleName() {
    return QZ_TEST_MODULE;
}

class SameNamePanel final : public PDEPanel {
  public:
    SameNamePanel(PDEPlugInCallback *host, Bundle *bundle) : host_(host), bundle_(bundle) {
        ++instances;
    }
    ~SameNamePanel() override { --instances; }

    qz::platform::ui::View *panelView() override { return nullptr; }
    std::string panelName() override { return "Test Pane " + moduleName(); }
    std::string panelKind() override { return "com.example.qz.test." + moduleName(); }
    std::vector<std::string> supportedPPDOptionKeys() override {
        return {moduleName() == "A" ? "QZStaple" : "QZMediaType"};
    }
    void willShow() override {}
    bool shouldHide() override { return true; }
    bool saveValuesAndReturnError() override { return true; }
    bool restoreValuesAndReturnError() override { return true; }
    std::optional<PDESummaryInfo> summaryInfo() override {
        PDESummaryInfo info;
        info.values["Module"] = moduleName();
        info.values["Instances"] = std::to_string(instances);
        info.values["Bundle"] = bundle_ ? bundle_->identifier() : "none";
        info.displayOrder = {"Module", "Instances", "Bundle"};
        return info;
    }
    // Writes a ticket key through the host's settings, as a pane does when printing.
    bool shouldPrint() override {
        const SettingValue value = moduleName();
        return PMPrintSettingsSetValue(host_->printSettings(),
                                       "com.example.qz.test." + moduleName(), &value,
                                       false) == kPMNoError;
    }
    bool shouldShowHelp() override { return false; }
    // Follows a change by asking the host to mark the matching choice of its own option.
    void PPDOptionKeyValueDidChange(std::string_view keyword, std::string_view choice) override {
        lastChange = std::string(keyword) + "=" + std::string(choice);
        const bool accepted =
            host_->willChangePPDOptionKeyValue(supportedPPDOptionKeys().front(), choice);
        lastChange += accepted ? " accepted" : " refused";
    }

    static inline int instances = 0;
    std::string lastChange;

  private:
    PDEPlugInCallback *host_;
    Bundle *bundle_;
};

class SameNameFactory final : public PDEPlugIn {
  public:
    bool initWithBundle(Bundle *bundle) override {
        if (!initialised_) {
            bundle_ = bundle;
            initialised_ = true;
        }
        return true;
    }
    std::optional<PDEPanelList> PDEPanelsForType(std::string_view type,
                                                 PDEPlugInCallback *callback) override {
        if (type != kPDEPrintDialogType || callback == nullptr || callback->ppdFile() == nullptr)
            return std::nullopt;
        PDEPanelList list;
        list.push_back(std::make_unique<SameNamePanel>(callback, bundle_));
        return list;
    }

  private:
    Bundle *bundle_ = nullptr;
    bool initialised_ = false;
};

QZ_PDE_ENTRY PDEPlugIn *QZCreatePDEPlugIn() {
    try {
        return new SameNameFactory();
    } catch (...) {
        return nullptr;
    }
}
