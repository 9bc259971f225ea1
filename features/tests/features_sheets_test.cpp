// The separator, number-in-sequence and offset stacking sheets as the print dialog meets them:
// the built Features.plugin through the host, the sheets run modally by a script on the
// headless toolkit.
#include <dialog_host.h>
#include <pde_interfaces.h>
#include <print_settings.h>
#include <ui_headless.h>

#include <gtest/gtest.h>

#include <cups/ppd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace qz::features {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;

const fs::path kFullPPD = fs::path(QZ_SOURCE_DIR) / "resources/tests/ppd/qz-office-c75f.ppd";

// Builds the full settings key from a short name, so "TrimmerMMShiftTicket" becomes the long
// prefixed key. The helper text() takes the finished key and adds no prefix itself, so a short
// name passed straight to it looks up a different key.
std::string Ticket(std::string_view name) {
    return "com.tamsolin.qd.jt.printsettings.pdf.jp." + std::string(name);
}

// One print dialog with the Features pane, opened as the dialog opens it.
class Dialog {
  public:
    // Builds the host, then the dialog that takes ownership of it, then loads the bundle, which
    // must offer exactly one panel. A constructor cannot use the fatal ASSERT macros, so a failed
    // host is reported with EXPECT and leaves dialog_ null. pane() and open() check for that. The
    // other helpers do not, so a test asserts open() before using them.
    explicit Dialog(const platform::PrintSettings *settings = nullptr,
                    const fs::path &ppd = kFullPPD) {
        std::string error;
        std::unique_ptr<host::PrintDialogHost> host =
            host::PrintDialogHost::create("FeaturesQueue", ppd, error);
        EXPECT_TRUE(host) << error;
        if (!host)
            return;
        // The settings are assigned before the bundle is loaded, so the restore step in open()
        // already finds the stored values.
        if (settings != nullptr)
            *host->printSettings() = *settings;
        dialog_ = std::make_unique<host::PrintDialog>(std::move(host));
        EXPECT_TRUE(dialog_->addBundle(QZ_FEATURES_BUNDLE, error)) << error;
        EXPECT_EQ(dialog_->offerPanels(), 1u);
    }

    // Walks the pane through the dialog's opening order: supported keys, restore, then shown.
    // willShow() runs even when the restore fails, and the result is the restore's alone. Anything
    // the pane should find at opening, such as PPD marks or settings, has to be in place before
    // this call.
    bool open() {
        if (pane() == nullptr)
            return false;
        (void)pane()->supportedPPDOptionKeys();
        const bool restored = pane()->restoreValuesAndReturnError();
        pane()->willShow();
        return restored;
    }

    // Returns null when the host could not be created or no panel was offered, which open() turns
    // into false.
    [[nodiscard]] platform::PDEPanel *pane() const {
        return dialog_ && !dialog_->panels().empty() ? dialog_->panels().front().get() : nullptr;
    }
    [[nodiscard]] host::PrintDialogHost &host() const { return dialog_->host(); }
    [[nodiscard]] std::string text(std::string_view key) const {
        const std::string *value = dialog_->host().printSettings()->text(key);
        return value != nullptr ? *value : std::string("<none>");
    }
    [[nodiscard]] std::string marked(const char *keyword) const {
        ppd_choice_t *choice = ppdFindMarkedChoice(dialog_->host().ppdFile(), keyword);
        return choice != nullptr ? choice->choice : "<none>";
    }
    template <class T> T *find(std::string_view name) const {
        return ui::widget_cast<T>(pane()->panelView()->findByName(name));
    }
    // Shows a page of the pane by its zero-based position in the group list. With the full PPD,
    // page 1 has the separator and cover rows, and page 5 has offset stacking, trimming and number
    // in sequence. The result is the list's own, so callers can assert on it.
    bool page(int index) {
        return find<ui::PopUpButton>("printFeatureGroupList")->userSelectItem(index);
    }

  private:
    std::unique_ptr<host::PrintDialog> dialog_;
};

// Installs the headless toolkit for the length of one test. A Dialog is a local of the test body,
// so it is destroyed before TearDown takes the toolkit away, and kit_ itself outlives both.
class SheetsTest : public ::testing::Test {
  protected:
    void SetUp() override { ui::setApplicationToolkit(&kit_); }
    void TearDown() override { ui::setApplicationToolkit(nullptr); }

    // Looks a widget up in the sheet that is running modally at this moment. Without a running
    // sheet it gives null, so it is of use only inside a step queued with kit_.enqueue().
    template <class T> T *inSheet(std::string_view name) {
        ui::Window *sheet = kit_.modalWindow();
        return sheet != nullptr ? ui::widget_cast<T>(sheet->findByName(name)) : nullptr;
    }
    // Clicks a button of the running sheet; an alert it raises is answered with its button.
    void click(std::string_view name, bool answersAlert = false) {
        // The alert comes up inside button->click(), so its answer has to be queued before the
        // click. Index 0 is the first button, which is the only one on the sheets' refusal alerts.
        if (answersAlert)
            kit_.enqueueAlertAnswer(0);
        auto *button = inSheet<ui::Button>(name);
        // A fatal assertion leaves only this helper. The step that called click() carries on with
        // its next statement.
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->click()) << name;
    }
    // Collects the texts of the alerts raised since the fixture was set up, oldest first.
    // Comparing the result with a one-element vector therefore also proves that no other alert
    // came up earlier in the test.
    [[nodiscard]] std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        for (const auto &alert : kit_.alerts())
            texts.push_back(alert.alert.informativeText);
        return texts;
    }

    // Shared by all dialogs of a test. Alerts, beeps and modal runs add up across sheets, which is
    // why several tests note a count beforehand and then check the difference.
    ui::HeadlessToolkit kit_;
};

// --- Separator pages --------------------------------------------------------------------------

TEST_F(SheetsTest, SeparatorChoiceOpensTheSheetAndTheListIsStoredSorted) {
    // Declared outside the inner block so the printed settings outlive the first dialog and can be
    // handed to the second one.
    platform::PrintSettings printed;
    {
        Dialog dialog;
        ASSERT_TRUE(dialog.open());
        ASSERT_TRUE(dialog.page(1));
        // The sheet runs modally inside userSelectItem(), which does not return until the sheet is
        // closed, so the script must be queued first. The lambda may capture locals by reference
        // because it runs during that call. The later check that no steps are pending proves that
        // it ran.
        kit_.enqueue("type the list", [&] {
            ASSERT_NE(kit_.modalWindow(), nullptr);
            EXPECT_EQ(kit_.modalWindow()->objectName(), "SeparatorWnd");
            EXPECT_EQ(kit_.modalWindow()->title(), "Separator Pages");
            // The host took the choice before the sheet opened.
            EXPECT_EQ(dialog.marked("QZIntSheet"), "1stTray");
            auto *field = inSheet<ui::TextField>("SepWindowPageEtxt");
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->text(), "");
            EXPECT_EQ(inSheet<ui::Label>("SeparatorPagetSTxt")->text(),
                      "Insert separators before pages:");
            EXPECT_FALSE(field->typeText("10;")); // the filter refuses the semicolon
            // Typed out of order and with a blank. It is stored as "2 5 10", sorted and separated
            // by spaces, and shown again in a later sheet as "2,5,10".
            ASSERT_TRUE(field->replaceText("10, 5,2"));
            click("SepWndOKPushButton");
        });
        ASSERT_TRUE(dialog.find<ui::PopUpButton>("QZIntSheet")->userSelectItem(1));
        EXPECT_EQ(kit_.pendingSteps(), 0u);
        EXPECT_EQ(kit_.modalRuns().size(), 1u);
        EXPECT_TRUE(kit_.alerts().empty());
        EXPECT_EQ(dialog.marked("QZIntSheet"), "1stTray");
        EXPECT_TRUE(dialog.find<ui::Button>("pfSeparatorSetupButton")->isEnabled());

        ASSERT_TRUE(dialog.pane()->shouldPrint());
        EXPECT_EQ(dialog.text(Ticket("SeparatorPageTicket")), "2 5 10");
        // The list ticket holds the one-based position of the choice: item 1 of the list is
        // written as "2". The offset stacking list follows the same rule further down, where item
        // 3 gives "4".
        EXPECT_EQ(dialog.text(Ticket("SeparatorPageListTicket")), "2");
        const std::optional<platform::PDESummaryInfo> summary = dialog.pane()->summaryInfo();
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->values.at("Separator Location"), "2 5 10");
        EXPECT_EQ(summary->values.at("Separator Pages"), "Tray 1");
        printed = *dialog.host().printSettings();
    }

    // A second pane on the same settings shows the list in its screen form.
    Dialog again(&printed);
    // The second dialog opens the PPD afresh, so the separator choice is marked by hand before
    // open(). The page list itself comes from the settings passed to the constructor.
    ASSERT_TRUE(again.host().willChangePPDOptionKeyValue("QZIntSheet", "1stTray"));
    ASSERT_TRUE(again.open());
    ASSERT_TRUE(again.page(1));
    EXPECT_EQ(again.find<ui::PopUpButton>("QZIntSheet")->selectedIndex(), 1);
    kit_.enqueue("shown", [&] {
        EXPECT_EQ(inSheet<ui::TextField>("SepWindowPageEtxt")->text(), "2,5,10");
        click("SepWndCancelPushButton"); // a stored list: no message
    });
    // The setup button opens the same sheet without a new choice in the list. Cancelling here
    // leaves item 1 selected because a page list is already stored, in contrast to a cancel with
    // nothing stored, which resets the list.
    ASSERT_TRUE(again.find<ui::Button>("pfSeparatorSetupButton")->click());
    EXPECT_EQ(kit_.pendingSteps(), 0u);
    EXPECT_TRUE(kit_.alerts().empty());
    EXPECT_EQ(again.find<ui::PopUpButton>("QZIntSheet")->selectedIndex(), 1);
}

