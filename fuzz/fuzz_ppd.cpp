// The PPD lookups on a fuzzed PPD read through libcups, the constraint table built from it,
// and the constraint cache file (CQuickXPPD/GetXPPD) the PPD names.
// Input: PPD text NUL cache-file text.
#include "constraints.h"
#include "fuzz_support.h"
#include "ppd_attr.h"
#include "ppd_encoding.h"
#include "ppd_numbers.h"
#include "ppd_options.h"
#include "quick_xppd.h"

#include <cups/ppd.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Results are mostly discarded, since the aim is to run each lookup on whatever libcups accepted.
// The PPD must stay open throughout, because keywords and choices are read straight from its
// structures.
void lookups(ppd_file_t *ppd, const ConstraintTable &table, const std::string &ppdPath) {
    PPDTextEncoding encoding{};
    GetCFStringEncodingFromPPD(ppd, encoding);
    (void)CDFKeyExist(ppd, "QZXCDFSetting");
    (void)CheckIfPPDKeywordSupported(ppd, "Manufacturer", "QZ");
    std::vector<std::string> keywords;
    for (int g = 0; g < ppd->num_groups; ++g) {
        const ppd_group_t &group = ppd->groups[g];
        for (int o = 0; o < group.num_options; ++o) {
            ppd_option_t *option = &group.options[o];
            const char *keyword = option->keyword;
            keywords.emplace_back(keyword);
            (void)CheckPPDKeyIsExist(ppd, keyword);
            const int count = GetPPDKeyOptionCount(ppd, keyword);
            qz::FixedText<41> value;
            // Goes one step past both ends on purpose: with a count of 3 the indexes are -1, 0, 1,
            // 2 and 3.
            for (int i = -1; i <= count; ++i)
                GetValueFromPPDByIndex(ppd, keyword, &value, i);
            (void)GetChoiceIndex(ppd, keyword, option->defchoice);
            (void)GetIndexFromPPDByKeyword(option, option->defchoice);
            (void)GetIndexOfMarkedOptionWithKey(option, ppd, keyword);
            // The same optional serves the default and then the title, so the second call may
            // start with a value already in it.
            std::optional<std::string> text;
            GetUIDefaultFromPPD(ppd, keyword, text);
            (void)GetUIDefaultValueFromPPD(ppd, keyword);
            GetUITitleFromPPD(ppd, keyword, text);
            (void)ArrayFromPPDOption(option);
            (void)GetPWMiniIntValueFromPPD(ppd, keyword);
            (void)GetVermollPWMiniIntValueFromPPD(ppd, keyword);
            (void)GetMBMaxNumberFromPPD(ppd, keyword);
            qz::FixedText<64> fixed;
            FixPPDKeywordAccordingToType(ppd, keyword, fixed);
            std::vector<ChoiceEntry> list;
            int listed = 0;
            GetUIListFromPPD(ppd, &table, keyword, &list, listed);
            for (int c = 0; c < option->num_choices; ++c)
                (void)IsPPDChoiceConflicted(ppd, &table, keyword, option->choices[c].choice);
        }
    }
    // The PPD's own constraints written as a cache file and read back.
    const std::string section = "PrintFeaturePDETiger";
    // The entry points to section and keywords instead of copying them, so both must outlive their
    // use by the writer.
    const x_PDEConstr sections[] = {{&section, &keywords}, {}};
    ConstraintTable built;
    CQuickXPPD writer(ppd, &built, sections, ppdPath);
    std::ostringstream written;
    written << writer;
    // The reader gets a table of its own, apart from the one given to the writer. The two are not
    // compared afterwards; the pass only exercises writing and reading.
    ConstraintTable again;
    CQuickXPPD reader(&again, section);
    std::istringstream in(written.str());
    in >> reader;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    // Without a NUL the whole input is PPD text and the cache file is written empty.
    const std::string_view ppdText = qzfuzz::NextPart(rest, '\0');
    // Written before the PPD because the PPD has to name its path. WriteFile closes the stream on
    // return, so the content is complete when the file is opened later.
    const auto cache = qzfuzz::WriteFile("cache.cdf", rest);
    // The leading newline puts the added attribute on a line of its own even when the fuzzed text
    // stops in the middle of one.
    const auto path = qzfuzz::WriteFile("fuzz.ppd", std::string(ppdText) + "\n*QZXCDFSetting: \"" +
                                                        cache.string() + "\"\n");
    // Text that libcups rejects is an ordinary outcome for fuzzed input, and there is nothing to
    // close in that case.
    ppd_file_t *ppd = ppdOpenFile(path.c_str());
    if (ppd == nullptr)
        return 0;
    // Must precede the lookups, which also ask for the marked choice of each option.
    ppdMarkDefaults(ppd);
    ConstraintTable table;
    (void)GetXPPD(ppd, &table, "PrintFeaturePDE", "QZXCDFSetting", 0x10F0);
    // The second read differs only in its last argument and fills a separate table, so entries
    // from the first cannot mix in. Only the first table goes on to lookups.
    ConstraintTable panther;
    (void)GetXPPD(ppd, &panther, "PrintFeaturePDE", "QZXCDFSetting", 0x1030);
    lookups(ppd, table, path.string());
    ppdClose(ppd);
    return 0;
}
