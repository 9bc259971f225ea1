// The real QZACMMCFilter program: exit statuses, the job copy and signals.
#include "document_fixture.h"
#include "filter_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The fixture's default PPD; the signal tests also copy it and push its bytes through a FIFO.
const std::string kPPD = std::string(QZ_SOURCE_DIR) + "/resources/tests/ppd/qz-office-c30.ppd";

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// that care about existence check it separately. Binary mode keeps job streams byte for byte.
std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Four digits of year and five two-digit fields make 14 characters, which with the terminator fit
// the 16-byte buffer. The fixed width lets two stamps be compared as strings.
std::string stampAt(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    return stamp;
}

// The defaults describe a run that did not exit normally: a filter killed by a signal keeps status
// -1, which matches neither of the statuses the tests expect.
struct Result {
    bool exited = false;
    int status = -1;
    std::string out;
    std::string err;
};

// Gives a test a temporary folder of its own and runs the filter in it. Tests adjust env_ or the
// arguments after SetUp and before start(), which reads env_ at that moment. Captured output,
// settings and input sit directly in dir_, while the filter's temporary files go to the spool
// subfolder, so leftovers can be told apart.
class FilterProgram : public testing::Test {
  protected:
    void SetUp() override {
#ifndef QZ_FILTER_PROGRAM
        // Skipping returns from SetUp at once, so dir_ stays empty and the test body does not run;
        // TearDown still does, hence its check.
        GTEST_SKIP() << "the filter program is not built";
#endif
        std::signal(SIGPIPE, SIG_IGN); // this process writes into pipes the filter may close
        char pattern[] = "/tmp/qz-program-test-XXXXXX";
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array. dir_ is
        // set after the check, so a failed call leaves TearDown nothing to remove.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        spool_ = dir_ / "spool";
        fs::create_directory(spool_);
        // Just the path is chosen here. The job copy stays off until enableJobCopy() creates the
        // file.
        marker_ = dir_ / "jobcopy";
        // The temporary stream closes at the end of the statement, so the settings are on disk
        // before a filter can start.
        std::ofstream(dir_ / "qzdriver.conf")
            << "# test settings\njobcopy-marker = " << marker_.string() << "\n";
        env_ = {{"PPD", kPPD},
                {"TMPDIR", spool_.string()},
                {"QZ_DRIVER_CONF", (dir_ / "qzdriver.conf").string()}};
    }
    void TearDown() override {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

    // Existence is what counts, so an empty file is enough. Call it before the filter starts.
    void enableJobCopy() {
        std::ofstream(marker_) << "";
    }

    // A job printing a two-page PDF made for the test.
    std::vector<std::string> jobArgs(const std::string &title = "Report",
                                     const std::string &options = "") {
        const fs::path input = dir_ / "input.pdf";
        // A second call in the same test reuses the input, so tests that loop over runs print the
        // same document.
        if (!fs::exists(input))
            qztest::writePdf(input.string(), {qztest::kA4, qztest::kA4});
        // The order is the CUPS filter convention: job, user, title, copies, options, file. Tests
        // overwrite args[2] for the user and args[6] for the file, so the positions matter.
        return {"QZACMMCFilter", "42", "taro", title, "1", options, input.string()};
    }

    // Starts the filter with standard output and error going to the given descriptors.
    pid_t start(const std::vector<std::string> &args, int outFd, int errFd) {
        std::vector<std::string> env;
        // A variable erased from env_ is missing from this list, which is how tests ask for a run
        // without PPD or TMPDIR.
        for (const auto &[name, value] : env_)
            env.push_back(name + "=" + value);
#ifdef QZ_FILTER_PROGRAM
        const pid_t pid = qztest::SpawnFilter(
            QZ_FILTER_PROGRAM, args, {"PPD", "TMPDIR", "QZ_DRIVER_CONF"}, env, outFd, errFd, true);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_GT(pid, 0);
        return pid;
#else
        // Lets the fixture compile without the program; SetUp has then already skipped the test.
        return -1;
#endif
    }

    // Collects a started filter: it waits first, so the output files are complete when read, then
    // closes this process's descriptors. The wait has no time limit, so a caller that suspects a
    // hang has to kill the filter beforehand. Output is read back by file name; when a descriptor
    // was a pipe instead, that file does not exist and the text is empty.
    Result finish(pid_t pid, int outFd, int errFd) {
        Result result;
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            result.exited = true;
            result.status = WEXITSTATUS(status);
        }
        close(outFd);
        close(errFd);
        result.out = readFile(dir_ / "stdout");
        result.err = readFile(dir_ / "stderr");
        return result;
    }

