// qz_list_panes PPD FOLDER...: the panes a print dialog offers on a printer with that PPD, one
// name a line, with the plug-in bundles of each folder loaded in name order as qzprint loads
// them. The package test runs it on the installed bundles and PPDs.
#include "dialog_host.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "Usage: qz_list_panes PPD FOLDER...\n");
        return 2;
    }
    std::string error;
    auto host = qz::host::PrintDialogHost::create("qz_list_panes", argv[1], error);
    if (!host) {
        std::fprintf(stderr, "qz_list_panes: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    qz::host::PrintDialog dialog(std::move(host));
    for (int i = 2; i < argc; ++i) {
        std::vector<std::filesystem::path> bundles;
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(argv[i], ec))
            if (entry.path().extension() == ".plugin")
                bundles.push_back(entry.path());
        if (ec) {
            std::fprintf(stderr, "qz_list_panes: %s: %s\n", argv[i], ec.message().c_str());
            return 1;
        }
        std::sort(bundles.begin(), bundles.end());
        for (const auto &bundle : bundles)
            if (!dialog.addBundle(bundle, error)) {
                std::fprintf(stderr, "qz_list_panes: %s: %s\n", bundle.c_str(), error.c_str());
                return 1;
            }
    }
    dialog.offerPanels();
    for (auto &panel : dialog.panels())
        std::printf("%s\n", panel->panelName().c_str());
    return 0;
}
