// The filter inside a real CUPS: a private cupsd with queues on our PPDs and a file: device,
// jobs submitted with lp, and the captured job stream taken apart and checked. Needs root
// (CUPS runs filters as lp from root-owned folders) and the cups packages.
#include "document_fixture.h"
#include "private_cupsd.h"

#include <gtest/gtest.h>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <unistd.h>

using namespace qztest;

namespace {

#ifdef QZ_FILTER_PROGRAM

const std::string kSource = QZ_SOURCE_DIR;
constexpr const char *kCopies = "com.apple.print.PrintSettings.PMCopies..n.=2";
constexpr const char *kTotal3 = "com.apple.print.PrintSettings.PMTotalSidesImaged..n.=3";

// The job stream in its sections.
struct JobStream {
    std::string header, ticket, pdf, trailer;

    // Cuts the stream at three marks: the first XML declaration, the ticket's closing tag with its
    // line feed, and the last exit sequence. The four sections lie end to end, so joined they give
    // the stream back. A missing mark gives nullopt.
    static std::optional<JobStream> split(const std::string &s) {
        const auto xml = s.find("<?xml");
        const std::string end = "</PwgPrintJobTicket>\n";
        const auto ticketEnd = s.find(end);
        // Searched from the back because the header opens with the same sequence; a forward search
        // would stop at offset 0.
        const auto exit = s.rfind("\x1b%-12345X");
        // An exit sequence before the ticket's end is the opening one, so the job was cut short.
        // Going on would make exit - pdfStart wrap round to a huge length and pass the rest of the
        // stream off as the PDF.
        if (xml == std::string::npos || ticketEnd == std::string::npos ||
            exit == std::string::npos || exit < ticketEnd)
            return std::nullopt;
        const auto pdfStart = ticketEnd + end.size();
        return JobStream{s.substr(0, xml), s.substr(xml, pdfStart - xml),
                         s.substr(pdfStart, exit - pdfStart), s.substr(exit)};
    }
};

// One scheduler serves the whole suite, with static queues and files. The print helpers keep the
// tests apart: they delete the queue's output before a job and wait for the queue to go idle after
// it.
class CupsEndToEnd : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        skipReason_ = PrivateCupsd::Unavailable();
        if (!skipReason_.empty())
            return;
        cupsd_ = std::make_unique<PrivateCupsd>();
        if (!cupsd_->start(QZ_FILTER_PROGRAM)) {
            skipReason_ = "private cupsd did not start";
            return;
        }
        // A printer that cannot make copies itself: pdftopdf sends every copy, so the filter
        // receives a pre-copied document.
        const std::string sjis = kSource + "/resources/tests/ppd/qz-office-c30.ppd";
        std::string ppd = readFile(sjis);
        // A length of 0 replaces nothing, so the line is inserted in front of the first filter
        // entry. The PPD must have one: with no match find gives npos and replace throws
        // std::out_of_range.
        ppd.replace(ppd.find("*cupsFilter:"), 0, "*cupsManualCopies: True\n");
        writeFile(*cupsd_ / "manual-copies.ppd", ppd);
        ASSERT_TRUE(cupsd_->addQueue("c30", sjis));
        ASSERT_TRUE(cupsd_->addQueue("c30u", kSource + "/resources/tests/ppd/qz-office-c30u.ppd"));
        ASSERT_TRUE(cupsd_->addQueue("copies", *cupsd_ / "manual-copies.ppd"));
        // Jobs from IPP clients; the refused ones are cancelled here, apart from other queues.
        ASSERT_TRUE(cupsd_->addQueue("secure", sjis));
        writePdf(*cupsd_ / "three.pdf", {kA4, kA4, kA3});
        writeFile(*cupsd_ / "note.txt", "hello from a plain text job\n");
        // Mode 0755 lets accounts other than the owner enter the folder, which the filters need as
        // they run as lp.
        chmod(cupsd_->path().c_str(), 0755);
        writeFile(*cupsd_ / "cupsfilter-files.conf",
                  "ServerBin " + *cupsd_ / "lib" + "\nDataDir /usr/share/cups\n");
    }
    static void TearDownTestSuite() { cupsd_.reset(); }
    void SetUp() override {
        if (!skipReason_.empty())
            GTEST_SKIP() << skipReason_;
    }

    // Prints `file` on `queue` with `options` (each "-o" value) and returns the job stream.
    static JobStream print(const std::string &queue, const std::vector<std::string> &options,
                           const std::string &file, const char *copies = "1") {
        const std::string out = cupsd_->output(queue);
        // The last job's output goes first, or a job that wrote nothing would be judged by the
        // stream of the one before.
        std::filesystem::remove(out);
        std::vector<std::string> args = {"lp", "-h", cupsd_->socket(), "-d", queue, "-n", copies};
        for (const std::string &o : options) {
            args.push_back("-o");
            args.push_back(o);
        }
        args.push_back(file);
        EXPECT_EQ(runProgram(args), 0);
        // lp returns as soon as the job is queued, so the output can be read only once the queue
        // is idle.
        EXPECT_TRUE(cupsd_->waitIdle(queue));
        const auto stream = JobStream::split(readFile(out));
        EXPECT_TRUE(stream.has_value()) << "no complete job stream for " << queue;
        // After a failed split the caller gets empty sections instead of an access to an empty
        // optional, and expectSections then fails too.
        return stream.value_or(JobStream{});
    }

    // ipptool's address of a queue: the scheduler's socket path is the host part.
    static std::string ippUri(const std::string &queue) {
        std::string host;
        // A plain slash would end the host part of the URI, so /run/a.sock becomes
        // %2Frun%2Fa.sock.
        for (const char c : cupsd_->socket())
            host += c == '/' ? std::string("%2F") : std::string(1, c);
        return "ipp://" + host + "/printers/" + queue;
    }

    // Runs ipptool's `tests` on `queue`, with three.pdf as the $filename; true when every test
    // passed, its report in `report`.
    static bool ipptool(const std::string &queue, const std::string &tests, std::string &report) {
        writeFile(*cupsd_ / "job.test", tests);
        const std::string out = *cupsd_ / "ipptool.out";
        const int status = runProgram(
            {"ipptool", "-t", "-f", *cupsd_ / "three.pdf", ippUri(queue), *cupsd_ / "job.test"},
            out);
        report = readFile(out) + readFile(out + ".log");
        return status == 0;
    }

    // Sends `attributes` (ipptool ATTR lines, either group) with a Print-Job from user alice
    // and returns the job stream once the job is done.
    static JobStream printOverIpp(const std::string &queue, const std::string &operation,
                                  const std::string &job = "") {
        const std::string out = cupsd_->output(queue);
        std::filesystem::remove(out);
        std::string report;
        EXPECT_TRUE(ipptool(queue, printJobTest(operation, job), report)) << report;
        EXPECT_TRUE(cupsd_->waitIdle(queue));
        const auto stream = JobStream::split(readFile(out));
        EXPECT_TRUE(stream.has_value()) << "no complete job stream for " << queue;
        return stream.value_or(JobStream{});
    }

    // Builds one ipptool test. `operation` goes in before the GROUP line that opens the job
    // attributes, so job-password lands in the operation group where IPP expects it; `job` follows
    // copies in the job group. Both must be whole lines with their line feeds, or empty. ipptool
    // remembers the returned job-id, so a following test in the same text can use $job-id.
    static std::string printJobTest(const std::string &operation, const std::string &job) {
        return "{\n NAME \"Print-Job\"\n OPERATION Print-Job\n" + std::string(kIppRequest) +
               " ATTR name requesting-user-name alice\n"
               " ATTR mimeMediaType document-format application/pdf\n" +
               operation + " GROUP job-attributes-tag\n ATTR integer copies 1\n" + job +
               " FILE $filename\n STATUS successful-ok\n EXPECT job-id\n}\n";
    }

    // Opens the operation group. IPP wants the charset first and the natural language second, so
    // further attributes have to follow these lines.
    static constexpr const char *kIppRequest =
        " GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
        " ATTR naturalLanguage attributes-natural-language en\n ATTR uri printer-uri $uri\n";

    // The text of every page of the stream's PDF.
    static std::vector<std::string> pageTexts(const JobStream &job) {
        std::vector<std::string> texts;
        std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(
            job.pdf.data(), static_cast<int>(job.pdf.size())));
        // An unreadable PDF gives an empty list; expectPageNames and the text job test catch that
        // by the page count.
        if (!doc)
            return texts;
        for (int i = 0; i < doc->pages(); ++i) {
            std::unique_ptr<poppler::page> page(doc->create_page(i));
            const auto bytes = page->text().to_utf8();
            texts.emplace_back(bytes.begin(), bytes.end());
        }
        return texts;
    }

    // QPDF reads from the caller's buffer and does not copy it, and the page helpers refer back to
    // `pdf`. So `job` must outlive `pdf`, and `pdf` the returned pages; the tests declare them in
    // that order.
    static std::vector<QPDFPageObjectHelper> pages(const JobStream &job, QPDF &pdf) {
        pdf.processMemoryFile("job", job.pdf.data(), job.pdf.size());
        return QPDFPageDocumentHelper(pdf).getAllPages();
    }

    // Checks the frame that the printed jobs share whatever their options. rfind with position 0
    // looks at the start of the string alone, so a result of 0 means "starts with". The empty
    // sections of a failed print fail here.
    static void expectSections(const JobStream &job) {
        EXPECT_EQ(job.header.rfind(
                      "\x1b%-12345X@PJL SET STRINGCODESET=CP932\n@PJL JOB MODE=PRINTER\n", 0),
                  0u);
        EXPECT_NE(job.header.find("@PJL ENTER LANGUAGE=PDF\n"), std::string::npos);
        EXPECT_EQ(job.pdf.rfind("%PDF-", 0), 0u);
        EXPECT_NE(job.trailer.find("@PJL COMMENT KVJOBINFO"), std::string::npos);
        EXPECT_TRUE(job.trailer.ends_with("@PJL EOJ\n"));
    }

    // Checks number and order of the pages: {1, 2, 3} wants "page 1" on the first, "page 2" on the
    // second, "page 3" on the third and no fourth. It is a substring search, so "page 1" would
    // match "page 10" as well. The ASSERT leaves this helper, not the calling test.
    static void expectPageNames(const JobStream &job, const std::vector<int> &names) {
        const auto texts = pageTexts(job);
        ASSERT_EQ(texts.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_NE(texts[i].find("page " + std::to_string(names[i])), std::string::npos)
                << texts[i];
    }

    static inline std::unique_ptr<PrivateCupsd> cupsd_;
    static inline std::string skipReason_;
};

