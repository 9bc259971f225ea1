// The UI toolkit the panes are written against: widgets with an integer tag, enabling, hiding
// and a target-action callback; pop-up buttons, check boxes, radio buttons, text fields with an
// edit filter, labels, steppers, a date-time picker, group boxes, windows with a modal run,
// alerts and the system beep. A backend makes the widgets (`Toolkit`); the headless one keeps
// everything in memory (ui_headless.h), a Qt 6 Widgets one maps each call to its counterpart:
// tag = dynamic property "tag", action = signal connection, edit filter = QValidator,
// runModal/stopModal = QDialog::exec/done, runAlert = QMessageBox, beep = QApplication::beep,
// GroupBox::addChild = child widget of a QGroupBox.
//
// Two kinds of calls: the program's (setters; they never send the action, as a program change
// in the platform toolkit does not) and the user's (`click`, `userSelectItem`, `typeText`, ...;
// they run the same path a real event runs, refuse disabled or hidden widgets and send the
// action). Tests drive panes through the user's calls.
//
// Everything runs on the one UI thread; nested modal runs happen on it too.
#pragma once

#include "platform_export.h"

#include <fixed_text.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform::ui {

// A frame in its parent's coordinates, in points: the origin is the parent's bottom-left
// corner and y grows upward, so (x, y) is the widget's bottom-left corner; a top-level widget
// keeps the frame it is given. Backends whose origin is top-left (Qt) place a widget at
// top = parent height - (y + height) and read it back the same way; the `.ui` reader
// converts Designer's geometry likewise (ui_interface_file.h).
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size &, const Size &) = default;
};

// Calendar date and wall-clock time as a date-time picker shows it (local time, no zone).
struct DateTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const DateTime &, const DateTime &) = default;
};

enum class WidgetKind {
    View,
    Window,
    GroupBox,
    Button,
    CheckBox,
    RadioButton,
    PopUpButton,
    TextField,
    Label,
    Stepper,
    DatePicker,
};

// The text colours labels switch between (enabled and disabled look of a static text).
enum class TextColor { ControlText, LightGray };

enum class AlertStyle { Warning, Informational, Critical };

class Toolkit;
class View;
class Widget;
class TextField;

// Target-action: what a widget calls when the user acts on it; the sender is the widget.
using Action = std::function<void(Widget &sender)>;

class QZ_PLATFORM_API Widget {
  public:
    Widget(const Widget &) = delete;
    Widget &operator=(const Widget &) = delete;
    virtual ~Widget();

    [[nodiscard]] virtual WidgetKind kind() const = 0;
    // The backend that made the widget: the way to beep, alert or make more widgets.
    [[nodiscard]] virtual Toolkit &toolkit() const = 0;
    // The container holding the widget, or none for a top-level one.
    [[nodiscard]] virtual View *parent() const = 0;

    [[nodiscard]] virtual int tag() const = 0;
    virtual void setTag(int tag) = 0;
    [[nodiscard]] virtual std::string_view objectName() const = 0;
    virtual void setObjectName(std::string_view name) = 0;

    [[nodiscard]] virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    [[nodiscard]] virtual bool isHidden() const = 0;
    virtual void setHidden(bool hidden) = 0;
    // Neither hidden itself nor inside a hidden container.
    [[nodiscard]] bool isVisible() const;

    [[nodiscard]] virtual Rect frame() const = 0;
    virtual void setFrame(Rect frame) = 0;
    // Fits the frame's size to the widget's text (title, label or field text); origin kept.
    virtual void sizeToFit() = 0;

    virtual void setAction(Action action) = 0;
    [[nodiscard]] virtual bool hasAction() const = 0;

    // Makes the widget the keyboard focus.
    virtual void setFocus() = 0;
    [[nodiscard]] bool hasFocus() const;

  protected:
    Widget() = default;
};

// A plain container; windows and group boxes are containers too.
class QZ_PLATFORM_API View : public Widget {
  public:
    ~View() override;
    // Takes the widget as a child (a widget made at run time is added this way) and returns it.
    virtual Widget &addChild(std::unique_ptr<Widget> child) = 0;
    [[nodiscard]] virtual std::size_t childCount() const = 0;
    [[nodiscard]] virtual Widget &childAt(std::size_t index) const = 0;

    // Depth-first over the children, in order; the first match wins. Not the view itself.
    [[nodiscard]] Widget *findByTag(int tag) const;
    [[nodiscard]] Widget *findByName(std::string_view name) const;
};

class QZ_PLATFORM_API Window : public View {
  public:
    ~Window() override;
    [[nodiscard]] virtual std::string_view title() const = 0;
    virtual void setTitle(std::string_view title) = 0;

    // Shows the window modally and returns only after `stopModal`, with its code.
    virtual int runModal() = 0;
    // Ends the modal run with the code and closes the window.
    virtual void stopModal(int code) = 0;
    [[nodiscard]] virtual bool isRunningModal() const = 0;
};

class QZ_PLATFORM_API GroupBox : public View {
  public:
    ~GroupBox() override;
    [[nodiscard]] virtual std::string_view title() const = 0;
    virtual void setTitle(std::string_view title) = 0;
};