// Runs four refused lists and a Cancel inside a single modal run. A refusal must raise exactly one
// alert and leave the same window open, so the window pointer is kept and compared after each
// attempt.
TEST_F(SheetsTest, BadListsAreRefusedAndCancelWithoutListResetsTheSeparatorList) {
    Dialog dialog;
    ASSERT_TRUE(dialog.open());
    ASSERT_TRUE(dialog.page(1));
    auto *separator = dialog.find<ui::PopUpButton>("QZIntSheet");
    ui::Window *sheet = nullptr;
    kit_.enqueue("refusals, then cancel", [&] {
        sheet = kit_.modalWindow();
        auto *field = inSheet<ui::TextField>("SepWindowPageEtxt");
        ASSERT_NE(field, nullptr);
        struct Refusal {
            const char *text;
            const char *message;
        };
        // The entries cover separate rules. "1,5" is refused because of page 1, since a list such
        // as 2, 5, 10 is accepted. "2,,3" has an empty piece between its commas. The last entry
        // runs from 2 to 22, which is 21 numbers and so one more than the limit of 20, and it gets
        // a message of its own.
        const Refusal refusals[] = {
            {"", "Enter page numbers separated by commas."}, // a cleared field
            {"1,5", "Enter page numbers separated by commas."},
            {"2,,3", "Enter page numbers separated by commas."},
            {"2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22",
             "You can enter up to 20 page numbers."},
        };
        for (const Refusal &refusal : refusals) {
            ASSERT_TRUE(field->replaceText(refusal.text));
            const std::size_t before = kit_.alerts().size();
            click("SepWndOKPushButton", true);
            ASSERT_EQ(kit_.alerts().size(), before + 1) << refusal.text;
            EXPECT_EQ(kit_.alerts().back().alert.informativeText, refusal.message);
            EXPECT_EQ(kit_.alerts().back().alert.message, "");
            ASSERT_EQ(kit_.alerts().back().alert.buttons.size(), 1u);
            EXPECT_EQ(kit_.alerts().back().alert.buttons[0], "OK");
            EXPECT_EQ(kit_.modalWindow(), sheet) << "the sheet stays open: " << refusal.text;
        }
        // Nothing stored: Cancel says so, and the separator list goes back to its default.
        click("SepWndCancelPushButton", true);
    });
    // The selection is reported as taken even though the list ends up back at item 0. The reset
    // happens inside this call, when the queued step cancels the sheet.
    ASSERT_TRUE(separator->userSelectItem(2));
    EXPECT_EQ(kit_.pendingSteps(), 0u);
    EXPECT_EQ(kit_.modalRuns().size(), 1u);
    // Four alerts from the refused lists and one from Cancel.
    ASSERT_EQ(kit_.alerts().size(), 5u);
    EXPECT_EQ(kit_.alerts().back().alert.informativeText,
              "Enter page numbers separated by commas.");
    EXPECT_EQ(separator->selectedIndex(), 0);
    // The host had accepted the choice before the sheet opened, so resetting the row alone would
    // not be enough. The mark in the PPD has to go back as well, or the job would still get
    // separators.
    EXPECT_EQ(dialog.marked("QZIntSheet"), "None");
    EXPECT_FALSE(dialog.find<ui::Button>("pfSeparatorSetupButton")->isEnabled());
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("SeparatorPageTicket")), "");
    const std::optional<platform::PDESummaryInfo> summary = dialog.pane()->summaryInfo();
    EXPECT_EQ(summary->values.count("Separator Location"), 0u); // separators are off
}

// Checks the path where the host says no. The row returns to its previous item, neither a sheet
// nor an alert appears, and the conflicting mark made elsewhere stays as it was.
TEST_F(SheetsTest, RefusedSeparatorChoiceReturnsTheListWithoutSheet) {
    Dialog dialog;
    ASSERT_TRUE(dialog.open());
    // Marked elsewhere in the dialog; the pane has not refreshed its conflicts yet.
    ASSERT_TRUE(dialog.host().willChangePPDOptionKeyValue("QZSignature", "LeftSigCenterStaple"));
    ASSERT_TRUE(dialog.page(1));
    auto *separator = dialog.find<ui::PopUpButton>("QZIntSheet");
    // Returns true because the click itself was taken. The refusal shows only in the selected
    // index, which is back at 0.
    EXPECT_TRUE(separator->userSelectItem(1));
    EXPECT_EQ(separator->selectedIndex(), 0);
    EXPECT_TRUE(kit_.modalRuns().empty());
    EXPECT_TRUE(kit_.alerts().empty());
    EXPECT_EQ(dialog.marked("QZIntSheet"), "None");
    EXPECT_EQ(dialog.marked("QZSignature"), "LeftSigCenterStaple");

    // The bypass tray is not refused: its sheet opens.
    kit_.enqueue("accepted", [&] {
        ASSERT_TRUE(inSheet<ui::TextField>("SepWindowPageEtxt")->replaceText("3"));
        click("SepWndOKPushButton");
    });
    EXPECT_TRUE(separator->userSelectItem(2));
    EXPECT_EQ(kit_.pendingSteps(), 0u);
    EXPECT_EQ(dialog.marked("QZIntSheet"), "MSI");
}

TEST_F(SheetsTest, GarbledPageListTicketIsShownAndRefusedOnlyOnOK) {
    platform::PrintSettings settings;
    // The stored text has 305 characters: five in front and then 300 nines. Cutting it at 255
    // bytes leaves 250 nines, still far beyond the int range, so that piece is shown as
    // 2147483647. "x7" does not start with a digit and is shown as 0.
    settings.set(Ticket("SeparatorPageTicket"), std::string("x7 5 ") + std::string(300, '9'),
                 false);
    Dialog dialog(&settings);
    ASSERT_TRUE(dialog.host().willChangePPDOptionKeyValue("QZIntSheet", "MSI"));
    ASSERT_TRUE(dialog.open());
    ASSERT_TRUE(dialog.page(1));
    kit_.enqueue("garbled", [&] {
        auto *field = inSheet<ui::TextField>("SepWindowPageEtxt");
        ASSERT_NE(field, nullptr);
        // 255 bytes kept; each piece shown as its integer value.
        EXPECT_EQ(field->text(), "0,5,2147483647");
        click("SepWndOKPushButton", true);
        EXPECT_EQ(kit_.alerts().back().alert.informativeText,
                  "Enter page numbers separated by commas.");
        click("SepWndCancelPushButton"); // something is stored: no message
    });
    ASSERT_TRUE(dialog.find<ui::Button>("pfSeparatorSetupButton")->click());
    EXPECT_EQ(kit_.pendingSteps(), 0u);
    // Only the refused OK raised an alert. The Cancel after it was silent and left the separator
    // choice alone, which the next check confirms.
    EXPECT_EQ(kit_.alerts().size(), 1u);
    EXPECT_EQ(dialog.find<ui::PopUpButton>("QZIntSheet")->selectedIndex(), 2);
}

