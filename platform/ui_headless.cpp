// Headless widgets: plain in-memory state behind the toolkit interface, with the user calls
// refusing disabled and hidden widgets as the real event path does.
#include "ui_headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <utility>

namespace qz::platform::ui {

// Shared by the toolkit and the widgets it makes, each of which keeps a reference to it. The
// toolkit therefore has to outlive its widgets.
struct HeadlessToolkit::State {
    // Either an action for a modal loop to run or an answer for an alert to take. alertAnswer
    // counts only when isAlertAnswer is set, and action is empty then.
    struct Step {
        std::string label;
        std::function<void()> action;
        bool isAlertAnswer = false;
        int alertAnswer = 0;
    };

    explicit State(HeadlessToolkit &owner) : toolkit(owner) {}

    // Returns when a handler is installed, so callers must still leave with a result of their own,
    // such as kScriptFailed. With no handler it prints and aborts.
    void fail(const std::string &description) const {
        if (failureHandler) {
            failureHandler(description);
            return;
        }
        std::fprintf(stderr, "headless toolkit: %s\n", description.c_str());
        std::abort();
    }

    HeadlessToolkit &toolkit;
    std::deque<Step> script;
    std::function<void(std::string_view)> failureHandler;
    int beeps = 0;
    std::vector<RecordedAlert> alerts;
    std::vector<std::string> modalRuns;
    // Windows whose modal run is on the stack, innermost last.
    std::vector<Window *> modalStack;
    // Not owned; a widget's destructor clears it if it points to that widget.
    Widget *focus = nullptr;
    // setTabOrder calls in order, replayed over a window's document order.
    std::vector<std::pair<const Widget *, const Widget *>> tabOrder;
};

namespace {

using State = HeadlessToolkit::State;

// Length of the UTF-8 sequence that starts with the byte; a stray byte counts alone.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    // Through a signed char, bytes from 0x80 up would be negative and match none of the ranges
    // below. ASCII, stray continuation bytes, 0xC0, 0xC1 and 0xF5 upwards all keep the length 1.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t n = 1;
    if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    else if (lead >= 0xE0)
        n = lead <= 0xEF ? 3 : 1;
    else if (lead >= 0xC2)
        n = 2;
    // A sequence cut off by the end of the text counts as single bytes. The result is at least 1,
    // so loops that advance by it always move on.
    if (at + n > text.size())
        return 1;
    // Continuation bytes have the form 10xxxxxx. In E4 BD 41 the third byte does not, so E4 counts
    // alone and 41 is later read as a character of its own.
    for (std::size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 1;
    }
    return n;
}

bool isValidDateTime(const DateTime &t) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has to be checked before it indexes kDays.
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12)
        return false;
    // 2000 is a leap year, being divisible by 400; 1900 is not. So 29 February passes for 2000 and
    // fails for 1900.
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    const int days = kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0);
    return t.day >= 1 && t.day <= days && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
           t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

// Lets a container set the parent of a child it takes.
class HeadlessNode {
  public:
    virtual void setParentView(View *parent) = 0;
    // The keyboard focus moved from this widget to another one.
    virtual void focusLost() {}

  protected:
    // Protected and not virtual: widgets are owned and deleted as Widget, not through this class.
    ~HeadlessNode() = default;
};

