// Qt widgets behind the toolkit interface. Each toolkit widget owns its Qt widget; a container
// owns its children, so the Qt parent never deletes a child before its toolkit widget does.
#include "ui_qt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QValidator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qz::platform::ui {

struct QtToolkit::State {
    explicit State(QtToolkit &owner) : toolkit(owner) {}
    QtToolkit &toolkit;
    int beeps = 0;
    // Windows whose modal run is on the stack, innermost last.
    std::vector<Window *> modalStack;
};

namespace {

using State = QtToolkit::State;

// The Qt property that leads from a Qt widget back to its toolkit widget.
constexpr const char *kWidgetProperty = "qzWidget";

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string utf8(const QString &text) {
    return text.toStdString();
}

// Lets a container attach a child it takes, and re-place it when the container's height changes.
class QtNode {
  public:
    virtual void attach(View *parent, QWidget *parentWidget) = 0;
    virtual void place() = 0;
    [[nodiscard]] virtual QWidget *widget() const = 0;

  protected:
    ~QtNode() = default;
};

template <class Interface, class Q> class QtBacked : public Interface, public QtNode {
  public:
    QtBacked(State &state, Rect frame) : state_(state), q_(new Q()), frame_(frame) {
        q_->setProperty(kWidgetProperty,
                        QVariant::fromValue(static_cast<void *>(static_cast<Widget *>(this))));
        q_->setProperty("tag", 0);
        place();
    }
    ~QtBacked() override { delete q_.data(); }

    WidgetKind kind() const override { return kKindOf<Interface>; }
    Toolkit &toolkit() const override { return state_.toolkit; }
    View *parent() const override { return parent_; }

    int tag() const override { return q_->property("tag").toInt(); }
    void setTag(int tag) override { q_->setProperty("tag", tag); }
    std::string_view objectName() const override { return name_; }
    void setObjectName(std::string_view name) override {
        name_ = name;
        q_->setObjectName(qs(name));
    }
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override {
        enabled_ = enabled;
        q_->setEnabled(enabled);
    }
    bool isHidden() const override { return hidden_; }
    void setHidden(bool hidden) override {
        hidden_ = hidden;
        // A top-level widget other than a window is only shown inside a container.
        if (parentWidget_ != nullptr || kKindOf<Interface> == WidgetKind::Window)
            q_->setHidden(hidden);
    }
    Rect frame() const override { return frame_; }
    void setFrame(Rect frame) override {
        frame_ = frame;
        place();
    }
    void sizeToFit() override {}
    void setAction(Action action) override { action_ = std::move(action); }
    bool hasAction() const override { return static_cast<bool>(action_); }
    void setFocus() override { q_->setFocus(Qt::OtherFocusReason); }

    void attach(View *parent, QWidget *parentWidget) override {
        parent_ = parent;
        parentWidget_ = parentWidget;
        q_->setParent(parentWidget);
        place();
        q_->setHidden(hidden_);
    }

    // Toolkit frame to Qt geometry: the parent's top-left origin, y downward.
    void place() override {
        if (parentWidget_ != nullptr) {
            const int top = parentWidget_->height() - frame_.y - frame_.height;
            q_->setGeometry(frame_.x, top, frame_.width, frame_.height);
        } else {
            q_->resize(frame_.width, frame_.height);
        }
        placeChildren();
    }

    Q *q() const { return q_.data(); }
    QWidget *widget() const override { return q_.data(); }

  protected:
    virtual void placeChildren() {}
    // The flag alone, for a window whose run shows and hides it.
    void markHidden(bool hidden) { hidden_ = hidden; }
    // What a user can reach: enabled and shown.
    bool active() const { return enabled_ && this->isVisible(); }

    void sendAction() {
        if (action_) {
            Action action = action_; // the action may replace itself
            action(*this);
        }
    }

    // The size Qt asks for the widget's text, origin kept.
    void fitTo(QSize size) {
        frame_.width = size.width();
        frame_.height = size.height();
        place();
    }

    // Keeps the frame in step when Qt itself resizes the widget (a layout, the user).
    void takeSize(QSize size) {
        frame_.width = size.width();
        frame_.height = size.height();
    }

    State &state_;

  private:
    QPointer<Q> q_;
    Rect frame_;
    View *parent_ = nullptr;
    QWidget *parentWidget_ = nullptr;
    std::string name_;
    bool enabled_ = true;
    bool hidden_ = false;
    Action action_;
};

// Calls back when the watched widget changes size.
class ResizeWatcher final : public QObject {
  public:
    explicit ResizeWatcher(std::function<void(QSize)> resized) : resized_(std::move(resized)) {}
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Resize)
            resized_(static_cast<QResizeEvent *>(event)->size());
        return false;
    }

  private:
    std::function<void(QSize)> resized_;
};

