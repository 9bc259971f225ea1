// The Features pane as the print dialog meets it: the built Features.plugin loaded by the host,
// driven through platform::PDEPanel, the view's widgets and the headless toolkit.
#include <dialog_host.h>
#include <help_viewer.h>
#include <job_options.h>
#include <pde_interfaces.h>
#include <print_settings.h>
#include <ui_headless.h>

#include <gtest/gtest.h>

#include <cups/ppd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace qz::features {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;

// The path macros here come from the build, not from this source. This directory holds the small
// hand-made PPDs that each isolate one behaviour, while kBinaryData below holds the pair that the
// conflict cache tests load.
const fs::path kData = QZ_FEATURES_TEST_DATA;
const fs::path kBinaryData = QZ_FEATURES_TEST_BINARY;
const fs::path kFullPPD = fs::path(QZ_SOURCE_DIR) / "resources/tests/ppd/qz-office-c75f.ppd";
const fs::path kBundle = QZ_FEATURES_BUNDLE;
// The prefix ends with a dot, so Ticket() can join a bare name straight onto it.
constexpr std::string_view kTicket = "com.tamsolin.qd.jt.printsettings.pdf.jp.";

std::string Ticket(std::string_view name) {
    return std::string(kTicket) + std::string(name);
}

// A print dialog with the Features bundle loaded, on the headless toolkit.
class FeaturesDialog {
  public:
    // A constructor can't use the fatal ASSERT macros, because they return a value-less statement
    // out of the function, so failures are recorded with EXPECT. After a failed host creation the
    // object still exists with a null dialog_ and an offered count of 0, so tests assert on
    // offered() or open() before they touch anything else.
    explicit FeaturesDialog(const fs::path &ppd) {
        std::string error;
        std::unique_ptr<host::PrintDialogHost> host =
            host::PrintDialogHost::create("FeaturesQueue", ppd, error);
        EXPECT_TRUE(host) << error;
        if (!host)
            return;
        // Ownership of the host passes to the dialog here, so from now on it is reached through
        // dialog_->host().
        dialog_ = std::make_unique<host::PrintDialog>(std::move(host));
        EXPECT_TRUE(dialog_->addBundle(kBundle, error)) << error;
        // The count is kept because a bundle can load correctly and still offer no pane for a
        // given PPD. Such a case gives 0, and pane() then returns null.
        offered_ = dialog_->offerPanels();
    }

    [[nodiscard]] std::size_t offered() const { return offered_; }
    // Returns a borrowed pointer to the first panel, or null if the dialog was never made or
    // offered nothing. The dialog keeps ownership, so the pointer must not outlive this object.
    [[nodiscard]] platform::PDEPanel *pane() const {
        return dialog_ && !dialog_->panels().empty() ? dialog_->panels().front().get() : nullptr;
    }
    // Unlike pane(), this and the accessors built on the host don't check for a null dialog_, so
    // they need a host that was created successfully.
    [[nodiscard]] host::PrintDialogHost &host() const { return dialog_->host(); }
    [[nodiscard]] ppd_file_t *ppd() const { return dialog_->host().ppdFile(); }
    [[nodiscard]] const platform::PrintSettings &settings() const {
        return *dialog_->host().printSettings();
    }
    [[nodiscard]] std::string text(std::string_view key) const {
        const std::string *value = settings().text(key);
        return value != nullptr ? *value : std::string("<none>");
    }
    [[nodiscard]] std::string marked(const char *keyword) const {
        ppd_choice_t *choice = ppdFindMarkedChoice(ppd(), keyword);
        return choice != nullptr ? choice->choice : "<none>";
    }

    // The dialog's opening steps: supported keys, restore, shown.
    bool open() {
        // Without a pane the opening counts as failed, so a test that asserts on open() stops
        // before it dereferences a null panel.
        platform::PDEPanel *p = pane();
        if (p == nullptr)
            return false;
        (void)p->supportedPPDOptionKeys();
        // The restore result is kept while willShow() still runs, so the pane goes through the
        // whole opening sequence even when restoring fails, and the caller learns of the failure
        // afterwards.
        const bool restored = p->restoreValuesAndReturnError();
        p->willShow();
        return restored;
    }

    [[nodiscard]] ui::View *view() const { return pane()->panelView(); }
    // Gives null both for an unknown name and for a widget of another type. Tests rely on this: a
    // null result proves that an option got no control, and asking for a CheckBox also checks the
    // kind of control that was built.
    template <class T> T *find(std::string_view name) const {
        return ui::widget_cast<T>(view()->findByName(name));
    }
    [[nodiscard]] ui::GroupBox *box() const { return find<ui::GroupBox>("printFeatureGroupBox"); }
    [[nodiscard]] ui::PopUpButton *menu() const {
        return find<ui::PopUpButton>("printFeatureGroupList");
    }
    [[nodiscard]] std::vector<std::string> pageTitles() const {
        std::vector<std::string> titles;
        // Titles are collected in menu order, so a position in the returned list is also the index
        // to pass to userSelectItem().
        for (int i = 0; i < menu()->itemCount(); ++i)
            titles.emplace_back(menu()->itemTitle(i));
        return titles;
    }
    // Object names of the visible row widgets in the group box (titles and setup buttons
    // left out), in the order they were made.
    [[nodiscard]] std::vector<std::string> visibleRows() const {
        std::vector<std::string> rows;
        // Walks the children in creation order, not by position on screen. A test that compares
        // with this list therefore also fixes the order in which the pane builds its rows.
        for (std::size_t i = 0; i < box()->childCount(); ++i) {
            ui::Widget &child = box()->childAt(i);
            const std::string name(child.objectName());
            // A toggle button also casts to Button, so plain buttons are dropped only if they are
            // not toggles. That keeps a check box such as QZTrimming in the list and leaves out
            // pfTrimmerSetupButton. Labels are dropped by type as well as by the "Title" suffix,
            // because not every label has that suffix.
            if (child.isHidden() || name.empty() || name.ends_with("Title") ||
                ui::widget_cast<ui::Label>(&child) != nullptr ||
                (ui::widget_cast<ui::Button>(&child) != nullptr &&
                 ui::widget_cast<ui::ToggleButton>(&child) == nullptr))
                continue;
            rows.push_back(name);
        }
        return rows;
    }

  private:
    // Stays null when the host could not be created. It is destroyed with the FeaturesDialog at
    // the end of the test body, which is before TearDown() removes the toolkit.
    std::unique_ptr<host::PrintDialog> dialog_;
    std::size_t offered_ = 0;
};

