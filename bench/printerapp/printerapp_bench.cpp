// The Printer Application against a CUPS queue, side by side in one run: the same jobs (many
// small ones, then one large one) through qz-printer-app with a socket:// printer, and through
// a private cupsd with a queue on our PPD and filter and CUPS's socket backend, each path to a
// sink of its own in this process. Per path and phase: wall time from the first submission to
// the last byte at the sink, the CPU time of the server and of everything it started, and the
// peak resident size of the server and of each program it ran.
//
//   qz_bench_printerapp --app=PROGRAM --filter=PROGRAM --source=TOP --driver=NAME --ppd=FILE
//                       --work=FOLDER --small=A.pdf,B.pdf,… [--small-jobs=200]
//                       [--large=FILE] [--rounds=1] [--only=app|cups] [--ppd-as-is=1]
// Needs root (CUPS runs filters as lp, only from root-owned folders; taskstats and resetting a
// peak need it too).
#include "process_stats.h"
#include "sink.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qzbench {

namespace {

// Each print path is a server paired with a sink in this process, and Main drives both through the
// same phases. A sink has to be started before its server, because its port goes into the
// printer's device URI. RunPhase takes baselines, submits the jobs over IPP, waits for the sink
// and the server to finish, and turns the differences into Figures. One unrecorded warm-up comes
// first; then the rounds run, and their medians are compared with the goals. The parsed Options
// are held by reference in both paths and must outlive them.
constexpr double kMiB = 1024.0 * 1024.0;

// All fields come from the command line except ppdFolder, which WritePpdFolder fills in; both
// paths read it when they start, so that call has to come first.
struct Options {
    std::string app, filter, source, driver, ppd, work, large, only;
    std::vector<std::string> small;
    int smallJobs = 200;
    int rounds = 1;
    bool ppdAsIs = false;
    std::string ppdFolder; // the PPD both paths read
};

std::optional<Options> ParseOptions(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t eq = arg.find('=');
        // The split is at the first equals sign, so a value may contain more of them. For
        // --app=/opt/x the sign is at index 5, the name is the 3 characters from index 2, and the
        // value is /opt/x.
        if (!arg.starts_with("--") || eq == std::string::npos)
            return std::nullopt;
        const std::string name = arg.substr(2, eq - 2), value = arg.substr(eq + 1);
        if (name == "app")
            o.app = value;
        else if (name == "filter")
            o.filter = value;
        else if (name == "source")
            o.source = value;
        else if (name == "driver")
            o.driver = value;
        else if (name == "ppd")
            o.ppd = value;
        else if (name == "work")
            o.work = value;
        else if (name == "large")
            o.large = value;
        else if (name == "only")
            o.only = value;
        else if (name == "small-jobs")
            o.smallJobs = std::atoi(value.c_str());
        else if (name == "rounds")
            o.rounds = std::atoi(value.c_str());
        else if (name == "ppd-as-is")
            o.ppdAsIs = value == "1";
        else if (name == "small") {
            // A file name containing a comma would be split in two. An empty value adds no file,
            // and the check below then rejects the command line.
            std::istringstream list(value);
            for (std::string file; std::getline(list, file, ',');)
                o.small.push_back(file);
        } else
            return std::nullopt;
    }
    // Zero small jobs is allowed and skips that phase, but at least one small file is still needed
    // because the warm-up job prints the first one.
    if (o.app.empty() || o.filter.empty() || o.source.empty() || o.driver.empty() ||
        o.ppd.empty() || o.work.empty() || o.small.empty() || o.smallJobs < 0 || o.rounds < 1)
        return std::nullopt;
    return o;
}

