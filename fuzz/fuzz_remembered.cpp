// Remembered values: a fixed PPD with both panes' attributes, and fuzzed values under every key
// the panes read back, in the job's print settings (as text, number or list, as anything could
// have written them) and in both preference stores, on the settings path and on the older
// systems' preference path. The dialog then lives as in fuzz_dialog.
//
// Input: one byte (path and language), then records: kind byte, key, NUL, value, NUL. The keys
// the panes use are found at start by letting them save a few dialogs; with QZ_FUZZ_SEED_DIR set
// the start also writes one seed per key (sealed keys with a sealed value) into that folder.
#include "fuzz_dialog.h"

#include <base_control.h>
#include <base_control_services.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using qz::platform::PreferenceScope;

constexpr std::string_view kQueue = "FuzzQueue";

// The Features sample with the Account attributes and options added.
std::string FixedPPD() {
    std::ifstream in(fs::path(QZ_SOURCE_DIR) / "resources/ppd/qz-office-c75f.ppd");
    std::stringstream text;
    text << in.rdbuf();
    std::string ppd = text.str();
    const std::string anchor = "*QZXLayoutSettings: \"Default00-Type01\"\n";
    const std::size_t at = ppd.find(anchor);
    if (at == std::string::npos)
        std::abort();
    ppd.insert(at + anchor.size(), "*QZXAccountingSettings: \"Default00-US\"\n"
                                   "*QZXPrintTypeSettings: \"Default00-US\"\n"
                                   "*QZXMailBoxSettings: \"100\"\n");
    ppd += "*OpenGroup: InstallableOptions/Installable Options\n"
           "*OpenUI *QZHardDisk/Storage: PickOne\n*DefaultQZHardDisk: HardDisk\n"
           "*QZHardDisk HardDisk/Hard Disk: \"\"\n*QZHardDisk RAMDisk/RAM Disk: \"\"\n"
           "*QZHardDisk None/None: \"\"\n*CloseUI: *QZHardDisk\n"
           "*CloseGroup: InstallableOptions\n"
           "*OpenGroup: PrintType/Print Type\n"
           "*OpenUI *QZMinDigitPasscode/Minimum Passcode: PickOne\n"
           "*DefaultQZMinDigitPasscode: 4Digits\n*QZMinDigitPasscode 4Digits/4 Digits: \"\"\n"
           "*QZMinDigitPasscode 8Digits/8 Digits: \"\"\n*CloseUI: *QZMinDigitPasscode\n"
           "*CloseGroup: PrintType\n";
    return ppd;
}

const fs::path &PPDPath() {
    static const fs::path path = qzfuzz::WriteFile("remembered.ppd", FixedPPD());
    return path;
}

// The releases of the two paths: preferences up to 10.6, print settings after.
constexpr std::string_view kReleases[] = {"19.0.0", "10.6.0"};

enum Kind : std::uint8_t { SettingText, SettingNumber, SettingList, UserPref, AnyUserPref };
constexpr int kKinds = 5;

struct Found {
    Kind kind;
    std::string key;
    std::string value;
};

std::vector<std::pair<std::string, std::string>> ReadPreferenceFile(PreferenceScope scope) {
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(qz::platform::preferenceFile(scope));
    std::string line;
    while (std::getline(in, line))
        if (const std::size_t tab = line.find('\t'); tab != std::string::npos && tab > 0)
            out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    return out;
}

// Lets the panes save a few dialogs on both paths with pseudo-random user actions; what they
// wrote is what they read back.
std::vector<Found> FindKeys() {
    std::vector<Found> found;
    std::set<std::pair<int, std::string>> seen;
    const auto add = [&](Kind kind, const std::string &key, const std::string &value) {
        if (seen.insert({kind, key}).second)
            found.push_back({kind, key, value});
    };
    std::mt19937 random(35);
    for (int run = 0; run < 16; ++run) {
        qz::platform::setSystemReleaseText(kReleases[run % 2]);
        qzfuzz::ClearPreferences();
        std::string bytes(512, '\0');
        for (char &c : bytes)
            c = static_cast<char>(random());
        qzfuzz::Bytes decisions(bytes);
        qzfuzz::ui::HeadlessToolkit kit;
        kit.setFailureHandler([](std::string_view) {});
        qzfuzz::ui::setApplicationToolkit(&kit);
        {
            auto dialog = qzfuzz::OpenDialog(PPDPath(), kQueue);
            if (!dialog)
                std::abort();
            qzfuzz::LiveDialog(*dialog, kit, decisions);
            for (auto &panel : dialog->panels())
                (void)panel->saveValuesAndReturnError();
            const qz::platform::PrintSettings &settings = *dialog->host().printSettings();
            for (const std::string &key : settings.keys()) {
                const qz::platform::SettingValue *value = settings.find(key);
                if (const auto *text = std::get_if<std::string>(value))
                    add(SettingText, key, *text);
                else if (const auto *number = std::get_if<std::int64_t>(value))
                    add(SettingNumber, key, std::to_string(*number));
                else if (const auto *list = std::get_if<qz::platform::SettingList>(value))
                    add(SettingList, key, list->empty() ? std::string() : list->front());
            }
        }
        qzfuzz::ui::setApplicationToolkit(nullptr);
        for (const auto &[key, value] : ReadPreferenceFile(PreferenceScope::CurrentUser))
            add(UserPref, key, value);
        for (const auto &[key, value] : ReadPreferenceFile(PreferenceScope::AnyUser))
            add(AnyUserPref, key, value);
    }
    qz::platform::unregisterHelpBooks();
    // What other panes and the dialog write for these panes to read.
    const std::string ticket = "com.tamsolin.qd.jt.printsettings.pdf.jp.";
    add(SettingList, ticket + "pageSizeArrayTicket", "A4\nLetter");
    add(SettingList, ticket + "mediaTypeArrayTicket", "Plain\nThick");
    add(SettingList, ticket + "mediaColorArrayTicket", "White\nBlue");
    add(SettingText, ticket + "whetherInterposerTicket", "1");
    add(SettingNumber, ticket + "PrintTypeTicketKey", "\x05");
    add(SettingNumber, ticket + "SpecialPageRecordCountTicket", "\x02");
    add(SettingText, ticket + "WMARKNameTicket", "Draft");
    add(SettingText, ticket + "featuresMediaTypeTabTicket", "1");
    add(SettingText, "com.apple.print.PageToPaperMappingMediaName", "A4");
    return found;
}

