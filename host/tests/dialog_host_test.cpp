/*
 * Tests the host side of the print dialog against a fixture PPD and two test plug-in modules. The
 * first tests check what a PrintDialogHost hands to panes and how it answers requests to mark
 * choices; the later ones load modules into a PrintDialog, which offers their panels against that
 * host. Within a test the marks build on one another, so reordering the requests changes the
 * expected results.
 */
#include "dialog_host.h"

#include <gtest/gtest.h>

namespace qz::host {
namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void; a failed load is
// reported with its error text and a null host is returned.
std::unique_ptr<PrintDialogHost> fixtureHost() {
    std::string error;
    auto host = PrintDialogHost::create("Office_Test", QZ_HOST_TEST_DATA "/host_test.ppd", error);
    EXPECT_TRUE(host) << error;
    return host;
}

// Returns "" both when the panel has no summary and when the title is missing, so either shows up
// as a failed comparison instead of a bad dereference.
std::string summaryValue(platform::PDEPanel &panel, const char *title) {
    const auto info = panel.summaryInfo();
    if (!info)
        return "";
    const auto it = info->values.find(title);
    return it == info->values.end() ? "" : it->second;
}

TEST(PrintDialogHost, CallbackCarriesSessionSettingsPPDAndPaper) {
    auto host = fixtureHost();
    ASSERT_TRUE(host);
    const platform::Printer *printer = nullptr;
    ASSERT_EQ(platform::PMSessionGetCurrentPrinter(host->printSession(), &printer), 0);
    EXPECT_EQ(platform::PMPrinterGetID(printer), "Office_Test");
    platform::SessionData data;
    ASSERT_EQ(platform::PMSessionGetDataFromSession(host->printSession(), platform::kPMPPDReference,
                                                    &data),
              0);
    EXPECT_EQ(std::get<ppd_file_t *>(data), host->ppdFile());
    platform::PMRect paper;
    ASSERT_EQ(platform::PMGetUnadjustedPaperRect(host->pageFormat(), &paper), 0);
    EXPECT_DOUBLE_EQ(paper.right - paper.left, 595); // the PPD's default A4
    EXPECT_DOUBLE_EQ(paper.bottom - paper.top, 842);

    EXPECT_TRUE(host->willChangePPDOptionKeyValue("QZStaple", "TopLeft"));
    // Refused because the TopLeft staple accepted just above is still marked and conflicts with
    // it.
    EXPECT_FALSE(host->willChangePPDOptionKeyValue("QZMediaType", "Transparency"));
    EXPECT_EQ(host->lastMarkResult(), MarkResult::RaisesConflicts);
    EXPECT_FALSE(host->willChangePPDOptionKeyValue("QZStaple", "Nowhere"));
    EXPECT_EQ(host->lastMarkResult(), MarkResult::UnknownChoice);
}

TEST(PrintDialogHost, UnreadablePPDIsAnError) {
    std::string error;
    EXPECT_FALSE(PrintDialogHost::create("q", QZ_HOST_TEST_DATA "/absent.ppd", error));
    EXPECT_NE(error.find("absent.ppd"), std::string::npos);
    // An empty path is not an error: it gives a host without a PPD, and such a host refuses the
    // mark request.
    auto bare = PrintDialogHost::create("q", {}, error);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->ppdFile(), nullptr);
    EXPECT_FALSE(bare->willChangePPDOptionKeyValue("PageSize", "A4"));
}

TEST(PrintDialog, LoadsModulesWithSameNamedClassesApart) {
    PrintDialog dialog(fixtureHost());
    std::string error;
    // Module A twice over, module B beside it.
    ASSERT_TRUE(dialog.addPlugIn(QZ_TEST_PANE_A, "", nullptr, error)) << error;
    ASSERT_TRUE(dialog.addPlugIn(QZ_TEST_PANE_B, "", nullptr, error)) << error;
    ASSERT_TRUE(dialog.addPlugIn(QZ_TEST_PANE_A, "QZCreatePDEPlugIn", nullptr, error)) << error;
    // One panel per added plug-in, in the order they were added, which the indexes below rely on.
    ASSERT_EQ(dialog.offerPanels(), 3u);

    auto &panels = dialog.panels();
    EXPECT_EQ(panels[0]->panelName(), "Test Pane A");
    EXPECT_EQ(panels[1]->panelName(), "Test Pane B");
    EXPECT_EQ(panels[2]->panelName(), "Test Pane A");
    EXPECT_EQ(panels[1]->supportedPPDOptionKeys(), std::vector<std::string>{"QZMediaType"});
    // Each module counts its own instances of its SameNamePanel.
    EXPECT_EQ(summaryValue(*panels[0], "Instances"), "2");
    // panels[2] also comes from module A, hence 2 there and 1 here.
    EXPECT_EQ(summaryValue(*panels[1], "Instances"), "1");
    EXPECT_EQ(panels[0]->summaryInfo()->displayOrder,
              (std::vector<std::string>{"Module", "Instances"}));

    // Panes write into the host's settings and mark through its rule.
    for (auto &panel : panels)
        EXPECT_TRUE(panel->shouldPrint());
    EXPECT_EQ(*dialog.host().printSettings()->text("com.example.qz.test.A"), "A");
    EXPECT_EQ(*dialog.host().printSettings()->text("com.example.qz.test.B"), "B");
    panels[0]->PPDOptionKeyValueDidChange("Other", "TopLeft");
    EXPECT_STREQ(ppdFindMarkedChoice(dialog.host().ppdFile(), "QZStaple")->choice, "TopLeft");
    // The staple marked through panel A is still in force, so panel B's choice collides with it
    // even though a different module asked.
    panels[1]->PPDOptionKeyValueDidChange("Other", "Transparency");
    EXPECT_EQ(dialog.host().lastMarkResult(), MarkResult::RaisesConflicts);
}

TEST(PrintDialog, FactoriesOfferNothingWithoutPPDAndBadModulesFail) {
    std::string error;
    PrintDialog dialog(PrintDialogHost::create("q", {}, error));
    ASSERT_TRUE(dialog.addPlugIn(QZ_TEST_PANE_A, "", nullptr, error)) << error;
    EXPECT_EQ(dialog.offerPanels(), 0u);
    EXPECT_FALSE(dialog.addPlugIn(QZ_TEST_PANE_B, "NoSuchEntry", nullptr, error));
    EXPECT_NE(error.find("NoSuchEntry"), std::string::npos);
    EXPECT_FALSE(dialog.addPlugIn(QZ_HOST_TEST_DATA "/host_test.ppd", "", nullptr, error));
    // Only the first plug-in counts: neither the unknown entry name nor the file that is no module
    // added to the total.
    EXPECT_EQ(dialog.moduleCount(), 1u);
}

} // namespace
} // namespace qz::host
