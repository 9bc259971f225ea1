// Smoke run on a real X server (Xvfb): a window of the Qt backend is shown, grabbed with
// QWidget::grab and checked to hold a drawing (more than one colour). Exit status 0 on success.
#include <ui_qt.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace ui = qz::platform::ui;

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "smoke: wants the X server platform, got %s\n",
                     qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    int failures = 0;
    {
        ui::QtToolkit kit;
        auto window = kit.make<ui::Window>({0, 0, 320, 120});
        window->setTitle("Smoke");
        auto &label = window->addChild(kit.make<ui::Label>({20, 70, 200, 20}));
        ui::widget_cast<ui::Label>(&label)->setText("部数 / Copies");
        label.sizeToFit();
        auto &button = window->addChild(kit.make<ui::Button>({200, 20, 100, 30}));
        ui::widget_cast<ui::Button>(&button)->setTitle("OK");
        window->setHidden(false);
        QWidget *shown = ui::QtToolkit::qWidget(*window);
        if (!QTest::qWaitForWindowExposed(shown)) {
            std::fprintf(stderr, "smoke: the window was never exposed\n");
            ++failures;
        }
        // Bottom-left frames: the button 20 above the bottom edge, the label 70 above it.
        const QRect placed = ui::QtToolkit::qWidget(button)->geometry();
        if (placed != QRect(200, 120 - 20 - 30, 100, 30)) {
            std::fprintf(stderr, "smoke: button placed at %d,%d %dx%d\n", placed.x(), placed.y(),
                         placed.width(), placed.height());
            ++failures;
        }
        const QImage image = shown->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                colours.insert(image.pixel(x, y));
        if (image.isNull() || colours.size() < 3) {
            std::fprintf(stderr, "smoke: the grab is blank (%lld colours)\n",
                         static_cast<long long>(colours.size()));
            ++failures;
        }
        if (argc > 1)
            image.save(QString::fromLocal8Bit(argv[1]));
        window->setHidden(true);
    }
    std::printf("smoke: %s\n", failures == 0 ? "ok" : "failed");
    return failures == 0 ? 0 : 1;
}
