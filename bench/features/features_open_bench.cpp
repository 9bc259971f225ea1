// Opening the Features pane through the host on a large generated PPD, and one choice change as
// a user makes it, against libcups opening the same PPD.
#include <constraint_table.h>
#include <dialog_host.h>
#include <features_tables.h>
#include <pde_interfaces.h>
#include <print_settings.h>
#include <quick_xppd.h>

#include "../pane_bench.h"
#include <ui_headless.h>

#include <benchmark/benchmark.h>

#include <cups/ppd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using qzbench::AlternateChoice;
using qzbench::Kit;
using qzbench::Open;

namespace fs = std::filesystem;
namespace ui = qz::platform::ui;

const char *const kBooleans[] = {"QZTonerSaver", "QZSaveBlankSheet", "QZTabMarginShiftEx",
                                 "QZTabNumberInSequence", "QZSigDrawOutline"};

constexpr int kOptions = 300;
constexpr int kGroups = 12;
constexpr int kChoices = 10;
constexpr int kConstraints = 10000;

struct Option {
    std::string keyword;
    bool boolean = false;
};

// A PPD of 300 options in 12 groups ("General" and "Extra" first), every pane keyword among
// them, about 3,000 choices and 10,000 UIConstraints drawn with a fixed seed.
void WritePPD(const fs::path &path, const std::string &cacheFile) {
    std::vector<Option> options;
    // Every keyword the pane can make a row or a page for: its mode's whole list.
    for (const char *keyword : qz::features::ppdKeyArrayByMode00) {
        if (keyword == nullptr || *keyword == '\0')
            continue;
        bool boolean = false;
        for (const char *b : kBooleans)
            boolean = boolean || std::string_view(keyword) == b;
        options.push_back({keyword, boolean});
    }
    for (int i = int(options.size()); i < kOptions; ++i)
        options.push_back({"QZBenchOption" + std::to_string(i), false});
    std::ofstream out(path);
    out << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n"
           "*Manufacturer: \"QZ\"\n*Product: \"(QZ Bench)\"\n*ModelName: \"QZ Bench\"\n"
           "*ShortNickName: \"QZ Bench\"\n*NickName: \"QZ Bench PDF\"\n"
           "*QZXFeaturesSettings: \"Default00\"\n*QZXLayoutSettings: \"Default00-Type01\"\n";
    if (!cacheFile.empty())
        out << "*QZXCDFSetting: \"" << cacheFile << "\"\n";
    out << "*% Last Edit Date: 2026-12-16\n";
    const int perGroup = kOptions / kGroups;
    for (int g = 0; g < kGroups; ++g) {
        const std::string title =
            g == 0 ? "General" : (g == 1 ? "Extra" : "Group" + std::to_string(g));
        out << "*OpenGroup: G" << g << "/" << title << "\n";
        for (int o = g * perGroup; o < (g + 1) * perGroup; ++o) {
            const Option &option = options[std::size_t(o)];
            out << "*OpenUI *" << option.keyword << "/Title " << o << ": "
                << (option.boolean ? "Boolean" : "PickOne") << "\n*Default" << option.keyword
                << ": " << (option.boolean ? "False" : "None") << "\n";
            if (option.boolean) {
                out << "*" << option.keyword << " True/On: \"\"\n*" << option.keyword
                    << " False/Off: \"\"\n";
            } else {
                out << "*" << option.keyword << " None/Off: \"\"\n";
                for (int c = 1; c < kChoices; ++c)
                    out << "*" << option.keyword << " C" << c << "/Choice " << c << ": \"\"\n";
            }
            out << "*CloseUI: *" << option.keyword << "\n";
        }
        out << "*CloseGroup: G" << g << "\n";
    }
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> pick(0, kOptions - 1);
    std::uniform_int_distribution<int> choice(1, kChoices - 1);
    for (int i = 0; i < kConstraints; ++i) {
        const Option &a = options[std::size_t(pick(random))];
        const Option &b = options[std::size_t(pick(random))];
        if (a.keyword == b.keyword)
            continue;
        auto side = [&](const Option &o) {
            return "*" + o.keyword + " " +
                   (o.boolean ? "True" : "C" + std::to_string(choice(random)));
        };
        out << "*UIConstraints: " << side(a) << " " << side(b) << "\n";
    }
}