// The part that is alike for all kinds of widget: frame, tag, flags, action and focus. Interface
// is the toolkit's abstract class for the kind, and subclasses add what is special to it.
template <class Interface> class Headless : public Interface, public HeadlessNode {
  public:
    Headless(State &state, Rect frame) : state_(state), frame_(frame) {}
    ~Headless() override {
        // Focus is dropped without a focusLost() call, since the widget is already being
        // destroyed.
        if (state_.focus == static_cast<Widget *>(this))
            state_.focus = nullptr;
        const Widget *self = this;
        // The tab order holds bare addresses. A pair left behind could match a later widget that
        // happens to be allocated at the same address.
        std::erase_if(state_.tabOrder, [self](const auto &pair) {
            return pair.first == self || pair.second == self;
        });
    }

    WidgetKind kind() const override { return kKindOf<Interface>; }
    Toolkit &toolkit() const override { return state_.toolkit; }
    View *parent() const override { return parent_; }
    void setParentView(View *parent) override { parent_ = parent; }

    int tag() const override { return tag_; }
    void setTag(int tag) override { tag_ = tag; }
    std::string_view objectName() const override { return name_; }
    void setObjectName(std::string_view name) override { name_ = name; }
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override {
        // The flag changes before the focus moves, so a focus-lost action already sees the widget
        // as disabled.
        enabled_ = enabled;
        if (!enabled)
            passFocusOn();
    }
    bool isHidden() const override { return hidden_; }
    void setHidden(bool hidden) override {
        hidden_ = hidden;
        if (hidden)
            passFocusOn();
    }
    Rect frame() const override { return frame_; }
    void setFrame(Rect frame) override { frame_ = frame; }
    void sizeToFit() override {}
    void setAction(Action action) override { action_ = std::move(action); }
    bool hasAction() const override { return static_cast<bool>(action_); }
    void setFocus() override {
        // The focus is moved before the old widget is told, so its focus-lost action sees the new
        // holder. Focusing the widget that already has the focus tells nobody.
        Widget *previous = state_.focus;
        state_.focus = this;
        // Widget and HeadlessNode are unrelated bases, so only a dynamic_cast can get from one to
        // the other.
        if (previous != nullptr && previous != static_cast<Widget *>(this))
            if (auto *node = dynamic_cast<HeadlessNode *>(previous))
                node->focusLost();
    }

  protected:
    // What a user can reach: enabled and shown.
    bool active() const { return enabled_ && this->isVisible(); }

    // A widget that can no longer take the keyboard gives it to the next one in the keyboard
    // order, or to none (as Qt does).
    void passFocusOn() {
        if (state_.focus != static_cast<Widget *>(this))
            return;
        // setFocus() on the next widget also calls focusLost() on this one.
        if (Widget *next = state_.toolkit.nextInTabOrder(*this))
            next->setFocus();
        else if (state_.focus == static_cast<Widget *>(this)) {
            // With no successor there is no setFocus() to report the loss, so it is done by hand,
            // after the focus is cleared.
            state_.focus = nullptr;
            focusLost();
        }
    }

    void sendAction() {
        if (action_) {
            Action action = action_; // the action may replace itself
            action(*this);
        }
    }

    // Changes only the size; the position stays. "Staple" measures 6 * 7 = 42, and the inset of 4
    // makes the frame 46 wide.
    void fitToText(std::string_view text) {
        const Size size = state_.toolkit.measureText(text);
        frame_.width = size.width + HeadlessToolkit::kTextInset;
        frame_.height = size.height;
    }

    State &state_;

  private:
    Rect frame_;
    View *parent_ = nullptr;
    int tag_ = 0;
    std::string name_;
    bool enabled_ = true;
    bool hidden_ = false;
    Action action_;
};

template <class Interface> class HeadlessContainer : public Headless<Interface> {
  public:
    using Headless<Interface>::Headless;

    // Takes ownership and records this container as the parent. The returned reference survives
    // later additions, because the vector moves only the pointers and not the widgets.
    Widget &addChild(std::unique_ptr<Widget> child) override {
        if (auto *node = dynamic_cast<HeadlessNode *>(child.get()))
            node->setParentView(this);
        children_.push_back(std::move(child));
        return *children_.back();
    }
    std::size_t childCount() const override { return children_.size(); }
    // An index past the end throws std::out_of_range.
    Widget &childAt(std::size_t index) const override { return *children_.at(index); }

  private:
    std::vector<std::unique_ptr<Widget>> children_;
};

class HeadlessView final : public HeadlessContainer<View> {
  public:
    using HeadlessContainer::HeadlessContainer;
};

class HeadlessGroupBox final : public HeadlessContainer<GroupBox> {
  public:
    using HeadlessContainer::HeadlessContainer;
    std::string_view title() const override { return title_; }
    void setTitle(std::string_view title) override { title_ = title; }

  private:
    std::string title_;
};

class HeadlessWindow final : public HeadlessContainer<Window> {
  public:
    // A window is not shown until it runs.
    HeadlessWindow(State &state, Rect frame) : HeadlessContainer(state, frame) { setHidden(true); }
    std::string_view title() const override { return title_; }
    void setTitle(std::string_view title) override { title_ = title; }

