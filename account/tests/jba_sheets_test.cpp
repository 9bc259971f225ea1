// The accounting sheets through the built bundle and the print dialog host: the details sheets
// and the print-time input sheet filled as a user would, what the job carries and what the real
// filter sends for it, validation, what is remembered and how passwords are kept.
#include "jba_fixture.h"

#include <base_control.h>
#include <base_control_services.h>
#include <identity.h>
#include <key_material.h>
#include <print_session.h>
#include <stored_form.h>

#include <unistd.h>

#include <functional>
#include <sstream>

namespace qz::account::test {
namespace {

namespace ui = platform::ui;

// These three are widgets of the pane itself, looked up with PaneWidget. The two groups below
// belong to the sheets and are looked up in whichever window is modal at that moment, so they make
// sense only inside a queued step.
constexpr int kDetailsButton = 1002, kModeList = 1001, kInfoList = 1007;
// Mode-1 details sheet (the default account mode); the mode-0 sheet is 1000 lower.
constexpr int kOK = 3001, kCancel = 3002, kRestore = 3003, kUseRadio = 3005, kSource = 3006,
              kUserID = 3007, kLogin = 3008, kPassword = 3009, kStorageID = 3013,
              kStoragePassword = 3014, kEnterRadio = 3017, kAccountID = 3018, kLastInput = 3020,
              kUserFormat = 3021, kAccountFormat = 3022, kDomain = 3024;
// Added to a mode-1 tag it gives the same widget of the mode-0 sheet: kOK 3001 becomes 2001,
// kSource 3006 becomes 2006.
constexpr int kAdmin = -1000;
// Input sheet.
constexpr int kInOK = 4001, kInCancel = 4002, kInAuth = 4004, kInUserID = 4006, kInPassword = 4008,
              kInStorage = 4009, kInStorageID = 4011, kInStoragePassword = 4013,
              kInMaskedStorageID = 4014, kInMaskedUserID = 4015, kInAccountID = 4017,
              kInDomain = 4021, kInMaskedDomain = 4022;

const std::string kPrefix = kTicketPrefix;
// The settings hold the prefixed names, so each lookup by short name has to pass through here; a
// bare name would simply be reported as missing.
std::string Key(std::string_view name) {
    return kPrefix + std::string(name);
}

// A storage password minimum of four digits.
const std::string kMinimum4 = "*OpenUI *QZMinDigitPasscode/Min: PickOne\n"
                              "*DefaultQZMinDigitPasscode: 4Digits\n"
                              "*QZMinDigitPasscode 4Digits/4: \"\"\n"
                              "*CloseUI: *QZMinDigitPasscode\n";

const std::string kVermollLines =
    "*QZDeviceModel: \"Vermoll\"\n*QZXAccountingSettings: \"Vermoll00-EU\"\n";

// The device form of a password: Base64 of its bytes XOR the test settings' key "ABCD".
std::string DeviceForm(std::string_view password) {
    // Worked example: "2468" is 32 34 36 38 in hex, and XOR with 41 42 43 44 gives 73 76 75 7C.
    // The first three bytes encode to "c3Z1", the single byte left over to "fA==", so the result
    // is "c3Z1fA==". An empty password gives an empty string, because neither loop runs.
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes(password);
    // The key repeats every four bytes. The modulus also keeps the index off the literal's
    // terminating zero, which would leave each fifth byte unchanged.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ "ABCD"[i % 4]);
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        // Bytes missing from the last group count as zero. The cast to an unsigned byte matters: a
        // char with its top bit set would otherwise be sign-extended and overwrite the bytes
        // already shifted into the group.
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? std::uint8_t(bytes[i + k]) : 0);
        // A group of n bytes yields n + 1 characters and the rest is '=': one byte gives two
        // characters and "==", two bytes give three and a single "=".
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

class JBASheets : public JBADialogEnvironment {
  protected:
    void SetUp() override {
        AdministratorEnvironment::SetUp();
        // The toolkit reports its own failures through this handler. ADD_FAILURE marks the test as
        // failed without leaving the running code, so the remaining steps still run and can close
        // their sheet.
        toolkit_.setFailureHandler(
            [](std::string_view description) { ADD_FAILURE() << description; });
    }
    void TearDown() override {
        // A step still queued here means that the sheet it was written for never opened. Its
        // expectations would then never have run and the test would pass without having checked
        // anything, so this has to be looked at before the base class tears the environment down.
        EXPECT_EQ(toolkit_.pendingSteps(), 0u);
        AdministratorEnvironment::TearDown();
    }

    // A missing key comes back as "<absent>", which keeps it apart from a key stored with empty
    // text. The tests depend on the difference: a refused field is stored as "", while a cancelled
    // print leaves no key at all.
    static std::string Ticket(host::PrintDialog &dialog, std::string_view name) {
        const std::string *value = dialog.host().printSettings()->text(Key(name));
        return value ? *value : "<absent>";
    }

    // Inside the sheet running modally.
    template <class T> T *Sheet(int tag) {
        // The lookup goes to the window that is modal now, so outside a step there is no sheet to
        // search. A missing widget is recorded as a failure and null is returned. Tests that
        // expect a widget to be missing therefore call WidgetWithTag themselves, since this helper
        // would fail them.
        T *widget = WidgetWithTag<T>(toolkit_.modalWindow(), tag);
        EXPECT_NE(widget, nullptr) << "no widget " << tag;
        return widget;
    }
    // Replaces the whole content instead of adding to it, and treats a refused text as a test
    // failure. Tests about refusal, focus or single keystrokes call replaceText or typeText on the
    // field directly and check the result.
    void Type(int tag, std::string_view text) {
        if (auto *field = Sheet<ui::TextField>(tag)) {
            EXPECT_TRUE(field->replaceText(text)) << tag << ": " << text;
        }
    }
    void Click(int tag) {
        if (auto *button = Sheet<ui::Button>(tag)) {
            EXPECT_TRUE(button->click()) << tag;
        }
    }
    // Runs `steps` in the details sheet the Detailed button opens.
    void InDetails(host::PrintDialog &dialog, std::function<void()> steps) {
        // The steps must be queued before the click, because the sheet runs modally inside click()
        // and takes them from the queue. They have finished when this method returns, which is why
        // the callers' lambdas can capture locals by reference. Each set of steps has to end with
        // a button that closes the sheet.
        toolkit_.enqueue("details sheet", std::move(steps));
        ASSERT_TRUE(PaneWidget<ui::Button>(dialog, kDetailsButton)->click());
    }
    // Prints; `steps` run in the input sheet (none: no sheet expected).
    bool Print(host::PrintDialog &dialog, std::function<void()> steps = {}) {
        // The expected number of modal runs is fixed before printing: one more than now with
        // steps, unchanged without. It is computed before the steps are moved away, since a
        // moved-from function no longer tells reliably whether it held anything. The comparison
        // afterwards catches both a sheet that should not appear and one that fails to.
        const std::size_t runs = toolkit_.modalRuns().size() + (steps ? 1 : 0);
        if (steps)
            toolkit_.enqueue("input sheet", std::move(steps));
        // False means the print was stopped, as after Cancel in the input sheet. It is returned
        // rather than asserted, so that the cancelling tests can expect it.
        const bool printed = Pane(dialog).shouldPrint();
        EXPECT_EQ(toolkit_.modalRuns().size(), runs);
        return printed;
    }
    // The alerts' informative texts since the last call.
    std::vector<std::string> TakeAlerts() {
        // The toolkit's list keeps growing, so alertsSeen_ marks how far earlier calls have read.
        // After two alerts with a call in between, each call returns one text. A test that skips a
        // call gets the older alerts together with the new ones.
        std::vector<std::string> texts;
        const auto alerts = toolkit_.alerts();
        for (std::size_t i = alertsSeen_; i < alerts.size(); ++i)
            texts.push_back(alerts[i].alert.informativeText);
        alertsSeen_ = alerts.size();
        return texts;
    }

