// The headless widgets: the user calls and what they refuse, the program calls, measurement,
// and the script that answers modal runs and alerts.
#include <ui_headless.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz::platform::ui {
namespace {

// Shared by the toolkit tests: one headless toolkit, and two lists that record script failures and
// widget actions in the order they happen. Tests assert on these lists, so an unexpected extra
// action shows up as well as a missing one.
class Headless : public testing::Test {
  protected:
    void SetUp() override {
        // Without a handler a script failure aborts the process, so failures are collected here
        // and tests can go on to check their text.
        toolkit.setFailureHandler([this](std::string_view what) { failures.emplace_back(what); });
    }

    // A widget whose action counts the calls and remembers the sender's tag.
    template <class T> std::unique_ptr<T> counted(int tag) {
        auto widget = toolkit.make<T>({0, 0, 100, 25});
        widget->setTag(tag);
        // The sender's tag is stored rather than its address, so the expected list can be written
        // as plain numbers. The lambda refers to the fixture, which outlives the widgets local to
        // a test.
        widget->setAction([this](Widget &sender) { actions.push_back(sender.tag()); });
        return widget;
    }

    HeadlessToolkit toolkit;
    std::vector<std::string> failures;
    std::vector<int> actions;
};

TEST_F(Headless, MakesEveryKindAsItsClass) {
    for (WidgetKind kind :
         {WidgetKind::View, WidgetKind::Window, WidgetKind::GroupBox, WidgetKind::Button,
          WidgetKind::CheckBox, WidgetKind::RadioButton, WidgetKind::PopUpButton,
          WidgetKind::TextField, WidgetKind::Label, WidgetKind::Stepper, WidgetKind::DatePicker}) {
        auto widget = toolkit.makeWidget(kind, {1, 2, 3, 4});
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->kind(), kind);
        EXPECT_EQ(widget->frame(), (Rect{1, 2, 3, 4}));
        EXPECT_EQ(&widget->toolkit(), &toolkit);
    }
    // A group box passes a cast to its base class View, but a cast to the unrelated Button gives
    // null.
    auto box = toolkit.make<GroupBox>({});
    EXPECT_NE(widget_cast<View>(box.get()), nullptr);
    EXPECT_EQ(widget_cast<Button>(box.get()), nullptr);
}

// Setters used by the program change the state silently. The user calls, such as click and
// userSelectItem, are the ones that send actions, which keeps code that refreshes its widgets from
// triggering itself.
TEST_F(Headless, ProgramChangesSendNoAction) {
    auto check = counted<CheckBox>(1);
    auto popUp = counted<PopUpButton>(2);
    auto field = counted<TextField>(3);
    auto stepper = counted<Stepper>(4);
    check->setState(1);
    popUp->addItem("A");
    popUp->selectItem(0);
    field->setText("x");
    stepper->setValue(5);
    EXPECT_TRUE(actions.empty());
}

TEST_F(Headless, CheckBoxTogglesAndRadioButtonTurnsOn) {
    auto check = counted<CheckBox>(1);
    auto radio = counted<RadioButton>(2);
    EXPECT_TRUE(check->click());
    EXPECT_EQ(check->state(), 1);
    EXPECT_TRUE(check->click());
    EXPECT_EQ(check->state(), 0);
    EXPECT_TRUE(radio->click());
    // A click on a radio button that is already on leaves it on but still sends its action, hence
    // the two 2s in the list below.
    EXPECT_TRUE(radio->click());
    EXPECT_EQ(radio->state(), 1);
    EXPECT_EQ(actions, (std::vector<int>{1, 1, 2, 2}));
    // The state holds only off or on here, so 7 is stored as 1.
    check->setState(7);
    EXPECT_EQ(check->state(), 1);
}

