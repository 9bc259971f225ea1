// The Features and Account panes on a PPD as large as a hostile print server might hand over:
// 10,000 choices and 100,000 constraints. Opening each pane and one choice change, with the
// heap each opening keeps, against libcups opening the same PPD.
#include <constraint_table.h>
#include <dialog_host.h>
#include <features_tables.h>
#include <pde_interfaces.h>
#include <preferences.h>
#include <quick_xppd.h>

#include "../pane_bench.h"
#include <ui_headless.h>

#include <benchmark/benchmark.h>

#include <cups/ppd.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using qzbench::AlternateChoice;
using qzbench::Kit;
using qzbench::NewDialog;
using qzbench::Open;

namespace fs = std::filesystem;
namespace ui = qz::platform::ui;

const char *const kBooleans[] = {"QZTonerSaver", "QZSaveBlankSheet", "QZTabMarginShiftEx",
                                 "QZTabNumberInSequence", "QZSigDrawOutline"};

constexpr int kChoices = 10000;
constexpr int kPerOption = 10;
constexpr int kGroups = 20;
constexpr int kConstraints = 100000;

struct Option {
    std::string keyword;
    int choices = kPerOption; // 2 for a boolean
};

std::string ChoiceName(const Option &option, int c) {
    if (option.keyword == "QZHardDisk")
        return c == 0 ? "HardDisk" : (c == 1 ? "RAMDisk" : "None");
    if (option.choices == 2)
        return c == 0 ? "False" : "True";
    return c == 0 ? "None" : "C" + std::to_string(c);
}

// Every keyword the Features pane knows and the Account pane's storage option, then made-up
// options up to 10,000 choices; 20 groups ("General" and "Extra" first); 100,000 UIConstraints
// between random choices of two options, drawn with a fixed seed.
std::vector<Option> Options() {
    std::vector<Option> options;
    int total = 0;
    for (const char *keyword : qz::features::ppdKeyArrayByMode00) {
        if (keyword == nullptr || *keyword == '\0')
            continue;
        bool boolean = false;
        for (const char *b : kBooleans)
            boolean = boolean || std::string_view(keyword) == b;
        options.push_back({keyword, boolean ? 2 : kPerOption});
        total += options.back().choices;
    }
    options.push_back({"QZHardDisk", 3});
    total += 3;
    for (int i = 0; total < kChoices; ++i) {
        const int n = std::min(kPerOption, kChoices - total);
        options.push_back({"QZBenchOption" + std::to_string(i), n < 2 ? 2 : n});
        total += options.back().choices;
    }
    return options;
}

void WritePPD(const fs::path &path, const std::string &cacheFile) {
    const std::vector<Option> options = Options();
    std::ofstream out(path);
    out << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"LARGE.PPD\"\n"
           "*Manufacturer: \"QZ\"\n*Product: \"(QZ Large)\"\n*ModelName: \"QZ Large\"\n"
           "*ShortNickName: \"QZ Large\"\n*NickName: \"QZ Large PDF\"\n"
           "*QZPrinterLanguageEncoding: \"UTF-8\"\n"
           "*QZXFeaturesSettings: \"Default00\"\n*QZXLayoutSettings: \"Default00-Type01\"\n"
           "*QZXAccountingSettings: \"Default00-US\"\n*QZXPrintTypeSettings: \"Default00-US\"\n"
           "*QZXMailBoxSettings: \"100\"\n";
    if (!cacheFile.empty())
        out << "*QZXCDFSetting: \"" << cacheFile << "\"\n";
    out << "*% Last Edit Date: 2026-12-18\n";
    const std::size_t perGroup = (options.size() + kGroups - 1) / kGroups;
    for (int g = 0; g < kGroups; ++g) {
        const std::string title =
            g == 0 ? "General" : (g == 1 ? "Extra" : "Group" + std::to_string(g));
        out << "*OpenGroup: G" << g << "/" << title << "\n";
        for (std::size_t o = g * perGroup; o < std::min(options.size(), (g + 1) * perGroup); ++o) {
            const Option &option = options[o];
            const bool boolean = option.choices == 2 && option.keyword.rfind("QZBench", 0) != 0;
            out << "*OpenUI *" << option.keyword << "/Title " << o << ": "
                << (boolean ? "Boolean" : "PickOne") << "\n*Default" << option.keyword << ": "
                << ChoiceName(option, 0) << "\n";
            for (int c = 0; c < option.choices; ++c)
                out << "*" << option.keyword << " " << ChoiceName(option, c) << "/Choice " << c
                    << ": \"\"\n";
            out << "*CloseUI: *" << option.keyword << "\n";
        }
        out << "*CloseGroup: G" << g << "\n";
    }
    std::mt19937 random(20261218);
    std::uniform_int_distribution<std::size_t> pick(0, options.size() - 1);
    for (int i = 0; i < kConstraints;) {
        const Option &a = options[pick(random)];
        const Option &b = options[pick(random)];
        if (a.keyword == b.keyword)
            continue;
        auto side = [&](const Option &o) {
            return "*" + o.keyword + " " + ChoiceName(o, 1 + int(random() % (o.choices - 1)));
        };
        out << "*UIConstraints: " << side(a) << " " << side(b) << "\n";
        ++i;
    }
}