// --- Covers -----------------------------------------------------------------------------------

TEST_F(SheetsTest, MediaTypeListOnlyWithTheBypassTray) {
    Dialog dialog;
    ASSERT_TRUE(dialog.open());
    ASSERT_TRUE(dialog.page(1));
    auto *media = dialog.find<ui::PopUpButton>("QZIntSheetMediaType");
    auto *front = dialog.find<ui::PopUpButton>("QZIntCoverSheet");
    auto *back = dialog.find<ui::PopUpButton>("QZIntBackCoverSheet");
    ASSERT_NE(media, nullptr);
    EXPECT_FALSE(media->isEnabled());
    EXPECT_EQ(media->selectedIndex(), 0);
    EXPECT_EQ(front->itemCount(), 4);

    struct Step {
        ui::PopUpButton *list;
        int item;
        bool usable;
    };
    // After the third step both covers use item 3. Turning the front off in the fourth therefore
    // leaves the list usable, and only the fifth step, which moves the back cover to item 2,
    // disables it.
    const Step steps[] = {
        {front, 1, false}, {front, 3, true}, {back, 3, true}, {front, 0, true}, {back, 2, false}};
    for (const Step &step : steps) {
        ASSERT_TRUE(step.list->userSelectItem(step.item));
        EXPECT_EQ(media->isEnabled(), step.usable) << step.list->objectName() << " " << step.item;
        // Picks another media type the first time the list becomes usable. Without this the list
        // would still be at its default at the end, and the reset checked after the loop would
        // prove nothing.
        if (step.usable && media->selectedIndex() == 0) {
            ASSERT_TRUE(media->userSelectItem(1));
            EXPECT_EQ(dialog.marked("QZIntSheetMediaType"), "ThickPaper");
        }
    }
    // Without the bypass tray the list went back to its default, in the PPD too.
    EXPECT_EQ(media->selectedIndex(), 0);
    EXPECT_EQ(dialog.marked("QZIntSheetMediaType"), "Default");
}

// --- Offset stacking --------------------------------------------------------------------------

TEST_F(SheetsTest, OffsetChoicesRunTheirSheetsBeforeTheChoiceIsMarked) {
    Dialog dialog;
    ASSERT_TRUE(dialog.open());
    ASSERT_TRUE(dialog.page(5));
    auto *jog = dialog.find<ui::PopUpButton>("QZJog");
    kit_.enqueue("per page", [&] {
        ASSERT_NE(kit_.modalWindow(), nullptr);
        EXPECT_EQ(kit_.modalWindow()->objectName(), "OffsetStackingPagesWnd");
        EXPECT_EQ(kit_.modalWindow()->title(), "Offset per Page");
        EXPECT_EQ(dialog.marked("QZJog"), "None");
        click("OffsetStackingPagesWndOKButton");
    });
    ASSERT_TRUE(jog->userSelectItem(3));
    EXPECT_EQ(kit_.pendingSteps(), 0u);
    EXPECT_EQ(dialog.marked("QZJog"), "PerPage");
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("OffsetStackingListTicket")), "4");

    kit_.enqueue("per copy", [&] {
        EXPECT_EQ(kit_.modalWindow()->objectName(), "OffsetStackingUnitsWnd");
        EXPECT_EQ(dialog.marked("QZJog"), "PerPage");
        click("OffsetStackingUnitsWndOKButton");
    });
    ASSERT_TRUE(jog->userSelectItem(4));
    EXPECT_EQ(dialog.marked("QZJog"), "PerCopy");
    // The first three choices open nothing.
    ASSERT_TRUE(jog->userSelectItem(1));
    EXPECT_EQ(kit_.pendingSteps(), 0u);
    // One run each for items 3 and 4. The selection of item 1 added none.
    EXPECT_EQ(kit_.modalRuns().size(), 2u);
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("OffsetStackingListTicket")), "2");
}

// --- Whole numbers ----------------------------------------------------------------------------

TEST_F(SheetsTest, NumberInSequenceRangeStepsAndTickets) {
    Dialog dialog;
    ASSERT_TRUE(dialog.open());
    ASSERT_TRUE(dialog.page(5));
    ASSERT_TRUE(dialog.find<ui::CheckBox>("QZTabNumberInSequence")->click());
    auto *setup = dialog.find<ui::Button>("pfNumInSeqSetupButton");
    ASSERT_TRUE(setup->isEnabled());
    kit_.enqueue("numbers", [&] {
        ASSERT_NE(kit_.modalWindow(), nullptr);
        EXPECT_EQ(kit_.modalWindow()->objectName(), "NumberInSeqWnd");
        auto *field = inSheet<ui::TextField>("NumInSeqWndTextEdit");
        auto *stepper = inSheet<ui::Stepper>("NumInSeqWndLArrow");
        ASSERT_NE(field, nullptr);
        ASSERT_NE(stepper, nullptr);
        EXPECT_EQ(field->text(), "3");
        EXPECT_EQ(stepper->value(), 3);
        EXPECT_FALSE(field->typeText("a")); // digits only

        // Typing moves the stepper; a step past a bound beeps and changes nothing.
        ASSERT_TRUE(field->replaceText("254"));
        EXPECT_EQ(stepper->value(), 254);
        // The beep count belongs to the toolkit and keeps growing, so the checks below are made
        // relative to this value.
        const int beeps = kit_.beepCount();
        // stepUp() is true because the click was taken, not because the value moved. At 254 the
        // beep and the unchanged text are the signs that the step was refused.
        ASSERT_TRUE(stepper->stepUp());
        EXPECT_EQ(kit_.beepCount(), beeps + 1);
        EXPECT_EQ(field->text(), "254");
        ASSERT_TRUE(field->replaceText("1"));
        ASSERT_TRUE(stepper->stepDown());
        EXPECT_EQ(kit_.beepCount(), beeps + 2);
        EXPECT_EQ(field->text(), "1");
        ASSERT_TRUE(stepper->stepUp());
        EXPECT_EQ(field->text(), "2");

        // Out of range: refused on OK and before a step, with the field's message.
        for (const char *bad : {"255", "0", ""}) {
            // The values lie just above the range, just below it, and in an emptied field. Each
            // has to raise one alert and keep the sheet open, so the loop can go on in the same
            // modal run.
            ASSERT_TRUE(field->replaceText(bad));
            const std::size_t before = kit_.alerts().size();
            click("NumInSeqWndOKPushButton", true);
            ASSERT_EQ(kit_.alerts().size(), before + 1) << bad;
            EXPECT_EQ(kit_.alerts().back().alert.informativeText, "Enter a number from 1 to 254.");
            EXPECT_EQ(kit_.modalWindow()->objectName(), "NumberInSeqWnd") << bad;
        }
        ASSERT_TRUE(field->replaceText("0"));
        // This alert comes from a stepper rather than a button, so click() cannot queue the answer
        // and it is done by hand.
        kit_.enqueueAlertAnswer(0);
        // Compared with itself rather than with a fixed number: what matters is that the step
        // changed nothing. The text is checked before the stepper moves, so the "0" stays in the
        // field for the user to correct.
        const int before = stepper->value();
        ASSERT_TRUE(stepper->stepUp());
        EXPECT_EQ(stepper->value(), before);
        EXPECT_EQ(field->text(), "0");

        // The field still holds the refused "0", so a valid value has to be typed before OK can
        // close the sheet.
        ASSERT_TRUE(field->replaceText("254"));
        click("NumInSeqWndOKPushButton");
    });
    ASSERT_TRUE(setup->click());
    EXPECT_EQ(kit_.pendingSteps(), 0u);
    // Three refusals on OK and one before the step.
    EXPECT_EQ(kit_.alerts().size(), 4u);

    ASSERT_TRUE(dialog.pane()->shouldPrint());
    // The value is written twice, once for the field and once for its stepper. Both have to follow
    // the typed text, or a later restore could show two different numbers.
    EXPECT_EQ(dialog.text(Ticket("NumInSequenceTextEditTicket")), "254");
    EXPECT_EQ(dialog.text(Ticket("NumInSequenceLArrowTicket")), "254");
    EXPECT_EQ(dialog.text(Ticket("NumInSequenceSwitchTicket")), "1");
    std::optional<platform::PDESummaryInfo> summary = dialog.pane()->summaryInfo();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->values.at("Tabs per Sequence"), "254");
    EXPECT_EQ(summary->values.at("Number in Sequence"), "On");

    // Unchecked: the number leaves the summary; the stored value stays.
    ASSERT_TRUE(dialog.find<ui::CheckBox>("QZTabNumberInSequence")->click());
    ASSERT_TRUE(dialog.pane()->saveValuesAndReturnError());
    summary = dialog.pane()->summaryInfo();
    EXPECT_EQ(summary->values.count("Tabs per Sequence"), 0u);
}

