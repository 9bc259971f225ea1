// qzprint [-P queue] [-U user] FILE...: the print dialog of the driver. Each file (or standard
// input for "-") becomes a job on the chosen CUPS queue, with the panes of the plug-in bundles.
// qzprint --preferences [-P queue]: the same window saves the user's defaults of the queue.
#include "command_line.h"
#include "print_window.h"

#include <ui_qt.h>

#include <cups/cups.h>

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace {

// Standard input into a private temporary file, so that it can be counted and sent again.
bool saveStandardInput(std::filesystem::path &file) {
    char name[1024];
    const int fd = cupsTempFd(name, sizeof name);
    if (fd < 0)
        return false;
    file = name;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(fd, buffer + done, static_cast<std::size_t>(n - done));
            if (w <= 0) {
                close(fd);
                return false;
            }
            done += w;
        }
    close(fd);
    return n == 0;
}

} // namespace

int main(int argc, char **argv) {
    qz::qzprint::CommandLine line;
    if (const int exit = qz::qzprint::ParseCommandLine(argc, argv, line, stdout, stderr); exit != 0)
        return exit < 0 ? 0 : exit;
    if (!line.user.empty())
        cupsSetUser(line.user.c_str());
    qz::qzprint::PrintWindowSetup &setup = line.setup;
    std::filesystem::path standardInput;
    if (line.standardInput) {
        if (!saveStandardInput(standardInput)) {
            std::fprintf(stderr, "qzprint: cannot read standard input: %s\n", std::strerror(errno));
            if (!standardInput.empty())
                std::filesystem::remove(standardInput);
            return 1;
        }
        for (auto &document : setup.documents)
            if (document.file.empty())
                document.file = standardInput;
    }

    // Qt's own options stay with the environment (QT_QPA_PLATFORM and the like).
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName("qzprint");
    QApplication::setApplicationDisplayName("qzprint");
    QApplication::setApplicationVersion(QString::fromLatin1(qz::qzprint::kVersion));
    // The dialog in the user's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), with Qt's own
    // texts of the standard buttons and boxes.
    (void)qz::qzprint::InstallTranslations(QLocale::system());

    int status = 0;
    for (const auto &document : setup.documents) {
        std::string error;
        if (!qz::qzprint::CheckDocument(document.file, error)) {
            std::fprintf(stderr, "qzprint: %s\n",
                         document.file == standardInput ? "standard input is empty"
                                                        : error.c_str());
            status = 1;
        }
    }
    if (status == 0) {
        setup.pluginPaths = qz::qzprint::PluginPathsFromEnvironment(QZ_INSTALLED_PLUGIN_DIR);
        qz::platform::ui::QtToolkit kit;
        qz::platform::ui::setApplicationToolkit(&kit);
        {
            qz::qzprint::PrintWindow window(std::move(setup));
            QObject::connect(&window, &qz::qzprint::PrintWindow::printed, &window,
                             [&window](const QList<int> &jobs) {
                                 for (const int job : jobs)
                                     std::printf("request id is %s-%d\n",
                                                 qPrintable(window.currentQueue()), job);
                                 std::fflush(stdout);
                                 QMessageBox::information(
                                     &window, QCoreApplication::translate("qzprint", "Printed"),
                                     window.statusText());
                                 window.accept();
                             });
            status = window.exec() == QDialog::Accepted ? 0 : 1;
        }
        qz::platform::ui::setApplicationToolkit(nullptr);
    }
    if (!standardInput.empty())
        std::filesystem::remove(standardInput);
    return status;
}
