// The Print Type pane's tickets through the real filter program: the pane prints in the host,
// the host's marked choices and ticket keys become the CUPS option string, and the filter runs
// with the same PPD.
#include "account_fixture.h"

#include <document_fixture.h>
#include <job_options.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <regex>
#include <sstream>

extern char **environ;

namespace qz::account::test {
namespace {

constexpr const char *kPrintTypeReference =
    "com.tamsolin.qd.jt.printsettings.pdf.jp.PrintTypeReference";
constexpr const char *kUserNameReference =
    "com.tamsolin.qd.jt.printsettings.pdf.jp.PrintTypeUserNameReference";

class ThroughTheFilter : public AccountEnvironment {
  protected:
    // Lets the Print Type pane print in a dialog for the PPD, after `prepare` saw the dialog.
    std::string PaneOptions(const std::filesystem::path &ppd,
                            const std::function<void(host::PrintDialog &)> &prepare) {
        auto dialog = OpenDialog(ppd);
        if (!dialog)
            return {};
        prepare(*dialog);
        platform::PDEPanel *pane = PrintTypePane(*dialog);
        EXPECT_NE(pane, nullptr);
        if (pane == nullptr)
            return {};
        EXPECT_TRUE(pane->shouldPrint());
        return host::JobOptionString(dialog->host().ppdFile(), *dialog->host().printSettings());
    }

    // The filter's job stream for a one-page PDF; exit status 0 expected.
    std::string RunFilter(const std::filesystem::path &ppd, const std::string &title,
                          const std::string &options) {
        const std::filesystem::path input = root_ / "input.pdf";
        qztest::writePdf(input.string(), {qztest::kA4});
        const std::filesystem::path spool = root_ / "spool";
        std::filesystem::create_directories(spool);
        std::ofstream(root_ / "keys.conf", std::ios::app)
            << "jobcopy-marker = " << (root_ / "no-job-copy").string() << "\n";
        std::vector<std::string> env;
        for (char **e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "PPD" && name != "TMPDIR")
                env.push_back(entry);
        }
        env.push_back("PPD=" + ppd.string());
        env.push_back("TMPDIR=" + spool.string());
        const std::vector<std::string> args = {"QZACMMCFilter", "42",          "taro", title, "1",
                                               options,         input.string()};
        std::vector<char *> argv, envp;
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto &e : env)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        const std::filesystem::path out = root_ / "stream";
        const int fd = open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
        const int err =
            open((root_ / "stderr").c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fd, 1);
        posix_spawn_file_actions_adddup2(&actions, err, 2);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, QZ_FILTER_PROGRAM, &actions, nullptr, argv.data(), envp.data()),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        close(fd);
        close(err);
        int status = -1;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::stringstream text;
        text << std::ifstream(out, std::ios::binary).rdbuf();
        return text.str();
    }

    // The value of a PJL job attribute line, or none.
    static std::optional<std::string> JobAttribute(const std::string &stream,
                                                   const std::string &name) {
        const std::string start = "@PJL SET JOBATTR=\"@" + name + "=";
        const auto at = stream.find(start);
        if (at == std::string::npos)
            return std::nullopt;
        const auto end = stream.find("\"\r\n", at + start.size());
        const auto stop = end != std::string::npos ? end : stream.find('"', at + start.size());
        return stream.substr(at + start.size(), stop - at - start.size());
    }
};

TEST_F(ThroughTheFilter, ProductTypeTwoCutsTheDocumentNameToTwelveBytes) {
    const std::filesystem::path ppd = kSamplePPDs / "qz-account-c40j.ppd";
    const std::string options = PaneOptions(ppd, [](host::PrintDialog &) {});
    EXPECT_NE(options.find("PrintTypeProductTypeTicketKey=\"2\""), std::string::npos) << options;
    const std::string title = "Quarterly report for the regional office";
    ASSERT_EQ(title.size(), 40u);
    const std::string stream = RunFilter(ppd, title, options);
    const auto acna = JobAttribute(stream, "ACNA");
    ASSERT_TRUE(acna) << stream.substr(0, 2000);
    EXPECT_EQ(acna->size(), 12u);
    EXPECT_EQ(*acna, title.substr(0, 12));
}

TEST_F(ThroughTheFilter, RememberedSamplePrintWithAnApostropheInTheUserName) {
    const std::filesystem::path ppd = kSamplePPDs / "qz-account-c40.ppd";
    const std::string options = PaneOptions(ppd, [this](host::PrintDialog &dialog) {
        SetSetting(dialog, kPrintTypeReference, "3");
        SetSetting(dialog, std::string("Office_C40") + kUserNameReference, "O'Neil");
    });
    EXPECT_NE(options.find("/79/39/78/101/105/108"), std::string::npos) << options;
    const std::string stream = RunFilter(ppd, "Report", options);
    EXPECT_NE(stream.find("<ProofPrint>"), std::string::npos);
    EXPECT_NE(stream.find("RequestingUserName>O&apos;Neil<"), std::string::npos)
        << stream.substr(0, 4000);
    EXPECT_NE(stream.find("JobName>Report<"), std::string::npos);
}

TEST_F(ThroughTheFilter, NormalPrintingSendsNoJobNameOrUserName) {
    const std::filesystem::path ppd = kSamplePPDs / "qz-account-c40.ppd";
    const std::string options = PaneOptions(ppd, [this](host::PrintDialog &dialog) {
        SetSetting(dialog, std::string("Office_C40") + kUserNameReference, "Smith");
    });
    EXPECT_NE(options.find("PrintTypeTicketKey=\"1\""), std::string::npos) << options;
    const std::string stream = RunFilter(ppd, "Report", options);
    EXPECT_NE(stream.find("%PDF"), std::string::npos);
    EXPECT_EQ(stream.find("JobName"), std::string::npos);
    EXPECT_EQ(stream.find("RequestingUserName"), std::string::npos);
    EXPECT_EQ(stream.find("Smith"), std::string::npos);
}

} // namespace
} // namespace qz::account::test
