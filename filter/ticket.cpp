// The print job ticket: its frame, the job description and job processing parts, and the
// escaping of values taken from the job.
#include "ticket.h"

#include "output.h"
#include "text_units.h"
#include "ticket_private.h"

#include <string_view>

namespace {

// Names and passcodes are limited before escaping.
constexpr std::size_t kNameLimit = 254;
// Longest escape ("&quot;"): a character is only started when this much room is left.
constexpr std::size_t kLongestEscape = 6;

// An absent argument list and a null entry both read as empty text, so callers need no null check
// of their own. The index is not checked against a count: it must not go past the null pointer
// that ends `argv`.
std::string_view Arg(char **argv, int index) {
    if (argv == nullptr || argv[index] == nullptr)
        return {};
    return argv[index];
}

// The limit counts bytes, so it can cut a UTF-8 character in two. With a two-byte character
// starting at offset 253, only its first byte is kept, and DecodeCupsReservedChar then drops that
// byte. Text limited here therefore has to go through the escaping before it is written.
std::string_view Limited(std::string_view text) {
    return text.substr(0, kNameLimit);
}

// An empty result means the character has no escape. DecodeCupsReservedChar reserves room by
// kLongestEscape, so a longer entity added here needs that constant raised with it.
std::string_view EscapeOf(char c) {
    switch (c) {
    case '"':
        return "&quot;";
    case '&':
        return "&amp;";
    case '\'':
        return "&apos;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '\n':
        return "&#10;";
    case '\r':
        return "&#13;";
    default:
        return {};
    }
}

// Fields of `text` between ":" separators, empty ones not counted.
int CountTimeFields(std::string_view text) {
    int fields = 0;
    bool inField = false;
    for (const char c : text) {
        if (c == ':') {
            inField = false;
        } else if (!inField) {
            inField = true;
            ++fields;
        }
    }
    return fields;
}

} // namespace

namespace ticket {

void WriteLine(FILE *out, std::string_view line) {
    // A string_view need not end in a null character, while Utlfputs is handed a C string, so the
    // text is copied into a buffer first. A line has to fit in that buffer together with its
    // terminator.
    qz::FixedText<2048> text(line);
    Utlfputs(text.c_str(), out);
}

// Neither `element` nor `value` is escaped here. Pass only fixed text or numbers made by the
// program; anything taken from the job or its options goes through WriteEscapedValue.
void WriteValue(FILE *out, std::string_view indent, std::string_view element,
                std::string_view value) {
    qz::FixedText<2048> line(indent);
    line.append("<");
    line.append(element);
    line.append(">");
    line.append(value);
    line.append("</");
    line.append(element);
    line.append(">\n");
    Utlfputs(line.c_str(), out);
}

void WriteEscapedValue(FILE *out, std::string_view indent, std::string_view element,
                       std::string_view value) {
    // The escaped form can be much longer than the input, as one "&" becomes five bytes. This
    // buffer, not only kNameLimit, can therefore decide where a value ends.
    qz::FixedText<512> escaped;
    DecodeCupsReservedChar(value, escaped);
    WriteValue(out, indent, element, escaped.view());
}

} // namespace ticket

// `output` is emptied before `text` is read, so `text` must not be a view into the same buffer.
void DecodeCupsReservedChar(std::string_view text, qz::TextBuffer &output) {
    output.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        // One place is kept for the terminator. With a capacity of 512, a size of 505 leaves 6 and
        // one more character is taken, while 506 leaves 5 and the loop ends. Six bytes also hold
        // the longest UTF-8 character, so the test covers the unescaped appends below too.
        if (output.capacity() - 1 - output.size() < kLongestEscape)
            break;
        const char c = text[pos];
        // The ticket is UTF-8: bytes that are not a whole character (another encoding, or a
        // name cut inside a character) would make a printer reject it, so they are left out.
        const std::size_t size = UTF8CharacterSize(text, pos);
        // Only one byte is skipped, so that a valid character right after a stray byte is still
        // found.
        if (size == 0) {
            ++pos;
            continue;
        }
        if (size > 1) {
            // U+FFFE and U+FFFF are not XML characters either.
            const std::string_view character = text.substr(pos, size);
            if (character != "\xEF\xBF\xBE" && character != "\xEF\xBF\xBF")
                output.append(character);
            pos += size;
            continue;
        }
        ++pos;
        // The escape lookup has to come before the control byte test: LF and CR are below 0x20 and
        // would otherwise be dropped instead of becoming character references.
        const std::string_view escape = EscapeOf(c);
        if (!escape.empty()) {
            output.append(escape);
            continue;
        }
        // XML 1.0 has no way to carry the other control bytes; the tab is allowed as it is.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t')
            continue;
        output.push_back(c);
    }
}