class FeaturesTest : public ::testing::Test {
  protected:
    // The toolkit must be installed before a test constructs a FeaturesDialog, since the view's
    // widgets run on it. Recorded help requests are held outside the fixture, so they are cleared
    // here. Otherwise a test that expects exactly one request would also count those of earlier
    // tests.
    void SetUp() override {
        ui::setApplicationToolkit(&kit_);
        platform::setHelpViewerRecording(true);
        platform::clearRecordedHelpRequests();
    }
    void TearDown() override {
        platform::setHelpViewerRecording(false);
        // The application holds only a pointer to kit_, which dies with the fixture right after
        // this, so the pointer has to be withdrawn first.
        ui::setApplicationToolkit(nullptr);
    }
    // GoogleTest builds a new fixture for each test, so alerts, beeps, modal runs and queued steps
    // start from zero and tests can assert absolute counts.
    ui::HeadlessToolkit kit_;
};

// --- Offering ---------------------------------------------------------------------------------

struct OfferCase {
    const char *name;
    fs::path ppd;
    // When this is false the test ends after checking that nothing was offered, and the three
    // fields below are not used.
    bool offered;
    std::size_t keyCount;
    // The first and last keys, together with the count, pin the key list without spelling out all
    // of it. They are ignored when keyCount is 0.
    const char *first;
    const char *last;
    // GoogleTest finds this by argument-dependent lookup and prints the case name in failure
    // messages in place of a raw dump of the struct.
    friend void PrintTo(const OfferCase &c, std::ostream *os) { *os << c.name; }
};

class OfferTest : public FeaturesTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferTest, OfferAndSupportedKeys) {
    const OfferCase &c = GetParam();
    FeaturesDialog dialog(c.ppd);
    // This has to be fatal: with no panel offered, pane() is null and the call for its keys would
    // dereference it.
    ASSERT_EQ(dialog.offered(), c.offered ? 1u : 0u);
    if (!c.offered)
        return;
    const std::vector<std::string> keys = dialog.pane()->supportedPPDOptionKeys();
    ASSERT_EQ(keys.size(), c.keyCount);
    // An empty list is a valid result for an offered pane, and front() and back() are undefined on
    // an empty vector, so the test stops here.
    if (keys.empty())
        return;
    EXPECT_EQ(keys.front(), c.first);
    EXPECT_EQ(keys.back(), c.last);
    // A set drops repeated entries, so equal sizes mean that no key is listed twice.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
}

// Being offered with no keys is a different result from not being offered: the unknown mode still
// gets a pane, with 0 keys, while the three refused PPDs get none. TailOnlyMode has 79 keys
// against 84 and starts at MediaType, but both lists end at the same key. The lambda turns the
// name field into the test suffix, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Ppds, OfferTest,
    ::testing::Values(OfferCase{"FullProduct", kFullPPD, true, 84, "QZSignature", "QZTurnPage"},
                      OfferCase{"TailOnlyMode", kData / "groups.ppd", true, 79, "MediaType",
                                "QZTurnPage"},
                      OfferCase{"UnknownModeOffersEmpty", kData / "mode07.ppd", true, 0, "", ""},
                      OfferCase{"Disabled", kData / "disabled.ppd", false, 0, "", ""},
                      OfferCase{"MissingHelpPage", kData / "help-missing.ppd", false, 0, "", ""},
                      OfferCase{"NoProductMode", kData / "no-features.ppd", false, 0, "", ""},
                      OfferCase{"LowerCaseCoilPunch", kData / "coil-lower.ppd", true, 84,
                                "QZSignature", "QZTurnPage"}),
    [](const ::testing::TestParamInfo<OfferCase> &info) { return std::string(info.param.name); });

// --- Pages and rows ---------------------------------------------------------------------------

std::vector<std::string> Names(std::initializer_list<const char *> names) {
    // Converting the literals to strings makes the comparisons in the tests compare text and not
    // pointer values.
    return {names.begin(), names.end()};
}

