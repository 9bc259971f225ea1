// The application keeps its printers across `shutdown` and a new `server`: PAPPL's state file
// beside the spool, in a folder only its owner reads.
#include "app_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qztest;

namespace {

// Get-Printer-Attributes of `printer`; the response, null when the request failed.
ipp_t *PrinterAttributes(RunningApp &app, const std::string &printer) {
    http_t *http = app.connect();
    if (http == nullptr)
        return nullptr;
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 app.uri(printer).c_str());
    ipp_t *response = cupsDoRequest(http, request, ("/ipp/print/" + printer).c_str());
    httpClose(http);
    return response;
}

// Shuts the server down with the program's own sub-command and starts a new one.
void ShutdownAndStartAgain(RunningApp &app) {
    ASSERT_TRUE(app.shutdown()) << app.log();
    ASSERT_TRUE(app.restart()) << app.log();
}

TEST(Restart, PrintersSurviveShutdownAndANewServer) {
    RunningApp app;
    ASSERT_TRUE(app.up()) << app.log();
    ASSERT_TRUE(app.addPrinter("c30", "qz-office-c30"));
    ASSERT_TRUE(app.addPrinter("c75", "qz-office-c75f"));
    ASSERT_NO_FATAL_FAILURE(ShutdownAndStartAgain(app));

    const std::string listed = app / "printers.out";
    ASSERT_EQ(app.runClient({"printers"}, listed), 0);
    EXPECT_EQ(readFile(listed), "c30\nc75\n");

    // The kept printer still prints to its device, with the driver of its model.
    const int job = app.print("c30", "", WriteTestPdf(app / "doc.pdf"));
    ASSERT_GT(job, 0);
    EXPECT_EQ(app.waitJob("c30", job), IPP_JSTATE_COMPLETED) << app.log();
    const auto jobs = SplitJobs(app.captured("c30"));
    ASSERT_EQ(jobs.size(), 1U);
    EXPECT_NE(jobs[0].find("@PJL EOJ"), std::string::npos);

    // The state and the spooled jobs are the owner's only.
    struct stat info {};
    ASSERT_EQ(stat((app / "spool").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0U);
}

// Defaults set over IPP are kept by PAPPL's state and reach the jobs of the new server. PAPPL
// 1.3.1 drops two settable attributes itself: orientation-requested-default (never copied by
// papplPrinterSetDriverDefaults) and printer-location (stored as the geo-location), so those
// are not asked for here.
TEST(Restart, DefaultsSurviveShutdownAndANewServer) {
    RunningApp app;
    ASSERT_TRUE(app.up()) << app.log();
    ASSERT_TRUE(app.addPrinter("c30", "qz-office-c30"));

    http_t *http = app.connect();
    ASSERT_NE(http, nullptr);
    ipp_t *set = ippNewRequest(IPP_OP_SET_PRINTER_ATTRIBUTES);
    ippAddString(set, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 app.uri("c30").c_str());
    ippAddString(set, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-color-mode-default", nullptr,
                 "monochrome");
    ippAddString(set, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "qz-output-mode-default", nullptr, "fine");
    ipp_t *setResponse = cupsDoRequest(http, set, "/ipp/print/c30");
    httpClose(http);
    ASSERT_EQ(ippGetStatusCode(setResponse), IPP_STATUS_OK) << cupsLastErrorString();
    ippDelete(setResponse);
    ASSERT_NO_FATAL_FAILURE(ShutdownAndStartAgain(app));

    ipp_t *attributes = PrinterAttributes(app, "c30");
    ASSERT_NE(attributes, nullptr);
    EXPECT_STREQ(
        ippGetString(ippFindAttribute(attributes, "print-color-mode-default", IPP_TAG_KEYWORD), 0,
                     nullptr),
        "monochrome");
    EXPECT_STREQ(ippGetString(ippFindAttribute(attributes, "qz-output-mode-default", IPP_TAG_ZERO),
                              0, nullptr),
                 "fine");
    ippDelete(attributes);

    const int job = app.print("c30", "", WriteTestPdf(app / "doc.pdf"));
    ASSERT_GT(job, 0);
    EXPECT_EQ(app.waitJob("c30", job), IPP_JSTATE_COMPLETED) << app.log();
    const auto jobs = SplitJobs(app.captured("c30"));
    ASSERT_EQ(jobs.size(), 1U);
    EXPECT_NE(jobs[0].find("MonochromeGrayscale"), std::string::npos) << HeaderAndTicket(jobs[0]);
}

} // namespace
