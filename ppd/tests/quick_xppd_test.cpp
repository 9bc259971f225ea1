/*
 * Follows printer constraints through their text cache: a ConstraintTable is filled from a PPD,
 * CQuickXPPD streams it out as named sections, and a reader loads one section back into a table.
 * GetXPPD joins these steps by taking the cache path from a PPD attribute and choosing the section
 * by system version. The tests cover the writer, the reader and the file checks separately, then a
 * full round trip. The cache must be written before GetXPPD is called, and the PPD must already
 * name its path when libcups opens it.
 */
#include "constraints.h"
#include "ppd_test_support.h"
#include "quick_xppd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace ppdtest;

namespace {

// Copies the table into a plain list that tests can index and compare. Each key is copied into a
// string of its own, so the list does not depend on the view passed to the callback.
std::vector<std::pair<std::string, x_constraints>> entryList(const ConstraintTable &table) {
    std::vector<std::pair<std::string, x_constraints>> out;
    table.forEachEntry(
        [&](std::string_view key, x_constraints value) { out.emplace_back(key, value); });
    return out;
}

// Puts entries in a fixed order so that comparisons do not depend on how the table iterates. The
// three indices break ties, because one key can hold several constraints.
std::vector<std::pair<std::string, x_constraints>>
sorted(std::vector<std::pair<std::string, x_constraints>> entries) {
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return std::tie(a.first, a.second.group, a.second.option, a.second.choice) <
               std::tie(b.first, b.second.group, b.second.option, b.second.choice);
    });
    return entries;
}

// Returns the cache text for the given sections. The table is working space for the writer and
// comes back empty, so callers must not pass one whose contents they still need.
std::string writeCache(ppd_file_t *ppd, ConstraintTable &table,
                       std::span<const x_PDEConstr> sections, const std::string &ppdPath) {
    CQuickXPPD writer(ppd, &table, sections, ppdPath);
    std::ostringstream out;
    out << writer;
    return out.str();
}

TEST(CacheWriter, TinyPPDGivesTheHandWrittenFile) {
    const std::string ppdPath = DataPath("ppdtest-tiny.ppd");
    PPDHandle ppd = OpenPPD(ppdPath);
    const std::string features(strPrintFeaturePDETiger), image(strImageOptionPDETiger);
    const std::vector<std::string> finishing = {"QZStaple", "QZPunch"}, nothing;
    // The second section has a name but no keywords, and the empty last element closes the list.
    const x_PDEConstr sections[] = {{&features, &finishing}, {&image, &nothing}, {}};
    ConstraintTable table;

    const std::string written = writeCache(ppd.get(), table, sections, ppdPath);
    // ReadFile opens the expected file in binary mode, so line ends and the final byte count too.
    EXPECT_EQ(written, ReadFile(DataPath("ppdtest-tiny.cdf")));
    EXPECT_TRUE(table.empty()); // the writer empties the table after each section
}

TEST(CacheWriter, AtMostNineSections) {
    PPDHandle ppd = OpenPPD(DataPath("ppdtest-tiny.ppd"));
    const std::string name = "S";
    const std::vector<std::string> keywords = {"QZNothing"};
    // Eleven sections are given and nine are expected, so the last two are dropped without an
    // error. The empty PPD path keeps a stamp out of the expected text.
    const std::vector<x_PDEConstr> sections(11, x_PDEConstr{&name, &keywords});
    ConstraintTable table;
    std::string nine;
    for (int i = 0; i < 9; ++i)
        nine += "S\n\n"; // a section without records has an empty record line
    EXPECT_EQ(writeCache(ppd.get(), table, sections, ""), nine);
}

