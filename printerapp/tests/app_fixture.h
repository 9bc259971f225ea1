// The application under test: the capture build of qz-printer-app running as a server on a
// free port of 127.0.0.1, with its spool, state, socket and log in a folder of its own, our
// PPDs (and the test's variants) as its drivers, and printers whose qzcapture device appends
// each job stream to a file per printer. Jobs go in over IPP with libcups or ipptool.
#pragma once

#include "document_fixture.h"
#include "private_cupsd.h"

#include <cups/cups.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <utility>
#include <vector>

extern char **environ;

namespace qztest {

inline const std::string kSourceDir = QZ_SOURCE_DIR;

// A port nobody listens on now (the kernel's choice for an ephemeral bind).
inline int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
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

// The job streams of a capture file, split where each job's PJL header starts.
inline std::vector<std::string> SplitJobs(const std::string &captured) {
    const std::string start = "\x1b%-12345X@PJL SET STRINGCODESET";
    std::vector<std::string> jobs;
    std::size_t at = captured.find(start);
    while (at != std::string::npos) {
        const std::size_t next = captured.find(start, at + 1);
        jobs.push_back(captured.substr(at, next == std::string::npos ? next : next - at));
        at = next;
    }
    return jobs;
}

// The PJL header and the ticket of one job stream (everything before the PDF).
inline std::string HeaderAndTicket(const std::string &job) {
    const std::string end = "</PwgPrintJobTicket>\n";
    const std::size_t at = job.find(end);
    return at == std::string::npos ? job : job.substr(0, at + end.size());
}

// A PPD folder for the tests: the sample PPDs, and the C75F with a two-sided option and the
// paper size command (the shipped one has neither) so one model has every kind of setting.
inline void WriteTestPpds(const std::string &folder) {
    std::filesystem::create_directories(folder);
    for (const auto &entry :
         std::filesystem::directory_iterator(kSourceDir + "/resources/tests/ppd"))
        std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
    const std::string c75 = folder + "/qz-office-c75f.ppd";
    std::string ppd = readFile(c75);
    const std::string anchor = "*CloseUI: *MediaType\n";
    ppd.insert(ppd.find(anchor) + anchor.size(),
               "\n*OpenUI *Duplex/Two-Sided: PickOne\n*OrderDependency: 20 AnySetup *Duplex\n"
               "*DefaultDuplex: None\n*Duplex None/Off: \"\"\n"
               "*Duplex DuplexNoTumble/Long Edge: \"\"\n*Duplex DuplexTumble/Short Edge: \"\"\n"
               "*CloseUI: *Duplex\n"
               "\n*OpenUI *QZEmitPageSizeCommand/Send Paper Size: Boolean\n"
               "*OrderDependency: 20 AnySetup *QZEmitPageSizeCommand\n"
               "*DefaultQZEmitPageSizeCommand: True\n*QZEmitPageSizeCommand True/On: \"\"\n"
               "*QZEmitPageSizeCommand False/Off: \"\"\n*CloseUI: *QZEmitPageSizeCommand\n");
    writeFile(c75, ppd);
}

class RunningApp {
  public:
    // `options`: more -o options of the server.
    explicit RunningApp(const std::vector<std::string> &options = {}) {
        WriteTestPpds(ppdFolder());
        // Another test may take the free port first: then again on another one.
        for (int attempt = 0; attempt < 3 && !up_; ++attempt)
            up_ = start(options);
    }
    ~RunningApp() { stop(); }
    RunningApp(const RunningApp &) = delete;
    RunningApp &operator=(const RunningApp &) = delete;

    [[nodiscard]] bool up() const { return up_; }
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string ppdFolder() const { return dir_ / "ppd"; }
    [[nodiscard]] std::string operator/(const std::string &name) const { return dir_ / name; }
    [[nodiscard]] std::string uri(const std::string &printer) const {
        return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print/" + printer;
    }
    [[nodiscard]] std::string capturePath(const std::string &printer) const {
        return dir_ / ("out-" + printer + ".prn");
    }
    [[nodiscard]] std::string captured(const std::string &printer) const {
        return readFile(capturePath(printer));
    }
    [[nodiscard]] std::string log() const { return readFile(dir_ / "log"); }

