// ProcessData with a real child filter and WritePDFData: the arguments the conversion filter
// gets, the collected file, the files left behind, and the copy into the job stream.
#include "document_fixture.h"
#include "document_private.h"
#include "output.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace qztest;

namespace {

const std::string kPpd =
    std::string(kTestPPDHead) + "*cupsFilter: \"application/pdf 0 QZACMMCFilter\"\n";

// A CUPS layout of the test's own: one table, a filter folder with a conversion filter that
// records its arguments and sends the source PDF (or what the test scripts).
class ProcessDataTest : public testing::Test {
  protected:
    ProcessDataTest()
        : data_("CUPS_DATADIR", dir_.path()), root_("CUPS_SERVERROOT", dir_ / "etc"),
          bin_("CUPS_SERVERBIN", dir_.path()), ppd_("PPD", dir_ / "q.ppd"),
          tmp_("TMPDIR", dir_ / "tmp"), args_("QZ_ARGS_FILE", dir_ / "args"),
          source_("QZ_SOURCE_PDF", dir_ / "in.pdf") {
        for (const char *sub : {"mime", "etc", "filter", "tmp"})
            std::filesystem::create_directories(dir_ / sub);
        writeFile(dir_ / "q.ppd", kPpd);
        writeFile(dir_ / "mime/t.convs", "application/pdf application/vnd.cups-pdf 10 fakepdf\n");
        setFilter("cat \"$QZ_SOURCE_PDF\"");
        writePdf(dir_ / "in.pdf", std::vector(4, kA4), false);
    }
    void setFilter(const std::string &body) {
        writeFile(
            dir_ / "filter/fakepdf",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$QZ_ARGS_FILE\"\n" +
                body + "\n",
            true);
    }
    int run(std::vector<const char *> args) {
        argv_.assign(args.begin(), args.end());
        argv_.push_back(nullptr);
        return ProcessData(static_cast<int>(args.size()), const_cast<char **>(argv_.data()), path_,
                           info_);
    }
    std::vector<std::string> tempFiles() {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(dir_ / "tmp"))
            names.push_back(entry.path().string());
        return names;
    }
    TempFolder dir_;
    ScopedEnv data_, root_, bin_, ppd_, tmp_, args_, source_;
    std::vector<const char *> argv_;
    DocumentPath path_;
    PDFDocInfoRecord info_;
};

TEST_F(ProcessDataTest, PassesTheFourArgumentLayouts) {
    const std::string turned = "Collate=true orientation-requested=4 sides=one-sided";
    struct Case {
        std::vector<const char *> argv;
        const char *expected; // from argv[1]: a script cannot see its argv[0]
    } const cases[] = {
        {{"QZACMMCFilter", "7", "ann", "doc", "1", turned.c_str()},
         "7\nann\ndoc\n1\nCollate=true sides=one-sided\n"},
        {{"QZACMMCFilter", "7", "ann", "doc", "1", "sides=one-sided"},
         "7\nann\ndoc\n1\nsides=one-sided\n"},
        {{"QZACMMCFilter", "7", "ann", "doc", "2", "sides=one-sided", "/in/file"},
         "7\nann\ndoc\n2\nsides=one-sided\n/in/file\n"},
        {{"QZACMMCFilter", "7", "ann", "doc", "2", turned.c_str(), "/in/file", "extra"},
         "7\nann\ndoc\n2\nCollate=true sides=one-sided\n/in/file\n"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(run(c.argv), 1);
        EXPECT_EQ(readFile(dir_ / "args"), c.expected);
        // Nothing to edit: the collected file is the document, byte for byte, owner-only.
        ASSERT_EQ(tempFiles(), std::vector<std::string>{path_.str()});
        EXPECT_EQ(readFile(path_.str()), readFile(dir_ / "in.pdf"));
        struct stat st {};
        ASSERT_EQ(stat(path_.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        std::filesystem::remove(path_.str());
    }
}

TEST_F(ProcessDataTest, EditReplacesTheCollectedFile) {
    ASSERT_EQ(run({"f", "1", "u", "t", "1", "QZTurnPage=true"}), 1);
    ASSERT_EQ(tempFiles(), std::vector<std::string>{path_.str()});
    QPDF out;
    out.processFile(path_.c_str());
    EXPECT_EQ(out.getAllPages().size(), 4u);
    EXPECT_FALSE(info_.document); // closed
}

TEST_F(ProcessDataTest, FilterThatSendsNothing) {
    for (const char *body : {"exit 0", "exec 1>&-; sleep 0"}) {
        setFilter(body);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run({"f", "1", "u", "t", "1", "a=b"}), 1) << body;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "CGPDFDocumentCreateWithURL error\n")
            << body;
        EXPECT_EQ(tempFiles(), std::vector<std::string>{path_.str()}) << body;
        std::filesystem::remove(path_.str());
    }
}

// Bytes that no reader can open, or a conversion that failed, end the run with a message
// that says so, and nothing is left behind.
TEST_F(ProcessDataTest, FilterThatSendsGarbageOrFails) {
    const std::string unreadable = "CGPDFDocumentCreateWithURL error\nERROR: The document cannot "
                                   "be read: it is damaged, not a PDF, or locked with a password\n";
    const std::pair<const char *, std::string> cases[] = {
        {"echo not a pdf", unreadable},
        {"head -c 300 \"$QZ_SOURCE_PDF\"", unreadable},
        {"cat \"$QZ_SOURCE_PDF\"; exit 3",
         "ERROR: The document could not be converted: the conversion filter ended with status 3\n"},
        {"kill -9 $$",
         "ERROR: The document could not be converted: the conversion filter ended by signal 9\n"},
    };
    for (const auto &[body, message] : cases) {
        setFilter(body);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run({"f", "1", "u", "t", "1", "a=b"}), 0) << body;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), message) << body;
        EXPECT_TRUE(path_.empty()) << body;
        EXPECT_TRUE(tempFiles().empty()) << body;
    }
}