// A port nobody listens on now.
int FreePort() {
    // Binding to port 0 lets the kernel choose, and getsockname reads the choice back. The socket
    // is closed before returning, so the port is not reserved for the server that will use it. A
    // failure gives 0.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

// Runs a program to its end, its output into `log` (appended); its exit status, -1 when it
// did not run. `environment` is added to ours.
int Run(const std::vector<std::string> &args, const std::string &log,
        const std::vector<std::string> &environment = {}) {
    std::fflush(nullptr); // the child's freopen would write our pending output again
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen(log.c_str(), "ab", stdout) == nullptr ||
            std::freopen(log.c_str(), "ab", stderr) == nullptr)
            _exit(127);
        // putenv keeps the pointer and makes no copy. The strings belong to the caller's vector,
        // which stays alive in the child until exec replaces it.
        for (const std::string &e : environment)
            putenv(const_cast<char *>(e.c_str()));
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        // execvp searches PATH, so callers can pass plain names such as bash or lpadmin.
        execvp(argv[0], argv.data());
        // _exit leaves out the exit handlers and stdio buffers inherited from the parent. A child
        // that cannot open the log or start the program ends with 127, and Run returns that
        // number.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    // Death by a signal is reported as -1, like a failed fork or wait, so comparing with 0 is
    // enough to detect success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

http_t *Connect(int port) {
    // The connection is blocking, unencrypted and IPv4 only, with a limit of 5,000 ms for
    // connecting. A null result means failure; otherwise the caller must close it.
    return httpConnect2("127.0.0.1", port, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 5000,
                        nullptr);
}

// The folder of the one PPD both paths read: the model's PPD, by default with the supply query
// of CUPS's socket backend switched off. The sink does not answer SNMP, and the backend would
// wait 2 s for each of two requests in every job, which a printer that answers never costs.
bool WritePpdFolder(Options &o) {
    o.ppdFolder = o.work + "/ppd";
    std::filesystem::create_directories(o.ppdFolder);
    std::ifstream in(o.ppd);
    // The copy keeps its file name, because CupsPath builds the same path again from the ppd
    // option when it calls lpadmin.
    std::ofstream out(o.ppdFolder + "/" + std::filesystem::path(o.ppd).filename().string());
    // Starting as true in the as-is mode turns the insertion off, and the lines are copied as they
    // are.
    bool added = o.ppdAsIs;
    for (std::string line; std::getline(in, line);) {
        out << line << "\n";
        // Only the first line with this prefix gets the addition. Without such a line the flag
        // stays false and the function fails, which also covers an input that cannot be read in
        // the default mode.
        if (!added && line.starts_with("*cupsFilter")) {
            out << "*cupsSNMPSupplies: False\n";
            added = true;
        }
    }
    return added && static_cast<bool>(out);
}

// One print path: a server that takes IPP jobs on 127.0.0.1 and prints them to its sink.
class PrintPath {
  public:
    // Main holds the paths as PrintPath pointers, so the virtual destructor is what lets deleting
    // one reach the derived class and stop its server.
    virtual ~PrintPath() = default;
    [[nodiscard]] virtual std::string name() const = 0;
    [[nodiscard]] virtual pid_t server() const = 0;
    [[nodiscard]] virtual int port() const = 0;
    [[nodiscard]] virtual std::string resource() const = 0;
    [[nodiscard]] std::string uri() const {
        return "ipp://127.0.0.1:" + std::to_string(port()) + resource();
    }
    // As a member of the base class, the sink is destroyed after the derived destructor has
    // stopped the server, so the server never outlives the device it prints to.
    Sink sink;
};

// The application's log level: warn as the CUPS scheduler's, or QZ_BENCH_APP_LOG for a look.
std::string LogLevel() {
    const char *level = std::getenv("QZ_BENCH_APP_LOG");
    return level != nullptr && *level != '\0' ? level : "warn";
}

// qz-printer-app as a server of its own: spool, state and log in its folder.
class AppPath : public PrintPath {
  public:
    AppPath(const Options &o, const std::string &folder) : o_(o), folder_(folder) {}
    ~AppPath() override { stop(); }
    [[nodiscard]] std::string name() const override { return "app"; }
    [[nodiscard]] pid_t server() const override { return pid_; }
    [[nodiscard]] int port() const override { return port_; }
    [[nodiscard]] std::string resource() const override { return "/ipp/print/bench"; }

    bool start() {
        std::filesystem::create_directories(folder_);
        // Each attempt takes a new port, as another process may have claimed the last one. An
        // attempt waits up to 400 times 50 ms, about 20 s. A failing addPrinter ends start()
        // without a further attempt.
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = FreePort();
            std::fflush(nullptr);
            pid_ = fork();
            if (pid_ == 0) {
                const std::string out = folder_ + "/server.out";
                if (std::freopen(out.c_str(), "ab", stdout) == nullptr ||
                    std::freopen(out.c_str(), "ab", stderr) == nullptr)
                    _exit(127);
                setEnvironment();
                // In a session of its own the server does not receive a Ctrl-C typed at the
                // terminal; stop() ends it by process id.
                setsid();
                // TLS is switched off to match Connect, which never encrypts. The program is
                // started with execv, which does not search PATH, so the app option must be a
                // path.
                const std::vector<std::string> args = {
                    o_.app, "server",
                    "-o",   "server-port=" + std::to_string(port_),
                    "-o",   "listen-hostname=127.0.0.1",
                    "-o",   "spool-directory=" + folder_ + "/spool",
                    "-o",   "log-file=" + folder_ + "/log",
                    "-o",   "log-level=" + LogLevel(),
                    "-o",   "server-options=no-tls"};
                std::vector<char *> argv;
                for (const std::string &a : args)
                    argv.push_back(const_cast<char *>(a.c_str()));
                argv.push_back(nullptr);
                execv(argv[0], argv.data());
                _exit(127);
            }
            for (int i = 0; i < 400; ++i) {
                // A server that ended early is reaped here. Setting pid_ to -1 turns the stop()
                // below into a no-op, and the next attempt starts at once.
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                // Both ways in must be open: the add sub-command reaches the server through its
                // local socket, while jobs arrive over TCP.
                if (hasSocket())
                    if (http_t *http = Connect(port_)) {
                        httpClose(http);
                        return addPrinter();
                    }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            stop();
        }
        return false;
    }

    void stop() {
        // This guard matters because kill with -1 would signal nearly every process on the
        // machine, and the benchmark runs as root.
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        // The server gets 300 times 100 ms, about 30 s, to end by itself before SIGKILL. Both ways
        // out reap the child and reset pid_, so calling stop() again does nothing.
        for (int i = 0; i < 300; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    // The printer, through the program's own "add" sub-command.
    bool addPrinter() {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string out = folder_ + "/add.out";
            if (std::freopen(out.c_str(), "ab", stdout) == nullptr ||
                std::freopen(out.c_str(), "ab", stderr) == nullptr)
                _exit(127);
            // The add command needs the same environment as the server, or it would look for the
            // local socket in another folder.
            setEnvironment();
            const std::string uri = "socket://127.0.0.1:" + std::to_string(sink.port());
            const char *argv[] = {o_.app.c_str(),    "add",  "-d", "bench", "-v", uri.c_str(), "-m",
                                  o_.driver.c_str(), nullptr};
            execv(argv[0], const_cast<char **>(argv));
            _exit(127);
        }
        int status = 0;
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }

    // Only the top level of the folder is searched. It must exist, as the iterator throws
    // otherwise; start() creates it first.
    [[nodiscard]] bool hasSocket() const {
        for (const auto &entry : std::filesystem::directory_iterator(folder_))
            if (entry.path().extension() == ".sock")
                return true;
        return false;
    }

    // PAPPL puts its local socket and state under SNAP_COMMON when set.
    void setEnvironment() const {
        // Called only in forked children, so the benchmark's own environment and the other path
        // stay untouched.
        setenv("SNAP_COMMON", folder_.c_str(), 1);
        setenv("TMPDIR", folder_.c_str(), 1);
        setenv("QZ_PPD_DIR", o_.ppdFolder.c_str(), 1);
        setenv("QZ_FILTER", o_.filter.c_str(), 1);
    }

    const Options &o_;
    std::string folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A private cupsd (scripts/private_cupsd.sh) that also listens on 127.0.0.1, at its default
// log level, with one queue on our PPD printing through CUPS's socket backend.
class CupsPath : public PrintPath {
  public:
    CupsPath(const Options &o, const std::string &folder) : o_(o), folder_(folder) {}
    ~CupsPath() override { stop(); }
    [[nodiscard]] std::string name() const override { return "cups"; }
    [[nodiscard]] pid_t server() const override { return pid_; }
    [[nodiscard]] int port() const override { return port_; }
    [[nodiscard]] std::string resource() const override { return "/printers/bench"; }

    bool start() {
        std::filesystem::create_directories(folder_);
        port_ = FreePort();
        const std::string script = o_.source + "/scripts/private_cupsd.sh";
        // The script's scheduler logs at debug level for the tests; a queue in use does not.
        const std::string conf = "QZ_CUPSD_CONF=Listen 127.0.0.1:" + std::to_string(port_) +
                                 "\nLogLevel warn\nMaxJobs 0\nPreserveJobFiles No";
        // The flag records the script's success alone. If lpadmin fails afterwards, stop() still
        // shuts down the scheduler that is already running.
        started_ =
            Run({"bash", script, "start", folder_, o_.filter}, folder_ + ".out", {conf}) == 0;
        if (!started_)
            return false;
        // The scheduler is not a direct child of this process, so its id comes from the script's
        // file and is used for sampling; stopping it is left to the script.
        std::ifstream pidFile(folder_ + "/cupsd.pid");
        pidFile >> pid_;
        const std::string device = "socket://127.0.0.1:" + std::to_string(sink.port());
        // The position of -E counts: after -p it enables the queue and lets it accept jobs, while
        // before it the same flag asks for encryption.
        return Run({"lpadmin", "-h", "127.0.0.1:" + std::to_string(port_), "-p", "bench", "-E",
                    "-v", device, "-P",
                    o_.ppdFolder + "/" + std::filesystem::path(o_.ppd).filename().string()},
                   folder_ + ".out") == 0;
    }

    void stop() {
        if (!started_)
            return;
        started_ = false;
        Run({"bash", o_.source + "/scripts/private_cupsd.sh", "stop", folder_}, folder_ + ".out");
    }

  private:
    const Options &o_;
    std::string folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool started_ = false;
};

// Print-Job of `file`; the job id, 0 when refused.
int Submit(http_t *http, const PrintPath &path, const std::string &file, const std::string &title) {
    ipp_t *request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 path.uri().c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 "bench");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 "application/pdf");
    // cupsDoFileRequest frees the request, so only the response is deleted here. A null response
    // is harmless: the lookups then yield 0, the value for a refused job.
    ipp_t *response = cupsDoFileRequest(http, request, path.resource().c_str(), file.c_str());
    // The successful IPP statuses run from 0 to this one, so a job accepted with ignored or
    // conflicting attributes still counts as accepted.
    const int id = cupsLastError() <= IPP_STATUS_OK_CONFLICTING
                       ? ippGetInteger(ippFindAttribute(response, "job-id", IPP_TAG_INTEGER), 0)
                       : 0;
    ippDelete(response);
    return id;
}

// Jobs of the path's printer that have not ended yet; -1 when it did not answer.
int PendingJobs(const PrintPath &path) {
    // Each poll uses a connection of its own. The -1 for a silent server is not zero, so RunPhase
    // goes on polling until its deadline.
    http_t *http = Connect(path.port());
    if (http == nullptr)
        return -1;
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 path.uri().c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 "bench");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 "not-completed");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "job-id");
    ipp_t *response = cupsDoRequest(http, request, path.resource().c_str());
    httpClose(http);
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        ippDelete(response);
        return -1;
    }
    int count = 0;
    // The response carries one job-id for each job, so counting these counts the jobs. Attributes
    // without a name are the separators between groups and are skipped.
    for (ipp_attribute_t *a = ippFirstAttribute(response); a != nullptr;
         a = ippNextAttribute(response))
        if (ippGetName(a) != nullptr && std::string(ippGetName(a)) == "job-id")
            ++count;
    ippDelete(response);
    return count;
}

