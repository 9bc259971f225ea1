// The demonstration pane and its whole life (build, presets, edits through the filter, a modal
// sheet whose refused value shows the alert and keeps the sheet open, OK commits, Cancel
// restores, tickets, preferences, summary), written once against a driver that acts as the user
// on one toolkit backend: the headless one here, the Qt one in the Qt backend's tests.
#pragma once

#include "base_button.h"
#include "base_control_services.h"
#include "base_print_panel.h"
#include "little_array.h"
#include "popup_win_in_panel.h"
#include "text_edit_ctrl.h"

#include <bundle.h>
#include <constraint_table.h>
#include <pde_interfaces.h>
#include <preferences.h>
#include <print_session.h>
#include <print_settings.h>
#include <system_version.h>
#include <ui_headless.h>

#include <gtest/gtest.h>

#include <cups/ppd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace qz::controlkit {
namespace {

// How a test acts as the user on one backend. User acts answer false when the widget cannot be
// reached (disabled, hidden) or, for text, when an edit was refused.
class PaneDriver {
  public:
    virtual ~PaneDriver() = default;
    virtual ui::Toolkit &toolkit() = 0;
    // Shows the pane's view as the dialog does.
    virtual void show(ui::View &view) = 0;
    virtual bool click(ui::Button &button) = 0;
    // Typed at the end of the field, one keystroke per character.
    virtual bool typeText(ui::TextField &field, std::string_view text) = 0;
    // Select all, then paste.
    virtual bool replaceText(ui::TextField &field, std::string_view text) = 0;
    virtual bool stepUp(ui::Stepper &stepper) = 0;
    virtual bool stepDown(ui::Stepper &stepper) = 0;
    // Steps run in order while a window runs modally; an answer presses a button of the alert
    // then shown. A script that does not fit the windows shown fails the test.
    virtual void enqueue(std::string_view label, std::function<void()> step) = 0;
    virtual void enqueueAlertAnswer(int button) = 0;
    [[nodiscard]] virtual std::size_t pendingSteps() const = 0;
    [[nodiscard]] virtual int beepCount() const = 0;
    // The alerts shown so far, as the user saw them.
    [[nodiscard]] virtual std::vector<ui::Alert> alerts() const = 0;
    // A picture of the widget as it is now, where the backend draws (the screenshots).
    virtual void picture(ui::Widget &, std::string_view /*name*/) {}
};

// The headless backend: the toolkit's own user calls and its modal script.
class HeadlessDriver final : public PaneDriver {
  public:
    ui::Toolkit &toolkit() override { return kit; }
    void show(ui::View &) override {}
    bool click(ui::Button &button) override { return button.click(); }
    bool typeText(ui::TextField &field, std::string_view text) override {
        return field.typeText(text);
    }
    bool replaceText(ui::TextField &field, std::string_view text) override {
        return field.replaceText(text);
    }
    bool stepUp(ui::Stepper &stepper) override { return stepper.stepUp(); }
    bool stepDown(ui::Stepper &stepper) override { return stepper.stepDown(); }
    void enqueue(std::string_view label, std::function<void()> step) override {
        kit.enqueue(label, std::move(step));
    }
    void enqueueAlertAnswer(int button) override { kit.enqueueAlertAnswer(button); }
    std::size_t pendingSteps() const override { return kit.pendingSteps(); }
    int beepCount() const override { return kit.beepCount(); }
    std::vector<ui::Alert> alerts() const override {
        std::vector<ui::Alert> shown;
        for (const auto &recorded : kit.alerts())
            shown.push_back(recorded.alert);
        return shown;
    }

