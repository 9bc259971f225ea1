// The PJL header and trailer around the job, and the forming of single PJL lines.
#include "pjl.h"

#include "output.h"
#include "pjl_private.h"

#include <string_view>

namespace {

constexpr std::string_view kUEL = "\x1b%-12345X";
constexpr std::string_view kJobInfo = "@PJL COMMENT KVJOBINFO ";

std::string_view Arg(char **argv, int index) {
    if (argv == nullptr || argv[index] == nullptr)
        return {};
    return argv[index];
}

// Appends `value`, cut so that `tail` still fits after it, then `tail`.
void AppendKeepingTail(qz::TextBuffer &line, std::string_view value, std::string_view tail) {
    // What is left after the text already in the line and the closing NUL. With a capacity of 10,
    // two bytes in the line and a two-byte tail, room is 7 and five bytes of the value are kept.
    const std::size_t room = line.capacity() - 1 - line.size();
    const std::size_t keep = room > tail.size() ? room - tail.size() : 0;
    line.append(value.substr(0, keep));
    line.append(tail);
}

// The text goes out unfiltered, so pass fixed text only; values from the job belong in
// WriteJobInfo.
void WriteLine(FILE *out, std::string_view text) {
    PJLLine line;
    AppendKeepingTail(line, text, "\n");
    Utlfputs(line.c_str(), out);
}

// A KVJOBINFO comment carrying a value from the job: the value may not start a line of its own.
void WriteJobInfo(FILE *out, std::string_view item, std::string_view value) {
    PJLLine line;
    line.assign(kJobInfo);
    line.append(item);
    line.append("=");
    PJLLine safe;
    // Filtered before the newline is added, because the filter would drop that too.
    RemovePJLBreakers(value, safe);
    AppendKeepingTail(line, safe.view(), "\n");
    Utlfputs(line.c_str(), out);
}

bool IsBlack(const PrintOptionsRecord &options) {
    return options.FeaturesOption.colorMode == "Black";
}

std::string_view PagesPerSheet(const PrintOptionsRecord &options) {
    const auto &numberUp = options.FeaturesOption.numberUp;
    return numberUp.empty() ? std::string_view("1") : numberUp.view();
}

} // namespace

// For DAID and 12 the line is @PJL SET JOBATTR="@DAID=12" and a newline. A long value is cut
// rather than losing the closing quote. The value is not filtered here, so callers must run job
// text through RemovePJLBreakers first.
void MakePJLCommand(PJLLine &line, std::string_view attribute, std::string_view value) {
    line.assign("@PJL SET JOBATTR=\"@");
    line.append(attribute);
    line.append("=");
    AppendKeepingTail(line, value, "\"\n");
}

void RemovePJLBreakers(std::string_view text, qz::TextBuffer &out) {
    out.clear();
    for (const char c : text) {
        // Compared unsigned, so that bytes from 0x80 up, which multi-byte characters use, are not
        // taken for control bytes where char is signed.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte < 0x20 || byte == 0x7f)
            continue;
        out.push_back(c);
    }
}

int OutputXPJLCommand(char **argv, PrintOptionsRecord &options, FILE *out) {
    PJLLine start;
    start.assign(kUEL);
    start.append("@PJL SET STRINGCODESET=CP932\n@PJL JOB MODE=PRINTER\n");
    Utlfputs(start.c_str(), out);

    WriteLine(out, "@PJL COMMENT begin");
    WriteLine(out, "@PJL COMMENT Version:4.00");

    PutJACommand(argv, options, out);

    WriteLine(out,
              IsBlack(options) ? "@PJL SET RENDERMODE=GRAYSCALE" : "@PJL SET RENDERMODE=COLOR");
    // Must be the last header line: the printer reads what follows as PDF, not PJL.
    WriteLine(out, "@PJL ENTER LANGUAGE=PDF");
    return 1;
}

void OutputXPJLTrailer(char **argv, PrintOptionsRecord &options, FILE *out) {
    Utlfputs(PJLLine(kUEL).c_str(), out);

    WriteJobInfo(out, "VERSION", "1.3.0");
    WriteLine(out, "@PJL COMMENT KVJOBINFO BEGIN");
    WriteJobInfo(out, "PDLTYPE", "PDL[PDF]:VERSION[0]");

    const std::string_view copies = Arg(argv, 4);
    const bool collated = options.FeaturesOption.collate == "true";
    // The count goes to one of the two items and the other gets 1: three collated copies give
    // PAGECOPIES=1 and JOBCOPIES=3, uncollated ones the reverse. Only the exact text "true" counts
    // as collated.
    WriteJobInfo(out, "PAGECOPIES", collated ? std::string_view("1") : copies);
    WriteJobInfo(out, "JOBCOPIES", collated ? copies : std::string_view("1"));

    const int duplexing = options.FeaturesOption.duplexing;
    // Every value but 2 and 3 is SIMPLEX, including the -1 of a job that does not set duplexing.
    WriteJobInfo(out, "DUPLEXTYPE",
                 duplexing == 3 ? "TUMBLE" : (duplexing == 2 ? "DUPLEX" : "SIMPLEX"));
    WriteJobInfo(out, "COLORMODE", IsBlack(options) ? "GRAYSCALE" : "COLOR");
    WriteJobInfo(out, "NUP", PagesPerSheet(options));
    WriteJobInfo(out, "PASSTHROUGH", "OFF");
    WriteLine(out, "@PJL COMMENT KVJOBINFO END");

    WriteLine(out, "@PJL EOJ");
}
