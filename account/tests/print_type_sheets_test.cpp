// The print type sheets of the built bundle, driven headlessly through the print dialog host:
// what each field accepts while typing and on OK (by product type, Vermoll flag and text
// encoding), the sheets' OK, Cancel and Restore, the passcode notice at print time, values
// remembered across two openings, and the summaries.
#include "account_fixture.h"

#include <app_environment.h>
#include <identity.h>

#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>

namespace qz::account::test {
namespace {

namespace ui = platform::ui;

// Tags of the two controls in the pane itself, as opposed to those in the sheets: the print type
// list and the button that reopens the sheet of the chosen type.
constexpr int kList = 101, kSetup = 103;
// Tags are unique across the sheets, each sheet having its own range (101x, 102x, 103x, 104x).
// FieldEntry relies on this when it tries the same tags in whatever sheet is open and skips those
// it does not find.
constexpr int kSecureUser = 1022, kSecurePasscode = 1026, kSecureDocList = 1024,
              kSecureDocName = 1025, kSecureOK = 1027, kSecureCancel = 1028, kSecureRestore = 1029,
              kSecureDocNameLabel = 2025;
constexpr int kSampleUser = 1012, kSampleDocName = 1015, kSampleOK = 1017, kSampleCancel = 1018;
constexpr int kDelayedTime = 1033, kDelayedOK = 1037, kDelayedCancel = 1038;
constexpr int kMailBoxNumber = 1041, kMailBoxPassword = 1042, kMailBoxOK = 1047,
              kMailBoxCancel = 1048;
// Buttons of the notice shown at print time. It is a modal window of its own, so it is driven with
// Click and not with a queued alert answer.
constexpr int kNoticeOK = 201, kNoticeCancel = 202;
// Zero-based positions in the list. The job ticket and the remembered setting hold the position
// plus one: secure printing is item 1 here but "2" there, delayed printing is item 3 but "4", and
// a normal job is "1".
constexpr int kSecureItem = 1, kSampleItem = 2, kDelayedItem = 3, kMailBoxItem = 4;

// `choice` has to be a string literal, because it is joined to its neighbours by literal
// concatenation. It selects the default option: "4Digits" makes the sheet ask for 4 to 12 digits,
// "None" for 1 to 12.
#define QZ_MIN_DIGITS(choice)                                                                      \
    "*OpenUI *QZMinDigitPasscode/Minimum Passcode: PickOne\n*DefaultQZMinDigitPasscode: " choice   \
    "\n*QZMinDigitPasscode 4Digits/4 Digits: \"\"\n*QZMinDigitPasscode None/None: \"\"\n"          \
    "*CloseUI: *QZMinDigitPasscode\n"
// `limit` holds the lowest and highest passcode length separated by a space, so "6 12" leads to
// the message "Enter 6 to 12 digits."
#define QZ_VERMOLL(limit)                                                                          \
    "*QZDeviceModel: \"Vermoll\"\n*QZXPrintTypeSettings: \"Vermoll00-EU\"\n*QZPTPasswdLimit: "     \
    "\"" limit "\"\n"
// The option has the same keyword as the attribute above but offers only four digits. The rows
// using kVermoll expect six, so the attribute and not this default sets the minimum.
#define QZ_VERMOLL_OPTION                                                                          \
    "*OpenUI *QZPTPasswdLimit/Passcode Length: PickOne\n*DefaultQZPTPasswdLimit: 4Digits\n"        \
    "*QZPTPasswdLimit 4Digits/4 Digits: \"\"\n*CloseUI: *QZPTPasswdLimit\n"

constexpr const char *kType0 = "*QZXPrintTypeSettings: \"Default00-US\"\n"
                               "*QZXMailBoxSettings: \"100\"\n" QZ_MIN_DIGITS("4Digits");
constexpr const char *kType2 = "*QZXPrintTypeSettings: \"Default02-JP\"\n"
                               "*QZXMailBoxSettings: \"100\"\n" QZ_MIN_DIGITS("4Digits");
// The highest mailbox is 1000 here, yet the number field takes three digits at most: typing 1000
// leaves 100.
constexpr const char *kType3 = "*QZXPrintTypeSettings: \"Default03-US\"\n"
                               "*QZXMailBoxSettings: \"1000\"\n" QZ_MIN_DIGITS("None");
constexpr const char *kDefault04 =
    "*QZXPrintTypeSettings: \"Default04-US\"\n" QZ_MIN_DIGITS("4Digits");
constexpr const char *kVermoll = QZ_VERMOLL("6 12") QZ_VERMOLL_OPTION;
// The attribute allows a length of zero, but an empty passcode still fails on OK, with a minimum
// of 1 in the message.
constexpr const char *kVermollZero = QZ_VERMOLL("0 12") QZ_VERMOLL_OPTION;
// The length limit without the option. At print time a short passcode then raises just an alert
// and the job still prints; see ShortPasscodeAlertOnly.
constexpr const char *kVermollNoOption = QZ_VERMOLL("6 12");
// The highest mailbox number is not a number, so it counts as 0 and the message reads "from 1 to
// 0": no entry can pass.
constexpr const char *kMailBoxGarbled = "*QZXPrintTypeSettings: \"Default00-US\"\n"
                                        "*QZXMailBoxSettings: \"abc\"\n";
constexpr const char *kNoMinimum = "*QZXPrintTypeSettings: \"Default00-US\"\n"
                                   "*QZXMailBoxSettings: \"100\"\n";

// Opens a print dialog on a small PPD and drives its print type pane. A sheet runs modally inside
// the click or selection that opens it, so what the user does in it must be queued on the toolkit
// beforehand; the queued step then finds its widgets through InSheet, Paste and Click. A step has
// to close its sheet, normally with OK or Cancel, before the opening call can return to the test.
// Tests then read the list, the recorded alerts and modal runs, and the job ticket.
class PrintTypeSheets : public AccountEnvironment {
  protected:
    void SetUp() override {
        AccountEnvironment::SetUp();
        // Problems the toolkit itself reports become test failures, with its description as the
        // text.
        toolkit_.setFailureHandler(
            [](std::string_view description) { ADD_FAILURE() << description; });
    }
    void TearDown() override {
        // These settings belong to the process and not to the dialog, so a value left behind would
        // change the tests that run after this one.
        platform::setApplicationTextEncoding(std::nullopt);
        platform::setClockSource({});
        platform::setRealUserName(std::nullopt);
        unsetenv("TZ");
        // Clearing TZ has no sure effect on the C library's local time until tzset reads the
        // environment again.
        tzset();
        AccountEnvironment::TearDown();
    }