std::string Record(Kind kind, std::string_view key, std::string_view value) {
    std::string out(1, static_cast<char>(kind));
    out.append(key);
    out += '\0';
    out.append(value);
    out += '\0';
    return out;
}

// One seed per key with the value the panes wrote (sealed keys with a sealed passcode) on the
// path that reads it, and one seed per path with all of them.
void WriteSeeds(const fs::path &folder, const std::vector<Found> &found) {
    fs::create_directories(folder);
    std::string all[2] = {std::string(1, '\0'), std::string(1, '\1')};
    int n = 0;
    for (const Found &f : found) {
        std::string value = f.value;
        // Preference keys start with the printer's identifier.
        const std::size_t at = f.key.find("com.");
        if (at != std::string::npos &&
            qz::controlkit::IsProtectedPreferenceKey(std::string_view(f.key).substr(at))) {
            int error = 0;
            value = qz::controlkit::detail::SealText("1234", error).value_or("");
        }
        const int path = f.kind == UserPref || f.kind == AnyUserPref ? 1 : 0;
        const std::string record = Record(f.kind, f.key, value);
        all[path] += record;
        std::ofstream(folder / ("key-" + std::to_string(n++)), std::ios::binary)
            << std::string(1, static_cast<char>(path)) << record;
    }
    std::ofstream(folder / "all-settings", std::ios::binary) << all[0];
    std::ofstream(folder / "all-preferences", std::ios::binary) << all[1];
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qzfuzz::PrepareDialogs();
    const std::vector<Found> found = FindKeys();
    if (found.empty())
        std::abort();
    if (const char *seeds = std::getenv("QZ_FUZZ_SEED_DIR"); seeds != nullptr && *seeds != '\0') {
        WriteSeeds(seeds, found);
        std::fprintf(stderr, "remembered: %zu keys\n", found.size());
        for (const Found &f : found)
            std::fprintf(stderr, "  %d %s\n", f.kind, f.key.c_str());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    if (rest.empty())
        return 0;
    const auto first = static_cast<std::uint8_t>(rest.front());
    rest.remove_prefix(1);
    qz::platform::setSystemReleaseText(kReleases[first % 2]);
    setenv("LC_ALL", (first & 2) == 0 ? "C" : "ja_JP.UTF-8", 1);
    qzfuzz::ClearPreferences();

    qzfuzz::ui::HeadlessToolkit kit;
    kit.setFailureHandler([](std::string_view) {});
    qzfuzz::ui::setApplicationToolkit(&kit);
    {
        auto dialog = qzfuzz::OpenDialog(PPDPath(), kQueue);
        if (!dialog)
            std::abort();
        qz::platform::PrintSettings &settings = *dialog->host().printSettings();
        // Records up to the first that is cut short; what follows them drives the dialog.
        while (rest.size() > 1 && static_cast<std::uint8_t>(rest.front()) < kKinds) {
            const auto kind = static_cast<Kind>(rest.front());
            std::string_view record = rest.substr(1);
            const std::size_t keyEnd = record.find('\0');
            if (keyEnd == std::string_view::npos)
                break;
            const std::size_t valueEnd = record.find('\0', keyEnd + 1);
            if (valueEnd == std::string_view::npos)
                break;
            const std::string key(record.substr(0, keyEnd));
            const std::string value(record.substr(keyEnd + 1, valueEnd - keyEnd - 1));
            rest = record.substr(valueEnd + 1);
            switch (kind) {
            case SettingText:
                settings.set(key, value, false);
                break;
            case SettingNumber: {
                std::uint64_t number = 0;
                for (const char c : value.substr(0, 8))
                    number = number << 8 | static_cast<unsigned char>(c);
                settings.set(key, static_cast<std::int64_t>(number), false);
                break;
            }
            case SettingList: {
                qz::platform::SettingList list;
                std::string_view items = value;
                while (!items.empty() && list.size() < 16)
                    list.emplace_back(qzfuzz::NextPart(items, '\n'));
                settings.set(key, std::move(list), false);
                break;
            }
            case UserPref:
                (void)qz::platform::setPreference(PreferenceScope::CurrentUser, key, value);
                break;
            case AnyUserPref:
                (void)qz::platform::setPreference(PreferenceScope::AnyUser, key, value);
                break;
            }
        }
        qzfuzz::Bytes bytes(rest);
        qzfuzz::LiveDialog(*dialog, kit, bytes);
    }
    qzfuzz::ui::setApplicationToolkit(nullptr);
    qz::platform::unregisterHelpBooks();
    return 0;
}
