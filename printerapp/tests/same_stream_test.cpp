// The same settings through the filter as CUPS runs it (the options on its command line, the
// PPD in the environment) and through the application (IPP attributes) make the same PJL
// header and job ticket.
#include "app_fixture.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

// Runs the filter the way the CUPS scheduler does; its standard output, the job stream.
std::string FilterUnderCups(const std::string &folder, const std::string &ppd,
                            const std::string &printer, const std::string &copies,
                            const std::string &options, const std::string &pdf) {
    // Named by printer alone, so the next case on the same printer truncates this file; that works
    // because the text is read back before the function returns.
    const std::string out = folder + "/cups-" + printer + ".prn";
    // The child must not return into the test program. Its paths end in `execl` or `_exit(127)`,
    // and `_exit` skips the exit handlers and the buffered output copied from the parent.
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen(out.c_str(), "wb", stdout) == nullptr ||
            std::freopen((out + ".log").c_str(), "wb", stderr) == nullptr)
            _exit(127);
        // Set in the child after the fork, so neither the test process nor the application it runs
        // sees these values.
        setenv("PPD", ppd.c_str(), 1);
        setenv("CONTENT_TYPE", "application/pdf", 1);
        setenv("FINAL_CONTENT_TYPE", "application/vnd.cups-raw", 1);
        setenv("PRINTER", printer.c_str(), 1);
        setenv("TMPDIR", folder.c_str(), 1);
        // A value inherited from the test's own environment would reach the filter; here the
        // settings come from the options argument and the PPD.
        unsetenv("QZ_JOB_OPTIONS_FD");
        // The argument order of a CUPS filter: job id, user, title, copies, options, file. With
        // the file named, nothing has to be fed to standard input.
        execl(QZ_FILTER_PROGRAM, QZ_FILTER_PROGRAM, "41", "alice", "Quarterly report",
              copies.c_str(), options.c_str(), pdf.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Status 127 means that a redirection or the `execl` failed, not that the filter refused the
    // job. The check is an EXPECT because the function returns a string, which the ASSERT macros
    // do not allow.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(out + ".log");
    return readFile(out);
}

// Each case runs the filter first and takes its header and ticket as the expected text, then
// prints the same PDF through the application and compares the newest captured job with it.
TEST(SameStream, FilterUnderCupsAndTheApplicationAgree) {
    RunningApp app;
    ASSERT_TRUE(app.up()) << app.log();
    ASSERT_TRUE(app.addPrinter("c30", "qz-office-c30"));
    ASSERT_TRUE(app.addPrinter("c75", "qz-office-c75f"));
    const std::string pdf = WriteTestPdf(app / "doc.pdf", 3);

    struct Case {
        const char *printer;
        const char *ipp;    // the job's IPP attributes
        const char *cups;   // the filter's options for the same settings on the PPD queue
        const char *copies; // the filter's copies argument
    };
    // The two spellings of a row must mean the same job. For the custom size, IPP counts
    // hundredths of a millimetre and the PPD name whole points: 15000 is 150 mm or 425.2 points,
    // 20000 is 200 mm or 566.9 points, hence `Custom.425x566` with the fractions cut off.
    const Case cases[] = {
        {"c30", "", "media=A4", "1"},
        {"c30", "copies=3 sides=two-sided-short-edge",
         "media=A4 Duplex=DuplexTumble com.apple.print.PrintSettings.PMDuplexing..n.=3", "3"},
        {"c30", "print-color-mode=monochrome media=iso_a3_297x420mm", "media=A3 QZColorMode=Black",
         "1"},
        {"c30", "job-password=2468 job-account-id=sales job-accounting-user-id=bob",
         "media=A4 job-password=2468 job-password-encryption=none job-account-id=sales "
         "job-accounting-user-id=bob",
         "1"},
        {"c30",
         "qz-jog=end-of-set copies=2 "
         "multiple-document-handling=separate-documents-uncollated-copies",
         "media=A4 Jog=EndOfSet Collate=False", "2"},
        {"c75",
         "finishings-col={finishing-template=staple-top-left} output-bin=stacker-1 "
         "media-col={media-size-name=iso_a3_297x420mm media-type=stationery-recycled}",
         "media=A3 QZStaple=UpperLeftSinglePort MediaType=RecyclePaper OutputBin=FinisherTray",
         "1"},
        {"c75", "finishings-col={finishing-template=punch-triple-left} sides=two-sided-long-edge",
         "media=A4 QZPunch=Left QZNumPunchHoles=3Holes Duplex=DuplexNoTumble "
         "com.apple.print.PrintSettings.PMDuplexing..n.=2",
         "1"},
        {"c75",
         "finishings-col={finishing-template=booklet-maker} qz-int-cover-sheet=1st-tray "
         "qz-sig-vol=5-sheets",
         "media=A4 QZSignature=LeftSigCenterStaple QZIntCoverSheet=1stTray QZSigVol=5Sheets", "1"},
        {"c75", "media-col={media-size={x-dimension=15000 y-dimension=20000}}",
         "media=Custom.425x566", "1"},
        {"c75", "job-password=97531 finishings-col={finishing-template=staple-dual-left}",
         "media=A4 job-password=97531 job-password-encryption=none QZStaple=LeftDoublePort", "1"},
    };
    // Jobs captured so far, c30 first and c75 second. A printer's capture grows from case to case,
    // so the expected count has to grow with it.
    std::size_t printed[2] = {0, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.printer) + ": " + c.ipp);
        const bool c30 = std::string(c.printer) == "c30";
        const std::string ppd =
            app.ppdFolder() + (c30 ? "/qz-office-c30.ppd" : "/qz-office-c75f.ppd");
        const std::string expected =
            HeaderAndTicket(FilterUnderCups(app / "", ppd, c.printer, c.copies, c.cups, pdf));
        // Without this check, two outputs that both lack a ticket could compare equal and pass.
        ASSERT_NE(expected.find("</PwgPrintJobTicket>"), std::string::npos);

        const int id = app.print(c.printer, c.ipp, pdf);
        ASSERT_GT(id, 0);
        ASSERT_EQ(app.waitJob(c.printer, id), IPP_JSTATE_COMPLETED);
        const auto jobs = SplitJobs(app.captured(c.printer));
        // Exactly one job more than after the printer's previous case: the fifth c30 case expects
        // 5, the first c75 case after it expects 1. This also makes `jobs.back()` the job just
        // printed.
        ASSERT_EQ(jobs.size(), ++printed[c30 ? 0 : 1]);
        EXPECT_EQ(HeaderAndTicket(jobs.back()), expected);
    }
}

} // namespace