class QZ_PLATFORM_API Button : public Widget {
  public:
    ~Button() override;
    [[nodiscard]] virtual std::string_view title() const = 0;
    virtual void setTitle(std::string_view title) = 0;

    // The user clicks: false when the widget is disabled or not visible (nothing happens).
    // Check boxes toggle, radio buttons turn on; then the action is sent.
    virtual bool click() = 0;
};

// Check boxes and radio buttons: a button with a state, 0 (off) or 1 (on).
class QZ_PLATFORM_API ToggleButton : public Button {
  public:
    ~ToggleButton() override;
    [[nodiscard]] virtual int state() const = 0;
    virtual void setState(int state) = 0;
};

class QZ_PLATFORM_API CheckBox : public ToggleButton {
  public:
    ~CheckBox() override;
};

// Radio buttons are not grouped by the toolkit: the program decides which of them is on.
class QZ_PLATFORM_API RadioButton : public ToggleButton {
  public:
    ~RadioButton() override;
};

// A pop-up list. Items carry a title, a represented object (the keyword the program attaches)
// and an enabled flag; the enabled flags only count when automatic item enabling is off
// (while it is on every item is selectable).
class QZ_PLATFORM_API PopUpButton : public Widget {
  public:
    ~PopUpButton() override;
    virtual void removeAllItems() = 0;
    // Appends an item; the first item of an empty list becomes selected.
    virtual void addItem(std::string_view title) = 0;
    [[nodiscard]] virtual int itemCount() const = 0;
    [[nodiscard]] virtual std::string_view itemTitle(int index) const = 0;
    virtual void setItemTitle(int index, std::string_view title) = 0;
    [[nodiscard]] virtual std::string_view itemRepresentedObject(int index) const = 0;
    virtual void setItemRepresentedObject(int index, std::string_view object) = 0;
    [[nodiscard]] virtual bool isItemEnabled(int index) const = 0;
    virtual void setItemEnabled(int index, bool enabled) = 0;
    [[nodiscard]] virtual bool autoenablesItems() const = 0;
    virtual void setAutoenablesItems(bool on) = 0;

    // 0-based; -1 when nothing is selected.
    [[nodiscard]] virtual int selectedIndex() const = 0;
    // An index outside the list selects nothing.
    virtual void selectItem(int index) = 0;

    // The user picks an item: false (nothing changes) when the widget is inactive, the index
    // is outside the list, or the item is disabled while automatic enabling is off.
    virtual bool userSelectItem(int index) = 0;
};

// Edit filter of a text field (the formatter hook): asked for every edit with the whole text
// the field would show afterwards. A refused edit leaves the field as it was. The field does
// not beep by itself: a filter that wants the beep sounds it (field.toolkit().beep()).
class QZ_PLATFORM_API EditFilter {
  public:
    virtual ~EditFilter();
    // True to accept; on refusal may fill `error` with a description of why.
    [[nodiscard]] virtual bool isPartialStringValid(TextField &field, std::string_view proposed,
                                                    TextBuffer &error) = 0;
};

class QZ_PLATFORM_API TextField : public Widget {
  public:
    ~TextField() override;
    [[nodiscard]] virtual std::string_view text() const = 0;
    // The program's change: not filtered, no action.
    virtual void setText(std::string_view text) = 0;
    [[nodiscard]] virtual bool isEditable() const = 0;
    virtual void setEditable(bool editable) = 0;
    // A secure field shows a dot for each character; its text stays what was typed.
    [[nodiscard]] virtual bool isSecure() const { return false; }
    virtual void setSecure(bool) {}

    virtual void setEditFilter(std::shared_ptr<EditFilter> filter) = 0;
    [[nodiscard]] virtual EditFilter *editFilter() const = 0;
    // Description the filter gave for the last refused edit ("" after an accepted one).
    [[nodiscard]] virtual std::string_view lastEditError() const = 0;

    // The user types the text one character (UTF-8 sequence) at a time at the end of the
    // field, each keystroke one edit the filter may refuse. The field takes the focus first.
    // False when the field is inactive or not editable, or when any keystroke was refused.
    virtual bool typeText(std::string_view text) = 0;
    // The user selects everything and pastes the text: one edit.
    virtual bool replaceText(std::string_view text) = 0;
    // The user presses Return: the action is sent. False when the field is inactive.
    virtual bool commitEditing() = 0;
    // Called when the field had the keyboard focus and another widget takes it (not when the
    // field's window merely goes inactive behind an alert or a pop-up).
    virtual void setFocusLostAction(Action action) = 0;
};

class QZ_PLATFORM_API Label : public Widget {
  public:
    ~Label() override;
    [[nodiscard]] virtual std::string_view text() const = 0;
    virtual void setText(std::string_view text) = 0;
    [[nodiscard]] virtual TextColor textColor() const = 0;
    virtual void setTextColor(TextColor color) = 0;
};

