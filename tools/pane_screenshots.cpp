// Pictures of a plug-in bundle's panes and their sheets, as the Qt backend draws them:
//   qz_pane_screenshots OUT-DIR NAME BUNDLE-FOLDER [PPD [QUEUE]]
// writes OUT-DIR/NAME.png (NAME-2.png, ... for further panes) and OUT-DIR/NAME-<sheet>.png for
// every window the panes made. Runs on the platform Qt is given (offscreen in the scripts).
#include "ui_qt.h"

#include <dialog_host.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <string>

namespace ui = qz::platform::ui;

namespace {

bool save(QWidget *widget, const QString &file) {
    widget->ensurePolished();
    const bool wasHidden = widget->isHidden();
    if (wasHidden && widget->isWindow())
        widget->show();
    const bool saved = widget->grab().save(file);
    if (wasHidden && widget->isWindow())
        widget->hide();
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT-DIR NAME BUNDLE-FOLDER [PPD [QUEUE]]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    ui::QtToolkit kit;
    ui::setApplicationToolkit(&kit);
    int failures = 0;
    {
        std::string error;
        auto host = qz::host::PrintDialogHost::create(argc > 5 ? argv[5] : "Screenshots",
                                                      argc > 4 ? argv[4] : "", error);
        if (!host) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        qz::host::PrintDialog dialog(std::move(host));
        if (!dialog.addBundle(argv[3], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        if (dialog.offerPanels() == 0) {
            std::fprintf(stderr, "%s offers no pane\n", argv[3]);
            return 1;
        }
        int index = 0;
        for (auto &panel : dialog.panels()) {
            // As the dialog opens a pane: its values first (the first restore builds it).
            (void)panel->restoreValuesAndReturnError();
            panel->willShow();
            ui::View *view = panel->panelView();
            ++index;
            const QString file = index == 1 ? name : name + "-" + QString::number(index);
            if (view == nullptr ||
                !save(ui::QtToolkit::qWidget(*view), out.filePath(file + ".png")))
                ++failures;
        }
        // The sheets: every window of this toolkit, by its object name.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *window = ui::widget_cast<ui::Window>(ui::QtToolkit::fromQWidget(top));
            if (window == nullptr)
                continue;
            const QString sheet = QString::fromUtf8(
                window->objectName().data(), static_cast<qsizetype>(window->objectName().size()));
            if (!save(top, out.filePath(name + "-" + sheet + ".png")))
                ++failures;
        }
    }
    ui::setApplicationToolkit(nullptr);
    return failures == 0 ? 0 : 1;
}
