// The driver settings of each printer, chosen on its "Driver settings" page: the device key its
// passwords are made with and the choices of the model's set-up options (storage, the shortest
// PIN, ...). They are kept owner-only in a file of their own beside PAPPL's state, never in
// PAPPL's state file, and reach the filter as a copy of the model's PPD with those defaults
// and a driver settings file with that key. Safe to use from any thread.
#pragma once

#include "model.h"

#include <string>
#include <string_view>
#include <vector>

namespace qzapp {

struct PrinterSettings {
    std::string deviceKey;         // a secret; empty: the key of the driver settings file
    std::vector<PpdSetting> setup; // chosen set-up options; kept: those that differ from the model
};

// Where the settings are kept (empty: nowhere, they last until the server stops) and the
// owner-only folder where the filter's files are made. Reads what was kept before.
void OpenPrinterSettings(const std::string &file, const std::string &workFolder);

// Four ASCII letters, as the printer's own key.
[[nodiscard]] bool IsValidDeviceKey(std::string_view key);

// Checks the settings against `model` and keeps them for the printer's next jobs (an option
// left out keeps its choice, an empty key the key); false with a message for the page when a
// value is not valid (nothing is changed then).
[[nodiscard]] bool SetPrinterSettings(int printerId, const Model &model,
                                      const PrinterSettings &settings, std::string &error);

// Whether the printer has its own device key (the key itself is never handed out).
[[nodiscard]] bool HasOwnDeviceKey(int printerId);

// The chosen choice of set-up option `keyword`: the printer's, else the model's default.
[[nodiscard]] std::string SetupChoice(int printerId, const Model &model, std::string_view keyword);

// False when the printer is set up without storage for held jobs (secure print and the like),
// by the rule the print type pane follows.
[[nodiscard]] bool HasJobStorage(int printerId, const Model &model);

// The files the filter reads for a job of the printer; empty: the model's PPD and the
// driver settings file of the system. Not `ok` when they could not be written.
struct FilterFiles {
    std::string ppd;
    std::string driverSettings;
    bool ok = false;
};
[[nodiscard]] FilterFiles FilterFilesFor(int printerId, const Model &model);

// Drops a deleted printer's settings and files.
void ForgetPrinterSettings(int printerId);

} // namespace qzapp
