/*
 * Asks for pages of a small help book made in the temporary folder and checks the recorded
 * requests and the returned statuses. The fixture switches recording on, empties the record and
 * registers the book before each test, then undoes all of it. That order matters because books,
 * record and recording mode are kept outside the fixture and last from one test to the next.
 */
#include "help_viewer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

class HelpViewer : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel runs apart. The Help level gives the book a parent of its
        // own, which is what the teardown removes.
        book_ = fs::temp_directory_path() / ("qz-help-" + std::to_string(getpid())) / "Help";
        fs::create_directories(book_ / "sub dir");
        std::ofstream(book_ / "Margins_A.htm") << "<html></html>";
        std::ofstream(book_ / "sub dir" / "Page #1.htm") << "<html></html>";
        setHelpViewerRecording(true);
        clearRecordedHelpRequests();
        ASSERT_EQ(registerHelpBook("Features Help", book_), kHelpNoError);
    }
    void TearDown() override {
        unregisterHelpBooks();
        clearRecordedHelpRequests();
        setHelpViewerRecording(false);
        fs::remove_all(book_.parent_path());
    }
    fs::path book_;
};

TEST_F(HelpViewer, OpensAPageOfARegisteredBookAtItsAnchor) {
    ASSERT_EQ(AHGotoPage("Features Help", "Margins_A.htm", "top"), kHelpNoError);
    ASSERT_EQ(AHGotoPage("Features Help", "sub dir/Page #1.htm", ""), kHelpNoError);
    const auto requests = recordedHelpRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].book, "Features Help");
    EXPECT_EQ(requests[0].page, "Margins_A.htm");
    EXPECT_EQ(requests[0].anchor, "top");
    EXPECT_EQ(requests[0].url, "file://" + (book_ / "Margins_A.htm").string() + "#top");
    // In a URL an unescaped # would start the anchor, so it becomes %23, and a space becomes %20.
    // Slashes stay, and an empty anchor adds no # at the end.
    EXPECT_EQ(requests[1].url, "file://" + book_.string() + "/sub%20dir/Page%20%231.htm");
}

TEST_F(HelpViewer, RefusalsAndTheirStatuses) {
    struct Case {
        const char *book;
        const char *page;
        int status;
    };
    // The second page leads back to an existing file and is still invalid: stepping out of the
    // book is refused before the question whether the page exists.
    const Case cases[] = {
        {"Features Help", "", kHelpInvalidParameter},
        {"Features Help", "../Help/Margins_A.htm", kHelpInvalidParameter},
        {"Features Help", "/etc/passwd", kHelpInvalidParameter},
        {"Features Help", "Missing.htm", kHelpNotFound},
        {"Unknown Book", "Margins_A.htm", kHelpNotFound},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AHGotoPage(c.book, c.page, ""), c.status) << c.book << " / " << c.page;
    EXPECT_TRUE(recordedHelpRequests().empty());
    EXPECT_EQ(registerHelpBook("Other", book_ / "absent"), kHelpNotFound);
    EXPECT_EQ(registerHelpBook("", book_), kHelpInvalidParameter);
    EXPECT_FALSE(helpBookRegistered("Other"));
}

} // namespace
} // namespace qz::platform