    // The value of a job attribute line, or none when the stream lacks the line.
    static std::optional<std::string> Attribute(const std::string &stream, std::string_view name) {
        // For JOAU this searches for @PJL SET JOBATTR="@JOAU= and takes the first match. A line
        // with nothing after the equals sign gives an empty string, a missing line gives no value;
        // the owner rows expect the one in some places and the other elsewhere.
        const std::string head = "@PJL SET JOBATTR=\"@" + std::string(name) + "=";
        const std::size_t at = stream.find(head);
        if (at == std::string::npos)
            return std::nullopt;
        const std::size_t begin = at + head.size();
        // The value ends at a quote followed directly by a line feed, so a quote inside the value
        // does not cut it short. Should no such end exist, the count passed to substr is far too
        // large and the rest of the stream is returned.
        const std::size_t end = stream.find("\"\n", begin);
        return stream.substr(begin, end - begin);
    }

    std::size_t alertsSeen_ = 0;
};

// --- Owner selection through the filter ------------------------------------------------------

struct OwnerRow {
    const char *name;
    bool adminMode;  // the account mode list at index 0 (the administrator sheet)
    bool inputSheet; // *enter at print time*
    bool storage;    // the input sheet's storage radio
    bool loginName;  // the mode-1 sheet's source list left at "JBA Login Name"
    // Expected owner ("<login>" for the login name), password, domain, account, storage.
    const char *joau, *joep, *joad, *daid, *acid, *acep;
    // GoogleTest calls this to print a parameter. Without it a failing row would be shown as a
    // dump of the struct's bytes instead of its name.
    friend void PrintTo(const OwnerRow &c, std::ostream *os) { *os << c.name; }
};

class JBAOwnerSelection : public JBASheets, public ::testing::WithParamInterface<OwnerRow> {};

// Each row goes the whole way: details sheet, optional input sheet, print, filter, and then the
// attribute lines of the resulting stream. The values typed in different sheets differ, so that a
// wrong attribute also shows which sheet it was taken from.
TEST_P(JBAOwnerSelection, FilterSendsTheOwnerThePanesWrote) {
    const OwnerRow &row = GetParam();
    SetBeforeLion(row.adminMode);
    auto dialog = Open(AccountingLines("Default00-US", ""));
    ASSERT_TRUE(dialog);
    // Shifts the mode-1 tags to the sheet under test, so the same steps serve both modes.
    const int offset = row.adminMode ? kAdmin : 0;
    // In administrator mode the mode-1 sheet gets an identity of its own first (the filter
    // reads part of it in that mode as well).
    if (row.adminMode) {
        InDetails(*dialog, [&] {
            ASSERT_TRUE(Sheet<ui::PopUpButton>(kSource)->userSelectItem(row.loginName ? 0 : 1));
            // The user ID field is hidden while the login name is the source, so it is filled only
            // for the other choice. "carol" and "pw-user" differ on purpose from "alice" and
            // "secret1" below: the administrator row expects the owner "carol" together with the
            // password "secret1", which shows that the two come from different sheets.
            if (!row.loginName)
                Type(kUserID, "carol");
            Type(kPassword, "pw-user");
            Click(kOK);
        });
        // The switch has to wait until the mode-1 sheet is closed, because the same Detailed
        // button opens the sheet of whichever mode is selected. From here on it opens the one with
        // the tags in the 2000s.
        ASSERT_TRUE(PaneWidget<ui::PopUpButton>(*dialog, kModeList)->userSelectItem(0));
    }
    InDetails(*dialog, [&] {
        if (row.inputSheet) {
            ASSERT_TRUE(Sheet<ui::RadioButton>(kEnterRadio + offset)->click());
        } else {
            ASSERT_TRUE(
                Sheet<ui::PopUpButton>(kSource + offset)->userSelectItem(row.loginName ? 0 : 1));
            if (!row.loginName)
                Type(kUserID + offset, "alice");
            Type(kPassword + offset, "secret1");
            Type(kDomain + offset, "corp.example");
            Type(kAccountID + offset, "ACC42");
            Type(kStorageID + offset, "box7");
            Type(kStoragePassword + offset, "2468");
        }
        Click(kOK + offset);
    });
    // Stays empty for rows without an input sheet. Print takes an empty function as the statement
    // that no sheet may appear.
    std::function<void()> input;
    if (row.inputSheet)
        input = [&] {
            // The format boxes are left on in the details sheet, so the visible fields of the
            // input sheet are the masked copies and these are the ones to type into.
            if (row.storage) {
                ASSERT_TRUE(Sheet<ui::RadioButton>(kInStorage)->click());
                Type(kInMaskedStorageID, "box9");
                Type(kInStoragePassword, "1357");
            } else {
                Type(kInMaskedUserID, "bob");
                Type(kInPassword, "bobpass");
                Type(kInMaskedDomain, "dom.example");
                Type(4018, "ACC7");
            }
            Click(kInOK);
        };
    ASSERT_TRUE(Print(*dialog, input));
    const std::string stream = Filter(*dialog);

    const std::string login = platform::realUserName().value_or("UnknownUser");
    // Translates a row's shorthand. A null pointer means that the line must be missing from the
    // stream, an empty string that it must be there without a value. "<login>" stands for the
    // account name read above, and "dev:2468" for DeviceForm("2468"), which is "c3Z1fA==".
    const auto expect = [&](const char *name, const char *value) {
        const std::optional<std::string> got = Attribute(stream, name);
        if (value == nullptr) {
            EXPECT_FALSE(got) << name << "=" << got.value_or("");
            return;
        }
        std::string want = value;
        if (want == "<login>")
            want = login;
        else if (want.starts_with("dev:"))
            want = DeviceForm(want.substr(4));
        // The assertion leaves only this lambda, so the remaining attributes are still compared.
        // It also guards the dereference on the next line.
        ASSERT_TRUE(got) << name << " missing";
        EXPECT_EQ(*got, want) << name;
    };
    expect("JOAU", row.joau);
    expect("JOEP", row.joep);
    expect("JOAD", row.joad);
    expect("DAID", row.daid);
    expect("ACID", row.acid);
    expect("ACEP", row.acep);
}

// Read the last six columns as the expected attributes. The storage row, for example, wants
// "UnknownUser" as owner, an empty password, no domain line, an empty account, and "box9" with its
// password. The row names become part of the test names, so they must be unique and consist of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, JBAOwnerSelection,
    ::testing::Values(OwnerRow{"FixedDetailsLoginName", false, false, false, true, "<login>",
                               "dev:secret1", "corp.example", "ACC42", "box7", "dev:2468"},
                      OwnerRow{"FixedDetailsEnteredUserID", false, false, false, false, "alice",
                               "dev:secret1", "corp.example", "ACC42", "box7", "dev:2468"},
                      OwnerRow{"InputSheetAuthentication", false, true, false, true, "bob",
                               "dev:bobpass", "dom.example", "ACC7", nullptr, nullptr},
                      OwnerRow{"InputSheetStorage", false, true, true, true, "UnknownUser", "",
                               nullptr, "", "box9", "dev:1357"},
                      // Administrator mode: the owner comes from the mode-1 sheet's list, the rest
                      // from the administrator sheet.
                      OwnerRow{"AdministratorFixedDetails", true, false, false, false, "carol",
                               "dev:secret1", "corp.example", "ACC42", "box7", "dev:2468"},
                      // The filter reads *enter at print time* from the mode-1 sheet: the input
                      // sheet is shown but what it asks for does not reach the job.
                      OwnerRow{"AdministratorInputSheet", true, true, false, true, "<login>", "",
                               nullptr, "", nullptr, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Input sheet -----------------------------------------------------------------------------

class JBALastInput : public JBASheets, public ::testing::WithParamInterface<bool> {};

// The parameter is the state of the box that shows the last details again. Two prints from one
// dialog are needed, since the first has nothing to remember and looks the same either way.
TEST_P(JBALastInput, InputSheetShowsEmptyFieldsOrTheLastValuesAcrossTwoPrints) {
    const bool lastInput = GetParam();
    {
        auto dialog = Open(AccountingLines("Default00-US", ""));
        ASSERT_TRUE(dialog);
        InDetails(*dialog, [&] {
            ASSERT_TRUE(Sheet<ui::RadioButton>(kEnterRadio)->click());
            if (!lastInput) {
                // The box starts out on, so a click is needed only for the variant that wants it
                // off.
                ASSERT_TRUE(Sheet<ui::CheckBox>(kLastInput)->click());
            }
            // This box starts on as well; clicking it switches to the plain fields, which is why
            // the steps below use kInUserID and kInDomain instead of the masked tags.
            ASSERT_TRUE(Sheet<ui::CheckBox>(kUserFormat)->click()); // plain fields
            Click(kOK);
        });
        ASSERT_TRUE(Print(*dialog, [&] {
            EXPECT_EQ(Sheet<ui::TextField>(kInUserID)->text(), "");
            Type(kInUserID, "dave");
            Type(kInPassword, "davepass");
            Type(kInDomain, "d.example");
            Click(kInOK);
        }));
        // The job gets "dave" in both variants. The box decides what the next sheet shows, not
        // what is written for this print.
        EXPECT_EQ(Ticket(*dialog, "JBAInputUserIDTextEditTicket"), "dave");
        // The second sheet is the actual check: "dave" and "davepass" are filled in with the box
        // on, and both fields are empty with it off. Typing other values afterwards shows that the
        // remembered ones are replaced and not kept.
        ASSERT_TRUE(Print(*dialog, [&] {
            EXPECT_EQ(Sheet<ui::TextField>(kInUserID)->text(), lastInput ? "dave" : "");
            EXPECT_EQ(Sheet<ui::TextField>(kInPassword)->text(), lastInput ? "davepass" : "");
            Type(kInUserID, "erin");
            Type(kInPassword, "erinpass");
            Type(kInDomain, "e.example");
            Click(kInOK);
        }));
        EXPECT_EQ(Ticket(*dialog, "JBAInputUserIDTextEditTicket"), "erin");
    }
}

INSTANTIATE_TEST_SUITE_P(Box, JBALastInput, ::testing::Values(false, true),
                         [](const auto &info) { return std::string(info.param ? "On" : "Off"); });

TEST_F(JBASheets, FormatBoxShowsDotsAndTheTicketCarriesTheTypedText) {
    auto dialog = Open(AccountingLines("Default00-US", ""));
    ASSERT_TRUE(dialog);
    InDetails(*dialog, [&] {
        ASSERT_TRUE(Sheet<ui::RadioButton>(kEnterRadio)->click());
        EXPECT_EQ(Sheet<ui::CheckBox>(kUserFormat)->state(), 1);
        Click(kOK);
    });
    ASSERT_TRUE(Print(*dialog, [&] {
        // Each of these two values has a plain field and a masked copy under separate tags, and
        // just one of the pair is visible. The password has a single field, which is secure in any
        // case.
        for (int masked : {kInMaskedUserID, kInMaskedDomain}) {
            auto *field = Sheet<ui::TextField>(masked);
            EXPECT_FALSE(field->isHidden()) << masked;
            EXPECT_TRUE(field->isSecure()) << masked;
        }
        EXPECT_TRUE(Sheet<ui::TextField>(kInUserID)->isHidden());
        EXPECT_TRUE(Sheet<ui::TextField>(kInDomain)->isHidden());
        EXPECT_TRUE(Sheet<ui::TextField>(kInPassword)->isSecure());
        Type(kInMaskedUserID, "frank");
        Type(kInPassword, "frankpw");
        Type(kInMaskedDomain, "example.org");
        Click(kInOK);
    }));
    // The masked copies write to the same keys as the plain fields, and what arrives is the text
    // itself, not the dots.
    EXPECT_EQ(Ticket(*dialog, "JBAInputUserIDTextEditTicket"), "frank");
    EXPECT_EQ(Ticket(*dialog, "JBAInputDomainNameTextEditTicket"), "example.org");
}

TEST_F(JBASheets, CancelStopsThePrintAndWritesNothing) {
    auto dialog = Open(AccountingLines("Default00-US", ""));
    ASSERT_TRUE(dialog);
    InDetails(*dialog, [&] {
        ASSERT_TRUE(Sheet<ui::RadioButton>(kEnterRadio)->click());
        Click(kOK);
    });
    EXPECT_FALSE(Print(*dialog, [&] {
        Type(kInMaskedUserID, "gina");
        Click(kInCancel);
    }));
    EXPECT_EQ(Ticket(*dialog, "JBAInputUserIDTextEditTicket"), "<absent>");
    // This key belongs to the pane and not to the input sheet. Its absence shows that cancelling
    // stops the write as a whole and does not merely leave out the sheet's own values.
    EXPECT_EQ(Ticket(*dialog, "JBAManageTypeListTicketKey"), "<absent>");
}

// Case 8: the input sheet is never shown; case 9: the storage fields without the radios.
TEST_F(JBASheets, InputSheetFollowsTheCase) {
    {
        auto dialog = Open(AccountingLines("Default01-JP", "None"));
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(PaneWidget<ui::Button>(*dialog, kDetailsButton)->isEnabled());
        // Called without steps, so Print itself checks that no sheet was opened.
        ASSERT_TRUE(Print(*dialog));
        EXPECT_EQ(Ticket(*dialog, "JBAInfoSetListTicketKey"), "8");
    }
    auto dialog = Open(AccountingLines("Default01-JP", "UserID"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(PaneWidget<ui::PopUpButton>(*dialog, kInfoList)->userSelectItem(1)); // case 9
    InDetails(*dialog, [&] {
        // The identity fields are disabled in this case while the storage pair stays editable. The
        // choice to enter at print time is still available, as the next click shows.
        for (int tag : {kUserID, kPassword, kDomain, kAccountID})
            EXPECT_FALSE(Sheet<ui::Widget>(tag)->isEnabled()) << tag;
        for (int tag : {kStorageID, kStoragePassword})
            EXPECT_TRUE(Sheet<ui::Widget>(tag)->isEnabled()) << tag;
        ASSERT_TRUE(Sheet<ui::RadioButton>(kEnterRadio)->click());
        Click(kOK);
    });
    ASSERT_TRUE(Print(*dialog, [&] {
        // Both radios are hidden, as there is nothing to choose between, and the storage fields
        // are shown directly.
        EXPECT_TRUE(Sheet<ui::Widget>(kInAuth)->isHidden());
        EXPECT_TRUE(Sheet<ui::Widget>(kInStorage)->isHidden());
        EXPECT_FALSE(Sheet<ui::Widget>(kInMaskedStorageID)->isHidden());
        EXPECT_FALSE(Sheet<ui::Widget>(kInStoragePassword)->isHidden());
        EXPECT_TRUE(Sheet<ui::Widget>(kInMaskedUserID)->isHidden());
        Type(kInMaskedStorageID, "box1");
        Type(kInStoragePassword, "123456");
        Click(kInOK);
    }));
    // The storage choice is written as "1" although its radio was hidden and could not be clicked:
    // the case sets it, not the user.
    EXPECT_EQ(Ticket(*dialog, "JBAInputStrgRadioBtnTicketKey"), "1");
    EXPECT_EQ(Ticket(*dialog, "JBAInputStorageIDTextEditTicket"), "box1");
}

// --- Keyboard order --------------------------------------------------------------------------

struct KeyOrderRow {
    const char *name;
    const char *settings;
    // The starting radio is left out at the front and appears as the last entry, which proves that
    // the order is a closed ring.
    std::vector<int> fromStorageRadio; // the tags Tab visits, until it is back
    friend void PrintTo(const KeyOrderRow &row, std::ostream *os) { *os << row.name; }
};

class JBAInputKeyOrder : public JBASheets, public ::testing::WithParamInterface<KeyOrderRow> {};

TEST_P(JBAInputKeyOrder, RunsFromTheStorageRadioByProductType) {
    auto dialog = Open(AccountingLines(GetParam().settings, ""));
    ASSERT_TRUE(dialog);
    InDetails(*dialog, [&] {
        ASSERT_TRUE(Sheet<ui::RadioButton>(kEnterRadio)->click());
        Click(kOK);
    });
    EXPECT_FALSE(Print(*dialog, [&] {
        std::vector<int> tags;
        const ui::Widget *at = Sheet<ui::Widget>(kInStorage);
        // Twenty steps are more than the nine either row needs. The limit ends the walk if the
        // order runs in a ring that misses the radio; the list then differs from the expected one
        // and the test fails instead of hanging.
        for (int i = 0; at != nullptr && i < 20; ++i) {
            at = toolkit_.nextInTabOrder(*at);
            if (at == nullptr)
                break;
            tags.push_back(at->tag());
            if (at->tag() == kInStorage)
                break;
        }
        EXPECT_EQ(tags, GetParam().fromStorageRadio);
        // The order can be read without filling anything in. Cancel closes the sheet, and the
        // surrounding expectation of false follows from it.
        Click(kInCancel);
    }));
}

// The format boxes are on by default: the masked copies are the shown fields.
INSTANTIATE_TEST_SUITE_P(
    Types, JBAInputKeyOrder,
    ::testing::Values(KeyOrderRow{"UserFirst",
                                  "Default00-US",
                                  {kInMaskedUserID, kInPassword, kInMaskedDomain, 4018, kInOK,
                                   kInCancel, 4003, kInAuth, kInStorage}},
                      KeyOrderRow{"DomainFirstForType5",
                                  "Default03-US",
                                  {kInMaskedDomain, kInMaskedUserID, kInPassword, 4018, kInOK,
                                   kInCancel, 4003, kInAuth, kInStorage}}),
    [](const auto &info) { return std::string(info.param.name); });

// Switching *use these details* off takes the storage password's keyboard away; on again, the
// field is back with what was typed.
TEST_F(JBASheets, StoragePasswordFollowsTheUseDetailsRadio) {
    auto dialog = Open(AccountingLines("Default00-US", ""));
    ASSERT_TRUE(dialog);
    InDetails(*dialog, [&] {
        auto *storage = Sheet<ui::TextField>(kStoragePassword);
        // Uses typeText, because the keystrokes give the field the focus whose loss is checked
        // below; replaceText would set the content without that being asserted.
        ASSERT_TRUE(storage->typeText("97"));
        EXPECT_TRUE(storage->hasFocus());
        ASSERT_TRUE(Sheet<ui::RadioButton>(kEnterRadio)->click());
        EXPECT_FALSE(storage->isEnabled());
        EXPECT_FALSE(storage->hasFocus());
        // A disabled field must refuse the keystroke. If it did not, the text checked after
        // switching back would be "975" instead of "97".
        EXPECT_FALSE(storage->typeText("5"));
        ASSERT_TRUE(Sheet<ui::RadioButton>(kUseRadio)->click());
        EXPECT_TRUE(storage->isEnabled());
        EXPECT_EQ(storage->text(), "97");
        Click(kCancel);
    });
}

// --- Validation ------------------------------------------------------------------------------

// *enter at print time* disables the identity fields, which OK then leaves unchecked: the fields
// must pass before the choice is taken.
TEST_F(JBASheets, EnterAtPrintTimeChecksTheFieldsItDisables) {
    auto dialog = Open(AccountingLines("Default00-US", ""));
    ASSERT_TRUE(dialog);
    InDetails(*dialog, [&] {
        // Two characters are below the minimum of four, so the password cannot pass.
        Type(kPassword, "ab");
        // The answer has to be queued before the click, since the alert is shown and answered
        // while click() is still running.
        toolkit_.enqueueAlertAnswer(0);
        auto *enter = Sheet<ui::RadioButton>(kEnterRadio);
        ASSERT_TRUE(enter->click());
        EXPECT_EQ(TakeAlerts(), std::vector<std::string>{
                                    "The password must be 4 to 12 letters, digits or symbols."});
        // The refused choice must be undone on both radios and the field must stay editable, or
        // the user could no longer correct the password that was complained about.
        EXPECT_EQ(enter->state(), 0);
        EXPECT_EQ(Sheet<ui::RadioButton>(kUseRadio)->state(), 1);
        EXPECT_TRUE(Sheet<ui::TextField>(kPassword)->isEnabled());
        Type(kPassword, "abcd");
        // "abcd" has exactly the minimum length. Now the click is accepted without an alert and
        // the field is disabled.
        ASSERT_TRUE(enter->click());
        EXPECT_TRUE(TakeAlerts().empty());
        EXPECT_EQ(enter->state(), 1);
        EXPECT_FALSE(Sheet<ui::TextField>(kPassword)->isEnabled());
        Click(kOK);
    });
    InDetails(*dialog, [&] {
        EXPECT_EQ(Sheet<ui::RadioButton>(kEnterRadio)->state(), 1) << "committed";
        Click(kCancel);
    });
}

struct ValidationRow {
    const char *name;
    // The driver settings text given to Open. It selects the product type and any storage password
    // minimum, and so which rules apply to the field.
    std::string lines;
    int tag;
    std::string value;
    const char *alert; // nullptr: accepted
    friend void PrintTo(const ValidationRow &c, std::ostream *os) { *os << c.name; }
};

class JBAValidation : public JBASheets, public ::testing::WithParamInterface<ValidationRow> {};

TEST_P(JBAValidation, OKRefusesWithTheFieldsMessage) {
    const ValidationRow &row = GetParam();
    auto dialog = Open(row.lines);
    ASSERT_TRUE(dialog);
    const bool accepted = row.alert == nullptr;
    InDetails(*dialog, [&] {
        // The source has to be changed first: it makes the user ID field visible, and changing it
        // clears the password, which would wipe out a password typed earlier.
        ASSERT_TRUE(Sheet<ui::PopUpButton>(kSource)->userSelectItem(1));
        Type(row.tag, row.value);
        // An answer is queued only where an alert is expected, so none is left over in the
        // accepted rows.
        if (!accepted)
            toolkit_.enqueueAlertAnswer(0);
        Click(kOK);
        if (!accepted) {
            // Still open: nothing committed; Cancel closes.
            Click(kCancel);
        }
    });
    const std::vector<std::string> alerts = TakeAlerts();
    if (accepted) {
        // The message is evaluated only when the expectation fails. At that point the list is not
        // empty, so front() has an element to return.
        EXPECT_TRUE(alerts.empty()) << alerts.front();
    } else {
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], row.alert);
    }
    ASSERT_TRUE(Pane(*dialog).saveValuesAndReturnError());
    // Only the three identity fields are compared here. The password rows get an empty key and
    // skip the comparison, because their tickets hold sealed text rather than what was typed.
    const std::string key = row.tag == kUserID      ? "JBAUserIDTextEditTicket"
                            : row.tag == kDomain    ? "JBADomainNameTextEditTicket"
                            : row.tag == kStorageID ? "JBAStorageIDTextEditTicket"
                                                    : "";
    if (!key.empty()) {
        // A refused value leaves an empty string and not "<absent>": the pane saves the key in
        // either case, but with the value from before the sheet was opened.
        EXPECT_EQ(Ticket(*dialog, key), accepted ? row.value : "");
    }
}

// Strings at namespace scope in one file are built in the order they are defined, so kMinimum4 has
// to stay above this line. kBase is the variant with a storage password minimum; the other three
// have none and differ in product type.
const std::string kBase = AccountingLines("Default00-US", "", kMinimum4);
const std::string kNoMinimum = AccountingLines("Default00-US", "");
const std::string kType5 = AccountingLines("Default03-US", "");
const std::string kType1 = AccountingLines("Default01-JP", "");

// Wide characters count 2 in the device length: the formatter lets them through, OK does not.
std::string Wide(int count) {
    // Each repetition is one character of three UTF-8 bytes that counts as 2. Wide(31) therefore
    // measures 62 and fits the user ID's limit of 63, while Wide(32) measures 64 and does not,
    // although it has only 32 characters.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\xE5\xB1\xB1";
    return text;
}

const char *const kUserIDMessage =
    "The user ID must be 1 to 63 characters (a double-width character counts as 2).";

// The rows sit close to the limits or show one value under two sets of rules. Wide(5) is refused
// as a storage ID on kType1 and accepted on kNoMinimum, and a one-character password passes on
// kType5 while three characters fail on kNoMinimum. Text made of spaces alone is refused even
// though its length would fit.
INSTANTIATE_TEST_SUITE_P(
    Fields, JBAValidation,
    ::testing::Values(
        ValidationRow{"UserID32", kNoMinimum, kUserID, std::string(32, 'u'), nullptr},
        ValidationRow{"UserIDSpaces", kNoMinimum, kUserID, "   ", kUserIDMessage},
        ValidationRow{"UserIDWideTooLong", kNoMinimum, kUserID, Wide(32), kUserIDMessage},
        ValidationRow{"UserIDWideFits", kNoMinimum, kUserID, Wide(31), nullptr},
        ValidationRow{"PasswordShortBase", kNoMinimum, kPassword, "abc",
                      "The password must be 4 to 12 letters, digits or symbols."},
        ValidationRow{"PasswordShortType5", kType5, kPassword, "a", nullptr},
        ValidationRow{"PasswordLongType5", kType5, kPassword, std::string(120, 'p'), nullptr},
        ValidationRow{"DomainSpaces", kNoMinimum, kDomain, "  ",
                      "The domain name must be 1 to 64 letters, digits or symbols."},
        ValidationRow{"StorageID24", kNoMinimum, kStorageID, std::string(24, 's'), nullptr},
        ValidationRow{"StorageIDWideType1", kType1, kStorageID, Wide(5),
                      "The storage ID is too long or contains characters that cannot be used."},
        ValidationRow{"StorageIDWideBase", kNoMinimum, kStorageID, Wide(5), nullptr},
        ValidationRow{"StoragePasswordBelowMinimum", kBase, kStoragePassword, "123",
                      "Enter 4 to 12 digits."},
        ValidationRow{"StoragePasswordNoMinimum", kNoMinimum, kStoragePassword, "1", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(JBASheets, RefusedKeystrokesBeep) {
    auto dialog = Open(AccountingLines("Default00-US", "", kMinimum4));
    ASSERT_TRUE(dialog);
    InDetails(*dialog, [&] {
        auto *field = Sheet<ui::TextField>(kStoragePassword);
        // Taken as a starting value, so that only beeps caused by the keystrokes below are
        // counted.
        const int beeps = toolkit_.beepCount();
        // The digits are accepted one by one and the letter is refused, so the call reports
        // failure while "12" stays in the field.
        EXPECT_FALSE(field->typeText("12a"));
        EXPECT_EQ(field->text(), "12");
        EXPECT_EQ(field->lastEditError(), "String too long.");
        EXPECT_EQ(toolkit_.beepCount(), beeps + 1);
        // One character above the domain's limit of 64. Here the formatter refuses the text on
        // entry, so OK is never reached.
        EXPECT_FALSE(Sheet<ui::TextField>(kDomain)->replaceText(std::string(65, 'd')));
        Click(kCancel);
    });
}

TEST_F(JBASheets, LongUserIDAsksForConfirmation) {
    auto dialog = Open(AccountingLines("Default00-US", ""));
    ASSERT_TRUE(dialog);
    // 32 characters: no question.
    InDetails(*dialog, [&] {
        ASSERT_TRUE(Sheet<ui::PopUpButton>(kSource)->userSelectItem(1));
        Type(kUserID, std::string(32, 'a'));
        Click(kOK);
    });
    EXPECT_TRUE(TakeAlerts().empty());
    // 33: Cancel keeps the sheet open, OK goes on.
    InDetails(*dialog, [&] {
        // The source list need not be set again: the first sheet was closed with OK, and its
        // choice of an entered user ID is still in effect.
        Type(kUserID, std::string(33, 'b'));
        // Answer 1 is the alert's Cancel and answer 0 its OK. The first click on OK therefore
        // leaves the sheet open for the second one.
        toolkit_.enqueueAlertAnswer(1);
        Click(kOK);
        // Reading the alerts here also marks the first one as seen, so the list taken after the
        // sheet holds just the second.
        EXPECT_EQ(TakeAlerts().size(), 1u);
        toolkit_.enqueueAlertAnswer(0);
        Click(kOK);
    });
    const std::vector<std::string> alerts = TakeAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "The user ID has more than 32 characters. Some devices do not accept it. "
                         "Use it anyway?");
    ASSERT_TRUE(Pane(*dialog).saveValuesAndReturnError());
    EXPECT_EQ(Ticket(*dialog, "JBAUserIDTextEditTicket"), std::string(33, 'b'));
}

// The storage password's minimum must not block *enter at print time* or a case that disables
// the field: what the user cannot edit is not validated.
struct DisabledRow {
    const char *name;
    std::string lines;
    // When false, the field is already disabled by the case that the settings lead to, and nothing
    // can be typed into it.
    bool enterAtPrintTime;
    friend void PrintTo(const DisabledRow &c, std::ostream *os) { *os << c.name; }
};

class JBADisabledFields : public JBASheets, public ::testing::WithParamInterface<DisabledRow> {};

TEST_P(JBADisabledFields, AreNotValidated) {
    const DisabledRow &row = GetParam();
    auto dialog = Open(row.lines);
    ASSERT_TRUE(dialog);
    InDetails(*dialog, [&] {
        if (row.enterAtPrintTime) {
            // Typed while the field is still editable. Unlike the short user password in
            // EnterAtPrintTimeChecksTheFieldsItDisables, this value does not stop the radio from
            // being taken.
            Type(kStoragePassword, "12"); // below the minimum of 4
            ASSERT_TRUE(Sheet<ui::RadioButton>(kEnterRadio)->click());
        }
        EXPECT_FALSE(Sheet<ui::Widget>(kStoragePassword)->isEnabled());
        Click(kOK);
    });
    EXPECT_TRUE(TakeAlerts().empty());
    ASSERT_TRUE(Pane(*dialog).saveValuesAndReturnError());
    EXPECT_EQ(Ticket(*dialog, "JBAUserInputRadioBtnTicket"), row.enterAtPrintTime ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, JBADisabledFields,
    ::testing::Values(
        DisabledRow{"EnterAtPrintTime", AccountingLines("Default00-US", "", kMinimum4), true},
        // "UserID_AccountID" with "User ID Fixed Text": case 5, no storage fields.
        DisabledRow{"Case5", AccountingLines("Default00-US", "UserID_AccountID", kMinimum4),
                    false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(JBASheets, CancelAndRestoreCommitNothing) {
    auto dialog = Open(AccountingLines("Default00-US", ""));
    ASSERT_TRUE(dialog);
    InDetails(*dialog, [&] {
        ASSERT_TRUE(Sheet<ui::PopUpButton>(kSource)->userSelectItem(1));
        Type(kUserID, "kept");
        Click(kOK);
    });
    InDetails(*dialog, [&] {
        EXPECT_EQ(Sheet<ui::TextField>(kUserID)->text(), "kept");
        Type(kUserID, "dropped");
        // Restore resets the fields of the open sheet at once, but like typing it takes effect for
        // the pane only with OK. Cancel after it must bring "kept" back, which the third opening
        // checks.
        Click(kRestore);
        EXPECT_EQ(Sheet<ui::TextField>(kUserID)->text(), "");
        Click(kCancel);
    });
    InDetails(*dialog, [&] {
        EXPECT_EQ(Sheet<ui::TextField>(kUserID)->text(), "kept");
        Click(kCancel);
    });
}

// --- Source list, login name and summary -----------------------------------------------------

TEST_F(JBASheets, SourceListSwapsUserIDAndLoginAndClearsThePassword) {
    auto dialog = Open(AccountingLines("Default00-US", ""));
    ASSERT_TRUE(dialog);
    InDetails(*dialog, [&] {
        auto *login = Sheet<ui::TextField>(kLogin);
        EXPECT_TRUE(Sheet<ui::Widget>(kUserID)->isHidden());
        EXPECT_FALSE(login->isHidden());
        // The login name is shown for information and cannot be edited.
        EXPECT_FALSE(login->isEnabled());
        EXPECT_EQ(login->text(), platform::realUserName().value_or("UnknownUser"));
        // Typed under the login name so that there is something to lose. Changing the source means
        // another user, and a password entered for the previous one must not be carried over.
        Type(kPassword, "typed");
        ASSERT_TRUE(Sheet<ui::PopUpButton>(kSource)->userSelectItem(1));
        EXPECT_TRUE(login->isHidden());
        EXPECT_FALSE(Sheet<ui::Widget>(kUserID)->isHidden());
        EXPECT_EQ(Sheet<ui::TextField>(kPassword)->text(), "");
        Click(kCancel);
    });
}

TEST_F(JBASheets, LoginNameWritesUnknownUserForFixedAccount) {
    auto dialog = Open(AccountingLines("Default01-JP", "UserID"));
    ASSERT_TRUE(dialog);
    // The two info choices are saved one after the other from the same dialog. The first writes
    // the real login name; the second must overwrite it with the fixed text under the same key
    // instead of leaving the old name behind.
    ASSERT_TRUE(PaneWidget<ui::PopUpButton>(*dialog, kInfoList)->userSelectItem(0));
    ASSERT_TRUE(Pane(*dialog).saveValuesAndReturnError());
    EXPECT_EQ(Ticket(*dialog, "JBALoginTextEditTicket"),
              platform::realUserName().value_or("UnknownUser"));
    EXPECT_EQ(Ticket(*dialog, "JBAStoragePasswordTextEditTicket"), ""); // "User ID Fixed Text"
    ASSERT_TRUE(PaneWidget<ui::PopUpButton>(*dialog, kInfoList)->userSelectItem(1));
    ASSERT_TRUE(Pane(*dialog).saveValuesAndReturnError());
    EXPECT_EQ(Ticket(*dialog, "JBALoginTextEditTicket"), "UnknownUser");
}

TEST_F(JBASheets, SummaryShowsTheCurrentModesDetailsWithDottedPasswords) {
    auto dialog = Open(AccountingLines("Default00-US", ""));
    ASSERT_TRUE(dialog);
    InDetails(*dialog, [&] {
        ASSERT_TRUE(Sheet<ui::PopUpButton>(kSource)->userSelectItem(1));
        Type(kUserID, "henry");
        Type(kPassword, "abcd");
        Click(kOK);
    });
    auto summary = Pane(*dialog).summaryInfo();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->values.at("User ID"), "henry");
    // The bytes EF BD A5 are one half-width dot in UTF-8. Four of them stand for the four
    // characters of "abcd", so the summary reveals the length but not the text.
    EXPECT_EQ(summary->values.at("Password"), "\xEF\xBD\xA5\xEF\xBD\xA5\xEF\xBD\xA5\xEF\xBD\xA5");
    EXPECT_EQ(summary->values.at("Detailed User Settings"), "Use these user details");
    // This entry applies to entering details at print time, so it is left out while fixed details
    // are in use. The second half of the test checks the reverse, where the user ID disappears and
    // this entry appears.
    EXPECT_EQ(summary->values.count("Show the last details entered"), 0u);

    InDetails(*dialog, [&] {
        ASSERT_TRUE(Sheet<ui::RadioButton>(kEnterRadio)->click());
        Click(kOK);
    });
    // The summary has to be asked for again, since the one fetched earlier still describes the
    // state before the sheet was changed.
    summary = Pane(*dialog).summaryInfo();
    EXPECT_EQ(summary->values.count("User ID"), 0u);
    EXPECT_EQ(summary->values.at("Show the last details entered"), "On");
    EXPECT_EQ(summary->values.at("Detailed User Settings"), "Enter user details when printing");
}

// --- Standard user, passwords and Vermoll ----------------------------------------------------

TEST_F(JBASheets, StandardUserKeepsOnlyTheButtonsOfTheAdministratorSheet) {
    // The all-users choice an administrator stored before 10.7.
    SetBeforeLion(true);
    {
        // The administrator's dialog lives in its own block, so it is gone before the user
        // changes. Printing from it is what stores the mode choice that the standard user finds
        // below.
        auto dialog = Open(AccountingLines("Default00-US", ""));
        ASSERT_TRUE(PaneWidget<ui::PopUpButton>(*dialog, kModeList)->userSelectItem(0));
        ASSERT_TRUE(Print(*dialog));
    }
    SetAdministrator(false);
    auto dialog = Open(AccountingLines("Default00-US", ""));
    ASSERT_TRUE(dialog);
    // The stored choice still applies to the standard user. Without this check the steps could run
    // in the mode-1 sheet, where the shifted tags do not exist.
    ASSERT_EQ(PaneWidget<ui::PopUpButton>(*dialog, kModeList)->selectedIndex(), 0);
    InDetails(*dialog, [&] {
        for (int tag : {kOK, kCancel, 3004})
            EXPECT_TRUE(Sheet<ui::Widget>(tag + kAdmin)->isEnabled()) << tag;
        for (int tag : {kRestore, kUseRadio, kEnterRadio, kSource, kPassword, kLastInput})
            EXPECT_FALSE(Sheet<ui::Widget>(tag + kAdmin)->isEnabled()) << tag;
        // OK remains usable with the fields disabled and must close the sheet without an alert.
        Click(kOK + kAdmin);
    });
    EXPECT_TRUE(TakeAlerts().empty());
}

class JBAPasswords : public JBASheets, public ::testing::WithParamInterface<bool> {};

TEST_P(JBAPasswords, NeverInTheClearAndEveryProtectedKeyOpens) {
    const bool beforeLion = GetParam();
    SetBeforeLion(beforeLion);
    auto dialog = Open(AccountingLines("Default00-US", ""));
    ASSERT_TRUE(dialog);
    InDetails(*dialog, [&] {
        // The three passwords are unusual and differ from each other, so a match in the search
        // below can only be a leak, and the comparison of opened values notices two that were
        // swapped.
        Type(kPassword, "Zq9userpw");
        Type(kStoragePassword, "97531");
        // Taken after typing: the radio disables both password fields, yet their values are still
        // sealed and stored, as the checks with opens show.
        ASSERT_TRUE(Sheet<ui::RadioButton>(kEnterRadio)->click());
        Click(kOK);
    });
    ASSERT_TRUE(Print(*dialog, [&] {
        Type(kInPassword, "Zq9inputpw");
        Type(kInMaskedUserID, "ivan");
        Type(kInMaskedDomain, "i.example");
        Click(kInOK);
    }));
    const platform::PrintSettings &settings = *dialog->host().printSettings();
    const std::vector<std::string> secrets = {"Zq9userpw", "97531", "Zq9inputpw"};
    // Goes through the keys that are actually present instead of a list of known ones, so a
    // password written under a new key would be found too.
    for (const std::string &key : settings.keys())
        if (const std::string *value = settings.text(key)) {
            for (const std::string &secret : secrets)
                EXPECT_EQ(value->find(secret), std::string::npos) << key;
        }
    // With an error code the iterator becomes an end iterator when the directory does not exist,
    // and the loop is skipped. Without it the constructor would throw where no preference files
    // were written.
    std::error_code noPrefs;
    for (const auto &entry :
         std::filesystem::recursive_directory_iterator(root_ / "prefs", noPrefs)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string &secret : secrets)
            EXPECT_EQ(text.str().find(secret), std::string::npos) << entry.path();
    }
    // Opens the sealed text under a key and compares it with what was typed. The search above
    // would also be satisfied by a password that was never stored; this shows that it is there and
    // can be recovered.
    const auto opens = [&](std::string_view name, std::string_view want) {
        const std::string *sealed = settings.text(Key(name));
        ASSERT_NE(sealed, nullptr) << name;
        int error = 0;
        EXPECT_EQ(controlkit::detail::OpenText(*sealed, error).value_or("<none>"), want) << name;
    };
    opens("JBAUserPasswordTextEditTicket", "Zq9userpw");
    opens("JBAStoragePasswordTextEditTicket", "97531");
    opens("JBAInputUserPasswordTextEditTicket", "Zq9inputpw");
    // These further copies of the user and input passwords are checked only on the path through
    // the print settings.
    if (!beforeLion) {
        opens("JBAUserPasswordTextEditReference", "Zq9userpw");
        opens("JBAInputUserPasswordTextEditReference", "Zq9inputpw");
    }

    // A second dialog shows the stored password again.
    auto again = Open(AccountingLines("Default00-US", ""), beforeLion ? nullptr : &settings);
    // On the preference file path the second dialog gets no settings and has to find the password
    // in what was stored; on the other path it is handed the settings of the first job.
    InDetails(*again, [&] {
        EXPECT_EQ(Sheet<ui::TextField>(kPassword)->text(), "Zq9userpw");
        Click(kCancel);
    });
}

INSTANTIATE_TEST_SUITE_P(Paths, JBAPasswords, ::testing::Values(true, false), [](const auto &info) {
    return std::string(info.param ? "PreferenceFiles" : "PrintSettings");
});

// A stored password sealed with key material the process no longer has: the sheet opens with
// the field empty and the framework's log line, never the secret nor what the wrong key makes
// of it. The key settings are read again when their file changes.
struct StaleKeyRow {
    const char *name;
    bool beforeLion;
    const char *seed1; // of the new settings file; none: the file is missing
    // Checked directly against the cipher in the test, so that a row cannot silently stop covering
    // the situation it was written for.
    bool unpads;       // the user password still "opens" under the new seeds, to noise
    friend void PrintTo(const StaleKeyRow &row, std::ostream *os) { *os << row.name; }
};

class JBAStaleKeys : public JBASheets, public ::testing::WithParamInterface<StaleKeyRow> {};

TEST_P(JBAStaleKeys, StoredPasswordThatNoLongerOpensLeavesTheFieldEmpty) {
    const StaleKeyRow &row = GetParam();
    SetBeforeLion(row.beforeLion);
    auto dialog = Open(AccountingLines("Default00-US", ""));
    ASSERT_TRUE(dialog);
    InDetails(*dialog, [&] {
        ASSERT_TRUE(Sheet<ui::PopUpButton>(kSource)->userSelectItem(1));
        Type(kUserID, "olga");
        Type(kPassword, "Zq9userpw");
        Type(kStoragePassword, "97531");
        Click(kOK);
    });
    ASSERT_TRUE(Print(*dialog));
    // A copy, taken before the keys change. It holds the passwords sealed under the old seeds and
    // serves as input to the second dialog.
    const platform::PrintSettings settings = *dialog->host().printSettings();

    const std::filesystem::path other = root_ / "other.conf";
    // For the row without seeds nothing is written, so the variable set below names a file that
    // does not exist. Otherwise the temporary stream is closed at the end of the statement, so the
    // file is complete before anything can read it.
    if (row.seed1 != nullptr)
        std::ofstream(other)
            << "seed1 = " << row.seed1 << "\n"
            << "seed2 = 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n"
            << "seed3 = 00112233445566778899aabbccddeeff\nxspkey = ABCD\n";
    setenv("QZ_DRIVER_CONF", other.c_str(), 1);
    ::testing::internal::CaptureStderr();
    const std::string *sealedUser = settings.text(Key("JBAUserPasswordTextEditTicket"));
    ASSERT_NE(sealedUser, nullptr);
    // Without keys there is nothing to decode with, so this check is skipped and only the
    // behaviour of the dialog is tested.
    if (const CredentialKeys *keys = ProcessCredentialKeys()) {
        // Base64 text is longer than the bytes it stands for, so the length of the sealed text is
        // enough room for the decoded cipher and for the plain text.
        std::vector<std::uint8_t> cipher(sealedUser->size()), plain(sealedUser->size());
        const int n = SecBlobEnc_Base64_Decode(*sealedUser, cipher);
        std::int32_t length = 0;
        // A result of 0 means that the old cipher text opened under the new seeds. For the row
        // with unpads set this is noise with valid padding, so a successful decode alone does not
        // prove that the password is the right one.
        EXPECT_EQ(Decode_Storage({cipher.data(), std::size_t(n)}, keys->seed1, keys->seed2,
                                 keys->seed3, plain, length) == 0,
                  row.unpads);
    }
    auto again = Open(AccountingLines("Default00-US", ""), row.beforeLion ? nullptr : &settings);
    ASSERT_TRUE(again);
    // Printed straight away, the job carries no password rather than what the wrong key made of
    // the stored one.
    ASSERT_TRUE(Print(*again));
    // A missing key and a sealed empty text are both accepted. What must not appear is a value
    // that opens to something, be it the old password or noise.
    for (const char *key : {"JBAUserPasswordTextEditTicket", "JBAStoragePasswordTextEditTicket"}) {
        const std::string *sealed = again->host().printSettings()->text(Key(key));
        int error = 0;
        EXPECT_EQ(sealed ? controlkit::detail::OpenText(*sealed, error).value_or("") : "", "")
            << key;
    }
    // Opened only after the print, so the job above was made without the sheet having touched the
    // fields. The user ID is not sealed and survives the change of keys, which shows that the
    // stored details were read and only the passwords dropped.
    InDetails(*again, [&] {
        EXPECT_EQ(Sheet<ui::TextField>(kUserID)->text(), "olga");
        EXPECT_EQ(Sheet<ui::TextField>(kPassword)->text(), "");
        EXPECT_EQ(Sheet<ui::TextField>(kStoragePassword)->text(), "");
        Click(kCancel);
    });
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The capture began before the second dialog was opened, so it covers both the reading and the
    // print. The log line must be there, and neither password may be part of what was logged.
    EXPECT_NE(errors.find("##JBA debug## GetValueFromPreference encode fail: 99"),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("Zq9userpw"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("97531"), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, JBAStaleKeys,
    ::testing::Values(
        StaleKeyRow{"OtherSeedsInPreferenceFiles", true,
                    "1f1e1d1c1b1a191817161514131211100f0e0d0c0b0a09080706050403020100", false},
        StaleKeyRow{"OtherSeedsInPrintSettings", false,
                    "1f1e1d1c1b1a191817161514131211100f0e0d0c0b0a09080706050403020100", false},
        // With these seeds the user password's last block still ends in valid padding: the
        // cipher "opens" it to 15 bytes of noise.
        StaleKeyRow{"OtherSeedsThatStillUnpad", true,
                    "0000000000000000000000000000000000000000000000000000000000000200", true},
        StaleKeyRow{"NoSettingsFile", true, nullptr, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(JBASheets, VermollSheetsAreReducedAndThePasswordReachesTheJobSealed) {
    auto dialog = Open(kVermollLines);
    ASSERT_TRUE(dialog);
    InDetails(*dialog, [&] {
        // Looked up with WidgetWithTag because the reduced sheet must not contain these widgets at
        // all, not even hidden or disabled ones.
        for (int tag :
             {kStorageID, kStoragePassword, kAccountID, kLastInput, kUserFormat, kAccountFormat})
            EXPECT_EQ(WidgetWithTag<ui::Widget>(toolkit_.modalWindow(), tag), nullptr) << tag;
        ASSERT_TRUE(Sheet<ui::PopUpButton>(kSource)->userSelectItem(1));
        // Product type 3 with the flag: at most 32 characters, ASCII passwords.
        EXPECT_FALSE(Sheet<ui::TextField>(kUserID)->replaceText(std::string(33, 'v')));
        Type(kUserID, "vera");
        Type(kPassword, "vermoll1");
        ASSERT_TRUE(Sheet<ui::RadioButton>(kEnterRadio)->click());
        Click(kOK);
    });
    ASSERT_TRUE(Print(*dialog, [&] {
        for (int tag : {kInAuth, kInStorage, kInMaskedUserID, kInAccountID, kInStorageID,
                        kInMaskedStorageID, 4019})
            EXPECT_EQ(WidgetWithTag<ui::Widget>(toolkit_.modalWindow(), tag), nullptr) << tag;
        // The masked domain exists but is hidden, and the masked user ID is missing. The visible
        // fields here are the plain ones, so the steps type into those.
        EXPECT_TRUE(Sheet<ui::Widget>(kInMaskedDomain)->isHidden());
        Type(kInUserID, "vic");
        Type(kInPassword, "vicpass1");
        Type(kInDomain, "v.example");
        Click(kInOK);
    }));
    int error = 0;
    const std::string *sealed =
        dialog->host().printSettings()->text(Key("JBAInputUserPasswordTextEditTicket"));
    ASSERT_NE(sealed, nullptr);
    EXPECT_EQ(controlkit::detail::OpenText(*sealed, error).value_or(""), "vicpass1");
    const std::string stream = Filter(*dialog);
    EXPECT_EQ(Attribute(stream, "JOAU").value_or("<none>"), "vic");
    // The job carries the password from the input sheet in the device form, not the sealed text
    // from the ticket and not "vermoll1" from the details sheet: the filter opens the sealed value
    // and encodes it anew.
    EXPECT_EQ(Attribute(stream, "JOEP").value_or("<none>"), DeviceForm("vicpass1"));
}

} // namespace
} // namespace qz::account::test
