// The Features rows against the rest of the job, through the host and the loaded bundle: the
// print type, special pages and watermark other panes store in the settings, the paper and the
// interposer tray in use, and what the rows hand to the host and to their ticket keys.
#include <dialog_host.h>
#include <pde_interfaces.h>
#include <preferences.h>
#include <print_settings.h>
#include <system_version.h>
#include <ui_headless.h>

#include <gtest/gtest.h>

#include <cups/ppd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace qz::features {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;

const fs::path kFullPPD = fs::path(QZ_SOURCE_DIR) / "resources/tests/ppd/qz-office-c75f.ppd";
constexpr std::string_view kQueue = "FeaturesQueue";

std::string Ticket(std::string_view name) {
    return "com.tamsolin.qd.jt.printsettings.pdf.jp." + std::string(name);
}

// A print dialog with the Features bundle loaded, on the headless toolkit.
class Dialog {
  public:
    explicit Dialog(const fs::path &ppd) {
        std::string error;
        std::unique_ptr<host::PrintDialogHost> host =
            host::PrintDialogHost::create(kQueue, ppd, error);
        EXPECT_TRUE(host) << error;
        if (!host)
            return;
        dialog_ = std::make_unique<host::PrintDialog>(std::move(host));
        EXPECT_TRUE(dialog_->addBundle(QZ_FEATURES_BUNDLE, error)) << error;
        EXPECT_EQ(dialog_->offerPanels(), 1u);
    }

    [[nodiscard]] platform::PDEPanel &pane() const { return *dialog_->panels().front(); }
    [[nodiscard]] host::PrintDialogHost &host() const { return dialog_->host(); }
    [[nodiscard]] platform::PrintSettings &settings() const { return *host().printSettings(); }
    void set(std::string_view name, platform::SettingValue value) const {
        settings().set(Ticket(name), std::move(value), false);
    }
    [[nodiscard]] std::string text(std::string_view name) const {
        const std::string *value = settings().text(Ticket(name));
        return value != nullptr ? *value : std::string("<none>");
    }
    [[nodiscard]] std::string marked(const char *keyword) const {
        ppd_choice_t *choice = ppdFindMarkedChoice(host().ppdFile(), keyword);
        return choice != nullptr ? choice->choice : "<none>";
    }
    // Marks as another pane of the dialog would; true when the host accepted.
    bool mark(const char *keyword, const char *choice) const {
        return host().willChangePPDOptionKeyValue(keyword, choice);
    }

    // The dialog's opening steps: supported keys, restore, shown.
    void open() const {
        (void)pane().supportedPPDOptionKeys();
        EXPECT_TRUE(pane().restoreValuesAndReturnError());
        pane().willShow();
    }
    // The pane shown again after the dialog's other panes changed the settings.
    void reopen() const {
        EXPECT_TRUE(pane().restoreValuesAndReturnError());
        pane().willShow();
    }

    template <class T> T *find(std::string_view name) const {
        return ui::widget_cast<T>(pane().panelView()->findByName(name));
    }
    [[nodiscard]] ui::PopUpButton *list(std::string_view name) const {
        return find<ui::PopUpButton>(name);
    }
    [[nodiscard]] ui::CheckBox *box(std::string_view name) const {
        return find<ui::CheckBox>(name);
    }
    // Shows a page of the pane (rows only take clicks while shown).
    void page(int index) const {
        EXPECT_TRUE(find<ui::PopUpButton>("printFeatureGroupList")->userSelectItem(index));
    }
    [[nodiscard]] bool enabled(std::string_view name) const {
        ui::Widget *widget = find<ui::Widget>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget != nullptr && widget->isEnabled();
    }
    [[nodiscard]] std::map<std::string, std::string> summary() const {
        std::optional<platform::PDESummaryInfo> info = pane().summaryInfo();
        EXPECT_TRUE(info);
        return info ? std::map<std::string, std::string>(info->values.begin(), info->values.end())
                    : std::map<std::string, std::string>{};
    }