// One row per sheet. The two offset sheets behave alike and differ only in widget names, limits,
// messages and ticket names, so a single test body serves both. The members are filled by
// position, so a new member also needs a place in each row of the table.
struct OffsetCase {
    const char *name;
    int item;          // 0-based item of the offset stacking list
    const char *sheet; // object names
    const char *field;
    const char *stepper;
    const char *ok;
    const char *message;
    const char *largest;
    const char *outOfRange; // within the field's length
    const char *ticket;     // setting names
    const char *stepperTicket;
    const char *summary;
    friend void PrintTo(const OffsetCase &c, std::ostream *os) { *os << c.name; }
};

class OffsetTest : public SheetsTest, public ::testing::WithParamInterface<OffsetCase> {};

// Both sheets start at their lower bound of 2, so a step down beeps straight away. The refused "1"
// is one below that bound. After the largest value is typed, a step up gives the second beep, and
// that largest value is what must reach both tickets and the summary.
TEST_P(OffsetTest, LimitsTicketsAndSummary) {
    const OffsetCase &c = GetParam();
    Dialog dialog;
    ASSERT_TRUE(dialog.open());
    ASSERT_TRUE(dialog.page(5));
    kit_.enqueue("limits", [&] {
        ASSERT_NE(kit_.modalWindow(), nullptr);
        EXPECT_EQ(kit_.modalWindow()->objectName(), c.sheet);
        auto *field = inSheet<ui::TextField>(c.field);
        auto *stepper = inSheet<ui::Stepper>(c.stepper);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(stepper, nullptr);
        EXPECT_EQ(field->text(), "2");
        // At the lower bound a step down beeps.
        const int beeps = kit_.beepCount();
        ASSERT_TRUE(stepper->stepDown());
        EXPECT_EQ(kit_.beepCount(), beeps + 1);
        for (const char *bad : {"1", c.outOfRange}) {
            ASSERT_TRUE(field->replaceText(bad));
            const std::size_t before = kit_.alerts().size();
            click(c.ok, true);
            ASSERT_EQ(kit_.alerts().size(), before + 1) << bad;
            EXPECT_EQ(kit_.alerts().back().alert.informativeText, c.message);
        }
        ASSERT_TRUE(field->replaceText(c.largest));
        EXPECT_EQ(stepper->value(), std::atoi(c.largest));
        ASSERT_TRUE(stepper->stepUp());
        EXPECT_EQ(kit_.beepCount(), beeps + 2);
        click(c.ok);
    });
    ASSERT_TRUE(dialog.find<ui::PopUpButton>("QZJog")->userSelectItem(c.item));
    EXPECT_EQ(kit_.pendingSteps(), 0u);
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket(c.ticket)), c.largest);
    EXPECT_EQ(dialog.text(Ticket(c.stepperTicket)), c.largest);
    const std::optional<platform::PDESummaryInfo> summary = dialog.pane()->summaryInfo();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->values.at(c.summary), c.largest);
    // Only the sheet of the choice shown contributes.
    EXPECT_EQ(summary->values.count("Offset Pages") + summary->values.count("Offset Copies"), 1u);
}

// The values out of range differ in kind. 65001 has as many digits as 65000 and can be typed, so
// it tests the upper bound. For copies, a number above 9999 would need a fifth digit, so "0" is
// used there instead.
INSTANTIATE_TEST_SUITE_P(
    Sheets, OffsetTest,
    ::testing::Values(OffsetCase{"PerPage", 3, "OffsetStackingPagesWnd",
                                 "OffsetStackingPagesWndEdit", "OffsetStackingPagesWndLarrow",
                                 "OffsetStackingPagesWndOKButton",
                                 "Enter a number of pages from 2 to 65000.", "65000", "65001",
                                 "OffsetStackingPagesTextEditTicket",
                                 "OffsetStackingPagesLArrowTicket", "Offset Pages"},
                      OffsetCase{"PerCopy", 4, "OffsetStackingUnitsWnd",
                                 "OffsetStackingUnitsWndEdit", "OffsetStackingUnitsWndLarrow",
                                 "OffsetStackingUnitsWndOKButton",
                                 "Enter a number of copies from 2 to 9999.", "9999", "0",
                                 "OffsetStackingUnitsTextEditTicket",
                                 "OffsetStackingUnitsLArrowTicket", "Offset Copies"}),
    [](const ::testing::TestParamInfo<OffsetCase> &info) { return std::string(info.param.name); });

// --- Trimming sheets
// ------------------------------------------------------------------------------