    // Truncation gives repeated runs in one test a fresh file, so output from an earlier run
    // cannot satisfy a later check. Close-on-exec keeps this extra descriptor out of the started
    // program.
    int outputFile(const char *name) {
        return open((dir_ / name).c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    }

    Result run(const std::vector<std::string> &args) {
        const int out = outputFile("stdout");
        const int err = outputFile("stderr");
        return finish(start(args, out, err), out, err);
    }

    // Runs a job whose PPD arrives through a FIFO, and sends `signal` while the filter is
    // reading it: by then its handlers are in place.
    Result runWithSignalWhileReadingPPD(int signal) {
        const fs::path fifo = dir_ / "queue.ppd";
        const fs::path regular = dir_ / "regular.ppd";
        // Copied in advance so that the later swap is a single rename. The rename changes what the
        // name leads to, while both open ends stay connected to the old FIFO.
        fs::copy_file(kPPD, regular);
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        env_["PPD"] = fifo.string();
        const int out = outputFile("stdout");
        const int err = outputFile("stderr");
        const pid_t pid = start(jobArgs(), out, err);

        // Opening a FIFO for writing without blocking fails with ENXIO until somebody has it open
        // for reading, so the first success shows that the filter has reached its PPD. 6000 tries
        // of 10 ms bound the wait to about a minute.
        int writer = -1;
        for (int tries = 0; tries < 6000 && writer < 0; ++tries) {
            writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer < 0) {
                EXPECT_EQ(errno, ENXIO);
                // Without this poll a filter that died early would cost the full minute. The poll
                // has also collected the child, so finish() could no longer obtain its status and
                // an empty result is returned.
                if (waitpid(pid, nullptr, WNOHANG) == pid) {
                    ADD_FAILURE() << "the filter ended before reading its PPD";
                    return {};
                }
                std::this_thread::sleep_for(10ms);
            }
        }
        EXPECT_GE(writer, 0);
        // Nothing has been written yet and this process holds the write end open, so the filter's
        // read can neither return data nor see the end of the file when the signal is sent.
        EXPECT_EQ(kill(pid, signal), 0);
        // Later steps that open the PPD again find a plain file.
        fs::rename(regular, fifo);
        // Clears O_NONBLOCK. A PPD larger than the pipe's buffer would otherwise be written in
        // part, and the single write below expects to pass the whole text.
        fcntl(writer, F_SETFL, 0);
        const std::string text = readFile(kPPD);
        EXPECT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        // Closing the last write end is what gives the filter its end of file; without it the
        // filter would keep reading and finish() would keep waiting.
        close(writer);
        return finish(pid, out, err);
    }

    // Lists the direct entries in no particular order, so tests look at the count, or at the one
    // entry once they have asserted that there is exactly one.
    std::vector<fs::path> spoolFiles() {
        std::vector<fs::path> files;
        for (const auto &entry : fs::directory_iterator(spool_))
            files.push_back(entry.path());
        return files;
    }

    fs::path dir_, spool_, marker_;
    // Ordinary map entries rather than changes to this process's own environment, so one test's
    // settings cannot leak into the next.
    std::map<std::string, std::string> env_;
};

