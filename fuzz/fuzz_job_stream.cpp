// The job stream builders: a fuzzed options record and command line through the PJL header,
// the XML ticket and the PJL trailer. Each part must keep its form whatever the values: the
// PJL parts are lines that each start one command, the ticket is well-formed UTF-8 XML with
// only the ticket's own elements, each under its own parent.
#include "encoding.h"
#include "fuzz_support.h"
#include "options.h"
#include "pjl.h"
#include "text_units.h"
#include "ticket.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Turns the input into an argv and an options record, runs the three writers into memory and
// aborts when a writer reports failure or its output breaks the expected form. The entry point
// prepares the job names first, then resets and fills the global record that all three writers
// receive. capture turns each writer's stream into a string, which checkPJL reads line by line and
// checkTicket as a parsed tree. The order in which values are drawn decides what a saved input
// means, so reordering the draws changes every stored case.
void fill(FuzzedDataProvider &in, qz::TextBuffer &text) {
    // Allows 8 bytes more than the buffer holds, so assign also meets texts that do not fit.
    text.assign(in.ConsumeRandomLengthString(text.capacity() + 8));
}

void fill(FuzzedDataProvider &in, int32_t &number) {
    // Includes -1, the value an absent integer option has, with neighbours on both sides. Once the
    // input is used up, the provider returns the low end, -2.
    number = in.ConsumeIntegralInRange<int32_t>(-2, 5);
}

void fillRecord(FuzzedDataProvider &in, PrintOptionsRecord &r) {
    PrintTypeOptions &pt = r.PrintTypeOption;
    fill(in, pt.printType);
    fill(in, pt.userName);
    fill(in, pt.password);
    fill(in, pt.documentNameType);
    fill(in, pt.documentName);
    fill(in, pt.delayPrintTime);
    JBAOptions &j = r.JBAOption;
    for (qz::TextBuffer *t : std::initializer_list<qz::TextBuffer *>{
             &j.hostName, &j.userId, &j.domainName, &j.userPassword, &j.accountId, &j.storageId,
             &j.storagePassword, &j.adminDomainName, &j.adminUserPassword, &j.adminAccountId,
             &j.adminStorageId, &j.adminStoragePassword, &j.inputStorageId, &j.inputStoragePassword,
             &j.inputUserId, &j.inputDomainName, &j.inputUserPassword, &j.inputAccountId,
             &j.loginName})
        fill(in, *t);
    for (int32_t *n : {&j.manageType, &j.userIdSource, &j.userInput, &j.inputStorage})
        fill(in, *n);
    FeaturesOptions &f = r.FeaturesOption;
    for (qz::TextBuffer *t : std::initializer_list<qz::TextBuffer *>{
             &f.numberUp, &f.collate, &f.media, &f.inputSlot, &f.mediaType, &f.colorMode,
             &f.outputMode, &f.staple, &f.punch, &f.numPunchHoles, &f.jog, &f.frontCover,
             &f.backCover, &f.signature, &f.signatureVolume, &f.bookletMarginSwitch,
             &f.bookletMarginShift})
        fill(in, *t);
    fill(in, f.duplexing);
    // The encoding and the page size default take one of two fixed words instead of random text.
    // An exhausted input gives false, hence "SJIS" and "False".
    r.PPDOption.languageEncoding.assign(in.ConsumeBool() ? "UTF-8" : "SJIS");
    r.PPDOption.emitPageSizeDefault.assign(in.ConsumeBool() ? "True" : "False");
}

std::string capture(const std::function<void(FILE *)> &write) {
    char *bytes = nullptr;
    std::size_t length = 0;
    FILE *out = open_memstream(&bytes, &length);
    if (out == nullptr)
        std::abort();
    write(out);
    // open_memstream guarantees the pointer and length only after a flush or close, so the string
    // is built after this. Using the length keeps embedded NUL bytes, which checkPJL looks for.
    // The buffer belongs to the caller and is freed below.
    std::fclose(out);
    std::string text(bytes, length);
    std::free(bytes);
    return text;
}

// Every line starts one PJL command; the universal exit may only lead a line.
void checkPJL(const std::string &stream) {
    const std::string_view uel = "\x1b%-12345X";
    std::string_view rest = stream;
    // An empty stream fails, and so does a last line without its line feed.
    if (rest.empty() || rest.back() != '\n')
        std::abort();
    while (!rest.empty()) {
        std::string_view line = qzfuzz::NextPart(rest, '\n');
        // Strips one exit sequence at most; a second one, or one further along the line, leaves an
        // ESC byte that aborts below. A line holding nothing else fails too, as no "@PJL" follows.
        if (line.starts_with(uel))
            line.remove_prefix(uel.size());
        // A value that smuggles in a line feed, such as "a\nb", leaves a line starting with "b"
        // and is caught here.
        if (!line.starts_with("@PJL") || line.find('\x1b') != std::string_view::npos ||
            line.find('\r') != std::string_view::npos || line.find('\0') != std::string_view::npos)
            std::abort();
    }
}

