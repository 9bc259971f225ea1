// The headless backend of the UI toolkit: widgets kept in memory, driven by tests through the
// same user calls a click, a selection or a keystroke makes.
//
// Modal runs and alerts are answered by a script: a queue of steps that the tests fill before
// they start the code that runs a window modally. A modal run executes the steps in order
// until its window is stopped; an alert takes the next step, which must be an alert answer.
// When the script does not fit (it ends while a window still runs, an alert meets an action or
// the end, a run meets an answer that no alert asked for) the run fails loudly: the failure handler
// is called with a description (by default it prints it to standard error and aborts), and the run
// returns `kScriptFailed`. Alerts and beeps are recorded for the tests to check.
//
// The toolkit must outlive the widgets it made, and a window its own modal run.
#pragma once

#include "ui_toolkit.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace qz::platform::ui {

class QZ_PLATFORM_API HeadlessToolkit final : public Toolkit {
  public:
    // What runModal and runAlert answer after a script failure (once the handler returned).
    static constexpr int kScriptFailed = -1000;

    // Fixed metrics that make measurement deterministic: an ASCII character is 7 wide, any
    // other character 14, a line 17 high; sizeToFit adds 4 to the text's width.
    static constexpr int kNarrowCharWidth = 7;
    static constexpr int kWideCharWidth = 14;
    static constexpr int kLineHeight = 17;
    static constexpr int kTextInset = 4;

    struct RecordedAlert {
        Alert alert;
        int answer = 0;
    };

    HeadlessToolkit();
    ~HeadlessToolkit() override;

    [[nodiscard]] std::unique_ptr<Widget> makeWidget(WidgetKind kind, Rect frame) override;
    int runAlert(const Alert &alert) override;
    void beep() override;
    [[nodiscard]] Size measureText(std::string_view text) const override;
    [[nodiscard]] Widget *focusedWidget() const override;
    [[nodiscard]] Window *modalWindow() const override;
    void setTabOrder(Widget &first, Widget &second) override;
    [[nodiscard]] Widget *nextInTabOrder(const Widget &from) const override;

    // Appends a step a modal run executes (for example a click); the label names it in failures.
    void enqueue(std::string_view label, std::function<void()> step);
    // Appends the answer to the next alert: the 0-based position of the button pressed.
    void enqueueAlertAnswer(int button);
    [[nodiscard]] std::size_t pendingSteps() const;
    void setFailureHandler(std::function<void(std::string_view description)> handler);

    [[nodiscard]] int beepCount() const;
    [[nodiscard]] std::span<const RecordedAlert> alerts() const;
    // Titles of the windows run modally, in the order their runs started.
    [[nodiscard]] std::span<const std::string> modalRuns() const;

    struct State;

  private:
    std::unique_ptr<State> state_;
};

} // namespace qz::platform::ui