// Opens the full product once and checks everything that is fixed when the view is built: titles,
// frames, tags and uniqueness. It then walks the page menu to check what each page shows and
// hides.
TEST_F(FeaturesTest, FullProductPagesRowsAndGeometry) {
    FeaturesDialog dialog(kFullPPD);
    ASSERT_EQ(dialog.offered(), 1u);
    EXPECT_EQ(dialog.pane()->panelName(), "Printer Features"); // the product's strings table
    ASSERT_TRUE(dialog.open());
    EXPECT_EQ(dialog.pageTitles(), Names({"General 1", "Covers and Separators", "Layout",
                                          "Finishing 1", "Finishing 2", "Advanced Features"}));

    // Only page 0 shows after opening.
    const auto general = Names({"MediaType", "OutputBin", "QZTonerSaver", "QZEjectOptions",
                                "QZMediaColor", "QZLineWeightAdjustment"});
    EXPECT_EQ(dialog.visibleRows(), general);
    // The selection is checked together with the rows because either could be right while the
    // other is not: the menu might name one page while another is on display.
    EXPECT_EQ(dialog.menu()->selectedIndex(), 0);

    // Rows from the top of the group box, in the design's bottom-up coordinates.
    auto *media = dialog.find<ui::PopUpButton>("MediaType");
    // An option's control carries the option's keyword as its name, and its label carries the same
    // keyword followed by "Title".
    auto *mediaTitle = dialog.find<ui::Label>("MediaTypeTitle");
    ASSERT_NE(media, nullptr);
    ASSERT_NE(mediaTitle, nullptr);
    EXPECT_EQ(mediaTitle->text(), "Paper Type");
    // Title: "Paper Type" fitted (10 narrow characters + inset) plus 15.
    const int titleWidth =
        10 * ui::HeadlessToolkit::kNarrowCharWidth + ui::HeadlessToolkit::kTextInset + 15;
    EXPECT_EQ(mediaTitle->frame(), (ui::Rect{30, 178, titleWidth, 25}));
    // Title and list share a width of 340 starting at x 30, so a wider title narrows the list and
    // the right edge stays at 370. The setup buttons end there too, at 270 plus 100.
    EXPECT_EQ(media->frame(), (ui::Rect{30 + titleWidth, 178, 340 - titleWidth, 25}));
    // Rows are 33 apart counting down from y 178, which gives 178, 145, 112, 79, 46 and 13. This
    // option is row 5, so 178 - 5 * 33 = 13.
    EXPECT_EQ(dialog.find<ui::Widget>("QZLineWeightAdjustment")->frame().y, 13);
    EXPECT_EQ(dialog.find<ui::Widget>("QZTonerSaver")->frame(), (ui::Rect{30, 112, 250, 25}));

    // Setup buttons in the rows of their features.
    const std::map<std::string, ui::Rect> buttons = {
        {"pfSeparatorSetupButton", {270, 112, 100, 25}},      // covers row 2
        {"pfBookletMarginSetupButton", {270, 46, 100, 25}},   // layout row 4
        {"pfTabMarginSetupButton", {270, 178, 100, 25}},      // advanced row 0
        {"pfNumInSeqSetupButton", {270, 145, 100, 25}},       // advanced row 1
        {"pfOffsetStackingSetupButton", {270, 112, 100, 25}}, // advanced row 2
        {"pfTrimmerSetupButton", {270, 79, 100, 25}},         // advanced row 3
    };
    for (const auto &[name, frame] : buttons) {
        auto *button = dialog.find<ui::Button>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->frame(), frame) << name;
        // The buttons can be found already although their pages were never picked, so all pages
        // are built up front and switching only hides and shows widgets.
        EXPECT_TRUE(button->isHidden()) << name << " is not on page 0";
    }
    EXPECT_EQ(dialog.find<ui::Button>("pfSeparatorSetupButton")->title(), "Setup...");
    // The six controls checked here carry six different tags, 103 to 108, so no two of them can be
    // confused by tag.
    EXPECT_EQ(dialog.find<ui::Widget>("pfBookletMarginSetupButton")->tag(), 107);
    EXPECT_EQ(dialog.find<ui::Widget>("pfOffsetStackingSetupButton")->tag(), 108);
    EXPECT_EQ(dialog.find<ui::Widget>("QZIntSheet")->tag(), 105);
    EXPECT_EQ(dialog.find<ui::Widget>("QZIntCoverSheet")->tag(), 103);
    EXPECT_EQ(dialog.find<ui::Widget>("QZIntBackCoverSheet")->tag(), 104);
    EXPECT_EQ(dialog.find<ui::Widget>("BookletMarginCheckBox")->tag(), 106);
    // In this row title and list share 220 and not 340, because the setup button of the same row
    // starts at x 270. With x 30 as the start, the shared width ends at 250 and leaves a gap of
    // 20.
    EXPECT_EQ(dialog.find<ui::Widget>("QZIntSheet")->frame().width,
              220 - dialog.find<ui::Widget>("QZIntSheetTitle")->frame().width);
    EXPECT_EQ(dialog.find<ui::Widget>("QZJog")->frame().width,
              245 - dialog.find<ui::Widget>("QZJogTitle")->frame().width);

    // No option has two controls.
    std::multiset<std::string> all;
    // The "QZ" prefix matches title labels as well as controls, since a label is called, for
    // example, QZJogTitle. The check below therefore catches a doubled label too.
    for (std::size_t i = 0; i < dialog.box()->childCount(); ++i)
        if (std::string name(dialog.box()->childAt(i).objectName());
            name.starts_with("QZ") || name == "MediaType" || name == "OutputBin")
            all.insert(name);
    // Iterating a multiset visits a repeated name once per copy, so a duplicate is reported
    // several times but can't be missed.
    for (const std::string &name : all)
        EXPECT_EQ(all.count(name), 1u) << name;

    // Picking a page shows its rows and its buttons only.
    struct PageCase {
        // The index of the page in the menu, which follows the order of the titles checked above.
        int item;
        std::vector<std::string> rows;
        std::vector<std::string> buttons;
    };
    // A page holds at most six rows: the seventh finishing option, QZStapleFree, is alone on item
    // 4. General comes last in the table so that the loop also returns to a page that was already
    // shown and hidden, and expects the same rows again.
    const PageCase pages[] = {
        {1, Names({"QZIntCoverSheet", "QZIntBackCoverSheet", "QZIntSheet", "QZIntSheetMediaType"}),
         Names({"pfSeparatorSetupButton"})},
        {2,
         Names(
             {"QZSignature", "QZSigSize", "QZSigVol", "QZSigDrawOutline", "BookletMarginCheckBox"}),
         Names({"pfBookletMarginSetupButton"})},
        {3,
         Names({"QZStaple", "QZPunch", "QZNumPunchHoles", "QZFold", "QZSaveBlankSheet",
                "QZSlipSheet"}),
         {}},
        {4, Names({"QZStapleFree"}), {}},
        {5, Names({"QZTabMarginShiftEx", "QZTabNumberInSequence", "QZJog", "QZTrimming"}),
         Names({"pfTabMarginSetupButton", "pfNumInSeqSetupButton", "pfOffsetStackingSetupButton",
                "pfTrimmerSetupButton"})},
        {0, general, {}},
    };
    for (const PageCase &page : pages) {
        ASSERT_TRUE(dialog.menu()->userSelectItem(page.item));
        EXPECT_EQ(dialog.visibleRows(), page.rows) << "page " << page.item;
        for (const auto &[name, frame] : buttons) {
            const bool shown =
                std::find(page.buttons.begin(), page.buttons.end(), name) != page.buttons.end();
            // Comparing for equality checks both directions at once: a button missing from its
            // page fails, and so does one left visible on a foreign page.
            EXPECT_EQ(!dialog.find<ui::Widget>(name)->isHidden(), shown)
                << name << " on page " << page.item;
        }
        // The page menu and this text lie outside the pages, so they must survive every switch.
        // With the menu hidden the user could not leave the page.
        EXPECT_FALSE(dialog.menu()->isHidden());
        EXPECT_FALSE(dialog.find<ui::Widget>("FeaturesSetSText")->isHidden());
    }
}

