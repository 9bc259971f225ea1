// Choosing the conversion filter from the MIME conversion tables and starting it.
#include "document_private.h"
#include "output.h"
#include "ppd_attr.h"

#include <cups/ppd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <regex.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// The four groups are source type, destination type, cost and program. The hyphen in a type such
// as application/vnd.cups-pdf is accepted through the range from + to ^.
constexpr const char *kConvLinePattern =
    "([a-z]+/[a-zA-Z_0-9!#$&.+-^*]+)[ \t\f\r\n]+([a-z]+/[a-zA-Z_0-9!#$&.+-^*]+)[ \t\f\r\n]+"
    "([0-9]+)+[ \t\f\r\n]+([^ \t\f\r\n]+)";
// The leading .* is greedy, so when a line holds several such options the group captures the last
// one.
constexpr const char *kOrientationPattern = ".*(orientation-requested=[0-9]+)[ \t\f\r\n]*";
// Exclusive limit: a conversion of cost 999 can be chosen, one of cost 1000 cannot.
constexpr long kMaxCost = 1000;

// A compiled pattern, freed on every path.
class Pattern {
  public:
    explicit Pattern(const char *text) {
        ok_ = regcomp(&re_, text, REG_EXTENDED | REG_NEWLINE) == 0;
    }
    ~Pattern() {
        if (ok_)
            regfree(&re_);
    }
    // A copy would share the compiled buffers, and both destructors would free them.
    Pattern(const Pattern &) = delete;
    Pattern &operator=(const Pattern &) = delete;
    // A pattern that failed to compile matches nothing, so callers need no separate check.
    [[nodiscard]] bool match(const char *text, std::size_t n, regmatch_t *groups) const {
        return ok_ && regexec(&re_, text, n, groups, 0) == 0;
    }

  private:
    regex_t re_{};
    // Set only after regcomp succeeds; regfree must not run on a pattern that was never compiled.
    bool ok_ = false;
};

// The view points into `text`, so it must not outlive that buffer. A group that took no part in
// the match has offset -1 and gives an empty view.
std::string_view group(const char *text, const regmatch_t &m) {
    if (m.rm_so < 0 || m.rm_eo < m.rm_so)
        return {};
    return {text + m.rm_so, static_cast<std::size_t>(m.rm_eo - m.rm_so)};
}

// A variable set to the empty string counts as unset. Each `sub` passed here ends in a slash, so
// callers append a file name directly.
std::string envFolder(const char *name, const char *fallback, const char *sub) {
    const char *value = std::getenv(name);
    std::string folder = (value != nullptr && *value != '\0') ? value : fallback;
    folder += sub;
    return folder;
}

// The *.convs files of one folder in name order.
std::vector<std::string> convsTables(const std::string &folder) {
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent *entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        // The length test leaves out a file named just ".convs".
        if (name.size() > 6 && name.ends_with(".convs"))
            names.emplace_back(name);
    }
    closedir(dir);
    // readdir gives no fixed order; sorting makes the table that wins the same on every run.
    std::sort(names.begin(), names.end());
    for (std::string &name : names)
        name.insert(0, folder);
    return names;
}

} // namespace

std::string ConvsDataFolder() {
    return envFolder("CUPS_DATADIR", "/usr/share/cups", "/mime/");
}
std::string ConvsServerFolder() {
    return envFolder("CUPS_SERVERROOT", "/etc/cups", "/");
}
std::string FilterFolder() {
    return envFolder("CUPS_SERVERBIN", "/usr/lib/cups", "/filter/");
}

// Takes the first acceptable line of the table, not the cheapest one. Returns 1 with `program`
// set, or 0 with `program` untouched, also when the table cannot be opened.
int BestFilter(const char *table, const char *srcFormat, const char *dstFormat,
               ConvsField &program) {
    FILE *fp = std::fopen(table, "r");
    if (fp == nullptr)
        return 0;
    const Pattern line(kConvLinePattern);
    char piece[128];
    bool atLineStart = true;
    int found = 0;
    while (found == 0 && std::fgets(piece, sizeof piece, fp) != nullptr) {
        const std::size_t len = std::strlen(piece);
        // A commented-out conversion must not be run.
        const bool comment = atLineStart && piece[0] == '#';
        // fgets returns at most 127 characters, so a longer line arrives in pieces. Only a piece
        // that follows a newline starts a line, and only there does # mark a comment.
        atLineStart = len > 0 && piece[len - 1] == '\n';
        // Entry 0 is the whole match; the four fields follow it.
        regmatch_t groups[5];
        if (comment || !line.match(piece, 5, groups))
            continue;
        const ConvsField src(group(piece, groups[1]));
        const ConvsField dst(group(piece, groups[2]));
        const ConvsField cost(group(piece, groups[3]));
        const ConvsField prog(group(piece, groups[4]));
        // At most 63 digits: strtol saturates instead of overflowing.
        if (src == srcFormat && dst == dstFormat &&
            std::strtol(cost.c_str(), nullptr, 10) < kMaxCost) {
            program = prog;
            found = 1;
        }
    }
    std::fclose(fp);
    return found;
}

