// Constraint table of a large generated PPD: 400 options, 3,000 choices, 20,000 constraints.
// Goals: building the table under 50 ms; one full refresh of the conflict flags (every choice
// of every option) under 5 ms.
#include "constraints.h"
#include "quick_xppd.h"

#include <benchmark/benchmark.h>
#include <cups/ppd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Four benchmarks time work on one synthetic PPD that is written to a temporary folder, opened
// with libcups and then shared. The first call to generated() does all of that, and later calls
// return the same object, so its cost stays outside the timed loops. Two refresh benchmarks also
// share one prebuilt constraint table from builtTable(), while the build and cache-read benchmarks
// fill a fresh table in each iteration. The cache benchmark first writes the file whose path the
// PPD itself names. After the runs, main closes the PPD and removes the folder.
constexpr int kOptions = 400;
constexpr int kChoices = 3000;
constexpr int kConstraints = 20000;
constexpr int kGroups = 10;

// keywords and choices run in parallel: choices[i] lists the choices of keywords[i], in the order
// the PPD declares them. The ppd pointer is owned by hand; nothing here frees it until main calls
// ppdClose.
struct GeneratedPPD {
    std::filesystem::path folder;
    std::string ppdPath;
    std::string cachePath;
    ppd_file_t *ppd = nullptr;
    std::vector<std::string> keywords;
    std::vector<std::vector<std::string>> choices; // per option
    std::size_t shapes[4] = {};
};

std::string optionName(int i) {
    return "QZOption" + std::to_string(i);
}

// Options get 7 or 8 choices (3,000 in all); half begin with a "None"/"Off" choice. The
// constraints mix the four shapes the way vendor PPDs do: mostly both choices named.
GeneratedPPD &generated() {
    static GeneratedPPD g = [] {
        GeneratedPPD out;
        out.folder =
            std::filesystem::temp_directory_path() / ("qz-ppd-bench-" + std::to_string(::getpid()));
        // The process id in the folder name keeps two runs at the same time from overwriting each
        // other's PPD and cache file.
        std::filesystem::create_directories(out.folder);
        out.ppdPath = (out.folder / "bench.ppd").string();
        out.cachePath = (out.folder / "bench.cdf").string();

        std::ostringstream ppd;
        ppd << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageEncoding: ISOLatin1\n"
               "*Manufacturer: \"QZ\"\n*% Last Edit Date: 2026/12/16\n"
               "*QZXCDFSetting: \""
            << out.cachePath << "\"\n";
        int choicesLeft = kChoices;
        for (int i = 0; i < kOptions; ++i) {
            // A group opens at every 40th option (400 / 10). At i = 40 the line for G0 is closed
            // before G1 opens; at i = 0 there is nothing to close, and the last group is closed
            // after the loop.
            if (i % (kOptions / kGroups) == 0)
                ppd << (i ? "*CloseGroup: G" + std::to_string(i / (kOptions / kGroups) - 1) + "\n"
                          : "")
                    << "*OpenGroup: G" << i / (kOptions / kGroups) << "/Group\n";
            // Dividing what is left by the options still to come uses up the total exactly. With
            // 3,000 over 400, options 0 to 199 get 7 choices (1,400) and options 200 to 399 get 8
            // (1,600).
            const int count = choicesLeft / (kOptions - i);
            choicesLeft -= count;
            const std::string name = optionName(i);
            out.keywords.push_back(name);
            std::vector<std::string> names;
            for (int c = 0; c < count; ++c)
                names.push_back(c == 0 ? (i % 2 ? "None" : "Off") : "Choice" + std::to_string(c));
            ppd << "*OpenUI *" << name << "/Option " << i << ": PickOne\n*Default" << name << ": "
                << names[0] << "\n";
            for (const std::string &c : names)
                ppd << "*" << name << " " << c << "/" << c << ": \"\"\n";
            ppd << "*CloseUI: *" << name << "\n";
            out.choices.push_back(std::move(names));
        }
        ppd << "*CloseGroup: G" << kGroups - 1 << "\n";

        // The fixed seed repeats the same constraints in each run built with the same standard
        // library, so timings of two runs compare the same table.
        std::mt19937 random(20261216);
        std::uniform_int_distribution<int> pickOption(0, kOptions - 1);
        std::uniform_int_distribution<int> pickShape(0, 9);
        for (int i = 0; i < kConstraints; ++i) {
            const int a = pickOption(random);
            int b = pickOption(random);
            // A constraint must name two different options, so a double draw moves on to the next
            // one; for option 399 that wraps round to 0.
            if (b == a)
                b = (a + 1) % kOptions;
            const auto &ca = out.choices[a];
            const auto &cb = out.choices[b];
            // Index 0 is the None or Off choice and is left out. With 7 choices the remainder is 0
            // to 5, giving index 1 to 6; the divisor cannot be zero because each option has at
            // least 7 choices.
            const std::string c1 = ca[1 + random() % (ca.size() - 1)];
            const std::string c2 = cb[1 + random() % (cb.size() - 1)];
            // Of the ten equally likely values, 3 to 9 name both choices, so about 14,000 of the
            // 20,000 constraints do, and about 2,000 fall to each other shape.
            const int shape = pickShape(random); // 0: none, 1: choice 1, 2: choice 2, else both
            const int kind = shape >= 3 ? 3 : shape;
            ++out.shapes[kind];
            ppd << "*UIConstraints: *" << optionName(a) << (kind == 1 || kind == 3 ? " " + c1 : "")
                << " *" << optionName(b) << (kind == 2 || kind == 3 ? " " + c2 : "") << "\n";
        }
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // ppdOpenFile on the next line reads a complete file.
        std::ofstream(out.ppdPath) << ppd.str();
        out.ppd = ppdOpenFile(out.ppdPath.c_str());
        if (out.ppd == nullptr) {
            std::fprintf(stderr, "libcups cannot open the generated PPD\n");
            std::exit(1);
        }
        // Marked: the defaults, and a real choice in every third option.
        ppdMarkDefaults(out.ppd);
        // This has to follow ppdMarkDefaults, which clears earlier marks. Options 0, 3, … 399 are
        // marked, 134 in all, each with index 1, the first choice after None or Off.
        for (int i = 0; i < kOptions; i += 3)
            ppdMarkOption(out.ppd, optionName(i).c_str(), out.choices[i][1].c_str());
        return out;
    }();
    return g;
}