    ui::HeadlessToolkit kit;
};

const std::filesystem::path kData =
    std::filesystem::path(QZ_SOURCE_DIR) / "controlkit/tests/data/panels";

// --- Static tables of the demonstration pane --------------------------------------------------

constexpr int kUserLabel = 310, kUserField = 301, kCopies = 302, kSetup = 303;
constexpr int kPin = 401, kCover = 402, kOk = 403, kCancel = 404, kMargin = 405;

TextEditFilterData MakeFilter(std::initializer_list<std::pair<int, int>> ranges,
                              const char *message) {
    TextEditFilterData data;
    for (const auto &[low, high] : ranges) {
        data.charRanges.ranges[data.charRanges.count][0] = low;
        data.charRanges.ranges[data.charRanges.count][1] = high;
        ++data.charRanges.count;
    }
    data.messageKey = message;
    return data;
}

const TextEditFilterData kNameFilter = MakeFilter({{0x20, 0x7E}, {0xFF01, 0xFF9D}}, nullptr);
const TextEditFilterData kDigitFilter = MakeFilter({{'0', '9'}}, "Message43");
const TextIniData kUserIni{"", "guest", 1, 12};
const TextIniData kPinIni{"", "", 4, 8};
const StepperIniData kCopiesIni{0, 1, 1, 1, 254, 1};
const StepperIniData kMarginIni{0, 127, 127, 0, 150, 1};
const AccessInfo kUserAccess{kValueTypeText, kValueTypeText, "com.qz.demo.UserName",
                             "com.qz.demo.UserNameReference"};
const AccessInfo kPinAccess{kValueTypePassword, kValueTypePassword, "com.qz.demo.PIN",
                            kJBApasswordStr[2]};
const AccessInfo kCoverAccess{kValueTypeText, kValueTypeText, nullptr, nullptr};
const AccessInfo kCopiesAccess{kValueTypeNumber, kValueTypeNumber, "com.qz.demo.Copies", nullptr};
const AccessInfo kMarginAccess{kValueTypeNumber, kValueTypeNumber, "com.qz.demo.Margin",
                               "com.qz.demo.MarginReference"};
const AccessInfo kNoAccess{};
const ConstraintInfo kNoConstraints{};
const char kCurrentUser[] = "kCurrentUser";

// The host: marks custom values it is asked for, except widths above 420.
class DemoHost final : public platform::PDEPlugInCallback {
  public:
    DemoHost(platform::PrintSession *session, platform::PrintSettings *settings, ppd_file_t *ppd)
        : session_(session), settings_(settings), ppd_(ppd) {}
    platform::PrintSession *printSession() override { return session_; }
    platform::PrintSettings *printSettings() override { return settings_; }
    ppd_file_t *ppdFile() override { return ppd_; }
    platform::PageFormat *pageFormat() override { return nullptr; }
    bool willChangePPDOptionKeyValue(std::string_view keyword, std::string_view choice) override {
        requests.push_back(std::string(keyword) + "=" + std::string(choice));
        return choice.substr(0, 7) == "Custom." &&
               std::atoi(std::string(choice.substr(7)).c_str()) <= 420;
    }
    std::vector<std::string> requests;

  private:
    platform::PrintSession *session_;
    platform::PrintSettings *settings_;
    ppd_file_t *ppd_;
};

class SetupSheet;

// Commits the sheet after every shown field validated; a refused value keeps it open.
class OkButton final : public BaseButton {
  public:
    explicit OkButton(SetupSheet *sheet) : sheet_(sheet) {}
    bool UIEventHandler() override;

  private:
    SetupSheet *sheet_;
};

class CancelButton final : public BaseButton {
  public:
    explicit CancelButton(SetupSheet *sheet) : sheet_(sheet) {}
    bool UIEventHandler() override;

  private:
    SetupSheet *sheet_;
};

class SetupSheet final : public PopupWinInPanel {
  public:
    SetupSheet(ui::InterfaceFile &nib, TextIniData *coverIni)
        : PopupWinInPanel(nib.outlet<ui::Window>("setupSheet"), "Setup Sheet") {
        auto pin = std::make_unique<TextEditCtrl>();
        pin->CreateControl(nib.findByTag(kPin), &kPinIni, &kNoConstraints, &kPinAccess,
                           kCurrentUser, &kDigitFilter);
        RunTimeAddNewControl(std::move(pin));
        auto cover = std::make_unique<KPPDTEXTEDITCTRL>();
        cover->CreateControl(nib.findByTag(kCover), "QZCoverWidth", coverIni, &kNoConstraints,
                             &kCoverAccess, kCurrentUser, &kDigitFilter);
        RunTimeAddNewControl(std::move(cover));
        auto margin = std::make_unique<LittleArray>();
        margin->LittleArrayControl(nib.findByTag(kMargin), &kMarginIni, &kNoConstraints,
                                   &kMarginAccess, kCurrentUser, "Margin");
        RunTimeAddNewControl(std::move(margin));
        auto ok = std::make_unique<OkButton>(this);
        ok->CreateControl(nib.findByTag(kOk), "OK Btn");
        RunTimeAddNewControl(std::move(ok));
        auto cancel = std::make_unique<CancelButton>(this);
        cancel->CreateControl(nib.findByTag(kCancel), "Cancel Btn");
        RunTimeAddNewControl(std::move(cancel));
    }

