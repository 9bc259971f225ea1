// Pictures of the qzprint window as a user sees it, one per page of its pane list:
//   qzprint_screenshots OUT-DIR NAME FILE [QUEUE]
// writes OUT-DIR/NAME-printers.png (the printer pop-up open), NAME-general.png (the dialog's
// own page), NAME-pane<N>.png for every pane, NAME-summary.png and, when the printer takes a
// custom paper size, NAME-custom.png (its fields). One picture of the window in a state:
//   qzprint_screenshots OUT-DIR NAME --state STATE FILE [QUEUE]
// writes OUT-DIR/NAME.png: "open" as it opens (its notices), "preferences" (the printing
// preferences, FILE unused), "progress" (FILE being sent, then cancelled) or "secure" (after a
// secure print job was sent). Needs a scheduler with queues (CUPS_SERVER) and the bundles
// (QZ_PLUGIN_PATH); runs on the platform Qt is given.
#include "print_window.h"

#include <ui_qt.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

bool save(QWidget *widget, const QString &file) {
    QApplication::processEvents();
    const bool saved = widget->grab().save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

// The window in one state, as OUT-DIR/NAME.png.
bool stateShot(const QString &file, const QString &state, const char *document, const char *queue) {
    qz::qzprint::PrintWindowSetup setup;
    setup.preferences = state == "preferences";
    if (!setup.preferences) {
        const std::filesystem::path path(document);
        setup.documents.push_back({path, path.filename().string()});
    }
    if (queue)
        setup.queue = queue;
    setup.pluginPaths = qz::qzprint::PluginPathsFromEnvironment({});
    qz::qzprint::PrintWindow window(std::move(setup));
    window.show();
    QApplication::processEvents();
    auto *print = window.findChild<QPushButton *>("print");
    if (state == "progress") {
        // Pictured part-way, then stopped: nothing is printed.
        bool saved = false;
        QObject::connect(
            &window, &qz::qzprint::PrintWindow::uploadProgress, [&](qint64 sent, qint64 total) {
                if (saved || sent * 3 < total)
                    return;
                saved = save(&window, file);
                QTest::mouseClick(window.findChild<QPushButton *>("cancel"), Qt::LeftButton);
            });
        QTest::mouseClick(print, Qt::LeftButton);
        return saved;
    }
    if (state == "secure") {
        window.printDialog()->host().printSettings()->set(std::string(qz::host::kTicketKeyPrefix) +
                                                              "PrintTypeTicketKey",
                                                          std::string("2"), false);
        QTest::mouseClick(print, Qt::LeftButton);
    }
    return save(&window, file);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT-DIR NAME FILE [QUEUE]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    (void)qz::qzprint::InstallTranslations(QLocale::system());
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    qz::platform::ui::QtToolkit kit;
    qz::platform::ui::setApplicationToolkit(&kit);
    int failures = 0;
    if (std::strcmp(argv[3], "--state") == 0) {
        if (argc < 6) {
            std::fprintf(stderr, "usage: %s OUT-DIR NAME --state STATE FILE [QUEUE]\n", argv[0]);
            failures = 1;
        } else if (!stateShot(out.filePath(name + ".png"), QString::fromLatin1(argv[4]), argv[5],
                              argc > 6 ? argv[6] : nullptr)) {
            failures = 1;
        }
    } else {
        qz::qzprint::PrintWindowSetup setup;
        const std::filesystem::path file(argv[3]);
        setup.documents.push_back({file, file.filename().string()});
        if (argc > 4)
            setup.queue = argv[4];
        setup.pluginPaths = qz::qzprint::PluginPathsFromEnvironment({});
        qz::qzprint::PrintWindow window(std::move(setup));
        window.show();
        QApplication::processEvents();

        // The printer pop-up open over the window.
        auto *printer = window.findChild<QComboBox *>("printer");
        printer->showPopup();
        QApplication::processEvents();
        QWidget *popup = printer->view()->window();
        QPixmap shot = window.grab();
        {
            QPainter painter(&shot);
            // Below the pop-up button, where a list that opens downwards lies.
            const QPoint at = printer->mapTo(&window, QPoint(0, printer->height()));
            painter.drawPixmap(at, popup->grab());
        }
        const QString printers = out.filePath(name + "-printers.png");
        std::printf("%s %s\n", shot.save(printers) ? "wrote" : "could not write",
                    qPrintable(printers));
        printer->hidePopup();

        auto *list = window.findChild<QListWidget *>("panes");
        for (int row = 0; row < list->count(); ++row) {
            list->setCurrentRow(row);
            const QString page = row == 0                   ? QStringLiteral("general")
                                 : row == list->count() - 1 ? QStringLiteral("summary")
                                                            : QStringLiteral("pane%1").arg(row);
            if (!save(&window, out.filePath(name + "-" + page + ".png")))
                ++failures;
        }

        // The custom paper size fields, when the printer takes one.
        auto *paperSize = window.findChild<QComboBox *>("paperSize");
        if (const int custom = paperSize->findData(QStringLiteral("Custom")); custom >= 0) {
            list->setCurrentRow(0);
            paperSize->setCurrentIndex(custom);
            emit paperSize->activated(custom);
            if (!save(&window, out.filePath(name + "-custom.png")))
                ++failures;
        }
    }
    qz::platform::ui::setApplicationToolkit(nullptr);
    return failures == 0 ? 0 : 1;
}
