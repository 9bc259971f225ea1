#include "utilities.h"

#include <gtest/gtest.h>

namespace qz::controlkit {
namespace {

TEST(Resources, PlugInIdentifiers) {
    SelectAppPlugIn(PlugInKind::Features);
    EXPECT_EQ(GetAppClientID(), "com.tamsolin.qd.pdf15.qz.PrintFeaturesKind");
    EXPECT_EQ(GetAppBundleID(), "com.tamsolin.qd.pdf15.pde.Features");
    SelectAppPlugIn(PlugInKind::Account);
    EXPECT_EQ(GetAppClientID(), "com.tamsolin.qd.pdf15.qz.AccountKind");
    EXPECT_EQ(GetAppBundleID(), "com.tamsolin.qd.pdf15.pde.Account");
}

TEST(Resources, ResourceNames) {
    struct Case {
        std::string text;
        int part;
        std::string expected;
    };
    const Case cases[] = {
        {"Default00-Layout", 0, "Default00"},
        {"Default00-Layout", 1, "Layout"},
        {"Default00-Layout", 2, ""},
        {"NoDash", 0, "NoDash"},
        {"NoDash", 1, ""},
        {"a-b-c", 1, "b-c"},
        {"-x", 0, ""},
        {std::string(300, 'n'), 0, std::string(254, 'n')},
        {std::string(260, 'n') + "-late", 1, ""}, // the dash lies past 254 bytes
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetAppResourceName(c.text, c.part), c.expected) << c.text << " " << c.part;
        EXPECT_EQ(GetAppResourceNameNS(c.text, c.part), c.expected);
    }
}

TEST(Resources, FullResourceNames) {
    EXPECT_EQ(GetAppFullResourceName("Layout", 1, "P0_", "Margins"), "MarginsLayout");
    EXPECT_EQ(GetAppFullResourceName("Layout", 0, "P0_", "Margins"), "P0_Layout");
    EXPECT_EQ(GetAppFullResourceName("Layout", 7, "P0_", "Margins"), "Layout");
    EXPECT_EQ(GetAppFullResourceName(std::string(300, 'x'), 1, "", "p"),
              "p" + std::string(254, 'x'));
    // A cut never splits a character.
    std::string accented;
    for (int i = 0; i < 128; ++i)
        accented += "\xC3\xA9";
    EXPECT_EQ(GetAppFullResourceName(accented, 1, "", "p").size(), 255u);
    EXPECT_EQ(GetAppFullResourceName(accented, 1, "", "pq").size(), 254u);
    RemoveHelpCacheForBundleID("com.tamsolin.qd.pdf15.pde.Features.help");
    RemoveHelpCacheForBundleID(nullptr);
}

} // namespace
} // namespace qz::controlkit

#include "bundle.h"
#include "help_viewer.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qz::controlkit {
namespace {

namespace fs = std::filesystem;

// A Features bundle with a help book and its title in the strings table.
class HelpBook : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("qz-help-" + std::to_string(getpid())) / "Features.plugin";
        fs::create_directories(folder_ / "Resources" / "Help");
        fs::create_directories(folder_ / "Resources" / "en.lproj");
        std::ofstream(folder_ / "Info.json")
            << R"({"CFBundleIdentifier": "com.tamsolin.qd.pdf15.pde.Features",
                   "CFBundleHelpBookName": "Features Help"})";
        std::ofstream(folder_ / "Resources" / "Help" / "Margins_A.htm") << "<html></html>";
        std::ofstream(folder_ / "Resources" / "en.lproj" / "Localizable.strings")
            << "\"Help Viewer Title for Features\" = \"Features Help\";\n";
        platform::setHelpViewerRecording(true);
        platform::clearRecordedHelpRequests();
        SelectAppPlugIn(PlugInKind::Features);
    }
    void TearDown() override {
        platform::Bundle::unregisterBundle("com.tamsolin.qd.pdf15.pde.Features");
        platform::unregisterHelpBooks();
        platform::clearRecordedHelpRequests();
        platform::setHelpViewerRecording(false);
        fs::remove_all(folder_.parent_path());
    }
    fs::path folder_;
};

TEST_F(HelpBook, RegisterAndOpenThroughTheOwnBundle) {
    EXPECT_EQ(GetAppBundleRef(), nullptr);
    EXPECT_EQ(RegisterMyHelpBook(), kFnfErr); // bundle not known yet
    auto bundle = platform::Bundle::open(folder_);
    ASSERT_TRUE(bundle);
    ASSERT_TRUE(platform::Bundle::registerBundle(bundle));
    EXPECT_EQ(GetAppBundleRef(), bundle);
    ASSERT_EQ(RegisterMyHelpBook(), 0);

    EXPECT_EQ(GotoHelpPage(bundle.get(), "Margins_A.htm", "top", "Help Viewer Title for Features"),
              0);
    GotoHelpPage(bundle.get(), "Margins_A.htm", "");
    const auto requests = platform::recordedHelpRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].book, "Features Help");
    EXPECT_EQ(requests[0].anchor, "top");
    EXPECT_EQ(requests[1].page, "Margins_A.htm");
}

TEST_F(HelpBook, FailureStatuses) {
    auto bundle = platform::Bundle::open(folder_);
    ASSERT_TRUE(bundle);
    RegisterHelpBook(bundle.get());
    RegisterHelpBook(nullptr);
    struct Case {
        const platform::Bundle *bundle;
        const char *page;
        const char *titleKey;
        int status;
    };
    const Case cases[] = {
        {nullptr, "Margins_A.htm", "Help Viewer Title for Features", kFnfErr},
        {bundle.get(), "Margins_A.htm", "Help Viewer Title for Job Accounting", kFnfErr},
        {bundle.get(), "Missing.htm", "Help Viewer Title for Features", kFnfErr},
        {bundle.get(), "../Info.json", "Help Viewer Title for Features", kParamErr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GotoHelpPage(c.bundle, c.page, "", c.titleKey), c.status) << c.page;
    EXPECT_TRUE(platform::recordedHelpRequests().empty());
}

} // namespace
} // namespace qz::controlkit
