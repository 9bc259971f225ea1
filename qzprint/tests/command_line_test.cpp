// The qzprint program's command line as a user meets it: run as a process with no display at
// all (and Qt told to use one), --help and --version answer, a wrong option or a missing file
// list gives the usage and exit status 2; and the parser's reading of the rest.
#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace qp = qz::qzprint;

namespace {

struct ProcessRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs qzprint with `args`, no display and Qt asked for X11: anything that touched the window
// system would fail.
ProcessRun runQzprint(const std::vector<std::string> &args) {
    char folder[] = "/tmp/qzprint-cli-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return {};
    const std::string out = std::string(folder) + "/out", err = std::string(folder) + "/err";
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen(out.c_str(), "wb", stdout) == nullptr ||
            std::freopen(err.c_str(), "wb", stderr) == nullptr ||
            std::freopen("/dev/null", "rb", stdin) == nullptr)
            _exit(127);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        std::vector<char *> argv{const_cast<char *>(QZPRINT_PROGRAM)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProcessRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = slurp(out);
    run.err = slurp(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    rmdir(folder);
    return run;
}

struct ProcessCase {
    const char *name;
    std::vector<std::string> args;
    int status;
    const char *out; // in standard output ("" for nothing at all)
    const char *err; // in standard error ("" for nothing at all)
    friend void PrintTo(const ProcessCase &c, std::ostream *os) { *os << c.name; }
};

class QzprintProgram : public testing::TestWithParam<ProcessCase> {};

TEST_P(QzprintProgram, AnswersWithoutADisplay) {
    const ProcessCase &c = GetParam();
    const ProcessRun run = runQzprint(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (*c.out == '\0')
        EXPECT_EQ(run.out, "");
    else
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    if (*c.err == '\0')
        EXPECT_EQ(run.err, "");
    else
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, QzprintProgram,
    testing::Values(
        ProcessCase{"Help", {"--help"}, 0, "qzprint --preferences [-P queue]", ""},
        ProcessCase{"ShortHelpAfterFiles", {"a.pdf", "-h"}, 0, "Usage: qzprint", ""},
        ProcessCase{"Version", {"--version"}, 0, "qzprint " QZ_VERSION "\n", ""},
        ProcessCase{"UnknownOption",
                    {"--colour", "a.pdf"},
                    2,
                    "",
                    "qzprint: unknown option --colour\nUsage: qzprint"},
        ProcessCase{"NoFiles", {"-P", "office"}, 2, "", "Usage: qzprint"},
        ProcessCase{"QueueWithoutName", {"a.pdf", "-P"}, 2, "", "qzprint: -P needs a value"},
        ProcessCase{"PreferencesWithFiles",
                    {"--preferences", "a.pdf"},
                    2,
                    "",
                    "--preferences takes no files"},
        ProcessCase{"StandardInputTwice", {"-", "-"}, 2, "", "standard input can be printed only"}),
    [](const auto &info) { return std::string(info.param.name); });

// What the parser makes of a command line that goes on to the window.
TEST(QzprintCommandLine, ReadsQueueUserFilesAndPreferences) {
    {
        const char *argv[] = {"qzprint", "-Uamy", "-P", "office", "/tmp/a.pdf", "-", "b.png"};
        qp::CommandLine line;
        ASSERT_EQ(qp::ParseCommandLine(7, argv, line, stdout, stderr), 0);
        EXPECT_EQ(line.user, "amy");
        EXPECT_EQ(line.setup.queue, "office");
        EXPECT_FALSE(line.setup.preferences);
        EXPECT_TRUE(line.standardInput);
        ASSERT_EQ(line.setup.documents.size(), 3u);
        EXPECT_EQ(line.setup.documents[0].file, "/tmp/a.pdf");
        EXPECT_EQ(line.setup.documents[0].title, "a.pdf");
        EXPECT_TRUE(line.setup.documents[1].file.empty()) << "standard input, read later";
        EXPECT_EQ(line.setup.documents[2].title, "b.png");
    }
    {
        const char *argv[] = {"qzprint", "--preferences", "-Poffice"};
        qp::CommandLine line;
        ASSERT_EQ(qp::ParseCommandLine(3, argv, line, stdout, stderr), 0);
        EXPECT_TRUE(line.setup.preferences);
        EXPECT_EQ(line.setup.queue, "office");
        EXPECT_TRUE(line.setup.documents.empty());
    }
}

} // namespace