// Calls back when the watched widget loses the keyboard focus.
class FocusOutWatcher final : public QObject {
  public:
    explicit FocusOutWatcher(std::function<void()> lost) : lost_(std::move(lost)) {}
    bool eventFilter(QObject *, QEvent *event) override {
        // Another widget took the focus; a window or pop-up coming up in front is no such move.
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                lost_();
        }
        return false;
    }

  private:
    std::function<void()> lost_;
};

template <class Interface, class Q> class QtContainer : public QtBacked<Interface, Q> {
  public:
    QtContainer(State &state, Rect frame)
        : QtBacked<Interface, Q>(state, frame), watcher_([this](QSize size) {
              if (size == QSize(this->frame().width, this->frame().height))
                  return;
              this->takeSize(size);
              placeChildren();
          }) {
        this->q()->installEventFilter(&watcher_);
    }
    ~QtContainer() override {
        this->q()->removeEventFilter(&watcher_);
        children_.clear(); // before the base deletes the Qt widget that holds theirs
    }

    Widget &addChild(std::unique_ptr<Widget> child) override {
        if (auto *node = dynamic_cast<QtNode *>(child.get()))
            node->attach(this, this->q());
        children_.push_back(std::move(child));
        return *children_.back();
    }
    std::size_t childCount() const override { return children_.size(); }
    Widget &childAt(std::size_t index) const override { return *children_.at(index); }

  protected:
    void placeChildren() override {
        for (const auto &child : children_) {
            if (auto *node = dynamic_cast<QtNode *>(child.get()))
                node->place();
        }
    }

  private:
    std::vector<std::unique_ptr<Widget>> children_;
    ResizeWatcher watcher_;
};

class QtView final : public QtContainer<View, QWidget> {
  public:
    using QtContainer::QtContainer;
};

class QtGroupBox final : public QtContainer<GroupBox, QGroupBox> {
  public:
    using QtContainer::QtContainer;
    std::string_view title() const override { return title_; }
    void setTitle(std::string_view title) override {
        title_ = title;
        q()->setTitle(qs(title));
    }

  private:
    std::string title_;
};

// Escape and the title bar's close button do not end a run: the program ends it (stopModal),
// as its buttons decide.
class SheetDialog final : public QDialog {
  public:
    void reject() override {}
};

class QtWindow final : public QtContainer<Window, SheetDialog> {
  public:
    // A window is not shown until it runs.
    QtWindow(State &state, Rect frame) : QtContainer(state, frame) { setHidden(true); }
    ~QtWindow() override {
        auto &stack = state_.modalStack;
        stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    }
    std::string_view title() const override { return title_; }
    void setTitle(std::string_view title) override {
        title_ = title;
        q()->setWindowTitle(qs(title));
    }

    int runModal() override {
        state_.modalStack.push_back(this);
        const bool wasRunning = running_;
        running_ = true;
        stopped_ = false;
        // exec() makes the dialog modal only when it shows it.
        q()->hide();
        markHidden(false);
        const int code = q()->exec();
        running_ = wasRunning;
        auto &stack = state_.modalStack;
        if (auto it = std::find(stack.rbegin(), stack.rend(), this); it != stack.rend())
            stack.erase(std::next(it).base());
        return stopped_ ? code_ : code;
    }

    void stopModal(int code) override {
        if (running_) {
            stopped_ = true;
            code_ = code;
        }
        setHidden(true);
        q()->done(code);
    }

    bool isRunningModal() const override { return running_ && !stopped_; }

  private:
    std::string title_;
    bool running_ = false;
    bool stopped_ = false;
    int code_ = 0;
};