// Jobs among `ids` that ended otherwise than completed (aborted, canceled); jobs the server
// has already dropped from its history are not counted.
int FailedJobs(const PrintPath &path, const std::set<int> &ids) {
    http_t *http = Connect(path.port());
    if (http == nullptr)
        return -1;
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 path.uri().c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 "bench");
    // In IPP, completed here means all jobs that have ended, including aborted and canceled ones;
    // the state tells them apart.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "completed");
    static const char *const wanted[] = {"job-id", "job-state"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  wanted);
    ipp_t *response = cupsDoRequest(http, request, path.resource().c_str());
    httpClose(http);
    int failed = 0, id = 0, state = 0;
    // Closes the job collected so far and clears both values, so empty groups and repeated
    // separators count nothing. With ids {7, 8}, job 7 in state 9 (completed) and job 8 in state 8
    // (aborted), the result is 1.
    const auto job = [&] {
        if (ids.contains(id) && state != 0 && state != IPP_JSTATE_COMPLETED)
            ++failed;
        id = state = 0;
    };
    for (ipp_attribute_t *a = ippFirstAttribute(response); a != nullptr;
         a = ippNextAttribute(response)) {
        const char *name = ippGetName(a);
        if (name == nullptr)
            job();
        else if (std::string(name) == "job-id")
            id = ippGetInteger(a, 0);
        else if (std::string(name) == "job-state")
            state = ippGetInteger(a, 0);
    }
    // No separator follows the last job, so it has to be closed here or its failure would be
    // missed.
    job();
    ippDelete(response);
    return failed;
}

