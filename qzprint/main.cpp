// qzprint [-P queue] [-U user] FILE...: the print dialog of the driver. Each file (or standard
// input for "-") becomes a job on the chosen CUPS queue, with the panes of the plug-in bundles.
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

void usage() {
    std::fprintf(stderr, "Usage: qzprint [-P queue] [-U user] FILE...\n"
                         "       qzprint [-P queue] [-U user] -      (print standard input)\n");
}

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
    QApplication app(argc, argv);
    QApplication::setApplicationName("qzprint");
    QApplication::setApplicationDisplayName("qzprint");
    // The dialog in the user's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), with Qt's own
    // texts of the standard buttons and boxes.
    (void)qz::qzprint::InstallTranslations(QLocale::system());

    qz::qzprint::PrintWindowSetup setup;
    std::filesystem::path standardInput;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        if ((arg == "-P" || arg == "-U") && i + 1 < args.size()) {
            const std::string value = args[++i].toStdString();
            if (arg == "-P")
                setup.queue = value;
            else
                cupsSetUser(value.c_str());
        } else if (arg.startsWith("-P") && arg.size() > 2) {
            setup.queue = arg.mid(2).toStdString();
        } else if (arg.startsWith("-U") && arg.size() > 2) {
            cupsSetUser(arg.mid(2).toUtf8().constData());
        } else if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        } else if (arg == "-") {
            if (!standardInput.empty()) {
                std::fprintf(stderr, "qzprint: standard input can be printed only once\n");
                return 1;
            }
            if (!saveStandardInput(standardInput)) {
                std::fprintf(stderr, "qzprint: cannot read standard input: %s\n",
                             std::strerror(errno));
                return 1;
            }
            setup.documents.push_back({standardInput, "(stdin)"});
        } else if (arg.startsWith('-')) {
            std::fprintf(stderr, "qzprint: unknown option %s\n", qPrintable(arg));
            usage();
            return 1;
        } else {
            const std::filesystem::path file(arg.toStdString());
            setup.documents.push_back({file, file.filename().string()});
        }
    }
    if (setup.documents.empty()) {
        usage();
        return 1;
    }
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
            QObject::connect(
                &window, &qz::qzprint::PrintWindow::printed, &window,
                [&window](const QList<int> &jobs) {
                    for (const int job : jobs)
                        std::printf("request id is %s-%d\n", qPrintable(window.currentQueue()),
                                    job);
                    std::fflush(stdout);
                    QStringList ids;
                    for (const int job : jobs)
                        ids << QStringLiteral("%1-%2").arg(window.currentQueue()).arg(job);
                    QMessageBox::information(
                        &window, QCoreApplication::translate("qzprint", "Printed"),
                        QCoreApplication::translate("qzprint", "Sent to %1 as job %2.")
                            .arg(window.currentQueue(), ids.join(", ")));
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