template <class Interface, class Q> class QtButtonBase : public QtBacked<Interface, Q> {
  public:
    QtButtonBase(State &state, Rect frame) : QtBacked<Interface, Q>(state, frame) {
        // clicked is a user's press (or click()); setChecked does not emit it.
        QObject::connect(this->q(), &QAbstractButton::clicked, this->q(),
                         [this] { this->sendAction(); });
    }
    std::string_view title() const override { return title_; }
    void setTitle(std::string_view title) override {
        title_ = title;
        this->q()->setText(qs(title));
    }
    void sizeToFit() override { this->fitTo(this->q()->sizeHint()); }

    bool click() override {
        if (!this->active())
            return false;
        this->q()->click();
        return true;
    }

  private:
    std::string title_;
};

class PushButton final : public QPushButton {
  public:
    // Return in a field does not press a button: only the program's actions end a sheet.
    PushButton() { setAutoDefault(false); }
};

class QtButton final : public QtButtonBase<Button, PushButton> {
  public:
    using QtButtonBase::QtButtonBase;
};

template <class Interface, class Q> class QtToggle : public QtButtonBase<Interface, Q> {
  public:
    QtToggle(State &state, Rect frame) : QtButtonBase<Interface, Q>(state, frame) {
        this->q()->setCheckable(true);
    }
    int state() const override { return this->q()->isChecked() ? 1 : 0; }
    void setState(int state) override { this->q()->setChecked(state != 0); }
};

class QtCheckBox final : public QtToggle<CheckBox, QCheckBox> {
  public:
    using QtToggle::QtToggle;
};

// Not grouped (the program decides which one is on), and a click only turns it on.
class LoneRadioButton final : public QRadioButton {
  public:
    LoneRadioButton() { setAutoExclusive(false); }

  protected:
    void nextCheckState() override { setChecked(true); }
};

class QtRadioButton final : public QtToggle<RadioButton, LoneRadioButton> {
  public:
    using QtToggle::QtToggle;
};

class QtPopUpButton final : public QtBacked<PopUpButton, QComboBox> {
  public:
    QtPopUpButton(State &state, Rect frame) : QtBacked(state, frame) {
        // activated is the user's choice (also of the item already shown); a program's
        // setCurrentIndex does not emit it.
        QObject::connect(q(), &QComboBox::activated, q(), [this](int) { sendAction(); });
    }

    void removeAllItems() override {
        items_.clear();
        q()->clear();
    }
    void addItem(std::string_view title) override {
        items_.push_back(Item{std::string(title), {}, true});
        q()->addItem(qs(title)); // the first item of an empty list becomes current
        applyEnabled(itemCount() - 1);
    }
    int itemCount() const override { return static_cast<int>(items_.size()); }
    std::string_view itemTitle(int index) const override {
        return valid(index) ? std::string_view(items_[at(index)].title) : std::string_view();
    }
    void setItemTitle(int index, std::string_view title) override {
        if (!valid(index))
            return;
        items_[at(index)].title = title;
        q()->setItemText(index, qs(title));
    }
    std::string_view itemRepresentedObject(int index) const override {
        return valid(index) ? std::string_view(items_[at(index)].object) : std::string_view();
    }
    void setItemRepresentedObject(int index, std::string_view object) override {
        if (!valid(index))
            return;
        items_[at(index)].object = object;
        q()->setItemData(index, qs(object), Qt::UserRole);
    }
    bool isItemEnabled(int index) const override {
        return valid(index) && (autoenables_ || items_[at(index)].enabled);
    }
    void setItemEnabled(int index, bool enabled) override {
        if (!valid(index))
            return;
        items_[at(index)].enabled = enabled;
        applyEnabled(index);
    }
    bool autoenablesItems() const override { return autoenables_; }
    void setAutoenablesItems(bool on) override {
        autoenables_ = on;
        for (int i = 0; i < itemCount(); ++i)
            applyEnabled(i);
    }
    int selectedIndex() const override { return q()->currentIndex(); }
    void selectItem(int index) override { q()->setCurrentIndex(valid(index) ? index : -1); }

    bool userSelectItem(int index) override {
        if (!active() || !isItemEnabled(index))
            return false;
        q()->setCurrentIndex(index);
        Q_EMIT q()->activated(index);
        return true;
    }

