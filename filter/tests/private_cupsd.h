// A private CUPS scheduler for end-to-end tests (scripts/private_cupsd.sh) in a folder of its
// own, and a way to run the CUPS clients without a shell. Needs root: CUPS runs filters as lp
// and only from root-owned folders.
#pragma once

#include "document_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace qztest {

// Runs a program without a shell; its standard output into `out` and its standard error into
// `out`.log when given. The exit status, -1 when it could not run.
inline int runProgram(const std::vector<std::string> &args, const std::string &out = "") {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!out.empty() && (std::freopen(out.c_str(), "wb", stdout) == nullptr ||
                             std::freopen((out + ".log").c_str(), "wb", stderr) == nullptr))
            _exit(127);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The scheduler, its queues and what their file: devices received, all inside one fresh
// folder that goes with the object (the scheduler is stopped first).
class PrivateCupsd {
  public:
    // Why no private scheduler can run here; empty when one can.
    static std::string Unavailable() {
        if (getuid() != 0 || access("/usr/sbin/cupsd", X_OK) != 0 ||
            access("/usr/bin/lp", X_OK) != 0)
            return "needs root and the CUPS scheduler";
        return {};
    }

    PrivateCupsd() = default;
    ~PrivateCupsd() { stop(); }
    PrivateCupsd(const PrivateCupsd &) = delete;
    PrivateCupsd &operator=(const PrivateCupsd &) = delete;

    // Starts the scheduler with `filter` as the driver's filter; true when it answers.
    bool start(const std::string &filter) {
        running_ = script({"start", dir_.path(), filter}) == 0;
        return running_;
    }
    // Stops the scheduler; true when it is down (or was never up).
    bool stop() {
        if (!running_)
            return true;
        running_ = false;
        return script({"stop", dir_.path()}) == 0;
    }
    [[nodiscard]] bool running() const { return running_; }

    // Adds queue `name` on `ppd`, printing to output(name).
    bool addQueue(const std::string &name, const std::string &ppd) {
        return script({"queue", dir_.path(), name, ppd}) == 0;
    }
    // Waits until `queue` has no pending job; false after `seconds`.
    bool waitIdle(const std::string &queue, int seconds = 90) {
        return script({"wait", dir_.path(), queue, std::to_string(seconds)}) == 0;
    }

    [[nodiscard]] std::string socket() const { return dir_ / "cups.sock"; }
    // What queue `name`'s device received.
    [[nodiscard]] std::string output(const std::string &name) const {
        return dir_ / ("out/" + name + ".prn");
    }
    [[nodiscard]] std::string operator/(const std::string &name) const { return dir_ / name; }
    [[nodiscard]] const std::string &path() const { return dir_.path(); }

  private:
    static int script(std::vector<std::string> words) {
        words.insert(words.begin(),
                     {"bash", std::string(QZ_SOURCE_DIR) + "/scripts/private_cupsd.sh"});
        return runProgram(words);
    }

    TempFolder dir_;
    bool running_ = false;
};

} // namespace qztest
