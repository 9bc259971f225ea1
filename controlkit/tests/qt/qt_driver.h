// Acts as the user on the Qt backend with real Qt events (QTest mouse clicks and keystrokes,
// the clipboard for a paste). Modal runs and alerts are answered by a queued driver that looks
// at QApplication::activeModalWidget() from a timer; a watchdog ends every run and fails the
// test when a step finds no window to act in, so a wrong script never hangs.
#pragma once

#include "demo_pane_life.h"

#include <ui_qt.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>

namespace qz::controlkit {
namespace {

class QtDriver final : public PaneDriver {
  public:
    // How long one step may wait for its window.
    static constexpr int kWatchdogMs = 20000;
    static constexpr int kDriverFailed = -1001;

    explicit QtDriver(int watchdogMs = kWatchdogMs) {
        watchdog_.setSingleShot(true);
        watchdog_.setInterval(watchdogMs);
        QObject::connect(&watchdog_, &QTimer::timeout, &context_, [this] { giveUp(); });
    }

    ui::Toolkit &toolkit() override { return kit; }

    void show(ui::View &view) override {
        QWidget *widget = ui::QtToolkit::qWidget(view);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
    }

    bool click(ui::Button &button) override {
        QWidget *widget = reachable(button);
        if (widget == nullptr)
            return false;
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        return true;
    }

    bool typeText(ui::TextField &field, std::string_view text) override {
        QLineEdit *edit = editable(field);
        if (edit == nullptr)
            return false;
        QTest::keyClick(edit, Qt::Key_End);
        const QString expected = edit->text() + QString::fromUtf8(text.data(), text.size());
        QTest::keyClicks(edit, QString::fromUtf8(text.data(), text.size()));
        return edit->text() == expected;
    }

    bool replaceText(ui::TextField &field, std::string_view text) override {
        QLineEdit *edit = editable(field);
        if (edit == nullptr)
            return false;
        const QString pasted = QString::fromUtf8(text.data(), text.size());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        if (pasted.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Delete);
        } else {
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        }
        return edit->text() == pasted;
    }

    bool stepUp(ui::Stepper &stepper) override { return step(stepper, Qt::Key_Up); }
    bool stepDown(ui::Stepper &stepper) override { return step(stepper, Qt::Key_Down); }

    void enqueue(std::string_view label, std::function<void()> step) override {
        script_.push_back(Step{std::string(label), std::move(step), -1});
        arm();
    }
    void enqueueAlertAnswer(int button) override {
        script_.push_back(Step{"alert answer " + std::to_string(button), {}, button});
        arm();
    }
    std::size_t pendingSteps() const override { return script_.size(); }
    int beepCount() const override { return kit.beepCount(); }
    std::vector<ui::Alert> alerts() const override { return alerts_; }

    // Saved as <name>.png into $QZ_SCREENSHOT_DIR when it is set.
    void picture(ui::Widget &widget, std::string_view name) override {
        const QByteArray dir = qgetenv("QZ_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        const QPixmap pixmap = ui::QtToolkit::qWidget(widget)->grab();
        const QString file = QDir(QString::fromUtf8(dir))
                                 .filePath(QString::fromUtf8(name.data(), name.size()) + ".png");
        EXPECT_TRUE(pixmap.save(file)) << file.toStdString();
    }

    ui::QtToolkit kit;

  private:
    struct Step {
        std::string label;
        std::function<void()> action;
        int alertAnswer; // -1 for an action
    };

    // Enabled and shown on screen, as a real event needs.
    static QWidget *reachable(ui::Widget &widget) {
        QWidget *q = ui::QtToolkit::qWidget(widget);
        return q != nullptr && q->isEnabled() && q->isVisible() ? q : nullptr;
    }
    static QLineEdit *editable(ui::TextField &field) {
        auto *edit = qobject_cast<QLineEdit *>(reachable(field));
        if (edit == nullptr || edit->isReadOnly())
            return nullptr;
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center()); // takes the focus
        return edit;
    }
    static bool step(ui::Stepper &stepper, Qt::Key key) {
        QWidget *box = reachable(stepper);
        if (box == nullptr)
            return false;
        QTest::keyClick(box, key);
        return true;
    }

    void arm() {
        if (!watchdog_.isActive())
            watchdog_.start();
        if (!polling_) {
            polling_ = true;
            QTimer::singleShot(0, &context_, [this] { poll(); });
        }
    }

    // Runs the next step when its window is the innermost modal one. A step runs inside the
    // window's run, and not while an earlier step is still running in that same window (its
    // alert may just have closed); an answer runs inside the alert's run.
    void poll() {
        if (script_.empty()) {
            polling_ = false;
            watchdog_.stop();
            return;
        }
        QTimer::singleShot(5, &context_, [this] { poll(); }); // also while this step runs
        QWidget *modal = QApplication::activeModalWidget();
        if (script_.front().alertAnswer >= 0) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                answer(*box);
            return;
        }
        auto *window = ui::widget_cast<ui::Window>(ui::QtToolkit::fromQWidget(modal));
        if (window == nullptr || !window->isRunningModal() ||
            (!busy_.empty() && busy_.back() == window))
            return;
        Step step = std::move(script_.front());
        script_.pop_front();
        watchdog_.start();
        busy_.push_back(window);
        step.action();
        busy_.pop_back();
    }

    void answer(QMessageBox &box) {
        const int wanted = script_.front().alertAnswer;
        script_.pop_front();
        watchdog_.start();
        ui::Alert shown{box.text().toStdString(), box.informativeText().toStdString(), {}, {}};
        QPushButton *press = nullptr;
        for (int i = 0;; ++i) {
            QPushButton *button = nullptr;
            for (QAbstractButton *b : box.buttons()) {
                if (b->property("alertButton").toInt() == i && b->property("alertButton").isValid())
                    button = qobject_cast<QPushButton *>(b);
            }
            if (button == nullptr)
                break;
            shown.buttons.push_back(button->text().toStdString());
            if (i == wanted)
                press = button;
        }
        alerts_.push_back(shown);
        picture(box, "alert-" + std::to_string(alerts_.size()));
        if (press == nullptr) {
            ADD_FAILURE() << "alert \"" << shown.informativeText << "\" has no button " << wanted;
            giveUp();
            return;
        }
        QTest::mouseClick(press, Qt::LeftButton, {}, press->rect().center());
    }

    void picture(QWidget &widget, const std::string &name) {
        const QByteArray dir = qgetenv("QZ_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            widget.grab().save(
                QDir(QString::fromUtf8(dir)).filePath(QString::fromStdString(name) + ".png"));
    }

    // The watchdog: fail with what was awaited and what is shown, then end every run.
    void giveUp() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!script_.empty()) {
            ADD_FAILURE() << "the driver found no window for step \"" << script_.front().label
                          << "\"; innermost modal widget: "
                          << (modal == nullptr
                                  ? std::string("none")
                                  : std::string(modal->metaObject()->className()) + " \"" +
                                        modal->windowTitle().toStdString() + "\"");
        }
        script_.clear();
        for (int guard = 0; guard < 32; ++guard) {
            modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                break;
            if (auto *window = ui::widget_cast<ui::Window>(ui::QtToolkit::fromQWidget(modal)))
                window->stopModal(kDriverFailed);
            else if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->done(kDriverFailed);
            else
                modal->hide();
        }
    }

    QObject context_;
    QTimer watchdog_;
    std::deque<Step> script_;
    std::vector<ui::Window *> busy_;
    std::vector<ui::Alert> alerts_;
    bool polling_ = false;
};

} // namespace
} // namespace qz::controlkit