    void sizeToFit() override {
        q()->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        fitTo(q()->sizeHint());
    }

  private:
    struct Item {
        std::string title;
        std::string object;
        bool enabled;
    };
    bool valid(int index) const { return index >= 0 && index < itemCount(); }
    static std::size_t at(int index) { return static_cast<std::size_t>(index); }

    // The model's item flags: what the list lets the user pick.
    void applyEnabled(int index) {
        if (auto *model = qobject_cast<QStandardItemModel *>(q()->model())) {
            if (QStandardItem *item = model->item(index))
                item->setEnabled(isItemEnabled(index));
        }
    }

    std::vector<Item> items_;
    bool autoenables_ = true;
};

class QtTextField;

// Asks the field's edit filter about every edit the user makes; the program's setText is not
// validated by QLineEdit.
class FilterValidator final : public QValidator {
  public:
    explicit FilterValidator(QtTextField &field) : field_(field) {}
    State validate(QString &input, int &) const override;

  private:
    QtTextField &field_;
};

class QtTextField final : public QtBacked<TextField, QLineEdit> {
  public:
    QtTextField(State &state, Rect frame) : QtBacked(state, frame), validator_(*this) {
        q()->setValidator(&validator_);
        QObject::connect(q(), &QLineEdit::returnPressed, q(), [this] { sendAction(); });
        QObject::connect(q(), &QLineEdit::textChanged, q(),
                         [this](const QString &text) { accepted_ = utf8(text); });
        q()->installEventFilter(&focusWatcher_);
    }
    ~QtTextField() override {
        q()->removeEventFilter(&focusWatcher_);
        q()->setValidator(nullptr);
    }

    std::string_view text() const override { return accepted_; }
    void setText(std::string_view text) override {
        accepted_ = text;
        q()->setText(qs(text));
    }
    bool isEditable() const override { return !q()->isReadOnly(); }
    void setEditable(bool editable) override { q()->setReadOnly(!editable); }
    bool isSecure() const override { return q()->echoMode() == QLineEdit::Password; }
    void setSecure(bool secure) override {
        q()->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    }
    void setEditFilter(std::shared_ptr<EditFilter> filter) override { filter_ = std::move(filter); }
    EditFilter *editFilter() const override { return filter_.get(); }
    std::string_view lastEditError() const override { return lastError_; }

    void sizeToFit() override {
        const QFontMetrics metrics(q()->font());
        // QLineEdit's hint is 17 'x' wide plus its margins and frame; keep those.
        const QSize hint = q()->sizeHint();
        const int chrome = hint.width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
        fitTo({metrics.horizontalAdvance(q()->text()) + chrome, hint.height()});
    }

    bool typeText(std::string_view text) override {
        if (!active() || !isEditable())
            return false;
        setFocus();
        q()->end(false);
        bool all = true;
        const QString typed = qs(text);
        for (qsizetype i = 0; i < typed.size();) {
            const qsizetype n = typed.at(i).isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
            const std::string before = accepted_;
            q()->insert(typed.mid(i, n));
            all = accepted_ != before && all;
            i += n;
        }
        return all;
    }

    bool replaceText(std::string_view text) override {
        if (!active() || !isEditable())
            return false;
        setFocus();
        q()->selectAll();
        if (text.empty()) {
            q()->del();
        } else {
            q()->insert(qs(text));
        }
        return accepted_ == text;
    }

    void setFocusLostAction(Action action) override { focusLost_ = std::move(action); }

