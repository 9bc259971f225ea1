// A CUPS 2.4 `everywhere` queue on the application: CUPS makes the queue from what the
// printer says of itself and sends secure print, accounting and finishing templates as IPP
// attributes. Needs root (the private scheduler).
#include "app_fixture.h"

#include <gtest/gtest.h>

using namespace qztest;

namespace {

// The capture file once it holds `count` whole jobs (at most 90 s).
std::vector<std::string> WaitForJobs(RunningApp &app, const std::string &printer,
                                     std::size_t count) {
    for (int i = 0; i < 900; ++i) {
        auto jobs = SplitJobs(app.captured(printer));
        if (jobs.size() >= count && jobs.back().find("@PJL EOJ") != std::string::npos)
            return jobs;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return SplitJobs(app.captured(printer));
}

TEST(EverywhereQueue, PrintsASecureAccountedStapledJob) {
    if (const std::string why = PrivateCupsd::Unavailable(); !why.empty())
        GTEST_SKIP() << why;
    RunningApp app;
    ASSERT_TRUE(app.up()) << app.log();
    ASSERT_TRUE(app.addPrinter("c75", "qz-office-c75f"));
    const std::string pdf = WriteTestPdf(app / "doc.pdf", 2);

    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.start(QZ_FILTER_PROGRAM));
    ASSERT_EQ(runProgram({"lpadmin", "-h", cupsd.socket(), "-p", "everywhere", "-E", "-v",
                          app.uri("c75"), "-m", "everywhere"},
                         cupsd / "lpadmin.out"),
              0)
        << readFile(cupsd / "lpadmin.out.log");
    // CUPS turned the printer's finishings-col-database into a finishing template option.
    // (cupsd writes the queue's PPD after lpadmin returns.)
    std::string ppd;
    for (int i = 0; i < 300 && ppd.find("*CloseUI: *cupsFinishingTemplate") == std::string::npos;
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ppd = readFile(cupsd / "etc/ppd/everywhere.ppd");
    }
    // (CUPS 2.4 names the choices in its own way: staple-top-left is StapleTopLeft.)
    for (const char *name : {"StapleTopLeft", "PunchTripleLeft", "BookletMaker", "FoldZ"})
        EXPECT_NE(ppd.find(std::string("*cupsFinishingTemplate ") + name + ":"), std::string::npos)
            << name;
    EXPECT_NE(ppd.find("*cupsJobPassword"), std::string::npos);

    ASSERT_EQ(runProgram({"lp", "-h", cupsd.socket(), "-d", "everywhere", "-t", "Quarterly report",
                          "-o", "job-password=4321", "-o", "job-account-id=sales", "-o",
                          "cupsFinishingTemplate=StapleTopLeft", pdf},
                         cupsd / "lp.out"),
              0)
        << readFile(cupsd / "lp.out.log");
    const auto jobs = WaitForJobs(app, "c75", 1);
    ASSERT_EQ(jobs.size(), 1u) << readFile(cupsd / "log/error_log");
    const std::string &job = jobs.front();
    EXPECT_NE(job.find("<JobPassword>4321</JobPassword>"), std::string::npos) << job;
    EXPECT_NE(job.find("@DAID=sales\"\n"), std::string::npos);
    EXPECT_NE(job.find("<Finishing>StapleTopLeft</Finishing>"), std::string::npos);
    EXPECT_NE(job.find("%PDF-"), std::string::npos);
    EXPECT_EQ(app.log().find("4321"), std::string::npos);
    EXPECT_TRUE(cupsd.waitIdle("everywhere"));
}

} // namespace
