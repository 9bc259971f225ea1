// A printer's "Driver settings" page: what it shows, what it refuses, and that a change reaches
// the next job and outlives the server.
#include "app_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qztest;

namespace {

struct Page {
    http_status_t status = HTTP_STATUS_ERROR;
    std::string body;
};

// GET `path` of the web interface, or POST `form` (URL-encoded) to it; `login` is
// "user:password" for HTTP Basic.
Page Web(const RunningApp &app, const std::string &path, const std::string &form = "",
         const std::string &login = "") {
    Page page;
    http_t *http = app.connect();
    if (http == nullptr)
        return page;
    httpClearFields(http);
    if (!login.empty()) {
        char encoded[256];
        httpEncode64_2(encoded, sizeof encoded, login.data(), static_cast<int>(login.size()));
        httpSetAuthString(http, "Basic", encoded);
    }
    if (form.empty()) {
        httpGet(http, path.c_str());
    } else {
        httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/x-www-form-urlencoded");
        httpSetLength(http, form.size());
        if (httpPost(http, path.c_str()) == 0)
            httpWrite2(http, form.data(), form.size());
    }
    while ((page.status = httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
    }
    char buffer[8192];
    ssize_t n = 0;
    while ((n = httpRead2(http, buffer, sizeof buffer)) > 0)
        page.body.append(buffer, static_cast<std::size_t>(n));
    httpClose(http);
    return page;
}

// The page's session token (PAPPL's guard against posts from other sites).
std::string SessionToken(const std::string &page) {
    const std::string mark = "name=\"session\" value=\"";
    const std::size_t at = page.find(mark);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + mark.size();
    return page.substr(start, page.find('"', start) - start);
}

std::string Banner(const std::string &page) {
    const std::string mark = "<div class=\"banner\">";
    const std::size_t at = page.find(mark);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + mark.size();
    return page.substr(start, page.find("</div>", start) - start);
}

class DriverSettingsPage : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(app_.up()) << app_.log();
        ASSERT_TRUE(app_.addPrinter("c40", "qz-office-c40"));
        pdf_ = WriteTestPdf(app_ / "doc.pdf");
    }

    // Posts the page's form with `fields` and its own token; the message shown.
    std::string post(const std::string &fields) {
        const Page page = Web(app_, "/c40/driver");
        EXPECT_EQ(page.status, HTTP_STATUS_OK);
        const Page answer =
            Web(app_, "/c40/driver", "session=" + SessionToken(page.body) + "&" + fields);
        EXPECT_EQ(answer.status, HTTP_STATUS_OK);
        return Banner(answer.body);
    }

    int printWithPin(const std::string &pin, std::string *message = nullptr) {
        const int id = app_.print("c40", "job-password=" + pin, pdf_);
        return id > 0 ? app_.waitJob("c40", id, message) : 0;
    }

    RunningApp app_;
    std::string pdf_;
};

TEST_F(DriverSettingsPage, PageShowsTheSetUpOfTheModelAndIsLinked) {
    const Page page = Web(app_, "/c40/driver");
    ASSERT_EQ(page.status, HTTP_STATUS_OK);
    EXPECT_NE(page.body.find("Shortest PIN"), std::string::npos);
    EXPECT_NE(page.body.find("<select name=\"QZMinDigitPasscode\">"), std::string::npos);
    EXPECT_NE(page.body.find("<option value=\"HardDisk\" selected>Hard Disk</option>"),
              std::string::npos);
    EXPECT_NE(page.body.find("type=\"password\" name=\"device-key\""), std::string::npos);
    EXPECT_NE(Web(app_, "/c40/").body.find("href=\"/c40/driver\""), std::string::npos);
    EXPECT_EQ(Web(app_, "/nosuch/driver").status, HTTP_STATUS_NOT_FOUND);
}