// "qz", 14 digits of local time, ".job".
bool isJobCopyName(const std::string &name) {
    // 2 + 14 + 4 characters make 20. The length is tested first because the digit check reads
    // positions 2 to 15 and would run past the end of a shorter name.
    return name.size() == 20 && name.starts_with("qz") && name.ends_with(".job") &&
           std::all_of(name.begin() + 2, name.begin() + 16,
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Offsets of the job stream's landmarks, each searched after the one before; npos when missing.
std::vector<std::size_t> landmarks(const std::string &stream,
                                   const std::vector<std::string> &marks) {
    // One result per mark, in the same order, so callers can index it. For the stream "abcab" and
    // marks "b", "a", "x", the search finds 1, continues from 2, finds 3, and reports npos for
    // "x". After a miss the remaining marks are npos too, since their order can no longer be
    // shown.
    std::vector<std::size_t> at;
    std::size_t from = 0;
    for (const auto &mark : marks) {
        const std::size_t found = from == std::string::npos ? from : stream.find(mark, from);
        at.push_back(found);
        from = found == std::string::npos ? found : found + mark.size();
    }
    return at;
}

// Index 0 is the very start of the stream and index 2 the end of the ticket; tests use both
// positions. The middle mark spans a line break, so it also proves that the XML follows the
// language line directly.
const std::vector<std::string> kHeaderTicket = {"\x1b%-12345X@PJL SET STRINGCODESET=CP932\n",
                                                "@PJL ENTER LANGUAGE=PDF\n<?xml",
                                                "</PwgPrintJobTicket>\n"};
// Shares its opening escape sequence with the header, so the COMMENT part is needed to tell the
// two apart.
const std::string kTrailerStart = "\x1b%-12345X@PJL COMMENT KVJOBINFO";
const std::string kEnd = "@PJL EOJ\n";

// Header, ticket, the PDF, trailer, in this order and nothing after the end of job.
void expectCompleteStream(const std::string &stream) {
    // Works on a copy, leaving the shared list as it is. As the search moves forward only, a
    // "%PDF-" before the ticket or a trailer before "%%EOF" does not count.
    auto marks = kHeaderTicket;
    marks.insert(marks.end(), {"%PDF-", "%%EOF", kTrailerStart, kEnd});
    for (const std::size_t at : landmarks(stream, marks))
        EXPECT_NE(at, std::string::npos);
    // landmarks() accepts text before the first mark and after the last, so both ends are pinned
    // separately.
    EXPECT_EQ(stream.find(kHeaderTicket[0]), 0u);
    EXPECT_TRUE(stream.ends_with(kEnd));
}

// The settings name a marker file that does not exist here, so the spool has to end up empty:
// neither a job copy nor a temporary file may remain.
TEST_F(FilterProgram, CompleteRunExitsZeroWithoutCopyWhenMarkerIsAbsent) {
    const Result r = run(jobArgs());
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    expectCompleteStream(r.out);
    EXPECT_EQ(r.err.find(" fail\n"), std::string::npos) << r.err;
    EXPECT_TRUE(spoolFiles().empty());
}

// A document of zero bytes is a valid job, not an error.
TEST_F(FilterProgram, EmptyDocumentStillGetsHeaderTicketAndTrailer) {
    auto args = jobArgs();
    std::ofstream(dir_ / "empty.pdf") << "";
    args[6] = (dir_ / "empty.pdf").string();
    const Result r = run(args);
    EXPECT_EQ(r.status, 0);
    const auto at = landmarks(r.out, {kHeaderTicket[0], kHeaderTicket[2], kTrailerStart, kEnd});
    for (const std::size_t offset : at)
        EXPECT_NE(offset, std::string::npos);
    // The trailer follows the ticket directly.
    EXPECT_EQ(at[2], at[1] + kHeaderTicket[2].size());
}

// The clock is read before and after the run, so the stamp in the copy's name has to lie between
// the two even when the second changes meanwhile.
TEST_F(FilterProgram, JobCopyIsOwnerOnlyAndEqualsTheStream) {
    enableJobCopy();
    const std::string before = stampAt(std::time(nullptr));
    const Result r = run(jobArgs());
    const std::string after = stampAt(std::time(nullptr));
    ASSERT_EQ(r.status, 0);

    const auto files = spoolFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    ASSERT_TRUE(isJobCopyName(name)) << name;
    const std::string stamp = name.substr(2, 14);
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
    // lstat does not follow links, so a symbolic link to a regular file would fail the type check.
    // The 07777 mask covers the set-id and sticky bits as well as the permissions.
    struct stat st {};
    ASSERT_EQ(lstat(files[0].c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    expectCompleteStream(r.out);
    EXPECT_EQ(readFile(files[0]), r.out);
}

// The byte 0xFF cannot occur in UTF-8, so converting the title fails and logs a message, yet the
// job still succeeds. The message has to appear both on standard error and in the copy.
TEST_F(FilterProgram, JobCopyAlsoHoldsTheMessages) {
    enableJobCopy();
    const Result r = run(jobArgs("bad \xff title"));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("CFStringCreateWithCString fail\n"), std::string::npos);
    const auto files = spoolFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(readFile(files[0]).find("CFStringCreateWithCString fail\n"), std::string::npos);
}

// True places symbolic links at the candidate names, false places plain files.
class JobCopyName : public FilterProgram, public testing::WithParamInterface<bool> {};

// Whatever already sits at the copy's name, a link or a file, is left alone.
TEST_P(JobCopyName, IsNeverReusedNorFollowed) {
    const bool link = GetParam();
    enableJobCopy();
    const fs::path victim = dir_ / "victim";
    std::ofstream(victim) << "keep";
    // The copy is named after the second in which it is made, which the test cannot know
    // beforehand. It occupies 12 names, from one second before now to ten seconds after, so the
    // filter has to reach that step within this window for the test to mean anything.
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> taken;
    for (std::time_t t = now - 1; t <= now + 10; ++t) {
        taken.push_back(spool_ / ("qz" + stampAt(t) + ".job"));
        if (link)
            fs::create_symlink(victim, taken.back());
        else
            std::ofstream(taken.back()) << "old";
    }
    const Result r = run(jobArgs());
    EXPECT_EQ(r.status, 0);
    // The links all point at this file, so a changed content would reveal a write through one of
    // them.
    EXPECT_EQ(readFile(victim), "keep");
    // An unchanged count shows that the filter did not move on to some other name; it goes without
    // a copy and the job still succeeds.
    EXPECT_EQ(spoolFiles().size(), taken.size());
    for (const auto &path : taken) {
        EXPECT_EQ(fs::is_symlink(path), link);
        if (!link) {
            EXPECT_EQ(readFile(path), "old");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Occupants, JobCopyName, testing::Values(true, false),
                         [](const auto &info) {
                             return std::string(info.param ? "SymbolicLinks" : "Files");
                         });

// The marker is present, so the missing variable is the one reason for having no copy.
TEST_F(FilterProgram, NoCopyWithoutTMPDIR) {
    enableJobCopy();
    env_.erase("TMPDIR");
    const Result r = run(jobArgs());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(spoolFiles().empty());
}

// The marker exists, but the settings that name it cannot be read, so the filter does not learn of
// it. The run must neither fail nor mention the missing file.
TEST_F(FilterProgram, UnreadableSettingsFileFallsBackQuietly) {
    enableJobCopy();
    env_["QZ_DRIVER_CONF"] = (dir_ / "missing.conf").string();
    const Result r = run(jobArgs());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find("missing.conf"), std::string::npos);
    EXPECT_TRUE(spoolFiles().empty()); // the default marker is not there
}

// Tries 1, 5 and 8 arguments, program name included, against the 7 that jobArgs() passes. Standard
// output must stay empty so that no usage text reaches a printer.
TEST_F(FilterProgram, WrongArgumentCountExitsOne) {
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"QZACMMCFilter"},
          std::vector<std::string>{"QZACMMCFilter", "1", "u", "t", "1"},
          std::vector<std::string>{"QZACMMCFilter", "1", "u", "t", "1", "", "f", "x"}}) {
        const Result r = run(args);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Usage"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

// The parameter is the PPD path to use, except for the word "unset", which removes the variable.
class BadPPD : public FilterProgram, public testing::WithParamInterface<std::string> {};

// Options are gathered without a PPD; document preparation needs it and stops the run.
TEST_P(BadPPD, StopsAtDocumentPreparation) {
    enableJobCopy();
    if (GetParam() == "unset")
        env_.erase("PPD");
    else
        env_["PPD"] = GetParam();
    const Result r = run(jobArgs());
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.ends_with("Process Data fail\n")) << r.err;
    // CUPS shows the user only ERROR: lines: one says which file and why.
    const std::string why = GetParam() == "unset" ? "no PPD was given" : GetParam() + " (";
    // Position 0 requires this to be the first thing logged. Where a path was given, it is
    // followed by an opening parenthesis and the reason.
    EXPECT_EQ(r.err.find("ERROR: Cannot read the printer's PPD file: " + why), 0u) << r.err;
    EXPECT_EQ(r.err.find("Get Print Options fail"), std::string::npos);
    const auto files = spoolFiles();
    ASSERT_EQ(files.size(), 1u);
    // An exact comparison: the copy receives the step's failure message but not the ERROR: line,
    // which goes to standard error alone.
    EXPECT_EQ(readFile(files[0]), "Process Data fail\n");
    struct stat st {};
    ASSERT_EQ(stat(files[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Row names of the table below, in its order.
constexpr const char *kBadPPDNames[] = {"Unset", "Missing", "Folder", "NotAPPD"};

// Test names are looked up by row index, so a value added or moved here needs the same change in
// kBadPPDNames, or the lookup goes wrong.
INSTANTIATE_TEST_SUITE_P(Paths, BadPPD,
                         testing::Values("unset", "/nonexistent/queue.ppd", "/",
                                         std::string(QZ_SOURCE_DIR) + "/README.md"),
                         [](const auto &info) { return std::string(kBadPPDNames[info.index]); });

TEST_F(FilterProgram, HugeAndInvalidInputsDoNotBreakTheRun) {
    // A single argument may hold at most 128 KiB.
    const std::string huge(100 * 1024, 'x');
    // Five parts of 24 KiB come to 120 KiB, which leaves 8 KiB of the limit for the option names
    // around them.
    const std::string part(24 * 1024, 'y');
    std::string options;
    for (const char *name : {"PrintTypeUserNameTicketKey", "DocumentNameTicketKey",
                             "JBAUserIDTextEditTicket", "JBAMacHostNameStringTicket"})
        options +=
            std::string("com.tamsolin.qd.jt.printsettings.pdf.jp.") + name + "=" + part + " ";
    options += "number-up=" + part + " QZStaple=\xff\xfe";
    std::vector<std::string> args = jobArgs(huge + "\xff", options);
    // Like 0xFF in the title, 0xC0 cannot occur in UTF-8, so size and invalid text are tested
    // together in the user name.
    args[2] = huge + "\xc0";
    for (const std::string &ppd :
         {kPPD, std::string(QZ_SOURCE_DIR) + "/resources/tests/ppd/qz-office-c30u.ppd"}) {
        env_["PPD"] = ppd;
        const Result r = run(args);
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 0);
        expectCompleteStream(r.out);
    }
}

// The parameter is the length that the TMPDIR path has to reach.
class LongTMPDIR : public FilterProgram, public testing::WithParamInterface<std::size_t> {};

// The collected document lives inside TMPDIR whatever its length, and leaves nothing behind.
TEST_P(LongTMPDIR, DocumentStaysInsideIt) {
    fs::path deep = spool_;
    // Folder names are kept to 200 characters because file systems commonly stop at 255. The
    // separator is not part of the sum: from a 33-character spool path and a target of 57, one
    // folder of 24 is added and the path ends at 58.
    while (deep.string().size() < GetParam())
        deep /= std::string(std::min<std::size_t>(200, GetParam() - deep.string().size()), 'd');
    fs::create_directories(deep);
    env_["TMPDIR"] = deep.string();
    // Turned pages make a second, edited file in the same folder.
    for (const std::string &options : {std::string(), std::string("QZTurnPage=true")}) {
        const Result r = run(jobArgs("Report", options));
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 0) << r.err;
        expectCompleteStream(r.out);
        std::vector<fs::path> left;
        // Files directly in dir_ are the test's own, such as the input and the captured output, so
        // just those in subfolders count. No marker is set, so a job copy is not expected either.
        for (const auto &entry : fs::recursive_directory_iterator(dir_))
            if (entry.is_regular_file() && entry.path().parent_path() != dir_)
                left.push_back(entry.path());
        // The front element is evaluated only when the check fails, and then the list is not
        // empty.
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongTMPDIR, testing::Values(57, 60, 63, 70, 130, 1000, 4000));

TEST_F(FilterProgram, TMPDIRPastTheSystemLimitFailsClearly) {
    // One character longer than PATH_MAX, so the folder could not exist and is not created.
    env_["TMPDIR"] = "/" + std::string(PATH_MAX, 'd');
    const Result r = run(jobArgs());
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ERROR: The temporary folder's path is too long\n"), std::string::npos)
        << r.err;
}

// A PDF of the given objects (object i + 1 is objects[i]), the catalog first, with a correct
// cross-reference table.
std::string rawPdf(const std::vector<std::string> &objects) {
    // Builds the file by hand so that the objects can contradict each other while the file
    // structure around them stays correct.
    std::string pdf = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, as the table needs the position of its first byte.
        // The 9-byte header puts object 1 at offset 9.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The count is one higher than the number of objects because entry 0 is the head of the free
    // list.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        // A table entry is exactly 20 bytes, and the array has one more for the terminator. Offset
        // 9 becomes "0000000009 00000 n " and a line feed; the space before it is needed to reach
        // 20.
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// The parent is fixed as object 2, so documents using this page have to put their page tree
// second.
const std::string kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>";

struct HostileDocument {
    // Becomes the test's name, so it may hold only letters, digits and underscores and has to be
    // unique.
    const char *name;
    // Writes the document at the path; the fixture's folder is the second argument.
    std::function<void(const fs::path &, const fs::path &)> make;
    bool mustFail; // false: the readers may repair it, and then it prints
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it the
// object would be shown as raw bytes.
void PrintTo(const HostileDocument &d, std::ostream *os) {
    *os << d.name;
}

class HostileDocuments : public FilterProgram,
                         public testing::WithParamInterface<HostileDocument> {};

// Whatever the document, the filter ends on its own in bounded time: it prints what it can
// read, and otherwise fails with an error message and without sending a document.
TEST_P(HostileDocuments, EndInTimeWithStatusAndMessage) {
    const fs::path input = dir_ / "hostile.pdf";
    GetParam().make(input, dir_);
    auto args = jobArgs();
    args[6] = input.string();
    const int out = outputFile("stdout");
    const int err = outputFile("stderr");
    const pid_t pid = start(args, out, err);
    // Ended yet? The status stays to be collected by finish().
    const auto ended = [pid] {
        // With WNOHANG, waitid also returns 0 when the child is still running and then leaves
        // si_pid at 0. Hence the zeroed structure and the comparison with the pid.
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    };
    // The steady clock does not jump when the system time is set, so the limit holds.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    // Asked once more, so a filter that ended during the last sleep still counts as in time.
    const bool inTime = ended();
    // The kill has to come before finish(), whose wait would otherwise block, and before the
    // assertion, which would leave the process behind.
    if (!inTime)
        kill(pid, SIGKILL);
    const Result r = finish(pid, out, err);
    ASSERT_TRUE(inTime) << "the filter was still running after 120 s";
    ASSERT_TRUE(r.exited) << "the filter did not exit normally";
    // A success where failure is required does not enter this branch and is caught by the status
    // check below.
    if (r.status == 0 && !GetParam().mustFail) {
        expectCompleteStream(r.out);
        return;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ERROR: The document "), std::string::npos) << r.err;
    // Looks for the document alone, so a header already sent before the failure is accepted.
    EXPECT_EQ(r.out.find("%PDF"), std::string::npos);
    EXPECT_TRUE(spoolFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HostileDocuments,
    testing::Values(
        HostileDocument{"Garbage",
                        [](const fs::path &p, const fs::path &) {
                            // A valid first line followed by noise. The formula gives the same
                            // bytes on each run, so a failure can be repeated.
                            std::string bytes = "%PDF-1.4\n";
                            for (int i = 0; i < 20000; ++i)
                                bytes += static_cast<char>((i * 7919) % 251);
                            std::ofstream(p, std::ios::binary) << bytes;
                        },
                        true},
        HostileDocument{"TruncatedInTheMiddle",
                        [](const fs::path &p, const fs::path &dir) {
                            qztest::writePdf((dir / "whole.pdf").string(),
                                             std::vector(8, qztest::kA4));
                            const std::string whole = readFile(dir / "whole.pdf");
                            // Half the file loses its end, where a PDF keeps the pointer to its
                            // cross-reference table, so a reader has to rebuild the table to find
                            // any pages.
                            std::ofstream(p, std::ios::binary) << whole.substr(0, whole.size() / 2);
                        },
                        false},
        HostileDocument{"LockedWithAUserPassword",
                        [](const fs::path &p, const fs::path &dir) {
                            qztest::writePdf((dir / "open.pdf").string(), {qztest::kA4});
                            // Needs qpdf on the search path. The two words after --encrypt are the
                            // user and owner passwords and 256 is the key length. The paths are
                            // quoted because the command goes through a shell.
                            const std::string command = "qpdf --encrypt secret owner 256 -- '" +
                                                        (dir / "open.pdf").string() + "' '" +
                                                        p.string() + "'";
                            ASSERT_EQ(std::system(command.c_str()), 0);
                        },
                        true},
        HostileDocument{"DeeplyNestedArrays",
                        [](const fs::path &p, const fs::path &) {
                            // The brackets balance, so the depth is the one unusual thing: a
                            // parser that calls itself per level would need 100000 nested calls. A
                            // crash from that shows up as a run that did not exit normally.
                            const std::string nested =
                                std::string(100000, '[') + std::string(100000, ']');
                            std::ofstream(p, std::ios::binary)
                                << rawPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                           "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 "
                                           "842] /Deep " +
                                               nested + " >>"});
                        },
                        false},
        HostileDocument{"PageCountThatLies",
                        [](const fs::path &p, const fs::path &) {
                            // The count is the largest signed 32-bit value while the tree holds
                            // one page, so code that reserves memory by it or adds to it is put to
                            // the test.
                            std::ofstream(p, std::ios::binary) << rawPdf(
                                {"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 2147483647 >>", kPage});
                        },
                        false},
        HostileDocument{"PageTreeThatLoops",
                        [](const fs::path &p, const fs::path &) {
                            // Object 2 lists itself among its children, so a walk that does not
                            // remember visited nodes would go round without end.
                            std::ofstream(p, std::ios::binary) << rawPdf(
                                {"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>", kPage});
                        },
                        false},
        HostileDocument{
            "TwentyThousandPages",
            [](const fs::path &p, const fs::path &) {
                // The second entry is a placeholder for the page tree, which can be written once
                // the list of children is complete. Pages follow from index 2, so page i is object
                // i + 3, from 3 to 5002.
                std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
                std::string kids;
                for (int i = 0; i < 5000; ++i) {
                    kids += std::to_string(i + 3) + " 0 R ";
                    objects.push_back(kPage);
                }
                objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 5000 >>";
                std::ofstream(p, std::ios::binary) << rawPdf(objects);
            },
            false}),
    [](const testing::TestParamInfo<HostileDocument> &info) { return info.param.name; });

// The signal arrives before the document is prepared, yet the job has to come out complete with
// status 0.
TEST_F(FilterProgram, TermSignalDoesNotEndTheRun) {
    const Result r = runWithSignalWhileReadingPPD(SIGTERM);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    expectCompleteStream(r.out);
}

// Unlike SIGTERM, this signal shows in the exit status, although the whole stream is still
// delivered.
TEST_F(FilterProgram, PipeSignalFinishesTheRunWithStatusOne) {
    const Result r = runWithSignalWhileReadingPPD(SIGPIPE);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    expectCompleteStream(r.out);
}

// The parameter is the number of the descriptor whose reader is gone: 1 for standard output, 2 for
// standard error.
class ReaderGoneAway : public FilterProgram, public testing::WithParamInterface<int> {};

// The job stream's reader (standard output) or the log's (standard error) closed its end.
TEST_P(ReaderGoneAway, RunEndsWithStatusOne) {
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    // Closed before the filter starts, so its first write to the pipe already finds no reader and
    // the outcome does not depend on timing. Close-on-exec on both ends keeps stray copies out of
    // the filter.
    close(pipeFds[0]);
    const bool jobStream = GetParam() == 1;
    const int out = jobStream ? pipeFds[1] : outputFile("stdout");
    const int err = jobStream ? outputFile("stderr") : pipeFds[1];
    // A message reaches standard error through the title that is not UTF-8.
    const pid_t pid = start(jobArgs(jobStream ? "Report" : "bad \xff title"), out, err);
    const Result r = finish(pid, out, err);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Streams, ReaderGoneAway, testing::Values(1, 2), [](const auto &info) {
    return std::string(info.param == 1 ? "JobStream" : "Log");
});

} // namespace