TEST_F(CupsEndToEnd, PlainJobOnBothPrinters) {
    for (const char *queue : {"c30", "c30u"}) {
        const JobStream job = print(queue, {}, *cupsd_ / "three.pdf");
        expectSections(job);
        expectPageNames(job, {1, 2, 3});
        QPDF pdf;
        // A leading -1 0 0 -1 matrix is a half turn; without a turning option no page may start
        // with one. TurnedJobs checks the opposite.
        for (auto &page : pages(job, pdf))
            EXPECT_NE(pageContent(page).rfind("q\n-1 0 0 -1 ", 0), 0u);
    }
}

TEST_F(CupsEndToEnd, PreCopiedJobKeepsOneCopy) {
    // The queue's PPD makes pdftopdf write both copies, six pages in all: 1 2 3 1 2 3 collated, 1
    // 1 2 2 3 3 uncollated. Either order has to come out of the filter as 1 2 3.
    for (const char *collate : {"Collate=true", "Collate=false"}) {
        const JobStream job =
            print("copies", {collate, kCopies, kTotal3}, *cupsd_ / "three.pdf", "2");
        expectSections(job);
        expectPageNames(job, {1, 2, 3});
    }
}

TEST_F(CupsEndToEnd, TurnedJobs) {
    // Two ways to the same half turn: the option itself, or the bypass tray with a long-edge
    // setting. Both must give the same matrix.
    const std::vector<std::vector<std::string>> turns = {
        {"QZTurnPage=true"}, {"QZInputSlot=BypassTray", "QZMSILeadingEdge=LongEdgeR"}};
    for (const auto &options : turns) {
        const JobStream job = print("c30", options, *cupsd_ / "three.pdf");
        expectSections(job);
        expectPageNames(job, {1, 2, 3});
        QPDF pdf;
        auto all = pages(job, pdf);
        ASSERT_EQ(all.size(), 3u);
        // The matrix sends (x, y) to (595 - x, 842 - y), so the corner (0, 0) lands on (595, 842),
        // the far corner of A4 in points: a half turn that stays on the sheet.
        EXPECT_EQ(pageContent(all[0]).rfind("q\n-1 0 0 -1 595 842 cm\n", 0), 0u);
        // pdftopdf has fitted the A3 page onto the queue's A4 paper.
        EXPECT_EQ(pageContent(all[2]).rfind("q\n-1 0 0 -1 595 842 cm\n", 0), 0u);
    }
}