    // Stands in for an event loop: it runs scripted steps, on the caller's stack, until one of
    // them calls stopModal(). A step may itself run another window, which then draws on the same
    // script.
    int runModal() override {
        state_.modalRuns.push_back(title_);
        state_.modalStack.push_back(this);
        // Takes the window off the stack on each way out, including an exception thrown by a step.
        struct Unstack {
            std::vector<Window *> &stack;
            ~Unstack() { stack.pop_back(); }
        } unstack{state_.modalStack};
        // Put back on leaving, so that a run started from inside a run of the same window does not
        // clear the outer run's flag.
        const bool wasRunning = running_;
        running_ = true;
        // Cleared for each run; otherwise a window stopped once would leave the loop at once the
        // next time. Showing the window is what lets clicks reach its widgets.
        stopped_ = false;
        setHidden(false);
        while (!stopped_) {
            // With no steps left nothing could stop the window, and the loop would not end. The
            // running flag is restored first, so the failure handler no longer sees the window as
            // modal.
            if (state_.script.empty()) {
                running_ = wasRunning;
                state_.fail("the script ended while window \"" + title_ +
                            "\" was still running modally");
                return HeadlessToolkit::kScriptFailed;
            }
            // The step leaves the queue before it runs. Its action may take further entries, as
            // runAlert() does with its answer, and must find the next one at the front.
            State::Step step = std::move(state_.script.front());
            state_.script.pop_front();
            // An alert takes its answer while the step that raised it is still running. An answer
            // that reaches the loop therefore had no alert before it.
            if (step.isAlertAnswer) {
                running_ = wasRunning;
                state_.fail("window \"" + title_ + "\" met an alert answer (" +
                            std::to_string(step.alertAnswer) + ") but no alert was shown");
                return HeadlessToolkit::kScriptFailed;
            }
            step.action();
        }
        running_ = wasRunning;
        return code_;
    }

    // Only marks the end: the current step runs to completion, and then the loop in runModal()
    // returns the code. If one step stops the window twice, the later code wins unless the window
    // is no longer running. Outside a run the code is dropped and the window is just hidden.
    void stopModal(int code) override {
        if (running_) {
            stopped_ = true;
            code_ = code;
        }
        setHidden(true);
    }

    // Turns false as soon as stopModal() is called, even though the window stays on modalStack
    // until its loop returns.
    bool isRunningModal() const override { return running_ && !stopped_; }

  private:
    std::string title_;
    bool running_ = false;
    bool stopped_ = false;
    int code_ = 0;
};

template <class Interface> class HeadlessButtonBase : public Headless<Interface> {
  public:
    using Headless<Interface>::Headless;
    std::string_view title() const override { return title_; }
    void setTitle(std::string_view title) override { title_ = title; }
    void sizeToFit() override { this->fitToText(title_); }

    // Returns whether the click was taken. A refused click changes nothing and sends nothing.
    bool click() override {
        if (!this->active())
            return false;
        // Toggled before the action goes out, so a handler that reads state() gets the new value.
        toggle();
        this->sendAction();
        return true;
    }

  protected:
    // A push button has no state to change; the check box and radio button override this.
    virtual void toggle() {}

  private:
    std::string title_;
};

class HeadlessButton final : public HeadlessButtonBase<Button> {
  public:
    using HeadlessButtonBase::HeadlessButtonBase;
};

template <class Interface> class HeadlessToggle : public HeadlessButtonBase<Interface> {
  public:
    using HeadlessButtonBase<Interface>::HeadlessButtonBase;
    int state() const override { return state_; }
    // Stores 1 for every value but 0, so setState(-1) turns the button on. The check box's flip
    // relies on the state being 0 or 1.
    void setState(int state) override { state_ = state != 0 ? 1 : 0; }

  protected:
    // Hides the toolkit state_ inherited from Headless: in this class and below, the name means on
    // or off.
    int state_ = 0;
};

class HeadlessCheckBox final : public HeadlessToggle<CheckBox> {
  public:
    using HeadlessToggle::HeadlessToggle;

  protected:
    void toggle() override { state_ = 1 - state_; }
};

class HeadlessRadioButton final : public HeadlessToggle<RadioButton> {
  public:
    using HeadlessToggle::HeadlessToggle;

  protected:
    // Clicking a button that is already on leaves it on and still sends the action. Nothing here
    // touches the other radio buttons beside it.
    void toggle() override { state_ = 1; }
};