  private:
    std::unique_ptr<host::PrintDialog> dialog_;
};

class RulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::setApplicationToolkit(&kit_);
        char pattern[] = "/tmp/qz-features-rules-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        platform::setPreferenceRoot(dir_ / "prefs");
        platform::setSystemReleaseText("");
    }
    void TearDown() override {
        platform::setSystemReleaseText("");
        platform::setPreferenceRoot({});
        ui::setApplicationToolkit(nullptr);
        fs::remove_all(dir_);
    }

    // The full product PPD with extra constraint lines.
    fs::path PPDWithConstraints(std::initializer_list<const char *> lines) {
        std::ifstream in(kFullPPD);
        std::stringstream text;
        text << in.rdbuf();
        std::string ppd = text.str();
        std::string extra;
        for (const char *line : lines)
            extra += std::string("*UIConstraints: ") + line + "\n";
        const std::size_t at = ppd.find("*DefaultFont:");
        ppd.insert(at, extra);
        const fs::path path = dir_ / "constrained.ppd";
        std::ofstream(path) << ppd;
        return path;
    }

    ui::HeadlessToolkit kit_;
    fs::path dir_;
};

// --- Print conditions -------------------------------------------------------------------------

using Value = std::optional<platform::SettingValue>;

struct ConditionCase {
    const char *name;
    Value printType;                  // PrintTypeTicketKey in the settings
    Value specialPage;                // SpecialPageRecordCountTicket
    Value watermark;                  // WMARKNameTicket
    const char *olderSystemPrintType; // the per-printer preference; set: an older system
    std::set<std::string> disabled;
    friend void PrintTo(const ConditionCase &c, std::ostream *os) { *os << c.name; }
};

const std::set<std::string> kMailboxRows = {"MediaType",
                                            "QZStaple",
                                            "QZPunch",
                                            "QZJog",
                                            "QZEjectOptions",
                                            "QZSlipSheet",
                                            "QZLineWeightAdjustment",
                                            "QZSigDrawOutline"};
const std::set<std::string> kSpecialPageRows = {"QZJog", "QZSlipSheet", "QZSaveBlankSheet",
                                                "QZSigDrawOutline"};
const std::set<std::string> kWatermarkRows = {"QZLineWeightAdjustment"};
// Rows looked at: some of each list, and one in none.
const char *const kRows[] = {"MediaType",
                             "QZStaple",
                             "QZJog",
                             "QZEjectOptions",
                             "QZSlipSheet",
                             "QZLineWeightAdjustment",
                             "QZSaveBlankSheet",
                             "QZSigDrawOutline",
                             "QZTonerSaver",
                             "QZPunch",
                             "QZFold"};

class ConditionTest : public RulesTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(ConditionTest, RowsDisabledWhileTheStoredConditionHolds) {
    const ConditionCase &c = GetParam();
    Dialog dialog(kFullPPD);
    if (c.printType)
        dialog.set("PrintTypeTicketKey", *c.printType);
    if (c.specialPage)
        dialog.set("SpecialPageRecordCountTicket", *c.specialPage);
    if (c.watermark)
        dialog.set("WMARKNameTicket", *c.watermark);
    if (c.olderSystemPrintType != nullptr) {
        platform::setSystemReleaseText("10.8.0");
        ASSERT_TRUE(platform::setPreference(
            platform::PreferenceScope::CurrentUser,
            platform::printerPreferenceKey(kQueue, Ticket("PrintTypeReference")),
            std::string_view(c.olderSystemPrintType)));
    }
    dialog.open();
    for (const char *row : kRows)
        EXPECT_EQ(dialog.enabled(row), !c.disabled.contains(row)) << row;
    // A list's title goes with it.
    EXPECT_EQ(dialog.enabled("MediaTypeTitle"), !c.disabled.contains("MediaType"));
    EXPECT_EQ(dialog.enabled("QZLineWeightAdjustmentTitle"),
              !c.disabled.contains("QZLineWeightAdjustment"));
}

