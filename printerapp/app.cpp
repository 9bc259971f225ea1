#include "app.h"

#include "admin.h"
#include "driver.h"
#include "driver_settings.h"
#include "intake.h"
#include "printer_settings.h"
#include "settings_page.h"
#include "status_page.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qzapp {

namespace {

AppSettings gSettings;
std::string gStateFile;

std::string FromEnvironment(const char *name, const char *fallback) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

pappl_loglevel_t LogLevel(const char *value) {
    const std::string level = value != nullptr ? value : "";
    if (level == "fatal")
        return PAPPL_LOGLEVEL_FATAL;
    if (level == "error")
        return PAPPL_LOGLEVEL_ERROR;
    if (level == "info")
        return PAPPL_LOGLEVEL_INFO;
    if (level == "debug") {
        // PAPPL's debug log holds every request whole, job passcodes included.
        std::fputs("qz-printer-app: debug logging would record job passcodes; logging at "
                   "info level.\n",
                   stderr);
        return PAPPL_LOGLEVEL_INFO;
    }
    return PAPPL_LOGLEVEL_WARN;
}

// The spool folder: the option, else PAPPL's choice for a user or the system.
std::string SpoolFolder(const char *option) {
    if (option != nullptr && *option != '\0')
        return option;
    if (getuid() == 0)
        return "/var/spool/qz-printer-app";
    const char *home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return std::string(home) + "/.config/qz-printer-app.d";
    return "/tmp/qz-printer-app" + std::to_string(getuid()) + ".d";
}

// The system server keeps its state in a folder of its own (the service's StateDirectory);
// a user's server keeps it in the user's configuration folder.
std::string DefaultStateFile() {
    if (getuid() == 0) {
        mkdir("/var/lib/qz-printer-app", 0700);
        return "/var/lib/qz-printer-app/qz-printer-app.state";
    }
    std::string folder = FromEnvironment("XDG_CONFIG_HOME", "");
    if (folder.empty()) {
        const std::string home = FromEnvironment("HOME", "");
        if (home.empty())
            return {};
        folder = home + "/.config";
    }
    mkdir(folder.c_str(), 0700);
    return folder + "/qz-printer-app.state";
}

// Our printers' driver settings live beside PAPPL's state, in a file of their own.
std::string DriverSettingsFile(std::string stateFile) {
    if (stateFile.empty())
        return {};
    if (stateFile.ends_with(".state"))
        stateFile.resize(stateFile.size() - 6);
    return stateFile + ".driver";
}

// The option, else the driver settings file's administrator group, else CUPS's.
std::string AdminGroup(const char *option) {
    if (option != nullptr && *option != '\0')
        return option;
    std::string error;
    if (const auto settings = qz::DriverSettings::load(qz::DriverSettings::path(), error))
        if (const auto group = settings->value("admin-group"); group && !group->empty())
            return *group;
    return "lpadmin";
}

bool SaveState(pappl_system_t *system, void *) {
    return papplSystemSaveState(system, gStateFile.c_str());
}

pappl_system_t *MakeSystem(int numOptions, cups_option_t *options, void *) {
    const auto option = [&](const char *name) { return cupsGetOption(name, numOptions, options); };
    int port = 0;
    if (const char *value = option("server-port")) {
        char *end = nullptr;
        const long parsed = std::strtol(value, &end, 10);
        if (parsed < 0 || parsed > 65535 || end == value || *end != '\0') {
            std::fputs("qz-printer-app: Bad 'server-port' value.\n", stderr);
            return nullptr;
        }
        port = static_cast<int>(parsed);
    }
    pappl_soptions_t soptions = PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE;
    if (const char *value = option("server-options")) {
        const std::string list = std::string(",") + value + ",";
        if (list.find(",no-tls,") != std::string::npos)
            soptions |= PAPPL_SOPTIONS_NO_TLS;
        if (list.find(",no-web-interface,") != std::string::npos)
            soptions &= ~PAPPL_SOPTIONS_WEB_INTERFACE;
    }

    gSettings.spoolFolder = SpoolFolder(option("spool-directory"));
    mkdir(gSettings.spoolFolder.c_str(), 0700);
    pappl_system_t *system = papplSystemCreate(
        soptions, "qz-printer-app", port, "_print,_universal", gSettings.spoolFolder.c_str(),
        option("log-file"), LogLevel(option("log-level")), option("auth-service"), false);
    if (system == nullptr)
        return nullptr;
    // PAPPL 1.3.1 looks a missing footer up as a text to translate and crashes on some pages.
    papplSystemSetFooterHTML(system, "qz-printer-app " QZ_VERSION);
    AddDriverSettingsTexts(system);
    const std::string group = AdminGroup(option("admin-group"));
    papplSystemSetAdminGroup(system, group.c_str());
    SetAdministration(option("auth-service") != nullptr ? option("auth-service") : "", group);
    // A host name set as root is written to /etc/hostname by PAPPL: only when asked for.
    if (const char *host = option("server-hostname"))
        papplSystemSetHostName(system, host);
    // Without a named address the web pages, administration included, stay on this host.
    if (option("private-server") == nullptr) {
        const char *listen = option("listen-hostname");
        papplSystemAddListeners(system, listen != nullptr ? listen : "localhost");
    }

    papplSystemSetAuthCallback(system, "Basic", IntakeAuthCallback, nullptr);
    papplSystemSetEventCallback(system, IntakeEventCallback, nullptr);

    // PAPPL keeps the list itself, not a copy: it must outlive the system.
    static std::vector<pappl_pr_driver_t> drivers;
    drivers.clear();
    for (const Model &model : gSettings.models)
        drivers.push_back({model.driverName.c_str(), model.description.c_str(), nullptr, nullptr});
    papplSystemSetPrinterDrivers(system, static_cast<int>(drivers.size()), drivers.data(), nullptr,
                                 AddPrinterPages, DriverCallback, nullptr);

    // With an own spool folder the state lives beside it, so a test or a second instance
    // never touches the system's state file.
    if (const char *state = option("state-file"))
        gStateFile = state;
    else if (option("spool-directory") != nullptr)
        gStateFile = gSettings.spoolFolder + "/qz-printer-app.state";
    else
        gStateFile = DefaultStateFile();
    OpenPrinterSettings(DriverSettingsFile(gStateFile), gSettings.spoolFolder + "/driver");
    if (!gStateFile.empty()) {
        papplSystemLoadState(system, gStateFile.c_str());
        papplSystemSetSaveCallback(system, SaveState, nullptr);
    }
    return system;
}

} // namespace

