// What the whole application shares: the models read at start, where the filter program is,
// and the entry point the real program and the test program both run.
#pragma once

#include "model.h"

#include <pappl/pappl.h>
#include <string>
#include <vector>

namespace qzapp {

struct AppSettings {
    std::string ppdFolder;     // the PPDs the drivers are made from
    std::string filterProgram; // QZACMMCFilter
    std::vector<Model> models;
    std::string spoolFolder; // the system's spool folder, set when the system is made
};

// Set once by Run before any thread starts; read-only afterwards.
[[nodiscard]] const AppSettings &Settings();

// The model a printer was made with; null for a driver name we do not serve.
[[nodiscard]] const Model *ModelOf(pappl_printer_t *printer);
[[nodiscard]] const Model *FindModel(std::string_view driverName);

// Runs papplMainloop with our drivers. A program that adds a device scheme does so before,
// after papplDeviceIsSupported has made PAPPL register its own schemes.
int Run(int argc, char *argv[]);

} // namespace qzapp