// This PPD has groups with unusual titles, lengths and contents. The test checks how groups become
// pages and how an option without a usable title or control affects the rows after it.
TEST_F(FeaturesTest, GroupsTitledGeneralAndExtraMergeAndLongGroupsSplit) {
    FeaturesDialog dialog(kData / "groups.ppd");
    ASSERT_EQ(dialog.offered(), 1u);
    ASSERT_TRUE(dialog.open());
    // The group keyed "Basic" is titled "General"; "Extra" merges into it; seven wanted options
    // take two numbered pages, six one page without a number.
    EXPECT_EQ(dialog.pageTitles(), Names({"General 1", "Covers and Separators", "Finishing 1",
                                          "Finishing 2", "Output"}));
    EXPECT_EQ(dialog.visibleRows(), Names({"MediaType", "OutputBin", "QZTonerSaver"}));
    EXPECT_EQ(dialog.find<ui::Widget>("QZUnknownOption"), nullptr); // not supported

    // Covers: the untitled front cover leaves row 0 empty.
    ASSERT_TRUE(dialog.menu()->userSelectItem(1));
    EXPECT_EQ(dialog.visibleRows(), Names({"QZIntBackCoverSheet", "QZIntSheet"}));
    EXPECT_EQ(dialog.find<ui::Widget>("QZIntCoverSheet"), nullptr);
    // The remaining rows keep their places: y 145 is row 1 and y 112 is row 2, so the missing
    // cover doesn't pull them up to 178. The separator button, fixed at row 2, still lines up with
    // its list.
    EXPECT_EQ(dialog.find<ui::Widget>("QZIntBackCoverSheet")->frame().y, 145);
    EXPECT_EQ(dialog.find<ui::Widget>("QZIntSheet")->frame().y, 112);
    EXPECT_FALSE(dialog.find<ui::Widget>("pfSeparatorSetupButton")->isHidden());

    ASSERT_TRUE(dialog.menu()->userSelectItem(3));
    EXPECT_EQ(dialog.visibleRows(), Names({"QZStapleFree"}));
    // The overflow page counts its rows from the top again, so the seventh option sits at y 178,
    // which is row 0.
    EXPECT_EQ(dialog.find<ui::Widget>("QZStapleFree")->frame().y, 178);

    // The pick-many option takes its row without a control: the last row is row 5.
    ASSERT_TRUE(dialog.menu()->userSelectItem(4));
    EXPECT_EQ(dialog.visibleRows(), Names({"QZSquareFold", "QZCrease", "QZCreaseDirection",
                                           "QZContrast", "QZSharpness"}));
    // Square fold, crease and crease direction take rows 0 to 2, and the option without a control
    // takes row 3 at y 79. Contrast is therefore row 4 at 178 - 4 * 33 = 46, and sharpness is row
    // 5 at 13.
    EXPECT_EQ(dialog.find<ui::Widget>("QZContrast")->frame().y, 46);
    EXPECT_EQ(dialog.find<ui::Widget>("QZSharpness")->frame().y, 13);
    EXPECT_EQ(dialog.find<ui::Widget>("QZFoldFirmly"), nullptr);

    // Features the PPD lacks keep their setup buttons hidden on every page.
    for (int page = 0; page < dialog.menu()->itemCount(); ++page) {
        // The buttons exist even when the PPD lacks their features, so find() returns a widget
        // here and the hidden state is what must be checked. Each page is visited because
        // switching pages is what shows buttons.
        ASSERT_TRUE(dialog.menu()->userSelectItem(page));
        for (const char *name :
             {"pfTabMarginSetupButton", "pfTrimmerSetupButton", "pfOffsetStackingSetupButton",
              "pfNumInSeqSetupButton", "pfBookletMarginSetupButton"})
            EXPECT_TRUE(dialog.find<ui::Widget>(name)->isHidden()) << name;
    }
}

// Follows one check box through the whole chain: the click marks the PPD choice, the mark enables
// the setup button, and the button runs a modal sheet. The second half does the same for a list
// that opens its sheet by itself.
TEST_F(FeaturesTest, BooleanTrimmingOpensTheTrimmerSheet) {
    FeaturesDialog dialog(kData / "boolean-trim.ppd");
    ASSERT_EQ(dialog.offered(), 1u);
    ASSERT_TRUE(dialog.open());
    EXPECT_EQ(dialog.pageTitles(), Names({"General 1", "Advanced Features"}));
    ASSERT_TRUE(dialog.menu()->userSelectItem(1));
    EXPECT_EQ(dialog.visibleRows(), Names({"QZJog", "QZTrimming"}));
    auto *trimming = dialog.find<ui::CheckBox>("QZTrimming");
    ASSERT_NE(trimming, nullptr);
    auto *setup = dialog.find<ui::Button>("pfTrimmerSetupButton");
    EXPECT_FALSE(setup->isEnabled()); // unchecked disables the setup button
    ASSERT_TRUE(trimming->click());
    // Read from the host's PPD, this shows that the click went through to the marks and did not
    // only change the check box.
    EXPECT_EQ(dialog.marked("QZTrimming"), "True");
    ASSERT_TRUE(setup->isEnabled());

    // The sheet runs modally with its title; Help opens its page; Cancel closes it.
    kit_.enqueue("help", [&] {
        // Queued steps run inside the sheet's modal run, and click() on the setup button returns
        // only when the sheet has closed. Steps must therefore be queued before that click. A
        // failed ASSERT in a step leaves only the lambda, not the test.
        ui::Window *sheet = kit_.modalWindow();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->objectName(), "TrimmerWnd");
        EXPECT_EQ(sheet->title(), "Trimming");
        ASSERT_TRUE(
            ui::widget_cast<ui::Button>(sheet->findByName("TrimmerWndHelpPushButton"))->click());
    });
    kit_.enqueue("cancel", [&] {
        ASSERT_TRUE(ui::widget_cast<ui::Button>(
                        kit_.modalWindow()->findByName("TrimmerWndCancelPushButton"))
                        ->click());
    });
    ASSERT_TRUE(setup->click());
    // An empty queue proves that both steps really ran. Without this check, a sheet that never
    // opened would skip the expectations inside them unnoticed.
    EXPECT_EQ(kit_.pendingSteps(), 0u);
    EXPECT_EQ(kit_.modalRuns().size(), 1u);
    const std::vector<platform::HelpRequest> help = platform::recordedHelpRequests();
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].page, "Trimmer.htm");
    EXPECT_EQ(help[0].book, "Features Help");

    // The offset stacking button opens a sheet for the fourth and fifth choices only.
    auto *jog = dialog.find<ui::PopUpButton>("QZJog");
    auto *offset = dialog.find<ui::Button>("pfOffsetStackingSetupButton");
    EXPECT_FALSE(offset->isEnabled());
    // Choosing the fifth item runs the per-copy sheet at once.
    kit_.enqueue("chosen", [&] {
        // Selecting index 4 opens the sheet from within userSelectItem(), so the step that closes
        // it is queued before the selection.
        EXPECT_EQ(kit_.modalWindow()->objectName(), "OffsetStackingUnitsWnd");
        ASSERT_TRUE(ui::widget_cast<ui::Button>(
                        kit_.modalWindow()->findByName("OffsetStackingUnitsWndCancelButton"))
                        ->click());
    });
    ASSERT_TRUE(jog->userSelectItem(4));
    // Cancelling the sheet doesn't undo the choice in the list, so the button is now enabled and
    // can open the same sheet again.
    ASSERT_TRUE(offset->isEnabled());
    kit_.enqueue("per copy", [&] {
        EXPECT_EQ(kit_.modalWindow()->objectName(), "OffsetStackingUnitsWnd");
        ASSERT_TRUE(ui::widget_cast<ui::Button>(
                        kit_.modalWindow()->findByName("OffsetStackingUnitsWndOKButton"))
                        ->click());
    });
    ASSERT_TRUE(offset->click());
    EXPECT_EQ(kit_.pendingSteps(), 0u);
    // Three runs in total: the trimmer sheet, the sheet opened by choosing the list item, and the
    // one opened by the button.
    EXPECT_EQ(kit_.modalRuns().size(), 3u);
}