    // Adds printer `name` of `driver` with the capture device, through the program's own
    // "add" sub-command.
    bool addPrinter(const std::string &name, const std::string &driver) {
        return runClient({"add", "-d", name, "-v", "qzcapture://" + capturePath(name), "-m",
                          driver}) == 0;
    }

    // Runs a client sub-command of the program against this server.
    int runClient(const std::vector<std::string> &words, const std::string &out = "") {
        std::vector<std::string> args{QZ_CAPTURE_APP};
        args.insert(args.end(), words.begin(), words.end());
        const pid_t pid = fork();
        if (pid == 0) {
            if (!out.empty() && std::freopen(out.c_str(), "wb", stdout) == nullptr)
                _exit(127);
            setEnvironment();
            // The client sub-commands are PAPPL's own code, which does not free its parsed
            // options (libcups cupsAddOption) before it exits: no leak check of those runs.
            const char *asan = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS",
                   ((asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0").c_str(),
                   1);
            std::vector<char *> argv;
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    [[nodiscard]] http_t *connect() const {
        return httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 2000,
                            nullptr);
    }

    // Sends `op` for `printer` with the attributes of a CUPS option string (operation and job
    // groups as libcups sorts them) and `file` as the document, if any. The response.
    ipp_t *request(ipp_op_t op, const std::string &printer, const std::string &options,
                   const std::string &file = "", const std::string &user = "alice",
                   const std::string &title = "Quarterly report") {
        http_t *http = connect();
        if (http == nullptr)
            return nullptr;
        ipp_t *request = ippNewRequest(op);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     uri(printer).c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                     user.c_str());
        if (op != IPP_OP_VALIDATE_JOB || !title.empty())
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                         title.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                     "application/pdf");
        cups_option_t *list = nullptr;
        const int count = cupsParseOptions(options.c_str(), 0, &list);
        cupsEncodeOptions2(request, count, list, IPP_TAG_OPERATION);
        cupsEncodeOptions2(request, count, list, IPP_TAG_JOB);
        cupsFreeOptions(count, list);
        const std::string resource = "/ipp/print/" + printer;
        ipp_t *response = file.empty()
                              ? cupsDoRequest(http, request, resource.c_str())
                              : cupsDoFileRequest(http, request, resource.c_str(), file.c_str());
        httpClose(http);
        return response;
    }

