// The Print Type pane of the built bundle, driven headlessly through the print dialog host: the
// list's items under the storage rules, remembered values as shown and written, titles, help,
// the version label, and values remembered across two openings on both preference paths.
#include "account_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <sys/stat.h>

namespace qz::account::test {
namespace {

namespace ui = platform::ui;

// Tags by which Widget finds the pane's controls. The lookup uses the tag and the expected widget
// type, so a renumbered control makes it fail.
constexpr int kList = 101, kListTitle = 102, kSetup = 103, kRestore = 104, kVersion = 105,
              kHelp = 109;
// Remembered list choice, kept as the text of a 1-based number: "3" selects the item at index 2.
// In the print settings the tests set this key bare, while the user name key below gets the queue
// name in front.
constexpr const char *kPrintTypeReference =
    "com.tamsolin.qd.jt.printsettings.pdf.jp.PrintTypeReference";
constexpr const char *kUserNameReference =
    "com.tamsolin.qd.jt.printsettings.pdf.jp.PrintTypeUserNameReference";
// The standard list for these tests. Its fifth item, the mailbox one, can be chosen only when the
// kMailBox line is in the PPD as well.
constexpr const char *kPrintTypeSettings = "*QZXPrintTypeSettings: \"Default00-US\"\n";
constexpr const char *kMailBox = "*QZXMailBoxSettings: \"100\"\n";

// Gives one character per item in list order, so "10000" means that the first item alone can be
// chosen.
std::string EnabledMask(const ui::PopUpButton &list) {
    std::string mask;
    for (int i = 0; i < list.itemCount(); ++i)
        mask += list.isItemEnabled(i) ? '1' : '0';
    return mask;
}

// The class name hides the base class function of the same name, which is why the tests call
// AccountEnvironment::PrintTypePane in full.
class PrintTypePane : public AccountEnvironment {
  protected:
    // Opens the dialog and the Print Type pane's view.
    ui::View *Open(const std::filesystem::path &ppd, std::string_view queue = "Office_C40") {
        // Replacing dialog_ destroys the previous dialog unless a test has moved it away first,
        // and pane_ must then be fetched again.
        dialog_ = OpenDialog(ppd, queue);
        if (!dialog_)
            return nullptr;
        pane_ = AccountEnvironment::PrintTypePane(*dialog_);
        // An EXPECT, since a fatal assertion cannot be used in a function that returns a value.
        // Callers assert on the returned view instead.
        EXPECT_NE(pane_, nullptr);
        return pane_ != nullptr ? pane_->panelView() : nullptr;
    }
    // Needs pane_ to be set. It asks for the view on each call, so a test that fetched the pane
    // without Open gets the view built by its first lookup.
    template <class T> T *Widget(int tag) { return WidgetWithTag<T>(pane_->panelView(), tag); }

