// ProcessData: the conversion filter on a pipe, its output collected in a temporary file, the
// edits; WritePDFData: the prepared file copied into the job stream.
#include "document_private.h"
#include "output.h"

#include <cups/cups.h>
#include <cups/file.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

PDFDocInfoRecord PDFDocInfo;

namespace {

// Reads are larger than a pipe's capacity so a big document costs few system calls.
constexpr std::size_t kCopyChunk = 64 * 1024;
constexpr std::size_t kSpliceChunk = 1024 * 1024;
constexpr int kPipeSize = 1024 * 1024;
constexpr std::size_t kSendMax = 0x7ffff000; // the most one sendfile moves
// Releasing a file's cached pages costs about 55 ms per GB; from this size on it is left to a
// child that outlives the filter, so the job ends without waiting for it.
constexpr off_t kDeferredReleaseSize = off_t{64} << 20;

bool writeAll(int fd, const char *bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t done = write(fd, bytes, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

// Makes `fd` the descriptor `to`; a pipe end may already be it when that was closed before.
void moveFd(int fd, int to) {
    if (fd == to)
        return;
    dup2(fd, to);
    close(fd);
}

// Everything the child writes, until it closes its end, into `fd`: moved by the kernel from
// the pipe into the file when it can, read and written otherwise. 0, or the error of the
// first write that failed (a full disk): the file then lacks part of the document.
int collect(int from, int fd) {
    for (;;) {
        const ssize_t moved = splice(from, nullptr, fd, nullptr, kSpliceChunk, SPLICE_F_MOVE);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved == 0)
            return 0;
        if (moved < 0)
            break;
    }
    static char buffer[kCopyChunk];
    int error = 0;
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Keep draining after a write error so the child is never blocked on a full pipe.
        if (error == 0 && !writeAll(fd, buffer, static_cast<std::size_t>(got)))
            error = errno != 0 ? errno : ENOSPC;
    }
    return error;
}

// The rest of `fd` to standard output by the kernel; false when it cannot (then nothing of
// the current position was lost and the caller copies the rest itself).
bool sendRest(int fd) {
    for (;;) {
        // As much as one call may move: the kernel loops inside, one call per chunk is overhead.
        const ssize_t sent = sendfile(STDOUT_FILENO, fd, nullptr, kSendMax);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent == 0)
            return true;
        if (sent < 0)
            return errno == EPIPE; // the reader went away: nothing more to send
    }
}

// Waits for the conversion filter; false, after saying why, when it did not end well.
bool conversionSucceeded(pid_t child) {
    int status = 0;
    pid_t done = -1;
    do {
        done = waitpid(child, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done != child)
        return true; // already collected elsewhere: its output is all there is to judge
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    const std::string how = WIFEXITED(status) ? "with status " + std::to_string(WEXITSTATUS(status))
                                              : "by signal " + std::to_string(WTERMSIG(status));
    Utlfputs(
        ("ERROR: The document could not be converted: the conversion filter ended " + how + "\n")
            .c_str(),
        stderr);
    return false;
}

// Removes the file `fd` was opened from. The name goes at once; the cached pages of a large file
// are released by a child that holds the last descriptor and ends with this process (when the
// pipe's write end, kept open until then, closes). A child killed early still releases them.
void removeFile(const char *path, int fd) {
    struct stat st {};
    int ended[2] = {-1, -1};
    if (fstat(fd, &st) == 0 && st.st_size >= kDeferredReleaseSize && pipe2(ended, O_CLOEXEC) == 0) {
        if (fork() == 0) {
            close(ended[1]);
            // Nothing of the job's streams is kept open, so no reader waits for this child.
            const int low = std::min(fd, ended[0]);
            const int high = std::max(fd, ended[0]);
            if (low > 0)
                close_range(0, static_cast<unsigned>(low) - 1, 0);
            close_range(static_cast<unsigned>(low) + 1, static_cast<unsigned>(high) - 1, 0);
            close_range(static_cast<unsigned>(high) + 1, ~0U, 0);
            char byte;
            while (read(ended[0], &byte, 1) < 0 && errno == EINTR) {
            }
            _exit(0);
        }
        close(ended[0]);
    }
    unlink(path);
    close(fd);
}

} // namespace