void BM_BuildTable(benchmark::State &state) {
    GeneratedPPD &g = generated();
    std::size_t entries = 0;
    for (auto _ : state) {
        // Declared inside the loop, the table starts empty in each iteration; the measured time
        // therefore includes its destruction as well as the filling.
        ConstraintTable table;
        AddConstraintsForKeywords(g.ppd, &table, g.keywords);
        entries = table.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["constraints"] = g.ppd->num_consts;
    state.counters["entries"] = static_cast<double>(entries);
}

ConstraintTable &builtTable() {
    // The refresh benchmarks only read this table, so one build serves both, and it happens before
    // their timed loops begin.
    static ConstraintTable table = [] {
        ConstraintTable t;
        AddConstraintsForKeywords(generated().ppd, &t, generated().keywords);
        return t;
    }();
    return table;
}

// One refresh: the conflict query for every choice of every option.
void BM_RefreshQueries(benchmark::State &state) {
    GeneratedPPD &g = generated();
    const ConstraintTable &table = builtTable();
    int conflicted = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the reported counter is the sum for one refresh and does not
        // grow with the iteration count.
        conflicted = 0;
        for (std::size_t o = 0; o < g.keywords.size(); ++o)
            for (const std::string &choice : g.choices[o])
                conflicted += IsPPDChoiceConflicted(g.ppd, &table, g.keywords[o], choice);
        benchmark::DoNotOptimize(conflicted);
    }
    state.counters["queries"] = kChoices;
    state.counters["conflicted"] = conflicted;
}

// The same refresh as the choice controls run it: the choice list of every option.
void BM_RefreshChoiceLists(benchmark::State &state) {
    GeneratedPPD &g = generated();
    const ConstraintTable &table = builtTable();
    for (auto _ : state) {
        for (const std::string &keyword : g.keywords) {
            // A new list for each option puts its allocations into the measured time.
            std::vector<ChoiceEntry> list;
            benchmark::DoNotOptimize(InitializeValueFromPPD(g.ppd, &table, &list, keyword.c_str()));
        }
    }
}

void BM_ReadCacheFile(benchmark::State &state) {
    GeneratedPPD &g = generated();
    {
        // The inner block ends the life of the output stream before timing starts, which flushes
        // the file that GetXPPD reads. The sections array holds the addresses of features and the
        // keywords, so both must outlive the write.
        const std::string features(strPrintFeaturePDETiger);
        const x_PDEConstr sections[] = {{&features, &g.keywords}, {}};
        ConstraintTable scratch;
        CQuickXPPD writer(g.ppd, &scratch, sections, g.ppdPath);
        std::ofstream out(g.cachePath, std::ios::binary);
        out << writer;
    }
    std::size_t entries = 0;
    for (auto _ : state) {
        ConstraintTable table;
        benchmark::DoNotOptimize(
            GetXPPD(g.ppd, &table, "PrintFeaturePDE", "QZXCDFSetting", 0x10F0));
        entries = table.size();
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(g.cachePath));
}

BENCHMARK(BM_BuildTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshChoiceLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCacheFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // When a filter leaves no benchmark to run, this call builds the PPD just before it is
    // removed. The error_code form of remove_all keeps a failed cleanup from throwing.
    GeneratedPPD &g = generated();
    ppdClose(g.ppd);
    std::error_code ignored;
    std::filesystem::remove_all(g.folder, ignored);
    return 0;
}
