// The accounting help button on the plug-in library: the page its file key and the PPD's help key
// name, and a click without the settings attribute.
#include "jba_controls.h"

#include <help_viewer.h>
#include <ui_headless.h>

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qz::account {
namespace {

struct PageCase {
    const char *fileKey;
    const char *helpKey;
    const char *page;
    friend void PrintTo(const PageCase &c, std::ostream *os) {
        *os << c.fileKey << "/" << c.helpKey;
    }
};

class JBAHelpPage : public ::testing::TestWithParam<PageCase> {};

// HelpPageName needs no widget or PPD, so the naming rule is tested apart from the click.
TEST_P(JBAHelpPage, FromFileKeyAndHelpKey) {
    EXPECT_EQ(JBAWndHelpButton::HelpPageName(GetParam().fileKey, GetParam().helpKey),
              GetParam().page);
}

// A known file key loses ".htm" and gains '_', the help key and ".htm" again: "Account.htm" with
// "US" gives "Account_US.htm". The match is case-sensitive, and an unknown key such as
// "account.htm" adds nothing, not even the underscore, which leaves "US.htm".
INSTANTIATE_TEST_SUITE_P(Keys, JBAHelpPage,
                         ::testing::Values(PageCase{"Account.htm", "US", "Account_US.htm"},
                                           PageCase{"DetailedUS.htm", "JP", "DetailedUS_JP.htm"},
                                           PageCase{"EnterUD.htm", "EU", "EnterUD_EU.htm"},
                                           PageCase{"account.htm", "US", "US.htm"},
                                           PageCase{"Other.htm", "", ".htm"}));

class JBAHelpButtonClick : public ::testing::Test {
  protected:
    // A PPD with the given lines, opened with libcups.
    ppd_file_t *OpenPPD(const std::string &lines) {
        // The process id keeps test programs running at the same time from sharing a file.
        path_ = std::filesystem::temp_directory_path() /
                ("qz-jba-help-" + std::to_string(getpid()) + ".ppd");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before ppdOpenFile reads the file.
        std::ofstream(path_) << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n"
                                "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                                "*ModelName: \"QZ Test\"\n*NickName: \"QZ Test\"\n"
                             << lines;
        ppd_ = ppdOpenFile(path_.c_str());
        return ppd_;
    }
    void TearDown() override {
        if (ppd_ != nullptr)
            ppdClose(ppd_);
        std::filesystem::remove(path_);
        // The recorder is shared by the whole process, so requests and recording mode are reset
        // for the next test.
        platform::clearRecordedHelpRequests();
        platform::setHelpViewerRecording(false);
    }

    platform::ui::HeadlessToolkit toolkit_;
    std::filesystem::path path_;
    ppd_file_t *ppd_ = nullptr;
};

// Initialising succeeds without the attribute; only the page is missing, and the click then
// records no request.
TEST_F(JBAHelpButtonClick, WithoutTheSettingsAttributeOpensNothing) {
    platform::setHelpViewerRecording(true);
    auto widget = toolkit_.make<platform::ui::Button>({});
    JBAWndHelpButton button(widget.get(), "Account.htm");
    ASSERT_NE(OpenPPD(""), nullptr);
    EXPECT_TRUE(button.InitializeCtrl(nullptr, ppd_));
    EXPECT_FALSE(button.HelpPage());
    EXPECT_FALSE(button.UIEventHandler());
    EXPECT_TRUE(platform::recordedHelpRequests().empty());
}

TEST_F(JBAHelpButtonClick, PageFromTheSettingsHelpKey) {
    auto widget = toolkit_.make<platform::ui::Button>({});
    JBAWndHelpButton button(widget.get(), "DetailedUS.htm");
    // The part after the dash is the help key: "US" turns "DetailedUS.htm" into
    // "DetailedUS_US.htm".
    ASSERT_NE(OpenPPD("*QZXAccountingSettings: \"Default03-US\"\n"), nullptr);
    EXPECT_TRUE(button.InitializeCtrl(nullptr, ppd_));
    EXPECT_EQ(button.HelpPage(), "DetailedUS_US.htm");
    EXPECT_FALSE(button.UIEventHandler()); // no bundle to name the help book
}

} // namespace
} // namespace qz::account
