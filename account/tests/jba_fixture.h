// Shared set-up of the accounting pane and sheet tests: PPD lines for the accounting settings,
// a restored dialog with its pane and widgets, the preference store of the system version, and
// the real filter program run on the job the dialog describes.
#pragma once

#include "account_fixture.h"

#include <document_fixture.h>
#include <filter_program.h>
#include <job_options.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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
        const std::vector<std::string> args = {
            "QZACMMCFilter",
            "7",
            "taro",
            "Report",
            "1",
            host::JobOptionString(dialog.host().ppdFile(), *dialog.host().printSettings()),
            (dir / "job.pdf").string()};
        EXPECT_EQ(qztest::RunFilter(QZ_FILTER_PROGRAM, args, {"PPD", "TMPDIR"},
                                    {"PPD=" + ppd_.string(), "TMPDIR=" + (dir / "spool").string()},
                                    dir / "job.out", dir / "job.err"),
                  0);
        std::ifstream in(dir / "job.out", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path ppd_;
};

} // namespace qz::account::test