    bool commitEditing() override {
        if (!active())
            return false;
        // Return, through the field's own key handling (returnPressed sends the action).
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(q(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(q(), &release);
        return true;
    }

    // The validator's question: the whole text the field would show after the edit.
    bool accepts(const QString &proposed) {
        const std::string text = utf8(proposed);
        if (text == accepted_)
            return true; // no edit: Qt re-checks the current text on Return and focus changes
        if (filter_) {
            FixedText<256> error;
            if (!filter_->isPartialStringValid(*this, text, error)) {
                lastError_ = error.str();
                return false;
            }
        }
        lastError_.clear();
        accepted_ = text;
        return true;
    }

  private:
    void focusLost() {
        if (focusLost_) {
            Action action = focusLost_; // the action may replace itself
            action(*this);
        }
    }

    FilterValidator validator_;
    FocusOutWatcher focusWatcher_{[this] { focusLost(); }};
    std::shared_ptr<EditFilter> filter_;
    std::string accepted_;
    std::string lastError_;
    Action focusLost_;
};

QValidator::State FilterValidator::validate(QString &input, int &) const {
    return field_.accepts(input) ? Acceptable : Invalid;
}

class QtLabel final : public QtBacked<Label, QLabel> {
  public:
    QtLabel(State &state, Rect frame) : QtBacked(state, frame) {
        q()->setTextFormat(Qt::PlainText);
    }
    std::string_view text() const override { return text_; }
    void setText(std::string_view text) override {
        text_ = text;
        q()->setText(qs(text));
    }
    TextColor textColor() const override { return color_; }
    void setTextColor(TextColor color) override {
        color_ = color;
        if (color == TextColor::ControlText) {
            q()->setPalette(QPalette());
            return;
        }
        // The style's own disabled text colour, on a label that stays enabled.
        QPalette palette = q()->palette();
        const QColor gray = palette.color(QPalette::Disabled, QPalette::WindowText);
        palette.setColor(QPalette::Active, QPalette::WindowText, gray);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, gray);
        q()->setPalette(palette);
    }
    void sizeToFit() override { fitTo(q()->sizeHint()); }

  private:
    std::string text_;
    TextColor color_ = TextColor::ControlText;
};

// An arrows-only stepper, as narrow as its arrows: the two halves are buttons, the value is
// shown by the text field it serves. Every arrow click, arrow key or wheel step sends the
// action, also at a bound where the value stays.
class StepperBox final : public QSpinBox {
  public:
    StepperBox() {
        lineEdit()->hide();
        setFocusProxy(nullptr);
        setFocusPolicy(Qt::TabFocus);
    }
    std::function<void()> stepped;
    void stepBy(int steps) override {
        QSpinBox::stepBy(steps);
        if (stepped)
            stepped();
    }
    QSize sizeHint() const override { return {19, 27}; }
    QSize minimumSizeHint() const override { return {13, 17}; }

  protected:
    void paintEvent(QPaintEvent *) override {
        QStylePainter painter(this);
        const int half = height() / 2;
        paintHalf(painter, QRect(0, 0, width(), half), 1, QStyle::PE_IndicatorArrowUp);
        paintHalf(painter, QRect(0, half, width(), height() - half), -1,
                  QStyle::PE_IndicatorArrowDown);
    }
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton || isReadOnly() || !isEnabled())
            return;
        pressed_ = event->position().y() < height() / 2 ? 1 : -1;
        update();
        stepBy(pressed_);
    }
    void mouseReleaseEvent(QMouseEvent *) override {
        pressed_ = 0;
        update();
    }
    void mouseMoveEvent(QMouseEvent *) override {}
    void resizeEvent(QResizeEvent *) override {}

  private:
    void paintHalf(QStylePainter &painter, const QRect &area, int direction,
                   QStyle::PrimitiveElement arrow) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = area;
        if (pressed_ == direction)
            button.state |= QStyle::State_Sunken;
        else
            button.state |= QStyle::State_Raised;
        painter.drawPrimitive(QStyle::PE_PanelButtonCommand, button);
        QStyleOption indicator;
        indicator.initFrom(this);
        const int side = std::max(5, std::min(area.width(), area.height()) - 6);
        indicator.rect = QRect(0, 0, side, side);
        indicator.rect.moveCenter(area.center());
        painter.drawPrimitive(arrow, indicator);
    }

    int pressed_ = 0;

  protected:
    // The arrows stay live at a bound, as the toolkit's stepper does.
    StepEnabled stepEnabled() const override {
        if (isReadOnly())
            return StepNone;
        return StepUpEnabled | StepDownEnabled;
    }
};

