// A job prints once and the jobs of one printer one after the other, also when PAPPL starts one
// job on two threads (PAPPL 1.3 does when the check for the next job races with the thread it
// started, which happens under load with jobs sent back to back).
#include "app_fixture.h"
#include "job_once.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace qztest;

namespace {

void Raise(std::atomic<int> &most, int value) {
    int seen = most.load();
    while (seen < value && !most.compare_exchange_weak(seen, value)) {
    }
}

// Two threads of one job: the job runs once and both threads get its result.
TEST(PrintOnce, ASecondThreadOfAJobWaitsForTheFirstAndSharesItsResult) {
    for (const bool result : {true, false}) {
        const int job = result ? 9001 : 9002;
        std::atomic<int> runs{0};
        std::atomic<bool> release{false};
        const auto print = [&] {
            ++runs;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return result;
        };
        bool first = !result, second = !result;
        std::thread a([&] { first = qzapp::PrintOnce(1, job, print); });
        while (runs == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::thread b([&] { second = qzapp::PrintOnce(1, job, print); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
        a.join();
        b.join();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(first, result);
        EXPECT_EQ(second, result);
        // A late thread of the same job does not print it again either.
        EXPECT_EQ(qzapp::PrintOnce(1, job, print), result);
        EXPECT_EQ(runs, 1);
    }
}

// Job ids count per printer: job 1 of one printer is not job 1 of another.
TEST(PrintOnce, TheSameJobIdOnTwoPrintersIsTwoJobs) {
    int runs = 0;
    const auto print = [&] {
        ++runs;
        return true;
    };
    EXPECT_TRUE(qzapp::PrintOnce(5, 1, print));
    EXPECT_TRUE(qzapp::PrintOnce(6, 1, print));
    EXPECT_EQ(runs, 2);
}

// Different jobs of one printer never overlap; jobs of different printers may.
TEST(PrintOnce, JobsOfOnePrinterRunOneAfterTheOther) {
    std::atomic<int> inside{0}, most{0};
    const auto print = [&] {
        Raise(most, ++inside);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --inside;
        return true;
    };
    std::vector<std::thread> threads;
    for (int job = 0; job < 6; ++job)
        threads.emplace_back([&, job] { EXPECT_TRUE(qzapp::PrintOnce(2, 9100 + job, print)); });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(most, 1);

    inside = 0;
    most = 0;
    std::atomic<bool> release{false};
    const auto wait = [&] {
        Raise(most, ++inside);
        while (!release && most < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --inside;
        return true;
    };
    std::thread a([&] { EXPECT_TRUE(qzapp::PrintOnce(3, 9200, wait)); });
    std::thread b([&] { EXPECT_TRUE(qzapp::PrintOnce(4, 9201, wait)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    release = true;
    a.join();
    b.join();
    EXPECT_EQ(most, 2);
}

// Jobs sent back to back to one printer: each ends completed, and the printer receives each
// one once and whole.
TEST(PrintOnce, BackToBackJobsEachPrintOnceAndWhole) {
    RunningApp app;
    ASSERT_TRUE(app.up()) << app.log();
    // The job's title goes into the header on a UTF-8 model.
    ASSERT_TRUE(app.addPrinter("c30", "qz-office-c30u"));
    const std::string pdf = WriteTestPdf(app / "doc.pdf", 1);
    constexpr int kJobs = 60;
    std::vector<int> ids;
    for (int i = 1; i <= kJobs; ++i) {
        ids.push_back(app.print("c30", "", pdf, "alice", "job " + std::to_string(i)));
        ASSERT_NE(ids.back(), 0) << "job " << i;
    }
    for (const int id : ids) {
        std::string message;
        EXPECT_EQ(app.waitJob("c30", id, &message), IPP_JSTATE_COMPLETED)
            << "job " << id << ": " << message;
    }
    // PAPPL 1.3 takes the newest waiting job first: the order is PAPPL's, each job once is ours.
    std::multiset<std::string> titles;
    for (const std::string &stream : SplitJobs(app.captured("c30"))) {
        const std::size_t at = stream.find("@ACNA=");
        ASSERT_NE(at, std::string::npos);
        titles.insert(stream.substr(at + 6, stream.find('"', at) - at - 6));
        EXPECT_NE(stream.find("%PDF-"), std::string::npos);
        EXPECT_EQ(stream.find("%PDF-"), stream.rfind("%PDF-")) << "two documents in one stream";
        EXPECT_TRUE(stream.ends_with("@PJL EOJ\n")) << "a stream cut or mixed with another";
    }
    std::multiset<std::string> sent;
    for (int i = 1; i <= kJobs; ++i)
        sent.insert("job " + std::to_string(i));
    EXPECT_EQ(titles, sent);
}

} // namespace
