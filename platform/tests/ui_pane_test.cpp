// A small pane made from an interface file in a bundle, driven through the headless toolkit as
// a user would drive it: clicks, typing refused by an edit filter, a sheet run modally by a
// script and stopped by its OK button, and an alert.
#include <bundle.h>
#include <pde_interfaces.h>
#include <ui_headless.h>
#include <ui_interface_file.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace qz::platform::ui {
namespace {

using platform::Bundle;

// The view a pane hands the print dialog is this toolkit's view.
static_assert(std::is_same_v<decltype(std::declval<platform::PDEPanel &>().panelView()), View *>);

// QZ_SOURCE_DIR has to be defined by the build as the source root, so the tests find the bundle
// whatever directory they are run from.
const std::filesystem::path kBundle =
    std::filesystem::path(QZ_SOURCE_DIR) / "platform/tests/data/TestPane.plugin";

// Digits only, at most `max` characters; a refused edit beeps, as the panes' formatters do.
class DigitsFilter final : public EditFilter {
  public:
    explicit DigitsFilter(std::size_t max) : max_(max) {}
    bool isPartialStringValid(TextField &field, std::string_view proposed,
                              TextBuffer &error) override {
        // An empty proposal passes, since all_of holds for no characters; a user can therefore
        // clear the field. Bytes of a multi-byte UTF-8 character fall outside '0' to '9' and are
        // refused.
        const bool digits = std::all_of(proposed.begin(), proposed.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
        // size() counts bytes, which equals characters here because only ASCII digits get this
        // far.
        if (digits && proposed.size() <= max_)
            return true;
        // The same text is reported for a wrong character and for one too many, so lastEditError()
        // does not tell the two cases apart.
        error.assign("String too long.");
        field.toolkit().beep();
        return false;
    }

  private:
    std::size_t max_;
};

// The pane: outlets from the interface file, target-actions wired to its own handlers.
class TestPane {
  public:
    // Each failed step returns early and leaves ready false, with some or all widget pointers
    // still null. A test must assert ready before it touches any of them.
    explicit TestPane(std::vector<std::string> languages = {}) {
        bundle = Bundle::open(kBundle);
        if (!bundle)
            return;
        // The languages are set before the interface file is loaded and before openSheet() or
        // onOK() looks up a string.
        bundle->setPreferredLanguages(std::move(languages));
        if (!bundle->resourceExists("TestPane", "nib"))
            return;
        nib = InterfaceFile::loadNamed(*bundle, "TestPane", toolkit);
        if (!nib)
            return;
        view = nib->outlet<View>("TestPane");
        staple = nib->outlet<CheckBox>("stapleCheck");
        copies = nib->outlet<TextField>("copiesField");
        setup = nib->outlet<Button>("setupButton");
        sheet = nib->outlet<Window>("setupSheet");
        margin = nib->outlet<TextField>("marginField");
        ok = nib->outlet<Button>("okButton");
        cancel = nib->outlet<Button>("cancelButton");
        if (!view || !staple || !copies || !setup || !sheet || !margin || !ok || !cancel)
            return;

        copies->setEditFilter(std::make_shared<DigitsFilter>(3));
        margin->setEditFilter(std::make_shared<DigitsFilter>(3));
        // The handlers capture this, so the pane must stay at the address where it was built. The
        // check box toggles before it sends its action, so the state read here is the new one.
        staple->setAction([this](Widget &sender) {
            senders.push_back(sender.tag());
            stapleState = staple->state();
        });
        setup->setAction([this](Widget &) { openSheet(); });
        ok->setAction([this](Widget &) { onOK(); });
        cancel->setAction([this](Widget &) { sheet->stopModal(0); });
        ready = true;
    }

    void openSheet() {
        // The title is set first because runModal() records it as the run starts. runModal() then
        // returns only when a scripted step has stopped the sheet or the script has failed.
        sheet->setTitle(bundle->localizedString("Setup Sheet Title"));
        sheetResult = sheet->runModal();
    }

    // Refuses an empty margin with an alert and keeps the sheet open; else commits and closes.
    void onOK() {
        if (margin->text().empty()) {
            // The alert takes its answer from the front of the toolkit's script, so a test has to
            // queue that answer straight after the step that clicks OK. With one button the answer
            // is not needed here.
            toolkit.runAlert(Alert{"",
                                   bundle->localizedString("Message22b"),
                                   {bundle->localizedString("Alert OK Btn")},
                                   AlertStyle::Warning});
            // Returning without stopModal() is what keeps the sheet's loop running; the next
            // scripted step then finds the margin field focused.
            margin->setFocus();
            return;
        }
        committedMargin = margin->text();
        sheet->stopModal(1);
    }

