/*
 * Runs the filter program as a child process, streaming its standard output to the caller's write
 * callback and turning its standard error into messages. RunFilter creates three pipes, spawns the
 * child, hands the job options over on a separate descriptor and then polls both outputs until
 * they close. Only then does it collect the exit status and settle the result. MessageLines writes
 * the child's last ERROR line into that same result while the loop runs, so a specific error is
 * preferred to the general texts at the end.
 */
#include "filter_run.h"

#include "job_secrets.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qzapp {

namespace {

// The descriptor the child reads its options from.
constexpr int kOptionsFd = 3;

// Owns both ends of a pipe. A closed end is marked -1, so closing it early and again in the
// destructor is harmless, and copying is forbidden because two owners would close the same
// descriptors.
class Pipe {
  public:
    Pipe() {
        // Close-on-exec keeps these ends out of programs started elsewhere in the process; the
        // copies made for the child by dup2 do not inherit the flag.
        if (pipe2(fds_, O_CLOEXEC) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;
    [[nodiscard]] bool ok() const { return fds_[0] >= 0; }
    [[nodiscard]] int read() const { return fds_[0]; }
    [[nodiscard]] int write() const { return fds_[1]; }
    void closeRead() { closeFd(fds_[0]); }
    void closeWrite() { closeFd(fds_[1]); }

  private:
    static void closeFd(int &fd) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    int fds_[2] = {-1, -1};
};

// A pipe may take only part of the data: of 10 bytes it can accept 4, and the next round sends the
// other 6. Empty text succeeds without a write.
bool WriteAll(int fd, const std::string &text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Splits the child's messages into lines and hands on the ones of the CUPS convention.
class MessageLines {
  public:
    explicit MessageLines(FilterRun &run, FilterResult &result) : run_(run), result_(result) {}
    void add(const char *data, std::size_t size) {
        // A read can end in the middle of a line, so "ERR" waits here until "OR: text" and its
        // newline arrive.
        pending_.append(data, size);
        std::size_t end;
        while ((end = pending_.find('\n')) != std::string::npos) {
            line(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
        // A line that never ends is not a message.
        if (pending_.size() > 4096)
            pending_.clear();
    }
    void finish() {
        // The last line may lack a newline when the child exits, and it can be the one that
        // explains a failure.
        if (!pending_.empty())
            line(pending_);
        pending_.clear();
    }

  private:
    void line(const std::string &text) {
        // DEBUG lines may carry option strings: they go nowhere.
        for (const char *level : {"ERROR", "WARNING", "INFO"}) {
            const std::string prefix = std::string(level) + ": ";
            if (text.starts_with(prefix)) {
                const std::string message = text.substr(prefix.size());
                if (std::string_view(level) == "ERROR")
                    result_.error = message;
                if (run_.message)
                    run_.message(level, message);
                return;
            }
        }
    }
    FilterRun &run_;
    FilterResult &result_;
    std::string pending_;
};

} // namespace

// The write callback must be set, as it is called without a check; the message and cancel
// callbacks may be empty. The options are wiped along the way, so a run cannot be repeated with
// the same object.
FilterResult RunFilter(FilterRun &run) {
    FilterResult result;
    Pipe options, out, err;
    if (!options.ok() || !out.ok() || !err.ok()) {
        result.error = "Unable to start the filter.";
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.write(), 2);
    posix_spawn_file_actions_adddup2(&actions, options.read(), kOptionsFd);
    // Nothing else of ours (sockets, spool files) reaches the filter.
    posix_spawn_file_actions_addclosefrom_np(&actions, kOptionsFd + 1);

    std::vector<char *> argv{run.program.data()};
    for (std::string &a : run.arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = run.environment;
    environment.push_back("QZ_JOB_OPTIONS_FD=" + std::to_string(kOptionsFd));
    // The pointers are taken only after the last string has been added, since growing the vector
    // could move the strings and leave them dangling.
    std::vector<char *> envp;
    for (std::string &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, run.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copies of the child's ends. While it held a write end, the output
    // pipes would never report end of file and the loop below would not finish.
    options.closeRead();
    out.closeWrite();
    err.closeWrite();
    if (spawned != 0) {
        Wipe(run.options);
        result.error = "Unable to run the filter program.";
        return result;
    }

    // The child reads its options before it writes anything, so this cannot wait on us (a
    // child that ended early is a failed write: SIGPIPE is ignored by the application).
    const bool handedOver = WriteAll(options.write(), run.options);
    Wipe(run.options);
    // Closing our end is what tells the child that the options are complete.
    options.closeWrite();

    MessageLines messages(run, result);
    bool writeFailed = false, killed = false;
    pollfd fds[2] = {{out.read(), POLLIN, 0}, {err.read(), POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        // The signal is sent once, and the loop then goes on until the child's outputs close. The
        // one-second poll timeout lets a cancellation be noticed even while the filter is silent.
        if (!killed && (writeFailed || !handedOver || (run.canceled && run.canceled()))) {
            kill(pid, SIGTERM);
            killed = true;
        }
        const int ready = poll(fds, 2, 1000);
        if (ready < 0 && errno != EINTR)
            break;
        for (pollfd &p : fds) {
            if (p.fd < 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const ssize_t n = read(p.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // poll skips negative descriptors, so a finished stream is no longer watched; the
                // Pipe object still owns and closes the real one.
                p.fd = -1;
                --open;
                continue;
            }
            if (p.fd == out.read()) {
                // After a refused write the output is still read but thrown away, so the child
                // does not block on a full pipe while it is being stopped.
                if (!writeFailed && !run.write(buffer, static_cast<std::size_t>(n)))
                    writeFailed = true;
            } else {
                messages.add(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    messages.finish();

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit status 0 alone is not success: a child may catch SIGTERM and exit normally although the
    // job is incomplete.
    result.ok = !killed && !writeFailed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A failed write also leads to the kill, so it is tested first to name the actual cause.
    if (!result.ok && result.error.empty())
        result.error = writeFailed ? "Unable to send the job to the printer."
                       : killed    ? "The job was canceled."
                                   : "The filter failed.";
    return result;
}

} // namespace qzapp