namespace trimming {

// Directory of the small sample PPDs used by TrimmingSampleTest. The other trimming tests stay on
// the full PPD.
const fs::path kData = QZ_FEATURES_TEST_DATA;

// The trimming sheets on the advanced page of the full PPD: the list's second item opens the
// trimmer sheet, its third the three-edge sheet; each step runs inside one modal run.
class TrimmingTest : public SheetsTest {
  protected:
    // Selects the trimming item if it is not already selected, then opens its sheet with the setup
    // button and runs the step inside it. The step is queued only after the selection, just before
    // the click that opens the sheet. A fatal failure inside the step ends the step alone, so an
    // unclosed sheet is caught by the callers' checks on modalWindow().
    void runSheet(Dialog &dialog, int item, std::function<void()> step) {
        ASSERT_TRUE(dialog.page(5));
        auto *list = dialog.find<ui::PopUpButton>("QZTrimming");
        ASSERT_NE(list, nullptr);
        if (list->selectedIndex() != item) {
            ASSERT_TRUE(list->userSelectItem(item));
        }
        kit_.enqueue("trimming sheet", std::move(step));
        ASSERT_TRUE(dialog.find<ui::Button>("pfTrimmerSetupButton")->click());
        EXPECT_EQ(kit_.pendingSteps(), 0u);
    }
    // The boolean form (the sample PPDs): the check box opens the trimmer sheet.
    void runBooleanSheet(Dialog &dialog, int page, std::function<void()> step) {
        ASSERT_TRUE(dialog.page(page));
        auto *box = dialog.find<ui::CheckBox>("QZTrimming");
        ASSERT_NE(box, nullptr);
        // Clicked only when it is off, because a click on a checked box would switch trimming off
        // again.
        if (box->state() == 0) {
            ASSERT_TRUE(box->click());
        }
        kit_.enqueue("trimmer sheet", std::move(step));
        ASSERT_TRUE(dialog.find<ui::Button>("pfTrimmerSetupButton")->click());
        EXPECT_EQ(kit_.pendingSteps(), 0u);
    }
    std::string fieldText(std::string_view name) {
        auto *field = inSheet<ui::TextField>(name);
        return field != nullptr ? std::string(field->text()) : "<none>";
    }
    // Replaces the whole text, as a user would after selecting it all. The result is false when
    // there is no such field in the sheet or when the field does not take the text, so callers
    // assert on it.
    bool type(std::string_view name, std::string_view text) {
        auto *field = inSheet<ui::TextField>(name);
        return field != nullptr && field->replaceText(text);
    }
    std::string labelText(std::string_view name) {
        auto *label = inSheet<ui::Label>(name);
        return label != nullptr ? std::string(label->text()) : "<none>";
    }
};

// The cutting size is half the A4 length, 148.5 mm, less the trim. Trims from 2.0 to 20.0 mm
// therefore give the range 128.5 to 146.5, and in inches 128.5 / 25.4 = 5.06 and 146.5 / 25.4 =
// 5.77.
TEST_F(TrimmingTest, A4CuttingSizeRangeRefusalBeepAndTickets) {
    Dialog dialog;
    ASSERT_TRUE(dialog.open());
    runSheet(dialog, 1, [&] {
        EXPECT_EQ(kit_.modalWindow()->objectName(), "TrimmerWnd");
        EXPECT_EQ(fieldText("TrimmerMMTextEdit"), "140.5"); // 148.5 - the default trim 8.0
        EXPECT_EQ(labelText("TrimmerMMSText"), "Cutting size (128.5 - 146.5 mm):");
        EXPECT_EQ(labelText("TrimmerInchSText"), "Cutting size (5.06 - 5.77 inch):");
        EXPECT_TRUE(inSheet<ui::TextField>("TrimmerInchTextEdit")->isHidden());

        // One tenth below the range. After the refusal the focus must be back in the field, and
        // the sheet must still be running.
        ASSERT_TRUE(type("TrimmerMMTextEdit", "128.4"));
        click("TrimmerWndOKPushButton", true);
        EXPECT_EQ(alertTexts(), std::vector<std::string>{"Enter a value from 128.5 to 146.5."});
        EXPECT_EQ(kit_.focusedWidget(), inSheet<ui::TextField>("TrimmerMMTextEdit"));
        ASSERT_NE(kit_.modalWindow(), nullptr);

        // A refused text keeps the unit.
        kit_.enqueueAlertAnswer(0);
        // The refused 128.4 is still in the field, so changing the unit checks it again and raises
        // the second alert. The click counts as taken, but the millimetre button stays selected
        // and its field stays visible.
        ASSERT_TRUE(inSheet<ui::RadioButton>("TrimmerEditWndInchesRadioBut")->click());
        EXPECT_EQ(alertTexts().size(), 2u);
        EXPECT_EQ(inSheet<ui::RadioButton>("TrimmerEditWndMMRadioBut")->state(), 1);
        EXPECT_FALSE(inSheet<ui::TextField>("TrimmerMMTextEdit")->isHidden());

        // 146.5 is the top: one more step beeps and changes nothing.
        ASSERT_TRUE(type("TrimmerMMTextEdit", "146.5"));
        // The inch field is hidden at this point and still follows the typed millimetres: 146.5 /
        // 25.4 = 5.77.
        EXPECT_EQ(fieldText("TrimmerInchTextEdit"), "5.77");
        ASSERT_TRUE(inSheet<ui::Stepper>("TrimmerMMLarrow")->stepUp());
        EXPECT_EQ(kit_.beepCount(), 1);
        EXPECT_EQ(fieldText("TrimmerMMTextEdit"), "146.5");
        click("TrimmerWndOKPushButton");
    });
    EXPECT_EQ(kit_.modalWindow(), nullptr);
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    // Stored in tenths of a millimetre: the trim is 148.5 - 146.5 = 2.0, hence "20", and the
    // cutting size 146.5 becomes "1465". The select ticket is the one-based position of the list's
    // item 1.
    EXPECT_EQ(dialog.text(Ticket("TrimmerMMShiftTicket")), "20");
    EXPECT_EQ(dialog.text(Ticket("TrimmerMMCuttingSizeTicket")), "1465");
    EXPECT_EQ(dialog.text(Ticket("TrimmerSelectTicket")), "2");
    // The three-edge steppers write their sizes only while the list shows its third item.
    EXPECT_EQ(dialog.text(Ticket("TrimmerHeightMMSizeTicket")), "<none>");

    // A second pane on the same settings shows the value back.
    Dialog second(dialog.host().printSettings());
    ASSERT_TRUE(second.open());
    runSheet(second, 1, [&] {
        EXPECT_EQ(fieldText("TrimmerMMTextEdit"), "146.5");
        click("TrimmerWndCancelPushButton");
    });
}

// Covers three ways the stored trims change: a step followed by Cancel, typing in inches, and the
// Default button. The unit matters because the default does not convert evenly between millimetres
// and inches.
TEST_F(TrimmingTest, InchesFollowDefaultsAndCancelRestores) {
    Dialog dialog;
    ASSERT_TRUE(dialog.open());
    runSheet(dialog, 1, [&] {
        // A step changes the stored trims at once; Cancel puts the opening's values back.
        ASSERT_TRUE(inSheet<ui::Stepper>("TrimmerMMLarrow")->stepDown());
        EXPECT_EQ(fieldText("TrimmerMMTextEdit"), "140.4");
        click("TrimmerWndCancelPushButton");
    });
    runSheet(dialog, 1, [&] {
        EXPECT_EQ(fieldText("TrimmerMMTextEdit"), "140.5");
        ASSERT_TRUE(inSheet<ui::RadioButton>("TrimmerEditWndInchesRadioBut")->click());
        EXPECT_TRUE(inSheet<ui::TextField>("TrimmerMMTextEdit")->isHidden());
        // HI - 31: the inch default maps onto the mm default exactly.
        ASSERT_TRUE(type("TrimmerInchTextEdit", "5.54"));
        EXPECT_EQ(fieldText("TrimmerMMTextEdit"), "140.5");
        ASSERT_TRUE(type("TrimmerInchTextEdit", "5.06"));
        EXPECT_EQ(fieldText("TrimmerMMTextEdit"), "128.5");
        // Typed once more because 5.06 is in the field by now, and the tickets checked below are
        // those of the inch default.
        ASSERT_TRUE(type("TrimmerInchTextEdit", "5.54"));
        click("TrimmerWndOKPushButton");
    });
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    // Inches at their default trim: the mm stepper writes its own default. The radio keys are
    // shared and hold the three-edge sheet's buttons, written after this sheet's.
    EXPECT_EQ(dialog.text(Ticket("TrimmerInchesRadioTicket")), "0");
    EXPECT_EQ(dialog.text(Ticket("TrimmerMMShiftTicket")), "80");
    EXPECT_EQ(dialog.text(Ticket("TrimmerMMCuttingSizeTicket")), "1405");

    // Default: millimetres, 140.5 and its inch value from the mm default.
    runSheet(dialog, 1, [&] {
        // Moves both units away from their defaults, so the Default button has something to undo.
        ASSERT_TRUE(type("TrimmerInchTextEdit", "5.10"));
        click("TrimmerWndDefaultPushButton");
        EXPECT_FALSE(inSheet<ui::TextField>("TrimmerMMTextEdit")->isHidden());
        EXPECT_EQ(fieldText("TrimmerMMTextEdit"), "140.5");
        // 140.5 / 25.4 = 5.53. The inch value is derived from the millimetre default here, so it
        // is not the 5.54 used above.
        EXPECT_EQ(fieldText("TrimmerInchTextEdit"), "5.53");
        click("TrimmerWndOKPushButton");
    });
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("TrimmerMMRadioTicket")), "1");
    EXPECT_EQ(dialog.text(Ticket("TrimmerMMShiftTicket")), "80");
}

// The three-edge sheet adds a rule across its fields to the plain ranges: height and adjustment
// together decide whether enough margin is left to trim. The test breaks that rule with two values
// that are each within their own range, then prints accepted values and reads the adjustment back.
TEST_F(TrimmingTest, ThreeEdgeMarginsAndTickets) {
    Dialog dialog;
    ASSERT_TRUE(dialog.open());
    runSheet(dialog, 2, [&] {
        EXPECT_EQ(kit_.modalWindow()->objectName(), "TrimmerTopLowerWnd");
        // A4 without booklet: short side 595 points, height 182.0 to 197.9 mm.
        EXPECT_EQ(labelText("TrimmerHeightMMSText"), "Height (182.0 - 197.9 mm):");
        EXPECT_EQ(labelText("TrimmerAdjustMMSText"), "Adjustment (-2.0 - 2.0 mm):");
        EXPECT_EQ(labelText("TrimmerNormalTitleSText"), "Trim the top, bottom and fore edges");
        // Margins of 6.0 mm each: accepted with no adjustment typed.
        ASSERT_TRUE(type("TrimmerHeightMMTextEdit", "197.9"));
        // The short side is 209.9 mm, so a height of 197.9 leaves (209.9 - 197.9) / 2 = 6.0 mm at
        // each edge. An adjustment of 0.1 takes one edge down to 5.9, which is refused although
        // both typed values are within their labelled ranges.
        ASSERT_TRUE(type("TrimmerAdjustMMTextEdit", "0.1"));
        click("TrimmerTopLowerWndOKPushButton", true);
        EXPECT_EQ(alertTexts(),
                  std::vector<std::string>{"The margins left at the top and bottom cannot "
                                           "be trimmed. Enter a height from 182.0 to "
                                           "197.9."});
        EXPECT_EQ(kit_.focusedWidget(), inSheet<ui::TextField>("TrimmerHeightMMTextEdit"));
        ASSERT_NE(kit_.modalWindow(), nullptr);
        // With a height of 190.0 about 9.9 mm is left at each edge. Shifting by 1.5 still leaves
        // 8.4 mm on the narrower side, so OK accepts the values.
        ASSERT_TRUE(type("TrimmerAdjustMMTextEdit", "-1.5"));
        ASSERT_TRUE(type("TrimmerHeightMMTextEdit", "190.0"));
        ASSERT_TRUE(type("TrimmerWidthMMTextEdit", "145.0"));
        click("TrimmerTopLowerWndOKPushButton");
    });
    EXPECT_EQ(kit_.modalWindow(), nullptr);
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("TrimmerSelectTicket")), "3");
    // The shared keys hold the three-edge sheet's width (written last).
    EXPECT_EQ(dialog.text(Ticket("TrimmerMMTextEditTicket")), "35");
    EXPECT_EQ(dialog.text(Ticket("TrimmerAdjustMMSizeTicket")), "-15");
    EXPECT_EQ(dialog.text(Ticket("TrimmerHeightMMSizeTicket")), "1900");
    EXPECT_EQ(dialog.text(Ticket("TrimmerWidthMMSizeTicket")), "1450");

    // Read back: the adjustment from its own amount.
    Dialog second(dialog.host().printSettings());
    ASSERT_TRUE(second.open());
    runSheet(second, 2, [&] {
        EXPECT_EQ(fieldText("TrimmerAdjustMMTextEdit"), "-1.5");
        click("TrimmerTopLowerWndCancelPushButton");
    });
}

