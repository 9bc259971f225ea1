// The accounting pane through the built bundle and the print dialog host: which controls a PPD
// gets, the info-set case, the locks of the account mode list and the Detailed button, what
// printing and saving write, what is remembered, and the host identity reaching the filter.
#include "jba_fixture.h"

#include <identity.h>
#include <network.h>
#include <print_session.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>

namespace qz::account::test {
namespace {

namespace ui = platform::ui;

// Must stay first: the keys below are built from it, and objects in one source file are
// initialised in order of definition.
const std::string kPrefix = kTicketPrefix;
const std::string kModeTicket = kPrefix + "JBAManageTypeListTicketKey";
const std::string kInfoTicket = kPrefix + "JBAInfoListTicketKey";
const std::string kCaseTicket = kPrefix + "JBAInfoSetListTicketKey";
// The Reference keys hold remembered values for the next opening, while the Ticket keys carry the
// values of the current job.
const std::string kModeReference = kPrefix + "JBAManageTypeListReference";
const std::string kInfoReference = kPrefix + "JBAInfoListReference";
const std::string kComputerTicket = kPrefix + "JBAMacHostNameStringTicket";
const std::string kHostTicket = kPrefix + "JBAHostNameStringTicket";

// Tags by which PaneWidget finds a control in the pane's view; they have to match the tags in the
// built bundle.
constexpr int kModeList = 1001, kDetailsButton = 1002, kHelpButton = 1003, kModeLabel = 1004,
              kVersionLabel = 1005, kInfoLabel = 1006, kInfoList = 1007, kCaseList = 1008;

class JBAPaneThroughHost : public JBADialogEnvironment {
  protected:
    // Cases count from 1 and list entries from 0, so entry 7 is case 8. A pane without the list
    // gives -1, which no expected case equals.
    static int CaseShown(host::PrintDialog &dialog) {
        auto *list = PaneWidget<ui::PopUpButton>(dialog, kCaseList);
        return list ? list->selectedIndex() + 1 : -1;
    }
    // Null when the key was not written, so tests can tell a missing key from an empty value. The
    // pointer refers to text held by the dialog's settings and must not outlive the dialog.
    static const std::string *Ticket(host::PrintDialog &dialog, const std::string &key) {
        return dialog.host().printSettings()->text(key);
    }
};

// --- Controls per PPD ------------------------------------------------------------------------

struct ControlsCase {
    const char *name;
    std::string lines;
    bool infoShown;    // the information list and its label are visible
    bool infoCreated;  // the information controls exist
    bool labelCreated; // the information label got its text
    friend void PrintTo(const ControlsCase &c, std::ostream *os) { *os << c.name; }
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one the host fixture already has.
class JBAPaneControls : public JBAPaneThroughHost,
                        public ::testing::WithParamInterface<ControlsCase> {};

// The account mode controls are expected for all the PPDs; the information controls depend on the
// case. The version label has its text but stays hidden.
TEST_P(JBAPaneControls, PresentPerPPD) {
    const ControlsCase &c = GetParam();
    auto dialog = Open(c.lines);
    ASSERT_TRUE(dialog);
    auto *mode = PaneWidget<ui::PopUpButton>(*dialog, kModeList);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->itemCount(), 2);
    EXPECT_EQ(mode->selectedIndex(), 1); // administrator mode by default
    EXPECT_EQ(PaneWidget<ui::Label>(*dialog, kModeLabel)->text(), "Account mode:");
    EXPECT_TRUE(PaneWidget<ui::Label>(*dialog, kVersionLabel)->isHidden());
    EXPECT_EQ(PaneWidget<ui::Label>(*dialog, kVersionLabel)->text(), "Ver.1.0.7");
    EXPECT_EQ(PaneWidget<ui::Button>(*dialog, kDetailsButton)->title(),
              "Detailed User Settings...");