    // A job's attributes (Get-Job-Attributes, all).
    ipp_t *jobAttributes(const std::string &printer, int jobId) {
        http_t *http = connect();
        if (http == nullptr)
            return nullptr;
        ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     uri(printer).c_str());
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                     "all");
        ipp_t *response = cupsDoRequest(http, request, ("/ipp/print/" + printer).c_str());
        httpClose(http);
        return response;
    }

    // Waits until the job has ended (at most 60 s); its final state, 0 when it did not end.
    int waitJob(const std::string &printer, int jobId, std::string *message = nullptr) {
        for (int i = 0; i < 600; ++i) {
            ipp_t *response = jobAttributes(printer, jobId);
            const int state =
                ippGetInteger(ippFindAttribute(response, "job-state", IPP_TAG_ENUM), 0);
            if (state >= IPP_JSTATE_CANCELED) {
                if (message != nullptr) {
                    const char *text = ippGetString(
                        ippFindAttribute(response, "job-state-message", IPP_TAG_TEXT), 0, nullptr);
                    *message = text != nullptr ? text : "";
                }
                ippDelete(response);
                return state;
            }
            ippDelete(response);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }

    // Prints `file` with `options`; the job id, 0 when the request failed.
    int print(const std::string &printer, const std::string &options, const std::string &file,
              const std::string &user = "alice", const std::string &title = "Quarterly report") {
        ipp_t *response = request(IPP_OP_PRINT_JOB, printer, options, file, user, title);
        const int id = ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING
                           ? ippGetInteger(ippFindAttribute(response, "job-id", IPP_TAG_INTEGER), 0)
                           : 0;
        ippDelete(response);
        return id;
    }

    // Starts the server again on the same folder (spool, state) after stop() or shutdown().
    bool restart(const std::vector<std::string> &options = {}) {
        up_ = false;
        for (int attempt = 0; attempt < 3 && !up_; ++attempt)
            up_ = start(options);
        return up_;
    }

    // Shuts the server down with the program's own "shutdown" sub-command; true when the server
    // then ends by itself. What counts is the server's exit: the sub-command may miss its
    // answer when the server closes the connection as it stops ("Unable to shutdown server:
    // Success").
    bool shutdown() {
        runClient({"shutdown"});
        return waitExit();
    }

    // Waits for the server to end by itself (at most 70 s: PAPPL ends a shutdown that waits
    // for jobs after 60 s); true when it exited with 0.
    bool waitExit() {
        int status = 0;
        for (int i = 0; i < 700 && pid_ > 0; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Stops the server (SIGTERM, then SIGKILL after 20 s); true when it ended by itself.
    bool stop() {
        if (pid_ <= 0)
            return true;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return false;
    }

  private:
    bool start(const std::vector<std::string> &options) {
        stop();
        std::filesystem::remove(dir_ / "log");
        for (const auto &entry : std::filesystem::directory_iterator(dir_.path()))
            if (entry.path().extension() == ".sock")
                std::filesystem::remove(entry.path());
        port_ = FreePort();
        pid_ = fork();
        if (pid_ == 0) {
            const std::string log = dir_ / "server.out";
            if (std::freopen(log.c_str(), "wb", stdout) == nullptr ||
                std::freopen(log.c_str(), "ab", stderr) == nullptr)
                _exit(127);
            setEnvironment();
            // Whole stacks of allocations, so that lsan.supp can name PAPPL's frames.
            if (const char *asan = std::getenv("ASAN_OPTIONS"))
                setenv("ASAN_OPTIONS", (std::string(asan) + ":fast_unwind_on_malloc=0").c_str(), 1);
            std::vector<std::string> args = {QZ_CAPTURE_APP, "server",
                                             "-o",           "server-port=" + std::to_string(port_),
                                             "-o",           "listen-hostname=127.0.0.1",
                                             "-o",           "spool-directory=" + (dir_ / "spool"),
                                             "-o",           "log-file=" + (dir_ / "log"),
                                             "-o",           "log-level=info",
                                             "-o",           "server-options=no-tls"};
            for (const std::string &o : options) {
                args.push_back("-o");
                args.push_back(o);
            }
            std::vector<char *> argv;
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            setsid();
            execv(argv[0], argv.data());
            _exit(127);
        }
        // Listening once its local socket is there (PAPPL makes it after the TCP listener);
        // then it must be our server that answers on the port (at most 10 s).
        for (int i = 0; i < 700 && pid_ > 0; ++i) {
            if (hasSocket()) {
                if (log().find("Unable to create listener socket") != std::string::npos)
                    return false;
                if (http_t *http = connect()) {
                    httpClose(http);
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    [[nodiscard]] bool hasSocket() const {
        for (const auto &entry : std::filesystem::directory_iterator(dir_.path()))
            if (entry.path().extension() == ".sock")
                return true;
        return false;
    }

    // The child's environment: its folder for PAPPL's socket and state (PAPPL puts them under
    // SNAP_COMMON when set, instead of /run and /var/lib for root), our PPDs and filter.
    void setEnvironment() const {
        setenv("SNAP_COMMON", dir_.path().c_str(), 1);
        setenv("TMPDIR", dir_.path().c_str(), 1);
        setenv("QZ_PPD_DIR", ppdFolder().c_str(), 1);
        setenv("QZ_FILTER", QZ_FILTER_PROGRAM, 1);
    }

    TempFolder dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool up_ = false;
};

// A test PDF of `pages` A4 pages in `folder`.
inline std::string WriteTestPdf(const std::string &path, int pages = 1) {
    writePdf(path, std::vector<std::pair<int, int>>(static_cast<std::size_t>(pages), kA4));
    return path;
}

} // namespace qztest