TEST_F(FeaturesTest, HelpPagesTheBundleLacksTakeTheLayoutHelpKey) {
    FeaturesDialog dialog(kFullPPD);
    ASSERT_TRUE(dialog.open());
    ASSERT_TRUE(dialog.menu()->userSelectItem(2));
    // The booklet margin depends on a booklet being chosen, so a signature choice has to come
    // before the click on the check box.
    ASSERT_TRUE(dialog.find<ui::PopUpButton>("QZSignature")->userSelectItem(1));
    auto *margin = dialog.find<ui::CheckBox>("BookletMarginCheckBox");
    ASSERT_TRUE(margin->click());
    // Help and OK are pressed in one step, which works because asking for help leaves the sheet
    // open. OK then ends the modal run and lets the click below return.
    kit_.enqueue("help", [&] {
        EXPECT_EQ(kit_.modalWindow()->objectName(), "BookletMarginWnd");
        ASSERT_TRUE(ui::widget_cast<ui::Button>(
                        kit_.modalWindow()->findByName("BookletMarginWndHelpPushButton"))
                        ->click());
        ASSERT_TRUE(ui::widget_cast<ui::Button>(
                        kit_.modalWindow()->findByName("BookletMarginWndOKPushButton"))
                        ->click());
    });
    ASSERT_TRUE(dialog.find<ui::Button>("pfBookletMarginSetupButton")->click());
    const std::vector<platform::HelpRequest> help = platform::recordedHelpRequests();
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].page, "Margins_Type01.htm");
}

// --- Marks and conflicts ----------------------------------------------------------------------

TEST_F(FeaturesTest, HostVetoPutsTheListBackAndKeepsTheMarks) {
    // Covers the time between a change elsewhere in the dialog and the pane's next refresh, when a
    // list can still offer a choice that the host will refuse.
    FeaturesDialog dialog(kFullPPD);
    ASSERT_TRUE(dialog.open());
    // The paper size changes elsewhere in the dialog; the pane has not refreshed yet.
    ASSERT_TRUE(dialog.host().willChangePPDOptionKeyValue("PageSize", "A5"));
    ASSERT_TRUE(dialog.menu()->userSelectItem(3));
    auto *staple = dialog.find<ui::PopUpButton>("QZStaple");
    // Still enabled, because the pane has not yet seen the new paper size. The assertion is fatal
    // since the veto can be tested only if the user can still pick the item.
    ASSERT_TRUE(staple->isItemEnabled(1));
    EXPECT_TRUE(staple->userSelectItem(1)); // the user picks; the host refuses
    // userSelectItem() reports that the pick took place, not that it was accepted. The refusal
    // shows only in the list going back to index 0 and in the unchanged marks.
    EXPECT_EQ(staple->selectedIndex(), 0);
    EXPECT_EQ(dialog.marked("QZStaple"), "None");
    EXPECT_EQ(dialog.marked("PageSize"), "A5");

    // After a refresh the conflicting choice is greyed.
    ASSERT_TRUE(dialog.find<ui::PopUpButton>("QZPunch")->userSelectItem(0));
    // Picking a punch choice makes the pane refresh, and that greys only the choice in conflict
    // with A5. Item 2 stays available, so the list as a whole is not disabled.
    EXPECT_FALSE(staple->isItemEnabled(1));
    EXPECT_TRUE(staple->isItemEnabled(2));
}

struct CacheCase {
    const char *name;
    const char *ppd;
    // The two flags are opposite in each case, so together they tell which conflict table is in
    // use.
    bool foldGreyed;  // the cache file forbids ZFold with yellow paper
    bool punchGreyed; // the PPD forbids punching tab paper
    friend void PrintTo(const CacheCase &c, std::ostream *os) { *os << c.name; }
};

class CacheTest : public FeaturesTest, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(CacheTest, ConflictTableSource) {
    const CacheCase &c = GetParam();
    FeaturesDialog dialog(kBinaryData / c.ppd);
    ASSERT_EQ(dialog.offered(), 1u);
    ASSERT_TRUE(dialog.open());
    // Two picks set up both possible conflicts: yellow paper for the fold rule and tab paper for
    // the punch rule. The marks are checked next, because if a pick had been refused, an enabled
    // item would prove nothing.
    ASSERT_TRUE(dialog.find<ui::PopUpButton>("QZMediaColor")->userSelectItem(2));
    ASSERT_TRUE(dialog.find<ui::PopUpButton>("MediaType")->userSelectItem(2));
    EXPECT_EQ(dialog.marked("QZMediaColor"), "Yellow");
    EXPECT_EQ(dialog.marked("MediaType"), "TabbedPaper");
    // The flag says greyed while the widget reports enabled, hence the negation. For cache.ppd,
    // foldGreyed is true, so item 2 must be disabled.
    EXPECT_EQ(dialog.find<ui::PopUpButton>("QZFold")->isItemEnabled(2), !c.foldGreyed);
    EXPECT_EQ(dialog.find<ui::PopUpButton>("QZPunch")->isItemEnabled(1), !c.punchGreyed);
}

// With a cache file the fold is greyed and the punch is not, so the file replaces the PPD's own
// constraints and doesn't add to them. When the file is missing, the result is reversed and the
// PPD's constraints apply.
INSTANTIATE_TEST_SUITE_P(
    Files, CacheTest,
    ::testing::Values(CacheCase{"CacheFile", "cache.ppd", true, false},
                      CacheCase{"MissingCacheFile", "cache-missing.ppd", false, true}),
    [](const ::testing::TestParamInfo<CacheCase> &info) { return std::string(info.param.name); });

// --- Printing, saving, summary ----------------------------------------------------------------

TEST_F(FeaturesTest, PrintTicketsAndSaveAfterPrint) {
    FeaturesDialog dialog(kFullPPD);
    ASSERT_TRUE(dialog.open());
    // Printing before anything changed writes both tickets.
    EXPECT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("CoilPunchFaceTicket")), "true");
    EXPECT_EQ(dialog.text(Ticket("featuresMediaTypeTabTicket")), "false");
    EXPECT_EQ(dialog.text(Ticket("BookletMarginSwitchTicket")), "0");

    // Tab paper turns the media ticket on at the next print.
    ASSERT_TRUE(dialog.find<ui::PopUpButton>("MediaType")->userSelectItem(4));
    EXPECT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("featuresMediaTypeTabTicket")), "true");
    // Going back to another paper shows that the ticket is written as "false" again. A ticket
    // written only when tab paper is chosen would keep the stale "true".
    ASSERT_TRUE(dialog.find<ui::PopUpButton>("MediaType")->userSelectItem(1));
    EXPECT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("featuresMediaTypeTabTicket")), "false");

    // A save right after a print writes nothing; the next save writes again.
    platform::PrintSettings &settings = *dialog.host().printSettings();
    // Erasing a ticket makes a write visible: if the key comes back, the save wrote it, and if it
    // stays absent, the save skipped. The erase must come after the last print, since the print
    // writes the ticket.
    ASSERT_TRUE(settings.erase(Ticket("BookletMarginSwitchTicket")));
    EXPECT_TRUE(dialog.pane()->saveValuesAndReturnError());
    // The skip applies to one save only. The same call directly below brings the ticket back with
    // its value "0".
    EXPECT_EQ(settings.text(Ticket("BookletMarginSwitchTicket")), nullptr);
    EXPECT_TRUE(dialog.pane()->saveValuesAndReturnError());
    EXPECT_EQ(dialog.text(Ticket("BookletMarginSwitchTicket")), "0");
}