// The cache file holds what the PPD's constraints give for every option.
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
    Files() {
        dir = fs::temp_directory_path() / ("qz-features-bench-" + std::to_string(getpid()));
        fs::create_directories(dir);
        plain = dir / "plain.ppd";
        cached = dir / "cached.ppd";
        WritePPD(plain, {});
        WritePPD(cached, (dir / "bench.cdf").string());
        WriteCache(plain, dir / "bench.cdf");
    }
    ~Files() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

const Files &BenchFiles() {
    static Files files;
    return files;
}

std::unique_ptr<qz::host::PrintDialog> NewDialog(const fs::path &ppd) {
    return qzbench::NewDialog(ppd, QZ_FEATURES_BUNDLE);
}

void BM_OpenPane(benchmark::State &state) {
    (void)Kit();
    const fs::path ppd = state.range(0) == 0 ? BenchFiles().plain : BenchFiles().cached;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<qz::host::PrintDialog> dialog = NewDialog(ppd);
        if (!dialog) {
            state.SkipWithError("bundle not loaded");
            break;
        }
        state.ResumeTiming();
        Open(*dialog);
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPane)->Arg(0)->Arg(1)->ArgNames({"cache"})->Unit(benchmark::kMillisecond);

// What another pane says the job uses: three paper sizes, media types and colours each, and
// the interposer tray, so every row's refresh tests every item against all of them.
void SetUsedMedia(qz::platform::PrintSettings &settings) {
    const std::string prefix = "com.tamsolin.qd.jt.printsettings.pdf.jp.";
    using List = qz::platform::SettingList;
    settings.set(prefix + "pageSizeArrayTicket", List{"A4", "A5", "Letter"}, false);
    settings.set(prefix + "mediaTypeArrayTicket", List{"C1", "C2", "C3"}, false);
    settings.set(prefix + "mediaColorArrayTicket", List{"C4", "C5", "C6"}, false);
    settings.set(prefix + "whetherInterposerTicket", std::string("1"), false);
}

// One choice picked on a row: the host marks it and the pane refreshes every row's conflicts.
void BM_ChoiceChange(benchmark::State &state) {
    (void)Kit();
    std::unique_ptr<qz::host::PrintDialog> dialog = NewDialog(BenchFiles().plain);
    if (!dialog) {
        state.SkipWithError("bundle not loaded");
        return;
    }
    SetUsedMedia(*dialog->host().printSettings());
    Open(*dialog);
    // A row of the first page, which is the one shown; the used media leave two of its items
    // enabled.
    AlternateChoice(state, *dialog, "MediaType");
}
BENCHMARK(BM_ChoiceChange)->Unit(benchmark::kMillisecond);