    std::unique_ptr<host::PrintDialog> dialog_;
    platform::PDEPanel *pane_ = nullptr;
};

// --- Storage ---------------------------------------------------------------------------------

struct StorageCase {
    const char *name;
    const char *lines;
    // Keyword and choice pairs marked in the open dialog, after the PPD's defaults and before the
    // pane is fetched.
    std::vector<std::pair<const char *, const char *>> marks;
    // Expected result of EnabledMask, one digit per item.
    const char *enabled;
};

// The test framework finds this by the argument's namespace and prints the case name in its
// messages in place of the raw bytes of the struct.
void PrintTo(const StorageCase &c, std::ostream *out) {
    *out << c.name;
}

// Both macros expand to plain string literals, so a case can join them with other PPD lines at
// compile time. This one defaults to HardDisk, and a case reaches the other choices through its
// marks.
#define QZ_PICK_ONE_DISK                                                                           \
    "*OpenUI *QZHardDisk/Storage: PickOne\n*DefaultQZHardDisk: HardDisk\n"                         \
    "*QZHardDisk HardDisk/Hard Disk: \"\"\n*QZHardDisk RAMDisk/RAM Disk: \"\"\n"                   \
    "*QZHardDisk None/None: \"\"\n*QZHardDisk SSD/Solid State: \"\"\n*CloseUI: *QZHardDisk\n"
// Both arguments must be string literals. With "QZHardDisk" and "False" the group opens as
// "*OpenUI *QZHardDisk/QZHardDisk: Boolean" and its default line reads "*DefaultQZHardDisk:
// False".
#define QZ_BOOLEAN_DISK(name, fallback)                                                            \
    "*OpenUI *" name "/" name ": Boolean\n*Default" name ": " fallback "\n*" name                  \
    " True/Yes: \"\"\n*" name " False/No: \"\"\n*CloseUI: *" name "\n"

// Items two to five switch together, and normal printing stays enabled. A PickOne disk disables
// them on None; a Boolean disk does so on False unless QZRAMDisk is True. A secure default of
// exactly "True" overrides both, and a PPD without the option disables nothing. Marks win over
// defaults: BooleanFalseRAMDiskFalse starts with the RAM disk True, is marked False and so ends at
// "10000".
const StorageCase kStorageCases[] = {
    {"PickOneHardDisk", QZ_PICK_ONE_DISK, {}, "11111"},
    {"PickOneRAMDisk", QZ_PICK_ONE_DISK, {{"QZHardDisk", "RAMDisk"}}, "11111"},
    {"PickOneNone", QZ_PICK_ONE_DISK, {{"QZHardDisk", "None"}}, "10000"},
    {"PickOneOtherChoice", QZ_PICK_ONE_DISK, {{"QZHardDisk", "SSD"}}, "11111"},
    {"PickOneNoneSecureDefault",
     "*QZPTSecurePrintDefault: \"True\"\n" QZ_PICK_ONE_DISK,
     {{"QZHardDisk", "None"}},
     "11111"},
    {"SecureDefaultMustBeExactlyTrue",
     "*QZPTSecurePrintDefault: \"true\"\n" QZ_PICK_ONE_DISK,
     {{"QZHardDisk", "None"}},
     "10000"},
    {"BooleanFalseWithoutRAMDisk", QZ_BOOLEAN_DISK("QZHardDisk", "False"), {}, "10000"},
    {"BooleanFalseWithoutRAMDiskSecureDefault",
     "*QZPTSecurePrintDefault: \"True\"\n" QZ_BOOLEAN_DISK("QZHardDisk", "False"),
     {},
     "11111"},
    {"BooleanFalseRAMDiskTrue",
     QZ_BOOLEAN_DISK("QZHardDisk", "False") QZ_BOOLEAN_DISK("QZRAMDisk", "True"),
     {},
     "11111"},
    {"BooleanFalseRAMDiskFalse",
     QZ_BOOLEAN_DISK("QZHardDisk", "False") QZ_BOOLEAN_DISK("QZRAMDisk", "True"),
     {{"QZRAMDisk", "False"}},
     "10000"},
    {"BooleanTrue", QZ_BOOLEAN_DISK("QZHardDisk", "True"), {}, "11111"},
    {"BooleanMarkedTrueLater",
     QZ_BOOLEAN_DISK("QZHardDisk", "False"),
     {{"QZHardDisk", "True"}},
     "11111"},
    {"NoStorageOption", "", {}, "11111"},
};

// The parameter comes from WithParamInterface because the fixture already brings in the test base
// class; TestWithParam would add it a second time.
class StorageRule : public PrintTypePane, public ::testing::WithParamInterface<StorageCase> {};

TEST_P(StorageRule, EnablesItemsFromTheMarkedChoices) {
    const StorageCase &c = GetParam();
    // The mailbox line is in each PPD here, so a disabled fifth item can come from the storage
    // rule alone.
    const auto ppd = WritePPD(c.name, std::string(kPrintTypeSettings) + kMailBox + c.lines);
    // Open is not used, because it would build the view before the marks are made.
    dialog_ = OpenDialog(ppd);
    ASSERT_TRUE(dialog_);
    for (const auto &[keyword, choice] : c.marks)
        ASSERT_TRUE(dialog_->host().willChangePPDOptionKeyValue(keyword, choice)) << keyword;
    // Fetched after the marks, so that the list is first filled from the marked choices and not
    // from the PPD's defaults.
    pane_ = AccountEnvironment::PrintTypePane(*dialog_);
    ASSERT_NE(pane_, nullptr);
    auto *list = Widget<ui::PopUpButton>(kList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemCount(), 5); // disabled items stay listed
    EXPECT_EQ(EnabledMask(*list), c.enabled);
}

// Case names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(PrintType, StorageRule, ::testing::ValuesIn(kStorageCases),
                         [](const auto &info) { return std::string(info.param.name); });

#undef QZ_PICK_ONE_DISK
#undef QZ_BOOLEAN_DISK

// --- Remembered values as shown --------------------------------------------------------------

struct ShownCase {
    const char *name;
    // Takes three forms: "-" for the standard list without a mailbox, lines with their own
    // QZXPrintTypeSettings to be used alone, and anything else to be added to the standard list
    // and mailbox lines.
    const char *lines;
    // Written to the print settings as text, so that values which are not numbers can be tried
    // too.
    const char *remembered;
    int shown; // 1-based
};

void PrintTo(const ShownCase &c, std::ostream *out) {
    *out << c.name;
}

// A remembered value survives only if it names an item that exists and is enabled; otherwise the
// list shows item 1. Thus "0", "-2", "abc" and "9" all give 1, as does "3" when storage is None.
// On the Default04 list "4" falls back to 1 while "2" is kept.
const ShownCase kShownCases[] = {
    {"Sample", "", "3", 3},
    {"Mailbox", "", "5", 5},
    {"MailboxWithoutAttribute", "-", "5", 1},
    {"Zero", "", "0", 1},
    {"Negative", "", "-2", 1},
    {"NotANumber", "", "abc", 1},
    {"PastTheList", "", "9", 1},
    {"DisabledByStorage",
     "*OpenUI *QZHardDisk/Storage: PickOne\n*DefaultQZHardDisk: None\n*QZHardDisk None/None: "
     "\"\"\n*QZHardDisk HardDisk/Hard Disk: \"\"\n*CloseUI: *QZHardDisk\n",
     "3", 1},
    {"DelayedOnThreeEntryList", "*QZXPrintTypeSettings: \"Default04-US\"\n", "4", 1},
    {"SecureOnThreeEntryList", "*QZXPrintTypeSettings: \"Default04-US\"\n", "2", 2},
};

class ShownValue : public PrintTypePane, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ShownValue, IsAnItemThatCanBeChosenAndIsWrittenAsShown) {
    const ShownCase &c = GetParam();
    std::string lines = c.lines;
    // The empty string already means the standard lines, so a list without a mailbox needs a mark
    // of its own.
    if (lines == "-")
        lines = kPrintTypeSettings;
    else if (lines.find("QZXPrintTypeSettings") == std::string::npos)
        lines = std::string(kPrintTypeSettings) + kMailBox + lines;
    dialog_ = OpenDialog(WritePPD(c.name, lines));
    ASSERT_TRUE(dialog_);
    // Must precede the first look at the pane, which fills the list from this setting.
    SetSetting(*dialog_, kPrintTypeReference, c.remembered);
    pane_ = AccountEnvironment::PrintTypePane(*dialog_);
    ASSERT_NE(pane_, nullptr);
    auto *list = Widget<ui::PopUpButton>(kList);
    ASSERT_NE(list, nullptr);
    // The list counts from 0 and the remembered value from 1.
    EXPECT_EQ(list->selectedIndex() + 1, c.shown);
    // Normal printing has nothing to set up, so its button stays disabled.
    EXPECT_EQ(Widget<ui::Button>(kSetup)->isEnabled(), c.shown != 1);
    // Secure printing without a passcode: the print-time check alerts, the print goes on.
    if (c.shown == 2)
        toolkit_.enqueueAlertAnswer(0);
    // This call writes the ticket that the next line reads.
    ASSERT_TRUE(pane_->shouldPrint());
    // The ticket carries the item shown and not the text remembered: a remembered "9" is printed
    // as "1".
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeTicketKey"), std::to_string(c.shown));
}