// Times are in seconds and sizes in units of 1,048,576 bytes. A wallS of 0 marks a phase that
// broke off before it was measured; ok is set only at the very end of RunPhase.
struct Figures {
    std::string path, phase;
    int jobs = 0;
    double wallS = 0, submitS = 0, inputMiB = 0, sinkMiB = 0;
    double firstByteS = 0; // from the first submission to the first byte at the sink
    double serverCpuS = 0, childCpuS = 0;
    double serverPeakMiB = 0;
    std::map<std::string, double> childPeakMiB; // by program name
    std::map<std::string, int> childRuns;
    std::map<std::string, double> childCpuByName;
    bool ok = false;
    std::string problem;
};

std::uint64_t FileSize(const std::string &file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

Figures RunPhase(PrintPath &path, ExitRecorder *exits, const std::string &phase,
                 const std::vector<std::string> &files, int jobs, int timeoutS) {
    Figures f;
    f.path = path.name();
    f.phase = phase;
    f.jobs = jobs;
    const pid_t server = path.server();
    // The peak is reset before the first sample, so the one read at the end belongs to this phase
    // and not to an earlier, larger job.
    ResetPeak(server);
    const ProcessSample before = Sample(server);
    const std::size_t mark = exits != nullptr ? exits->mark() : 0;
    // The sink counts over its whole life, so these values are subtracted later to get the share
    // of this phase.
    const std::uint64_t ended = path.sink.jobsEnded(), bytes = path.sink.bytes();

    http_t *http = Connect(path.port());
    if (http == nullptr) {
        f.problem = "no connection to the server";
        return f;
    }
    path.sink.rearm();
    std::set<int> ids;
    const std::int64_t start = NowNs();
    std::uint64_t input = 0;
    for (int i = 0; i < jobs; ++i) {
        // Files are used in turn: with 3 files, jobs 1 to 5 take files 0, 1, 2, 0, 1. The list
        // must not be empty, or the remainder would divide by zero.
        const std::string &file = files[static_cast<std::size_t>(i) % files.size()];
        const int id = Submit(http, path, file, phase + " " + std::to_string(i + 1));
        ids.insert(id);
        // One refusal ends the phase, since the sink would then never see the expected number of
        // job ends. wallS is still 0, so Print shows the failure line.
        if (id == 0) {
            f.problem = "job " + std::to_string(i + 1) + " refused: " + cupsLastErrorString();
            httpClose(http);
            return f;
        }
        input += FileSize(file);
    }
    httpClose(http);
    f.submitS = static_cast<double>(NowNs() - start) / 1e9;
    f.inputMiB = static_cast<double>(input) / kMiB;

    // The phase ends with the last byte of the last job: once the sink has seen as many job
    // ends as jobs were sent and the server has no job left.
    const std::int64_t deadline = NowNs() + std::int64_t{timeoutS} * 1000000000;
    while (path.sink.jobsEnded() - ended < static_cast<std::uint64_t>(jobs) && NowNs() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    while (PendingJobs(path) != 0 && NowNs() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (NowNs() >= deadline) {
        f.problem = std::to_string(path.sink.jobsEnded() - ended) + " of " + std::to_string(jobs) +
                    " job streams reached the sink in " + std::to_string(timeoutS) + " s";
        return f;
    }
    // Late records of the kernel (the last processes end just after their job).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The sink's own time stamps are used, so neither the polling intervals nor the 300 ms pause
    // above add to the wall time.
    f.wallS = static_cast<double>(path.sink.lastByteNs() - start) / 1e9;
    f.firstByteS = static_cast<double>(path.sink.firstByteNs() - start) / 1e9;
    f.sinkMiB = static_cast<double>(path.sink.bytes() - bytes) / kMiB;
    // Too few job ends cannot get this far, because the wait above would have run into the
    // deadline. This catches extra ones, such as a job sent over two connections; the figures are
    // kept but the phase is not ok.
    if (path.sink.jobsEnded() - ended != static_cast<std::uint64_t>(jobs))
        f.problem = std::to_string(path.sink.jobsEnded() - ended) + " job ends at the sink for " +
                    std::to_string(jobs) + " jobs; ";
    const ProcessSample after = Sample(server);
    f.serverCpuS = static_cast<double>(after.cpuUs - before.cpuUs) / 1e6;
    f.serverPeakMiB = static_cast<double>(after.peakKb) / 1024.0;
    if (exits != nullptr) {
        std::map<std::string, std::set<pid_t>> runs;
        // The recorder sees exits from the whole machine, so the records since the mark are
        // narrowed down to processes that descend from this server.
        for (const ProcessExit &e : Descendants(exits->since(mark), server)) {
            f.childCpuS += static_cast<double>(e.cpuUs) / 1e6;
            f.childCpuByName[e.command] += static_cast<double>(e.cpuUs) / 1e6;
            // The map creates the entry with 0 on first use. CPU time adds up over all records of
            // a program, while the peak keeps the largest: peaks of 20 and 35 MB give 35.
            double &peak = f.childPeakMiB[e.command];
            peak = std::max(peak, static_cast<double>(e.peakKb) / 1024.0);
            // Records that share a tgid belong to one process, so the set counts them as a single
            // run.
            runs[e.command].insert(e.tgid);
        }
        for (const auto &[name, pids] : runs)
            f.childRuns[name] = static_cast<int>(pids.size());
    }
    const int failed = FailedJobs(path, ids);
    // A failed query returns -1, which also lands here and keeps the phase from passing as ok.
    if (failed != 0)
        f.problem += std::to_string(failed) + " jobs did not complete";
    f.ok = f.problem.empty();
    return f;
}

void Print(const Figures &f) {
    // Only a phase that broke off stops here, which also keeps zero out of the divisions below. A
    // measured phase with a problem is printed in full with the problem at the end.
    if (!f.ok && f.wallS == 0) {
        std::printf("%-5s %-5s FAILED: %s\n", f.phase.c_str(), f.path.c_str(), f.problem.c_str());
        return;
    }
    std::printf("%-5s %-5s %4d jobs  wall %7.2f s (submitted in %6.2f s, first byte at %6.2f s)  "
                "%6.2f jobs/s  "
                "in %7.1f MB  %6.1f MB/s  cpu server %6.2f s + children %6.2f s  "
                "peak server %5.1f MB",
                f.phase.c_str(), f.path.c_str(), f.jobs, f.wallS, f.submitS, f.firstByteS,
                f.jobs / f.wallS, f.inputMiB, f.inputMiB / f.wallS, f.serverCpuS, f.childCpuS,
                f.serverPeakMiB);
    // The three maps are filled together under the same program names, so the lookups with at()
    // always find their entry.
    for (const auto &[name, mb] : f.childPeakMiB)
        std::printf(", %s %.1f MB (%d runs, cpu %.2f s)", name.c_str(), mb, f.childRuns.at(name),
                    f.childCpuByName.at(name));
    std::printf("  sink %.1f MB%s%s\n", f.sinkMiB,
                f.problem.empty() ? "" : "  PROBLEM: ", f.problem.c_str());
    std::fflush(stdout);
}

// The vector is taken by value because it gets sorted. An even count averages the middle two: 3,
// 1, 2, 10 gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

// Returns 2 for bad arguments or a user other than root, 1 when setup, warm-up or a measured phase
// fails, and 0 otherwise. Early returns need no cleanup code, because the path destructors stop
// servers that are already up.
int Main(int argc, char **argv) {
    std::optional<Options> parsed = ParseOptions(argc, argv);
    if (!parsed) {
        std::fputs("usage: qz_bench_printerapp --app=PROGRAM --filter=PROGRAM --source=TOP "
                   "--driver=NAME --ppd=FILE --work=FOLDER --small=A.pdf,... "
                   "[--small-jobs=200] [--large=FILE] [--rounds=1] [--only=app|cups] "
                   "[--ppd-as-is=1]\n",
                   stderr);
        return 2;
    }
    Options &o = *parsed;
    if (getuid() != 0) {
        std::fputs("qz_bench_printerapp: needs root (CUPS runs filters as lp)\n", stderr);
        return 2;
    }
    if (!WritePpdFolder(o)) {
        std::fprintf(stderr, "qz_bench_printerapp: cannot copy %s\n", o.ppd.c_str());
        return 1;
    }
    // With SIGPIPE ignored, writing to a connection the server has closed returns an error instead
    // of ending the benchmark.
    std::signal(SIGPIPE, SIG_IGN);

    ExitRecorder recorder;
    ExitRecorder *exits = &recorder;
    if (!recorder.start()) {
        std::printf("note: no peak figures of the child processes (%s)\n",
                    recorder.error().c_str());
        // A null recorder is passed on to RunPhase, which then leaves the child figures at zero;
        // wall time and the server's own figures are still measured.
        exits = nullptr;
    }

    std::vector<std::unique_ptr<PrintPath>> paths;
    if (o.only.empty() || o.only == "app") {
        auto app = std::make_unique<AppPath>(o, o.work + "/app");
        if (!app->sink.start() || !app->start()) {
            std::fprintf(stderr, "qz_bench_printerapp: the application did not start; see %s\n",
                         (o.work + "/app").c_str());
            return 1;
        }
        paths.push_back(std::move(app));
    }
    if (o.only.empty() || o.only == "cups") {
        auto cups = std::make_unique<CupsPath>(o, o.work + "/cups");
        if (!cups->sink.start() || !cups->start()) {
            std::fprintf(stderr, "qz_bench_printerapp: the private cupsd did not start; see %s\n",
                         (o.work + "/cups.out").c_str());
            return 1;
        }
        paths.push_back(std::move(cups));
    }

    // The text for the large job is a temporary string; it lives until the whole printf call is
    // done, so the pointer stays valid.
    std::printf(
        "load average %.2f at the start; %d small jobs of %zu files, large job %s\n",
        [] {
            double load = 0;
            std::ifstream("/proc/loadavg") >> load;
            return load;
        }(),
        o.smallJobs, o.small.size(),
        o.large.empty()
            ? "none"
            : (std::to_string(static_cast<int>(static_cast<double>(FileSize(o.large)) / kMiB)) +
               " MB")
                  .c_str());
    std::fflush(stdout);

    // One warm-up job per path (program pages in the page cache, the device connected once).
    for (auto &p : paths) {
        // This result is not added to the list, so the slower first job cannot affect the medians.
        // No recorder is passed either, as child figures would go unused.
        const Figures warm = RunPhase(*p, nullptr, "warm", {o.small.front()}, 1, 120);
        if (!warm.ok) {
            Print(warm);
            return 1;
        }
    }

    std::vector<Figures> all;
    bool failed = false;
    for (int round = 0; round < o.rounds; ++round) {
        // The order changes every round, so a drift of the machine's load favours neither.
        std::vector<PrintPath *> order;
        for (auto &p : paths)
            order.push_back(p.get());
        // With both paths present, rounds 1 and 3 run app then cups, and round 2 runs cups then
        // app. Only the pointers are reversed; ownership stays in paths.
        if (round % 2 == 1)
            std::reverse(order.begin(), order.end());
        std::printf("round %d\n", round + 1);
        for (PrintPath *p : order) {
            if (o.smallJobs == 0)
                break;
            all.push_back(RunPhase(*p, exits, "small", o.small, o.smallJobs, 1800));
            Print(all.back());
            // A failure is remembered for the exit status, but the remaining phases and rounds
            // still run.
            failed = failed || !all.back().ok;
        }
        if (!o.large.empty())
            for (PrintPath *p : order) {
                all.push_back(RunPhase(*p, exits, "large", {o.large}, 1, 1800));
                Print(all.back());
                failed = failed || !all.back().ok;
            }
    }
    if (exits != nullptr && exits->lost() > 0)
        std::printf("note: the kernel dropped %d process records (busy machine)\n", exits->lost());

    // Medians over the rounds, and the goals.
    std::printf("summary (medians of %d round%s)\n", o.rounds, o.rounds == 1 ? "" : "s");
    // The groups hold pointers into all, so nothing may be added to that vector from here on;
    // growing it could move the elements.
    std::map<std::string, std::map<std::string, std::vector<const Figures *>>> by;
    for (const Figures &f : all)
        if (f.ok)
            by[f.phase][f.path].push_back(&f);
    for (const auto &[phase, perPath] : by) {
        std::map<std::string, double> wall, cpuTotal;
        for (const auto &[path, list] : perPath) {
            std::vector<double> w, cpu, server, child;
            for (const Figures *f : list) {
                w.push_back(f->wallS);
                // Server and child time are added within a round before the median is taken, so
                // the result is the middle of real totals and not a sum of two separate medians.
                cpu.push_back(f->serverCpuS + f->childCpuS);
                server.push_back(f->serverPeakMiB);
                double largest = 0;
                for (const auto &[name, mb] : f->childPeakMiB)
                    largest = std::max(largest, mb);
                child.push_back(largest);
            }
            wall[path] = Median(w);
            cpuTotal[path] = Median(cpu);
            // A list exists only once something was pushed into it, so front() is valid. Job count
            // and files are the same in each round, so the first entry stands for all: 200 jobs at
            // a median of 40 s give 5.00 jobs/s.
            const Figures &first = *list.front();
            std::printf("  %-5s %-5s wall %7.2f s  %6.2f jobs/s  %6.1f MB/s  cpu %6.2f s  "
                        "peak server %5.1f MB  largest child %5.1f MB\n",
                        phase.c_str(), path.c_str(), Median(w), first.jobs / Median(w),
                        first.inputMiB / Median(w), Median(cpu), Median(server), Median(child));
        }
        // Both must be present, since indexing a missing path would insert 0 and divide by it.
        // Medians of 30 s for app and 40 s for cups print 0.75, which meets the goal.
        if (wall.contains("app") && wall.contains("cups"))
            std::printf("  %-5s app / cups wall time %.2f (cpu %.2f): goal <= 1.00 %s\n",
                        phase.c_str(), wall["app"] / wall["cups"],
                        cpuTotal["app"] / cpuTotal["cups"],
                        wall["app"] <= wall["cups"] ? "met" : "not met");
        if (phase == "large" && perPath.contains("app")) {
            std::vector<double> peaks;
            for (const Figures *f : perPath.at("app"))
                peaks.push_back(f->serverPeakMiB);
            // The memory goal uses the largest peak instead of the median, so a single round at or
            // above 64 MB is enough to miss it.
            const double peak = *std::max_element(peaks.begin(), peaks.end());
            std::printf("  large app peak %.1f MB: goal < 64 MB %s\n", peak,
                        peak < 64 ? "met" : "not met");
        }
    }
    // Missed goals are only printed; the exit status reflects failed phases alone.
    return failed ? 1 : 0;
}

} // namespace qzbench

int main(int argc, char **argv) {
    return qzbench::Main(argc, argv);
}
