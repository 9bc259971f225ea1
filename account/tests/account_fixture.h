// Shared set-up of the Account tests: a headless application toolkit, recorded help requests,
// preferences and key material in a scratch folder, PPDs written from a base plus a case's
// lines, and print dialogs that load the built bundle.
#pragma once

#include <bundle.h>
#include <dialog_host.h>
#include <help_viewer.h>
#include <identity.h>
#include <preferences.h>
#include <system_version.h>
#include <ui_headless.h>
#include <ui_toolkit.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace qz::account::test {

inline const std::filesystem::path kSamplePPDs =
    std::filesystem::path(QZ_SOURCE_DIR) / "resources/tests/ppd";
inline constexpr const char *kTicketPrefix = "com.tamsolin.qd.jt.printsettings.pdf.jp.";

// A PPD of the vendor with no settings attributes; a case adds its own lines.
inline std::string BasePPDText(std::string_view lines) {
    std::string text = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QZTEST.PPD"
*Manufacturer: "QZ"
*Product: "(QZ Test)"
*ModelName: "QZ Test"
*ShortNickName: "QZ Test"
*NickName: "QZ Test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*cupsFilter: "application/pdf 0 QZACMMCFilter"
*QZPrinterLanguageEncoding: "UTF-8"
)PPD";
    text += lines;
    if (!text.ends_with('\n'))
        text += '\n';
    text += R"PPD(*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "12 12 583 830"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD";
    return text;
}

class AccountEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("qz-account-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        platform::setPreferenceRoot(root_ / "prefs");
        platform::setSystemReleaseText("");
        platform::setHelpViewerRecording(true);
        platform::clearRecordedHelpRequests();
        platform::ui::setApplicationToolkit(&toolkit_);
        std::ofstream(root_ / "keys.conf")
            << "seed1 = " << std::string(64, 'a') << "\n"
            << "seed2 = 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n"
            << "seed3 = 00112233445566778899aabbccddeeff\n"
            << "xspkey = ABCD\n";
        setenv("QZ_DRIVER_CONF", (root_ / "keys.conf").c_str(), 1);
        setenv("LC_ALL", "C", 1);
    }
    void TearDown() override {
        unsetenv("QZ_DRIVER_CONF");
        unsetenv("LC_ALL");
        platform::ui::setApplicationToolkit(nullptr);
        platform::unregisterHelpBooks();
        platform::clearRecordedHelpRequests();
        platform::setHelpViewerRecording(false);
        platform::setSystemReleaseText("");
        platform::setPreferenceRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Writes a PPD made of the base and the case's lines; its path.
    std::filesystem::path WritePPD(std::string_view name, std::string_view lines) {
        const std::filesystem::path path = root_ / (std::string(name) + ".ppd");
        std::ofstream(path) << BasePPDText(lines);
        return path;
    }

    // A dialog for the queue with the PPD and the built Account bundle; panes offered.
    std::unique_ptr<host::PrintDialog> OpenDialog(const std::filesystem::path &ppd,
                                                  std::string_view queue = "Office_C40") {
        std::string error;
        auto callback = host::PrintDialogHost::create(queue, ppd, error);
        EXPECT_TRUE(callback) << error;
        if (!callback)
            return nullptr;
        auto dialog = std::make_unique<host::PrintDialog>(std::move(callback));
        EXPECT_TRUE(dialog->addBundle(QZ_ACCOUNT_BUNDLE, error)) << error;
        dialog->offerPanels();
        return dialog;
    }

    // The pane of the kind among the dialog's panes, or none.
    static platform::PDEPanel *FindPane(host::PrintDialog &dialog, std::string_view kind) {
        for (auto &panel : dialog.panels())
            if (panel->panelKind() == kind)
                return panel.get();
        return nullptr;
    }
    static platform::PDEPanel *PrintTypePane(host::PrintDialog &dialog) {
        return FindPane(dialog, "com.tamsolin.qd.pdf15.qz.pde.PrintTypeKind");
    }

    // The widget with the tag inside the view, or none.
    template <class T> static T *WidgetWithTag(platform::ui::View *view, int tag) {
        if (view == nullptr)
            return nullptr;
        for (std::size_t i = 0; i < view->childCount(); ++i) {
            platform::ui::Widget &child = view->childAt(i);
            if (child.tag() == tag)
                return platform::ui::widget_cast<T>(&child);
            if (auto *inner = platform::ui::widget_cast<platform::ui::View>(&child))
                if (T *found = WidgetWithTag<T>(inner, tag))
                    return found;
        }
        return nullptr;
    }

    // A ticket value of the host's settings ("" when absent); `name` follows the prefix.
    static std::string Ticket(host::PrintDialog &dialog, std::string_view name) {
        platform::SettingValue value;
        if (platform::PMPrintSettingsGetValue(dialog.host().printSettings(),
                                              std::string(kTicketPrefix) + std::string(name),
                                              &value) != platform::kPMNoError)
            return "<absent>";
        if (const auto *text = std::get_if<std::string>(&value))
            return *text;
        return "<not text>";
    }
    static void SetSetting(host::PrintDialog &dialog, std::string_view key, std::string value) {
        const platform::SettingValue setting(std::move(value));
        ASSERT_EQ(
            platform::PMPrintSettingsSetValue(dialog.host().printSettings(), key, &setting, false),
            platform::kPMNoError);
    }

    platform::ui::HeadlessToolkit toolkit_;
    std::filesystem::path root_;
};

// The accounting tests' user is an administrator unless a case says otherwise. Root always
// counts, so as root the standard user is nobody's real user id (the effective one stays root,
// to come back).
class AdministratorEnvironment : public AccountEnvironment {
  protected:
    void SetUp() override {
        AccountEnvironment::SetUp();
        SetAdministrator(true);
    }
    void TearDown() override {
        platform::setAdministratorGroup("");
        if (geteuid() == 0) {
            EXPECT_EQ(setresuid(0, -1, -1), 0);
        }
        AccountEnvironment::TearDown();
    }

    static void SetAdministrator(bool admin) {
        if (geteuid() == 0) {
            const auto nobody = platform::lookupUser("nobody");
            ASSERT_TRUE(nobody);
            ASSERT_EQ(setresuid(admin ? 0 : nobody->uid, -1, -1), 0);
        }
        const auto user = platform::realUserName();
        const auto record = user ? platform::lookupUser(*user) : std::nullopt;
        const auto group = record ? platform::lookupGroup(record->primaryGroup) : std::nullopt;
        ASSERT_TRUE(group);
        platform::setAdministratorGroup(admin ? group->name : "qz-no-such-group-xyz");
    }
};

} // namespace qz::account::test