using List = platform::SettingList;
using std::int64_t;

INSTANTIATE_TEST_SUITE_P(
    Settings, ConditionTest,
    ::testing::Values(
        ConditionCase{"NoKeys", {}, {}, {}, nullptr, {}},
        ConditionCase{"PrintTypeText5", std::string("5"), {}, {}, nullptr, kMailboxRows},
        ConditionCase{"PrintTypeInteger5", int64_t{5}, {}, {}, nullptr, kMailboxRows},
        ConditionCase{"PrintTypeTextWithTail", std::string("5 "), {}, {}, nullptr, kMailboxRows},
        ConditionCase{"PrintType0", std::string("0"), {}, {}, nullptr, {}},
        ConditionCase{"PrintTypeInteger3", int64_t{3}, {}, {}, nullptr, {}},
        ConditionCase{"PrintTypeList", List{"5"}, {}, {}, nullptr, {}},
        ConditionCase{"SpecialPages", {}, int64_t{2}, {}, nullptr, kSpecialPageRows},
        ConditionCase{"SpecialPagesZero", {}, int64_t{0}, {}, nullptr, {}},
        ConditionCase{"SpecialPagesAsText", {}, std::string("2"), {}, nullptr, {}},
        ConditionCase{"SpecialPagesAsList", {}, List{"2"}, {}, nullptr, {}},
        ConditionCase{"Watermark", {}, {}, std::string("Draft"), nullptr, kWatermarkRows},
        ConditionCase{"WatermarkEmpty", {}, {}, std::string(""), nullptr, {}},
        ConditionCase{"WatermarkAsInteger", {}, {}, int64_t{1}, nullptr, {}},
        ConditionCase{"WatermarkAsList", {}, {}, List{"Draft"}, nullptr, {}},
        // Older systems read the preference, never the settings.
        ConditionCase{"OlderSystemPreference5", std::string("0"), {}, {}, "5", kMailboxRows},
        ConditionCase{"OlderSystemIgnoresSettings", std::string("5"), {}, {}, "1", {}},
        ConditionCase{"OlderSystemOtherRulesUnchanged", {}, int64_t{1}, {}, "2", kSpecialPageRows}),
    [](const ::testing::TestParamInfo<ConditionCase> &info) {
        return std::string(info.param.name);
    });

TEST_F(RulesTest, ConditionsAreReadAgainWhenThePaneIsShown) {
    Dialog dialog(kFullPPD);
    dialog.open();
    EXPECT_TRUE(dialog.enabled("QZJog"));
    dialog.set("SpecialPageRecordCountTicket", int64_t{1});
    dialog.reopen();
    EXPECT_FALSE(dialog.enabled("QZJog"));
    dialog.set("SpecialPageRecordCountTicket", int64_t{0});
    dialog.reopen();
    EXPECT_TRUE(dialog.enabled("QZJog"));
}

// --- Paper and interposer in use --------------------------------------------------------------

TEST_F(RulesTest, UsedPaperGreysConflictingItemsUntilTheArraysEmpty) {
    Dialog dialog(kFullPPD);
    dialog.set("pageSizeArrayTicket", List{"A4", "A5", "Letter"});
    dialog.set("mediaTypeArrayTicket", List{"Stationary", "NoSuchType", "ThickPaper"});
    dialog.set("mediaColorArrayTicket", List{"White", "Blue", "Yellow"});
    dialog.open();
    // PageSize A5 forbids the upper left staple; thick paper the top punch; blue paper Z-fold.
    EXPECT_FALSE(dialog.list("QZStaple")->isItemEnabled(1));
    EXPECT_TRUE(dialog.list("QZStaple")->isItemEnabled(2));
    EXPECT_FALSE(dialog.list("QZPunch")->isItemEnabled(2));
    EXPECT_TRUE(dialog.list("QZPunch")->isItemEnabled(1));
    EXPECT_FALSE(dialog.list("QZFold")->isItemEnabled(2));
    EXPECT_TRUE(dialog.list("QZFold")->isItemEnabled(1));
    // Rows themselves stay usable.
    EXPECT_TRUE(dialog.enabled("QZStaple"));

    // Each array in turn emptied (or of the wrong kind, or naming nothing known) releases its
    // items at the next refresh.
    dialog.set("pageSizeArrayTicket", List{});
    dialog.set("mediaTypeArrayTicket", std::string("ThickPaper"));
    dialog.set("mediaColorArrayTicket", List{"Purple"});
    dialog.reopen();
    EXPECT_TRUE(dialog.list("QZStaple")->isItemEnabled(1));
    EXPECT_TRUE(dialog.list("QZPunch")->isItemEnabled(2));
    EXPECT_TRUE(dialog.list("QZFold")->isItemEnabled(2));
}

