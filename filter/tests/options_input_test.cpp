// The job options handed over on a descriptor instead of the command line, and the options the
// conversion filter is started with.
#include "document_fixture.h"
#include "options_input.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qztest;

namespace {

// A pipe holding `text`, its write end closed; the read end's number.
int PipeWith(const std::string &text) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    return fds[0];
}

TEST(OptionsDescriptor, ReadsThePipeToItsEndAndClosesIt) {
    const int fd = PipeWith("job-password=4321 QZColorMode=Black");
    std::string options;
    ASSERT_TRUE(ReadOptionsDescriptor(std::to_string(fd).c_str(), options));
    EXPECT_EQ(options, "job-password=4321 QZColorMode=Black");
    EXPECT_EQ(fcntl(fd, F_GETFD), -1); // closed
}

TEST(OptionsDescriptor, RefusesWhatIsNoOptionsDescriptor) {
    const int open = PipeWith("a=b");
    const std::string past = std::to_string(open) + "x";
    for (const char *name : {"", "0", "1", "2", "-3", "3x", "99999999", past.c_str()}) {
        SCOPED_TRACE(name);
        std::string options = "left over";
        EXPECT_FALSE(ReadOptionsDescriptor(name, options));
        EXPECT_TRUE(options.empty());
    }
    std::string none;
    EXPECT_FALSE(ReadOptionsDescriptor(nullptr, none));
    close(open);
    // A descriptor that is not open.
    std::string options;
    EXPECT_FALSE(ReadOptionsDescriptor(std::to_string(open).c_str(), options));
}

TEST(OptionsDescriptor, RefusesMoreThanTheLimit) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A writer of its own, as the pipe holds less than the limit.
    const pid_t writer = fork();
    if (writer == 0) {
        close(fds[0]);
        const std::string chunk(65536, 'x');
        for (std::size_t sent = 0; sent <= kOptionsDescriptorLimit; sent += chunk.size())
            if (write(fds[1], chunk.data(), chunk.size()) < 0)
                _exit(0);
        _exit(0);
    }
    close(fds[1]);
    std::string options;
    EXPECT_FALSE(ReadOptionsDescriptor(std::to_string(fds[0]).c_str(), options));
    EXPECT_TRUE(options.empty());
    int status = 0;
    waitpid(writer, &status, 0);
}

TEST(SecretOptions, PasswordsAndPasscodesAreLeftOut) {
    struct Case {
        const char *options;
        const char *expected;
    };
    const Case cases[] = {
        // Unchanged, byte for byte, when there is nothing to leave out.
        {"Collate=true  orientation-requested=4", "Collate=true  orientation-requested=4"},
        {"", ""},
        {"job-password=4321 job-password-encryption=none QZColorMode=Black", "QZColorMode=Black"},
        {"com.qz.PrintTypePasswordTicketKey=abc media=A4 "
         "com.qz.JBAUserPasswordTextEditTicket=x job-account-id=sales",
         "job-account-id=sales media=A4"}, // (libcups keeps options in name order)
        {"QZPasscodeHint=1 title='two words'", "title=\"two words\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(WithoutSecretOptions(c.options), c.expected);
    }
}

#ifdef QZ_FILTER_PROGRAM

// The program with its options on a pipe: they are applied, and the conversion filter (a
// script of the test that records its options) never sees the passcode.
TEST(OptionsDescriptorProgram, OptionsFromThePipeAndNoneOnTheConversionCommandLine) {
    TempFolder dir;
    std::filesystem::create_directories(dir / "mime");
    std::filesystem::create_directories(dir / "filter");
    writeFile(dir / "mime/t.convs", "application/pdf application/vnd.cups-pdf 10 recordargs\n");
    writeFile(dir / "filter/recordargs",
              "#!/bin/sh\nprintf '%s' \"$5\" > \"" + (dir / "conversion-options") +
                  "\"\nexec cat \"$6\"\n",
              true);
    writePdf(dir / "in.pdf", {kA4});
    const int optionsFd = PipeWith("job-password=24680 QZColorMode=Black");

    const std::string out = dir / "out.prn";
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen(out.c_str(), "wb", stdout) == nullptr ||
            std::freopen((out + ".log").c_str(), "wb", stderr) == nullptr || dup2(optionsFd, 3) < 0)
            _exit(127);
        setenv("PPD", (std::string(QZ_SOURCE_DIR) + "/resources/ppd/qz-office-c30.ppd").c_str(), 1);
        setenv("TMPDIR", dir.path().c_str(), 1);
        setenv("CUPS_DATADIR", dir.path().c_str(), 1);
        setenv("CUPS_SERVERROOT", (dir / "etc").c_str(), 1);
        setenv("CUPS_SERVERBIN", dir.path().c_str(), 1);
        setenv("CONTENT_TYPE", "application/pdf", 1);
        setenv(kOptionsDescriptorVariable, "3", 1);
        execl(QZ_FILTER_PROGRAM, QZ_FILTER_PROGRAM, "7", "alice", "Report", "1", "",
              (dir / "in.pdf").c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(optionsFd);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(out + ".log");

    const std::string stream = readFile(out);
    EXPECT_NE(stream.find("<JobPassword>24680</JobPassword>"), std::string::npos);
    EXPECT_NE(stream.find("MonochromeGrayscale"), std::string::npos);
    EXPECT_EQ(readFile(dir / "conversion-options"), "QZColorMode=Black");
}

#endif

} // namespace