    // Members are destroyed in reverse order, so declaring the toolkit first makes it outlive the
    // interface file. Headless widgets write to the toolkit's state in their destructors.
    HeadlessToolkit toolkit;
    std::shared_ptr<Bundle> bundle;
    std::unique_ptr<InterfaceFile> nib;
    View *view = nullptr;
    CheckBox *staple = nullptr;
    TextField *copies = nullptr;
    Button *setup = nullptr;
    Window *sheet = nullptr;
    TextField *margin = nullptr;
    Button *ok = nullptr;
    Button *cancel = nullptr;
    bool ready = false;

    std::vector<int> senders;
    // -1 marks "no action yet", since a check box state is 0 or 1.
    int stapleState = -1;
    int sheetResult = -1;
    std::string committedMargin;
};

TEST(UiPane, ClickRunsTheTargetActionWithTheSenderAndIsRefusedWhileDisabled) {
    TestPane pane;
    ASSERT_TRUE(pane.ready);

    EXPECT_TRUE(pane.staple->click());
    // Nothing in this test sets a tag, so 102 is the one the interface file gives the check box.
    EXPECT_EQ(pane.senders, std::vector<int>{102});
    EXPECT_EQ(pane.stapleState, 1);

    pane.staple->setEnabled(false);
    EXPECT_FALSE(pane.staple->click());
    pane.staple->setEnabled(true);
    // The check box itself is still enabled and not hidden; hiding the view above it is enough to
    // refuse the click.
    pane.view->setHidden(true); // the pane is not shown
    EXPECT_FALSE(pane.staple->click());
    // A refused click neither sends the action nor toggles, so the count and the state are those
    // of the first click.
    EXPECT_EQ(pane.senders.size(), 1u);
    EXPECT_EQ(pane.staple->state(), 1);
}

TEST(UiPane, TypedTextRefusedByTheEditFilterBeepsAndKeepsTheField) {
    TestPane pane;
    ASSERT_TRUE(pane.ready);

    // "1" is proposed first and taken, then "1a" is refused. One refusal makes the whole call
    // return false, yet the accepted character stays.
    EXPECT_FALSE(pane.copies->typeText("1a"));
    EXPECT_EQ(pane.copies->text(), "1");
    EXPECT_EQ(pane.toolkit.beepCount(), 1);
    EXPECT_EQ(pane.copies->lastEditError(), "String too long.");
    EXPECT_TRUE(pane.copies->hasFocus());

    // Keystrokes after a refused one still count, each on its own.
    EXPECT_FALSE(pane.copies->typeText("x23"));
    EXPECT_EQ(pane.copies->text(), "123");
    EXPECT_EQ(pane.copies->lastEditError(), "") << "the last keystroke was accepted";
    EXPECT_FALSE(pane.copies->typeText("4")); // a fourth character is too long
    EXPECT_EQ(pane.copies->text(), "123");
    EXPECT_EQ(pane.toolkit.beepCount(), 3);
}

TEST(UiPane, SheetRunsModallyUntilItsOKButtonStopsIt) {
    TestPane pane;
    ASSERT_TRUE(pane.ready);
    EXPECT_TRUE(pane.sheet->isHidden());
    EXPECT_FALSE(pane.ok->click()) << "a sheet that is not shown takes no clicks";

    // The steps have to be queued before the click below, because the modal run takes them from
    // inside that click and fails if it finds none.
    pane.toolkit.enqueue("type 15", [&] { EXPECT_TRUE(pane.margin->typeText("15")); });
    pane.toolkit.enqueue("click OK", [&] { EXPECT_TRUE(pane.ok->click()); });
    // This call covers the whole modal run: it returns after the queued OK click has stopped the
    // sheet.
    EXPECT_TRUE(pane.setup->click());

    EXPECT_EQ(pane.sheetResult, 1);
    EXPECT_EQ(pane.committedMargin, "15");
    EXPECT_EQ(pane.toolkit.pendingSteps(), 0u);
    ASSERT_EQ(pane.toolkit.modalRuns().size(), 1u);
    EXPECT_EQ(pane.toolkit.modalRuns()[0], "Margin Setup");
    EXPECT_FALSE(pane.sheet->isRunningModal());
    EXPECT_TRUE(pane.sheet->isHidden());
}

TEST(UiPane, RefusedValueShowsARecordedAlertAndTheSheetStaysOpen) {
    TestPane pane;
    ASSERT_TRUE(pane.ready);

    pane.toolkit.enqueue("click OK with no margin", [&] { pane.ok->click(); });
    // The click above is still running when runAlert() takes this entry. Placed anywhere else in
    // the script, it would make the alert or the modal loop fail.
    pane.toolkit.enqueueAlertAnswer(0);
    pane.toolkit.enqueue("check focus", [&] { EXPECT_TRUE(pane.margin->hasFocus()); });
    pane.toolkit.enqueue("type 7", [&] { pane.margin->typeText("7"); });
    pane.toolkit.enqueue("click OK", [&] { pane.ok->click(); });
    pane.setup->click();

    ASSERT_EQ(pane.toolkit.alerts().size(), 1u);
    const auto &alert = pane.toolkit.alerts()[0];
    EXPECT_EQ(alert.alert.message, "");
    // The pane passes the localized string on as it is, so the "[n]" stays in the text.
    EXPECT_EQ(alert.alert.informativeText, "Enter a margin from 0 to [n] mm.");
    EXPECT_EQ(alert.alert.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(alert.alert.style, AlertStyle::Warning);
    EXPECT_EQ(alert.answer, 0);
    // The second OK click finds "7" in the field, so it commits and stops the sheet without
    // another alert.
    EXPECT_EQ(pane.sheetResult, 1);
    EXPECT_EQ(pane.committedMargin, "7");
}

TEST(UiPane, ScriptThatEndsBeforeTheSheetStopsFailsLoudly) {
    TestPane pane;
    ASSERT_TRUE(pane.ready);
    std::vector<std::string> failures;
    // Without a handler the failure would abort the whole test program instead of returning to
    // this test.
    pane.toolkit.setFailureHandler([&](std::string_view what) { failures.emplace_back(what); });

    pane.toolkit.enqueue("type 15", [&] { pane.margin->typeText("15"); });
    pane.setup->click();

    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("\"Margin Setup\""), std::string::npos) << failures[0];
    // The only step types text and stops nothing, so the loop finds the script empty and gives up.
    // OK was not clicked, so the typed "15" is not committed.
    EXPECT_EQ(pane.sheetResult, HeadlessToolkit::kScriptFailed);
    EXPECT_EQ(pane.committedMargin, "");
}

TEST(UiPane, SheetTitleFollowsTheLanguage) {
    TestPane pane({"ja_JP", "ja"});
    ASSERT_TRUE(pane.ready);
    // The Cancel handler stops the sheet with 0, which differs from both the 1 of OK and the
    // initial -1.
    pane.toolkit.enqueue("cancel", [&] { pane.cancel->click(); });
    pane.setup->click();
    EXPECT_EQ(pane.sheetResult, 0);
    ASSERT_EQ(pane.toolkit.modalRuns().size(), 1u);
    EXPECT_EQ(pane.toolkit.modalRuns()[0], "余白の設定");
}

// Rows the panes build at run time: a title sized to its text and a list beside it, children
// of the group box and found by tag like the file's own widgets.
TEST(UiPane, RunTimeRowsJoinTheGroupBox) {
    TestPane pane;
    ASSERT_TRUE(pane.ready);
    auto *box = pane.nib->outlet<GroupBox>("optionsBox");
    ASSERT_NE(box, nullptr);

    auto title = pane.toolkit.make<Label>({0, 0, 200, 25});
    title->setText("Staple");
    title->sizeToFit();
    const int titleWidth = title->frame().width + 15;
    // "Staple" is 6 characters of width 7, plus an inset of 4 and a gap of 15: 61 in all. The list
    // then starts at 30 + 61 = 91 and is 340 - 61 = 279 wide.
    EXPECT_EQ(titleWidth, 6 * 7 + 4 + 15);
    auto list = pane.toolkit.make<PopUpButton>({30 + titleWidth, 142, 340 - titleWidth, 25});
    list->setTag(3001);
    // While items are enabled automatically, the flag set by setItemEnabled() is ignored, and item
    // 1 below could be picked.
    list->setAutoenablesItems(false);
    list->addItem("Off");
    list->addItem("Left");
    list->setItemRepresentedObject(1, "SinglePortrait");
    list->setItemEnabled(1, false);
    // The box takes ownership, but the widget stays at its heap address, so the reference remains
    // valid as long as the box keeps the child.
    Label &titleRef = static_cast<Label &>(box->addChild(std::move(title)));
    box->addChild(std::move(list));

    EXPECT_EQ(titleRef.parent(), box);
    auto *found = widget_cast<PopUpButton>(pane.nib->findByTag(3001));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->frame(), (Rect{91, 142, 279, 25}));
    EXPECT_EQ(found->itemRepresentedObject(1), "SinglePortrait");
    EXPECT_FALSE(found->userSelectItem(1)) << "a disabled item cannot be picked";
    // The first item added became the selection, and the refused pick leaves it there.
    EXPECT_EQ(found->selectedIndex(), 0);
}

} // namespace
} // namespace qz::platform::ui