TEST_F(RulesTest, UsedPaperDisablesACheckBoxThroughItsLastChoiceOnly) {
    // Skip Blank Pages lists "False" first, Toner Save "True" first; A5 paper forbids "True" of
    // both, but only the last choice of a box is tested against the paper in use.
    Dialog dialog(PPDWithConstraints(
        {"*PageSize A5 *QZSaveBlankSheet True", "*QZSaveBlankSheet True *PageSize A5",
         "*PageSize A5 *QZTonerSaver True", "*QZTonerSaver True *PageSize A5"}));
    dialog.set("pageSizeArrayTicket", List{"A5"});
    dialog.open();
    EXPECT_FALSE(dialog.enabled("QZSaveBlankSheet"));
    EXPECT_TRUE(dialog.enabled("QZTonerSaver"));
    dialog.set("pageSizeArrayTicket", List{"A4"});
    dialog.reopen();
    EXPECT_TRUE(dialog.enabled("QZSaveBlankSheet"));
}

struct InterposerCase {
    const char *name;
    Value interposer;
    bool coilGreyed;
    friend void PrintTo(const InterposerCase &c, std::ostream *os) { *os << c.name; }
};

class InterposerTest : public RulesTest, public ::testing::WithParamInterface<InterposerCase> {};

TEST_P(InterposerTest, CoilPunchGreyedExactlyWhileTheInterposerIsUsed) {
    const InterposerCase &c = GetParam();
    Dialog dialog(kFullPPD);
    dialog.open();
    auto *holes = dialog.list("QZNumPunchHoles");
    ASSERT_NE(holes, nullptr);
    ASSERT_EQ(holes->itemTitle(3), "Coil Punch");
    EXPECT_TRUE(holes->isItemEnabled(3));
    if (c.interposer)
        dialog.set("whetherInterposerTicket", *c.interposer);
    dialog.reopen();
    EXPECT_EQ(holes->isItemEnabled(3), !c.coilGreyed);
    for (int item = 0; item < 3; ++item)
        EXPECT_TRUE(holes->isItemEnabled(item)) << item;
    // Back to not in use: released.
    dialog.set("whetherInterposerTicket", std::string("0"));
    dialog.reopen();
    EXPECT_TRUE(holes->isItemEnabled(3));
}

INSTANTIATE_TEST_SUITE_P(Settings, InterposerTest,
                         ::testing::Values(InterposerCase{"InUse", std::string("1"), true},
                                           InterposerCase{"NotInUse", std::string("0"), false},
                                           InterposerCase{"Absent", {}, false},
                                           InterposerCase{"IntegerIsNotText", int64_t{1}, false},
                                           InterposerCase{"List", List{"1"}, false}),
                         [](const ::testing::TestParamInfo<InterposerCase> &info) {
                             return std::string(info.param.name);
                         });

// --- Held at the default ----------------------------------------------------------------------