class QtStepper final : public QtBacked<Stepper, StepperBox> {
  public:
    QtStepper(State &state, Rect frame) : QtBacked(state, frame) {
        q()->setRange(0, 99);
        q()->setSingleStep(1);
        q()->setKeyboardTracking(false);
        q()->stepped = [this] {
            seen_ = q()->value();
            sendAction();
        };
        // A number typed into the box counts once the user is done with it.
        QObject::connect(q(), &QAbstractSpinBox::editingFinished, q(), [this] {
            if (q()->value() != seen_) {
                seen_ = q()->value();
                sendAction();
            }
        });
    }
    int minimum() const override { return q()->minimum(); }
    int maximum() const override { return q()->maximum(); }
    void setRange(int minimum, int maximum) override {
        q()->setRange(minimum, std::max(minimum, maximum));
        seen_ = q()->value();
    }
    int value() const override { return q()->value(); }
    void setValue(int value) override {
        q()->setValue(value); // QSpinBox clamps to its range
        seen_ = q()->value();
    }

    bool stepUp() override { return step(1); }
    bool stepDown() override { return step(-1); }

  private:
    bool step(int steps) {
        if (!active())
            return false;
        q()->stepBy(steps);
        return true;
    }
    int seen_ = 0;
};

class QtDatePicker final : public QtBacked<DatePicker, QDateTimeEdit> {
  public:
    QtDatePicker(State &state, Rect frame) : QtBacked(state, frame) {
        // Wall-clock values without a zone: no daylight-saving gap swallows an hour.
        q()->setTimeSpec(Qt::UTC);
        q()->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        q()->setMinimumDateTime(QDateTime(QDate(100, 1, 1), QTime(0, 0), Qt::UTC));
        q()->setMaximumDateTime(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
        setQt(DateTime{});
        QObject::connect(q(), &QDateTimeEdit::dateTimeChanged, q(), [this] {
            if (!programChange_)
                sendAction();
        });
    }
    DateTime dateTime() const override {
        const QDateTime value = q()->dateTime();
        return {value.date().year(), value.date().month(),  value.date().day(),
                value.time().hour(), value.time().minute(), value.time().second()};
    }
    // An impossible date (a 31 April, a 25th hour) or one before year 100 is not taken.
    void setDateTime(DateTime value) override {
        if (representable(value))
            setQt(value);
    }
    bool userSetDateTime(DateTime value) override {
        if (!active() || !representable(value))
            return false;
        if (value == dateTime()) {
            sendAction(); // the same value chosen again still counts as the user's act
            return true;
        }
        q()->setDateTime(toQt(value)); // dateTimeChanged sends the action
        return true;
    }

  private:
    static QDateTime toQt(const DateTime &v) {
        return QDateTime(QDate(v.year, v.month, v.day), QTime(v.hour, v.minute, v.second), Qt::UTC);
    }
    static bool representable(const DateTime &v) {
        return v.year >= 100 && v.year <= 9999 && QDate::isValid(v.year, v.month, v.day) &&
               QTime::isValid(v.hour, v.minute, v.second);
    }
    void setQt(const DateTime &value) {
        programChange_ = true;
        q()->setDateTime(toQt(value));
        programChange_ = false;
    }
    bool programChange_ = false;
};

QMessageBox::Icon iconOf(AlertStyle style) {
    switch (style) {
    case AlertStyle::Informational:
        return QMessageBox::Information;
    case AlertStyle::Critical:
        return QMessageBox::Critical;
    case AlertStyle::Warning:
        break;
    }
    return QMessageBox::Warning;
}

} // namespace

QtToolkit::QtToolkit() : state_(std::make_unique<State>(*this)) {
    if (QApplication::instance() == nullptr) {
        std::fprintf(stderr, "Qt toolkit: made before the QApplication\n");
        std::abort();
    }
}

QtToolkit::~QtToolkit() = default;

std::unique_ptr<Widget> QtToolkit::makeWidget(WidgetKind kind, Rect frame) {
    State &s = *state_;
    switch (kind) {
    case WidgetKind::View:
        return std::make_unique<QtView>(s, frame);
    case WidgetKind::Window:
        return std::make_unique<QtWindow>(s, frame);
    case WidgetKind::GroupBox:
        return std::make_unique<QtGroupBox>(s, frame);
    case WidgetKind::Button:
        return std::make_unique<QtButton>(s, frame);
    case WidgetKind::CheckBox:
        return std::make_unique<QtCheckBox>(s, frame);
    case WidgetKind::RadioButton:
        return std::make_unique<QtRadioButton>(s, frame);
    case WidgetKind::PopUpButton:
        return std::make_unique<QtPopUpButton>(s, frame);
    case WidgetKind::TextField:
        return std::make_unique<QtTextField>(s, frame);
    case WidgetKind::Label:
        return std::make_unique<QtLabel>(s, frame);
    case WidgetKind::Stepper:
        return std::make_unique<QtStepper>(s, frame);
    case WidgetKind::DatePicker:
        return std::make_unique<QtDatePicker>(s, frame);
    }
    return nullptr;
}

