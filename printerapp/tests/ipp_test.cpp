// The running application over IPP: what ipptool and libcups clients see and what the
// printers are sent.
#include "app_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace qztest;

namespace {

// Runs ipptool against the application; its report goes into the test's output on failure.
::testing::AssertionResult Ipptool(RunningApp &app, const std::string &printer,
                                   const std::string &testFile,
                                   const std::vector<std::string> &defines,
                                   const std::string &file = "") {
    // ipptool takes its options first, then the printer's URI, then the test file, so the order of
    // the pushes below is the order of the command line. The result is judged by the exit status
    // alone; the report is only read after a failure.
    std::vector<std::string> args{"ipptool", "-t"};
    // An entry is a whole name=value pair: "pin=864209" becomes -d pin=864209, and the test file
    // can then use it as a variable.
    for (const std::string &d : defines) {
        args.push_back("-d");
        args.push_back(d);
    }
    // An empty name stands for a test that sends no document, so -f must be left out together with
    // its argument.
    if (!file.empty()) {
        args.push_back("-f");
        args.push_back(file);
    }
    args.push_back(app.uri(printer));
    args.push_back(kSourceDir + "/printerapp/tests/data/" + testFile);
    const std::string out = app / "ipptool.out";
    if (runProgram(args, out) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << testFile << ":\n" << readFile(out);
}

// IPP_TAG_ZERO matches a value of any type. A missing attribute gives a null string, from which a
// std::string must not be built, so it comes back as "". A caller cannot tell a missing attribute
// from an empty one.
std::string Text(ipp_t *message, const char *name) {
    const char *value = ippGetString(ippFindAttribute(message, name, IPP_TAG_ZERO), 0, nullptr);
    return value != nullptr ? value : "";
}

// Every file under `folder`, read.
std::string AllFiles(const std::string &folder) {
    // The contents are joined without names or separators, in whatever order the folder gives
    // them. That is enough for asking whether some text occurs anywhere.
    std::string all;
    // The iterator goes into subfolders, and it throws if the folder does not exist. A wrong path
    // therefore fails the test instead of passing as "nothing found".
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            all += readFile(entry.path().string());
    return all;
}

// A test gets its own application with three printers of different models, so it can show the same
// request accepted by one and refused by another. Job ids and captured streams also start afresh.
// A failed ASSERT in SetUp skips the test body.
class PrinterApp : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(app_.up()) << readFile(app_ / "server.out") << app_.log();
        ASSERT_TRUE(app_.addPrinter("c75", "qz-office-c75f"));
        ASSERT_TRUE(app_.addPrinter("c30", "qz-office-c30"));
        ASSERT_TRUE(app_.addPrinter("c40", "qz-office-c40"));
        pdf_ = WriteTestPdf(app_ / "doc.pdf", 2);
    }
    // GoogleTest calls this after a failed assertion too, so the server is stopped and its exit
    // checked whatever happened in the test body.
    void TearDown() override { EXPECT_TRUE(app_.stop()) << "the server did not end cleanly"; }

    RunningApp app_;
    std::string pdf_;
};

TEST_F(PrinterApp, GetPrinterAttributesShowsTheModel) {
    // The test file is run against c75 and gets the address of a second printer, c40, as uri2.
    EXPECT_TRUE(Ipptool(app_, "c75", "printer-attributes.test", {"uri2=" + app_.uri("c40")}));
}