TEST_F(RulesTest, MailboxHoldsMarkedRowsAtTheirDefaultAndPrintsIt) {
    Dialog dialog(kFullPPD);
    // Chosen before the pane opens (another pane, or the saved preset).
    ASSERT_TRUE(dialog.mark("MediaType", "ThickPaper"));
    ASSERT_TRUE(dialog.mark("QZStaple", "UpperRightSinglePort"));
    ASSERT_TRUE(dialog.mark("QZSigDrawOutline", "True"));
    ASSERT_TRUE(dialog.mark("QZTonerSaver", "True"));
    dialog.set("PrintTypeTicketKey", std::string("5"));
    dialog.open();

    EXPECT_EQ(dialog.list("MediaType")->selectedIndex(), 0);
    EXPECT_EQ(dialog.list("QZStaple")->selectedIndex(), 0);
    EXPECT_EQ(dialog.box("QZSigDrawOutline")->state(), 0);
    EXPECT_EQ(dialog.box("QZTonerSaver")->state(), 1); // in no list
    const std::map<std::string, std::string> summary = dialog.summary();
    EXPECT_EQ(summary.at("Paper Type"), "Printer Default");
    EXPECT_EQ(summary.at("Staple"), "Off");
    EXPECT_EQ(summary.at("Draw Outline"), "Off");
    EXPECT_EQ(summary.at("Toner Save"), "On");

    ASSERT_TRUE(dialog.pane().shouldPrint());
    EXPECT_EQ(dialog.marked("MediaType"), "Default");
    EXPECT_EQ(dialog.marked("QZStaple"), "None");
    EXPECT_EQ(dialog.marked("QZSigDrawOutline"), "False");
    EXPECT_EQ(dialog.marked("QZTonerSaver"), "True");
}

TEST_F(RulesTest, HoldStartingAfterTheUserChoseIsAppliedWhenPrinting) {
    Dialog dialog(kFullPPD);
    dialog.open();
    ASSERT_TRUE(dialog.list("QZLineWeightAdjustment")->userSelectItem(1));
    dialog.page(3);
    ASSERT_TRUE(dialog.box("QZSaveBlankSheet")->click()); // "False" is its first choice
    ASSERT_TRUE(dialog.pane().shouldPrint());             // written: nothing left to write for them
    EXPECT_EQ(dialog.marked("QZLineWeightAdjustment"), "On");
    EXPECT_EQ(dialog.marked("QZSaveBlankSheet"), "True");
    // Another pane sets a watermark and special pages; the user prints again without
    // reopening: the held rows are written at their defaults all the same.
    dialog.set("WMARKNameTicket", std::string("Draft"));
    dialog.set("SpecialPageRecordCountTicket", int64_t{3});
    EXPECT_EQ(dialog.summary().at("Thin Line Adjustment"), "Off");
    ASSERT_TRUE(dialog.pane().shouldPrint());
    EXPECT_EQ(dialog.marked("QZLineWeightAdjustment"), "Off");
    EXPECT_EQ(dialog.marked("QZSaveBlankSheet"), "False");
}

// --- Writing ----------------------------------------------------------------------------------

TEST_F(RulesTest, CheckBoxExtWritesItsTicketOnlyAfterTheHostTookTheChoice) {
    Dialog dialog(PPDWithConstraints(
        {"*QZTabMarginShiftEx True *QZJog EndOfSet", "*QZJog EndOfSet *QZTabMarginShiftEx True"}));
    dialog.open();
    // Unchanged: neither the mark nor the ticket.
    ASSERT_TRUE(dialog.pane().shouldPrint());
    EXPECT_EQ(dialog.text("TabMarginSwitchTicket"), "<none>");

    // Changed, then another pane takes the mark back and marks a conflicting choice: the host
    // refuses at print, no ticket is written and the row keeps its change.
    dialog.page(5);
    ASSERT_TRUE(dialog.box("QZTabMarginShiftEx")->click());
    ASSERT_TRUE(dialog.mark("QZTabMarginShiftEx", "False"));
    ASSERT_TRUE(dialog.mark("QZJog", "EndOfSet"));
    ASSERT_TRUE(dialog.pane().shouldPrint());
    EXPECT_EQ(dialog.marked("QZTabMarginShiftEx"), "False");
    EXPECT_EQ(dialog.text("TabMarginSwitchTicket"), "<none>");

    // The conflict gone, the next print writes the mark and the ticket.
    ASSERT_TRUE(dialog.mark("QZJog", "None"));
    ASSERT_TRUE(dialog.pane().shouldPrint());
    EXPECT_EQ(dialog.marked("QZTabMarginShiftEx"), "True");
    EXPECT_EQ(dialog.text("TabMarginSwitchTicket"), "1");

    // Written once: a later print with no change writes neither again.
    ASSERT_TRUE(dialog.settings().erase(Ticket("TabMarginSwitchTicket")));
    ASSERT_TRUE(dialog.pane().saveValuesAndReturnError());
    ASSERT_TRUE(dialog.pane().shouldPrint());
    EXPECT_EQ(dialog.text("TabMarginSwitchTicket"), "<none>");
}