TEST_F(CupsEndToEnd, RasterisedJob) {
    const JobStream job = print("c30u", {"QZPDFRasterizedMode=true"}, *cupsd_ / "three.pdf");
    expectSections(job);
    QPDF pdf;
    auto all = pages(job, pdf);
    ASSERT_EQ(all.size(), 3u);
    for (auto &page : all) { // A4 paper at 300 dpi; pdftopdf has fitted the A3 page onto it
        // getAttribute also finds resources inherited from the page tree, which a plain key lookup
        // on the page would miss.
        QPDFObjectHandle image =
            page.getAttribute("/Resources", false).getKey("/XObject").getKey("/Im0");
        ASSERT_TRUE(image.isStream());
        // A4 is 595 by 842 points: 595 * 300 / 72 = 2479.2 and 842 * 300 / 72 = 3508.3, with the
        // fraction dropped.
        EXPECT_EQ(image.getDict().getKey("/Width").getIntValueAsInt(), 2479);
        EXPECT_EQ(image.getDict().getKey("/Height").getIntValueAsInt(), 3508);
    }
    for (const std::string &text : pageTexts(job))
        EXPECT_EQ(text.find("page"), std::string::npos); // pictures, no text
}

TEST_F(CupsEndToEnd, OrientationIsNotPassedToTheConversion) {
    // Value 4 is landscape in IPP. A page passes without /Rotate as well as with 0, since 0 is its
    // default in PDF.
    const JobStream job = print("c30", {"orientation-requested=4"}, *cupsd_ / "three.pdf");
    QPDF pdf;
    for (auto &page : pages(job, pdf)) {
        QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
        EXPECT_TRUE(rotate.isNull() || rotate.getIntValue() == 0);
    }
}