// The PPD file is cut at carriage returns only, and the piece holding the edit date is written
// without its closing carriage return. With CR LF ends the line feed therefore opens the next
// piece, which is why that case expects a stamp starting with a line feed. "Last Edited" does not
// match, so it leaves the stamp empty.
TEST(CacheWriter, StampIsThePieceUpToTheNextCarriageReturn) {
    TempDir dir;
    const std::string ppdText = "*PPD-Adobe: \"4.3\"\n*% Last Edit Date: 1/2/3\n*X: \"y\"\n";
    struct Case {
        std::string ppdFile;
        std::string stamp;
    };
    const Case cases[] = {
        {"*A\r*% Last Edit Date: 2026\r*B\r", "*% Last Edit Date: 2026"},
        {"*A\r\n*% Last Edit Date: 2026\r\n*B\r\n", "\n*% Last Edit Date: 2026"},
        {"*A\r*% Last Edit Date: 2026", "*% Last Edit Date: 2026"},
        // Line-feed ends: the whole file is one piece.
        {ppdText, ppdText},
        {"*A\r*% Last Edited\r", ""},
    };
    for (const Case &c : cases) {
        WriteFile(dir / "stamp.ppd", c.ppdFile);
        // The stamp is taken from the file at the path alone, so a null PPD and a null table are
        // enough here.
        CQuickXPPD writer(nullptr, nullptr, {}, (dir / "stamp.ppd").string());
        std::ostringstream out;
        EXPECT_EQ(writer.SetFileStamp(out), 0);
        EXPECT_EQ(out.str(), c.stamp);
    }
    // An empty path, an absent file and a folder each write nothing and still return 0, so the
    // return value does not tell whether a stamp was found.
    for (const std::string &path :
         {std::string(), (dir / "absent.ppd").string(), dir.path().string()}) {
        CQuickXPPD writer(nullptr, nullptr, {}, path);
        std::ostringstream out;
        EXPECT_EQ(writer.SetFileStamp(out), 0);
        EXPECT_EQ(out.str(), "");
    }
    std::ostringstream head;
    EXPECT_EQ(CQuickXPPD().SetFileHead(head, nullptr), 0);
    EXPECT_EQ(head.str(), "");
}

TEST(CacheReader, GetOneLine) {
    std::string line = "QZPunch:A5@0@1@", field = "x";
    // The text before the delimiter is appended to the field, not assigned, so the earlier "x"
    // stays in front. The text and its delimiter are then removed from the line, leaving it ready
    // for the next call.
    CQuickXPPD::getoneline(line, field, "@");
    EXPECT_EQ(field, "xQZPunch:A5");
    EXPECT_EQ(line, "0@1@");
    std::string rest = "no delimiter", untouched = "f";
    // Without a delimiter both strings stay as they were, so a loop over fields has to notice this
    // itself or it would never advance.
    CQuickXPPD::getoneline(rest, untouched, "@");
    EXPECT_EQ(rest, "no delimiter");
    EXPECT_EQ(untouched, "f");
}

// One cache text and the entries expected from it. The entries must be listed in sorted order,
// since the test sorts only what it read.
struct ReadCase {
    const char *name;
    std::string content;
    std::vector<std::pair<std::string, x_constraints>> entries;
    friend void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }
};

class CacheReader : public ::testing::TestWithParam<ReadCase> {};

// A section name has to fill its whole line, so a longer name or a trailing carriage return does
// not match. Only the line after the first match is read for records, and an empty one ends the
// search even if records follow. Each record is a key and three indices, each closed by @. An
// incomplete record at the end is dropped, while the complete ones before it are kept.
TEST_P(CacheReader, ReadsTheWantedSectionOnly) {
    const ReadCase &c = GetParam();
    ConstraintTable table;
    CQuickXPPD reader(&table, "PrintFeaturePDETiger");
    std::istringstream in(c.content);
    in >> reader;
    EXPECT_EQ(sorted(entryList(table)), c.entries);
}