// A temporary folder that takes only part of the document (a file size limit stands in for a
// full disk): the run fails and says so instead of printing a cut document.
TEST_F(ProcessDataTest, DocumentThatDoesNotFitFailsClearly) {
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    const int result = run({"f", "1", "u", "t", "1", "a=b"});
    const std::string errors = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(errors, "ERROR: Cannot write the document to the temporary folder: File too large\n");
    EXPECT_TRUE(path_.empty());
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(ProcessDataTest, NoConversionLineRunsTheFolderAndCollectsNothing) {
    writeFile(dir_ / "mime/t.convs", "image/png application/vnd.cups-pdf 10 fakepdf\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"f", "1", "u", "t", "1", "a=b"}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CGPDFDocumentCreateWithURL error\n");
    EXPECT_EQ(std::filesystem::file_size(path_.str()), 0u);
}

TEST_F(ProcessDataTest, SetUpFailures) {
    writeFile(dir_ / "mime/t.convs", "application/pdf application/vnd.cups-pdf 10 nosuchfilter\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"f", "1", "u", "t", "1", "a=b"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "access bestFilterPath error\n");
    EXPECT_TRUE(path_.empty());
    EXPECT_EQ(run({"f", "1", "u", "t", "1"}), 0); // no option argument
    writeFile(dir_ / "mime/t.convs", "application/pdf application/vnd.cups-pdf 10 fakepdf\n");
    {
        const ScopedEnv noTemp("TMPDIR", dir_ / "nosuchfolder");
        EXPECT_EQ(run({"f", "1", "u", "t", "1", "a=b"}), 0); // nowhere to collect the document
    }
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(ProcessDataTest, WritePDFDataCopiesEveryByteAndDeletes) {
    ASSERT_EQ(run({"f", "1", "u", "t", "1", "a=b"}), 1);
    const std::string expected = readFile(dir_ / "in.pdf");
    ASSERT_NE(expected.back(), '\n'); // ends without a line feed
    FILE *copy = std::tmpfile();
    gJobFilefp = copy;
    testing::internal::CaptureStdout();
    WritePDFData(path_.c_str());
    std::fflush(stdout);
    const std::string written = testing::internal::GetCapturedStdout();
    gJobFilefp = nullptr;
    EXPECT_EQ(written, expected);
    std::rewind(copy);
    std::string copied(expected.size() + 1, '\0');
    copied.resize(std::fread(copied.data(), 1, copied.size(), copy));
    std::fclose(copy);
    EXPECT_EQ(copied, expected);
    EXPECT_FALSE(std::filesystem::exists(path_.str()));

    // Without a job copy the kernel sends the file; the bytes are the same.
    ASSERT_EQ(run({"f", "1", "u", "t", "1", "a=b"}), 1);
    testing::internal::CaptureStdout();
    std::fputs("header\n", stdout); // buffered output goes first
    WritePDFData(path_.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "header\n" + expected);
    EXPECT_FALSE(std::filesystem::exists(path_.str()));

    testing::internal::CaptureStdout();
    WritePDFData((dir_ / "missing.pdf").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A large file's cached pages are released by a child after the filter ends. The name goes at
// once, and the child holds nothing of the job stream: its reader sees the end when the filter
// lets go of it, not when the child ends.
TEST_F(ProcessDataTest, WritePDFDataLeavesNoReaderWaitingForALargeFile) {
    const std::filesystem::path big = dir_ / "tmp/big";
    const off_t size = off_t{64} << 20;
    {
        const int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
    }
    int stream[2];
    ASSERT_EQ(pipe(stream), 0);
    // Detached: a reader that never sees the end must fail the test, not hang it.
    std::promise<off_t> total;
    auto received = total.get_future();
    std::thread([in = stream[0], done = std::move(total)]() mutable {
        static char buffer[1 << 16];
        off_t count = 0;
        for (ssize_t got; (got = read(in, buffer, sizeof buffer)) > 0;)
            count += got;
        close(in);
        done.set_value(count);
    }).detach();
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(stream[1], STDOUT_FILENO);
    close(stream[1]);
    WritePDFData(big.c_str());
    EXPECT_FALSE(std::filesystem::exists(big));
    dup2(saved, STDOUT_FILENO);
    close(saved);
    ASSERT_EQ(received.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(received.get(), size);
}

} // namespace