TEST_F(Headless, HiddenContainerHidesItsChildrenFromTheUser) {
    auto box = toolkit.make<GroupBox>({});
    // The box takes ownership of the button, and addChild returns it as a plain Widget. The cast
    // back is valid because the child was made as a Button just here.
    auto &button = static_cast<Button &>(box->addChild(counted<Button>(5)));
    EXPECT_EQ(button.parent(), box.get());
    EXPECT_EQ(box->findByTag(5), &button);
    box->setHidden(true);
    // isHidden reports the widget's own flag, which the box does not change. isVisible also takes
    // the parents into account, and that is what decides whether a click is accepted.
    EXPECT_FALSE(button.isHidden());
    EXPECT_FALSE(button.isVisible());
    EXPECT_FALSE(button.click());
    box->setHidden(false);
    EXPECT_TRUE(button.click());
    EXPECT_EQ(actions, std::vector<int>{5});
}

TEST_F(Headless, PopUpItemsWithAutomaticEnablingOnAndOff) {
    auto popUp = counted<PopUpButton>(7);
    EXPECT_EQ(popUp->selectedIndex(), -1);
    popUp->addItem("Off");
    EXPECT_EQ(popUp->selectedIndex(), 0) << "the first item is selected";
    popUp->addItem("On");
    popUp->setItemRepresentedObject(1, "True");
    // The flag is stored even while automatic enabling ignores it, and it takes effect once that
    // is switched off below.
    popUp->setItemEnabled(1, false);

    EXPECT_TRUE(popUp->autoenablesItems());
    EXPECT_TRUE(popUp->isItemEnabled(1)) << "automatic enabling ignores the item flags";
    EXPECT_TRUE(popUp->userSelectItem(1));

    popUp->setAutoenablesItems(false);
    EXPECT_FALSE(popUp->isItemEnabled(1));
    EXPECT_FALSE(popUp->userSelectItem(1));
    EXPECT_TRUE(popUp->userSelectItem(0));
    // With two items the valid indexes are 0 and 1, so 2 is just past the end. Refused choices
    // send no action: the two 7s come from the accepted choices of item 1 and then item 0.
    EXPECT_FALSE(popUp->userSelectItem(2));
    EXPECT_FALSE(popUp->userSelectItem(-1));
    EXPECT_EQ(actions, (std::vector<int>{7, 7}));
    EXPECT_EQ(popUp->selectedIndex(), 0);

    EXPECT_EQ(popUp->itemRepresentedObject(1), "True");
    // Asking for the title of an item that does not exist gives an empty string rather than
    // failing.
    EXPECT_EQ(popUp->itemTitle(5), "");
    popUp->selectItem(5);
    EXPECT_EQ(popUp->selectedIndex(), -1) << "an index outside the list selects nothing";
    popUp->removeAllItems();
    EXPECT_EQ(popUp->itemCount(), 0);
    EXPECT_EQ(popUp->selectedIndex(), -1);
}

TEST_F(Headless, TextFieldTypingPastingAndReturn) {
    auto field = counted<TextField>(9);
    EXPECT_TRUE(field->typeText("用紙A"));
    EXPECT_EQ(field->text(), "用紙A");
    EXPECT_TRUE(field->hasFocus());
    // Replacing swaps the whole text, so "用紙A" becomes "B" and nothing of the old text stays.
    EXPECT_TRUE(field->replaceText("B"));
    EXPECT_EQ(field->text(), "B");
    EXPECT_TRUE(actions.empty()) << "typing sends no action";
    // Committing stands for the Return key and is what sends the field's action.
    EXPECT_TRUE(field->commitEditing());
    EXPECT_EQ(actions, std::vector<int>{9});

    // Read-only and disabled are separate states, and either one is enough to refuse the user's
    // input. The text stays "B" through all the refused calls.
    field->setEditable(false);
    EXPECT_FALSE(field->typeText("C"));
    field->setEditable(true);
    field->setEnabled(false);
    EXPECT_FALSE(field->replaceText("C"));
    EXPECT_FALSE(field->commitEditing());
    EXPECT_EQ(field->text(), "B");
}

