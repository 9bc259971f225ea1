// ProcessData: the conversion filter on a pipe, its output collected in a temporary file, the
// edits; WritePDFData: the prepared file copied into the job stream.
#include "document_private.h"
#include "output.h"

#include <cups/cups.h>
#include <cups/file.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

PDFDocInfoRecord PDFDocInfo;

namespace {

// Reads are larger than a pipe's capacity so a big document costs few system calls.
constexpr std::size_t kCopyChunk = 64 * 1024;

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

// Everything the child writes, until it closes its end, into `fd`.
void collect(int from, int fd) {
    static char buffer[kCopyChunk];
    bool writing = true;
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Keep draining after a write error so the child is never blocked on a full pipe.
        if (writing)
            writing = writeAll(fd, buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

int ProcessData(int argc, char **argv, DocumentPath &path, PDFDocInfoRecord &info) {
    path.clear();
    // A filter is always given at least the six standard arguments.
    if (argc < 6 || argv == nullptr || argv[5] == nullptr)
        return 0;

    int fds[2];
    if (pipe(fds) != 0)
        return 0;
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
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        ExecuteFilter(filterPath.c_str(), argc, argv, editedOptions.c_str(), edited);
        _exit(0);
    }

    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    close(fds[1]);
    char tempPath[64] = {};
    const int tempFd = cupsTempFd(tempPath, sizeof tempPath);
    if (tempFd < 0) {
        // Without a place for the document the job would go out empty yet look printed.
        close(STDIN_FILENO);
        return 0;
    }
    collect(STDIN_FILENO, tempFd);
    close(tempFd);

    pdfDocInfo_init(tempPath, info);
    if (CheckIfNeedEdit(argv, info) == 1 && PreProcess(info, path) == 1) {
        unlink(tempPath);
    } else {
        path = tempPath;
    }
    pdfDocInfo_close(info);
    return 1;
}

void WritePDFData(const char *path) {
    FILE *fp = std::fopen(path, "rb");
    if (fp == nullptr)
        return;
    static char buffer[kCopyChunk];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, fp)) > 0)
        Utlfwrite(buffer, 1, got, stdout);
    std::fclose(fp);
    unlink(path);
}