// QMessageBox lays its buttons out by role; all of them take one role so they stay in the
// alert's order. The first is the default (Return); with several, the last answers Escape.
int QtToolkit::runAlert(const Alert &alert) {
    QWidget *over = QApplication::activeModalWidget();
    if (over == nullptr)
        over = QApplication::activeWindow();
    QMessageBox box(over);
    box.setIcon(iconOf(alert.style));
    box.setTextFormat(Qt::PlainText);
    box.setText(qs(alert.message));
    box.setInformativeText(qs(alert.informativeText));
    // The box makes its informative label when that text is set, as rich text that opens links;
    // these texts can come from a PPD, so they stay plain.
    for (QLabel *label : box.findChildren<QLabel *>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
    const std::vector<std::string> titles =
        alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    std::vector<QPushButton *> buttons;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        QPushButton *button = box.addButton(qs(titles[i]), QMessageBox::ActionRole);
        button->setProperty("alertButton", static_cast<int>(i));
        buttons.push_back(button);
    }
    box.setDefaultButton(buttons.front());
    box.setEscapeButton(buttons.back());
    box.exec();
    const auto it = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return it != buttons.end() ? static_cast<int>(it - buttons.begin())
                               : static_cast<int>(buttons.size()) - 1;
}

void QtToolkit::beep() {
    ++state_->beeps;
    QApplication::beep();
}

int QtToolkit::beepCount() const {
    return state_->beeps;
}

Size QtToolkit::measureText(std::string_view text) const {
    const QFontMetrics metrics(QApplication::font());
    return {metrics.horizontalAdvance(qs(text)), metrics.height()};
}

Widget *QtToolkit::focusedWidget() const {
    QWidget *focus = QApplication::focusWidget();
    if (focus == nullptr) {
        // A window not yet activated by the window system still knows its focus.
        if (QWidget *modal = QApplication::activeModalWidget())
            focus = modal->focusWidget();
    }
    return fromQWidget(focus);
}

Window *QtToolkit::modalWindow() const {
    if (auto *window = widget_cast<Window>(fromQWidget(QApplication::activeModalWidget()))) {
        if (window->isRunningModal())
            return window;
    }
    // An alert over a window: the window is still the innermost one of this toolkit.
    for (auto it = state_->modalStack.rbegin(); it != state_->modalStack.rend(); ++it) {
        if ((*it)->isRunningModal())
            return *it;
    }
    return nullptr;
}

void QtToolkit::setTabOrder(Widget &first, Widget &second) {
    QWidget *a = qWidget(first);
    QWidget *b = qWidget(second);
    if (a != nullptr && b != nullptr && a != b && a->window() == b->window())
        QWidget::setTabOrder(a, b);
}

Widget *QtToolkit::nextInTabOrder(const Widget &from) const {
    QWidget *start = qWidget(from);
    if (start == nullptr)
        return nullptr;
    QWidget *window = start->window();
    for (QWidget *w = start->nextInFocusChain(); w != nullptr && w != start;
         w = w->nextInFocusChain()) {
        // Only the toolkit's own widgets (not the inner parts of a composite one).
        const QVariant value = w->property(kWidgetProperty);
        if (!value.isValid() || w->window() != window)
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && w->isVisibleTo(window))
            return static_cast<Widget *>(value.value<void *>());
    }
    return nullptr;
}

QWidget *QtToolkit::qWidget(const Widget &widget) {
    const auto *node = dynamic_cast<const QtNode *>(&widget);
    return node != nullptr ? node->widget() : nullptr;
}

Widget *QtToolkit::fromQWidget(const QWidget *widget) {
    for (const QWidget *w = widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QVariant value = w->property(kWidgetProperty);
        if (value.isValid())
            return static_cast<Widget *>(value.value<void *>());
    }
    return nullptr;
}

} // namespace qz::platform::ui