// Maps each element to the parents it may have. The root has no entry, so a nested
// PwgPrintJobTicket aborts, and an element newly written to the ticket needs an entry here.
const std::map<std::string, std::set<std::string>> &parents() {
    static const std::map<std::string, std::set<std::string>> kParents = {
        {"JobDescription", {"PwgPrintJobTicket"}},
        {"JobProcessing", {"PwgPrintJobTicket"}},
        {"DocumentProcessing", {"PwgPrintJobTicket"}},
        {"ContentsBridgeMode", {"JobDescription"}},
        {"JobName", {"JobDescription"}},
        {"RequestingUserName", {"JobDescription"}},
        {"JobPassword", {"JobDescription"}},
        {"JobOffset", {"JobProcessing"}},
        {"JobHoldUntilTime", {"JobProcessing"}},
        {"ProofPrint", {"JobProcessing"}},
        {"ProofPrintCopies", {"ProofPrint"}},
        {"ColorEffectsType", {"DocumentProcessing"}},
        {"PrintQuality", {"DocumentProcessing"}},
        {"Copies", {"DocumentProcessing"}},
        {"SheetCollate", {"DocumentProcessing"}},
        {"Sides", {"DocumentProcessing"}},
        {"NumberUp", {"DocumentProcessing"}},
        {"ImpositionTemplate", {"DocumentProcessing"}},
        {"ImpositionGutterCreepX", {"DocumentProcessing"}},
        {"SheetsPerSubset", {"DocumentProcessing"}},
        {"ScalingFactor", {"DocumentProcessing"}},
        {"ScalingFactorX", {"ScalingFactor"}},
        {"ScalingFactorY", {"ScalingFactor"}},
        {"CoverFront", {"DocumentProcessing"}},
        {"CoverBack", {"DocumentProcessing"}},
        {"CoverCol", {"CoverFront", "CoverBack"}},
        {"CoverType", {"CoverCol"}},
        {"MediaCol", {"DocumentProcessing", "CoverCol"}},
        {"MediaLocations", {"MediaCol"}},
        {"MediaLocation", {"MediaLocations"}},
        {"MediaSizeName", {"MediaCol"}},
        {"MediaSize", {"MediaCol"}},
        {"XDimension", {"MediaSize"}},
        {"YDimension", {"MediaSize"}},
        {"MediaType", {"MediaCol"}},
        {"MediaKey", {"MediaCol"}},
        {"Finishings", {"DocumentProcessing"}},
        {"Finishing", {"Finishings"}},
    };
    return kParents;
}

void checkElements(const pugi::xml_node &node) {
    for (const pugi::xml_node child : node.children()) {
        // Text and other non-element nodes are skipped.
        if (child.type() != pugi::node_element)
            continue;
        // Tests the name against the direct parent only; recursion covers the deeper levels.
        // MediaCol passes under CoverCol but aborts under JobProcessing.
        const auto found = parents().find(child.name());
        if (found == parents().end() || !found->second.contains(node.name()))
            std::abort();
        checkElements(child);
    }
}

void checkTicket(const std::string &ticket) {
    // Checked separately because pugixml does not reject malformed UTF-8.
    if (!DecodeUTF8ToUnits(ticket))
        std::abort();
    pugi::xml_document doc;
    if (!doc.load_buffer(ticket.data(), ticket.size(),
                         pugi::parse_default | pugi::parse_declaration))
        std::abort();
    const pugi::xml_node root = doc.document_element();
    // The root is checked by name here, since checkElements looks only at the children of the node
    // it is given.
    if (std::string_view(root.name()) != "PwgPrintJobTicket")
        std::abort();
    checkElements(root);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qzfuzz::UseTestSettings();
    qzfuzz::KeepCharsetLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::string program = "QZACMMCFilter";
    std::string job = in.ConsumeRandomLengthString(16);
    std::string user = in.ConsumeRandomLengthString(300);
    std::string title = in.ConsumeRandomLengthString(300);
    std::string copies = in.ConsumeRandomLengthString(16);
    std::string options = in.ConsumeRandomLengthString(64);
    // Laid out as CUPS calls a filter: program, job, user, title, copies, options, then a null
    // pointer. The entries point into the strings above, which must stay alive and unmoved while
    // the writers run.
    std::vector<char *> argv = {program.data(), job.data(),     user.data(), title.data(),
                                copies.data(),  options.data(), nullptr};
    const bool utf8 = in.ConsumeBool();
    PrepareJobNames(argv.data(), utf8);
    // The record is global and survives between inputs; without the reset, a field that fillRecord
    // leaves alone could carry over and make a crash impossible to reproduce.
    printoptions = PrintOptionsRecord{};
    fillRecord(in, printoptions);
    // Names prepared as UTF-8 go with a UTF-8 record. Otherwise the encoding drawn in fillRecord
    // stands, and that may be either one.
    if (utf8)
        printoptions.PPDOption.languageEncoding.assign("UTF-8");

    const std::string header = capture([&](FILE *out) {
        if (OutputXPJLCommand(argv.data(), printoptions, out) != 1)
            std::abort();
    });
    checkPJL(header);
    const std::string ticket = capture([&](FILE *out) {
        if (OutputPrintTicketCommand(argv.data(), printoptions, out) != 1)
            std::abort();
    });
    checkTicket(ticket);
    // Only the trailer's text is checked; no result is taken from the call, unlike the two writers
    // above, which must return 1.
    checkPJL(capture([&](FILE *out) { OutputXPJLTrailer(argv.data(), printoptions, out); }));
    return 0;
}