class HeadlessPopUpButton final : public Headless<PopUpButton> {
  public:
    using Headless::Headless;

    void removeAllItems() override {
        items_.clear();
        // -1 stands for no selection.
        selected_ = -1;
    }
    void addItem(std::string_view title) override {
        items_.push_back(Item{std::string(title), {}, true});
        // The first item added to an empty list becomes the selection, without an action. Titles
        // are not compared, so equal ones make separate items.
        if (items_.size() == 1)
            selected_ = 0;
    }
    int itemCount() const override { return static_cast<int>(items_.size()); }
    std::string_view itemTitle(int index) const override {
        // An index out of range gives an empty view. The view otherwise points into the item and
        // is good only until the items or this title change.
        return valid(index) ? std::string_view(items_[at(index)].title) : std::string_view();
    }
    void setItemTitle(int index, std::string_view title) override {
        if (valid(index))
            items_[at(index)].title = title;
    }
    std::string_view itemRepresentedObject(int index) const override {
        return valid(index) ? std::string_view(items_[at(index)].object) : std::string_view();
    }
    void setItemRepresentedObject(int index, std::string_view object) override {
        if (valid(index))
            items_[at(index)].object = object;
    }
    bool isItemEnabled(int index) const override {
        // With automatic enabling on, the item's own flag is kept but has no effect until that
        // mode is turned off.
        return valid(index) && (autoenables_ || items_[at(index)].enabled);
    }
    void setItemEnabled(int index, bool enabled) override {
        if (valid(index))
            items_[at(index)].enabled = enabled;
    }
    bool autoenablesItems() const override { return autoenables_; }
    void setAutoenablesItems(bool on) override { autoenables_ = on; }
    int selectedIndex() const override { return selected_; }
    // Selection by the program: it ignores the enabled flags and sends no action, and an index out
    // of range clears the selection.
    void selectItem(int index) override { selected_ = valid(index) ? index : -1; }

    bool userSelectItem(int index) override {
        // isItemEnabled() is also false for an index out of range, so no separate range check is
        // needed.
        if (!active() || !isItemEnabled(index))
            return false;
        selected_ = index;
        sendAction();
        return true;
    }

    void sizeToFit() override {
        std::string_view widest;
        // Starting below 0 lets even an empty title count. Of equally wide titles the first is
        // kept, and a list with no items is sized as empty text.
        int width = -1;
        for (const Item &item : items_) {
            const int w = state_.toolkit.measureText(item.title).width;
            if (w > width) {
                width = w;
                widest = item.title;
            }
        }
        fitToText(widest);
    }

  private:
    struct Item {
        std::string title;
        std::string object;
        bool enabled;
    };
    // Has to hold before at() is used, because a negative index would turn into a huge unsigned
    // one.
    bool valid(int index) const { return index >= 0 && index < itemCount(); }
    static std::size_t at(int index) { return static_cast<std::size_t>(index); }

    std::vector<Item> items_;
    int selected_ = -1;
    bool autoenables_ = true;
};

class HeadlessTextField final : public Headless<TextField> {
  public:
    using Headless::Headless;

    std::string_view text() const override { return text_; }
    // Text set by the program bypasses the filter and leaves the last edit error as it was.
    void setText(std::string_view text) override { text_ = text; }
    bool isEditable() const override { return editable_; }
    void setEditable(bool editable) override { editable_ = editable; }
    bool isSecure() const override { return secure_; }
    void setSecure(bool secure) override { secure_ = secure; }
    void setEditFilter(std::shared_ptr<EditFilter> filter) override { filter_ = std::move(filter); }
    EditFilter *editFilter() const override { return filter_.get(); }
    std::string_view lastEditError() const override { return lastError_; }
    void sizeToFit() override { fitToText(text_); }

