/*
 * Turns the arguments into a `CommandLine` in one pass from left to right, writing help, version
 * and error texts to the streams it is given. The first help, version or faulty argument ends the
 * pass, so what follows it is not read. Whether files and `--preferences` fit together is decided
 * after the loop, which makes their order on the line irrelevant.
 */
#include "command_line.h"

namespace qz::qzprint {

namespace {

void usage(std::FILE *out) {
    std::fprintf(out, "Usage: qzprint [-P queue] [-U user] FILE...\n"
                      "       qzprint [-P queue] [-U user] -      (print standard input)\n"
                      "       qzprint --preferences [-P queue]  (the printing preferences)\n"
                      "       qzprint --help | --version\n"
                      "\n"
                      "  -P queue       print to this CUPS queue (default: the default printer)\n"
                      "  -U user        submit the jobs as this user\n"
                      "  --preferences  set the queue's options once for every application\n"
                      "  -h, --help     show this help\n"
                      "  --version      show the version\n");
}

} // namespace

int ParseCommandLine(int argc, const char *const *argv, CommandLine &line, std::FILE *out,
                     std::FILE *err) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The next argument is taken as the value whatever it looks like: in `-P -U` the queue is
        // called "-U". As the last argument, `-P` falls to the branch below.
        if ((arg == "-P" || arg == "-U") && i + 1 < argc) {
            (arg == "-P" ? line.setup.queue : line.user) = argv[++i];
        } else if (arg == "-P" || arg == "-U") {
            std::fprintf(err, "qzprint: %s needs a value\n", argv[i]);
            usage(err);
            return 2;
        } else if (arg.starts_with("-P") && arg.size() > 2) {
            // The joined form: `-Poffice` gives the queue "office".
            line.setup.queue = arg.substr(2);
        } else if (arg.starts_with("-U") && arg.size() > 2) {
            line.user = arg.substr(2);
        } else if (arg == "-h" || arg == "--help") {
            usage(out);
            return -1;
        } else if (arg == "--version") {
            std::fprintf(out, "qzprint %s\n", kVersion);
            return -1;
        } else if (arg == "--preferences") {
            line.setup.preferences = true;
        } else if (arg == "-") {
            // The stream is used up by the first reading, so a second "-" would have nothing left
            // to print.
            if (line.standardInput) {
                std::fprintf(err, "qzprint: standard input can be printed only once\n");
                return 2;
            }
            line.standardInput = true;
            // Keeps its place among the files, so the documents stay in the order given.
            line.setup.documents.push_back({{}, "(stdin)"});
        } else if (arg.starts_with('-')) {
            // Reached after the known options and the bare "-"; a file whose name starts with a
            // dash has to be given as `./-name`.
            std::fprintf(err, "qzprint: unknown option %s\n", argv[i]);
            usage(err);
            return 2;
        } else {
            const std::filesystem::path file{std::string(arg)};
            line.setup.documents.push_back({file, file.filename().string()});
        }
    }
    // "-" counts as a document too, so `--preferences -` is refused here.
    if (line.setup.preferences && !line.setup.documents.empty()) {
        std::fprintf(err, "qzprint: --preferences takes no files\n");
        usage(err);
        return 2;
    }
    if (!line.setup.preferences && line.setup.documents.empty()) {
        usage(err);
        return 2;
    }
    return 0;
}

} // namespace qz::qzprint
