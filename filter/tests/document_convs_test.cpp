// Choosing the conversion filter: table lines, table order, the source type from the PPD, the
// orientation edit of the options.
#include "document_fixture.h"
#include "document_private.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qztest;

namespace {

// One row of the table test. `program` is compared when `found` is 1, so rows with 0 leave it
// empty. googletest finds PrintTo through the argument type and shows the row's name instead of a
// dump of its bytes.
struct TableCase {
    const char *name;
    std::string table;
    const char *src;
    int found;
    const char *program;
    friend void PrintTo(const TableCase &c, std::ostream *os) { *os << c.name; }
};

class BestFilterTable : public testing::TestWithParam<TableCase> {};

TEST_P(BestFilterTable, FindsTheFirstAcceptableLine) {
    const TableCase &c = GetParam();
    TempFolder dir;
    writeFile(dir / "t.convs", c.table);
    ConvsField program;
    EXPECT_EQ(BestFilter((dir / "t.convs").c_str(), c.src, kTargetFormat, program), c.found);
    if (c.found == 1) {
        EXPECT_EQ(program, c.program);
    }
}

// A cost of 999 is taken and 1000 is not. The cost does not rank the lines: 90 listed before 10
// wins. In the long line, 140 x's overrun the first 127-byte piece, so the second begins with the
// 13 left over and holds the match. The row names become part of the test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, BestFilterTable,
    testing::Values(
        TableCase{"plain", "application/pdf application/vnd.cups-pdf 10 pdftopdf\n",
                  "application/pdf", 1, "pdftopdf"},
        TableCase{"tabs", "application/pdf\t\tapplication/vnd.cups-pdf\t66\tpdftopdf\n",
                  "application/pdf", 1, "pdftopdf"},
        TableCase{"cost999", "application/pdf application/vnd.cups-pdf 999 pdftopdf\n",
                  "application/pdf", 1, "pdftopdf"},
        TableCase{"cost1000", "application/pdf application/vnd.cups-pdf 1000 pdftopdf\n",
                  "application/pdf", 0, ""},
        TableCase{"otherTarget", "application/pdf application/postscript 10 pdftops\n",
                  "application/pdf", 0, ""},
        TableCase{"otherSource", "image/png application/vnd.cups-pdf 10 imagetopdf\n",
                  "application/pdf", 0, ""},
        TableCase{"firstWinsOverCheaper",
                  "application/pdf application/vnd.cups-pdf 90 first\n"
                  "application/pdf application/vnd.cups-pdf 10 second\n",
                  "application/pdf", 1, "first"},
        TableCase{"commentSkipped",
                  "#application/pdf application/vnd.cups-pdf 10 old\n"
                  "application/pdf application/vnd.cups-pdf 50 pdftopdf\n",
                  "application/pdf", 1, "pdftopdf"},
        TableCase{"noLineEnd", "application/pdf application/vnd.cups-pdf 10 pdftopdf",
                  "application/pdf", 1, "pdftopdf"},
        // A line longer than one 127-byte piece is matched piece by piece.
        TableCase{"longLine",
                  std::string(140, 'x') + " application/pdf application/vnd.cups-pdf 10 tail\n",
                  "application/pdf", 1, "tail"}),
    [](const testing::TestParamInfo<TableCase> &i) { return std::string(i.param.name); });

TEST(BestFilter, MissingTableIsNotFound) {
    ConvsField program;
    EXPECT_EQ(BestFilter("/nonexistent/qz.convs", "application/pdf", kTargetFormat, program), 0);
}

// CUPS's folders: data tables in name order first, then the server root's.
class ChooseFilterTest : public testing::Test {
  protected:
    ChooseFilterTest()
        : data_("CUPS_DATADIR", dir_.path()), root_("CUPS_SERVERROOT", dir_ / "etc"),
          bin_("CUPS_SERVERBIN", dir_ / "lib") {
        std::filesystem::create_directories(dir_ / "mime");
        std::filesystem::create_directories(dir_ / "etc");
        // b.convs is written before a.convs and has the lower cost, and the server root's
        // image/png line is cheaper still. So "first" wins by name order and folder order, not by
        // creation order or cost.
        writeFile(dir_ / "mime/b.convs", "image/png application/vnd.cups-pdf 10 second\n");
        writeFile(dir_ / "mime/a.convs", "image/png application/vnd.cups-pdf 50 first\n");
        writeFile(dir_ / "etc/local.convs", "text/plain application/vnd.cups-pdf 10 local\n"
                                            "image/png application/vnd.cups-pdf 1 late\n");
    }
    TempFolder dir_;
    ScopedEnv data_, root_, bin_;
};

TEST_F(ChooseFilterTest, SearchesTablesInOrder) {
    FilterPath path;
    // image/png is in all three tables and a.convs answers; text/plain is in the server root's
    // table alone, so the search has to go on past the data tables.
    EXPECT_EQ(ChooseFilter("image/png", path), 1);
    EXPECT_EQ(path, dir_ / "lib/filter/first");
    EXPECT_EQ(ChooseFilter("text/plain", path), 1);
    EXPECT_EQ(path, dir_ / "lib/filter/local");
}

TEST_F(ChooseFilterTest, NoLineLeavesTheFolder) {
    FilterPath path;
    EXPECT_EQ(ChooseFilter("image/gif", path), 0);
    // Without a match the path still holds the folder, so callers must go by the return value and
    // not by whether the path is empty.
    EXPECT_EQ(path, dir_ / "lib/filter/");
}

