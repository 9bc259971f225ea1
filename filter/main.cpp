// QZACMMCFilter: the CUPS filter that turns a job into the printer's job stream, in one
// straight pipeline: options, document, PJL header, job ticket, document bytes, PJL trailer.
#include "document.h"
#include "driver_settings.h"
#include "options.h"
#include "options_input.h"
#include "output.h"
#include "pjl.h"
#include "signals.h"
#include "ticket.h"
#include "ticket_readers.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using JobCopyPath = qz::FixedText<1035>;

std::string jobCopyMarker() {
    // Problems with the settings file are reported where its keys matter; the copy is a
    // diagnosis aid and falls back to the default marker quietly.
    std::string error;
    const auto settings = qz::DriverSettings::load(qz::DriverSettings::path(), error);
    return settings ? settings->jobCopyMarker() : qz::kDefaultJobCopyMarker;
}

// Opens the job copy when the marker file exists. The copy holds the job's passwords, so it
// is created owner-only and never through a symbolic link or over an existing file.
FILE *openJobCopy(JobCopyPath &path) {
    struct stat marker {};
    if (stat(jobCopyMarker().c_str(), &marker) != 0)
        return nullptr;
    const char *tmpdir = std::getenv("TMPDIR");
    if (tmpdir == nullptr || *tmpdir == '\0')
        return nullptr;

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[16] = {};
    if (localtime_r(&now, &local) == nullptr ||
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local) == 0)
        return nullptr;

    path.assign(tmpdir);
    path.append("/qz");
    path.append(stamp);
    // A cut name would be some other file.
    if (path.append(".job") >= path.capacity()) {
        path.clear();
        return nullptr;
    }

    const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    fchmod(fd, 0600);
    FILE *stream = fdopen(fd, "wb");
    if (stream == nullptr)
        close(fd);
    return stream;
}

int fail(const char *message) {
    Utlfputs(message, stderr);
    return 1;
}

} // namespace

int main(int argc, char *argv[]) {
    InstallSignalHandlers();

    if (argc < 6 || argc > 7) {
        std::fputs("Usage: QZACMMCFilter job-id user title copies options [file]\n", stderr);
        return 1;
    }

    // Options handed over through a descriptor stand in for the empty argument.
    std::string options;
    std::vector<char *> args(argv, argv + argc + 1);
    if (argv[5][0] == '\0') {
        if (const char *descriptor = std::getenv(kOptionsDescriptorVariable)) {
            if (!ReadOptionsDescriptor(descriptor, options))
                return fail("ERROR: The job options cannot be read\n");
            args[5] = options.data();
            unsetenv(kOptionsDescriptorVariable);
        }
    }
    // The document step starts the conversion filter with its own options argument.
    std::string documentOptions = WithoutSecretOptions(args[5]);
    std::vector<char *> documentArgs = args;
    documentArgs[5] = documentOptions.data();
    argv = args.data();

    JobCopyPath jobCopyPath;
    DocumentPath documentPath;
    gJobFilefp = openJobCopy(jobCopyPath);

    printoptions = PrintOptionsRecord{};
    PDFDocInfo = PDFDocInfoRecord{};

    if (GetPrintOptions(argv, printoptions) == 0)
        return fail("Get Print Options fail\n");
    if (ProcessData(argc, documentArgs.data(), documentPath, PDFDocInfo) == 0)
        return fail("Process Data fail\n");
    if (OutputXPJLCommand(argv, printoptions) == 0)
        return fail("output XPJL Command fail\n");
    if (OutputPrintTicketCommand(argv, printoptions) == 0)
        return fail("output Print Ticket Command fail\n");
    if (!documentPath.empty())
        WritePDFData(documentPath.c_str());
    OutputXPJLTrailer(argv, printoptions);

    // Push out what is still buffered, so a reader that went away is noticed now.
    std::fflush(stdout);
    if (gJobFilefp != nullptr) {
        std::fclose(gJobFilefp);
        gJobFilefp = nullptr;
    }
    return CancelJobForPipe == 1 ? 1 : 0;
}