    // Returns the pane's view, or nullptr if the dialog, the pane or the view is missing. Callers
    // assert on the result before using pane_. A second call in the same test replaces the dialog,
    // so widgets found in the earlier one must not be used afterwards.
    ui::View *Open(std::string_view lines, std::string_view queue = "Office_C40") {
        dialog_ = OpenDialog(WritePPD("case", lines), queue);
        if (!dialog_)
            return nullptr;
        pane_ = AccountEnvironment::PrintTypePane(*dialog_);
        EXPECT_NE(pane_, nullptr);
        return pane_ != nullptr ? pane_->panelView() : nullptr;
    }
    // A dialog whose job remembers secure printing (type 2) from an earlier dialog; its pane
    // was never shown, so the Secure sheet was never opened.
    bool OpenRememberingSecure(std::string_view lines) {
        dialog_ = OpenDialog(WritePPD("case", lines));
        if (!dialog_)
            return false;
        // The setting is written before the pane is fetched, so the pane finds it as if an earlier
        // dialog had left it. "2" is list item 1, kSecureItem.
        SetSetting(*dialog_, "com.tamsolin.qd.jt.printsettings.pdf.jp.PrintTypeReference", "2");
        pane_ = AccountEnvironment::PrintTypePane(*dialog_);
        return pane_ != nullptr;
    }
    ui::PopUpButton *List() { return WidgetWithTag<ui::PopUpButton>(pane_->panelView(), kList); }

    // Widgets of the sheet running modally.
    template <class T> T *InSheet(int tag) {
        // With no modal window the result is nullptr, as it is for a tag the sheet lacks. Callers
        // that cannot be sure of the widget have to check.
        ui::Window *window = toolkit_.modalWindow();
        return window != nullptr ? ui::widget_cast<T>(window->findByTag(tag)) : nullptr;
    }
    // Replaces the whole text in one edit, so a refusal rejects all of it, whereas typeText keeps
    // the characters accepted before the refused one. The assertion leaves only this helper; the
    // calling step runs on.
    void Paste(int tag, std::string_view text) {
        auto *field = InSheet<ui::TextField>(tag);
        ASSERT_NE(field, nullptr) << tag;
        EXPECT_TRUE(field->replaceText(text)) << tag << " " << text;
    }
    // Expects the click to be taken, so a disabled or missing button shows up as a failure naming
    // its tag.
    void Click(int tag) {
        auto *button = InSheet<ui::Button>(tag);
        ASSERT_NE(button, nullptr) << tag;
        EXPECT_TRUE(button->click()) << tag;
    }
    // Chooses the list item; `inSheet` runs while its sheet is shown and answers `alerts`
    // alerts with their first button.
    void Choose(int item, std::function<void()> inSheet, int alerts = 0) {
        // The step and the alert answers are queued first because selecting the item runs the
        // sheet to its end before it returns. For the same reason a step may capture the test's
        // local variables by reference.
        toolkit_.enqueue("sheet", std::move(inSheet));
        for (int i = 0; i < alerts; ++i)
            toolkit_.enqueueAlertAnswer(0);
        EXPECT_TRUE(List()->userSelectItem(item));
    }
    std::string LastAlert() const {
        // The placeholder keeps back() off an empty list and makes a missing alert readable in the
        // failure output.
        return toolkit_.alerts().empty() ? "<none>"
                                         : toolkit_.alerts().back().alert.informativeText;
    }