// An integer stepper (up and down arrows) with a range; the program's values are clamped.
class QZ_PLATFORM_API Stepper : public Widget {
  public:
    ~Stepper() override;
    [[nodiscard]] virtual int minimum() const = 0;
    [[nodiscard]] virtual int maximum() const = 0;
    // A maximum below the minimum is raised to it.
    virtual void setRange(int minimum, int maximum) = 0;
    [[nodiscard]] virtual int value() const = 0;
    virtual void setValue(int value) = 0;

    // The user clicks an arrow: the value moves by one within the range (it stays at a bound)
    // and the action is sent on every click. False when the widget is inactive.
    virtual bool stepUp() = 0;
    virtual bool stepDown() = 0;
};

class QZ_PLATFORM_API DatePicker : public Widget {
  public:
    ~DatePicker() override;
    [[nodiscard]] virtual DateTime dateTime() const = 0;
    virtual void setDateTime(DateTime value) = 0;
    // The user sets the date and time; then the action is sent.
    virtual bool userSetDateTime(DateTime value) = 0;
};

struct Alert {
    std::string message;
    std::string informativeText;
    // Titles in order; an alert without buttons shows one "OK" button.
    std::vector<std::string> buttons;
    AlertStyle style = AlertStyle::Warning;
};

class QZ_PLATFORM_API Toolkit {
  public:
    Toolkit(const Toolkit &) = delete;
    Toolkit &operator=(const Toolkit &) = delete;
    virtual ~Toolkit();

    // A new top-level widget of the kind; the caller owns it until it is added to a container.
    [[nodiscard]] virtual std::unique_ptr<Widget> makeWidget(WidgetKind kind, Rect frame) = 0;
    template <class T> [[nodiscard]] std::unique_ptr<T> make(Rect frame);

    // Runs the alert modally; answers the 0-based position of the button that ended it.
    virtual int runAlert(const Alert &alert) = 0;
    // The system alert sound.
    virtual void beep() = 0;

    // Size of one line of the text in the widgets' font.
    [[nodiscard]] virtual Size measureText(std::string_view text) const = 0;

    // The keyboard focus, or none.
    [[nodiscard]] virtual Widget *focusedWidget() const = 0;
    // The innermost window running modally, or none (how scripts reach a sheet's widgets).
    [[nodiscard]] virtual Window *modalWindow() const = 0;

    // Keyboard order: Tab from `first` goes to `second`, which leaves its old place in its
    // window's order (as QWidget::setTabOrder; both in one window, else nothing changes).
    // A window's order starts as its widgets' document order.
    virtual void setTabOrder(Widget &first, Widget &second) = 0;
    // Where Tab moves the focus from `from`: the next widget in its window's order that takes
    // the focus from the keyboard (buttons, boxes, radios, lists, fields, steppers, date
    // pickers), is enabled and is shown; wraps round; none when no other widget qualifies.
    [[nodiscard]] virtual Widget *nextInTabOrder(const Widget &from) const = 0;

  protected:
    Toolkit() = default;
};

// The process-wide toolkit panes build their interface files with, even when the dialog prints
// without showing them: the one set by the program (Qt in the dialog, a test's headless one),
// else a headless toolkit made on first use and never destroyed. Setting none goes back to that.
QZ_PLATFORM_API void setApplicationToolkit(Toolkit *toolkit);
[[nodiscard]] QZ_PLATFORM_API Toolkit &applicationToolkit();

// Kind of each widget class, for `Toolkit::make` and `widget_cast`.
template <class T> inline constexpr WidgetKind kKindOf = WidgetKind::View;
template <> inline constexpr WidgetKind kKindOf<Window> = WidgetKind::Window;
template <> inline constexpr WidgetKind kKindOf<GroupBox> = WidgetKind::GroupBox;
template <> inline constexpr WidgetKind kKindOf<Button> = WidgetKind::Button;
template <> inline constexpr WidgetKind kKindOf<CheckBox> = WidgetKind::CheckBox;
template <> inline constexpr WidgetKind kKindOf<RadioButton> = WidgetKind::RadioButton;
template <> inline constexpr WidgetKind kKindOf<PopUpButton> = WidgetKind::PopUpButton;
template <> inline constexpr WidgetKind kKindOf<TextField> = WidgetKind::TextField;
template <> inline constexpr WidgetKind kKindOf<Label> = WidgetKind::Label;
template <> inline constexpr WidgetKind kKindOf<Stepper> = WidgetKind::Stepper;
template <> inline constexpr WidgetKind kKindOf<DatePicker> = WidgetKind::DatePicker;

// The widget as the given class, or none when it is not one (qobject_cast in Qt).
template <class T> [[nodiscard]] T *widget_cast(Widget *widget) {
    return dynamic_cast<T *>(widget);
}

template <class T> std::unique_ptr<T> Toolkit::make(Rect frame) {
    std::unique_ptr<Widget> widget = makeWidget(kKindOf<T>, frame);
    T *typed = widget_cast<T>(widget.get());
    if (typed == nullptr)
        return nullptr;
    widget.release();
    return std::unique_ptr<T>(typed);
}

} // namespace qz::platform::ui
