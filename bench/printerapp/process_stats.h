// What the processes of a print path cost: the kernel's own accounting of every process that
// ends (taskstats over generic netlink: peak resident size and CPU time of each, also of
// processes that live a few milliseconds, at no cost to them), and /proc for a server that
// runs throughout (CPU time, and the peak resident size since it was last reset).
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace qzbench {

struct ProcessExit {
    pid_t pid = 0;  // the thread's id
    pid_t tgid = 0; // its process
    pid_t ppid = 0; // the parent process
    std::string command;
    std::uint64_t peakKb = 0; // the peak resident size of its address space
    std::uint64_t cpuUs = 0;  // user + system time of this thread
};

// Every thread ending on this machine from start() on (root only: CAP_NET_ADMIN).
class ExitRecorder {
  public:
    ExitRecorder() = default;
    ~ExitRecorder();
    ExitRecorder(const ExitRecorder &) = delete;
    ExitRecorder &operator=(const ExitRecorder &) = delete;

    // False (with the reason in error()) when the kernel offers no taskstats.
    [[nodiscard]] bool start();
    [[nodiscard]] const std::string &error() const { return error_; }
    // A mark of how far the record goes now, for since().
    [[nodiscard]] std::size_t mark();
    [[nodiscard]] std::vector<ProcessExit> since(std::size_t mark);
    // Records the kernel could not hand over (a full socket buffer).
    [[nodiscard]] int lost();

  private:
    void receive();

    int fd_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t family_ = 0;
    std::string error_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<ProcessExit> exits_;
    int lost_ = 0;
};

// The processes among `exits` that descend from `root` (its children, their children, …).
[[nodiscard]] std::vector<ProcessExit> Descendants(const std::vector<ProcessExit> &exits,
                                                   pid_t root);

// A running process as /proc shows it.
struct ProcessSample {
    std::uint64_t cpuUs = 0;  // user + system time of all its threads
    std::uint64_t peakKb = 0; // VmHWM
    bool ok = false;
};
[[nodiscard]] ProcessSample Sample(pid_t pid);
// Sets the process's peak resident size back to its present size (root only).
bool ResetPeak(pid_t pid);

} // namespace qzbench