// The templates CUPS reads: finishings-col-database, one collection per template.
TEST_F(PrinterApp, FinishingTemplatesOfTheModel) {
    struct Case {
        const char *printer;
        std::vector<std::string> templates;
    };
    const Case cases[] = {
        {"c75",
         {"none",
          "staple-top-left",
          "staple-top-right",
          "staple-dual-left",
          "staple-dual-top",
          "punch-dual-left",
          "punch-triple-left",
          "punch-quad-left",
          "punch-dual-top",
          "punch-triple-top",
          "punch-quad-top",
          "punch-dual-right",
          "punch-triple-right",
          "punch-quad-right",
          "bind-left",
          "booklet-maker",
          "bind-right",
          "fold-half",
          "fold-z",
          "trim"}},
        {"c30",
         {"none", "staple-top-left", "staple-top-right", "staple-dual-left", "punch-dual-left",
          "punch-triple-left", "punch-quad-left", "punch-dual-top", "punch-triple-top",
          "punch-quad-top", "bind-left", "bind-right"}},
        {"c40", {"none"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printer);
        ipp_t *response = app_.request(IPP_OP_GET_PRINTER_ATTRIBUTES, c.printer, "", "", "", "");
        ipp_attribute_t *database =
            ippFindAttribute(response, "finishings-col-database", IPP_TAG_BEGIN_COLLECTION);
        std::vector<std::string> templates;
        // ippGetCount gives 0 for a missing attribute, so a printer without the database ends up
        // with an empty list and fails the comparison below instead of crashing here.
        for (int i = 0; i < ippGetCount(database); ++i)
            templates.push_back(Text(ippGetCollection(database, i), "finishing-template"));
        // Comparing whole vectors also checks the order and catches a template listed twice.
        EXPECT_EQ(templates, c.templates);
        ippDelete(response);
    }
}

TEST_F(PrinterApp, ValidateJobWithIpptool) {
    EXPECT_TRUE(Ipptool(app_, "c75", "validate-job.test", {}));
}

// Each refused value is named in the unsupported group; what the model has passes.
TEST_F(PrinterApp, ValidateJobRefusesWhatTheModelLacks) {
    struct Case {
        const char *printer;
        const char *options;
        const char *refused; // empty: accepted
    };
    // Several rows come in pairs that differ only in the model: stacker-1 and tab-stock pass on
    // c75 and are refused on c30. A template may be spelled as a keyword or as a PPD name
    // (PunchQuadTop). When one member of a collection is refused, the name reported is that of the
    // collection, as media-col for tray-9.
    const Case cases[] = {
        {"c75", "finishings-col={finishing-template=staple-bottom-right}", "finishings-col"},
        {"c75", "finishings-col={finishing-template=staple-top-left}", ""},
        {"c75", "finishings-col={finishing-template=PunchQuadTop}", ""},
        {"c75", "finishings-col={finishing-template=StapleBottomRight}", "finishings-col"},
        {"c30", "finishings-col={finishing-template=fold-z}", "finishings-col"},
        {"c75", "finishings=4", "finishings"},
        {"c75", "output-bin=mailbox-3", "output-bin"},
        {"c30", "output-bin=stacker-1", "output-bin"},
        {"c30", "output-bin=face-down", ""},
        {"c75", "output-bin=stacker-1", ""},
        {"c30", "media-col={media-source=tray-9}", "media-col"},
        {"c30", "media-col={media-source=tray-2}", ""},
        {"c30", "media-col={media-type=tab-stock}", "media-col"},
        {"c75", "media-col={media-type=tab-stock}", ""},
        {"c75", "qz-jog=sideways", "qz-jog"},
        {"c75", "qz-jog=per-page", ""},
        {"c75", "job-hold-until-time=2030-01-01T10:00:00Z", "job-hold-until-time"},
        {"c75", "job-password=1234 job-password-encryption=md5", "job-password-encryption"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.printer) + ": " + c.options);
        ipp_t *response = app_.request(IPP_OP_VALIDATE_JOB, c.printer, c.options);
        ASSERT_NE(response, nullptr);
        if (*c.refused == '\0') {
            // Only the plain OK passes. IPP has other success codes, such as the one for ignored
            // or substituted attributes, and those would mean that the option was not taken as
            // sent.
            EXPECT_EQ(ippGetStatusCode(response), IPP_STATUS_OK)
                << ippErrorString(ippGetStatusCode(response));
        } else {
            EXPECT_EQ(ippGetStatusCode(response), IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES);
            ipp_attribute_t *attr = ippFindAttribute(response, c.refused, IPP_TAG_ZERO);
            ASSERT_NE(attr, nullptr);
            // The name alone proves little, as an attribute may stand in any group of a response.
            // The group is what tells the client that this attribute was the reason.
            EXPECT_EQ(ippGetGroupTag(attr), IPP_TAG_UNSUPPORTED_GROUP);
        }
        ippDelete(response);
    }
}