// The separator sheet confirmed with a list of 20 page numbers: opened from its setup button,
// the list pasted, OK checks, sorts and stores it and closes the sheet.
void BM_ConfirmSeparatorList(benchmark::State &state) {
    ui::HeadlessToolkit &kit = Kit();
    std::unique_ptr<qz::host::PrintDialog> dialog = NewDialog(BenchFiles().plain);
    if (!dialog) {
        state.SkipWithError("bundle not loaded");
        return;
    }
    Open(*dialog);
    ui::View *view = dialog->panels().front()->panelView();
    auto *pages = ui::widget_cast<ui::PopUpButton>(view->findByName("printFeatureGroupList"));
    int covers = -1;
    for (int i = 0; pages != nullptr && i < pages->itemCount(); ++i)
        if (pages->itemTitle(i) == "Covers and Separators")
            covers = i;
    auto *separator = ui::widget_cast<ui::PopUpButton>(view->findByName("QZIntSheet"));
    auto *setup = ui::widget_cast<ui::Button>(view->findByName("pfSeparatorSetupButton"));
    if (covers < 0 || !pages->userSelectItem(covers) || separator == nullptr || setup == nullptr) {
        state.SkipWithError("no separator row");
        return;
    }
    const std::string list = "40,2,38,4,36,6,34,8,32,10,30,12,28,14,26,16,24,18,22,20";
    bool confirmed = true;
    auto confirm = [&] {
        ui::Window *sheet = kit.modalWindow();
        auto *field = sheet != nullptr
                          ? ui::widget_cast<ui::TextField>(sheet->findByName("SepWindowPageEtxt"))
                          : nullptr;
        auto *ok = sheet != nullptr
                       ? ui::widget_cast<ui::Button>(sheet->findByName("SepWndOKPushButton"))
                       : nullptr;
        confirmed = field != nullptr && ok != nullptr && field->replaceText(list) && ok->click() &&
                    !sheet->isRunningModal();
    };
    // The first pick opens the sheet as a user meets it; then the setup button reopens it.
    kit.enqueue("first", confirm);
    if (!separator->userSelectItem(1) || !confirmed) {
        state.SkipWithError("separator sheet not confirmed");
        return;
    }
    for (auto _ : state) {
        kit.enqueue("confirm", confirm);
        if (!setup->click() || !confirmed) {
            state.SkipWithError("separator sheet not confirmed");
            break;
        }
    }
}
BENCHMARK(BM_ConfirmSeparatorList)->Unit(benchmark::kMillisecond);

// The trimmer sheet opened from its setup button and confirmed as it stands: the opening finds
// the paper and the ranges, shows the stored trims, and OK checks and stores them.
void BM_ConfirmTrimmerSheet(benchmark::State &state) {
    ui::HeadlessToolkit &kit = Kit();
    std::unique_ptr<qz::host::PrintDialog> dialog = NewDialog(BenchFiles().plain);
    if (!dialog) {
        state.SkipWithError("bundle not loaded");
        return;
    }
    // The dialog's paper (the generated PPD has no page size): A4.
    dialog->host().pageFormat()->setUnadjustedPaperRect({0, 0, 842, 595});
    Open(*dialog);
    ui::View *view = dialog->panels().front()->panelView();
    auto *pages = ui::widget_cast<ui::PopUpButton>(view->findByName("printFeatureGroupList"));
    int advanced = -1;
    for (int i = 0; pages != nullptr && i < pages->itemCount(); ++i)
        if (pages->itemTitle(i) == "Advanced Features")
            advanced = i;
    auto *trimming = ui::widget_cast<ui::PopUpButton>(view->findByName("QZTrimming"));
    auto *setup = ui::widget_cast<ui::Button>(view->findByName("pfTrimmerSetupButton"));
    if (advanced < 0 || !pages->userSelectItem(advanced) || trimming == nullptr ||
        setup == nullptr || !trimming->userSelectItem(1)) {
        state.SkipWithError("no trimming row");
        return;
    }
    bool confirmed = true;
    auto confirm = [&] {
        ui::Window *sheet = kit.modalWindow();
        auto *ok = sheet != nullptr
                       ? ui::widget_cast<ui::Button>(sheet->findByName("TrimmerWndOKPushButton"))
                       : nullptr;
        confirmed = ok != nullptr && ok->click() && !sheet->isRunningModal();
    };
    for (auto _ : state) {
        kit.enqueue("confirm", confirm);
        if (!setup->click() || !confirmed) {
            state.SkipWithError("trimmer sheet not confirmed");
            break;
        }
    }
}
BENCHMARK(BM_ConfirmTrimmerSheet)->Unit(benchmark::kMillisecond);

void BM_PeerLibcupsOpen(benchmark::State &state) {
    for (auto _ : state) {
        ppd_file_t *ppd = ppdOpenFile(BenchFiles().plain.c_str());
        ppdMarkDefaults(ppd);
        benchmark::DoNotOptimize(ppd);
        ppdClose(ppd);
    }
}
BENCHMARK(BM_PeerLibcupsOpen)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