void WriteCache(const fs::path &ppdPath, const fs::path &cachePath) {
    ppd_file_t *ppd = ppdOpenFile(ppdPath.c_str());
    std::ofstream out(cachePath);
    WriteFeaturesCache(ppd, ppdPath.string(), out);
    ppdClose(ppd);
}

struct Files {
    fs::path dir;
    fs::path plain;
    fs::path cached;
    std::uintmax_t ppdBytes = 0;
    std::uintmax_t cacheBytes = 0;
    Files() {
        dir = fs::temp_directory_path() / ("qz-large-ppd-bench-" + std::to_string(getpid()));
        fs::create_directories(dir);
        plain = dir / "plain.ppd";
        cached = dir / "cached.ppd";
        WritePPD(plain, {});
        WritePPD(cached, (dir / "large.cdf").string());
        WriteCache(plain, dir / "large.cdf");
        ppdBytes = fs::file_size(plain);
        cacheBytes = fs::file_size(dir / "large.cdf");
        qz::platform::setPreferenceRoot(dir / "prefs");
    }
    ~Files() {
        qz::platform::setPreferenceRoot({});
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

const Files &BenchFiles() {
    static Files files;
    return files;
}

double HeapMB() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// The panes of a bundle opened on the PPD (the host's own opening of the PPD left out); the heap
// the open panes hold is stated beside the time.
void OpenPanes(benchmark::State &state, const fs::path &ppd, const fs::path &bundle) {
    (void)Kit();
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<qz::host::PrintDialog> dialog = NewDialog(ppd, bundle);
        if (!dialog) {
            state.SkipWithError("bundle not loaded");
            break;
        }
        const double before = HeapMB();
        state.ResumeTiming();
        Open(*dialog);
        state.PauseTiming();
        held = HeapMB() - before;
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = held;
}

void BM_OpenFeatures(benchmark::State &state) {
    OpenPanes(state, state.range(0) == 0 ? BenchFiles().plain : BenchFiles().cached,
              QZ_FEATURES_BUNDLE);
    state.counters["cache_MB"] = double(BenchFiles().cacheBytes) / (1024.0 * 1024.0);
}
// Each iteration also pays, untimed, the host's opening of the PPD and the dialog's closing: a
// fixed count keeps the whole run short on a busy machine.
BENCHMARK(BM_OpenFeatures)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"cache"})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_OpenAccount(benchmark::State &state) {
    OpenPanes(state, BenchFiles().plain, QZ_ACCOUNT_BUNDLE);
}
BENCHMARK(BM_OpenAccount)->Iterations(5)->Unit(benchmark::kMillisecond);

// One item picked on a Features row: the host marks it (libcups checks the PPD's constraints)
// and every row refreshes its conflicts from the table.
void BM_FeaturesChoiceChange(benchmark::State &state) {
    (void)Kit();
    std::unique_ptr<qz::host::PrintDialog> dialog =
        NewDialog(BenchFiles().plain, QZ_FEATURES_BUNDLE);
    if (!dialog) {
        state.SkipWithError("bundle not loaded");
        return;
    }
    Open(*dialog);
    AlternateChoice(state, *dialog, "MediaType");
}
BENCHMARK(BM_FeaturesChoiceChange)->Iterations(20)->Unit(benchmark::kMillisecond);

// The storage option changed in the dialog: the host marks it and both Account panes hear of it
// (the Print Type list re-applies its storage rule).
void BM_AccountChoiceChange(benchmark::State &state) {
    (void)Kit();
    std::unique_ptr<qz::host::PrintDialog> dialog =
        NewDialog(BenchFiles().plain, QZ_ACCOUNT_BUNDLE);
    if (!dialog) {
        state.SkipWithError("bundle not loaded");
        return;
    }
    Open(*dialog);
    // No storage disables the list's storing items; a disk enables them again.
    const char *choices[] = {"None", "RAMDisk"};
    int turn = 0;
    for (auto _ : state) {
        const char *choice = choices[turn++ % 2];
        if (dialog->host().willChangePPDOptionKeyValue("QZHardDisk", choice))
            for (auto &pane : dialog->panels())
                pane->PPDOptionKeyValueDidChange("QZHardDisk", choice);
    }
}
BENCHMARK(BM_AccountChoiceChange)->Iterations(20)->Unit(benchmark::kMillisecond);

// Peer: libcups opening the PPD and marking its defaults (the host's own step before any pane).
void BM_PeerLibcupsOpen(benchmark::State &state) {
    double held = 0;
    for (auto _ : state) {
        const double before = HeapMB();
        ppd_file_t *ppd = ppdOpenFile(BenchFiles().plain.c_str());
        ppdMarkDefaults(ppd);
        state.PauseTiming();
        held = HeapMB() - before;
        state.ResumeTiming();
        ppdClose(ppd);
    }
    state.counters["heap_MB"] = held;
    state.counters["ppd_MB"] = double(BenchFiles().ppdBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PeerLibcupsOpen)->Iterations(5)->Unit(benchmark::kMillisecond);

// The process's peak resident size after all of the above.
void BM_PeakResident(benchmark::State &state) {
    for (auto _ : state) {
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["maxrss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PeakResident)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
