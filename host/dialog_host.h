// The headless print dialog: owns the job's print settings, session, page format and the
// selected printer's PPD; answers the panes' callback (marking by the rule of ppd_marking.h);
// loads plug-in modules and collects the panes they offer.
#pragma once

#include "pde_interfaces.h"
#include "ppd_marking.h"
#include "print_session.h"
#include "print_settings.h"

#include <cups/ppd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qz::host {

class PrintDialogHost final : public platform::PDEPlugInCallback {
  public:
    // Opens `ppdPath` (none when empty) and marks its defaults; the session's current printer is
    // `queue` and its kPMPPDReference data the PPD. nullptr with `error` set when the PPD cannot
    // be read.
    [[nodiscard]] static std::unique_ptr<PrintDialogHost>
    create(std::string_view queue, const std::filesystem::path &ppdPath, std::string &error);
    ~PrintDialogHost() override;
    PrintDialogHost(const PrintDialogHost &) = delete;
    PrintDialogHost &operator=(const PrintDialogHost &) = delete;

    platform::PrintSession *printSession() override { return &session_; }
    platform::PrintSettings *printSettings() override { return &settings_; }
    ppd_file_t *ppdFile() override { return ppd_; }
    platform::PageFormat *pageFormat() override { return &pageFormat_; }
    bool willChangePPDOptionKeyValue(std::string_view keyword, std::string_view choice) override;

    // Result of the last request, for the dialog's log and tests.
    [[nodiscard]] MarkResult lastMarkResult() const { return lastMark_; }

  private:
    PrintDialogHost() = default;
    platform::PrintSettings settings_;
    platform::PrintSession session_;
    platform::PageFormat pageFormat_;
    ppd_file_t *ppd_ = nullptr;
    MarkResult lastMark_ = MarkResult::Accepted;
};

// A loaded plug-in module (dlopen with RTLD_LOCAL, so equal class names in two modules never
// meet) and the factory its entry point made. The factory goes before the module is closed.
class PlugInModule {
  public:
    [[nodiscard]] static std::unique_ptr<PlugInModule>
    load(const std::filesystem::path &module, std::string_view entry, std::string &error);
    ~PlugInModule();
    PlugInModule(const PlugInModule &) = delete;
    PlugInModule &operator=(const PlugInModule &) = delete;

    [[nodiscard]] platform::PDEPlugIn &factory() { return *factory_; }
    [[nodiscard]] const std::filesystem::path &path() const { return path_; }

  private:
    PlugInModule() = default;
    void *handle_ = nullptr;
    std::unique_ptr<platform::PDEPlugIn> factory_;
    std::filesystem::path path_;
};

// Modules and the panes they offered, destroyed panes first, modules last.
class PrintDialog {
  public:
    explicit PrintDialog(std::unique_ptr<PrintDialogHost> host) : host_(std::move(host)) {}
    ~PrintDialog();
    PrintDialog(const PrintDialog &) = delete;
    PrintDialog &operator=(const PrintDialog &) = delete;

    // Loads a module and gives its factory the bundle (may be none). False with `error` set.
    [[nodiscard]] bool addPlugIn(const std::filesystem::path &module, std::string_view entry,
                                 platform::Bundle *bundle, std::string &error);
    // Asks every factory for panes of the print dialog type; returns how many were offered.
    std::size_t offerPanels();

    [[nodiscard]] PrintDialogHost &host() { return *host_; }
    [[nodiscard]] std::vector<std::unique_ptr<platform::PDEPanel>> &panels() { return panels_; }
    [[nodiscard]] std::size_t moduleCount() const { return modules_.size(); }

  private:
    std::unique_ptr<PrintDialogHost> host_;
    std::vector<std::unique_ptr<PlugInModule>> modules_;
    std::vector<std::unique_ptr<platform::PDEPanel>> panels_;
};

} // namespace qz::host
