// Shared set-up of the accounting pane and sheet tests: PPD lines for the accounting settings,
// a restored dialog with its pane and widgets, the preference store of the system version, and
// the real filter program run on the job the dialog describes.
#pragma once

#include "account_fixture.h"

#include <document_fixture.h>
#include <job_options.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char **environ;

namespace qz::account::test {

// An accounting settings line, `extra` lines, and a QZSelectID option whose default is
// `defaultChoice` (none when empty); `lastChoice` is the fourth choice's keyword.
inline std::string AccountingLines(std::string_view settings, std::string_view defaultChoice,
                                   std::string_view extra = "",
                                   std::string_view lastChoice = "None") {
    std::string lines = "*QZXAccountingSettings: \"" + std::string(settings) + "\"\n";
    lines += extra;
    if (defaultChoice.empty())
        return lines;
    lines += "*OpenUI *QZSelectID/Select ID: PickOne\n"
             "*OrderDependency: 30 AnySetup *QZSelectID\n"
             "*DefaultQZSelectID: " +
             std::string(defaultChoice) +
             "\n"
             "*QZSelectID UserID_AccountID/User and Account: \"\"\n"
             "*QZSelectID UserID/User: \"\"\n"
             "*QZSelectID AccountID/Account: \"\"\n"
             "*QZSelectID " +
             std::string(lastChoice) + "/Nothing: \"\"\n*CloseUI: *QZSelectID\n";
    return lines;
}

class JBADialogEnvironment : public AdministratorEnvironment {
  protected:
    // Before 10.7 the store is the preference files; from 10.7 the job's print settings.
    static void SetBeforeLion(bool before) {
        platform::setSystemReleaseText(before ? "10.8.0" : "");
    }

    // A dialog on a PPD of the lines whose accounting pane has been restored (built); the
    // settings, when given, are the job's before that.
    std::unique_ptr<host::PrintDialog> Open(std::string_view lines,
                                            const platform::PrintSettings *settings = nullptr) {
        ppd_ = WritePPD("jba", lines);
        auto dialog = OpenDialog(ppd_);
        if (!dialog || dialog->panels().empty())
            return nullptr;
        if (settings != nullptr)
            *dialog->host().printSettings() = *settings;
        EXPECT_EQ(Pane(*dialog).panelKind(), "com.tamsolin.qd.pdf15.qz.pde.AccountKind");
        EXPECT_TRUE(Pane(*dialog).restoreValuesAndReturnError());
        return dialog;
    }
    static platform::PDEPanel &Pane(host::PrintDialog &dialog) { return *dialog.panels()[0]; }
    template <class T> static T *PaneWidget(host::PrintDialog &dialog, int tag) {
        platform::ui::View *view = Pane(dialog).panelView();
        return view ? platform::ui::widget_cast<T>(view->findByTag(tag)) : nullptr;
    }

    // The real filter program's output for the job the dialog's settings describe (a one-page
    // document, the last PPD written by Open).
    std::string Filter(host::PrintDialog &dialog) {
        const std::filesystem::path dir = root_ / "job";
        std::filesystem::create_directories(dir / "spool");
        qztest::writePdf((dir / "job.pdf").string(), {qztest::kA4});
        std::vector<std::string> env;
        for (char **e = environ; *e != nullptr; ++e) {
            const std::string_view entry = *e;
            if (!entry.starts_with("PPD=") && !entry.starts_with("TMPDIR="))
                env.emplace_back(entry);
        }
        env.push_back("PPD=" + ppd_.string());
        env.push_back("TMPDIR=" + (dir / "spool").string());
        const std::vector<std::string> args = {
            "QZACMMCFilter",
            "7",
            "taro",
            "Report",
            "1",
            host::JobOptionString(dialog.host().ppdFile(), *dialog.host().printSettings()),
            (dir / "job.pdf").string()};
        std::vector<char *> argv, envp;
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto &e : env)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, (dir / "job.out").c_str(),
                                         O_CREAT | O_TRUNC | O_WRONLY, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (dir / "job.err").c_str(),
                                         O_CREAT | O_TRUNC | O_WRONLY, 0600);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, QZ_FILTER_PROGRAM, &actions, nullptr, argv.data(), envp.data()),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream in(dir / "job.out", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path ppd_;
};

} // namespace qz::account::test