// The job's settings reach the stream; the passcode reaches the printer and nothing else.
TEST_F(PrinterApp, PrintJobStreamCarriesTheSettings) {
    ASSERT_TRUE(Ipptool(app_, "c75", "print-job.test", {"pin=864209"}, pdf_));
    // The id is 1 because this is the first job of a printer made in SetUp. Waiting for the end of
    // the job comes before reading the capture, which could otherwise hold half a stream.
    EXPECT_EQ(app_.waitJob("c75", 1), IPP_JSTATE_COMPLETED);

    const auto jobs = SplitJobs(app_.captured("c75"));
    ASSERT_EQ(jobs.size(), 1u);
    const std::string &job = jobs.front();
    // The closing quote and line end are part of the search, so a longer name such as alice2 would
    // not match.
    EXPECT_NE(job.find("@JOAU=alice\"\n"), std::string::npos) << job;
    EXPECT_NE(job.find("@DAID=sales\"\n"), std::string::npos);
    EXPECT_NE(job.find("<RequestingUserName>alice</RequestingUserName>"), std::string::npos);
    EXPECT_NE(job.find("<JobPassword>864209</JobPassword>"), std::string::npos);
    EXPECT_NE(job.find("<Copies>2</Copies>"), std::string::npos);
    EXPECT_NE(job.find("<Sides>TwoSidedLongEdge</Sides>"), std::string::npos);
    EXPECT_NE(job.find("<MediaSizeName>a3</MediaSizeName>"), std::string::npos);
    EXPECT_NE(job.find("<MediaKey>Recycled</MediaKey>"), std::string::npos);
    EXPECT_NE(job.find("<Finishing>StapleTopLeft</Finishing>"), std::string::npos);
    // Two-sided printing is looked for in both places that carry it: the ticket element Sides
    // above and this PJL setting.
    EXPECT_NE(job.find("DUPLEXTYPE=DUPLEX"), std::string::npos);
    EXPECT_NE(job.find("%PDF-"), std::string::npos);

    // Not in the job's attributes, the spool folder or the log.
    ipp_t *attrs = app_.jobAttributes("c75", 1);
    EXPECT_EQ(ippFindAttribute(attrs, "job-password", IPP_TAG_ZERO), nullptr);
    // Finding the account id shows that the job's attributes really were returned, which gives the
    // missing job-password above its meaning.
    EXPECT_EQ(Text(attrs, "job-account-id"), "sales");
    ippDelete(attrs);
    EXPECT_EQ(AllFiles(app_ / "spool").find("864209"), std::string::npos);
    EXPECT_EQ(app_.log().find("864209"), std::string::npos);
}

TEST_F(PrinterApp, BadPasscodeAbortsTheJobWithItsReason) {
    struct Case {
        const char *printer;
        const char *pin;
    };
    // Not digits; shorter than the model's minimum (4); longer than 12.
    const Case cases[] = {{"c75", "12ab"}, {"c30", "123"}, {"c30", "1234567890123"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pin);
        // The print request itself succeeds and gives an id. The passcode is refused later, while
        // the job is processed, so the outcome has to be read from the job's state and message.
        const int id = app_.print(c.printer, std::string("job-password=") + c.pin, pdf_);
        ASSERT_GT(id, 0);
        std::string message;
        EXPECT_EQ(app_.waitJob(c.printer, id, &message), IPP_JSTATE_ABORTED);
        EXPECT_NE(message.find("passcode"), std::string::npos) << message;
        // The message is shown to clients, so it may name the passcode rule but must not repeat
        // what was typed.
        EXPECT_EQ(message.find(c.pin), std::string::npos) << message;
    }
    // Nothing went out unprotected.
    EXPECT_TRUE(SplitJobs(app_.captured("c75")).empty());
    EXPECT_TRUE(SplitJobs(app_.captured("c30")).empty());
}

TEST_F(PrinterApp, RefusedPrintJobPrintsNothing) {
    ipp_t *response =
        app_.request(IPP_OP_PRINT_JOB, "c75",
                     "job-password=4321 finishings-col={finishing-template=saddle-stitch}", pdf_);
    EXPECT_EQ(ippGetStatusCode(response), IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES);
    ippDelete(response);
    // A good job after it prints, and alone.
    const int id = app_.print("c75", "", pdf_);
    // This job has no passcode and no template. Exactly one stream in the capture means the
    // refused request sent nothing, and a stream without JobPassword means its 4321 was not
    // carried over to the next job.
    ASSERT_GT(id, 0);
    EXPECT_EQ(app_.waitJob("c75", id), IPP_JSTATE_COMPLETED);
    const auto jobs = SplitJobs(app_.captured("c75"));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs.front().find("<JobPassword>"), std::string::npos);
}

// A refused Create-Job leaves no job waiting for a document.
TEST_F(PrinterApp, RefusedCreateJobIsCanceled) {
    ipp_t *response =
        app_.request(IPP_OP_CREATE_JOB, "c30", "job-password=4321 output-bin=stacker-1");
    EXPECT_EQ(ippGetStatusCode(response), IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES);
    // The id is copied out before the response is deleted. A missing job-id gives 0, which the
    // assertion below catches.
    const int id = ippGetInteger(ippFindAttribute(response, "job-id", IPP_TAG_INTEGER), 0);
    ippDelete(response);
    // (PAPPL made the job before the refusal was known, and reports its id.)
    ASSERT_GT(id, 0);
    EXPECT_EQ(app_.waitJob("c30", id), IPP_JSTATE_CANCELED);
    EXPECT_TRUE(SplitJobs(app_.captured("c30")).empty());
}