TEST_F(FeaturesTest, PrintWithoutOpeningBuildsFirst) {
    FeaturesDialog dialog(kData / "coil-lower.ppd");
    ASSERT_EQ(dialog.offered(), 1u);
    // Neither open() nor any of its steps was called, so the print itself must build the view and
    // read the values. The page titles below confirm that the view exists afterwards.
    EXPECT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("CoilPunchFaceTicket")), "false"); // "true" is not "True"
    EXPECT_EQ(dialog.text(Ticket("featuresMediaTypeTabTicket")), "false");
    EXPECT_EQ(dialog.pageTitles(), Names({"General 1"}));
}

TEST_F(FeaturesTest, NoWantedOptionStillOpensSummarisesAndPrints) {
    // With no ordinary option there are no summary entries, and this test makes sure that opening,
    // paging, summarising, printing and saving all work with empty lists.
    FeaturesDialog dialog(kData / "only-special.ppd");
    ASSERT_EQ(dialog.offered(), 1u);
    ASSERT_TRUE(dialog.open());
    EXPECT_TRUE(dialog.pane()->restoreValuesAndReturnError()); // a later opening
    EXPECT_EQ(dialog.pageTitles(), Names({"Covers and Separators", "Advanced Features"}));
    // Page 0 is already on display, so page 1 is picked first to make both picks real changes.
    for (int page : {1, 0})
        EXPECT_TRUE(dialog.menu()->userSelectItem(page));
    const std::optional<platform::PDESummaryInfo> summary = dialog.pane()->summaryInfo();
    // The summary must be present but empty. A missing summary would be a different result, and
    // reading its values would be invalid.
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->values.empty());
    EXPECT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_TRUE(dialog.pane()->saveValuesAndReturnError());
    EXPECT_EQ(dialog.text(Ticket("CoilPunchFaceTicket")), "false");
}

TEST_F(FeaturesTest, SummaryInRowOrder) {
    FeaturesDialog dialog(kFullPPD);
    ASSERT_TRUE(dialog.open());
    ASSERT_TRUE(dialog.find<ui::PopUpButton>("MediaType")->userSelectItem(3));
    // The dialog saves the pane's values before it shows the summary.
    ASSERT_TRUE(dialog.pane()->saveValuesAndReturnError());
    std::optional<platform::PDESummaryInfo> summary = dialog.pane()->summaryInfo();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->values["Paper Type"], "Recycled");
    EXPECT_EQ(summary->values["Toner Save"], "Off");
    // Fatal, because the next lines index the vector directly.
    ASSERT_GE(summary->displayOrder.size(), 3u);
    EXPECT_EQ(summary->displayOrder[0], "Paper Type");
    EXPECT_EQ(summary->displayOrder[1], "Output Tray");
    EXPECT_EQ(summary->values.count("Booklet Margin"), 0u); // disabled without a booklet

    ASSERT_TRUE(dialog.menu()->userSelectItem(2));
    ASSERT_TRUE(dialog.find<ui::PopUpButton>("QZSignature")->userSelectItem(1));
    // The save is repeated before the second summary, as the dialog would do it, so that the new
    // booklet choice is included.
    ASSERT_TRUE(dialog.pane()->saveValuesAndReturnError());
    summary = dialog.pane()->summaryInfo();
    // Choosing a booklet also brings in the margin entry that was absent before. It reads "Off"
    // because the check box is now enabled but not ticked.
    EXPECT_EQ(summary->values["Booklet"], "Left Binding");
    EXPECT_EQ(summary->values["Booklet Margin"], "Off");
}

// --- Margin sheets ------------------------------------------------------------------------------

// Finds widgets of the sheet that runs modally.
template <class T> T *OnSheet(ui::HeadlessToolkit &kit, std::string_view name) {
    // Gives null when no sheet is running, so it is useful only inside a queued step. After the
    // sheet closes, its widgets must be looked up again in the next run.
    ui::Window *sheet = kit.modalWindow();
    return sheet != nullptr ? ui::widget_cast<T>(sheet->findByName(name)) : nullptr;
}

// Opens the tab margin sheet from the advanced page with its feature on; each step runs inside
// one modal run of the sheet.
void RunTabMarginSheet(FeaturesDialog &dialog, ui::HeadlessToolkit &kit,
                       std::function<void()> step) {
    // Item 5 is the advanced page of the full product, so the helper needs a PPD with that page
    // order. A failed ASSERT here returns to the calling test, which then carries on.
    ASSERT_TRUE(dialog.menu()->userSelectItem(5));
    auto *box = dialog.find<ui::CheckBox>("QZTabMarginShiftEx");
    // A click toggles the box, so it is clicked only while it is off. Without the check, a second
    // call in the same test would switch the feature off and leave its setup button disabled.
    if (box->state() == 0) {
        ASSERT_TRUE(box->click());
    }
    kit.enqueue("tab margin", std::move(step));
    // Blocks until the step closes the sheet, so steps may capture the caller's locals by
    // reference. A step has to end with OK or Cancel.
    ASSERT_TRUE(dialog.find<ui::Button>("pfTabMarginSetupButton")->click());
}

void RunBookletMarginSheet(FeaturesDialog &dialog, ui::HeadlessToolkit &kit,
                           std::function<void()> step) {
    ASSERT_TRUE(dialog.menu()->userSelectItem(2));
    // Selecting the booklet comes before the check box, which is disabled without one. Repeating
    // the selection on a second call does no harm.
    ASSERT_TRUE(dialog.find<ui::PopUpButton>("QZSignature")->userSelectItem(1));
    auto *box = dialog.find<ui::CheckBox>("BookletMarginCheckBox");
    if (box->state() == 0) {
        ASSERT_TRUE(box->click());
    }
    kit.enqueue("booklet margin", std::move(step));
    ASSERT_TRUE(dialog.find<ui::Button>("pfBookletMarginSetupButton")->click());
}