TEST_F(CupsEndToEnd, TextInputConvertedByTheChain) {
    const JobStream job = print("c30u", {}, *cupsd_ / "note.txt");
    expectSections(job);
    const auto texts = pageTexts(job);
    ASSERT_EQ(texts.size(), 1u);
    // texttopdf's embedded font maps no glyph back to Unicode, so only the amount of text is
    // checked: one glyph for each character of the line (spaces included).
    std::size_t letters = 0;
    // Counts the bytes that are not white space, so line breaks in the extracted text do not
    // matter. The line has 22 letters and 5 spaces, and all 27 are expected, because the spaces
    // too arrive as bytes that are not blank.
    for (const char c : texts[0])
        letters += std::isspace(static_cast<unsigned char>(c)) ? 0 : 1;
    EXPECT_EQ(letters, std::string_view("hello from a plain text job").size()) << texts[0];
}

TEST_F(CupsEndToEnd, QueuesAdvertiseSecureAndAccountedPrinting) {
    // 12 is the longest passcode, in step with the "4 to 12 digits" of the refusal message. "none"
    // announces that it is taken unencrypted; RefusedIppPasscodeFailsTheJob shows md5 turned down.
    const std::string test =
        "{\n NAME \"Get-Printer-Attributes\"\n OPERATION Get-Printer-Attributes\n" +
        std::string(kIppRequest) +
        " STATUS successful-ok\n"
        " EXPECT job-password-supported OF-TYPE integer WITH-VALUE 12\n"
        " EXPECT job-password-encryption-supported OF-TYPE keyword WITH-VALUE none\n"
        " EXPECT job-account-id-supported OF-TYPE boolean WITH-VALUE true\n"
        " EXPECT job-accounting-user-id-supported OF-TYPE boolean WITH-VALUE true\n}\n";
    for (const char *queue : {"c30", "c30u"}) {
        std::string report;
        EXPECT_TRUE(ipptool(queue, test, report)) << queue << "\n" << report;
    }
}