    // Owns the dialog. pane_ is a plain pointer to that dialog's pane and has to be fetched again
    // whenever the dialog is replaced.
    std::unique_ptr<host::PrintDialog> dialog_;
    platform::PDEPanel *pane_ = nullptr;
};

// --- Fields ----------------------------------------------------------------------------------

enum class Entry { Typed, Pasted };

// One row of the field table: what is entered in which field of which sheet, and what must come of
// it both at once (`shown`, `refused`) and on OK (`message`). The two are independent: a refused
// keystroke can leave a valid text that OK accepts, and an accepted text can still fail on OK.
struct FieldCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char *name;
    const char *lines;
    int encoding; // 0 Roman, 1 Japanese
    int item;     // print type list item of the sheet
    int tag;      // the field
    Entry entry;
    std::string text;
    std::string shown;   // the field's text afterwards
    bool refused;        // a keystroke or the paste was refused with a beep
    const char *message; // none: OK closes the sheet; else the alert OK shows
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of a dump
// of its bytes.
void PrintTo(const FieldCase &c, std::ostream *out) {
    *out << c.name;
}

// Counts pieces, not bytes: Times(kYama, 13) is 13 characters but 39 bytes of UTF-8. A count of
// zero or less gives an empty string.
std::string Times(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// This string and the two after it must stay above kFieldCases, which copies them during static
// initialisation; within one source file that runs from top to bottom.
const std::string kYama = "\xE5\xB1\xB1"; // a kanji
const std::string kYen = "\xC2\xA5";
// Nine half-width katakana.
const std::string kKana = "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3\xEF\xBD\xB4\xEF\xBD\xB5\xEF"
                          "\xBD\xB6\xEF\xBD\xB7\xEF\xBD\xB8\xEF\xBD\xB9";

// Full-width characters count two against the user name's limit of 24: thirteen kanji make 26, so
// the paste is refused whole, the field stays empty and OK asks for a name. Typing 25 letters
// instead keeps the first 24 and OK passes. Product type 2 allows 8 characters: of the nine
// katakana, three bytes each, eight remain, hence substr(0, 24). Mailbox 101 can be typed, since
// only OK compares it with the highest number, while a passcode letter is refused at once.
const FieldCase kFieldCases[] = {
    // User name.
    {"UserBase25thCharacterRefused", kType0, 1, kSampleItem, kSampleUser, Entry::Typed,
     Times("a", 25), Times("a", 24), true, nullptr},
    {"UserBaseKanjiOnJapanese", kType0, 1, kSampleItem, kSampleUser, Entry::Typed,
     "\xE5\xB1\xB1\xE7\x94\xB0", "\xE5\xB1\xB1\xE7\x94\xB0", false, nullptr},
    {"UserBaseKanjiRefusedOnRoman", kType0, 0, kSampleItem, kSampleUser, Entry::Typed, "ab" + kYama,
     "ab", true, nullptr},
    {"UserBaseThirteenKanjiPasteRefused", kType0, 1, kSampleItem, kSampleUser, Entry::Pasted,
     Times(kYama, 13), "", true, "Enter a user name."},
    {"UserYenCountsOneOnJapaneseProducts", kType0, 1, kSampleItem, kSampleUser, Entry::Pasted,
     Times(kYen, 24), Times(kYen, 24), false, nullptr},
    {"UserThreeSpacesFailOnOK", kType0, 1, kSampleItem, kSampleUser, Entry::Typed, "   ", "   ",
     false,
     "The user name can have up to 24 characters (12 full-width) and cannot be only spaces."},
    {"UserThreeSpacesPassWithDefault04", kDefault04, 1, kSampleItem, kSampleUser, Entry::Typed,
     "   ", "   ", false, nullptr},
    {"UserEmptyFailsWithTheEmptyEntryMessage", kType0, 1, kSampleItem, kSampleUser, Entry::Typed,
     "", "", false, "Enter a user name."},
    {"UserType2EmptyMessage", kType2, 1, kSampleItem, kSampleUser, Entry::Typed, "", "", false,
     "Enter a user name of up to 8 characters."},
    {"UserType2HalfWidthKatakanaAccepted", kType2, 1, kSampleItem, kSampleUser, Entry::Typed, kKana,
     kKana.substr(0, 24), true, nullptr},
    {"UserType2FullWidthKatakanaRefused", kType2, 1, kSampleItem, kSampleUser, Entry::Typed,
     "a\xE3\x82\xA2", "a", true, nullptr},
    {"UserType2KatakanaRefusedOnRoman", kType2, 0, kSampleItem, kSampleUser, Entry::Typed,
     "a\xEF\xBD\xB1", "a", true, nullptr},
    {"UserVermollLatin1EightCharacters", kVermoll, 0, kSampleItem, kSampleUser, Entry::Typed,
     "M\xC3\xBCller-Lu", "M\xC3\xBCller-L", true, nullptr},
    {"UserVermollKanjiRefused", kVermoll, 1, kSampleItem, kSampleUser, Entry::Typed, "a" + kYama,
     "a", true, nullptr},
    // Document name (enter-name mode is the default of product types 2 and 4).
    {"DocumentType2IgnoresTheEncoding", kType2, 0, kSampleItem, kSampleDocName, Entry::Typed,
     "\xEF\xBD\xB1"
     "bc",
     "\xEF\xBD\xB1"
     "bc",
     false, nullptr},
    {"DocumentType2ThirteenthCharacterRefused", kType2, 1, kSampleItem, kSampleDocName,
     Entry::Typed, "abcdefghijklm", "abcdefghijkl", true, nullptr},
    {"DocumentType2AllSpacesFailOnOK", kType2, 1, kSampleItem, kSampleDocName, Entry::Typed, "  ",
     "  ", false,
     "The document name can have up to 12 letters, digits, symbols or half-width katakana and "
     "cannot be only spaces."},
    {"DocumentVermollAllSpacesFailOnOK", kVermoll, 0, kSampleItem, kSampleDocName, Entry::Typed,
     " ", " ", false,
     "The document name can have up to 32 Latin characters and cannot be only spaces."},
    // Passcode.
    {"PasscodeThreeDigitsBelowTheMinimum", kType0, 0, kSecureItem, kSecurePasscode, Entry::Typed,
     "123", "123", false, "Enter 4 to 12 digits."},
    {"PasscodeFourDigitsPass", kType0, 0, kSecureItem, kSecurePasscode, Entry::Typed, "1234",
     "1234", false, nullptr},
    {"PasscodeThirteenthDigitRefused", kType0, 0, kSecureItem, kSecurePasscode, Entry::Typed,
     "1234567890123", "123456789012", true, nullptr},
    {"PasscodeLettersRefused", kType0, 0, kSecureItem, kSecurePasscode, Entry::Typed, "12a", "12",
     true, "Enter 4 to 12 digits."},
    {"PasscodeMinimumNoneKeepsOne", kType3, 0, kSecureItem, kSecurePasscode, Entry::Typed, "", "",
     false, "Enter 1 to 12 digits."},
    {"PasscodeVermollAttributeGivesSix", kVermoll, 0, kSecureItem, kSecurePasscode, Entry::Typed,
     "12345", "12345", false, "Enter 6 to 12 digits."},
    {"PasscodeVermollZeroStillNeedsOne", kVermollZero, 0, kSecureItem, kSecurePasscode,
     Entry::Typed, "", "", false, "Enter 1 to 12 digits."},
    // Mailbox.
    {"MailBoxZeroFails", kType0, 0, kMailBoxItem, kMailBoxNumber, Entry::Typed, "0", "0", false,
     "Enter a mailbox number from 1 to 100."},
    {"MailBoxHighestPasses", kType0, 0, kMailBoxItem, kMailBoxNumber, Entry::Typed, "100", "100",
     false, nullptr},
    {"MailBoxAboveHighestFails", kType0, 0, kMailBoxItem, kMailBoxNumber, Entry::Typed, "101",
     "101", false, "Enter a mailbox number from 1 to 100."},
    {"MailBoxFourthDigitRefused", kType3, 0, kMailBoxItem, kMailBoxNumber, Entry::Typed, "1000",
     "100", true, nullptr},
    {"MailBoxGarbledAttributeRefusesEveryNumber", kMailBoxGarbled, 0, kMailBoxItem, kMailBoxNumber,
     Entry::Typed, "1", "1", false, "Enter a mailbox number from 1 to 0."},
    {"MailBoxPassword21stDigitRefused", kType0, 0, kMailBoxItem, kMailBoxPassword, Entry::Pasted,
     "123456789012345678901", "", true, nullptr},
};

// Runs the shared fixture once for each row of kFieldCases.
class FieldEntry : public PrintTypeSheets, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldEntry, TypingAndOK) {
    const FieldCase &c = GetParam();
    // Set before the dialog opens, so that the pane and its sheets see the row's encoding from the
    // start.
    platform::setApplicationTextEncoding(c.encoding);
    ASSERT_NE(Open(c.lines), nullptr);
    // The other required fields hold valid values.
    const std::vector<std::pair<int, const char *>> others = {{kSampleUser, "Taro"},
                                                              {kSecureUser, "Taro"},
                                                              {kSecurePasscode, "123456"},
                                                              {kMailBoxNumber, "7"}};
    // Whatever is neither the secure nor the sample sheet counts as the mailbox sheet here and
    // below. Rows for another sheet, such as delayed printing, would need their own branch in both
    // choices.
    const int okTag = c.item == kSecureItem   ? kSecureOK
                      : c.item == kSampleItem ? kSampleOK
                                              : kMailBoxOK;
    const int cancelTag = c.item == kSecureItem   ? kSecureCancel
                          : c.item == kSampleItem ? kSampleCancel
                                                  : kMailBoxCancel;
    // Filled by the step while the sheet runs and compared after Choose has returned.
    bool refused = false, stillOpen = false;
    std::string shown;
    const bool alertExpected = c.message != nullptr;
    Choose(
        c.item,
        [&] {
            // The list covers the sheets together; tags that the open sheet lacks yield nullptr
            // and are skipped, as is the field under test. The values suit each product in the
            // table: six digits satisfy a minimum of 4 as well as 6, and mailbox 7 lies below the
            // highest number.
            for (const auto &[tag, text] : others)
                if (tag != c.tag && InSheet<ui::TextField>(tag) != nullptr)
                    Paste(tag, text);
            // Enter-name mode, so the document name field takes typing.
            for (const int list : {1014, 1024, 1044}) {
                // The document name lists of the sample, secure and mailbox sheets; item 1 is the
                // entered name. Leaving that name empty does not stop OK, otherwise the user name
                // rows without a message could not pass.
                if (auto *mode = InSheet<ui::PopUpButton>(list)) {
                    EXPECT_TRUE(mode->userSelectItem(1));
                }
            }
            auto *field = InSheet<ui::TextField>(c.tag);
            ASSERT_NE(field, nullptr);
            // Taken just before the entry, so beeps from filling in the other fields are not
            // counted.
            const int beeps = toolkit_.beepCount();
            const bool accepted =
                c.entry == Entry::Typed ? field->typeText(c.text) : field->replaceText(c.text);
            // A refusal counts only if it also beeped; a silent one leaves this false and fails
            // against the row.
            refused = !accepted && toolkit_.beepCount() > beeps;
            if (!accepted) {
                // The same text is expected for every refusal, also when the character and not the
                // length is the reason, as with the letter in "12a".
                EXPECT_EQ(field->lastEditError(), "String too long.");
            }
            // Copied before OK, because a successful OK closes the sheet that holds the field.
            // After that the field is used only if the sheet is still open.
            shown = std::string(field->text());
            Click(okTag);
            stillOpen = toolkit_.modalWindow() != nullptr;
            if (stillOpen) {
                // When OK fails, the sheet stays up and puts the focus on the offending field.
                // Cancel then has to end the modal run, or Choose would not return.
                EXPECT_TRUE(field->hasFocus());
                Click(cancelTag);
            }
        },
        alertExpected ? 1 : 0);
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(stillOpen, alertExpected);
    // Guards the look at the last alert's style, since there may be no alert at all in the other
    // rows.
    if (alertExpected) {
        EXPECT_EQ(LastAlert(), c.message);
        EXPECT_EQ(toolkit_.alerts().back().alert.style, ui::AlertStyle::Informational);
    }
}

INSTANTIATE_TEST_SUITE_P(PrintTypeFields, FieldEntry, ::testing::ValuesIn(kFieldCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Sheets ----------------------------------------------------------------------------------

TEST_F(PrintTypeSheets, CancelAfterAnOKKeepsTheTypeAndTheConfirmedValues) {
    ASSERT_NE(Open(kType0), nullptr);
    Choose(kSecureItem, [&] {
        Paste(kSecureUser, "Taro");
        Paste(kSecurePasscode, "2468");
        Click(kSecureOK);
        // OK ends the modal state at once, while the step is still running. FieldEntry relies on
        // this to tell a passed OK from a failed one.
        EXPECT_EQ(toolkit_.modalWindow(), nullptr);
    });
    EXPECT_EQ(List()->selectedIndex(), kSecureItem);
    auto *setup = WidgetWithTag<ui::Button>(pane_->panelView(), kSetup);
    ASSERT_TRUE(setup->isEnabled());
    // Typing dropped by Cancel is neither kept nor shown the next time.
    toolkit_.enqueue("cancel", [&] {
        EXPECT_EQ(InSheet<ui::TextField>(kSecureUser)->text(), "Taro");
        Paste(kSecureUser, "Jiro");
        // One digit is below the minimum of 4, but Cancel must close without judging it: no alert
        // answer is queued.
        Paste(kSecurePasscode, "1");
        Click(kSecureCancel);
    });
    EXPECT_TRUE(setup->click());
    EXPECT_EQ(List()->selectedIndex(), kSecureItem);
    toolkit_.enqueue("look", [&] {
        EXPECT_EQ(InSheet<ui::TextField>(kSecureUser)->text(), "Taro");
        EXPECT_EQ(InSheet<ui::TextField>(kSecurePasscode)->text(), "2468");
        Click(kSecureCancel);
    });
    EXPECT_TRUE(setup->click());
    ASSERT_TRUE(pane_->shouldPrint());
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeTicketKey"), "2");
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeUserNameTicketKey"), "Taro");
    EXPECT_EQ(Ticket(*dialog_, "PrintTypePasswordTicketKey"), "2468");
    // The confirmed, the cancelled and the inspected sheet. A fourth run would mean that
    // shouldPrint had shown the passcode notice despite the valid passcode.
    EXPECT_EQ(toolkit_.modalRuns().size(), 3u);
}

TEST_F(PrintTypeSheets, DelayedCancelAfterAnOKKeepsDelayedPrinting) {
    ASSERT_NE(Open(kType0), nullptr);
    Choose(kDelayedItem, [&] { Click(kDelayedOK); });
    EXPECT_EQ(List()->selectedIndex(), kDelayedItem);
    // The sheet is reopened after it was confirmed once, so its Cancel has to leave the delayed
    // type selected.
    toolkit_.enqueue("cancel", [&] { Click(kDelayedCancel); });
    EXPECT_TRUE(WidgetWithTag<ui::Button>(pane_->panelView(), kSetup)->click());
    EXPECT_EQ(List()->selectedIndex(), kDelayedItem);
}

TEST_F(PrintTypeSheets, RestoreShowsTheDefaultsAndCommitsNothing) {
    ASSERT_NE(Open(kType2), nullptr);
    Choose(kSampleItem, [&] {
        Paste(kSampleUser, "Taro");
        Click(kSampleOK);
    });
    toolkit_.enqueue("restore", [&] {
        auto *mode = InSheet<ui::PopUpButton>(1014);
        // The block's first value comes from the pane's read (automatic).
        EXPECT_EQ(mode->selectedIndex(), 0);
        // The Restore button of the sample sheet. It changes only what the sheet shows; the Cancel
        // below drops that again.
        Click(1019);
        EXPECT_EQ(InSheet<ui::TextField>(kSampleUser)->text(), "");
        // Product type 2 defaults to an entered name, and the name field follows.
        EXPECT_EQ(mode->selectedIndex(), 1);
        EXPECT_TRUE(InSheet<ui::TextField>(kSampleDocName)->isEnabled());
        Click(kSampleCancel);
    });
    EXPECT_TRUE(WidgetWithTag<ui::Button>(pane_->panelView(), kSetup)->click());
    EXPECT_EQ(List()->selectedIndex(), kSampleItem);
    ASSERT_TRUE(pane_->shouldPrint());
    // Still the values of the earlier OK: "Taro" and not the emptied field, and "1" for the
    // automatic name (item 0) and not the entered name that Restore displayed.
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeUserNameTicketKey"), "Taro");
    EXPECT_EQ(Ticket(*dialog_, "DocumentNameTypeTicketKey"), "1");
}

TEST_F(PrintTypeSheets, AutomaticDocumentNameDisablesTheNameFieldAndGreysItsLabel) {
    ASSERT_NE(Open(kType0), nullptr);
    Choose(kSecureItem, [&] {
        auto *mode = InSheet<ui::PopUpButton>(kSecureDocList);
        auto *name = InSheet<ui::TextField>(kSecureDocName);
        auto *label = InSheet<ui::Label>(kSecureDocNameLabel);
        ASSERT_TRUE(mode && name && label);
        EXPECT_EQ(mode->selectedIndex(), 0);
        // The name field and its label follow the list right away, in both directions and without
        // an OK.
        EXPECT_FALSE(name->isEnabled());
        EXPECT_EQ(label->textColor(), ui::TextColor::LightGray);
        EXPECT_TRUE(mode->userSelectItem(1));
        EXPECT_TRUE(name->isEnabled());
        EXPECT_EQ(label->textColor(), ui::TextColor::ControlText);
        EXPECT_TRUE(name->typeText("Minutes"));
        // Going back to the automatic name is allowed here because "Minutes" is a valid name; with
        // only spaces it is held back, as the next test shows.
        EXPECT_TRUE(mode->userSelectItem(0));
        EXPECT_FALSE(name->isEnabled());
        Click(kSecureCancel);
    });
}

TEST_F(PrintTypeSheets, AllSpacesInTheNameKeepTheEnteredNameMode) {
    ASSERT_NE(Open(kType0), nullptr);
    Choose(
        kSampleItem,
        [&] {
            auto *mode = InSheet<ui::PopUpButton>(1014);
            EXPECT_TRUE(mode->userSelectItem(1));
            EXPECT_TRUE(InSheet<ui::TextField>(kSampleDocName)->typeText("   "));
            // The name is judged before the mode may change.
            (void)mode->userSelectItem(0);
            EXPECT_EQ(mode->selectedIndex(), 1);
            Click(kSampleCancel);
        },
        1);
    // The attempt to change the mode raised the one alert that was answered. Cancel adds none,
    // although the spaces are still in the field.
    EXPECT_EQ(toolkit_.alerts().size(), 1u);
}

TEST_F(PrintTypeSheets, LoginNameIsTheDefaultUserOfDefault04Products) {
    // Set before the dialog opens, so the default is there when the sheet first shows the user
    // field.
    platform::setRealUserName("hanako");
    ASSERT_NE(Open(kDefault04), nullptr);
    Choose(kSecureItem, [&] {
        EXPECT_EQ(InSheet<ui::TextField>(kSecureUser)->text(), "hanako");
        // Only the passcode is entered; the user name reaches the ticket from the default alone.
        Paste(kSecurePasscode, "1234");
        Click(kSecureOK);
    });
    ASSERT_TRUE(pane_->shouldPrint());
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeUserNameTicketKey"), "hanako");
}

TEST_F(PrintTypeSheets, LoginNameOutsideTheFilterGivesUnknownUser) {
    // The tab makes the name unacceptable as a whole: it is replaced by a fixed name, not
    // shortened or stripped of the tab.
    platform::setRealUserName(std::string("ta\tro"));
    ASSERT_NE(Open(kDefault04), nullptr);
    Choose(kSecureItem, [&] {
        EXPECT_EQ(InSheet<ui::TextField>(kSecureUser)->text(), "UnknownUser");
        Click(kSecureCancel);
    });
}

// --- Passcode at print time ------------------------------------------------------------------

TEST_F(PrintTypeSheets, MissingPasscodeNoticeOKPrintsANormalJob) {
    ASSERT_TRUE(OpenRememberingSecure(kType0));
    // The step must be queued before shouldPrint, which shows the notice modally and waits for its
    // answer.
    toolkit_.enqueue("notice", [&] {
        ASSERT_NE(toolkit_.modalWindow(), nullptr);
        Click(kNoticeOK);
    });
    EXPECT_TRUE(pane_->shouldPrint());
    // "1" is a normal job: OK in the notice lets the job print but gives up secure printing.
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeTicketKey"), "1");
    // An empty queue proves that the notice really appeared and used up the step.
    EXPECT_EQ(toolkit_.pendingSteps(), 0u);
}

TEST_F(PrintTypeSheets, DroppedTypingIsNotWhatThePrintTimeCheckJudges) {
    ASSERT_NE(Open(kType0), nullptr);
    Choose(kSecureItem, [&] {
        Paste(kSecureUser, "Taro");
        Paste(kSecurePasscode, "1234");
        Click(kSecureOK);
    });
    // Dropped typing after the OK does not count: the committed passcode is printed.
    toolkit_.enqueue("cancel", [&] {
        // If the check looked at the dropped text, it would find an empty passcode and show the
        // notice; no step is queued to answer one.
        Paste(kSecurePasscode, "");
        Click(kSecureCancel);
    });
    EXPECT_TRUE(WidgetWithTag<ui::Button>(pane_->panelView(), kSetup)->click());
    EXPECT_TRUE(pane_->shouldPrint());
    EXPECT_EQ(Ticket(*dialog_, "PrintTypePasswordTicketKey"), "1234");

    // The OK and the Cancel of the sheet, and no notice at print time.
    EXPECT_TRUE(toolkit_.modalRuns().size() == 2u);
}

TEST_F(PrintTypeSheets, EmptyRememberedPasscodeNoticeCancelFocusesSetup) {
    ASSERT_TRUE(OpenRememberingSecure(kType0));
    // Here the pane is shown before printing, so that the setup button is there to take the focus
    // when the notice is cancelled.
    ASSERT_NE(pane_->panelView(), nullptr);
    toolkit_.enqueue("notice", [&] { Click(kNoticeCancel); });
    EXPECT_FALSE(pane_->shouldPrint());
    // Cancel stops the job before a print type is written to the ticket, while the list keeps
    // secure printing for the user to complete.
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeTicketKey"), "<absent>");
    auto *setup = WidgetWithTag<ui::Button>(pane_->panelView(), kSetup);
    EXPECT_EQ(toolkit_.focusedWidget(), setup);
    EXPECT_EQ(List()->selectedIndex(), kSecureItem);
}

// Without a minimum option the short remembered passcode is only pointed out: the job prints
// as secure printing.
struct AlertOnlyRow {
    const char *name;
    const char *lines;
    const char *alert;
    // Found by argument-dependent lookup, like the one for FieldCase, so failures show the row's
    // name.
    friend void PrintTo(const AlertOnlyRow &row, std::ostream *os) { *os << row.name; }
};

class ShortPasscodeAlertOnly : public PrintTypeSheets,
                               public ::testing::WithParamInterface<AlertOnlyRow> {};

TEST_P(ShortPasscodeAlertOnly, AndPrints) {
    ASSERT_TRUE(OpenRememberingSecure(GetParam().lines));
    // An alert answer is queued and no step, since this case is reported by a plain alert with no
    // choice to make.
    toolkit_.enqueueAlertAnswer(0);
    EXPECT_TRUE(pane_->shouldPrint());
    EXPECT_EQ(LastAlert(), GetParam().alert);
    EXPECT_EQ(Ticket(*dialog_, "PrintTypeTicketKey"), "2");
    // Tells the alert from the notice, which would be recorded as a modal run.
    EXPECT_TRUE(toolkit_.modalRuns().empty());
}

INSTANTIATE_TEST_SUITE_P(PrintTypeSheets, ShortPasscodeAlertOnly,
                         ::testing::Values(AlertOnlyRow{"WithoutTheMinimumOption", kNoMinimum,
                                                        "Enter 1 to 12 digits."},
                                           AlertOnlyRow{"VermollWithoutTheOption", kVermollNoOption,
                                                        "Enter 6 to 12 digits."}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Remembered values and summaries ---------------------------------------------------------

TEST_F(PrintTypeSheets, ValuesAndSummariesAcrossTwoOpenings) {
    platform::setSystemReleaseText("10.6.0");
    ASSERT_NE(Open(kType0), nullptr);
    Choose(kSecureItem, [&] {
        Paste(kSecureUser, "Taro");
        Paste(kSecurePasscode, "135790");
        EXPECT_TRUE(InSheet<ui::PopUpButton>(kSecureDocList)->userSelectItem(1));
        Paste(kSecureDocName, "Minutes");
        Click(kSecureOK);
    });
    // The first print is made with secure printing. The second, below, is made with delayed
    // printing, and the next opening must remember the values of both.
    ASSERT_TRUE(pane_->shouldPrint());
    Choose(kMailBoxItem, [&] {
        // The leading zeros are not kept: the second opening shows this as "7".
        Paste(kMailBoxNumber, "007");
        Paste(kMailBoxPassword, "4321");
        Click(kMailBoxOK);
    });
    Choose(kDelayedItem, [&] {
        auto *picker = InSheet<ui::DatePicker>(kDelayedTime);
        ASSERT_NE(picker, nullptr);
        // Only the time of day matters later; the summary gives 09:05:00 and no date.
        EXPECT_TRUE(picker->userSetDateTime({2024, 3, 7, 9, 5, 0}));
        Click(kDelayedOK);
    });
    ASSERT_TRUE(pane_->shouldPrint());
    // No digits in the clear in the preference files.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root_ / "prefs")) {
        std::stringstream text;
        // Reads each file whole as raw bytes, so the search does not depend on the preference
        // format.
        text << std::ifstream(entry.path()).rdbuf();
        EXPECT_EQ(text.str().find("135790"), std::string::npos) << entry.path();
        EXPECT_EQ(text.str().find("4321"), std::string::npos) << entry.path();
    }

    // A second dialog on the same PPD lines, standing for the user's next print. Its sheets can
    // know the values only from what was remembered.
    ASSERT_NE(Open(kType0), nullptr);
    // The type of the last print, not the first one chosen.
    EXPECT_EQ(List()->selectedIndex(), kDelayedItem);
    auto summary = pane_->summaryInfo();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->values["Start Time"], "09:05:00");
    // Entered in the secure sheet, yet listed while delayed printing is chosen: the document name
    // is common to the types, whereas the passcode row belongs to secure printing.
    EXPECT_EQ(summary->values["Document Name Entered"], "Minutes");
    // count looks without inserting, where operator[] on a map would create the missing row.
    EXPECT_EQ(summary->values.count("Passcode (4 to 12 digits)"), 0u);
    toolkit_.enqueue("secure", [&] {
        EXPECT_EQ(InSheet<ui::TextField>(kSecureUser)->text(), "Taro");
        EXPECT_EQ(InSheet<ui::TextField>(kSecurePasscode)->text(), "135790");
        Click(kSecureOK);
    });
    EXPECT_TRUE(List()->userSelectItem(kSecureItem));
    summary = pane_->summaryInfo();
    // The passcode is masked with one three-byte dot per digit, six for 135790. The row's label
    // carries the allowed length, so it depends on the product's minimum.
    EXPECT_EQ(summary->values["Passcode (4 to 12 digits)"],
              "\xEF\xBD\xA5\xEF\xBD\xA5\xEF\xBD\xA5\xEF\xBD\xA5\xEF\xBD\xA5\xEF\xBD\xA5");
    EXPECT_EQ(summary->values["User ID"], "Taro");
    // The summary is built anew for the type now chosen, so the delayed printing row is gone.
    EXPECT_EQ(summary->values.count("Start Time"), 0u);
    toolkit_.enqueue("mailbox", [&] {
        EXPECT_EQ(InSheet<ui::TextField>(kMailBoxNumber)->text(), "7");
        EXPECT_EQ(InSheet<ui::TextField>(kMailBoxPassword)->text(), "4321");
        Click(kMailBoxOK);
    });
    EXPECT_TRUE(List()->userSelectItem(kMailBoxItem));
}

TEST_F(PrintTypeSheets, GarbledRememberedValuesGiveTheDefaults) {
    // Each of these must give 0:00. "9:5" is among them: a time without two-digit parts is
    // dropped, not read as 09:05.
    for (const char *garbled : {"9:5", "", "99:99", "ab:cd", "0"}) {
        // Names the value in any failure of this round, as all rounds share the same checks.
        SCOPED_TRACE(garbled);
        dialog_ = OpenDialog(WritePPD("case", kType0));
        ASSERT_TRUE(dialog_);
        const std::string prefix = kTicketPrefix;
        // "4" is list item 3, delayed printing, which is why the setup button below opens the
        // delayed sheet.
        SetSetting(*dialog_, prefix + "PrintTypeReference", "4");
        SetSetting(*dialog_, prefix + "DelayPrintReference", garbled);
        SetSetting(*dialog_, prefix + "PrintTypeMBNReference", "abcd");
        // Passwords are stored in sealed form. Text that cannot be unsealed must leave the field
        // empty and not appear in it.
        SetSetting(*dialog_, prefix + "PrintTypeMBNPasswordReference", "not sealed");
        SetSetting(*dialog_, prefix + "PrintTypePasswordReference", "%%%");
        pane_ = AccountEnvironment::PrintTypePane(*dialog_);
        ASSERT_NE(pane_->panelView(), nullptr);
        toolkit_.enqueue("delayed", [&] {
            auto *picker = InSheet<ui::DatePicker>(kDelayedTime);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->dateTime().hour, 0);
            EXPECT_EQ(picker->dateTime().minute, 0);
            Click(kDelayedCancel);
        });
        EXPECT_TRUE(WidgetWithTag<ui::Button>(pane_->panelView(), kSetup)->click());
        toolkit_.enqueue("mailbox", [&] {
            EXPECT_EQ(InSheet<ui::TextField>(kMailBoxNumber)->text(), "");
            EXPECT_EQ(InSheet<ui::TextField>(kMailBoxPassword)->text(), "");
            // The number is empty, which OK would refuse, so the sheet is left with Cancel.
            Click(kMailBoxCancel);
        });
        EXPECT_TRUE(List()->userSelectItem(kMailBoxItem));
    }
}

} // namespace
} // namespace qz::account::test