TEST_F(RulesTest, ListExtWritesItsTicketOnlyWithAChangedChoice) {
    Dialog dialog(kFullPPD);
    dialog.open();
    ASSERT_TRUE(dialog.pane().shouldPrint());
    EXPECT_EQ(dialog.text("SeparatorPageListTicket"), "<none>");
    dialog.page(1);
    // A separator choice opens its page-list sheet; a list is given and confirmed.
    kit_.enqueue("page list", [&] {
        ui::Window *sheet = kit_.modalWindow();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(ui::widget_cast<ui::TextField>(sheet->findByName("SepWindowPageEtxt"))
                        ->replaceText("2"));
        ASSERT_TRUE(ui::widget_cast<ui::Button>(sheet->findByName("SepWndOKPushButton"))->click());
    });
    ASSERT_TRUE(dialog.list("QZIntSheet")->userSelectItem(2));
    EXPECT_EQ(kit_.pendingSteps(), 0u);
    ASSERT_TRUE(dialog.mark("QZIntSheet", "None")); // taken back elsewhere; the row still wants MSI
    ASSERT_TRUE(dialog.pane().shouldPrint());
    EXPECT_EQ(dialog.marked("QZIntSheet"), "MSI");
    EXPECT_EQ(dialog.text("SeparatorPageListTicket"), "3");
}

TEST_F(RulesTest, BookletMarginBoxWritesOffWithoutABookletAndReadsBack) {
    Dialog first(kFullPPD);
    first.open();
    first.page(2);
    ASSERT_TRUE(first.list("QZSignature")->userSelectItem(1));
    ASSERT_TRUE(first.box("BookletMarginCheckBox")->click());
    ASSERT_TRUE(first.pane().shouldPrint());
    EXPECT_EQ(first.text("BookletMarginSwitchTicket"), "1");

    // Reopened on the same settings, the box shows what was written.
    Dialog second(kFullPPD);
    ASSERT_TRUE(second.mark("QZSignature", "LeftSig"));
    second.set("BookletMarginSwitchTicket", first.text("BookletMarginSwitchTicket"));
    second.open();
    EXPECT_EQ(second.box("BookletMarginCheckBox")->state(), 1);
    EXPECT_TRUE(second.enabled("BookletMarginCheckBox"));
    EXPECT_EQ(second.summary().at("Booklet Margin"), "On");

    // Booklet off disables the box: it writes "0" though it was checked.
    ASSERT_TRUE(first.list("QZSignature")->userSelectItem(0));
    EXPECT_FALSE(first.enabled("BookletMarginCheckBox"));
    ASSERT_TRUE(first.pane().shouldPrint());
    EXPECT_EQ(first.text("BookletMarginSwitchTicket"), "0");

    Dialog third(kFullPPD);
    third.set("BookletMarginSwitchTicket", first.text("BookletMarginSwitchTicket"));
    third.open();
    EXPECT_EQ(third.box("BookletMarginCheckBox")->state(), 0);
}

} // namespace
} // namespace qz::features