// The filter sees the whole proposed text of every keystroke, multi-byte characters whole.
TEST_F(Headless, EditFilterSeesEachProposedText) {
    struct Recorder final : EditFilter {
        bool isPartialStringValid(TextField &, std::string_view proposed, TextBuffer &) override {
            seen.emplace_back(proposed);
            return true;
        }
        std::vector<std::string> seen;
    };
    // The recorder is shared with the field, so the test can still read what it has seen after
    // handing it over.
    auto recorder = std::make_shared<Recorder>();
    auto field = toolkit.make<TextField>({});
    field->setEditFilter(recorder);
    EXPECT_EQ(field->editFilter(), recorder.get());
    // The text is three characters but seven bytes, as each half-width character takes three bytes
    // in UTF-8. The filter is asked three times, once per character and never in the middle of
    // one.
    EXPECT_TRUE(field->typeText("aｶﾞ"));
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"a", "aｶ", "aｶﾞ"}));
    field->setText("zzz");
    EXPECT_EQ(recorder->seen.size(), 3u) << "the program's text is not filtered";
}

TEST_F(Headless, StepperStaysInItsRangeAndSendsEveryClick) {
    auto stepper = counted<Stepper>(11);
    // Setting a range also moves the current value into it, so no separate setValue is needed to
    // make it valid.
    stepper->setRange(1, 3);
    EXPECT_EQ(stepper->value(), 1) << "the value follows the range";
    // A value beyond the range is clamped to the nearest bound, here from 300 to 3.
    stepper->setValue(300);
    EXPECT_EQ(stepper->value(), 3);
    // At the maximum the click is still accepted and sends its action although the value stays 3.
    // Code that listens must not take an action as proof of a change.
    EXPECT_TRUE(stepper->stepUp());
    EXPECT_EQ(stepper->value(), 3);
    EXPECT_TRUE(stepper->stepDown());
    EXPECT_EQ(stepper->value(), 2);
    EXPECT_EQ(actions, (std::vector<int>{11, 11}));
    // A maximum below the minimum is raised to it, so the range 10 to 5 becomes the single value
    // 10.
    stepper->setRange(10, 5);
    EXPECT_EQ(stepper->minimum(), 10);
    EXPECT_EQ(stepper->maximum(), 10);
}

TEST_F(Headless, DatePickerTakesOnlyRealDates) {
    auto picker = counted<DatePicker>(12);
    const DateTime start{2024, 3, 7, 9, 5, 0};
    picker->setDateTime(start);
    EXPECT_EQ(picker->dateTime(), start);
    // April has 30 days, 2023 is not a leap year and hours end at 23, so these three are refused.
    // 29 February 2024 exists, and that choice sends the only action.
    EXPECT_FALSE(picker->userSetDateTime({2024, 4, 31, 9, 5, 0}));
    EXPECT_FALSE(picker->userSetDateTime({2023, 2, 29, 9, 5, 0}));
    EXPECT_FALSE(picker->userSetDateTime({2024, 3, 7, 24, 0, 0}));
    EXPECT_TRUE(picker->userSetDateTime({2024, 2, 29, 23, 59, 59}));
    EXPECT_EQ(actions, std::vector<int>{12});
}

TEST_F(Headless, LabelColourAndDeterministicSizes) {
    auto label = toolkit.make<Label>({0, 0, 200, 25});
    EXPECT_EQ(label->textColor(), TextColor::ControlText);
    label->setTextColor(TextColor::LightGray);
    EXPECT_EQ(label->textColor(), TextColor::LightGray);

    // Sizes follow a fixed rule instead of a real font, so they are the same on every machine. The
    // five letters of "Paper" give 5 * 7 = 35, the two wide characters give 2 * 14 = 28, and the
    // height is 17 even for empty text.
    EXPECT_EQ(toolkit.measureText(""), (Size{0, 17}));
    EXPECT_EQ(toolkit.measureText("Paper"), (Size{35, 17}));
    EXPECT_EQ(toolkit.measureText("用紙"), (Size{28, 17}));
    label->setText("Paper:");
    // The fitted width is the text plus 4: six characters give 6 * 7 + 4 = 46. The height shrinks
    // from 25 to 17 and the origin stays.
    label->sizeToFit();
    EXPECT_EQ(label->frame(), (Rect{0, 0, 46, 17}));

    auto popUp = toolkit.make<PopUpButton>({5, 5, 10, 10});
    popUp->addItem("A4");
    popUp->addItem("Letter");
    // "Letter" needs 6 * 7 + 4 = 46 while the selected "A4" would need only 18, so choosing
    // another item later does not cut off its title.
    popUp->sizeToFit();
    EXPECT_EQ(popUp->frame(), (Rect{5, 5, 46, 17})) << "fits the widest item";
}