    // Types at the end of the text, one UTF-8 sequence at a time, so the filter is asked once for
    // each character. Returns true only if all were accepted; empty input just takes the focus and
    // returns true.
    bool typeText(std::string_view text) override {
        if (!active() || !editable_)
            return false;
        setFocus();
        bool all = true;
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t n = sequenceLength(text, i);
            // propose() stands to the left of && so that it still runs after an earlier refusal.
            // Each proposal builds on the text accepted so far.
            all = propose(text_ + std::string(text.substr(i, n))) && all;
            i += n;
        }
        return all;
    }

    // Offers the whole new text in one proposal: it is taken entirely or not at all, and the
    // filter is asked once.
    bool replaceText(std::string_view text) override {
        if (!active() || !editable_)
            return false;
        setFocus();
        return propose(std::string(text));
    }

    // Sends the action without consulting the filter, and works for a field that is not editable
    // too.
    bool commitEditing() override {
        if (!active())
            return false;
        sendAction();
        return true;
    }

    void setFocusLostAction(Action action) override { focusLost_ = std::move(action); }
    void focusLost() override {
        if (focusLost_) {
            // Copied before the call because the action may install another one in its place.
            Action action = focusLost_;
            action(*this);
        }
    }

  private:
    bool propose(std::string proposed) {
        // The filter is asked before the text changes, so field.text() still gives the old text
        // during the check. On a refusal only the last error changes.
        if (filter_) {
            FixedText<256> error;
            if (!filter_->isPartialStringValid(*this, proposed, error)) {
                lastError_ = error.str();
                return false;
            }
        }
        // An accepted edit clears the error, so lastEditError() speaks only of the latest
        // proposal.
        lastError_.clear();
        text_ = std::move(proposed);
        return true;
    }

    std::string text_;
    bool editable_ = true;
    bool secure_ = false;
    std::shared_ptr<EditFilter> filter_;
    std::string lastError_;
    Action focusLost_;
};

class HeadlessLabel final : public Headless<Label> {
  public:
    using Headless::Headless;
    std::string_view text() const override { return text_; }
    void setText(std::string_view text) override { text_ = text; }
    TextColor textColor() const override { return color_; }
    void setTextColor(TextColor color) override { color_ = color; }
    void sizeToFit() override { fitToText(text_); }

  private:
    std::string text_;
    TextColor color_ = TextColor::ControlText;
};

class HeadlessStepper final : public Headless<Stepper> {
  public:
    using Headless::Headless;
    int minimum() const override { return min_; }
    int maximum() const override { return max_; }
    void setRange(int minimum, int maximum) override {
        min_ = minimum;
        // std::clamp needs a minimum no greater than the maximum. A reversed range shrinks to its
        // minimum: setRange(5, 2) gives 5 to 5, and the value becomes 5.
        max_ = std::max(minimum, maximum);
        value_ = std::clamp(value_, min_, max_);
    }
    int value() const override { return value_; }
    void setValue(int value) override { value_ = std::clamp(value, min_, max_); }

    bool stepUp() override {
        if (!active())
            return false;
        // At the maximum the value stays but the action is still sent. The result says that the
        // click was taken, not that the value changed.
        if (value_ < max_)
            ++value_;
        sendAction();
        return true;
    }
    bool stepDown() override {
        if (!active())
            return false;
        // The same at the lower end: with the default range, a step down from 0 stays at 0 and
        // still sends the action.
        if (value_ > min_)
            --value_;
        sendAction();
        return true;
    }

  private:
    int min_ = 0;
    int max_ = 99;
    int value_ = 0;
};

class HeadlessDatePicker final : public Headless<DatePicker> {
  public:
    using Headless::Headless;
    DateTime dateTime() const override { return value_; }
    // An impossible date (a 31 April, a 25th hour) is not taken.
    void setDateTime(DateTime value) override {
        if (isValidDateTime(value))
            value_ = value;
    }
    bool userSetDateTime(DateTime value) override {
        // Unlike setDateTime(), this reports a refused date and sends the action for an accepted
        // one; a refused date keeps the old value.
        if (!active() || !isValidDateTime(value))
            return false;
        value_ = value;
        sendAction();
        return true;
    }

  private:
    DateTime value_;
};

} // namespace

HeadlessToolkit::HeadlessToolkit() : state_(std::make_unique<State>(*this)) {}
// Defined here because unique_ptr needs the complete State to delete it, and State is defined only
// in this source.
HeadlessToolkit::~HeadlessToolkit() = default;