    bool Commit() {
        SycValueFromUI();
        for (int i = 0; i < GetControlCount(); ++i)
            if (!GetControlAt(i)->InvalidateData())
                return false;
        SetValueFromUIToControl();
        DeactivateWindow(1);
        return true;
    }
};

bool OkButton::UIEventHandler() {
    (void)sheet_->Commit();
    return true;
}

bool CancelButton::UIEventHandler() {
    sheet_->DeactivateWindow(0);
    return true;
}

class SetupButton final : public BaseButton {
  public:
    explicit SetupButton(SetupSheet *sheet) : sheet_(sheet) {}
    bool UIEventHandler() override {
        lastRun = sheet_->ActivateWindow();
        return true;
    }
    int lastRun = -1;

  private:
    SetupSheet *sheet_;
};

class DemoPane final : public BasePrintPanel {
  public:
    // The toolkit outlives the pane (the panel's interface file holds widgets it made).
    DemoPane(platform::PDEPlugInCallback *host, const platform::Bundle &bundle, ui::Toolkit &kit)
        : toolkit(kit) {
        initWithCallback(host);
        if (!loadNibNamed("DemoPane", bundle, toolkit))
            return;
        ui::InterfaceFile &nib = *GetNib();
        CreatePanel(nib.outlet<ui::View>("DemoPane"));
        auto label = std::make_unique<StaticTextEditControl>();
        label->CreateControl(nib.findByTag(kUserLabel), nullptr, &kNoConstraints, &kNoAccess,
                             nullptr, nullptr, "User Name");
        RunTimeAddNewControl(std::move(label));
        auto user = std::make_unique<TextEditCtrl>();
        user->CreateControl(nib.findByTag(kUserField), &kUserIni, &kNoConstraints, &kUserAccess,
                            kCurrentUser, &kNameFilter);
        RunTimeAddNewControl(std::move(user));
        auto copies = std::make_unique<LittleArray>();
        copies->LittleArrayControl(nib.findByTag(kCopies), &kCopiesIni, &kNoConstraints,
                                   &kCopiesAccess, kCurrentUser, "Copies");
        RunTimeAddNewControl(std::move(copies));
        auto sheet = std::make_unique<SetupSheet>(nib, &coverIni);
        sheet_ = sheet.get();
        auto setup = std::make_unique<SetupButton>(sheet_);
        setup->CreateControl(nib.findByTag(kSetup), "Setup Btn");
        RunTimeAddNewControl(std::move(setup));
        RunTimeAddNewWindow(std::move(sheet));
    }

    template <class T> T *Outlet(int tag) { return ui::widget_cast<T>(GetNib()->findByTag(tag)); }
    SetupSheet &Sheet() { return *sheet_; }
    // The pane's save: tickets (the PIN protected) and preferences.
    void Save(platform::PrintSettings *settings) {
        ui::Widget *const encrypt[] = {GetNib()->findByTag(kPin)};
        EXPECT_EQ(SetValueToTicket(settings, false, encrypt), 0);
        EXPECT_EQ(SetValueToPreference(), 0);
    }

    ui::Toolkit &toolkit;
    TextIniData coverIni{"", "", 1, 4};

