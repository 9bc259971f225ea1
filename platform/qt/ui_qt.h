// The Qt 6 Widgets backend of the UI toolkit: every widget class is its Qt counterpart (View =
// QWidget, Window = QDialog, GroupBox = QGroupBox, Button = QPushButton, CheckBox = QCheckBox,
// RadioButton = QRadioButton, PopUpButton = QComboBox, TextField = QLineEdit with a QValidator
// that asks the edit filter, Label = QLabel, Stepper = QSpinBox, DatePicker = QDateTimeEdit).
// The tag is the dynamic property "tag", the name the objectName; the action is connected to the
// signal a user's act emits, never to one a program's change emits.
//
// Frames stay in the toolkit's coordinates (origin at the parent's bottom-left, y upward); the
// Qt geometry is derived from them with the parent's height, and again whenever that changes.
//
// A QApplication must exist before the toolkit is made and outlive it; the toolkit must outlive
// the widgets it made. Everything runs on the GUI thread.
#pragma once

#include "ui_toolkit.h"

#include <memory>

class QWidget;

namespace qz::platform::ui {

class QZ_PLATFORM_API QtToolkit final : public Toolkit {
  public:
    QtToolkit();
    ~QtToolkit() override;

    [[nodiscard]] std::unique_ptr<Widget> makeWidget(WidgetKind kind, Rect frame) override;
    // A QMessageBox over the active window; buttons keep the alert's order (see ui_qt.cpp).
    int runAlert(const Alert &alert) override;
    void beep() override;
    [[nodiscard]] Size measureText(std::string_view text) const override;
    [[nodiscard]] Widget *focusedWidget() const override;
    [[nodiscard]] Window *modalWindow() const override;
    void setTabOrder(Widget &first, Widget &second) override;
    [[nodiscard]] Widget *nextInTabOrder(const Widget &from) const override;

    // Beeps sounded through this toolkit (the system sound leaves no other trace).
    [[nodiscard]] int beepCount() const;

    // The Qt widget behind a widget of this backend (for instance to place a pane's view in a
    // dialog's layout; it stays owned by the toolkit widget), or none for another backend's.
    [[nodiscard]] static QWidget *qWidget(const Widget &widget);
    // The toolkit widget a Qt widget (or the nearest of its ancestors) stands for, or none.
    [[nodiscard]] static Widget *fromQWidget(const QWidget *widget);

    struct State;

  private:
    std::unique_ptr<State> state_;
};

} // namespace qz::platform::ui