// Read-back values that are huge or not numbers are shown at the nearest bound and refused
// only on OK; nothing overflows.
TEST_F(TrimmingTest, HugeAndGarbledTicketsAreHeldAtTheBounds) {
    platform::PrintSettings settings;
    // Twenty digits, more than a 64-bit integer can hold. The trim is held at its largest value,
    // 20.0 mm, so the cutting size shown is 148.5 - 20.0 = 128.5.
    settings.set(Ticket("TrimmerMMShiftTicket"), std::string("99999999999999999999"), false);
    settings.set(Ticket("TrimmerAdjustMMSizeTicket"), std::string("-99999999999999999999"), false);
    settings.set(Ticket("TrimmerInchesShiftTicket"), std::string("x12"), false);
    Dialog dialog(&settings);
    ASSERT_TRUE(dialog.open());
    runSheet(dialog, 1, [&] {
        EXPECT_EQ(fieldText("TrimmerMMTextEdit"), "128.5");
        click("TrimmerWndOKPushButton");
    });
    runSheet(dialog, 2, [&] {
        EXPECT_EQ(fieldText("TrimmerAdjustMMTextEdit"), "-2.0");
        // The default width would be 140.5, so 128.5 shows that the held trim reaches this sheet's
        // width as well.
        EXPECT_EQ(fieldText("TrimmerWidthMMTextEdit"), "128.5");
        click("TrimmerTopLowerWndCancelPushButton");
    });
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("TrimmerMMCuttingSizeTicket")), "1285");
    // The eject options list writes its own ticket too, unchanged or not.
    EXPECT_EQ(dialog.text(Ticket("EjectOptionsListTicket")), "1");
}

TEST_F(TrimmingTest, ShortSideTooSmallRefusesWithTheSizeMessage) {
    Dialog dialog;
    ASSERT_TRUE(dialog.open());
    // Marked directly in the PPD after the pane was opened, so the sheet has to look at the paper
    // when it is used and not rely on what was marked at opening. ppdMarkOption() returns the
    // number of conflicts, so 0 means the mark raised none.
    ASSERT_EQ(ppdMarkOption(dialog.host().ppdFile(), "PageSize", "B5"), 0);
    runSheet(dialog, 2, [&] {
        click("TrimmerTopLowerWndOKPushButton", true);
        EXPECT_EQ(alertTexts(),
                  std::vector<std::string>{"The trimming settings do not fit the paper size."});
        ASSERT_NE(kit_.modalWindow(), nullptr);
        click("TrimmerTopLowerWndCancelPushButton");
    });
}

// One paper per row. dialogHeight goes into the dialog's page format before the pane opens, and
// the two zero rows leave the PPD to decide the size. The label shows the resulting range, and the
// summary shows the default trim taken off the same length.
struct SampleCase {
    const char *name;
    const char *ppd;
    int page;
    double dialogHeight;
    const char *mmLabel;
    const char *okAlert; // nullptr: accepted
    const char *summary; // the cutting size's summary entry after OK
    friend void PrintTo(const SampleCase &c, std::ostream *os) { *os << c.name; }
};

class TrimmingSampleTest : public TrimmingTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(TrimmingSampleTest, RangeFromThePaperAndTheCheckOnOK) {
    const SampleCase &c = GetParam();
    Dialog dialog(nullptr, kData / c.ppd);
    // Set before open() and before the sheet is run, so the range in the label can be computed
    // from it.
    dialog.host().pageFormat()->setUnadjustedPaperRect({0, 0, c.dialogHeight, 900});
    ASSERT_TRUE(dialog.open());
    runBooleanSheet(dialog, c.page, [&] {
        EXPECT_EQ(labelText("TrimmerMMSText"), c.mmLabel);
        click("TrimmerWndOKPushButton", c.okAlert != nullptr);
        if (c.okAlert != nullptr) {
            EXPECT_EQ(alertTexts(), std::vector<std::string>{c.okAlert});
            ASSERT_NE(kit_.modalWindow(), nullptr);
            // A refused OK leaves the sheet running, and the modal run ends only when something
            // closes it.
            click("TrimmerWndCancelPushButton");
        }
    });
    EXPECT_EQ(kit_.modalWindow(), nullptr);
    EXPECT_TRUE(dialog.pane()->shouldPrint());
    ASSERT_TRUE(dialog.pane()->saveValuesAndReturnError());
    const std::optional<platform::PDESummaryInfo> summary = dialog.pane()->summaryInfo();
    ASSERT_TRUE(summary);
    const auto entry = summary->values.find("Cutting Size");
    EXPECT_EQ(entry != summary->values.end() ? entry->second : "<none>", c.summary);
}