int ChooseFilter(const char *srcFormat, FilterPath &filterPath) {
    filterPath.clear();
    if (srcFormat == nullptr || *srcFormat == '\0') {
        Utlfputs("get srcFormat error\n", stderr);
        return 0;
    }
    if (std::strlen(srcFormat) == std::strlen(kTargetFormat))
        return 0;
    ConvsField program;
    int found = 0;
    // The data folder is searched before the server folder, and the first match ends both loops,
    // so a later table cannot override an earlier one.
    for (const std::string &folder : {ConvsDataFolder(), ConvsServerFolder()}) {
        for (const std::string &table : convsTables(folder)) {
            found = BestFilter(table.c_str(), srcFormat, kTargetFormat, program);
            if (found == 1)
                break;
        }
        if (found == 1)
            break;
    }
    filterPath = FilterFolder();
    filterPath.append(program.view());
    return found;
}

// Returns -1 when no filter can be run, 0 when the job's options can be passed on as they are, and
// 1 when `editedOptions` replaces them. ProcessData hands the last two values to ExecuteFilter as
// its flag.
int PrepFormat(char **argv, FilterPath &filterPath, std::string &editedOptions) {
    const char *ppdPath = std::getenv("PPD");
    ppd_file_t *ppd = ppdPath != nullptr ? ppdOpenFile(ppdPath) : nullptr;
    if (ppd == nullptr) {
        // CUPS shows only ERROR: lines to the user; the line after it is the log's usual one.
        int line = 0;
        const std::string why = ppdPath == nullptr ? std::string("no PPD was given")
                                                   : std::string(ppdPath) + " (" +
                                                         ppdErrorString(ppdLastError(&line)) + ")";
        std::fputs(("ERROR: Cannot read the printer's PPD file: " + why + "\n").c_str(), stderr);
        std::fputs("ppdOpenFile return NULL\n", stderr);
        return -1;
    }
    qz::FixedText<32> srcFormat;
    // The attribute belongs to the open PPD, so the format is taken before ppdClose. It is the
    // text up to the first space, or the whole value when there is none.
    if (const ppd_attr_t *attr = ppdFindAttr_ALT(ppd, "cupsFilter", nullptr);
        attr != nullptr && attr->value != nullptr) {
        const qz::FixedText<128> value(attr->value);
        srcFormat = value.view().substr(0, value.view().find(' '));
    }
    ppdClose(ppd);

    ChooseFilter(srcFormat.c_str(), filterPath);
    // The path is empty when ChooseFilter returned before building one.
    if (filterPath.empty() || access(filterPath.c_str(), F_OK) != 0) {
        Utlfputs("access bestFilterPath error\n", stderr);
        return -1;
    }

    const char *options = argv[5];
    const Pattern orientation(kOrientationPattern);
    regmatch_t groups[2];
    if (!orientation.match(options, 2, groups))
        return 0;
    // For "a=1 orientation-requested=4 b=2", `from` is 4 and `to` is 27; skipping the space makes
    // `to` 28, and the joined result is "a=1 b=2".
    const auto from = static_cast<std::size_t>(groups[1].rm_so);
    auto to = static_cast<std::size_t>(groups[1].rm_eo);
    if (options[to] != '\0')
        ++to; // the separator after it
    editedOptions.assign(options, from);
    editedOptions.append(options + to);
    return 1;
}

// Runs in the forked child and replaces its program, so on success it does not return. `argv`
// needs at least six entries, which ProcessData checks before forking.
void ExecuteFilter(const char *filterPath, int argc, char **argv, const char *editedOptions,
                   int optionsEdited) {
    std::vector<char *> args(argv, argv + 5);
    // execv wants non-const pointers but does not change the strings, so the cast is harmless.
    args.push_back(optionsEdited != 0 ? const_cast<char *>(editedOptions) : argv[5]);
    // The seventh argument is passed on only if the job has one; later ones are dropped.
    if (argc >= 7)
        args.push_back(argv[6]);
    // execv finds the end of the list by this null pointer.
    args.push_back(nullptr);
    execv(filterPath, args.data());
}