// Indices are read as atoi reads them and then cut to 16 bits. The twenty nines are clamped and
// end as 65535, 70000 becomes 70000 - 65536 = 4464, and -1 becomes 65535. Leading spaces, a plus
// sign and trailing letters are accepted, and a field without a number gives 0.
INSTANTIATE_TEST_SUITE_P(
    Files, CacheReader,
    ::testing::Values(
        ReadCase{"Plain",
                 "ImageOptionPDETiger\nX:Y@1@1@1@\nPrintFeaturePDETiger\nA:B@1@2@3@C:D@0@0@0@\n",
                 {{"A:B", {1, 2, 3}}, {"C:D", {0, 0, 0}}}},
        ReadCase{"FirstOfTwoSectionsWithTheName",
                 "PrintFeaturePDETiger\nA:B@0@0@1@\nPrintFeaturePDETiger\nC:D@0@0@2@\n",
                 {{"A:B", {0, 0, 1}}}},
        ReadCase{"CarriageReturnLineEnds", "PrintFeaturePDETiger\r\nA:B@0@0@1@\r\n", {}},
        ReadCase{"MissingSection", "PrintFeaturePDEPanther\nA:B@0@0@1@\n", {}},
        ReadCase{"LongerName", "PrintFeaturePDETigerX\nA:B@0@0@1@\n", {}},
        ReadCase{"EmptyFile", "", {}},
        ReadCase{"NameWithoutRecordLine", "PrintFeaturePDETiger", {}},
        ReadCase{"EmptyRecordLine", "PrintFeaturePDETiger\n\nA:B@0@0@1@\n", {}},
        ReadCase{"CutInARecord", "PrintFeaturePDETiger\nA:B@1@2@3@C:D@4@5", {{"A:B", {1, 2, 3}}}},
        ReadCase{"NoFinalLineFeed", "PrintFeaturePDETiger\nA:B@1@2@3@", {{"A:B", {1, 2, 3}}}},
        ReadCase{"TrailingTextWithoutDelimiter",
                 "PrintFeaturePDETiger\nA:B@1@2@3@junk\n",
                 {{"A:B", {1, 2, 3}}}},
        ReadCase{"NoDelimiterAtAll", "PrintFeaturePDETiger\nA:B\n", {}},
        ReadCase{
            "EmptyKeySkipped", "PrintFeaturePDETiger\n@1@2@3@A:B@0@0@1@\n", {{"A:B", {0, 0, 1}}}},
        ReadCase{"EmptyIndexFields", "PrintFeaturePDETiger\nA:B@@@@\n", {{"A:B", {0, 0, 0}}}},
        ReadCase{"HugeAndNegativeIndices",
                 "PrintFeaturePDETiger\nA:B@99999999999999999999@70000@-1@\n",
                 {{"A:B", {65535, 4464, 65535}}}},
        ReadCase{
            "IndicesByAtoiRules", "PrintFeaturePDETiger\nA:B@ 7x@+2@z@\n", {{"A:B", {7, 2, 0}}}}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST(CacheReaderStream, NothingFromAStreamInABadState) {
    ConstraintTable table;
    CQuickXPPD reader(&table, "S");
    std::istringstream in("S\nA:B@0@0@0@\n");
    // The text holds a complete matching section, so the empty table can only come from the
    // stream's failed state.
    in.setstate(std::ios::failbit);
    in >> reader;
    EXPECT_TRUE(table.empty());
}

// A PPD naming `cachePath` in QZXCDFSetting.
PPDHandle PPDNamingCache(const TempDir &dir, const std::string &cachePath) {
    // The PPD has a file name of its own because the cache files under test lie in the same
    // folder.
    return PPDFromBody(dir, "*QZXCDFSetting: \"" + cachePath + "\"\n", "named.ppd");
}

TEST(GetXPPD, SectionSuffixFollowsTheSystemVersion) {
    TempDir dir;
    WriteFile(dir / "cache.cdf", "PrintFeaturePDEPanther\nP:Q@0@0@1@\n"
                                 "PrintFeaturePDETiger\nT:U@0@0@2@\n");
    PPDHandle ppd = PPDNamingCache(dir, (dir / "cache.cdf").string());
    // The last hex digit does not matter: 0x1030 and 0x1039 both select Panther. The other
    // versions listed, older or newer, select Tiger.
    const std::pair<std::uint32_t, const char *> versions[] = {
        {0x1030, "P:Q"}, {0x1039, "P:Q"}, {0x1020, "T:U"}, {0x1040, "T:U"}, {0x10F0, "T:U"}};
    for (const auto &[version, key] : versions) {
        ConstraintTable table;
        EXPECT_EQ(GetXPPD(ppd.get(), &table, "PrintFeaturePDE", "QZXCDFSetting", version), 0);
        // Stops the test if the table is empty, because the next line reads its first entry.
        ASSERT_EQ(table.size(), 1u) << std::hex << version;
        EXPECT_EQ(entryList(table)[0].first, key) << std::hex << version;
    }

    // Without a version given, the settable source decides; by default the Linux one (Tiger).
    ConstraintTable tiger, panther;
    EXPECT_EQ(GetXPPD(ppd.get(), &tiger, "PrintFeaturePDE", "QZXCDFSetting"), 0);
    // The source is shared by later calls too, so the Tiger lookup has to come before this line,
    // and the null below restores the default for the tests that follow.
    SetSystemVersionSource([]() -> std::uint32_t { return 0x1034; });
    EXPECT_EQ(GetXPPD(ppd.get(), &panther, "PrintFeaturePDE", "QZXCDFSetting"), 0);
    SetSystemVersionSource(nullptr);
    EXPECT_EQ(tiger.values("T:U").size(), 1u);
    EXPECT_EQ(panther.values("P:Q").size(), 1u);
}

TEST(GetXPPD, OneWhenTheFileCannotBeRead) {
    TempDir dir;
    // A FIFO without a writer would block an ordinary open for reading, so this case also shows
    // that GetXPPD returns instead of waiting.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    WriteFile(dir / "cache.cdf", "PrintFeaturePDETiger\nT:U@0@0@2@\n");
    std::filesystem::create_directory(dir / "folder");
    for (const char *name : {"absent.cdf", "folder", "fifo"}) {
        PPDHandle ppd = PPDNamingCache(dir, (dir / name).string());
        ConstraintTable table;
        EXPECT_EQ(GetXPPD(ppd.get(), &table, "PrintFeaturePDE", "QZXCDFSetting", 0x10F0), 1)
            << name;
        EXPECT_TRUE(table.empty());
    }

    PPDHandle named = PPDNamingCache(dir, (dir / "cache.cdf").string());
    ConstraintTable table;
    // An attribute the PPD lacks and a null PPD give the same result as an unreadable file.
    EXPECT_EQ(GetXPPD(named.get(), &table, "PrintFeaturePDE", "QZXMissing", 0x10F0), 1);
    EXPECT_EQ(GetXPPD(nullptr, &table, "PrintFeaturePDE", "QZXCDFSetting", 0x10F0), 1);
    // Names longer than 19 bytes do not fit their fields.
    EXPECT_EQ(GetXPPD(named.get(), &table, "PrintFeaturePDE12345", "QZXCDFSetting", 0x10F0), 1);
    EXPECT_EQ(GetXPPD(named.get(), &table, "PrintFeaturePDE", "QZXCDFSetting1234567", 0x10F0), 1);
    EXPECT_TRUE(table.empty());

    // Opened but without the section: 0, the table as it was.
    table.insert("kept", {});
    // Version 0x10F0 makes the wanted section ImageOptionPDETiger, which this cache does not
    // contain. A result of 0 therefore means that the file was read, not that entries were added.
    EXPECT_EQ(GetXPPD(named.get(), &table, "ImageOptionPDE", "QZXCDFSetting", 0x10F0), 0);
    EXPECT_EQ(entryList(table).size(), 1u);
}

// A cache file at the size bound is read; one byte more and it is not (a PPD from another print
// server could name any file). The files are sparse: a section, one record, then zero bytes.
TEST(GetXPPD, RefusesAFileLargerThanTheBound) {
    TempDir dir;
    const std::pair<const char *, std::int64_t> files[] = {
        {"at-bound.cdf", kMaxCacheFileBytes}, {"over-bound.cdf", kMaxCacheFileBytes + 1}};
    for (const auto &[name, size] : files) {
        WriteFile(dir / name, "PrintFeaturePDETiger\nT:U@0@0@2@\n");
        // Growing the file adds zero bytes after the record's line feed, so the record itself
        // stays readable at either size.
        std::filesystem::resize_file(dir / name, static_cast<std::uintmax_t>(size));
        PPDHandle ppd = PPDNamingCache(dir, (dir / name).string());
        ConstraintTable table;
        const bool within = size <= kMaxCacheFileBytes;
        EXPECT_EQ(GetXPPD(ppd.get(), &table, "PrintFeaturePDE", "QZXCDFSetting", 0x10F0),
                  within ? 0 : 1)
            << name;
        EXPECT_EQ(table.size(), within ? 1u : 0u) << name;
        // Tests the size check without the parser. A successful call hands the descriptor to the
        // caller, who has to close it.
        const int fd = OpenCacheFile((dir / name).c_str());
        EXPECT_EQ(fd >= 0, within) << name;
        if (fd >= 0)
            close(fd);
    }
    EXPECT_EQ(OpenCacheFile(nullptr), -1);
    EXPECT_EQ(OpenCacheFile(dir.path().c_str()), -1);
}

TEST(CacheRoundTrip, TableWrittenAndReadBackAnswersTheSame) {
    TempDir dir;
    const std::string cachePath = (dir / "constraints.cdf").string();
    const std::string fixture = ReadFile(DataPath("ppdtest-constraints.ppd"));
    const std::string ppdPath = (dir / "constraints.ppd").string();
    // The attribute is appended before libcups parses the file, since GetXPPD looks it up in the
    // opened PPD. The cache itself does not exist yet and is written further down.
    WriteFile(ppdPath, fixture + "*QZXCDFSetting: \"" + cachePath + "\"\n");
    PPDHandle ppd = OpenPPD(ppdPath);

    const std::vector<std::string> keywords = {"PageSize", "MediaType", "QZStaple",
                                               "QZPunch",  "QZCover",   "QZFold"};
    ConstraintTable built;
    AddConstraintsForKeywords(ppd.get(), &built, keywords);
    // Without this, two empty tables would compare equal and the round trip would prove nothing.
    ASSERT_FALSE(built.empty());

    const std::string features(strPrintFeaturePDETiger);
    const x_PDEConstr sections[] = {{&features, &keywords}, {}};
    // The writer empties the table it works on, so it gets a separate one and built stays whole
    // for the comparisons below.
    ConstraintTable scratch;
    WriteFile(cachePath, writeCache(ppd.get(), scratch, sections, ppdPath));

    ConstraintTable read;
    ASSERT_EQ(GetXPPD(ppd.get(), &read, "PrintFeaturePDE", "QZXCDFSetting", 0x10F0), 0);
    EXPECT_EQ(sorted(entryList(read)), sorted(entryList(built)));

    // Same answer for every choice of every option, with each choice marked in turn.
    std::vector<std::pair<std::string, std::string>> queries;
    for (int g = 0; g < ppd->num_groups; ++g)
        for (int o = 0; o < ppd->groups[g].num_options; ++o) {
            const ppd_option_t &option = ppd->groups[g].options[o];
            for (int c = 0; c < option.num_choices; ++c)
                queries.emplace_back(option.keyword, option.choices[c].choice);
        }
    // Adds a pair in lower case, so both tables are also asked about a spelling that differs in
    // case from the usual one.
    queries.emplace_back("pagesize", "letter");
    int conflicts = 0;
    for (const auto &[markOption, markChoice] : queries) {
        // Resets the marks on every round, so each round tests one marked choice against the
        // defaults and not a pile of earlier marks.
        ppdMarkDefaults(ppd.get());
        ppdMarkOption(ppd.get(), markOption.c_str(), markChoice.c_str());
        for (const auto &[option, choice] : queries) {
            // The table built from the PPD gives the reference answer, and the one read from the
            // cache has to agree, whether there is a conflict or not.
            const bool fromPPD = IsPPDChoiceConflicted(ppd.get(), &built, option, choice);
            EXPECT_EQ(IsPPDChoiceConflicted(ppd.get(), &read, option, choice), fromPPD)
                << markOption << "=" << markChoice << " asks " << option << ":" << choice;
            conflicts += fromPPD;
        }
    }
    // At least one query must conflict, otherwise two tables that always answer no would pass.
    EXPECT_GT(conflicts, 0);
}

} // namespace