INSTANTIATE_TEST_SUITE_P(
    Papers, TrimmingSampleTest,
    ::testing::Values(SampleCase{"DialogPaperClamped", "nopagesize.ppd", 2, 1400,
                                 "Cutting size (224.0 - 242.0 mm):", nullptr, "236.0 mm"},
                      SampleCase{"AsymmetricMargins", "asymmetric.ppd", 2, 0,
                                 "Cutting size (128.5 - 146.5 mm):", nullptr, "140.5 mm"},
                      // No B4 page size: lengths 0, every value refused, nothing crashes.
                      SampleCase{"BookletSizeMissing", "sigsize-missing.ppd", 2, 0,
                                 "Cutting size (-20.0 - -2.0 mm):",
                                 "Enter a value from -20.0 to -2.0.", "-8.0 mm"}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Three-edge sheet: inch checks, Default and Cancel ------------------------------------------

// The paper of a three-edge row: A4 alone (short side 595, SI 826, height 7.17 - 7.79 inch), A4
// as a booklet with "Same as Paper" (short side 842, SI 1169, height 9.73 - 11.22 inch) or B5
// (short side 516, SI 717); custom sizes with a short side of 549.4 (SI 763) or 550 (SI 764).
enum class Paper { A4, A4Booklet, B5, Custom549, Custom550 };

// The booklet shares the default branch with plain A4, because it is the same page size and
// differs only in the options that MarkPaper() adds. The custom names use the CUPS form
// "Custom.WIDTHxLENGTH", in points.
const char *PageSizeOf(Paper paper) {
    switch (paper) {
    case Paper::B5:
        return "B5";
    case Paper::Custom549:
        return "Custom.549.4x800";
    case Paper::Custom550:
        return "Custom.550x800";
    default:
        return "A4";
    }
}

// Marks the paper and must run before Dialog::open(). A custom size is also stored in the settings
// as the paper's media name, so both places name the same paper. The assertions leave only this
// helper, so a failure here does not stop the calling test.
void MarkPaper(Dialog &dialog, Paper paper) {
    ppd_file_t *ppd = dialog.host().ppdFile();
    ASSERT_EQ(ppdMarkOption(ppd, "PageSize", PageSizeOf(paper)), 0);
    if (paper == Paper::Custom549 || paper == Paper::Custom550) {
        dialog.host().printSettings()->set("com.apple.print.PageToPaperMappingMediaName",
                                           std::string(PageSizeOf(paper)), false);
    }
    if (paper == Paper::A4Booklet) {
        ASSERT_EQ(ppdMarkOption(ppd, "QZSignature", "LeftSig"), 0);
        ASSERT_EQ(ppdMarkOption(ppd, "QZSigSize", "None"), 0);
    }
}

// Settings as left by a job printed with inches selected. Both radio keys are set because the unit
// is stored as two separate values, one for each button.
platform::PrintSettings InchesSelected() {
    platform::PrintSettings settings;
    settings.set(Ticket("TrimmerInchesRadioTicket"), std::string("1"), false);
    settings.set(Ticket("TrimmerMMRadioTicket"), std::string("0"), false);
    return settings;
}

struct InchCheckCase {
    const char *name;
    Paper paper;
    const char *adjust; // typed into the inch adjustment first; nullptr: nothing typed
    const char *height; // nullptr: left as shown
    const char *alert;  // nullptr: accepted
};

void PrintTo(const InchCheckCase &c, std::ostream *os) {
    *os << c.name;
}

class ThreeEdgeInchTest : public TrimmingTest,
                          public ::testing::WithParamInterface<InchCheckCase> {};

// The margins left at each edge, (SI - height) / 2, widened and narrowed by the last adjustment
// typed, must stay above 22 and below 99 hundredths; then the short side must exceed 763.
TEST_P(ThreeEdgeInchTest, MarginsAndShortSideOnOK) {
    const InchCheckCase &c = GetParam();
    const platform::PrintSettings settings = InchesSelected();
    Dialog dialog(&settings);
    MarkPaper(dialog, c.paper);
    ASSERT_TRUE(dialog.open());
    runSheet(dialog, 2, [&] {
        // Confirms that the sheet opened in inches before anything is typed. Otherwise the cases
        // would be checking the millimetre rules.
        ASSERT_EQ(inSheet<ui::RadioButton>("TrimmerTopLowerEditWndInchesRadioBut")->state(), 1);
        ASSERT_TRUE(inSheet<ui::TextField>("TrimmerHeightMMTextEdit")->isHidden());
        if (c.adjust != nullptr) {
            ASSERT_TRUE(type("TrimmerAdjustInchTextEdit", c.adjust));
        }
        if (c.height != nullptr) {
            ASSERT_TRUE(type("TrimmerHeightInchTextEdit", c.height));
        }
        click("TrimmerTopLowerWndOKPushButton", c.alert != nullptr);
        // OK has already closed the sheet in an accepted case, so there is nothing left to cancel
        // and the step ends here.
        if (c.alert == nullptr) {
            EXPECT_TRUE(kit_.alerts().empty());
            return;
        }
        EXPECT_EQ(alertTexts(), std::vector<std::string>{c.alert});
        ASSERT_NE(kit_.modalWindow(), nullptr);
        // The message was taken: a refusal by range alone shows the plain range message.
        if (c.height != nullptr && c.paper == Paper::A4) {
            ASSERT_TRUE(type("TrimmerHeightInchTextEdit", "7.16"));
            click("TrimmerTopLowerWndOKPushButton", true);
            EXPECT_EQ(kit_.alerts().back().alert.informativeText,
                      "Enter a value from 7.17 to 7.79.");
        }
        click("TrimmerTopLowerWndCancelPushButton");
    });
    EXPECT_EQ(kit_.modalWindow(), nullptr);
}

constexpr const char *kA4Margins =
    "The margins left at the top and bottom cannot be trimmed. Enter a height from 7.17 to 7.79.";
constexpr const char *kBookletMargins = "The margins left at the top and bottom cannot be "
                                        "trimmed. Enter a height from 9.73 to 11.22.";

// With the margin of 23, an adjustment of 0.01 in either direction leaves 22 on one edge, which is
// not above 22. On the booklet, 98 + 1 = 99 is not below 99, while a height of 9.74 gives 195 / 2
// = 97 and 98 passes. The adjustment 0.08 on a height of 10.50 leaves 59 - 8 = 51 and 59 + 8 = 67.
// The custom papers have 763, which is refused, and 764, which is accepted.
INSTANTIATE_TEST_SUITE_P(
    Sheets, ThreeEdgeInchTest,
    ::testing::Values(
        // Lower margin (826 - 779) / 2 = 23.
        InchCheckCase{"LowerMarginAtItsLimit", Paper::A4, nullptr, "7.79", nullptr},
        InchCheckCase{"LowerMarginAfterAdjustment", Paper::A4, "0.01", "7.79", kA4Margins},
        InchCheckCase{"LowerMarginAfterNegativeAdjustment", Paper::A4, "-0.01", "7.79", kA4Margins},
        InchCheckCase{"HeightBelowRange", Paper::A4, nullptr, "7.16",
                      "Enter a value from 7.17 to 7.79."},
        // Upper margin (1169 - 973) / 2 = 98; an odd difference is cut toward zero.
        InchCheckCase{"UpperMarginAtItsLimit", Paper::A4Booklet, nullptr, "9.73", nullptr},
        InchCheckCase{"UpperMarginAfterAdjustment", Paper::A4Booklet, "0.01", "9.73",
                      kBookletMargins},
        InchCheckCase{"UpperMarginOddDifference", Paper::A4Booklet, "0.01", "9.74", nullptr},
        InchCheckCase{"BookletLowerMarginAfterAdjustment", Paper::A4Booklet, "-0.01", "11.22",
                      kBookletMargins},
        InchCheckCase{"LargeAdjustmentInside", Paper::A4Booklet, "0.08", "10.50", nullptr},
        // SI 717: the adjustment, checked first, does not fit the paper.
        InchCheckCase{"ShortSideTooSmall", Paper::B5, nullptr, nullptr,
                      "The trimming settings do not fit the paper size."},
        InchCheckCase{"ShortSideAtItsLimit", Paper::Custom549, nullptr, nullptr,
                      "The trimming settings do not fit the paper size."},
        InchCheckCase{"ShortSideJustAbove", Paper::Custom550, nullptr, nullptr, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// What the sheet shows, as texts and as stepper values. Steppers count tenths of a millimetre and
// hundredths of an inch, so "191.9" goes with 1919 and "7.56" with 756. The test table fills the
// members by position, so their order matters.
struct ThreeEdgeShown {
    const char *adjustMM, *adjustInch, *heightMM, *heightInch, *widthMM, *widthInch;
    int adjustMMStep, adjustInchStep, heightMMStep, heightInchStep, widthMMStep, widthInchStep;
};

class ThreeEdgeShownTest : public TrimmingTest {
  protected:
    // The order here and in kSteppers must match expected(): adjustment, height, width, each in
    // millimetres and then inches. The Cancel test also picks single values out of shown() by
    // these positions.
    static constexpr const char *kFields[] = {
        "TrimmerAdjustMMTextEdit",   "TrimmerAdjustInchTextEdit", "TrimmerHeightMMTextEdit",
        "TrimmerHeightInchTextEdit", "TrimmerWidthMMTextEdit",    "TrimmerWidthInchTextEdit"};
    static constexpr const char *kSteppers[] = {"TrimmerAdjustMMLarrow", "TrimmerAdjustInchLarrow",
                                                "TrimmerHeightMMLarrow", "TrimmerHeightInchLarrow",
                                                "TrimmerWidthMMLarrow",  "TrimmerWidthInchLarrow"};
    // The twelve shown values, fields then steppers.
    std::vector<std::string> shown() {
        std::vector<std::string> values;
        for (const char *name : kFields)
            values.push_back(fieldText(name));
        for (const char *name : kSteppers) {
            // Stepper values are turned into text so that all twelve fit in one vector, and a
            // single comparison reports whichever of them differs.
            auto *stepper = inSheet<ui::Stepper>(name);
            values.push_back(stepper != nullptr ? std::to_string(stepper->value()) : "<none>");
        }
        return values;
    }
    static std::vector<std::string> expected(const ThreeEdgeShown &v) {
        return {v.adjustMM,
                v.adjustInch,
                v.heightMM,
                v.heightInch,
                v.widthMM,
                v.widthInch,
                std::to_string(v.adjustMMStep),
                std::to_string(v.adjustInchStep),
                std::to_string(v.heightMMStep),
                std::to_string(v.heightInchStep),
                std::to_string(v.widthMMStep),
                std::to_string(v.widthInchStep)};
    }
    // Moves every value of the sheet away from what it showed: steps in both units (a hidden
    // stepper takes no clicks), typing in inches.
    void disturb() {
        // The millimetre steppers come first because they are hidden once the unit is changed
        // below.
        for (const char *name :
             {"TrimmerAdjustMMLarrow", "TrimmerHeightMMLarrow", "TrimmerWidthMMLarrow"})
            ASSERT_TRUE(inSheet<ui::Stepper>(name)->stepDown()) << name;
        ASSERT_TRUE(inSheet<ui::RadioButton>("TrimmerTopLowerEditWndInchesRadioBut")->click());
        ASSERT_TRUE(inSheet<ui::TextField>("TrimmerHeightMMTextEdit")->isHidden());
        for (const char *name :
             {"TrimmerAdjustInchLarrow", "TrimmerHeightInchLarrow", "TrimmerWidthInchLarrow"})
            ASSERT_TRUE(inSheet<ui::Stepper>(name)->stepDown()) << name;
        // Typed after the steps so that these values end up well away from the defaults. The sheet
        // is left in inches, which means Default has to bring back the unit as well as the
        // numbers.
        ASSERT_TRUE(type("TrimmerAdjustInchTextEdit", "0.05"));
        ASSERT_TRUE(type("TrimmerWidthInchTextEdit", "5.70"));
    }
};

struct DefaultCase {
    const char *name;
    Paper paper;
    ThreeEdgeShown shown;
    const char *heightTicket, *widthTicket;
};

void PrintTo(const DefaultCase &c, std::ostream *os) {
    *os << c.name;
}

class ThreeEdgeDefaultTest : public ThreeEdgeShownTest,
                             public ::testing::WithParamInterface<DefaultCase> {};

// Default shows the mm defaults as cutting sizes and their inch values computed from the mm
// figures, not the inch default texts (A4 width: 5.53, where 0.31 inch would give 5.54).
TEST_P(ThreeEdgeDefaultTest, DefaultShowsTheMMDefaultsInBothUnits) {
    const DefaultCase &c = GetParam();
    Dialog dialog;
    MarkPaper(dialog, c.paper);
    ASSERT_TRUE(dialog.open());
    runSheet(dialog, 2, [&] {
        // Without this the sheet might already show its defaults, and the button could do nothing
        // and still pass.
        disturb();
        click("TrimmerTopLowerWndDefaultPushButton");
        EXPECT_EQ(inSheet<ui::RadioButton>("TrimmerTopLowerEditWndMMRadioBut")->state(), 1);
        EXPECT_FALSE(inSheet<ui::TextField>("TrimmerHeightMMTextEdit")->isHidden());
        EXPECT_EQ(shown(), expected(c.shown));
        click("TrimmerTopLowerWndOKPushButton");
    });
    EXPECT_TRUE(kit_.alerts().empty());
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("TrimmerHeightMMSizeTicket")), c.heightTicket);
    EXPECT_EQ(dialog.text(Ticket("TrimmerWidthMMSizeTicket")), c.widthTicket);
    EXPECT_EQ(dialog.text(Ticket("TrimmerAdjustMMSizeTicket")), "0");
    EXPECT_EQ(dialog.text(Ticket("TrimmerMMRadioTicket")), "1");
    // The next opening shows the same.
    runSheet(dialog, 2, [&] {
        EXPECT_EQ(shown(), expected(c.shown));
        click("TrimmerTopLowerWndCancelPushButton");
    });
}

// The default height is the short side less 18.0 mm, and the default width is half the length less
// 8.0 mm. For A4 that is 2099 - 180 = 1919 and 1485 - 80 = 1405. For the booklet it is 2970 - 180
// = 2790 and 2100 - 80 = 2020.
INSTANTIATE_TEST_SUITE_P(
    Sheets, ThreeEdgeDefaultTest,
    ::testing::Values(
        // S10 2099, H 1485: 1919 / 2.54 = 755.5 and 1405 / 2.54 = 553.1.
        DefaultCase{"A4",
                    Paper::A4,
                    {"0.0", "0.00", "191.9", "7.56", "140.5", "5.53", 0, 0, 1919, 756, 1405, 553},
                    "1919",
                    "1405"},
        // S10 2970, H 2100: 2790 / 2.54 = 1098.4 (SI 1169 - 0.70 would be 10.99) and
        // 2020 / 2.54 = 795.3 (HI 827 - 0.31 would be 7.96).
        DefaultCase{"A4Booklet",
                    Paper::A4Booklet,
                    {"0.0", "0.00", "279.0", "10.98", "202.0", "7.95", 0, 0, 2790, 1098, 2020, 795},
                    "2790",
                    "2020"}),
    [](const auto &info) { return std::string(info.param.name); });

// Steps, typing and Default change stored values before OK; Cancel puts back all twelve as they
// were when the sheet opened, both what the next opening shows and what is printed.
TEST_F(ThreeEdgeShownTest, CancelAfterStepsAndDefaultRestoresTheTwelveValues) {
    Dialog dialog;
    ASSERT_TRUE(dialog.open());
    runSheet(dialog, 2, [&] {
        ASSERT_TRUE(type("TrimmerAdjustMMTextEdit", "-1.5"));
        ASSERT_TRUE(type("TrimmerHeightMMTextEdit", "190.0"));
        ASSERT_TRUE(type("TrimmerWidthMMTextEdit", "145.0"));
        click("TrimmerTopLowerWndOKPushButton");
    });
    const char *const keys[] = {"TrimmerMMTextEditTicket",  "TrimmerInchesTextEditTicket",
                                "TrimmerInchesShiftTicket", "TrimmerHeightMMSizeTicket",
                                "TrimmerWidthMMSizeTicket", "TrimmerAdjustMMSizeTicket",
                                "TrimmerMMRadioTicket",     "TrimmerInchesRadioTicket"};
    // Prints first and only then reads the keys, since shouldPrint() is what brings the tickets up
    // to date. Each value carries its key name so that a mismatch names the ticket. The lambda
    // returns a value, so it uses EXPECT, as ASSERT needs a void function.
    const auto printed = [&] {
        std::vector<std::string> values;
        EXPECT_TRUE(dialog.pane()->shouldPrint());
        for (const char *key : keys)
            values.push_back(std::string(key) + "=" + dialog.text(Ticket(key)));
        return values;
    };
    // Each opening first derives the inch values from the mm values; one opening left at once
    // gives the state every later opening starts from.
    runSheet(dialog, 2, [&] { click("TrimmerTopLowerWndCancelPushButton"); });
    const std::vector<std::string> before = printed();
    // Makes sure the recorded state holds the typed 190.0 and not the default 191.9 before it is
    // used as the reference.
    EXPECT_EQ(before[3], "TrimmerHeightMMSizeTicket=1900");

    // Filled inside the second opening and compared inside the third, so it has to live outside
    // both steps.
    std::vector<std::string> opened;
    runSheet(dialog, 2, [&] {
        opened = shown();
        EXPECT_EQ(opened[0], "-1.5");
        EXPECT_EQ(opened[2], "190.0");
        EXPECT_EQ(opened[4], "145.0");
        disturb();
        click("TrimmerTopLowerWndDefaultPushButton");
        // Moves the width once more after Default, so Cancel has to undo a change made after the
        // button as well as those before it.
        ASSERT_TRUE(inSheet<ui::Stepper>("TrimmerWidthMMLarrow")->stepUp());
        click("TrimmerTopLowerWndCancelPushButton");
    });
    EXPECT_EQ(kit_.modalWindow(), nullptr);
    EXPECT_EQ(printed(), before);
    runSheet(dialog, 2, [&] {
        EXPECT_EQ(shown(), opened);
        click("TrimmerTopLowerWndCancelPushButton");
    });
    // Printed a second time because the opening just above ran the sheet's own updates again.
    // Opening and cancelling must leave the tickets as they were.
    EXPECT_EQ(printed(), before);
}

} // namespace trimming

} // namespace
} // namespace qz::features