TEST_F(CupsEndToEnd, IppPasscodeMakesASecureJob) {
    const JobStream job = printOverIpp("secure", " ATTR octetString job-password 4321\n"
                                                 " ATTR keyword job-password-encryption none\n");
    expectSections(job);
    // The whole element is compared with its tabs and order, so an extra or moved child fails too.
    // The name alice comes from printJobTest.
    EXPECT_NE(job.ticket.find("\t<JobDescription>\n"
                              "\t\t<ContentsBridgeMode>5</ContentsBridgeMode>\n"
                              "\t\t<RequestingUserName>alice</RequestingUserName>\n"
                              "\t\t<JobPassword>4321</JobPassword>\n"
                              "\t</JobDescription>\n"),
              std::string::npos)
        << job.ticket;
    EXPECT_NE(job.header.find("@JOAU=alice\"\n"), std::string::npos) << job.header;
}

TEST_F(CupsEndToEnd, IppAccountingReachesTheHeader) {
    const JobStream job = printOverIpp("secure", "",
                                       " ATTR name job-account-id acc7\n"
                                       " ATTR name job-accounting-user-id bob\n");
    expectSections(job);
    // bob replaces the requesting user alice in @JOAU and also fills @UJAU on the very next line.
    // The tab after the second bob ends the name, so a longer one such as bobby would not match.
    EXPECT_NE(job.header.find("@JOAU=bob\"\n@PJL SET JOBATTR=\"@UJAU=bob\t"), std::string::npos)
        << job.header;
    EXPECT_NE(job.header.find("@DAID=acc7\"\n"), std::string::npos) << job.header;
    EXPECT_EQ(job.ticket.find("JobPassword"), std::string::npos);
}

TEST_F(CupsEndToEnd, IppJobWithThePanesKeysKeepsThePanesValues) {
    const std::string key = " ATTR name com.tamsolin.qd.jt.printsettings.pdf.jp.";
    // User and account are sent twice, as IPP attributes and under the pane's keys, and a print
    // type goes with the passcode. The pane has to win: a proof print without 4321, and pane-user
    // and pane-account where bob and acc7 would stand.
    const JobStream job = printOverIpp(
        "secure", " ATTR octetString job-password 4321\n",
        " ATTR name job-account-id acc7\n ATTR name job-accounting-user-id bob\n" + key +
            "PrintTypeTicketKey 3\n" + key + "JBAManageTypeListTicketKey 2\n" + key +
            "JBAUserIDListCtrlTicket 2\n" + key + "JBAUserIDTextEditTicket pane-user\n" + key +
            "JBAAccountIDTextEditTicket pane-account\n");
    expectSections(job);
    EXPECT_EQ(job.ticket.find("JobPassword"), std::string::npos) << job.ticket;
    EXPECT_NE(job.ticket.find("<ProofPrint>"), std::string::npos) << job.ticket;
    EXPECT_NE(job.header.find("@JOAU=pane-user\"\n"), std::string::npos) << job.header;
    EXPECT_NE(job.header.find("@DAID=pane-account\"\n"), std::string::npos) << job.header;
}