int OpenTemporaryFile(DocumentPath &path) {
    path.clear();
    const char *folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0')
        folder = "/tmp";
    std::string name = std::string(folder) + "/qzdocXXXXXX";
    // A shortened name would be some other file, outside the folder.
    if (name.size() >= path.capacity()) {
        Utlfputs("ERROR: The temporary folder's path is too long\n", stderr);
        return -1;
    }
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        const std::string message = "ERROR: Cannot create a temporary file in " +
                                    std::string(folder) + ": " + std::strerror(errno) + "\n";
        Utlfputs(message.c_str(), stderr);
        return -1;
    }
    path = name;
    return fd;
}

int ProcessData(int argc, char **argv, DocumentPath &path, PDFDocInfoRecord &info) {
    path.clear();
    // A filter is always given at least the six standard arguments.
    if (argc < 6 || argv == nullptr || argv[5] == nullptr)
        return 0;

    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    // A larger pipe lets the two processes trade far fewer turns on a large document.
    (void)fcntl(fds[0], F_SETPIPE_SZ, kPipeSize);
    std::string editedOptions;
    FilterPath filterPath;
    const int edited = PrepFormat(argv, filterPath, editedOptions);
    if (edited < 0) {
        close(fds[0]);
        close(fds[1]);
        return 0;
    }

    std::fflush(nullptr); // the child must not repeat buffered output
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return 0;
    }
    if (child == 0) {
        moveFd(fds[1], STDOUT_FILENO);
        close(fds[0]);
        ExecuteFilter(filterPath.c_str(), argc, argv, editedOptions.c_str(), edited);
        _exit(0);
    }

    moveFd(fds[0], STDIN_FILENO);
    close(fds[1]);
    DocumentPath tempPath;
    const int tempFd = OpenTemporaryFile(tempPath);
    if (tempFd < 0) {
        // Without a place for the document the job would go out empty yet look printed. The
        // child's pipe is closed so it ends instead of waiting for a reader.
        if (const int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC); devnull >= 0)
            moveFd(devnull, STDIN_FILENO);
        return 0;
    }
    int writeError = collect(STDIN_FILENO, tempFd);
    struct stat collected {};
    const bool empty = fstat(tempFd, &collected) == 0 && collected.st_size == 0;
    if (close(tempFd) != 0 && writeError == 0)
        writeError = errno;
    if (writeError != 0) {
        const std::string message = "ERROR: Cannot write the document to the temporary folder: " +
                                    std::string(std::strerror(writeError)) + "\n";
        Utlfputs(message.c_str(), stderr);
        (void)conversionSucceeded(child);
        unlink(tempPath.c_str());
        return 0;
    }

    // A conversion that failed or a document nothing can read would go out as a job that
    // prints nothing, yet be counted as printed.
    if (!conversionSucceeded(child)) {
        unlink(tempPath.c_str());
        return 0;
    }
    pdfDocInfo_init(tempPath.c_str(), info);
    if (!empty && !info.document) {
        Utlfputs("ERROR: The document cannot be read: it is damaged, not a PDF, or locked with a "
                 "password\n",
                 stderr);
        pdfDocInfo_close(info);
        unlink(tempPath.c_str());
        return 0;
    }
    if (CheckIfNeedEdit(argv, info) == 1 && PreProcess(info, path) == 1) {
        unlink(tempPath.c_str());
    } else {
        path = tempPath;
    }
    pdfDocInfo_close(info);
    return 1;
}

void WritePDFData(const char *path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Without a job copy to feed, the bytes need not pass through this process.
    std::fflush(stdout);
    if (gJobFilefp == nullptr && sendRest(fd)) {
        removeFile(path, fd);
        return;
    }
    static char buffer[kCopyChunk];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        Utlfwrite(buffer, 1, static_cast<std::size_t>(got), stdout);
    }
    removeFile(path, fd);
}