    auto *info = PaneWidget<ui::PopUpButton>(*dialog, kInfoList);
    auto *label = PaneWidget<ui::Label>(*dialog, kInfoLabel);
    if (!c.infoCreated) {
        // A control that was not created may be missing from the view or present without entries;
        // both are accepted. The checks after this block dereference the widgets, hence the early
        // return.
        EXPECT_TRUE(info == nullptr || info->itemCount() == 0);
        EXPECT_TRUE(PaneWidget<ui::PopUpButton>(*dialog, kCaseList) == nullptr ||
                    PaneWidget<ui::PopUpButton>(*dialog, kCaseList)->itemCount() == 0);
        return;
    }
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->itemCount(), 3);
    EXPECT_EQ(PaneWidget<ui::PopUpButton>(*dialog, kCaseList)->itemCount(), 9);
    EXPECT_EQ(info->isHidden(), !c.infoShown);
    ASSERT_NE(label, nullptr);
    // A label without text still exists in the view, so the text is what shows whether it was set
    // up; its visibility matters only then.
    EXPECT_EQ(label->text(), c.labelCreated ? "Information setting:" : "");
    if (c.labelCreated) {
        EXPECT_EQ(label->isHidden(), !c.infoShown);
    }
}

// An empty default choice leaves QZSelectID out of the PPD, and the information controls are then
// filled but hidden. "None" is a real choice, so Default04 shows them. Vermoll gets no information
// controls at all, even with the option present, and Default05 shows the list without a label
// text.
INSTANTIATE_TEST_SUITE_P(
    SamplePPDs, JBAPaneControls,
    ::testing::Values(
        ControlsCase{"BaseWithoutSelectID", AccountingLines("Default00-US", ""), false, true, true},
        ControlsCase{"JapaneseWithSelectID", AccountingLines("Default01-JP", "UserID"), true, true,
                     true},
        ControlsCase{"Vermoll",
                     "*QZDeviceModel: \"Vermoll\"\n" + AccountingLines("Vermoll00-EU", "UserID"),
                     false, false, false},
        ControlsCase{"Default05WithoutLabel", AccountingLines("Default05-US", "UserID"), true, true,
                     false},
        ControlsCase{"Printer00", AccountingLines("Printer00-US", "AccountID"), true, true, true},
        ControlsCase{"Default02", AccountingLines("Default02-JP", ""), false, true, true},
        ControlsCase{"Default04", AccountingLines("Default04-US", "None"), true, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Info-set case ---------------------------------------------------------------------------

struct CaseRow {
    const char *name;
    const char *defaultChoice;
    const char *lastChoice;
    // Indexed by setting minus one.
    int cases[3]; // for information settings 1, 2 and 3
    friend void PrintTo(const CaseRow &c, std::ostream *os) { *os << c.name; }
};

class JBAInfoSetCase : public JBAPaneThroughHost, public ::testing::WithParamInterface<CaseRow> {};

TEST_P(JBAInfoSetCase, FollowsTheInformationSetting) {
    const CaseRow &row = GetParam();
    SetBeforeLion(true);
    auto dialog = Open(AccountingLines("Default01-JP", row.defaultChoice, "", row.lastChoice));
    ASSERT_TRUE(dialog);
    auto *info = PaneWidget<ui::PopUpButton>(*dialog, kInfoList);
    // The list starts at setting 1, so the order 2, 3, 1 makes each selection a real change.
    // Ending on 1 also fixes what printing must write below: setting "1" and the first case of the
    // row.
    for (int setting : {2, 3, 1}) {
        ASSERT_TRUE(info->userSelectItem(setting - 1));
        EXPECT_EQ(CaseShown(*dialog), row.cases[setting - 1]) << "setting " << setting;
    }
    ASSERT_TRUE(Pane(*dialog).shouldPrint());
    EXPECT_EQ(*Ticket(*dialog, kInfoTicket), "1");
    EXPECT_EQ(*Ticket(*dialog, kCaseTicket), std::to_string(row.cases[0]));
}

// Setting 3 gives case 1 to 4 by the PPD's default choice, setting 1 gives that number plus 4, and
// setting 2 gives 9 whatever the choice. With UserID that makes 2, 6 and 9. The comparison is
// case-sensitive: "none" is a valid choice of its PPD but matches no known keyword, and the case
// stays 1.
INSTANTIATE_TEST_SUITE_P(
    Table, JBAInfoSetCase,
    ::testing::Values(CaseRow{"UserIDAccountID", "UserID_AccountID", "None", {5, 9, 1}},
                      CaseRow{"UserID", "UserID", "None", {6, 9, 2}},
                      CaseRow{"AccountID", "AccountID", "None", {7, 9, 3}},
                      CaseRow{"None", "None", "None", {8, 9, 4}},
                      CaseRow{"LowerCaseNoneMatchesNothing", "none", "none", {1, 1, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

// Case 8 holds the mode list and the Detailed button disabled; leaving it releases both, however
// often the other cases come and go.
TEST_F(JBAPaneThroughHost, NoDetailsCaseLocksAndReleasesOverRepeatedChanges) {
    // Before 10.7 an administrator's mode list is otherwise enabled, so here only the case can
    // disable it.
    SetBeforeLion(true);
    auto dialog = Open(AccountingLines("Default01-JP", "None"));
    ASSERT_TRUE(dialog);
    auto *info = PaneWidget<ui::PopUpButton>(*dialog, kInfoList);
    auto *mode = PaneWidget<ui::PopUpButton>(*dialog, kModeList);
    auto *details = PaneWidget<ui::Button>(*dialog, kDetailsButton);
    // Restored with setting 1: case 8.
    EXPECT_EQ(CaseShown(*dialog), 8);
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_FALSE(details->isEnabled());
    // Each round makes three changes outside case 8 and one into it. A lock that counted changes,
    // instead of following the current case, would drift out of balance over the rounds.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(info->userSelectItem(1)); // case 9
        ASSERT_TRUE(info->userSelectItem(2)); // case 4
        ASSERT_TRUE(info->userSelectItem(1)); // case 9
        EXPECT_TRUE(mode->isEnabled());
        EXPECT_TRUE(details->isEnabled());
        ASSERT_TRUE(info->userSelectItem(0)); // case 8
        EXPECT_FALSE(mode->isEnabled()) << "round " << round;
        EXPECT_FALSE(details->isEnabled()) << "round " << round;
    }
    // A later restore keeps the lock.
    ASSERT_TRUE(Pane(*dialog).restoreValuesAndReturnError());
    EXPECT_EQ(CaseShown(*dialog), 8);
    EXPECT_FALSE(details->isEnabled());
    // Setting 3 with "None" is case 4, so the lock kept by the restore must still be released by
    // an ordinary change.
    ASSERT_TRUE(info->userSelectItem(2));
    EXPECT_TRUE(details->isEnabled());
}

// --- Account mode list -----------------------------------------------------------------------

struct ModeRow {
    const char *name;
    bool admin;
    bool beforeLion;
    bool enabled;
    friend void PrintTo(const ModeRow &c, std::ostream *os) { *os << c.name; }
};

class JBAModeList : public JBAPaneThroughHost, public ::testing::WithParamInterface<ModeRow> {};

// User and system version are set before Open, because Open already builds and restores the pane.
// The second restore must not re-enable a locked list, and the lock covers the mode list alone:
// the Detailed button stays usable in all four rows.
TEST_P(JBAModeList, EnabledOnlyForAnAdministratorBeforeLion) {
    SetAdministrator(GetParam().admin);
    SetBeforeLion(GetParam().beforeLion);
    auto dialog = Open(AccountingLines("Default01-JP", "UserID"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(PaneWidget<ui::PopUpButton>(*dialog, kModeList)->isEnabled(), GetParam().enabled);
    ASSERT_TRUE(Pane(*dialog).restoreValuesAndReturnError());
    EXPECT_EQ(PaneWidget<ui::PopUpButton>(*dialog, kModeList)->isEnabled(), GetParam().enabled);
    EXPECT_TRUE(PaneWidget<ui::Button>(*dialog, kDetailsButton)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Users, JBAModeList,
                         ::testing::Values(ModeRow{"AdministratorBeforeLion", true, true, true},
                                           ModeRow{"StandardBeforeLion", false, true, false},
                                           ModeRow{"AdministratorFromLion", true, false, false},
                                           ModeRow{"StandardFromLion", false, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The mode is shared by all users: an administrator's choice is kept, a standard user's is not.
TEST_F(JBAPaneThroughHost, ModeIsStoredOnlyForAnAdministrator) {
    SetBeforeLion(true);
    // The same lines serve three dialogs in turn. The blocks close one dialog before the next
    // opens, so a later one can learn the mode only from the store.
    const std::string lines = AccountingLines("Default01-JP", "UserID");
    {
        auto dialog = Open(lines);
        ASSERT_TRUE(PaneWidget<ui::PopUpButton>(*dialog, kModeList)->userSelectItem(0));
        ASSERT_TRUE(Pane(*dialog).shouldPrint());
        // Values count from 1: entry 0 is written as "1" and entry 1 as "2".
        EXPECT_EQ(*Ticket(*dialog, kModeTicket), "1");
    }
    SetAdministrator(false);
    {
        auto dialog = Open(lines);
        auto *mode = PaneWidget<ui::PopUpButton>(*dialog, kModeList);
        EXPECT_EQ(mode->selectedIndex(), 0);
        // userSelectItem acts as the user would and is refused by a disabled list, while
        // selectItem below sets the entry regardless.
        EXPECT_FALSE(mode->userSelectItem(1)); // disabled for a standard user
        mode->selectItem(1);                   // what the pane must not keep
        ASSERT_TRUE(Pane(*dialog).shouldPrint());
        EXPECT_EQ(*Ticket(*dialog, kModeTicket), "2"); // the job still carries it
    }
    auto dialog = Open(lines);
    // Still opened as a standard user: entry 0 is the administrator's earlier choice, not the
    // entry 1 that was just printed.
    EXPECT_EQ(PaneWidget<ui::PopUpButton>(*dialog, kModeList)->selectedIndex(), 0);
}

// --- Printing --------------------------------------------------------------------------------

class JBADestination : public JBAPaneThroughHost,
                       public ::testing::WithParamInterface<platform::PMDestinationType> {};

// The return value stays true, so the job goes ahead, but no mode, information or host identity
// key is added. The size is taken after the destination is set, which leaves the effect of
// shouldPrint alone between the two counts.
TEST_P(JBADestination, FileOrPreviewWritesNothing) {
    auto dialog = OpenDialog(WritePPD("jba", AccountingLines("Default01-JP", "UserID")));
    ASSERT_TRUE(dialog);
    dialog->host().printSession()->setDestinationType(GetParam());
    const std::size_t before = dialog->host().printSettings()->size();
    EXPECT_TRUE(Pane(*dialog).shouldPrint());
    EXPECT_EQ(dialog->host().printSettings()->size(), before);
}

INSTANTIATE_TEST_SUITE_P(Destinations, JBADestination,
                         ::testing::Values(platform::kPMDestinationFile,
                                           platform::kPMDestinationPreview,
                                           platform::kPMDestinationProcessPDF));

struct PrintRow {
    const char *name;
    std::string lines;
    // Null stands for controls that the PPD does not get; "0" is a written value.
    const char *info; // nullptr: no key
    const char *infoCase;
    friend void PrintTo(const PrintRow &c, std::ostream *os) { *os << c.name; }
};

class JBAPrintToPrinter : public JBAPaneThroughHost,
                          public ::testing::WithParamInterface<PrintRow> {};

// The mode is "2", the administrator default, since nobody made a choice. The computer name
// depends on the machine, so only its presence is checked, while the host name is compared with
// the system's own, cut to 64 bytes.
TEST_P(JBAPrintToPrinter, WritesTheKeysAndTheHostIdentity) {
    // Never opened: printing builds the pane first.
    auto dialog = OpenDialog(WritePPD("jba", GetParam().lines));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(Pane(*dialog).shouldPrint());
    ASSERT_NE(Ticket(*dialog, kModeTicket), nullptr);
    EXPECT_EQ(*Ticket(*dialog, kModeTicket), "2");
    if (GetParam().info == nullptr) {
        EXPECT_EQ(Ticket(*dialog, kInfoTicket), nullptr);
        EXPECT_EQ(Ticket(*dialog, kCaseTicket), nullptr);
    } else {
        EXPECT_EQ(*Ticket(*dialog, kInfoTicket), GetParam().info);
        EXPECT_EQ(*Ticket(*dialog, kCaseTicket), GetParam().infoCase);
    }
    ASSERT_NE(Ticket(*dialog, kComputerTicket), nullptr);
    EXPECT_EQ(*Ticket(*dialog, kHostTicket), platform::hostName().substr(0, 64));
    EXPECT_FALSE(dialog->host().printSettings()->isLocked(kComputerTicket));
}

// Without QZSelectID the information list exists but is hidden, and both keys are written as "0".
// With UserID the untouched list stands at setting 1, which is case 6. Vermoll has no information
// controls, so neither key appears, though the mode and host identity still do.
INSTANTIATE_TEST_SUITE_P(
    PPDs, JBAPrintToPrinter,
    ::testing::Values(PrintRow{"WithoutSelectID", AccountingLines("Default00-US", ""), "0", "0"},
                      PrintRow{"WithSelectID", AccountingLines("Default01-JP", "UserID"), "1", "6"},
                      PrintRow{"Vermoll",
                               "*QZDeviceModel: \"Vermoll\"\n" +
                                   AccountingLines("Vermoll00-EU", "UserID"),
                               nullptr, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// Saving writes the same keys as printing, host identity included. Entry 2 is setting 3, and with
// AccountID that is case 3.
TEST_F(JBAPaneThroughHost, SaveWritesWithoutAsking) {
    auto dialog = Open(AccountingLines("Default01-JP", "AccountID"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(PaneWidget<ui::PopUpButton>(*dialog, kInfoList)->userSelectItem(2));
    ASSERT_TRUE(Pane(*dialog).saveValuesAndReturnError());
    EXPECT_EQ(*Ticket(*dialog, kInfoTicket), "3");
    EXPECT_EQ(*Ticket(*dialog, kCaseTicket), "3");
    EXPECT_NE(Ticket(*dialog, kComputerTicket), nullptr);
}

// --- Remembered values -----------------------------------------------------------------------

class JBARemembered : public JBAPaneThroughHost, public ::testing::WithParamInterface<bool> {};

// Runs once for each store. Both values are moved off their defaults, mode to entry 0 and
// information to entry 1, so a second dialog that remembered nothing would fail.
TEST_P(JBARemembered, InformationSettingAndAdministratorsModeAcrossTwoOpenings) {
    const bool beforeLion = GetParam();
    SetBeforeLion(beforeLion);
    const std::string lines = AccountingLines("Default01-JP", "UserID");
    platform::PrintSettings kept;
    {
        auto dialog = Open(lines);
        if (beforeLion)
            ASSERT_TRUE(PaneWidget<ui::PopUpButton>(*dialog, kModeList)->userSelectItem(0));
        else
            PaneWidget<ui::PopUpButton>(*dialog, kModeList)->selectItem(0); // locked from 10.7
        ASSERT_TRUE(PaneWidget<ui::PopUpButton>(*dialog, kInfoList)->userSelectItem(1));
        ASSERT_TRUE(Pane(*dialog).shouldPrint());
        // Copied because the dialog and its settings end with this block.
        kept = *dialog->host().printSettings();
        // From 10.7 the remembered value travels in the print settings under the Reference key;
        // before that the settings must not contain it.
        EXPECT_EQ(kept.text(kInfoReference) != nullptr, !beforeLion);
    }
    // The preference files are found without help, so the first path passes no settings. The other
    // store lives in the job, and its settings have to be handed on.
    auto dialog = Open(lines, beforeLion ? nullptr : &kept);
    EXPECT_EQ(PaneWidget<ui::PopUpButton>(*dialog, kModeList)->selectedIndex(), 0);
    EXPECT_EQ(PaneWidget<ui::PopUpButton>(*dialog, kInfoList)->selectedIndex(), 1);
    // Setting 2 is case 9, so the case was worked out again from the restored setting.
    EXPECT_EQ(CaseShown(*dialog), 9);
}

INSTANTIATE_TEST_SUITE_P(Paths, JBARemembered, ::testing::Values(true, false),
                         [](const auto &info) {
                             return std::string(info.param ? "PreferenceFiles" : "PrintSettings");
                         });

// A remembered value must be a whole number from 1 to the number of entries, or the default
// applies: entry 1 for the mode and entry 0 for the information. "2x" tests the second list above
// all: read as 2 it would select entry 1 there, while the mode would look right by chance.
TEST_F(JBAPaneThroughHost, GarbledRememberedValuesGiveTheDefaults) {
    for (const char *garbled : {"abc", "7", "0", "-1", "2x"}) {
        platform::PrintSettings settings;
        settings.set(kModeReference, std::string(garbled), false);
        settings.set(kInfoReference, std::string(garbled), false);
        auto dialog = Open(AccountingLines("Default01-JP", "UserID"), &settings);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(PaneWidget<ui::PopUpButton>(*dialog, kModeList)->selectedIndex(), 1) << garbled;
        EXPECT_EQ(PaneWidget<ui::PopUpButton>(*dialog, kInfoList)->selectedIndex(), 0) << garbled;
    }
}

// --- Summary and help ------------------------------------------------------------------------

TEST_F(JBAPaneThroughHost, SummaryNamesTheModeAndTheSettingOnlyWithSelectID) {
    auto with = Open(AccountingLines("Default01-JP", "UserID"));
    const auto summary = Pane(*with).summaryInfo();
    ASSERT_TRUE(summary);
    // The pane's own entries come first; the details sheet's follow.
    ASSERT_GE(summary->displayOrder.size(), 3u);
    // The parentheses build a vector from the iterator range; braces would deduce a vector of two
    // iterators. The size check above keeps begin() + 3 within range.
    EXPECT_EQ(std::vector(summary->displayOrder.begin(), summary->displayOrder.begin() + 3),
              (std::vector<std::string>{"Account Mode", "Information Setting",
                                        "Detailed User Settings"}));
    EXPECT_EQ(summary->values.at("Account Mode"), "Administrator settings");
    // The text belongs to setting 1, where the list stands after a restore without a stored value.
    EXPECT_EQ(summary->values.at("Information Setting"), "Fixed user ID");

    // The information list is filled but hidden for this PPD, so its entry has to be missing and
    // the details entry moves up to second place.
    auto without = Open(AccountingLines("Default00-US", ""));
    const auto order = Pane(*without).summaryInfo()->displayOrder;
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "Account Mode");
    EXPECT_EQ(order[1], "Detailed User Settings");
}

TEST_F(JBAPaneThroughHost, HelpOpensTheAccountPageOfTheHelpKey) {
    auto dialog = Open(AccountingLines("Default01-JP", "UserID"));
    // The result is false although a page opens: the pane has requested its own page, and exactly
    // one request is recorded.
    EXPECT_FALSE(Pane(*dialog).shouldShowHelp());
    const auto requests = platform::recordedHelpRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].page, "Account_JP.htm");
    // Cleared so that the count after the click covers the button alone.
    platform::clearRecordedHelpRequests();
    ASSERT_TRUE(PaneWidget<ui::Button>(*dialog, kHelpButton)->click());
    EXPECT_EQ(platform::recordedHelpRequests().size(), 1u);
}

// --- Through the filter ----------------------------------------------------------------------

TEST_F(JBAPaneThroughHost, FilterNamesTheClientAfterTheComputerNameThePaneWrote) {
    // Filter passes ppd_ to the program as its PPD. Open would set it, but this test skips Open to
    // print from a pane that was never restored, so it is set here.
    ppd_ = WritePPD("jba", AccountingLines("Default01-JP", "UserID"));
    auto dialog = OpenDialog(ppd_);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(Pane(*dialog).shouldPrint());
    const std::string *computer = Ticket(*dialog, kComputerTicket);
    ASSERT_NE(computer, nullptr);
    // An empty name would let the searches below succeed without showing that a name arrived.
    ASSERT_FALSE(computer->empty());

    const std::string stream = Filter(*dialog);
    // The closing quote right after the name shows that it arrived whole and with nothing added.
    // In the next attribute a tab follows the name instead, because more fields come after it; for
    // the third, only its presence is checked.
    EXPECT_NE(stream.find("@PJL SET JOBATTR=\"@CNAM=" + *computer + "\"\n"), std::string::npos)
        << stream.substr(0, 600);
    EXPECT_NE(stream.find("@PJL SET JOBATTR=\"@UCNA=" + *computer + "\t"), std::string::npos);
    EXPECT_NE(stream.find("@PJL SET JOBATTR=\"@JOAU="), std::string::npos);
}

} // namespace
} // namespace qz::account::test