TEST_F(Headless, FocusLeavesWithTheWidget) {
    auto field = toolkit.make<TextField>({});
    field->setFocus();
    EXPECT_EQ(toolkit.focusedWidget(), field.get());
    // Destroying the widget must clear the toolkit's focus pointer, or it would point to freed
    // memory.
    field.reset();
    EXPECT_EQ(toolkit.focusedWidget(), nullptr);
}

// A text field hears when another widget takes the focus from it, and only then.
TEST_F(Headless, FieldHearsTheFocusGoElsewhere) {
    auto first = toolkit.make<TextField>({});
    auto second = toolkit.make<TextField>({});
    auto button = toolkit.make<Button>({});
    std::vector<std::string> lost;
    first->setObjectName("first");
    second->setObjectName("second");
    for (TextField *field : {first.get(), second.get()})
        field->setFocusLostAction(
            [&lost](Widget &sender) { lost.emplace_back(sender.objectName()); });
    first->setFocus();
    first->setFocus(); // already there: nothing is lost
    EXPECT_TRUE(lost.empty());
    second->setFocus();
    // The button has no focus action of its own, yet taking the focus still notifies the second
    // field. The notice goes to the widget that loses the focus.
    button->setFocus();
    EXPECT_EQ(lost, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Headless, NestedModalRunsStopInnermostFirst) {
    auto outer = toolkit.make<Window>({});
    auto inner = toolkit.make<Window>({});
    outer->setTitle("outer");
    inner->setTitle("inner");
    EXPECT_TRUE(outer->isHidden());
    int innerResult = 0;
    EXPECT_EQ(toolkit.modalWindow(), nullptr);
    // Queued steps run only once a modal run takes them. The outer run takes "open inner", whose
    // call to runModal does not return until the nested run has taken "stop inner". Control then
    // comes back to the outer run, which takes "stop outer".
    toolkit.enqueue("open inner", [&] {
        EXPECT_EQ(toolkit.modalWindow(), outer.get());
        innerResult = inner->runModal();
    });
    toolkit.enqueue("stop inner", [&] {
        EXPECT_EQ(toolkit.modalWindow(), inner.get());
        EXPECT_TRUE(inner->isRunningModal());
        EXPECT_FALSE(inner->isHidden());
        inner->stopModal(7);
    });
    toolkit.enqueue("stop outer", [&] {
        EXPECT_EQ(toolkit.modalWindow(), outer.get()) << "the inner run has ended";
        outer->stopModal(3);
    });
    EXPECT_EQ(outer->runModal(), 3);
    EXPECT_EQ(toolkit.modalWindow(), nullptr);
    EXPECT_EQ(innerResult, 7);
    // Both runs stay on record after they have ended.
    EXPECT_EQ(toolkit.modalRuns().size(), 2u);
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(outer->isHidden());
}

TEST_F(Headless, StoppingAWindowThatDoesNotRunOnlyClosesIt) {
    auto window = toolkit.make<Window>({});
    // A stop with no run in progress is not remembered: the later run returns 2 from its own step,
    // not the 5 given here.
    window->stopModal(5);
    toolkit.enqueue("stop", [&] { window->stopModal(2); });
    EXPECT_EQ(window->runModal(), 2);
}

TEST_F(Headless, AlertsAreAnsweredByTheScriptAndRecorded) {
    // An answer is the index of a button and answers are used in the order they were queued, so 1
    // picks "Cancel" in the first alert and 0 confirms the second.
    toolkit.enqueueAlertAnswer(1);
    toolkit.enqueueAlertAnswer(0);
    const Alert twoButtons{
        "Delete?", "It cannot be undone.", {"Delete", "Cancel"}, AlertStyle::Critical};
    EXPECT_EQ(toolkit.runAlert(twoButtons), 1);
    EXPECT_EQ(toolkit.runAlert(Alert{"Done", "", {}, AlertStyle::Informational}), 0)
        << "an alert without buttons has its OK button";
    ASSERT_EQ(toolkit.alerts().size(), 2u);
    EXPECT_EQ(toolkit.alerts()[0].alert.buttons[1], "Cancel");
    EXPECT_EQ(toolkit.alerts()[0].alert.style, AlertStyle::Critical);
    EXPECT_EQ(toolkit.alerts()[1].alert.message, "Done");
    EXPECT_TRUE(failures.empty());
}

TEST_F(Headless, BeepsAreCounted) {
    toolkit.beep();
    toolkit.beep();
    EXPECT_EQ(toolkit.beepCount(), 2);
}

// Each way a script can miss the code it drives is a loud failure, never a silent answer.
TEST_F(Headless, ScriptMismatchesFailLoudly) {
    auto window = toolkit.make<Window>({});
    window->setTitle("Sheet");

    // With nothing queued the run could never end, so it reports the failure and returns the
    // special result instead of blocking.
    EXPECT_EQ(window->runModal(), HeadlessToolkit::kScriptFailed);
    EXPECT_FALSE(window->isRunningModal());

    // The window uses up this answer when it fails on it. The next alert therefore finds an empty
    // script and not a leftover 0.
    toolkit.enqueueAlertAnswer(0);
    EXPECT_EQ(window->runModal(), HeadlessToolkit::kScriptFailed);

    EXPECT_EQ(toolkit.runAlert({"Hello", "", {"OK"}, AlertStyle::Warning}),
              HeadlessToolkit::kScriptFailed);
    // Two buttons allow the answers 0 and 1, so 2 names none.
    toolkit.enqueueAlertAnswer(2);
    EXPECT_EQ(toolkit.runAlert({"Hello", "", {"OK", "Cancel"}, AlertStyle::Warning}),
              HeadlessToolkit::kScriptFailed);
    toolkit.enqueue("a click", [] {});
    EXPECT_EQ(toolkit.runAlert({"Hello", "", {"OK"}, AlertStyle::Warning}),
              HeadlessToolkit::kScriptFailed);
    EXPECT_EQ(toolkit.pendingSteps(), 1u) << "a step an alert cannot take stays queued";

    // Two failures come from the modal runs and three from the alerts, in the order of the calls
    // above.
    ASSERT_EQ(failures.size(), 5u);
    EXPECT_EQ(failures[0], "the script ended while window \"Sheet\" was still running modally");
    EXPECT_EQ(failures[1], "window \"Sheet\" met an alert answer (0) but no alert was shown");
    EXPECT_EQ(failures[2], "alert \"Hello\" / \"\" met the end of the script instead of an answer");
    EXPECT_EQ(failures[3], "alert \"Hello\" has no button 2");
    EXPECT_EQ(failures[4], "alert \"Hello\" / \"\" met step \"a click\" instead of an answer");
    EXPECT_EQ(toolkit.alerts().size(), 3u) << "failed alerts are recorded too";
}

TEST(ApplicationToolkit, SetOneElseAHeadlessOneThatStays) {
    Toolkit &fallback = applicationToolkit();
    EXPECT_NE(dynamic_cast<HeadlessToolkit *>(&fallback), nullptr);
    EXPECT_EQ(&applicationToolkit(), &fallback) << "made once";
    HeadlessToolkit mine;
    // The toolkit is set by pointer and lives in this test, so it has to be unset again before the
    // test returns.
    setApplicationToolkit(&mine);
    EXPECT_EQ(&applicationToolkit(), &mine);
    setApplicationToolkit(nullptr);
    // Passing null brings back the same fallback object as before, not a new one.
    EXPECT_EQ(&applicationToolkit(), &fallback);
}

TEST(HeadlessDefaultFailure, AbortsTheProcess) {
    // The statement runs in a child process, so the abort does not end the test program. The
    // toolkit is made without the fixture because the fixture's handler would collect the failure
    // and keep the process alive.
    EXPECT_DEATH(
        {
            HeadlessToolkit toolkit;
            auto window = toolkit.make<Window>({});
            window->setTitle("Sheet");
            (void)window->runModal();
        },
        "headless toolkit: the script ended while window \"Sheet\" was still running modally");
}

} // namespace
} // namespace qz::platform::ui