// A passcode the printer cannot take stops the job with the rule as its message, and nothing
// reaches the device.
TEST_F(CupsEndToEnd, RefusedIppPasscodeFailsTheJob) {
    // ipptool takes a backslash in a regular expression as its own escape: "." stands in.
    const std::string rule = "The secure print passcode .job-password. must be ";
    // 987 is one digit short of the minimum of 4. 4321 has a good length but is announced as md5,
    // so it fails on the encryption alone and gets the other message.
    const std::vector<std::pair<std::string, std::string>> refusals = {
        {" ATTR octetString job-password 987\n", rule + "4 to 12 digits"},
        {" ATTR octetString job-password 4321\n ATTR keyword job-password-encryption md5\n",
         rule + "sent as typed"}};
    for (const auto &[attributes, message] : refusals) {
        const std::string out = cupsd_->output("secure");
        std::filesystem::remove(out);
        // Two ipptool tests in one text. The first submits the job and must succeed, as the
        // refusal comes later; the second polls, up to the limit of 60, until the job state is 6,
        // processing-stopped in IPP. The message pattern is anchored at both ends and allows no
        // digit between the rule and the closing words, so a passcode repeated there would fail
        // it.
        const std::string test =
            printJobTest(attributes, "") +
            "{\n NAME \"stopped with the rule\"\n OPERATION Get-Job-Attributes\n" + kIppRequest +
            " ATTR integer job-id $job-id\n STATUS successful-ok\n"
            " EXPECT job-state WITH-VALUE 6 REPEAT-NO-MATCH\n REPEAT-LIMIT 60\n"
            " EXPECT job-printer-state-message WITH-VALUE \"/^" +
            message + "[^0-9]*; the job was not printed.$/\"\n}\n";
        std::string report;
        EXPECT_TRUE(ipptool("secure", test, report)) << report;
        // A stopped job stays queued until someone cancels it.
        EXPECT_EQ(runProgram({"cancel", "-h", cupsd_->socket(), "-a", "secure"}), 0);
        EXPECT_TRUE(cupsd_->waitIdle("secure", 30));
        EXPECT_EQ(readFile(out).find("%PDF-"), std::string::npos);
    }
}

// The PPD's entry fields, as a desktop print dialog or `lp -o` sends them.
TEST_F(CupsEndToEnd, PpdPasscodeOptionMakesASecureJob) {
    // "Custom." is the PPD syntax for a typed value; with or without it the ticket must hold the
    // bare 4321.
    for (const char *value : {"QZJobPassword=Custom.4321", "QZJobPassword=4321"}) {
        SCOPED_TRACE(value);
        const JobStream job = print("secure", {value}, *cupsd_ / "three.pdf");
        expectSections(job);
        EXPECT_NE(job.ticket.find("\t\t<JobPassword>4321</JobPassword>\n"), std::string::npos)
            << job.ticket;
    }
}

TEST_F(CupsEndToEnd, PpdAccountOptionsReachTheHeader) {
    const JobStream job =
        print("secure", {"QZJobAccountId=Custom.acc7", "QZJobAccountingUserId=Custom.bob"},
              *cupsd_ / "three.pdf");
    expectSections(job);
    EXPECT_NE(job.header.find("@JOAU=bob\"\n@PJL SET JOBATTR=\"@UJAU=bob\t"), std::string::npos)
        << job.header;
    EXPECT_NE(job.header.find("@DAID=acc7\"\n"), std::string::npos) << job.header;
    EXPECT_EQ(job.ticket.find("JobPassword"), std::string::npos);
}

// A job may carry the attribute and the PPD option: the attribute is what the client sent for
// this job, so it wins; the option is read only without it.
TEST_F(CupsEndToEnd, IppAttributeAgainstPpdOption) {
    // An empty passcode is checked: the ticket must then have no JobPassword. An empty account or
    // user is not checked at all. The None rows show that the option neither cancels the attribute
    // nor makes a secure job by itself; the last row shows account and user chosen apart, acc7
    // from the attribute and bob from the option.
    const struct {
        const char *name;
        std::string operation; // operation attributes (job-password)
        std::string job;       // job attributes (the PPD options, the account attributes)
        std::string passcode;  // "" for no secure job
        std::string account;
        std::string user;
    } table[] = {
        {"option only", "", " ATTR name QZJobPassword Custom.1111\n", "1111", "", ""},
        {"attribute only", " ATTR octetString job-password 4321\n", "", "4321", "", ""},
        {"both, different", " ATTR octetString job-password 4321\n",
         " ATTR name QZJobPassword Custom.9999\n", "4321", "", ""},
        {"both, the same", " ATTR octetString job-password 4321\n",
         " ATTR name QZJobPassword 4321\n", "4321", "", ""},
        {"both, option None", " ATTR octetString job-password 4321\n",
         " ATTR name QZJobPassword None\n", "4321", "", ""},
        {"option None alone", "", " ATTR name QZJobPassword None\n", "", "", ""},
        {"account both, different", "",
         " ATTR name job-account-id acc7\n ATTR name QZJobAccountId Custom.other\n"
         " ATTR name job-accounting-user-id bob\n ATTR name QZJobAccountingUserId eve\n",
         "", "acc7", "bob"},
        {"account attribute, user option", "",
         " ATTR name job-account-id acc7\n ATTR name QZJobAccountingUserId Custom.bob\n", "",
         "acc7", "bob"},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        const JobStream job = printOverIpp("secure", row.operation, row.job);
        expectSections(job);
        if (row.passcode.empty()) {
            EXPECT_EQ(job.ticket.find("JobPassword"), std::string::npos) << job.ticket;
        } else {
            EXPECT_NE(job.ticket.find("<JobPassword>" + row.passcode + "</JobPassword>"),
                      std::string::npos)
                << job.ticket;
        }
        if (!row.account.empty()) {
            EXPECT_NE(job.header.find("@DAID=" + row.account + "\"\n"), std::string::npos)
                << job.header;
        }
        if (!row.user.empty()) {
            EXPECT_NE(job.header.find("@UJAU=" + row.user + "\t"), std::string::npos) << job.header;
        }
    }
}

