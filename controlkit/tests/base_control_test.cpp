// BaseControl through user actions on headless widgets: counted enabling and hiding, the
// event order, the ticket forms and both preference paths.
#include "base_control_test_panel.h"

#include <check_box.h>
#include <popup_control.h>

#include <identity.h>
#include <key_material.h>
#include <preferences.h>
#include <stored_form.h>
#include <system_version.h>

#include <gmock/gmock.h>

namespace qz::controlkit {
namespace {

using test::TestKeyMaterial;
using test::TestPanel;
using test::Widgets;

constexpr ControlID kBoxA = 101, kBoxB = 102, kTarget = 103, kList = 104, kText = 105;

// A text control for the ticket and preference paths: its value is the data block's text.
class TextProbe final : public BaseControl {
  public:
    // The access record carries the keys and value types under test, and the user text chooses the
    // preference scope. No constraints are passed, so this control affects no other.
    TextProbe(ui::Widget *control, const AccessInfo *access, std::string_view user = {}) {
        CreateControl(control);
        SetRecords(nullptr, access, user);
    }
    bool InitializeCtrl(const platform::Bundle *, ppd_file_t *) override {
        // The value lives in this block, so Set and Value may be called only after initialization;
        // both use the block pointer without a check.
        AllocateBlocks(kTextBlockSize);
        return true;
    }
    bool ConvertToTickectData(TextBuffer &out) override {
        out.assign(GetControlBlkPtr()->text());
        return true;
    }
    bool ConvertToPreferenceString(TextBuffer &out) override {
        out.assign(GetControlBlkPtr()->text());
        return true;
    }
    bool ConvertFromPreferenceString(std::string_view text) override {
        GetControlBlkPtr()->setText(text);
        return true;
    }
    // Lets a test switch the control to an empty ticket while its value stays in place.
    bool IsOutputNullToTicket() override { return nullTicket; }
    void Set(std::string_view text) { GetControlBlkPtr()->setText(text); }
    std::string Value() { return std::string(GetControlBlkPtr()->text()); }
    bool nullTicket = false;
};

// Records the order of the four constraint steps.
class StepRecorder final : public BaseControl {
  public:
    // Each override replaces its step completely, so the recorder only notes names and no
    // constraint list is applied.
    explicit StepRecorder(ui::Widget *control) { CreateControl(control); }
    int DoControlConstrain() override { return Note("disable"); }
    int DoControlHideConstrain() override { return Note("hide"); }
    int DoSelfUpdate() override { return Note("self-update"); }
    int DoControlUpdateConstrain() override { return Note("update"); }
    std::vector<std::string> steps;

