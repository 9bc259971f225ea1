/*
 * Holds each printer's choices in one map guarded by a mutex, and turns them into the files the
 * filter reads. OpenPrinterSettings has to run first, as it sets both paths and fills the map from
 * the saved file. SetPrinterSettings checks a change against the model, merges it into the entry,
 * marks the derived files as outdated and saves. FilterFilesFor rebuilds those files when a caller
 * next asks for them, so a change costs no PPD copy until one is needed. HasJobStorage builds on
 * that call, because its answer comes from the finished PPD.
 */
#include "printer_settings.h"

#include "driver_settings.h"
#include "job_secrets.h"
#include "job_storage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qzapp {

namespace {

// One printer's state: the settings are what gets saved, while the other two fields are caches
// derived from them. SetPrinterSettings resets both caches whenever the settings may have changed.
// The destructor wipes the key, so erasing an entry or clearing the map needs no separate step.
struct Entry {
    PrinterSettings settings;
    bool filesWritten = false;
    std::optional<bool> storage; // HasJobStorage, once known
    ~Entry() { Wipe(settings.deviceKey); }
};

// Guards the three variables below. It is not recursive, so a function holding it must not call
// another that locks it.
std::mutex gMutex;
std::string gFile, gWorkFolder;
std::map<int, Entry> gPrinters;

// Writes `text` to `path` owner-only, through a new file renamed over the old one, so a
// reader never sees half a file.
bool WriteOwnerOnly(const std::string &path, const std::string &text) {
    const std::string temporary = path + ".new";
    // A leftover from an interrupted write would make O_EXCL fail. Creating the file anew also
    // ensures that mode 0600 applies, since open ignores the mode for a file that already exists.
    unlink(temporary.c_str());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    // write may accept only part of the text, so the loop goes on from `done`. An interrupted call
    // is retried; any other failure leaves `done` short, which the check after the loop catches.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // The data is flushed before the rename, so the final name is not given to contents that have
    // yet to reach the disk.
    const bool ok = done == text.size() && fsync(fd) == 0;
    close(fd);
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// A file that cannot be opened reads as an empty string, which is how a first start without saved
// settings passes through OpenPrinterSettings.
std::string ReadWhole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One line per setting: "<printer id> <name> <value>"; the device key is named xspkey, as in
// the driver settings file.
void SaveLocked() {
    // The caller must hold gMutex, since the whole map is written out each time.
    if (gFile.empty())
        return;
    std::string text = "# Driver settings of qz-printer-app's printers. Owner-only.\n";
    for (const auto &[id, entry] : gPrinters) {
        if (!entry.settings.deviceKey.empty())
            text += std::to_string(id) + " xspkey " + entry.settings.deviceKey + "\n";
        for (const PpdSetting &s : entry.settings.setup)
            text += std::to_string(id) + " " + s.option + " " + s.choice + "\n";
    }
    // A failed save is only logged: the new settings stay in force in memory, and
    // SetPrinterSettings still reports success.
    if (!WriteOwnerOnly(gFile, text))
        std::fprintf(stderr, "qz-printer-app: cannot save the driver settings in %s.\n",
                     gFile.c_str());
    Wipe(text);
}

std::string PpdCopyPath(int id) {
    return gWorkFolder + "/printer-" + std::to_string(id) + ".ppd";
}

std::string SettingsCopyPath(int id) {
    return gWorkFolder + "/printer-" + std::to_string(id) + ".conf";
}

// The model's PPD with the printer's choices as the defaults of its set-up options.
std::string PpdWithChoices(const Model &model, const std::vector<PpdSetting> &setup) {
    std::istringstream in(ReadWhole(model.ppdPath));
    std::string out, line;
    while (std::getline(in, line)) {
        // The colon is part of the match, so a setting for `Tray` rewrites `*DefaultTray: None`
        // but leaves `*DefaultTrayLock: None` alone.
        for (const PpdSetting &s : setup)
            if (line.starts_with("*Default" + s.option + ":")) {
                line = "*Default" + s.option + ": " + s.choice;
                break;
            }
        out += line;
        out += '\n';
    }
    return out;
}

// The system's driver settings with the printer's device key in place of its own.
std::string SettingsWithKey(const std::string &key) {
    std::istringstream in(ReadWhole(qz::DriverSettings::path()));
    std::string out, line;
    while (std::getline(in, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        const std::size_t end = line.find_first_of(" \t=", start);
        // Only the first word decides: for "  xspkey=AbCd" start is 2 and end is 8, which gives
        // "xspkey", and the line is dropped. A blank line is kept by the first test, which also
        // stops substr from throwing on npos.
        if (start == std::string::npos || line.substr(start, end - start) != "xspkey")
            out += line + "\n";
        Wipe(line);
    }
    out += "xspkey = " + key + "\n";
    return out;
}

// Saved settings are read without a model at hand, so they are checked here at each use as well as
// when a form arrives.
bool ValidSetting(const Model &model, const PpdSetting &s) {
    const SetupOption *option = model.findSetup(s.option);
    return option != nullptr && option->hasChoice(s.choice);
}

} // namespace

// Explicit ranges keep the locale out of the test. They also rule out spaces, which would break
// the space-separated settings file.
bool IsValidDeviceKey(std::string_view key) {
    return key.size() == 4 && std::ranges::all_of(key, [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

void OpenPrinterSettings(const std::string &file, const std::string &workFolder) {
    std::lock_guard lock(gMutex);
    gFile = file;
    gWorkFolder = workFolder;
    // The result is ignored because the folder normally exists from an earlier run.
    mkdir(gWorkFolder.c_str(), 0700);
    gPrinters.clear();
    if (gFile.empty())
        return;
    std::string text = ReadWhole(gFile);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int id = 0;
        std::string name, value;
        // Comments, lines with fewer than three words and ids below 1 are skipped without stopping
        // the load.
        if (line.starts_with("#") || !(words >> id >> name >> value) || id <= 0)
            continue;
        PrinterSettings &settings = gPrinters[id].settings;
        if (name == "xspkey") {
            if (IsValidDeviceKey(value))
                settings.deviceKey = value;
        } else {
            settings.setup.push_back({name, value});
        }
        Wipe(value);
        Wipe(line);
    }
    Wipe(text);
}

bool SetPrinterSettings(int printerId, const Model &model, const PrinterSettings &settings,
                        std::string &error) {
    if (!settings.deviceKey.empty() && !IsValidDeviceKey(settings.deviceKey)) {
        error = "The device key must be four letters (A-Z or a-z).";
        return false;
    }
    for (const PpdSetting &s : settings.setup)
        if (!ValidSetting(model, s)) {
            const SetupOption *option = model.findSetup(s.option);
            error =
                (option != nullptr ? option->text : s.option) + " has no choice " + s.choice + ".";
            return false;
        }
    // All checks lie above this point, so a rejected form leaves the entry untouched and creates
    // none.
    std::lock_guard lock(gMutex);
    Entry &entry = gPrinters[printerId];
    // An option the form leaves out keeps its choice; a model default is not kept.
    std::vector<PpdSetting> chosen;
    // Going through the model's options, not the stored list, drops settings the model no longer
    // knows and leaves at most one per option.
    for (const SetupOption &option : model.setup) {
        std::string choice = option.defaultChoice;
        // Later lists win: with default None, stored Disk and posted None, the choice goes None,
        // Disk, None and nothing is stored. If the form omits the option, Disk stays.
        const std::vector<PpdSetting> *lists[] = {&entry.settings.setup, &settings.setup};
        for (const std::vector<PpdSetting> *list : lists)
            for (const PpdSetting &s : *list)
                if (s.option == option.keyword && option.hasChoice(s.choice))
                    choice = s.choice;
        if (choice != option.defaultChoice)
            chosen.push_back({option.keyword, choice});
    }
    entry.settings.setup = std::move(chosen);
    if (!settings.deviceKey.empty()) {
        // Wiped first, since assigning a string need not overwrite all of the old bytes.
        Wipe(entry.settings.deviceKey);
        entry.settings.deviceKey = settings.deviceKey;
    }
    // Without these two resets, FilterFilesFor would keep serving the old files and HasJobStorage
    // its old answer.
    entry.filesWritten = false;
    entry.storage.reset();
    SaveLocked();
    return true;
}

bool HasOwnDeviceKey(int printerId) {
    std::lock_guard lock(gMutex);
    const auto found = gPrinters.find(printerId);
    return found != gPrinters.end() && !found->second.settings.deviceKey.empty();
}

std::string SetupChoice(int printerId, const Model &model, std::string_view keyword) {
    {
        std::lock_guard lock(gMutex);
        if (const auto found = gPrinters.find(printerId); found != gPrinters.end())
            for (const PpdSetting &s : found->second.settings.setup)
                if (s.option == keyword && ValidSetting(model, s))
                    return s.choice;
    }
    const SetupOption *option = model.findSetup(keyword);
    return option != nullptr ? option->defaultChoice : std::string();
}

bool HasJobStorage(int printerId, const Model &model) {
    // This has to come before the lock, because FilterFilesFor takes the same mutex. It also makes
    // sure the PPD copy opened below reflects the current choices.
    const FilterFiles files = FilterFilesFor(printerId, model);
    std::lock_guard lock(gMutex);
    Entry &entry = gPrinters[printerId];
    if (!entry.storage) {
        // The rule the print type pane follows, on the PPD the filter reads.
        ppd_file_t *ppd = ppdOpenFile((files.ppd.empty() ? model.ppdPath : files.ppd).c_str());
        ppdMarkDefaults(ppd);
        entry.storage =
            qz::PrintTypeStorageAvailability(ppd) != qz::StorageAvailability::NormalOnly;
        ppdClose(ppd);
    }
    return *entry.storage;
}

FilterFiles FilterFilesFor(int printerId, const Model &model) {
    std::lock_guard lock(gMutex);
    const auto found = gPrinters.find(printerId);
    // A printer without an entry needs no files of its own, so empty paths count as success.
    if (found == gPrinters.end())
        return {{}, {}, true};
    Entry &entry = found->second;
    std::vector<PpdSetting> setup;
    // A saved choice the model does not offer is left out, so it cannot reach the PPD. If none
    // remain, the path stays empty and the model's own PPD is used.
    for (const PpdSetting &s : entry.settings.setup)
        if (ValidSetting(model, s))
            setup.push_back(s);
    FilterFiles files;
    if (!setup.empty())
        files.ppd = PpdCopyPath(printerId);
    if (!entry.settings.deviceKey.empty())
        files.driverSettings = SettingsCopyPath(printerId);
    if (!entry.filesWritten) {
        bool ok = true;
        if (!files.ppd.empty())
            ok = WriteOwnerOnly(files.ppd, PpdWithChoices(model, setup));
        if (!files.driverSettings.empty()) {
            std::string text = SettingsWithKey(entry.settings.deviceKey);
            // The write stands before `&& ok` so that it is still attempted when the PPD copy
            // failed.
            ok = WriteOwnerOnly(files.driverSettings, text) && ok;
            Wipe(text);
        }
        // After a failure this stays false, so the next call tries both files again.
        entry.filesWritten = ok;
    }
    files.ok = entry.filesWritten;
    return files;
}

void ForgetPrinterSettings(int printerId) {
    std::lock_guard lock(gMutex);
    if (gPrinters.erase(printerId) == 0)
        return;
    // Removed along with the entry, so a later printer with the same id does not find them.
    unlink(PpdCopyPath(printerId).c_str());
    unlink(SettingsCopyPath(printerId).c_str());
    SaveLocked();
}

} // namespace qzapp