// A PIN from the PPD option that the printer cannot take stops the job with the rule, naming
// the option and never the value.
TEST_F(CupsEndToEnd, RefusedPpdPasscodeFailsTheJob) {
    const std::string rule = "The secure print passcode .QZJobPassword. must be 4 to 12 digits";
    // A letter, too short, a letter in the bare form.
    for (const char *value : {"Custom.12a4", "Custom.987", "12x45"}) {
        SCOPED_TRACE(value);
        const std::string attributes = std::string(" ATTR name QZJobPassword ") + value + "\n";
        const std::string out = cupsd_->output("secure");
        std::filesystem::remove(out);
        // Works as in RefusedIppPasscodeFailsTheJob, with the option in the job group. The closing
        // words follow the rule at once, so the pattern has no room for the refused value.
        const std::string test =
            printJobTest("", attributes) +
            "{\n NAME \"stopped with the rule\"\n OPERATION Get-Job-Attributes\n" + kIppRequest +
            " ATTR integer job-id $job-id\n STATUS successful-ok\n"
            " EXPECT job-state WITH-VALUE 6 REPEAT-NO-MATCH\n REPEAT-LIMIT 60\n"
            " EXPECT job-printer-state-message WITH-VALUE \"/^" +
            rule + "; the job was not printed.$/\"\n}\n";
        std::string report;
        EXPECT_TRUE(ipptool("secure", test, report)) << report;
        EXPECT_EQ(runProgram({"cancel", "-h", cupsd_->socket(), "-a", "secure"}), 0);
        EXPECT_TRUE(cupsd_->waitIdle("secure", 30));
        EXPECT_EQ(readFile(out).find("%PDF-"), std::string::npos);
    }
}

// The same chain without a scheduler: cupsfilter runs the PPD's filter, ours, from our ServerBin.
TEST_F(CupsEndToEnd, CupsfilterRunsThePpdChain) {
    const std::string out = *cupsd_ / "cupsfilter.prn";
    // -p names the PPD, -m the wanted output type, and -e asks for every filter the PPD lists. The
    // ASSERT ends the test on failure, as the checks below would have no stream to read.
    ASSERT_EQ(runProgram({"cupsfilter", "-c", *cupsd_ / "cupsfilter-files.conf", "-p",
                          kSource + "/resources/tests/ppd/qz-office-c30u.ppd", "-m", "printer/qz",
                          "-e", "-o", "QZTurnPage=true", *cupsd_ / "three.pdf"},
                         out),
              0);
    const auto job = JobStream::split(readFile(out));
    ASSERT_TRUE(job.has_value());
    expectSections(*job);
    expectPageNames(*job, {1, 2, 3});
    QPDF pdf;
    auto all = pages(*job, pdf);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(pageContent(all[0]).rfind("q\n-1 0 0 -1 595 842 cm\n", 0), 0u);
}

#endif

} // namespace