const AppSettings &Settings() {
    return gSettings;
}

const Model *FindModel(std::string_view driverName) {
    for (const Model &model : gSettings.models)
        if (model.driverName == driverName)
            return &model;
    return nullptr;
}

const Model *ModelOf(pappl_printer_t *printer) {
    if (printer == nullptr)
        return nullptr;
    const char *name = papplPrinterGetDriverName(printer);
    return name != nullptr ? FindModel(name) : nullptr;
}

int Run(int argc, char *argv[]) {
    gSettings.ppdFolder = FromEnvironment("QZ_PPD_DIR", QZ_DEFAULT_PPD_DIR);
    gSettings.filterProgram = FromEnvironment("QZ_FILTER", QZ_DEFAULT_FILTER);
    gSettings.models = ReadModels(gSettings.ppdFolder);
    std::signal(SIGPIPE, SIG_IGN);

    static std::vector<pappl_pr_driver_t> drivers;
    for (const Model &model : gSettings.models)
        drivers.push_back({model.driverName.c_str(), model.description.c_str(), nullptr, nullptr});
    return papplMainloop(argc, argv, QZ_VERSION, nullptr, static_cast<int>(drivers.size()),
                         drivers.data(), nullptr, DriverCallback, nullptr, nullptr, MakeSystem,
                         nullptr, nullptr);
}

} // namespace qzapp