TEST_F(ChooseFilterTest, EmptyOrTargetLengthSourceLeavesPathEmpty) {
    FilterPath path;
    testing::internal::CaptureStderr();
    ChooseFilter("", path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "get srcFormat error\n");
    EXPECT_TRUE(path.empty());
    // Differs from application/vnd.cups-pdf in the last letter alone, so the outcome hangs on the
    // 24-character length and not on equal text.
    ChooseFilter("application/vnd.cups-pdx", path); // as long as the target type
    EXPECT_TRUE(path.empty());
}

TEST(FilterFolders, DebianDefaultsWhenUnset) {
    for (const char *name : {"CUPS_DATADIR", "CUPS_SERVERROOT", "CUPS_SERVERBIN"})
        unsetenv(name);
    EXPECT_EQ(ConvsDataFolder(), "/usr/share/cups/mime/");
    EXPECT_EQ(ConvsServerFolder(), "/etc/cups/");
    EXPECT_EQ(FilterFolder(), "/usr/lib/cups/filter/");
}

// PrepFormat against a PPD of the test and a filter folder holding the program.
class PrepFormatTest : public testing::Test {
  protected:
    PrepFormatTest()
        : data_("CUPS_DATADIR", dir_.path()), root_("CUPS_SERVERROOT", dir_ / "etc"),
          bin_("CUPS_SERVERBIN", dir_.path()), ppd_("PPD", dir_ / "q.ppd") {
        std::filesystem::create_directories(dir_ / "mime");
        std::filesystem::create_directories(dir_ / "filter");
        // fakepdf is created below, missingfilter is not: a text/plain source finds its line in
        // the table and fails later, at the check of the program.
        writeFile(dir_ / "mime/t.convs", "application/pdf application/vnd.cups-pdf 10 fakepdf\n"
                                         "text/plain application/vnd.cups-pdf 10 missingfilter\n");
        writeFile(dir_ / "filter/fakepdf", "#!/bin/sh\nexit 0\n", true);
    }
    void writePpd(const std::string &extra) {
        writeFile(dir_ / "q.ppd", std::string(kTestPPDHead) + extra);
    }
    int prep(const char *options, FilterPath &path, std::string &edited) {
        // The arguments CUPS gives a filter: name, job, user, title, copies, options, here with no
        // file name. The casts cover string literals that must not be written to; the shortened
        // options come back in `edited`.
        char *argv[] = {const_cast<char *>("QZACMMCFilter"),
                        const_cast<char *>("1"),
                        const_cast<char *>("user"),
                        const_cast<char *>("title"),
                        const_cast<char *>("1"),
                        const_cast<char *>(options),
                        nullptr};
        return PrepFormat(argv, path, edited);
    }
    TempFolder dir_;
    ScopedEnv data_, root_, bin_, ppd_;
};

struct OrientationCase {
    const char *options;
    int result;
    const char *edited;
};

TEST_F(PrepFormatTest, RemovesTheLastOrientation) {
    writePpd("*cupsFilter: \"application/pdf 0 QZACMMCFilter\"\n");
    // Removal from the middle leaves one space between the neighbours; at the end, the space
    // before the option stays, as in "a=b ". The last row gives 1 with an empty string and the
    // second gives 0 with one, so the result is what tells "nothing left" from "nothing removed".
    const OrientationCase cases[] = {
        {"Collate=true orientation-requested=4 sides=one-sided", 1, "Collate=true sides=one-sided"},
        {"Collate=true sides=one-sided", 0, ""},
        {"orientation-requested=3 a=b orientation-requested=4", 1, "orientation-requested=3 a=b "},
        {"orientation-requested=5", 1, ""},
    };
    for (const OrientationCase &c : cases) {
        FilterPath path;
        std::string edited;
        EXPECT_EQ(prep(c.options, path, edited), c.result) << c.options;
        EXPECT_EQ(edited, c.edited) << c.options;
        EXPECT_EQ(path, dir_ / "filter/fakepdf");
    }
}

TEST_F(PrepFormatTest, FailuresAndTheirMessages) {
    // A null `ppd` means no file, an empty one a PPD with no filter line. The empty one logs
    // twice, for the missing source type and then for the path without a program. The cups-pdx row
    // logs once: its source is read, but has the length of the target type.
    struct Case {
        const char *ppd;
        const char *message;
    } const cases[] = {
        {nullptr, "ppdOpenFile return NULL\n"},
        {"", "get srcFormat error\naccess bestFilterPath error\n"},
        {"*cupsFilter: \"text/plain 0 QZACMMCFilter\"\n", "access bestFilterPath error\n"},
        {"*cupsFilter: \"application/vnd.cups-pdx 0 QZACMMCFilter\"\n",
         "access bestFilterPath error\n"},
    };
    for (const Case &c : cases) {
        std::filesystem::remove(dir_ / "q.ppd");
        if (c.ppd != nullptr)
            writePpd(c.ppd);
        FilterPath path;
        std::string edited;
        testing::internal::CaptureStderr();
        EXPECT_EQ(prep("a=b", path, edited), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.ppd == nullptr) { // the user's ERROR: line comes first, naming the file
            // The file name changes with the temporary folder, so the start and the end are
            // compared instead of the whole text.
            EXPECT_EQ(err.rfind("ERROR: Cannot read the printer's PPD file: ", 0), 0u) << err;
            EXPECT_TRUE(err.ends_with(std::string("(Unable to open PPD file)\n") + c.message))
                << err;
        } else {
            EXPECT_EQ(err, c.message);
        }
    }
}

} // namespace