INSTANTIATE_TEST_SUITE_P(PrintType, ShownValue, ::testing::ValuesIn(kShownCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Titles ----------------------------------------------------------------------------------

struct TitleCase {
    const char *name;
    // Goes into LC_ALL of the child process before the bundle is first loaded.
    const char *locale;
    const char *lines;
    const char *paneTitle;
    // In list order. The first entry is also the expected summary text, since no choice is
    // remembered.
    std::vector<std::string> items;
    const char *listTitle;
    const char *setup;
};

void PrintTo(const TitleCase &c, std::ostream *out) {
    *out << c.name;
}

// The "C" locale gets the English texts. File index "01" switches to the second strings table,
// which changes the pane title and the list title in both languages but leaves the item names and
// the setup button as they were.
const TitleCase kTitleCases[] = {
    {"English",
     "C",
     "",
     "Print Type",
     {"Normal Print", "Secure Print", "Sample Print", "Delayed Print", "Print to Mailbox"},
     "Print type:",
     "Setup..."},
    {"Japanese",
     "ja_JP.UTF-8",
     "",
     "印刷タイプ",
     {"通常印刷", "機密印刷", "試し印刷", "時刻指定印刷", "メールボックス印刷"},
     "印刷タイプ:",
     "設定..."},
    {"EnglishProductTable",
     "en_US.UTF-8",
     "*QZLocalizableFileIndex: \"01\"\n",
     "Job Type",
     {"Normal Print", "Secure Print", "Sample Print", "Delayed Print", "Print to Mailbox"},
     "Job type:",
     "Setup..."},
    {"JapaneseProductTable",
     "ja_JP.UTF-8",
     "*QZLocalizableFileIndex: \"01\"\n",
     "ジョブタイプ",
     {"通常印刷", "機密印刷", "試し印刷", "時刻指定印刷", "メールボックス印刷"},
     "ジョブタイプ:",
     "設定..."},
};

// Differences are gathered as text instead of being reported through expectations, because the
// check runs in a child process whose failed expectations the parent would not count.
class Titles : public PrintTypePane, public ::testing::WithParamInterface<TitleCase> {
  protected:
    // What differs from the case, one line each; empty when all agree.
    std::string Mismatches(const TitleCase &c) {
        std::ostringstream out;
        // Records a difference and goes on, so one run shows every wrong title up to the first
        // structural failure.
        const auto check = [&](std::string_view what, std::string_view got, std::string_view want) {
            if (got != want)
                out << what << ": \"" << got << "\" instead of \"" << want << "\"\n";
        };
        // Has to come before Open, because the languages are settled when the bundle is first
        // loaded.
        setenv("LC_ALL", c.locale, 1);
        if (Open(WritePPD(c.name, std::string(kPrintTypeSettings) + kMailBox + c.lines)) == nullptr)
            return "no pane\n";
        check("pane title", pane_->panelName(), c.paneTitle);
        // The length is compared before the loop, which indexes the expected items by the list's
        // own count.
        auto *list = Widget<ui::PopUpButton>(kList);
        if (list == nullptr || list->itemCount() != int(c.items.size()))
            return out.str() + "list length\n";
        for (int i = 0; i < list->itemCount(); ++i)
            check("item", list->itemTitle(i), c.items[std::size_t(i)]);
        check("list title", Widget<ui::Label>(kListTitle)->text(), c.listTitle);
        check("setup", Widget<ui::Button>(kSetup)->title(), c.setup);
        // "no translation" is the text shown for a missing key. The button's wording is not
        // compared, just that it has one.
        if (Widget<ui::Button>(kRestore)->title() == "no translation")
            out << "restore button untranslated\n";
        const auto summary = pane_->summaryInfo();
        // Leaving here keeps the lookup of the first summary entry below within bounds.
        if (!summary || summary->displayOrder.size() != 1)
            return out.str() + "summary\n";
        check("summary", summary->values.at(summary->displayOrder[0]), c.items[0]);
        return out.str();
    }
};

// The plug-in keeps the bundle of its first load (with that load's languages) for the life of
// the process, so each language is checked in a process of its own.
TEST_P(Titles, ComeFromTheLanguageAndProductTable) {
    // This style starts the test program afresh for the child, so no bundle is loaded there yet. A
    // plain fork would inherit whatever an earlier test in the same process had loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code alone decides, as the empty pattern matches any output. The differences go to
    // the error stream, which the framework shows on failure, and are flushed by hand because
    // _Exit flushes nothing.
    EXPECT_EXIT(
        {
            const std::string mismatches = Mismatches(GetParam());
            std::fputs(mismatches.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(mismatches.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(PrintType, Titles, ::testing::ValuesIn(kTitleCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Every strings table of the bundle is complete: the same keys in every language, and the help
// title equal to the bundle's help book name (books are found by that title).
TEST(PrintTypeResources, StringsTablesAreCompleteAndNameTheHelpBook) {
    auto bundle = platform::Bundle::open(QZ_ACCOUNT_BUNDLE);
    ASSERT_TRUE(bundle);
    // A missing name becomes an empty one, which the next line rejects; otherwise the comparisons
    // below would have nothing to check against.
    const std::string book = bundle->helpBookName().value_or("");
    ASSERT_FALSE(book.empty());
    // A key added to the tables is checked only once it is listed here as well.
    const char *keys[] = {"PDE Title",
                          "Job Authentication Title",
                          "Print Type List",
                          "PDE Menu Summary",
                          "Job Type None",
                          "Job Type Secure",
                          "Job Type Sample",
                          "Job Type Time",
                          "Job Type MBN",
                          "Setup Button Title",
                          "Restore Button Title",
                          "Job Type Setup Window Title"};
    for (const char *language : {"en", "ja"}) {
        bundle->setPreferredLanguages({language});
        for (const char *table : {"Localizable", "Localizable01"}) {
            // Proves that the strings come from the language asked for. A fallback to the other
            // language could otherwise satisfy the key checks below.
            EXPECT_EQ(bundle->localizationForTable(table), language) << table;
            // The book name is the same in both languages, so the Japanese tables must keep this
            // title untranslated.
            EXPECT_EQ(bundle->localizedString("Help Viewer Title for Job Accounting", table), book)
                << language << " " << table;
            for (const char *key : keys)
                EXPECT_NE(bundle->localizedString(key, table), "no translation")
                    << language << " " << table << " " << key;
        }
    }
    // Interface files also for the keys used outside the tables.
    EXPECT_TRUE(bundle->resourceExists("QZPrintType_Default04", "nib"));
    EXPECT_TRUE(bundle->resourceExists("QZPrintJBA_Default05", "nib"));
}

// --- Help and version ------------------------------------------------------------------------

TEST_F(PrintTypePane, HelpOpensTheTypesPageInTheAccountBook) {
    ASSERT_NE(Open(kSamplePPDs / "qz-account-c40j.ppd"), nullptr);
    // The result is false although help does open: this call and the click below must together
    // record two requests.
    EXPECT_FALSE(pane_->shouldShowHelp());
    auto *help = Widget<ui::Button>(kHelp);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->click());
    const auto requests = platform::recordedHelpRequests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto &request : requests) {
        EXPECT_EQ(request.book, "Account Help");
        // Both routes must lead to the same page, the one for the Japanese sample PPD.
        EXPECT_EQ(request.page, "SelectJobType_JP.htm");
    }
    EXPECT_TRUE(platform::helpBookRegistered("Account Help"));
    // Later restores hide the pane's own help button.
    EXPECT_FALSE(help->isHidden());
    EXPECT_TRUE(pane_->restoreValuesAndReturnError());
    EXPECT_TRUE(help->isHidden());
}

struct VersionCase {
    const char *name;
    // A null pointer leaves the setting out of the PPD. "<fifo>" is a second mark, replaced by a
    // named pipe.
    const char *cdf; // "<readable>" for a file the test makes
    const char *text;
};

void PrintTo(const VersionCase &c, std::ostream *out) {
    *out << c.name;
}

// An unreadable file shows as one extra dot at the end, "Ver.1.0.7." against "Ver.1.0.7". The pipe
// counts as readable, yet it has no writer, so an ordinary blocking open would hang the dialog.
// The number is the bundle's version and changes with it.
const VersionCase kVersionCases[] = {
    {"WithoutCDFSetting", nullptr, "Ver.1.0.7"},
    {"ReadableCDFFile", "<readable>", "Ver.1.0.7"},
    {"UnreadableCDFFile", "/nonexistent/qz/cdf.xml", "Ver.1.0.7."},
    {"CDFFifoDoesNotBlock", "<fifo>", "Ver.1.0.7"},
};

class VersionLabel : public PrintTypePane, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionLabel, ShowsTheBundleVersionAndStaysHidden) {
    const VersionCase &c = GetParam();
    std::string lines = std::string(kPrintTypeSettings) + kMailBox;
    if (c.cdf != nullptr) {
        std::string path = c.cdf;
        // The marks are resolved here because the test's folder is known only at run time.
        if (path == "<readable>") {
            path = (root_ / "cdf.xml").string();
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before the pane looks for it.
            std::ofstream(path) << "<cdf/>\n";
        } else if (path == "<fifo>") {
            path = (root_ / "cdf.fifo").string();
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        lines += "*QZXCDFSetting: \"" + path + "\"\n";
    }
    ASSERT_NE(Open(WritePPD(c.name, lines)), nullptr);
    auto *label = Widget<ui::Label>(kVersion);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), c.text);
    // The text is set although the label is hidden; the restore below must not bring it into view.
    EXPECT_TRUE(label->isHidden());
    EXPECT_TRUE(pane_->restoreValuesAndReturnError());
    EXPECT_TRUE(label->isHidden());
}

INSTANTIATE_TEST_SUITE_P(PrintType, VersionLabel, ::testing::ValuesIn(kVersionCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Behaviour -------------------------------------------------------------------------------

TEST_F(PrintTypePane, CancellingEachSheetBeforeAFirstOKKeepsNormalPrinting) {
    ASSERT_NE(Open(kSamplePPDs / "qz-account-c40.ppd"), nullptr);
    auto *list = Widget<ui::PopUpButton>(kList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectedIndex(), 0);
    EXPECT_FALSE(Widget<ui::Button>(kSetup)->isEnabled());
    // Secure, Sample, Delayed, Mailbox: each sheet's Cancel button.
    const int cancelTags[] = {1028, 1018, 1038, 1048};
    // Item 1 uses the first tag, 1028, and item 4 the last, 1048. The loop relies on the list
    // having five items, one more than there are tags.
    for (int index = 1; index < list->itemCount(); ++index) {
        const int tag = cancelTags[index - 1];
        // Queued before the selection, because the sheet runs modally inside userSelectItem and
        // nothing else would close it.
        toolkit_.enqueue("cancel", [this, tag] {
            auto *cancel = ui::widget_cast<ui::Button>(toolkit_.modalWindow()->findByTag(tag));
            ASSERT_NE(cancel, nullptr);
            EXPECT_TRUE(cancel->click());
        });
        (void)list->userSelectItem(index);
        // With no earlier confirmed choice to return to, a cancelled sheet puts the list back on
        // its first item.
        EXPECT_EQ(list->selectedIndex(), 0) << index;
    }
    // One sheet per selection: putting the list back must not open another.
    EXPECT_EQ(toolkit_.modalRuns().size(), 4u);
    EXPECT_FALSE(Widget<ui::Button>(kSetup)->isEnabled());
    ASSERT_TRUE(pane_->shouldPrint());
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeTicketKey"), "1");
}

TEST_F(PrintTypePane, RestoreButtonGoesBackToNormalPrinting) {
    dialog_ = OpenDialog(kSamplePPDs / "qz-account-c40.ppd");
    ASSERT_TRUE(dialog_);
    SetSetting(*dialog_, kPrintTypeReference, "3");
    pane_ = AccountEnvironment::PrintTypePane(*dialog_);
    ASSERT_NE(pane_, nullptr);
    auto *list = Widget<ui::PopUpButton>(kList);
    ASSERT_EQ(list->selectedIndex(), 2);
    EXPECT_TRUE(Widget<ui::Button>(kSetup)->isEnabled());
    // Setup opens the Sample sheet; OK with the remembered (empty) user name is refused.
    toolkit_.enqueue("ok", [this] {
        // In the Sample sheet 1017 is OK and 1018 is Cancel.
        auto *ok = ui::widget_cast<ui::Button>(toolkit_.modalWindow()->findByTag(1017));
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->click());
        // A refused OK leaves the sheet open, so it still has to be cancelled.
        EXPECT_TRUE(toolkit_.modalWindow() != nullptr);
        auto *cancel = ui::widget_cast<ui::Button>(toolkit_.modalWindow()->findByTag(1018));
        EXPECT_TRUE(cancel->click());
    });
    // Answers the alert raised by the refused OK, and so must be queued before the click that
    // starts the sheet.
    toolkit_.enqueueAlertAnswer(0);
    EXPECT_TRUE(Widget<ui::Button>(kSetup)->click());
    // The refusal and the cancel happen within one run of the same sheet.
    EXPECT_EQ(toolkit_.modalRuns().size(), 1u);
    // Cancelled with no user name: normal printing again.
    EXPECT_EQ(list->selectedIndex(), 0);
    // The cancel moved the list to the first item, so the choice is remembered again and read back
    // to give the restore button something to undo.
    SetSetting(*dialog_, kPrintTypeReference, "3");
    (void)pane_->restoreValuesAndReturnError();
    EXPECT_EQ(list->selectedIndex(), 2);
    EXPECT_TRUE(Widget<ui::Button>(kRestore)->click());
    EXPECT_EQ(list->selectedIndex(), 0);
    EXPECT_FALSE(Widget<ui::Button>(kSetup)->isEnabled());
    // Saving writes the ticket too, without the checks made at print time.
    ASSERT_TRUE(pane_->saveValuesAndReturnError());
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeTicketKey"), "1");
}

TEST_F(PrintTypePane, PrintingWithoutOpeningWritesTheRememberedValues) {
    dialog_ = OpenDialog(kSamplePPDs / "qz-account-c40.ppd");
    ASSERT_TRUE(dialog_);
    SetSetting(*dialog_, kPrintTypeReference, "3");
    SetSetting(*dialog_, std::string("Office_C40") + kUserNameReference, "Smith");
    // From here on nothing asks for the view, so the values must reach the ticket without any
    // control having been built.
    pane_ = AccountEnvironment::PrintTypePane(*dialog_);
    ASSERT_NE(pane_, nullptr);
    ASSERT_TRUE(pane_->shouldPrint());
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeTicketKey"), "3");
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeUserNameTicketKey"), "Smith");
    // Nothing was remembered for the document name, so its type takes the default 1 and its text
    // is empty.
    EXPECT_EQ(Ticket(*dialog_, "DocumentNameTypeTicketKey"), "1");
    EXPECT_EQ(Ticket(*dialog_, "DocumentNameTicketKey"), "");
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeProductTypeTicketKey"), "0");
    // The pane's blocks stay per printer in the print settings too.
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeUserNameReference"), "<absent>");
}

TEST_F(PrintTypePane, ValuesCarryToTheNextDialogInThePrintSettings) {
    ASSERT_NE(Open(kSamplePPDs / "qz-account-c40.ppd"), nullptr);
    // The pane has already read its values by now, so the name needs the restore on the next line
    // to take effect.
    SetSetting(*dialog_, std::string("Office_C40") + kUserNameReference, "O'Neil");
    ASSERT_TRUE(pane_->restoreValuesAndReturnError()); // reads the remembered name
    Widget<ui::PopUpButton>(kList)->selectItem(2);     // as a confirmed Sample sheet leaves it
    ASSERT_TRUE(pane_->shouldPrint());
    // The apostrophe turns the whole name into byte values: O is 79, the apostrophe 39, N 78, and
    // so on to l, 108.
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeUserNameTicketKey"), "/79/39/78/101/105/108");
    // A copy, so it does not depend on the first dialog.
    const platform::PrintSettings kept = *dialog_->host().printSettings();

    // Keeps the first dialog alive to the end of the test while the second one opens.
    auto first = std::move(dialog_);
    ASSERT_NE(Open(kSamplePPDs / "qz-account-c40.ppd"), nullptr);
    *dialog_->host().printSettings() = kept;
    // The second pane filled its list before the settings were replaced, so it has to read them
    // again.
    ASSERT_TRUE(pane_->restoreValuesAndReturnError());
    EXPECT_EQ(Widget<ui::PopUpButton>(kList)->selectedIndex(), 2);
    ASSERT_TRUE(pane_->shouldPrint());
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeTicketKey"), "3");
    // The same text as before shows that the plain name was remembered. Had the ticket form been
    // kept, its leading slash would have caused it to be encoded once more.
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeUserNameTicketKey"), "/79/39/78/101/105/108");
}

TEST_F(PrintTypePane, ValuesCarryPerPrinterInThePreferenceStoreBefore107) {
    // Set before the dialog opens: this release makes the pane remember values in the preference
    // store instead of the print settings.
    platform::setSystemReleaseText("10.6.0");
    ASSERT_TRUE(platform::setPreference(platform::PreferenceScope::CurrentUser,
                                        std::string("Office_C40") + kUserNameReference, "Smith"));
    ASSERT_NE(Open(kSamplePPDs / "qz-account-c40.ppd"), nullptr);
    Widget<ui::PopUpButton>(kList)->selectItem(3);
    ASSERT_TRUE(pane_->shouldPrint());
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeTicketKey"), "4");
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeUserNameTicketKey"), "Smith");
    // On this path the choice must not leak into the print settings.
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeReference"), "<absent>");
    // With the dialog gone, the preference store is the one place the next dialog can get the
    // values from.
    dialog_.reset();

    // The same queue in a fresh dialog.
    ASSERT_NE(Open(kSamplePPDs / "qz-account-c40.ppd"), nullptr);
    EXPECT_EQ(Widget<ui::PopUpButton>(kList)->selectedIndex(), 3);
    ASSERT_TRUE(pane_->shouldPrint());
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeUserNameTicketKey"), "Smith");
    dialog_.reset();

    // Another queue remembers nothing.
    ASSERT_NE(Open(kSamplePPDs / "qz-account-c40.ppd", "Other_Queue"), nullptr);
    // The stored keys include the queue name, so the choice made for Office_C40 does not show up
    // here.
    EXPECT_EQ(Widget<ui::PopUpButton>(kList)->selectedIndex(), 0);
    ASSERT_TRUE(pane_->shouldPrint());
    // An empty name is still written to the ticket; the key is present and not "<absent>".
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeUserNameTicketKey"), "");
}

TEST_F(PrintTypePane, AFailedPreferenceWriteStopsThePrintAndWritesNoTicket) {
    platform::setSystemReleaseText("10.6.0");
    // The preference folder is a file: nothing can be stored.
    std::ofstream(root_ / "blocked") << "";
    platform::setPreferenceRoot(root_ / "blocked");
    ASSERT_NE(Open(kSamplePPDs / "qz-account-c40.ppd"), nullptr);
    // The values are stored before the ticket is written, so the failure leaves no ticket entry
    // behind and also holds back the print.
    EXPECT_FALSE(pane_->shouldPrint());
    // Saving without printing must report the same failure.
    EXPECT_FALSE(pane_->saveValuesAndReturnError());
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeTicketKey"), "<absent>");
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeProductTypeTicketKey"), "<absent>");
}

} // namespace
} // namespace qz::account::test