TEST_F(FeaturesTest, TabMarginSheetShowsOneUnitAndWritesBoth) {
    FeaturesDialog dialog(kFullPPD);
    ASSERT_TRUE(dialog.open());
    RunTabMarginSheet(dialog, kit_, [&] {
        auto *mm = OnSheet<ui::TextField>(kit_, "TabMarginMMTextEdit");
        auto *inch = OnSheet<ui::TextField>(kit_, "TabMarginInchTextEdit");
        EXPECT_EQ(mm->text(), "12.7");
        EXPECT_FALSE(mm->isHidden());
        EXPECT_TRUE(inch->isHidden());
        EXPECT_TRUE(OnSheet<ui::Stepper>(kit_, "TabMarginInchLarrow")->isHidden());
        EXPECT_EQ(OnSheet<ui::Label>(kit_, "TabMarginMMSText")->text(), "Shift (0.0-15.0 mm):");
        EXPECT_EQ(OnSheet<ui::Label>(kit_, "TabMarginMMSideSText")->text(), "mm");
        ASSERT_TRUE(mm->replaceText("6.5"));
        // The hidden field follows each edit of the visible one, rounded to two decimals: 6.5 /
        // 25.4 = 0.2559, shown as 0.26.
        EXPECT_EQ(inch->text(), "0.26");
        ASSERT_TRUE(OnSheet<ui::Button>(kit_, "TabMarginWndOKPushButton")->click());
    });
    EXPECT_EQ(kit_.modalWindow(), nullptr);
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("TabMarginMMTextEditTicket")), "6.5");
    // The shift tickets hold whole numbers derived from the texts: tenths of a millimetre, 6.5 *
    // 10 = 65, and hundredths of an inch, 0.26 * 100 = 26. Both units are written, and the radio
    // tickets say which one was chosen.
    EXPECT_EQ(dialog.text(Ticket("TabMarginMMShiftTicket")), "65");
    EXPECT_EQ(dialog.text(Ticket("TabMarginInchesTextEditTicket")), "0.26");
    EXPECT_EQ(dialog.text(Ticket("TabMarginInchesShiftTicket")), "26");
    EXPECT_EQ(dialog.text(Ticket("TabMarginMMRadioTicket")), "1");
    EXPECT_EQ(dialog.text(Ticket("TabMarginInchesRadioTicket")), "0");
    ASSERT_TRUE(dialog.pane()->saveValuesAndReturnError());
    std::optional<platform::PDESummaryInfo> summary = dialog.pane()->summaryInfo();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->values["Tab Margin Shift Amount"], "6.5 mm");

    // Inches: the summary names the unit shown; the hidden millimetres follow typing.
    RunTabMarginSheet(dialog, kit_, [&] {
        ASSERT_TRUE(OnSheet<ui::RadioButton>(kit_, "TabMarginEditWndInchesRadioBut")->click());
        EXPECT_TRUE(OnSheet<ui::TextField>(kit_, "TabMarginMMTextEdit")->isHidden());
        ASSERT_TRUE(OnSheet<ui::TextField>(kit_, "TabMarginInchTextEdit")->replaceText("0.25"));
        // Rounded to one decimal: 0.25 * 25.4 = 6.35, shown as 6.4. The millimetre ticket below is
        // then 64, taken from the rounded text and not from the exact product.
        EXPECT_EQ(OnSheet<ui::TextField>(kit_, "TabMarginMMTextEdit")->text(), "6.4");
        ASSERT_TRUE(OnSheet<ui::Button>(kit_, "TabMarginWndOKPushButton")->click());
    });
    ASSERT_TRUE(dialog.pane()->saveValuesAndReturnError());
    EXPECT_EQ(dialog.pane()->summaryInfo()->values["Tab Margin Shift Amount"], "0.25 inch");
    EXPECT_EQ(dialog.text(Ticket("TabMarginMMShiftTicket")), "64");
    EXPECT_EQ(dialog.text(Ticket("TabMarginInchesRadioTicket")), "1");
}

TEST_F(FeaturesTest, RefusedTextsKeepTheSheetOpenAndTheUnit) {
    FeaturesDialog dialog(kFullPPD);
    ASSERT_TRUE(dialog.open());
    RunTabMarginSheet(dialog, kit_, [&] {
        auto *mm = OnSheet<ui::TextField>(kit_, "TabMarginMMTextEdit");
        ASSERT_TRUE(mm->replaceText("15.1"));
        // The answer is queued before the click because the alert is raised and answered while
        // click() runs. Index 0 is its only button, OK.
        kit_.enqueueAlertAnswer(0);
        ASSERT_TRUE(OnSheet<ui::Button>(kit_, "TabMarginWndOKPushButton")->click());
        ASSERT_EQ(kit_.alerts().size(), 1u);
        EXPECT_EQ(kit_.alerts()[0].alert.informativeText,
                  "Enter a tab margin shift from 0.0 to 15.0 mm.");
        EXPECT_EQ(kit_.alerts()[0].alert.buttons, std::vector<std::string>{"OK"});
        // The focus returns to the refused field, so the user can correct the text at once. The
        // sheet must still be the modal window.
        EXPECT_EQ(kit_.focusedWidget(), mm);
        EXPECT_EQ(kit_.modalWindow()->objectName(), "TabMarginWnd");

        // The unit does not change while the shown text is refused.
        auto *inches = OnSheet<ui::RadioButton>(kit_, "TabMarginEditWndInchesRadioBut");
        kit_.enqueueAlertAnswer(0);
        ASSERT_TRUE(inches->click());
        EXPECT_EQ(kit_.alerts().size(), 2u);
        // The radio button accepts the click but is set back, because 15.1 is above the limit of
        // 15.0 and is checked before the unit may change.
        EXPECT_EQ(inches->state(), 0);
        EXPECT_EQ(OnSheet<ui::RadioButton>(kit_, "TabMarginEditWndMMRadioBut")->state(), 1);
        EXPECT_FALSE(mm->isHidden());

        // Cleared: refused as well.
        ASSERT_TRUE(mm->replaceText(""));
        kit_.enqueueAlertAnswer(0);
        ASSERT_TRUE(OnSheet<ui::Button>(kit_, "TabMarginWndOKPushButton")->click());
        EXPECT_EQ(kit_.alerts().size(), 3u);
        EXPECT_EQ(kit_.modalWindow()->objectName(), "TabMarginWnd");
        // Cancel works even with an empty field, since only OK and the unit switch check the text.
        // The ticket below keeps 12.7, so none of the refused edits was stored.
        ASSERT_TRUE(OnSheet<ui::Button>(kit_, "TabMarginWndCancelPushButton")->click());
    });
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("TabMarginMMTextEditTicket")), "12.7");
}