  private:
    int Note(const char *step) {
        steps.push_back(step);
        return 0;
    }
};

constexpr CheckBoxIniData kBoxIni{0, 0, -1, nullptr};
constexpr ControlID kTargetOnly[] = {kTarget};
// Lists are indexed by the control's state: entry 0, for off, is empty, and entry 1, for on, names
// the target.
constexpr ControlList kDisableOnOn[] = {{}, kTargetOnly};
// The disable lists go in the first member of the record; kHidesTarget below fills the second one,
// for hiding.
constexpr ConstraintInfo kDisablesTargetWhenOn{kDisableOnOn, {}, {}, {}};

// Follows the target's disable count through clicks on two boxes that both disable it. The count
// goes 0, 1, 2, 1, 0, and the target is enabled again only at the last step.
TEST(BaseControlCounting, TargetOfTwoDisableListsComesBackOnlyAfterBothReleaseIt) {
    Widgets widgets;
    TestPanel panel;
    auto &boxA = widgets.Make<ui::CheckBox>(kBoxA);
    auto &boxB = widgets.Make<ui::CheckBox>(kBoxB);
    auto &target = widgets.Make<ui::CheckBox>(kTarget);
    panel.Add<CheckBox>(&boxA, &kBoxIni, &kDisablesTargetWhenOn, nullptr, "");
    panel.Add<CheckBox>(&boxB, &kBoxIni, &kDisablesTargetWhenOn, nullptr, "");
    BaseControl &t = panel.Add<CheckBox>(&target, &kBoxIni, nullptr, nullptr, "");
    // Initialization must come after all controls are added and before the first click, so that
    // the value blocks exist and the lists can find their target.
    panel.Initialize();
    ASSERT_TRUE(target.isEnabled());

    ASSERT_TRUE(boxA.click());
    EXPECT_FALSE(target.isEnabled());
    ASSERT_TRUE(boxB.click());
    EXPECT_EQ(t.GetDisableCount(), 2);
    ASSERT_TRUE(boxA.click()); // A off: B still holds it
    EXPECT_FALSE(target.isEnabled());
    EXPECT_EQ(t.GetDisableCount(), 1);
    ASSERT_TRUE(boxB.click());
    EXPECT_TRUE(target.isEnabled());
    EXPECT_EQ(t.GetDisableCount(), 0);

    // A surplus Enable goes below zero; the next Disable only brings it back to zero.
    t.Enable();
    // The count is not held at zero, so calls to Enable and Disable balance in whatever order they
    // come.
    EXPECT_EQ(t.GetDisableCount(), -1);
    // Box A is off at this point, so the click turns it on and takes the count from -1 to 0; the
    // target stays enabled.
    ASSERT_TRUE(boxA.click());
    EXPECT_EQ(t.GetDisableCount(), 0);
    EXPECT_TRUE(target.isEnabled());
    // Box B then raises the count from 0 to 1, and only a count above zero disables the target.
    ASSERT_TRUE(boxB.click());
    EXPECT_FALSE(target.isEnabled());

    // Both boxes are still on here, yet the reset clears the count without regard to who holds the
    // target.
    t.ResetStatus();
    EXPECT_EQ(t.GetDisableCount(), 0);
    EXPECT_TRUE(target.isEnabled());
}

constexpr const char *kThreeItems[] = {"One", "Two", "Three"};
constexpr PopupIniData kListIni{0, 1, -1, kThreeItems};
// Three entries for three items: the first leaves the target visible, the second and third both
// hide it.
constexpr ControlList kHideOnTwoAndThree[] = {{}, kTargetOnly, kTargetOnly};
constexpr ConstraintInfo kHidesTarget{{}, kHideOnTwoAndThree, {}, {}};

TEST(BaseControlCounting, HideListsHideBeforeTheyShowSoAMoveBetweenHidingItemsKeepsItHidden) {
    Widgets widgets;
    TestPanel panel;
    auto &list = widgets.Make<ui::PopUpButton>(kList);
    auto &target = widgets.Make<ui::CheckBox>(kTarget);
    panel.Add<PopupControl>(&list, &kListIni, &kHidesTarget, nullptr, "");
    BaseControl &t = panel.Add<CheckBox>(&target, &kBoxIni, nullptr, nullptr, "");
    panel.Initialize();
    ASSERT_EQ(list.itemCount(), 3);
    EXPECT_EQ(list.itemTitle(1), "Two"); // no bundle: the key itself is shown

    ASSERT_TRUE(list.userSelectItem(1));
    EXPECT_TRUE(target.isHidden());
    // Moving from the second item to the third adds the new hide before it releases the old one,
    // so the count goes 1, 2, 1. In the other order it would touch 0 and show the target for a
    // moment.
    ASSERT_TRUE(list.userSelectItem(2));
    EXPECT_TRUE(target.isHidden());
    EXPECT_EQ(t.GetHideCount(), 1);
    ASSERT_TRUE(list.userSelectItem(0));
    EXPECT_FALSE(target.isHidden());
    EXPECT_EQ(t.GetHideCount(), 0);

    // Bypassing the counts.
    t.PPDCtrlHide();
    EXPECT_TRUE(target.isHidden());
    // The PPD calls set visibility directly. The count stays 0 while the target is hidden, so it
    // cannot be used to tell what is on screen after such a call.
    EXPECT_EQ(t.GetHideCount(), 0);
    t.PPDCtrlShow();
    EXPECT_FALSE(target.isHidden());
}

TEST(BaseControlEvents, UserEventRunsUpdateSelfUpdateHideDisableInThisOrder) {
    Widgets widgets;
    TestPanel panel;
    auto &button = widgets.Make<ui::Button>(kBoxA);
    auto &recorder = panel.Add<StepRecorder>(&button);
    // Connects the widget to the control; without it the click would not reach the recorder.
    recorder.setTargetandAction();
    ASSERT_TRUE(button.click());
    recorder.SimulationUIEventHandler();
    // The first four entries come from the click and the last four from the simulated event, which
    // must run the same steps in the same order.
    EXPECT_THAT(recorder.steps, testing::ElementsAre("update", "self-update", "hide", "disable",
                                                     "update", "self-update", "hide", "disable"));
}

// Panels and the windows holding the widgets go in either order: a widget acted on after its
// control was destroyed calls nothing, and a control outlives its widget without touching it.
TEST(BaseControlEvents, ControlAndWidgetMayBeDestroyedInEitherOrder) {
    Widgets widgets;
    auto &button = widgets.Make<ui::Button>(kBoxA);
    auto recorder = std::make_unique<StepRecorder>(&button);
    recorder->setTargetandAction();
    ASSERT_TRUE(button.click());
    // Shows that the connection worked before the control goes, so that the silent click further
    // down means something.
    EXPECT_EQ(recorder->steps.size(), 4u);
    recorder.reset();
    EXPECT_TRUE(button.hasAction());
    EXPECT_TRUE(button.click()) << "the widget still works, its action does nothing";

    // The widgets are held on the heap here so that they can be destroyed ahead of the control
    // that uses them.
    auto box = std::make_unique<Widgets>();
    auto &lone = box->Make<ui::CheckBox>(kBoxB);
    auto check = std::make_unique<CheckBox>(&lone, &kBoxIni, nullptr, nullptr, "");
    // This check box belongs to no panel, so the test initializes and connects it by hand.
    check->InitializeCtrl(nullptr, nullptr);
    check->setTargetandAction();
    ASSERT_TRUE(lone.click());
    EXPECT_EQ(check->GetValueFromUIDataBlk()->number(), 1);
    box.reset();
    // There is nothing to compare after this line: the test passes if destroying the control does
    // not touch the widget that is already gone.
    check.reset();
}

TEST(BaseControlEvents, ListsSkipTagsThePanelDoesNotKnow) {
    Widgets widgets;
    TestPanel panel;
    auto &box = widgets.Make<ui::CheckBox>(kBoxA);
    // The unknown tag comes first on purpose: a walk that gave up at it would leave the target
    // enabled and fail the test.
    constexpr static ControlID kUnknownThenTarget[] = {999, kTarget};
    constexpr static ControlList kOn[] = {{}, kUnknownThenTarget};
    constexpr static ConstraintInfo kInfo{kOn, {}, {}, {}};
    auto &target = widgets.Make<ui::CheckBox>(kTarget);
    panel.Add<CheckBox>(&box, &kBoxIni, &kInfo, nullptr, "");
    panel.Add<CheckBox>(&target, &kBoxIni, nullptr, nullptr, "");
    panel.Initialize();
    ASSERT_TRUE(box.click());
    EXPECT_FALSE(target.isEnabled());
}

// --- Tickets ---------------------------------------------------------------------------------

constexpr const char *kTicketKey = "com.tamsolin.qd.jt.printsettings.pdf.jp.TestTicketKey";
// The third member is the ticket key and the fourth the preference key; the tests below look up
// values under these two.
constexpr AccessInfo kTextAccess{kValueTypeText, kValueTypeText, kTicketKey,
                                 "com.tamsolin.qd.jt.printsettings.pdf.jp.TestReference"};
// Both keys are null, so the record serves for the missing ticket key and, later, for the missing
// preference key.
constexpr AccessInfo kNoTicket{kValueTypeText, kValueTypeText, nullptr, nullptr};

struct TicketCase {
    const char *name;
    const char *value;
    const char *written;
    friend void PrintTo(const TicketCase &c, std::ostream *os) { *os << c.name; }
};

class PlainTicket : public testing::TestWithParam<TicketCase> {};

// A value with a comma, an apostrophe, a backslash or a leading slash is written as a slash and
// the decimal code of each byte; others are written unchanged. For "a,b" the bytes are 97, 44 and
// 98, giving "/97/44/98".
TEST_P(PlainTicket, WritesTheValueOrItsNumericForm) {
    Widgets widgets;
    platform::PrintSettings settings;
    TextProbe probe(&widgets.Make<ui::TextField>(kText), &kTextAccess);
    ASSERT_TRUE(probe.InitializeCtrl(nullptr, nullptr));
    probe.Set(GetParam().value);
    ASSERT_TRUE(probe.SetValueToTicket(&settings, true));
    ASSERT_NE(settings.text(kTicketKey), nullptr);
    EXPECT_EQ(*settings.text(kTicketKey), GetParam().written);
    // The second argument of SetValueToTicket was true, and it comes back as the lock on the key.
    EXPECT_TRUE(settings.isLocked(kTicketKey));
}

// A slash inside the text does not trigger the numeric form, but one at the start does, since it
// would look like that form. The last case shows that bytes are counted and not characters: the
// accented letter takes two numbers, 195 and 169.
INSTANTIATE_TEST_SUITE_P(
    Values, PlainTicket,
    testing::Values(
        TicketCase{"Plain", "abc", "abc"}, TicketCase{"Commas", "1,3,5", "/49/44/51/44/53"},
        TicketCase{"LeadingSlash", "/x", "/47/120"}, TicketCase{"Comma", "a,b", "/97/44/98"},
        TicketCase{"Apostrophe", "it's", "/105/116/39/115"},
        TicketCase{"Backslash", "a\\b", "/97/92/98"}, TicketCase{"InnerSlash", "a/b", "a/b"},
        TicketCase{"Empty", "", ""}, TicketCase{"MultiByteAndComma", "\xC3\xA9,", "/195/169/44"}),
    [](const auto &info) { return std::string(info.param.name); });

// The empty ticket takes precedence over the numeric form: the value "a,b" would otherwise be
// written as "/97/44/98".
TEST(Ticket, EmptyTicketControlWritesNothingButTheKeyEvenWithAComma) {
    Widgets widgets;
    platform::PrintSettings settings;
    TextProbe probe(&widgets.Make<ui::TextField>(kText), &kTextAccess);
    ASSERT_TRUE(probe.InitializeCtrl(nullptr, nullptr));
    probe.Set("a,b");
    probe.nullTicket = true;
    ASSERT_TRUE(probe.SetValueToTicket(&settings, false));
    // The key must be present with an empty text, which is different from not being written.
    ASSERT_NE(settings.text(kTicketKey), nullptr);
    EXPECT_EQ(*settings.text(kTicketKey), "");
}

TEST(Ticket, ControlWithoutTicketKeyWritesNothingAndAnswersFalse) {
    Widgets widgets;
    platform::PrintSettings settings;
    TextProbe probe(&widgets.Make<ui::TextField>(kText), &kNoTicket);
    ASSERT_TRUE(probe.InitializeCtrl(nullptr, nullptr));
    probe.Set("abc");
    EXPECT_FALSE(probe.SetValueToTicket(&settings, false));
    EXPECT_FALSE(probe.SetValueToTicketWithEnc(&settings, false));
    // An answer of false must also mean that no entry was made, not even an empty one.
    EXPECT_EQ(settings.size(), 0u);
}

// Undoes the protected form independently of the control, so the tests can compare the sealed text
// with the original. Failures come back as marker texts, which then show up in the comparison's
// message.
std::string OpenSealed(std::string_view sealed) {
    const CredentialKeys *keys = ProcessCredentialKeys();
    if (keys == nullptr)
        return "<no keys>";
    // Decoded Base64 is never longer than its text, so the text's length is room enough.
    std::vector<std::uint8_t> cipher(sealed.size());
    const int n = SecBlobEnc_Base64_Decode(sealed, cipher);
    // The lower limit of 16 keeps a zero or negative decode result from turning into a huge size;
    // such a result is rejected just below, before the cipher is called.
    std::vector<std::uint8_t> plain(std::size_t(std::max(n, 16)));
    std::int32_t length = 0;
    if (n <= 0 || Decode_Storage({cipher.data(), std::size_t(n)}, keys->seed1, keys->seed2,
                                 keys->seed3, plain, length) != 0)
        return "<not sealed>";
    // The cipher reports the real length, which can be shorter than the buffer, so only that many
    // bytes are taken.
    return std::string(reinterpret_cast<const char *>(plain.data()), std::size_t(length));
}

TEST(Ticket, ProtectedFormOpensWithTheStorageCipherAndIsChosenByTheEncryptList) {
    TestKeyMaterial keys;
    Widgets widgets;
    platform::PrintSettings settings;
    auto &field = widgets.Make<ui::TextField>(kText);
    auto &other = widgets.Make<ui::TextField>(kText + 1);
    TextProbe probe(&field, &kTextAccess);
    ASSERT_TRUE(probe.InitializeCtrl(nullptr, nullptr));
    probe.Set("pass,word");

    // The list names widgets, not controls. The probe's own field stands second, so the whole list
    // has to be searched.
    ui::Widget *const withThis[] = {&other, &field};
    ASSERT_TRUE(probe.SetValueToTicket(&settings, false, withThis));
    const std::string sealed = *settings.text(kTicketKey);
    EXPECT_NE(sealed, "pass,word");
    EXPECT_EQ(OpenSealed(sealed), "pass,word");

    ui::Widget *const withoutThis[] = {&other};
    ASSERT_TRUE(probe.SetValueToTicket(&settings, false, withoutThis));
    // The same value falls back to the numeric form when its field is not listed; the comma, 44,
    // is what calls for it.
    EXPECT_EQ(*settings.text(kTicketKey), "/112/97/115/115/44/119/111/114/100");
    ASSERT_TRUE(probe.SetValueToTicket(&settings, false, {}));
    EXPECT_EQ(*settings.text(kTicketKey), "/112/97/115/115/44/119/111/114/100");

    // An empty value is written as an empty text even on the protected path, so it is not sealed.
    probe.Set("");
    ASSERT_TRUE(probe.SetValueToTicketWithEnc(&settings, false));
    EXPECT_EQ(*settings.text(kTicketKey), "");
}

TEST(Ticket, ProtectedFormWithoutKeyMaterialLogsTheFailureAndWritesNothing) {
    // The settings path leads nowhere, so no key material can be loaded from it.
    setenv("QZ_DRIVER_CONF", "/nonexistent/qz/qzdriver.conf", 1);
    std::vector<std::string> lines;
    SetControlLogSink([&](std::string_view line) { lines.emplace_back(line); });
    Widgets widgets;
    platform::PrintSettings settings;
    TextProbe probe(&widgets.Make<ui::TextField>(kText), &kTextAccess);
    ASSERT_TRUE(probe.InitializeCtrl(nullptr, nullptr));
    probe.Set("secret");
    // A failed sealing must not fall back to writing the password readably. The check is not
    // fatal, so the sink and the variable below are still reset when it fails.
    EXPECT_FALSE(probe.SetValueToTicketWithEnc(&settings, false));
    // The sink refers to the local lines, so it has to be removed before that vector goes out of
    // scope.
    SetControlLogSink({});
    unsetenv("QZ_DRIVER_CONF");
    EXPECT_EQ(settings.size(), 0u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "##Plugin debug## SetValueToTicketWithEnc encode fail: 99 ");
}

// --- Preferences -----------------------------------------------------------------------------

constexpr const char *kPasswordReference =
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAUserPasswordTextEditReference";
constexpr AccessInfo kPasswordAccess{kValueTypePassword, kValueTypePassword, nullptr,
                                     kPasswordReference};
constexpr const char *kPlainReference = "com.tamsolin.qd.jt.printsettings.pdf.jp.TestReference";

// Writer and reader share one access record but have separate blocks, so the reader can have got
// the text only through the settings. The key stands alone here, while the preference store puts
// the printer's name before it.
TEST(PreferenceInSettings, PlainValueStoredUnderTheKeyAloneAndReadBack) {
    Widgets widgets;
    platform::PrintSettings settings;
    TestPanel panel;
    panel.settings = &settings;
    auto &writer = panel.Add<TextProbe>(&widgets.Make<ui::TextField>(kText), &kTextAccess);
    auto &reader = panel.Add<TextProbe>(&widgets.Make<ui::TextField>(kText + 1), &kTextAccess);
    panel.Initialize();
    writer.Set("Tray 2");
    ASSERT_TRUE(writer.SetValueToPreferenceWithPrinterSettings());
    ASSERT_NE(settings.text(kPlainReference), nullptr);
    EXPECT_EQ(*settings.text(kPlainReference), "Tray 2");
    EXPECT_FALSE(settings.isLocked(kPlainReference));
    ASSERT_TRUE(reader.GetValueFromPreferenceWithPrinterSettings());
    EXPECT_EQ(reader.Value(), "Tray 2");
}

TEST(PreferenceInSettings, ProtectedKeyIsSealedAndOpenedAgain) {
    TestKeyMaterial keys;
    Widgets widgets;
    platform::PrintSettings settings;
    TestPanel panel;
    panel.settings = &settings;
    auto &writer = panel.Add<TextProbe>(&widgets.Make<ui::TextField>(kText), &kPasswordAccess);
    auto &reader = panel.Add<TextProbe>(&widgets.Make<ui::TextField>(kText + 1), &kPasswordAccess);
    panel.Initialize();
    // 255 characters test that a long password survives both directions although its stored text
    // is longer still.
    const std::string longest(255, 'p'); // its sealed form is longer than 255 bytes
    for (const std::string &password : {std::string("s3cret"), longest}) {
        writer.Set(password);
        ASSERT_TRUE(writer.SetValueToPreferenceWithPrinterSettings());
        const std::string stored = *settings.text(kPasswordReference);
        // Looking for the password anywhere in the stored text also catches a form that merely
        // adds something around it.
        EXPECT_EQ(stored.find(password), std::string::npos);
        EXPECT_EQ(OpenSealed(stored), password);
        ASSERT_TRUE(reader.GetValueFromPreferenceWithPrinterSettings());
        EXPECT_EQ(reader.Value(), password);
    }
}

TEST(PreferenceInSettings, UnreadableProtectedValuesFailWithoutTouchingTheValue) {
    TestKeyMaterial keys;
    Widgets widgets;
    platform::PrintSettings settings;
    TestPanel panel;
    panel.settings = &settings;
    auto &reader = panel.Add<TextProbe>(&widgets.Make<ui::TextField>(kText), &kPasswordAccess);
    panel.Initialize();
    reader.Set("kept");
    EXPECT_FALSE(reader.GetValueFromPreferenceWithPrinterSettings()); // no value
    // Three ways to be unreadable: an empty text, one that is not Base64, and well-formed Base64
    // that was not sealed from a password here.
    for (const char *stored : {"", "not base64!", "AAAAAAAAAAAAAAAAAAAAAA=="}) {
        settings.set(kPasswordReference, std::string(stored), false);
        EXPECT_FALSE(reader.GetValueFromPreferenceWithPrinterSettings()) << stored;
        // Checked after every attempt, so a read that clears or partly fills the block before it
        // fails is noticed.
        EXPECT_EQ(reader.Value(), "kept");
    }
}

class PreferenceStore : public testing::Test {
  protected:
    void SetUp() override {
        // The store is moved to a directory of this process, so the tests neither read nor change
        // real preferences.
        root_ = std::filesystem::temp_directory_path() /
                ("qz-controlkit-prefs-" + std::to_string(getpid()));
        std::filesystem::create_directories(root_);
        platform::setPreferenceRoot(root_);
        platform::setSystemReleaseText("10.8.0"); // 0x1068: the store is in use
        panel_.settings = &settings_;
        panel_.printer = "Office_C30";
    }
    // Root, release text and administrator group are process-wide and would otherwise carry over
    // into later tests.
    void TearDown() override {
        platform::setPreferenceRoot({});
        platform::setSystemReleaseText({});
        platform::setAdministratorGroup({});
        // With an error code the removal does not throw, so a leftover directory cannot end the
        // test program.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Members are destroyed from the last to the first: the panel goes before the settings it
    // points to and before the widgets of its controls.
    std::filesystem::path root_;
    Widgets widgets_;
    platform::PrintSettings settings_;
    TestPanel panel_;
};

TEST_F(PreferenceStore, ValueStoredPerPrinterForTheCurrentUserAndReadBack) {
    auto &writer = panel_.Add<TextProbe>(&widgets_.Make<ui::TextField>(kText), &kTextAccess,
                                         platform::kPreferencesCurrentUser);
    auto &reader = panel_.Add<TextProbe>(&widgets_.Make<ui::TextField>(kText + 1), &kTextAccess,
                                         platform::kPreferencesCurrentUser);
    panel_.Initialize();
    writer.Set("Tray 2");
    ASSERT_TRUE(writer.SetValueToPreference());
    // Reads the store directly under the printer's name followed by the key, with nothing between
    // them, so the key format is checked as well as the round trip.
    EXPECT_EQ(platform::copyPreference(platform::PreferenceScope::CurrentUser,
                                       std::string("Office_C30") + kPlainReference),
              "Tray 2");
    ASSERT_TRUE(reader.GetValueFromPreference());
    EXPECT_EQ(reader.Value(), "Tray 2");
}

TEST_F(PreferenceStore, AnyUserValueIsNotStoredWhenTheUserIsNoAdministrator) {
    platform::setAdministratorGroup("qz-no-such-admin-group");
    auto &writer = panel_.Add<TextProbe>(&widgets_.Make<ui::TextField>(kText), &kTextAccess,
                                         platform::kPreferencesAnyUser);
    panel_.Initialize();
    writer.Set("Tray 2");
    // Both paths answer true and store nothing (exit code: 1 for each path that stored).
    const auto store = [&] {
        // The result is a sum: 1 for the store, 2 for the settings, 3 for both. The 8 for a call
        // that answered false cannot be mistaken for one of these.
        int stored = 0;
        if (!writer.SetValueToPreference() || !writer.SetValueToPreferenceWithPrinterSettings())
            return 8;
        if (platform::copyPreference(platform::PreferenceScope::AnyUser,
                                     std::string("Office_C30") + kPlainReference))
            stored += 1;
        if (settings_.size() != 0)
            stored += 2;
        return stored;
    };
    // Root counts as an administrator whatever the group: as root, store as a user who is none.
    EXPECT_EQ(geteuid() == 0 ? test::RunAsUser("nobody", store) : store(), 0);
    // Looks at the store again from this process, since the lambda may have run as another user.
    EXPECT_FALSE(platform::copyPreference(platform::PreferenceScope::AnyUser,
                                          std::string("Office_C30") + kPlainReference));
}

// The release text is changed between two writes by the same control, so only the system version
// can explain the different outcome.
TEST_F(PreferenceStore, LaterSystemsNeitherStoreNorFindAnything) {
    auto &writer = panel_.Add<TextProbe>(&widgets_.Make<ui::TextField>(kText), &kTextAccess,
                                         platform::kPreferencesCurrentUser);
    panel_.Initialize();
    writer.Set("Tray 2");
    ASSERT_TRUE(writer.SetValueToPreference()); // 0x1068: stored
    platform::setSystemReleaseText("11.0.0");   // 0x1070
    writer.Set("Tray 3");
    // Skipping the store is not reported as an error, while the read that finds nothing answers
    // false.
    EXPECT_TRUE(writer.SetValueToPreference());
    EXPECT_FALSE(writer.GetValueFromPreference());
    // The failed read leaves the control at "Tray 3", and the store still holds "Tray 2", so the
    // second write did not reach it.
    EXPECT_EQ(writer.Value(), "Tray 3");
    EXPECT_EQ(platform::copyPreference(platform::PreferenceScope::CurrentUser,
                                       std::string("Office_C30") + kPlainReference),
              "Tray 2");
}

// The raw stored text is opened with OpenSealed and then read back through a second control, so
// both the stored form and the control's own way of opening it are covered.
TEST_F(PreferenceStore, ProtectedKeyNeverReachesTheFileInTheClear) {
    TestKeyMaterial keys;
    auto &writer = panel_.Add<TextProbe>(&widgets_.Make<ui::TextField>(kText), &kPasswordAccess,
                                         platform::kPreferencesCurrentUser);
    auto &reader = panel_.Add<TextProbe>(&widgets_.Make<ui::TextField>(kText + 1), &kPasswordAccess,
                                         platform::kPreferencesCurrentUser);
    panel_.Initialize();
    writer.Set("s3cret");
    ASSERT_TRUE(writer.SetValueToPreference());
    const auto stored = platform::copyPreference(platform::PreferenceScope::CurrentUser,
                                                 std::string("Office_C30") + kPasswordReference);
    ASSERT_TRUE(stored);
    EXPECT_EQ(OpenSealed(*stored), "s3cret");
    ASSERT_TRUE(reader.GetValueFromPreference());
    EXPECT_EQ(reader.Value(), "s3cret");
}

// Neither probe is initialized, so both lack a block. The first one still answers true, which
// shows that a missing key is noticed before a missing block.
TEST(Preference, WithoutKeySkippedWithoutBlockFailed) {
    Widgets widgets;
    TestPanel panel;
    TextProbe noKey(&widgets.Make<ui::TextField>(kText), &kNoTicket);
    // These probes are not added through the panel, so their link to it is set by hand.
    noKey.SetParenetPanel(&panel);
    EXPECT_TRUE(noKey.SetValueToPreferenceWithPrinterSettings());
    EXPECT_TRUE(noKey.GetValueFromPreference());
    TextProbe noBlock(&widgets.Make<ui::TextField>(kText + 1), &kTextAccess);
    noBlock.SetParenetPanel(&panel);
    EXPECT_FALSE(noBlock.SetValueToPreferenceWithPrinterSettings());
    EXPECT_FALSE(noBlock.GetValueFromPreferenceWithPrinterSettings());
}

} // namespace
} // namespace qz::controlkit