// Adding the test's scheme after PAPPL registered its own keeps file://, socket:// and usb://.
TEST_F(PrinterApp, BuiltInDevicesStayBesideTheTestScheme) {
    std::filesystem::create_directories(app_ / "files");
    ASSERT_EQ(app_.runClient({"add", "-d", "filed", "-v", "file://" + (app_ / "files"), "-m",
                              "qz-office-c30"}),
              0);
    // Adding this printer is the whole check: no job is sent to it, so nothing has to listen on
    // the port.
    ASSERT_EQ(
        app_.runClient({"add", "-d", "net", "-v", "socket://127.0.0.1:9", "-m", "qz-office-c30"}),
        0);
    const int id = app_.print("filed", "job-account-id=files", pdf_);
    ASSERT_GT(id, 0);
    EXPECT_EQ(app_.waitJob("filed", id), IPP_JSTATE_COMPLETED);
    // The test does not rely on the names of the files written into the folder, so it reads them
    // all.
    std::string written;
    for (const auto &entry : std::filesystem::directory_iterator(app_ / "files"))
        written += readFile(entry.path().string());
    EXPECT_NE(written.find("@DAID=files"), std::string::npos);
}

// Jobs of two printers run at the same time, each in its own filter process.
TEST_F(PrinterApp, TwoPrintersAtOnceCarryOnlyTheirOwnJob) {
    // Sixty pages instead of the fixture's two keep each job busy for longer, which gives the two
    // a chance to overlap.
    const std::string big = WriteTestPdf(app_ / "big.pdf", 60);
    // Each thread writes its own element and the values are read only after the joins, so no lock
    // is needed. A print that never got an id leaves 0.
    int ids[2] = {0, 0};
    std::thread first([&] {
        ids[0] = app_.print("c75", "job-account-id=east job-password=1111", big, "ann", "East");
    });
    std::thread second([&] {
        ids[1] = app_.print("c30", "job-account-id=west job-password=2222", big, "bob", "West");
    });
    // Both joins must come before the first ASSERT: it returns from the function, and destroying a
    // thread that is still joinable ends the whole test program.
    first.join();
    second.join();
    ASSERT_GT(ids[0], 0);
    ASSERT_GT(ids[1], 0);
    EXPECT_EQ(app_.waitJob("c75", ids[0]), IPP_JSTATE_COMPLETED);
    EXPECT_EQ(app_.waitJob("c30", ids[1]), IPP_JSTATE_COMPLETED);

    struct Expect {
        const char *printer, *mine, *theirs;
    };
    // The rows mirror each other: c75 must hold east and not west, c30 the reverse. Settings
    // leaking from one job into the other would fail the second search.
    for (const Expect &e : {Expect{"c75", "east", "west"}, Expect{"c30", "west", "east"}}) {
        SCOPED_TRACE(e.printer);
        const auto jobs = SplitJobs(app_.captured(e.printer));
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_NE(jobs[0].find(std::string("@DAID=") + e.mine), std::string::npos);
        EXPECT_EQ(jobs[0].find(std::string("@DAID=") + e.theirs), std::string::npos);
    }
    EXPECT_NE(app_.captured("c75").find("<JobPassword>1111</JobPassword>"), std::string::npos);
    EXPECT_NE(app_.captured("c30").find("<JobPassword>2222</JobPassword>"), std::string::npos);
}

// PAPPL's debug log would hold whole requests: the application logs at info level instead.
TEST(PrinterAppLog, NoPasscodeEvenWhenDebugIsAskedFor) {
    // This test starts its own application because the log level is given when the server starts,
    // which the fixture leaves at its default.
    RunningApp app({"log-level=debug"});
    ASSERT_TRUE(app.up());
    ASSERT_TRUE(app.addPrinter("c30", "qz-office-c30"));
    const std::string pdf = WriteTestPdf(app / "doc.pdf");
    const int id = app.print("c30", "job-password=55443322", pdf);
    ASSERT_GT(id, 0);
    EXPECT_EQ(app.waitJob("c30", id), IPP_JSTATE_COMPLETED);
    // The passcode must have reached the printer, or its absence from the log would prove nothing.
    // For the same reason the log is checked for Print-Job below: an empty log would pass the
    // search too.
    EXPECT_NE(app.captured("c30").find("55443322"), std::string::npos);
    EXPECT_EQ(app.log().find("55443322"), std::string::npos);
    EXPECT_NE(app.log().find("Print-Job"), std::string::npos);
}

} // namespace