TEST_F(DriverSettingsPage, RefusedFormsChangeNothing) {
    struct Case {
        const char *name;
        std::string form; // posted as it stands
        const char *message;
    };
    const std::string token = SessionToken(Web(app_, "/c40/driver").body);
    const Case cases[] = {
        {"no token", "QZMinDigitPasscode=8Digits", "Invalid form submission."},
        {"another token", "session=0123&QZMinDigitPasscode=8Digits", "Invalid form submission."},
        {"key of three letters", "session=" + token + "&device-key=ABC&QZMinDigitPasscode=8Digits",
         "The device key must be four letters (A-Z or a-z)."},
        {"key with a digit", "session=" + token + "&device-key=AB1d&QZMinDigitPasscode=8Digits",
         "The device key must be four letters (A-Z or a-z)."},
        {"no such choice", "session=" + token + "&QZMinDigitPasscode=9Digits",
         "Minimum Passcode has no choice 9Digits."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Page answer = Web(app_, "/c40/driver", c.form);
        EXPECT_EQ(Banner(answer.body), c.message);
        EXPECT_NE(answer.body.find("<option value=\"4Digits\" selected>"), std::string::npos);
    }
    EXPECT_EQ(printWithPin("1234"), IPP_JSTATE_COMPLETED) << app_.log();
}

// The shortest PIN and the storage apply to the next job; the key goes to the filter's own
// settings file, never into a page; all of it is there after a new server.
TEST_F(DriverSettingsPage, ChangesReachTheNextJobAndSurviveANewServer) {
    EXPECT_EQ(post("device-key=WxYz&QZMinDigitPasscode=6Digits&QZHardDisk=HardDisk"),
              "Changes saved.");
    const Page page = Web(app_, "/c40/driver");
    EXPECT_EQ(page.body.find("WxYz"), std::string::npos);
    EXPECT_NE(page.body.find("Set for this printer."), std::string::npos);

    std::string message;
    EXPECT_EQ(printWithPin("1234", &message), IPP_JSTATE_ABORTED);
    EXPECT_NE(message.find("passcode"), std::string::npos) << message;
    EXPECT_EQ(printWithPin("123456"), IPP_JSTATE_COMPLETED) << app_.log();
    auto jobs = SplitJobs(app_.captured("c40"));
    ASSERT_EQ(jobs.size(), 1U);
    EXPECT_NE(jobs[0].find("<JobPassword>123456</JobPassword>"), std::string::npos);

    // What the filter reads is the owner's only; PAPPL's state has no key.
    const std::string conf = app_ / "spool/driver/printer-1.conf";
    EXPECT_NE(readFile(conf).find("xspkey = WxYz"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(conf.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0U);
    ASSERT_EQ(stat((app_ / "spool/qz-printer-app.driver").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0U);
    EXPECT_EQ(readFile(app_ / "spool/qz-printer-app.state").find("WxYz"), std::string::npos);

    ASSERT_TRUE(app_.shutdown()) << app_.log();
    ASSERT_TRUE(app_.restart()) << app_.log();
    EXPECT_NE(Web(app_, "/c40/driver").body.find("<option value=\"6Digits\" selected>"),
              std::string::npos);
    EXPECT_EQ(printWithPin("1234"), IPP_JSTATE_ABORTED);

    // Without storage a job with a passcode is refused at once; one without prints.
    EXPECT_EQ(post("QZHardDisk=None"), "Changes saved.");
    EXPECT_NE(Web(app_, "/c40/driver").body.find("<option value=\"6Digits\" selected>"),
              std::string::npos); // left out of the form, kept
    ipp_t *refused = app_.request(IPP_OP_VALIDATE_JOB, "c40", "job-password=123456");
    EXPECT_EQ(ippGetStatusCode(refused), IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES);
    ippDelete(refused);
    EXPECT_EQ(app_.print("c40", "job-password=123456", pdf_), 0);
    const int plain = app_.print("c40", "", pdf_);
    EXPECT_EQ(app_.waitJob("c40", plain), IPP_JSTATE_COMPLETED);
    jobs = SplitJobs(app_.captured("c40"));
    ASSERT_EQ(jobs.size(), 2U);
    EXPECT_EQ(jobs[1].find("<JobPassword>"), std::string::npos);
    // Set back to the model's defaults, nothing is kept but the key.
    EXPECT_EQ(post("QZMinDigitPasscode=4Digits&QZHardDisk=HardDisk"), "Changes saved.");
    EXPECT_EQ(readFile(app_ / "spool/qz-printer-app.driver").find("QZ"), std::string::npos);
}

// A deleted printer's settings go with it; a new printer of the same name starts from the
// model's.
TEST_F(DriverSettingsPage, ANewPrinterOfTheSameNameStartsAfresh) {
    EXPECT_EQ(post("device-key=WxYz&QZMinDigitPasscode=6Digits"), "Changes saved.");
    // Delete-Printer of printer 1. Not the "delete" sub-command: PAPPL 1.3.1 answers printer-id
    // 0 for a printer made since the server started, and the sub-command gives up.
    http_t *http = app_.connect();
    ASSERT_NE(http, nullptr);
    ipp_t *request = ippNewRequest(IPP_OP_DELETE_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "system-uri", nullptr,
                 "ipp://localhost/ipp/system");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "printer-id", 1);
    ipp_t *response = cupsDoRequest(http, request, "/ipp/system");
    httpClose(http);
    ASSERT_EQ(ippGetStatusCode(response), IPP_STATUS_OK) << cupsLastErrorString();
    ippDelete(response);
    EXPECT_EQ(Web(app_, "/c40/driver").status, HTTP_STATUS_NOT_FOUND);
    EXPECT_EQ(Web(app_, "/c40/").status, HTTP_STATUS_NOT_FOUND);
    EXPECT_EQ(readFile(app_ / "spool/qz-printer-app.driver").find("WxYz"), std::string::npos);

    ASSERT_TRUE(app_.addPrinter("c40", "qz-office-c40"));
    EXPECT_EQ(Web(app_, "/c40/").status, HTTP_STATUS_OK);
    const Page page = Web(app_, "/c40/driver");
    EXPECT_EQ(page.status, HTTP_STATUS_OK);
    EXPECT_NE(page.body.find("<option value=\"4Digits\" selected>"), std::string::npos);
    EXPECT_NE(page.body.find("The driver's key is used."), std::string::npos);
}

// With an authentication service nothing changes without a login that the service accepts;
// the status pages stay open.
TEST(DriverSettingsLogin, NeededForEveryChange) {
    // No such PAM service: PAM's "other" policy refuses every login.
    RunningApp app({"auth-service=qz-printer-app-test-none"});
    ASSERT_TRUE(app.up()) << app.log();
    ASSERT_TRUE(app.addPrinter("c40", "qz-office-c40")); // over the local socket
    EXPECT_EQ(Web(app, "/c40/").status, HTTP_STATUS_OK);
    EXPECT_EQ(Web(app, "/c40/driver").status, HTTP_STATUS_UNAUTHORIZED);
    EXPECT_EQ(Web(app, "/c40/driver", "", "root:wrong").status, HTTP_STATUS_UNAUTHORIZED);
    EXPECT_EQ(Web(app, "/c40/driver", "QZHardDisk=None", "root:wrong").status,
              HTTP_STATUS_UNAUTHORIZED);
    EXPECT_EQ(Web(app, "/c40/printing").status, HTTP_STATUS_UNAUTHORIZED);
    EXPECT_EQ(app.log().find("wrong"), std::string::npos);
    // Printing needs no login.
    const int job = app.print("c40", "", WriteTestPdf(app / "doc.pdf"));
    EXPECT_EQ(app.waitJob("c40", job), IPP_JSTATE_COMPLETED);
}

} // namespace