// The caller owns the new widget, which has no parent until a container takes it. It keeps a
// reference to the state and must be destroyed before the toolkit.
std::unique_ptr<Widget> HeadlessToolkit::makeWidget(WidgetKind kind, Rect frame) {
    State &s = *state_;
    switch (kind) {
    case WidgetKind::View:
        return std::make_unique<HeadlessView>(s, frame);
    case WidgetKind::Window:
        return std::make_unique<HeadlessWindow>(s, frame);
    case WidgetKind::GroupBox:
        return std::make_unique<HeadlessGroupBox>(s, frame);
    case WidgetKind::Button:
        return std::make_unique<HeadlessButton>(s, frame);
    case WidgetKind::CheckBox:
        return std::make_unique<HeadlessCheckBox>(s, frame);
    case WidgetKind::RadioButton:
        return std::make_unique<HeadlessRadioButton>(s, frame);
    case WidgetKind::PopUpButton:
        return std::make_unique<HeadlessPopUpButton>(s, frame);
    case WidgetKind::TextField:
        return std::make_unique<HeadlessTextField>(s, frame);
    case WidgetKind::Label:
        return std::make_unique<HeadlessLabel>(s, frame);
    case WidgetKind::Stepper:
        return std::make_unique<HeadlessStepper>(s, frame);
    case WidgetKind::DatePicker:
        return std::make_unique<HeadlessDatePicker>(s, frame);
    }
    // Reached only by a value that is none of the kinds above.
    return nullptr;
}

// Does not wait or run other steps: the answer must already be at the front of the script. Each
// alert is recorded, with kScriptFailed as its answer if it could not be answered.
int HeadlessToolkit::runAlert(const Alert &alert) {
    State &s = *state_;
    // An alert without buttons counts as having one, so the answer 0 is valid for it.
    const auto buttons = static_cast<int>(std::max<std::size_t>(1, alert.buttons.size()));
    if (s.script.empty() || !s.script.front().isAlertAnswer) {
        // Recorded before fail(), so that a failure handler already finds the alert in the list.
        // The entry at the front is left in the script.
        s.alerts.push_back({alert, kScriptFailed});
        s.fail("alert \"" + alert.message + "\" / \"" + alert.informativeText + "\" met " +
               (s.script.empty() ? std::string("the end of the script")
                                 : "step \"" + s.script.front().label + "\"") +
               " instead of an answer");
        return kScriptFailed;
    }
    const int answer = s.script.front().alertAnswer;
    s.script.pop_front();
    // Answers are button indexes: with two buttons 0 and 1 are valid and 2 fails. The bad answer
    // has already been taken off the script.
    if (answer < 0 || answer >= buttons) {
        s.alerts.push_back({alert, kScriptFailed});
        s.fail("alert \"" + alert.message + "\" has no button " + std::to_string(answer));
        return kScriptFailed;
    }
    s.alerts.push_back({alert, answer});
    return answer;
}

void HeadlessToolkit::beep() {
    ++state_->beeps;
}

Size HeadlessToolkit::measureText(std::string_view text) const {
    int width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const bool ascii = static_cast<unsigned char>(text[i]) < 0x80;
        // Each UTF-8 sequence counts once, however many bytes it has: a two-byte "é" adds one wide
        // character. The height is one line even if the text holds line breaks.
        width += ascii ? kNarrowCharWidth : kWideCharWidth;
        i += sequenceLength(text, i);
    }
    return {width, kLineHeight};
}

Widget *HeadlessToolkit::focusedWidget() const {
    return state_->focus;
}

namespace {

const Widget &topLevelOf(const Widget &widget) {
    const Widget *top = &widget;
    // A widget without a parent is its own top level.
    while (top->parent() != nullptr)
        top = top->parent();
    return *top;
}

// Lists a widget before its children, and the children in the order they were added. This is the
// keyboard order before any setTabOrder() call is applied.
void appendInDocumentOrder(const Widget &widget, std::vector<const Widget *> &out) {
    out.push_back(&widget);
    if (const auto *view = dynamic_cast<const View *>(&widget))
        for (std::size_t i = 0; i < view->childCount(); ++i)
            appendInDocumentOrder(view->childAt(i), out);
}

// Shown once its window is (the window's own state does not count, as in Qt's isVisibleTo).
bool shownInWindow(const Widget &widget) {
    // Stops before the widget that has no parent, so a window that has not run yet does not make
    // all its children count as hidden.
    for (const Widget *w = &widget; w->parent() != nullptr; w = w->parent())
        if (w->isHidden())
            return false;
    return true;
}

bool takesKeyboardFocus(const Widget &widget) {
    switch (widget.kind()) {
    case WidgetKind::Button:
    case WidgetKind::CheckBox:
    case WidgetKind::RadioButton:
    case WidgetKind::PopUpButton:
    case WidgetKind::TextField:
    case WidgetKind::Stepper:
    case WidgetKind::DatePicker:
        return true;
    default:
        return false;
    }
}

} // namespace