// The print type decides what is written: 1 gives nothing at all, 4 takes the user from the
// command line and has no passcode, and the others use the user name in the options.
void JTOutPutJobDescription(char **argv, const PrintOptionsRecord &options, FILE *out) {
    const PrintTypeOptions &pt = options.PrintTypeOption;
    const int printType = pt.printType;
    if (printType == 1)
        return;

    // Any document name type other than 1 or 2 leaves the JobName element out.
    if (pt.documentNameType == 2)
        ticket::WriteEscapedValue(out, ticket::kIndent2, "JobName",
                                  Limited(pt.documentName.view()));
    else if (pt.documentNameType == 1)
        ticket::WriteEscapedValue(out, ticket::kIndent2, "JobName",
                                  Limited(PTStdDocumentNameForUTF8.view()));

    if (printType == 4) {
        ticket::WriteEscapedValue(out, ticket::kIndent2, "RequestingUserName",
                                  Limited(Arg(argv, 2)));
        return;
    }
    ticket::WriteEscapedValue(out, ticket::kIndent2, "RequestingUserName",
                              Limited(pt.userName.view()));
    // An empty passcode leaves the element out, whereas an empty user name above still produces an
    // empty element.
    if (printType == 2 && !pt.password.empty())
        ticket::WriteEscapedValue(out, ticket::kIndent2, "JobPassword",
                                  Limited(pt.password.view()));
}

void JTOutPutJobProcessing(const PrintOptionsRecord &options, FILE *out) {
    const auto &jog = options.FeaturesOption.jog;
    if (jog == "EndOfSet")
        ticket::WriteValue(out, ticket::kSpaces16, "JobOffset", "OffsetSet");
    else if (jog == "DeviceDeactivation")
        ticket::WriteValue(out, ticket::kSpaces16, "JobOffset", "OffsetJob");

    const PrintTypeOptions &pt = options.PrintTypeOption;
    if (pt.printType == 4 && !pt.delayPrintTime.empty()) {
        // Missing trailing fields are filled with zeros on a copy, leaving the options untouched.
        // No separator is inserted, so a shortened time must end in ":": "10:30:" becomes
        // "10:30:00" and "10:" becomes "10:00:00". Three fields pass unchanged.
        qz::FixedText<1030> holdUntil(pt.delayPrintTime.view());
        const int fields = CountTimeFields(pt.delayPrintTime.view());
        if (fields == 2)
            holdUntil.append("00");
        else if (fields == 1)
            holdUntil.append("00:00");
        ticket::WriteEscapedValue(out, ticket::kSpaces16, "JobHoldUntilTime", holdUntil.view());
    } else if (pt.printType == 3) {
        ticket::WriteLine(out, "\t\t<ProofPrint>\n");
        ticket::WriteValue(out, ticket::kIndent3, "ProofPrintCopies", "1");
        ticket::WriteLine(out, "\t\t</ProofPrint>\n");
    }
}

// The frame tags are written here and the JTOutPut functions fill them in, so the order of calls
// is the order of elements in the ticket. A writer that has nothing to say leaves its parent
// element in place.
int OutputPrintTicketCommand(char **argv, PrintOptionsRecord &options, FILE *out) {
    using ticket::WriteLine;
    WriteLine(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    WriteLine(out, "<PwgPrintJobTicket>\n");

    WriteLine(out, "\t<JobDescription>\n");
    WriteLine(out, "\t\t<ContentsBridgeMode>5</ContentsBridgeMode>\n");
    JTOutPutJobDescription(argv, options, out);
    WriteLine(out, "\t</JobDescription>\n");

    WriteLine(out, "\t<JobProcessing>\n");
    JTOutPutJobProcessing(options, out);
    WriteLine(out, "\t</JobProcessing>\n");

    WriteLine(out, "\t<DocumentProcessing>\n");
    JTOutPutColorMode(options, out);
    JTOutPutOutputMode(options, out);
    // The copy count is command line text that is not parsed as a number, hence the escaping. A
    // null entry gives an empty Copies element.
    ticket::WriteEscapedValue(out, ticket::kIndent2, "Copies", Arg(argv, 4));
    JTOutPutCollate(options, out);
    JTOutPutSides(options, out);
    JTOutPutCoverFrontAndCoverBack(options, out);
    // JTMedia and JTOutPutMediaType write direct children of MediaCol, while JTOutPutMediaLocation
    // writes only the inner element. Its call must stay between the two MediaLocations tags.
    WriteLine(out, "\t\t<MediaCol>\n");
    JTMedia(options, out);
    WriteLine(out, "\t\t\t<MediaLocations>\n");
    JTOutPutMediaLocation(options, out);
    WriteLine(out, "\t\t\t</MediaLocations>\n");
    JTOutPutMediaType(options, out);
    WriteLine(out, "\t\t</MediaCol>\n");
    JTOutPutFinishing(options, out);
    WriteLine(out, "\t</DocumentProcessing>\n");
    WriteLine(out, "</PwgPrintJobTicket>\n");
    return 1;
}