TEST_F(FeaturesTest, BookletMarginStepsBeepsAndReadsBackHalved) {
    FeaturesDialog dialog(kFullPPD);
    ASSERT_TRUE(dialog.open());
    RunBookletMarginSheet(dialog, kit_, [&] {
        auto *stepper = OnSheet<ui::Stepper>(kit_, "BookletMarginMMLarrow");
        // The step itself succeeds, but the value stays at the lower limit of 0 and the toolkit
        // beeps once.
        ASSERT_TRUE(stepper->stepDown()); // at 0 already
        EXPECT_EQ(kit_.beepCount(), 1);
        for (int i = 0; i < 7; ++i)
            ASSERT_TRUE(stepper->stepUp());
        EXPECT_EQ(OnSheet<ui::TextField>(kit_, "BookletMarginMMTextEdit")->text(), "7");
        // Seven steps of 1 give 7 mm, and this sheet shows inches with one decimal: 7 / 25.4 =
        // 0.276, shown as 0.3. The beep count stays at 1 because these steps stay inside the
        // range.
        EXPECT_EQ(OnSheet<ui::TextField>(kit_, "BookletMarginInchTextEdit")->text(), "0.3");
        EXPECT_EQ(kit_.beepCount(), 1);
        EXPECT_FALSE(OnSheet<ui::CheckBox>(kit_, "BookletMarginAutoFitCheckBox")->isHidden());
        ASSERT_TRUE(OnSheet<ui::Button>(kit_, "BookletMarginWndOKPushButton")->click());
    });
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    // This ticket counts half millimetres, so 7 mm is stored as 14, while the text ticket keeps
    // the 7 that the user saw. Inches are stored in tenths: 0.3 * 10 = 3.
    EXPECT_EQ(dialog.text(Ticket("BookletMarginMMShiftTicket")), "14");
    EXPECT_EQ(dialog.text(Ticket("BookletMarginMMTextEditTicket")), "7");
    EXPECT_EQ(dialog.text(Ticket("BookletMarginInchesShiftTicket")), "3");
    EXPECT_EQ(dialog.text(Ticket("AutoFitSwitchTicket")), "1");
    ASSERT_TRUE(dialog.pane()->saveValuesAndReturnError());
    std::optional<platform::PDESummaryInfo> summary = dialog.pane()->summaryInfo();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->values["Booklet Margin Width"], "7 mm");
    EXPECT_EQ(summary->values["Fit the image to the margin"], "On");

    // Another opening on the same settings reads the tickets back: 15 half millimetres are 7.
    dialog.host().printSettings()->set(Ticket("BookletMarginMMShiftTicket"), std::string("15"),
                                       false);
    // Restoring again on a pane that is already built must read the changed ticket. The odd value
    // 15 halves to 7.5, and the fraction is dropped.
    ASSERT_TRUE(dialog.pane()->restoreValuesAndReturnError());
    RunBookletMarginSheet(dialog, kit_, [&] {
        EXPECT_EQ(OnSheet<ui::TextField>(kit_, "BookletMarginMMTextEdit")->text(), "7");
        // The stepper is checked along with the text because it holds its own value. If only the
        // text were restored, the next step would start from the wrong number.
        EXPECT_EQ(OnSheet<ui::Stepper>(kit_, "BookletMarginMMLarrow")->value(), 7);
        ASSERT_TRUE(OnSheet<ui::Button>(kit_, "BookletMarginWndCancelPushButton")->click());
    });
}

TEST_F(FeaturesTest, DefaultBringsBackMillimetresAndTheirDefault) {
    FeaturesDialog dialog(kFullPPD);
    ASSERT_TRUE(dialog.open());
    RunTabMarginSheet(dialog, kit_, [&] {
        ASSERT_TRUE(OnSheet<ui::RadioButton>(kit_, "TabMarginEditWndInchesRadioBut")->click());
        ASSERT_TRUE(OnSheet<ui::TextField>(kit_, "TabMarginInchTextEdit")->replaceText("0.10"));
        // Default is pressed while inches are shown and hold an edited value, so it has to reset
        // the unit as well as both texts: 12.7 mm is exactly 0.50 inch.
        ASSERT_TRUE(OnSheet<ui::Button>(kit_, "TabMarginWndDefaultPushButton")->click());
        EXPECT_FALSE(OnSheet<ui::TextField>(kit_, "TabMarginMMTextEdit")->isHidden());
        EXPECT_TRUE(OnSheet<ui::TextField>(kit_, "TabMarginInchTextEdit")->isHidden());
        EXPECT_EQ(OnSheet<ui::TextField>(kit_, "TabMarginMMTextEdit")->text(), "12.7");
        EXPECT_EQ(OnSheet<ui::TextField>(kit_, "TabMarginInchTextEdit")->text(), "0.50");
        // OK is needed to store the defaults. The tickets are then 12.7 * 10 = 127 and 0.50 * 100
        // = 50, with the millimetre radio set.
        ASSERT_TRUE(OnSheet<ui::Button>(kit_, "TabMarginWndOKPushButton")->click());
    });
    ASSERT_TRUE(dialog.pane()->shouldPrint());
    EXPECT_EQ(dialog.text(Ticket("TabMarginMMRadioTicket")), "1");
    EXPECT_EQ(dialog.text(Ticket("TabMarginInchesRadioTicket")), "0");
    EXPECT_EQ(dialog.text(Ticket("TabMarginMMShiftTicket")), "127");
    EXPECT_EQ(dialog.text(Ticket("TabMarginInchesShiftTicket")), "50");
}

// The second layout has no auto-fit box on the booklet margin sheet.
TEST_F(FeaturesTest, AutoFitIsHiddenWithTheSecondLayout) {
    FeaturesDialog dialog(kData / "layout-type02.ppd");
    ASSERT_TRUE(dialog.open());
    RunBookletMarginSheet(dialog, kit_, [&] {
        EXPECT_TRUE(OnSheet<ui::CheckBox>(kit_, "BookletMarginAutoFitCheckBox")->isHidden());
        // The help page depends on the layout too: this PPD gives Margins_Type02.htm, while the
        // full product gives Margins_Type01.htm for the same button.
        ASSERT_TRUE(OnSheet<ui::Button>(kit_, "BookletMarginWndHelpPushButton")->click());
        ASSERT_TRUE(OnSheet<ui::Button>(kit_, "BookletMarginWndOKPushButton")->click());
    });
    ASSERT_TRUE(dialog.pane()->saveValuesAndReturnError());
    // An option hidden on the sheet must not appear in the summary either, so the entry has to be
    // absent and not merely "Off".
    EXPECT_EQ(dialog.pane()->summaryInfo()->values.count("Fit the image to the margin"), 0u);
    const std::vector<platform::HelpRequest> help = platform::recordedHelpRequests();
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].page, "Margins_Type02.htm");
}

} // namespace
} // namespace qz::features