void HeadlessToolkit::setTabOrder(Widget &first, Widget &second) {
    // Both widgets must already be in the same window when this is called; otherwise the call has
    // no effect, as it has for a widget paired with itself.
    if (&first != &second && &topLevelOf(first) == &topLevelOf(second))
        state_->tabOrder.emplace_back(&first, &second);
}

Widget *HeadlessToolkit::nextInTabOrder(const Widget &from) const {
    std::vector<const Widget *> chain;
    appendInDocumentOrder(topLevelOf(from), chain);
    // Each pair moves second to the place right after first, in call order, so later calls build
    // on earlier ones. From A B C D, the pair (A, D) gives A D B C, and then (D, C) gives A D C B.
    for (const auto &[first, second] : state_->tabOrder) {
        const auto at = std::find(chain.begin(), chain.end(), first);
        const auto moved = std::find(chain.begin(), chain.end(), second);
        // A pair is passed over when one of its widgets is not under this top-level widget.
        if (at == chain.end() || moved == chain.end())
            continue;
        chain.erase(moved);
        // first is looked up again because the erase may have shifted it and invalidated the
        // iterator.
        chain.insert(std::find(chain.begin(), chain.end(), first) + 1, second);
    }
    const auto start = std::find(chain.begin(), chain.end(), &from);
    if (start == chain.end())
        return nullptr;
    const std::size_t origin = static_cast<std::size_t>(start - chain.begin());
    // Wraps round the end and stops short of the starting widget. With four entries and origin 3
    // it tries 0, 1 and 2, so a widget is not offered as its own successor.
    for (std::size_t step = 1; step < chain.size(); ++step) {
        const Widget *candidate = chain[(origin + step) % chain.size()];
        if (takesKeyboardFocus(*candidate) && candidate->isEnabled() && shownInWindow(*candidate))
            return const_cast<Widget *>(candidate);
    }
    return nullptr;
}

Window *HeadlessToolkit::modalWindow() const {
    // Searched from the innermost run outwards. A window already stopped, whose loop has not yet
    // returned, is skipped in favour of the one around it.
    for (auto it = state_->modalStack.rbegin(); it != state_->modalStack.rend(); ++it) {
        if ((*it)->isRunningModal())
            return *it;
    }
    return nullptr;
}

// Only queues the step; a runModal() loop runs it later. A step may queue more, which go behind
// those already waiting.
void HeadlessToolkit::enqueue(std::string_view label, std::function<void()> step) {
    state_->script.push_back(State::Step{std::string(label), std::move(step), false, 0});
}

void HeadlessToolkit::enqueueAlertAnswer(int button) {
    // The button index is not checked here but when an alert takes the answer, since only then is
    // the number of buttons known.
    state_->script.push_back(
        State::Step{"alert answer " + std::to_string(button), {}, true, button});
}

std::size_t HeadlessToolkit::pendingSteps() const {
    // Steps queued behind the one that stops the last window stay here, so a count above 0 after a
    // run shows that part of the script was not used.
    return state_->script.size();
}

void HeadlessToolkit::setFailureHandler(std::function<void(std::string_view)> handler) {
    // An empty handler brings back the default of printing and aborting.
    state_->failureHandler = std::move(handler);
}

int HeadlessToolkit::beepCount() const {
    return state_->beeps;
}

std::span<const HeadlessToolkit::RecordedAlert> HeadlessToolkit::alerts() const {
    // A view of the live list: another alert may reallocate it, so take the span again after
    // running more steps.
    return state_->alerts;
}

std::span<const std::string> HeadlessToolkit::modalRuns() const {
    // Titles in the order the runs started, including runs that failed. Like alerts(), the span
    // may be invalidated by the next entry.
    return state_->modalRuns;
}

} // namespace qz::platform::ui