  private:
    SetupSheet *sheet_ = nullptr;
};

struct OpenPPD {
    explicit OpenPPD(const char *name) : file(ppdOpenFile((kData / name).c_str())) {
        if (file != nullptr)
            ppdMarkDefaults(file);
    }
    ~OpenPPD() { ppdClose(file); }
    OpenPPD(const OpenPPD &) = delete;
    OpenPPD &operator=(const OpenPPD &) = delete;
    ppd_file_t *file;
};

// Preferences in a scratch folder on the older-system path (kept per printer), and fixed key
// material for the protected forms.
class DemoEnvironment {
  public:
    void SetUp() {
        root_ = std::filesystem::temp_directory_path() /
                ("qz-panels-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_);
        platform::setPreferenceRoot(root_);
        platform::setSystemReleaseText("9.8.0");
        std::ofstream(root_ / "keys.conf")
            << "seed1 = " << std::string(64, 'a') << "\n"
            << "seed2 = 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n"
            << "seed3 = 00112233445566778899aabbccddeeff\n"
            << "xspkey = ABCD\n";
        setenv("QZ_DRIVER_CONF", (root_ / "keys.conf").c_str(), 1);
        bundle_ = platform::Bundle::open(kData / "DemoPane.plugin");
        ASSERT_TRUE(bundle_);
        bundle_->setPreferredLanguages({"en"});
        session_.setCurrentPrinter("DemoQueue");
    }
    void TearDown() {
        unsetenv("QZ_DRIVER_CONF");
        platform::setSystemReleaseText("");
        platform::setPreferenceRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Steps 1 to 4 of the life: build, context, initialisation, presets or preferences, shown.
    std::unique_ptr<DemoPane> Open(PaneDriver &driver, DemoHost &host,
                                   platform::PrintSettings &settings, ppd_file_t *ppd,
                                   bool fromPreferences) {
        auto pane = std::make_unique<DemoPane>(&host, *bundle_, driver.toolkit());
        EXPECT_NE(pane->GetNib(), nullptr);
        if (pane->GetNib() == nullptr)
            return nullptr;
        EXPECT_TRUE(pane->SetCurrentPrintSettings(&settings, ppd, &host, &session_));
        pane->SetxppdPtr(&table_);
        EXPECT_EQ(pane->InitializeUserPane(bundle_.get(), ppd), 0);
        EXPECT_TRUE(pane->GetValueFromPreset());
        if (fromPreferences) {
            EXPECT_EQ(pane->GetValueFromPreference(), 0);
        }
        EXPECT_EQ(pane->SetCurrentValueToUI(), 0);
        driver.show(*pane->GetPanelControlPtr());
        return pane;
    }

    std::filesystem::path root_;
    std::shared_ptr<platform::Bundle> bundle_;
    platform::PrintSession session_;
    ConstraintTable table_;
};

// The whole life on the driver's backend.
void RunWholePanelLife(DemoEnvironment &env, PaneDriver &driver) {
    OpenPPD ppd("demo.ppd");
    ASSERT_NE(ppd.file, nullptr);
    platform::PrintSettings settings;
    settings.set("com.qz.demo.Copies", std::int64_t(3), false); // a preset for one control
    DemoHost host(&env.session_, &settings, ppd.file);
    std::unique_ptr<DemoPane> pane = env.Open(driver, host, settings, ppd.file, false);
    ASSERT_TRUE(pane);
    auto *user = pane->Outlet<ui::TextField>(kUserField);
    auto *copies = pane->Outlet<ui::Stepper>(kCopies);
    auto *pin = pane->Outlet<ui::TextField>(kPin);
    auto *cover = pane->Outlet<ui::TextField>(kCover);
    auto *margin = pane->Outlet<ui::Stepper>(kMargin);
    auto *ok = pane->Outlet<ui::Button>(kOk);
    auto *cancel = pane->Outlet<ui::Button>(kCancel);
    auto *setup = pane->Outlet<ui::Button>(kSetup);
    auto *window = ui::widget_cast<ui::Window>(pane->Sheet().GetPanelControlPtr());
    ASSERT_TRUE(user && copies && pin && cover && margin && ok && cancel && setup && window);

    // Initialisation: titles, ranges, the sheet's product strings table and the registry.
    EXPECT_EQ(pane->Outlet<ui::Label>(kUserLabel)->text(), "User name");
    EXPECT_EQ(setup->title(), "Setup...");
    EXPECT_EQ(window->title(), "Job Setup");
    EXPECT_EQ(pane->Sheet().GetStringsTableName(), "Localizable01");
    EXPECT_EQ(copies->minimum(), 1);
    EXPECT_EQ(copies->maximum(), 254);
    EXPECT_EQ(pane->GetPanelControl(kPin)->GetParentPanel(), &pane->Sheet());
    EXPECT_EQ(pane->Sheet().GetCurrentPrinterString(), "DemoQueue");

    // Presets with default fallback, shown.
    EXPECT_EQ(copies->value(), 3);
    EXPECT_EQ(user->text(), "guest");
    EXPECT_EQ(cover->text(), "210"); // the PPD's default choice
    EXPECT_EQ(margin->value(), 127);
    driver.picture(*pane->GetPanelControlPtr(), "demo-pane");

    // User edits run through the edit filter.
    EXPECT_TRUE(driver.replaceText(*user, "alice"));
    EXPECT_FALSE(driver.typeText(*user, "-and-her-cat"));
    EXPECT_EQ(user->text(), "alice-and-he");
    EXPECT_EQ(driver.beepCount(), 5); // each refused keystroke beeps
    EXPECT_EQ(user->lastEditError(), "String too long.");
    EXPECT_TRUE(driver.stepUp(*copies));
    EXPECT_EQ(copies->value(), 4);
    EXPECT_EQ(pane->SetValueFromUIToControl(), 0);

    // The sheet: a refused PIN shows the alert and keeps the sheet open; OK commits.
    driver.enqueue("short PIN", [&] { EXPECT_TRUE(driver.replaceText(*pin, "12")); });
    driver.enqueue("OK refused", [&] { EXPECT_TRUE(driver.click(*ok)); });
    driver.enqueueAlertAnswer(0);
    driver.enqueue("still open", [&] {
        EXPECT_TRUE(window->isRunningModal());
        EXPECT_EQ(driver.toolkit().modalWindow(), window);
        EXPECT_EQ(driver.toolkit().focusedWidget(), pin);
    });
    driver.enqueue("good values", [&] {
        EXPECT_TRUE(driver.replaceText(*pin, "1234"));
        EXPECT_TRUE(driver.replaceText(*cover, "297"));
        EXPECT_TRUE(driver.stepDown(*margin));
        driver.picture(*window, "demo-sheet");
    });
    driver.enqueue("OK", [&] { EXPECT_TRUE(driver.click(*ok)); });
    ASSERT_TRUE(driver.click(*setup));
    EXPECT_EQ(driver.pendingSteps(), 0u);
    EXPECT_FALSE(window->isRunningModal());
    EXPECT_EQ(driver.toolkit().modalWindow(), nullptr);
    const std::vector<ui::Alert> alerts = driver.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "");
    EXPECT_EQ(alerts[0].informativeText, "Enter a PIN of 4 to 8 digits.");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(host.requests.back(), "QZCoverWidth=Custom.297");

    // Cancel leaves the committed values; the next opening shows them again.
    driver.enqueue("edit", [&] { EXPECT_TRUE(driver.replaceText(*pin, "9999")); });
    driver.enqueue("Cancel", [&] { EXPECT_TRUE(driver.click(*cancel)); });
    driver.enqueue("restored", [&] {
        EXPECT_EQ(pin->text(), "1234");
        EXPECT_EQ(margin->value(), 126);
    });
    driver.enqueue("Cancel", [&] { EXPECT_TRUE(driver.click(*cancel)); });
    ASSERT_TRUE(driver.click(*setup));
    ASSERT_TRUE(driver.click(*setup));
    EXPECT_EQ(driver.pendingSteps(), 0u);

    // Tickets (the PIN protected) and per-printer preferences.
    pane->Save(&settings);
    ASSERT_NE(settings.text("com.qz.demo.UserName"), nullptr);
    EXPECT_EQ(*settings.text("com.qz.demo.UserName"), "alice-and-he");
    EXPECT_EQ(*settings.text("com.qz.demo.Copies"), "4");
    EXPECT_EQ(*settings.text("com.qz.demo.Margin"), "126");
    const std::string sealed = *settings.text("com.qz.demo.PIN");
    EXPECT_NE(sealed, "1234");
    int error = 0;
    EXPECT_EQ(detail::OpenText(sealed, error), "1234");
    std::stringstream prefs;
    prefs
        << std::ifstream(platform::preferenceFile(platform::PreferenceScope::CurrentUser)).rdbuf();
    EXPECT_NE(prefs.str().find("DemoQueue"), std::string::npos);
    EXPECT_EQ(prefs.str().find("1234"), std::string::npos);

    // Summary entries in control order: the pane's, then the sheet's.
    SummaryDictionary summary;
    SummaryOrder order;
    EXPECT_EQ(pane->GetSummaryText(&summary, &order), 0);
    EXPECT_EQ(order, (SummaryOrder{"Copies", "Margin"}));
    EXPECT_EQ(summary["Copies"], "0.4");
    EXPECT_EQ(summary["Margin"], "12.6");
    pane.reset();

    // The next opening reads the tickets back and the remembered values of this printer.
    DemoHost host2(&env.session_, &settings, ppd.file);
    std::unique_ptr<DemoPane> again = env.Open(driver, host2, settings, ppd.file, true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Outlet<ui::Stepper>(kCopies)->value(), 4);
    EXPECT_EQ(again->Outlet<ui::TextField>(kUserField)->text(), "alice-and-he");
    EXPECT_EQ(again->Outlet<ui::TextField>(kPin)->text(), "1234");
    again.reset();

    // Another printer remembers nothing yet.
    env.session_.setCurrentPrinter("OtherQueue");
    platform::PrintSettings fresh;
    DemoHost host3(&env.session_, &fresh, ppd.file);
    std::unique_ptr<DemoPane> other = env.Open(driver, host3, fresh, ppd.file, true);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Outlet<ui::TextField>(kUserField)->text(), "guest");
    EXPECT_EQ(other->Outlet<ui::Stepper>(kCopies)->value(), 1);
}

} // namespace
} // namespace qz::controlkit
