#include "job_once.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace qzapp {

namespace {

enum class Run { running, failed, done };

// A second thread of a job comes while the job runs or soon after it: the results of the last
// jobs are enough to answer it.
constexpr std::size_t kKeptResults = 256;

std::mutex gMutex;
std::condition_variable gChanged;
// Job ids count per printer.
using JobKey = std::pair<int, int>;
std::map<JobKey, Run> gRuns;
std::deque<JobKey> gFinished;
std::set<int> gBusyPrinters;

} // namespace

bool PrintOnce(int printerId, int jobId, const std::function<bool()> &print) {
    const JobKey key{printerId, jobId};
    {
        std::unique_lock lock(gMutex);
        if (gRuns.contains(key)) {
            gChanged.wait(lock, [&] {
                const auto run = gRuns.find(key);
                return run == gRuns.end() || run->second != Run::running;
            });
            const auto run = gRuns.find(key);
            return run == gRuns.end() || run->second == Run::done;
        }
        gRuns[key] = Run::running;
        gChanged.wait(lock, [&] { return !gBusyPrinters.contains(printerId); });
        gBusyPrinters.insert(printerId);
    }
    const bool ok = print();
    std::lock_guard lock(gMutex);
    gBusyPrinters.erase(printerId);
    gRuns[key] = ok ? Run::done : Run::failed;
    gFinished.push_back(key);
    while (gFinished.size() > kKeptResults) {
        gRuns.erase(gFinished.front());
        gFinished.pop_front();
    }
    gChanged.notify_all();
    return ok;
}

} // namespace qzapp
