// qpdf without its old smart pointer.
#define POINTERHOLDER_TRANSITION 4
#include "cups_printing.h"

#include <job_options.h>
#include <key_material.h>
#include <stored_form.h>

#include <cups/cups.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qz::qzprint {

namespace {

// The port CUPS uses unless told otherwise; a server on it is named without one.
constexpr int kStandardPort = 631;
// How long the dialog waits for a server or printer that may be gone.
constexpr int kConnectMilliseconds = 5000;
// A printer may list many sizes; more than this is not a list anyone chooses from.
constexpr int kMostMediaShown = 500;

// For a destination that stands alone, as `cupsGetNamedDest` returns it. An element of a list must
// not be put in one, because the list is freed as a whole.
struct DestDeleter {
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
using DestPointer = std::unique_ptr<cups_dest_t, DestDeleter>;

struct DinfoDeleter {
    void operator()(cups_dinfo_t *info) const { cupsFreeDestInfo(info); }
};

// For connections opened in this code. The shared `CUPS_HTTP_DEFAULT` belongs to libcups and is
// passed on without an owner.
struct HttpDeleter {
    void operator()(http_t *http) const { httpClose(http); }
};
using HttpPointer = std::unique_ptr<http_t, HttpDeleter>;

// The array does not know its own length, so the deleter carries the count that `cupsGetDests2`
// returned with it.
struct DestsDeleter {
    int count = 0;
    void operator()(cups_dest_t *dests) const { cupsFreeDests(count, dests); }
};

// Owns the array that `cupsParseOptions` allocates. Copying is off because two copies would free
// the same list.
struct OptionsList {
    int count = 0;
    cups_option_t *list = nullptr;
    explicit OptionsList(const std::string &text) {
        count = cupsParseOptions(text.c_str(), 0, &list);
    }
    ~OptionsList() { cupsFreeOptions(count, list); }
    OptionsList(const OptionsList &) = delete;
    OptionsList &operator=(const OptionsList &) = delete;
};

// A failure's text in the user's language (the dialog installs the translation).
std::string text(const char *source, const std::string &arg = {}) {
    // A text without "%1" is left alone, since `arg` on a string without a place marker makes Qt
    // log a warning.
    QString out = QCoreApplication::translate("qz::qzprint::Cups", source);
    if (out.contains(QLatin1String("%1")))
        out = out.arg(QString::fromStdString(arg));
    return out.toStdString();
}

// Reads the error libcups keeps for its latest call, so it has to come before any further CUPS
// call that could replace it.
std::string lastError(const std::string &what) {
    const char *why = cupsLastErrorString();
    return what + ": " +
           (why && *why ? std::string(why)
                        : text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "unknown error")));
}

// Bytes shorter than the magic compare as unequal, so a very short file needs no check of its own.
bool startsWith(const std::string &bytes, std::string_view magic) {
    return bytes.compare(0, magic.size(), magic) == 0;
}

// "/104/105" stands for "hi"; anything else is itself.
std::string decodeNumericForm(std::string_view value) {
    if (value.size() < 2 || value[0] != '/' ||
        value.find_first_not_of("/0123456789") != std::string_view::npos)
        return std::string(value);
    std::string bytes;
    std::size_t pos = 1;
    // For "/104/105" the first round reads positions 1 to 3 as 104, "h"; the second starts at 5,
    // finds no further slash, stops at the end (8) and reads 105, "i". That leaves the position at
    // 9, past the end, and the loop stops.
    while (pos <= value.size()) {
        const std::size_t next = std::min(value.find('/', pos), value.size());
        const int byte = std::atoi(std::string(value.substr(pos, next - pos)).c_str());
        // An empty piece reads as 0. Like a number above 255 it ends the decoding, and the bytes
        // gathered so far are returned.
        if (byte <= 0 || byte >= 256)
            break;
        bytes.push_back(static_cast<char>(byte));
        pos = next + 1;
    }
    return bytes;
}

} // namespace

std::string ServerName() {
    const std::string server = cupsServer();
    // A name starting with "/" is the path of a local socket, which has no port to show.
    if (server.starts_with('/') || ippPort() == kStandardPort)
        return server;
    return server + ":" + std::to_string(ippPort());
}

// Tries a plain connection to each address of the server in turn and gives the system's text for
// the failure. Empty means that one address accepted the connection; no request is sent, so it
// says nothing about how the scheduler answers.
std::string ServerUnreachableReason() {
    const std::string port = std::to_string(ippPort());
    http_addrlist_t *addresses = httpAddrGetList(cupsServer(), AF_UNSPEC, port.c_str());
    if (addresses == nullptr) {
        const char *why = cupsLastErrorString();
        return why && *why ? why : std::strerror(EHOSTUNREACH);
    }
    std::string reason;
    for (http_addrlist_t *a = addresses; a != nullptr; a = a->next) {
        const int fd = socket(httpAddrFamily(&a->addr), SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            reason = std::strerror(errno);
            continue;
        }
        // A blocking connect could hang for the system's own, much longer limit. Non-blocking, it
        // returns at once and `poll` bounds the wait, for each address separately.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        int failure = 0;
        if (connect(fd, &a->addr.addr, static_cast<socklen_t>(httpAddrLength(&a->addr))) != 0) {
            // Kept before `close`, which may change `errno`.
            failure = errno;
            if (failure == EINPROGRESS) {
                pollfd wait{fd, POLLOUT, 0};
                // Taken as timed out until `poll` reports the socket ready; `SO_ERROR` then
                // replaces it with the real outcome, 0 for a connection made.
                failure = ETIMEDOUT;
                if (poll(&wait, 1, kConnectMilliseconds) == 1) {
                    socklen_t size = sizeof failure;
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size);
                }
            }
        }
        close(fd);
        if (failure == 0) {
            // One working address is enough. When a name gives two addresses and the first
            // refuses, the text noted for it is dropped as soon as the second accepts.
            reason.clear();
            break;
        }
        reason = std::strerror(failure);
    }
    httpAddrFreeList(addresses);
    return reason;
}

// On success `error` is left as it was. `unreachable` is set to true when the scheduler cannot be
// reached and is not cleared otherwise, so the caller must start it at false.
std::vector<Destination> ListDestinations(std::string &error, bool *unreachable) {
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::unique_ptr<cups_dest_t, DestsDeleter> owner(dests, DestsDeleter{count});
    std::vector<Destination> out;
    // A scheduler without queues answers "not found".
    if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE &&
        cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
        // libcups also reports a failed connection with this status. The addresses are then tried
        // again for a precise reason; should one accept by now, that reason is empty and the text
        // of libcups serves instead.
        if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
            if (unreachable)
                *unreachable = true;
            error = ServerUnreachableReason();
            if (error.empty())
                error = cupsLastErrorString();
            return out;
        }
        error = lastError(text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "Cannot list the printers")));
        return out;
    }
    for (int i = 0; i < count; ++i) {
        // An instance is a further set of saved options for the same queue; listing it would show
        // the printer twice.
        if (dests[i].instance != nullptr)
            continue;
        const char *info = cupsGetOption("printer-info", dests[i].num_options, dests[i].options);
        out.push_back({dests[i].name, info ? info : "", dests[i].is_default != 0});
    }
    // Brings the default to the front and leaves the rest in the order CUPS gave: a, b (default),
    // c becomes b, a, c.
    std::stable_partition(out.begin(), out.end(), [](const Destination &d) { return d.isDefault; });
    return out;
}

namespace {

// Compares names as text and does not resolve `host`, so another alias of this machine counts as a
// different host.
bool isThisMachine(const std::string &host) {
    if (host.starts_with('/'))
        return true;
    char local[256] = "";
    httpGetHostname(nullptr, local, sizeof local);
    return strcasecmp(host.c_str(), "localhost") == 0 || host == "127.0.0.1" || host == "::1" ||
           host == "[::1]" || strcasecmp(host.c_str(), local) == 0;
}

// Where libcups fetches a queue's PPD from: the server it talks to, or the host the queue's
// own URI names when that is another one. Empty when it is this machine's scheduler.
std::string ppdSource(const char *uriSupported) {
    std::string host = cupsServer();
    int port = ippPort();
    char scheme[32], user[256], uriHost[256], resource[1024];
    int uriPort = 0;
    // A URI that is absent, cannot be parsed or names this machine leaves the server and port of
    // libcups in place.
    if (uriSupported &&
        httpSeparateURI(HTTP_URI_CODING_ALL, uriSupported, scheme, sizeof scheme, user, sizeof user,
                        uriHost, sizeof uriHost, &uriPort, resource,
                        sizeof resource) >= HTTP_URI_STATUS_OK &&
        !isThisMachine(uriHost)) {
        host = uriHost;
        port = uriPort;
    }
    // A scheduler here on another port is still named: "localhost" gives an empty text on port 631
    // but "localhost:8631" on 8631. A remote "office" on 631 is given without its port.
    if (host.starts_with('/') || (isThisMachine(host) && port == kStandardPort))
        return {};
    return port == kStandardPort ? host : host + ":" + std::to_string(port);
}

// May run twice on the same `out`, first with the scheduler's answer and then with the printer's
// own. The lists are replaced each time; a default or limit that the second answer lacks keeps its
// earlier value.
void fillChoices(http_t *http, cups_dest_t *dest, cups_dinfo_t *info, DestinationChoices &out) {
    const int media = std::min(cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT),
                               kMostMediaShown);
    out.media.clear();
    for (int i = 0; i < media; ++i) {
        cups_size_t size{};
        // An entry that cannot be read or has no keyword is skipped, because the keyword is what a
        // choice is stored under.
        if (!cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size) ||
            size.media[0] == '\0')
            continue;
        // The localized name is for display; when there is none, the keyword itself is shown.
        const char *shown =
            cupsLocalizeDestMedia(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
        out.media.push_back({size.media, shown && *shown ? shown : size.media});
    }
    cups_size_t size{};
    if (cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size))
        out.defaultMedia = size.media;
    // An attribute that is not reported gives an empty list, and no more than 32 values are looked
    // at.
    auto keywords = [&](const char *name) {
        std::vector<std::string> words;
        if (ipp_attribute_t *a = cupsFindDestSupported(http, dest, info, name))
            for (int i = 0; i < ippGetCount(a) && i < 32; ++i)
                if (const char *word = ippGetString(a, i, nullptr))
                    words.emplace_back(word);
        return words;
    };
    out.sides = keywords(CUPS_SIDES);
    out.colorModes = keywords(CUPS_PRINT_COLOR_MODE);
    if (ipp_attribute_t *a = cupsFindDestDefault(http, dest, info, CUPS_PRINT_COLOR_MODE))
        if (const char *word = ippGetString(a, 0, nullptr))
            out.defaultColorMode = word;
    // The upper end of the range becomes the limit, held within 1 to 999: a printer that reports
    // 1-9999 gives 999. Any other value type leaves the preset limit.
    if (ipp_attribute_t *a = cupsFindDestSupported(http, dest, info, CUPS_COPIES);
        a && ippGetValueTag(a) == IPP_TAG_RANGE) {
        int upper = 0;
        (void)ippGetRange(a, 0, &upper);
        out.maxCopies = std::clamp(upper, 1, 999);
    }
}

} // namespace

// Empty when the URI cannot be built, the request fails or the scheduler answers with an error. An
// attribute missing from a good answer leaves that field of `QueueState` at its preset value.
std::optional<QueueState> GetQueueState(const std::string &queue) {
    char uri[HTTP_MAX_URI];
    // The host in this URI just names the queue; the request itself travels over the default
    // connection to whichever server libcups uses. Assembling it this way also encodes characters
    // in the queue name that a URI may not hold.
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                         "/printers/%s", queue.c_str()) < HTTP_URI_STATUS_OK)
        return std::nullopt;
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const kWanted[] = {"printer-state", "printer-state-message",
                                          "printer-is-accepting-jobs", "printer-uri-supported"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    // `cupsDoRequest` frees the request, whether it succeeds or not, so only the response is left
    // to delete.
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (response == nullptr || ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        ippDelete(response);
        return std::nullopt;
    }
    QueueState state;
    if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
        state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t *a =
            ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        state.accepting = ippGetBoolean(a, 0) != 0;
    if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
        if (const char *message = ippGetString(a, 0, nullptr))
            state.message = message;
    ipp_attribute_t *uriSupported =
        ippFindAttribute(response, "printer-uri-supported", IPP_TAG_URI);
    // The URI text belongs to the response, so it must be used before `ippDelete`.
    state.ppdSource = ppdSource(uriSupported ? ippGetString(uriSupported, 0, nullptr) : nullptr);
    ippDelete(response);
    return state;
}

// Asks the scheduler first and, where that yields no media, an IPP printer directly. An unknown
// queue or a failed connection is not reported as an error: the result holds what was found until
// then, possibly nothing.
DestinationChoices GetDestinationChoices(const std::string &queue) {
    DestinationChoices out;
    DestPointer dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr));
    if (!dest)
        return out;
    if (std::unique_ptr<cups_dinfo_t, DinfoDeleter> info{
            cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get())})
        fillChoices(CUPS_HTTP_DEFAULT, dest.get(), info.get(), out);
    // A queue that only passes jobs on to an IPP printer: the printer itself says what it takes.
    const char *device = cupsGetOption("device-uri", dest->num_options, dest->options);
    // The first answer stands if it lists any media, or if the device is not one that can be asked
    // over IPP.
    if (!out.media.empty() || device == nullptr ||
        !(std::string_view(device).starts_with("ipp://") ||
          std::string_view(device).starts_with("ipps://")))
        return out;
    char resource[1024];
    // The device flag connects to the printer behind the queue instead of the scheduler. It may be
    // switched off, so the wait is limited to 5 seconds.
    HttpPointer http(cupsConnectDest(dest.get(), CUPS_DEST_FLAGS_DEVICE, kConnectMilliseconds,
                                     nullptr, resource, sizeof resource, nullptr, nullptr));
    if (!http)
        return out;
    if (std::unique_ptr<cups_dinfo_t, DinfoDeleter> info{cupsCopyDestInfo(http.get(), dest.get())})
        fillChoices(http.get(), dest.get(), info.get(), out);
    return out;
}

// Returns everything the destination carries, so facts about the queue such as `device-uri` appear
// beside the options saved by the user. An unknown queue gives an empty list.
std::vector<std::pair<std::string, std::string>> SavedDefaults(const std::string &queue) {
    std::vector<std::pair<std::string, std::string>> out;
    DestPointer dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr));
    if (dest)
        for (int i = 0; i < dest->num_options; ++i)
            out.emplace_back(dest->options[i].name, dest->options[i].value);
    return out;
}

// The object owns the temporary file. An empty path means that there is none, as after a failed
// fetch; an error in removing it is dropped because a destructor must not throw.
FetchedPPD::~FetchedPPD() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
}

// The old file moves into `gone` and is removed when that goes out of scope. Without the test for
// self-assignment, an object assigned to itself would delete its own file.
FetchedPPD &FetchedPPD::operator=(FetchedPPD &&other) noexcept {
    if (this != &other) {
        FetchedPPD gone(std::move(*this));
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

// On success the returned object owns the downloaded file, and `error` and `none` are left
// untouched. On failure it is empty, and `none` tells a queue without a PPD from a fetch that went
// wrong.
FetchedPPD FetchPPD(const std::string &queue, std::string &error, bool *none) {
    // No earlier date and an empty name: libcups then fetches the PPD in any case and picks a
    // temporary file, whose name it writes to `buffer`.
    time_t modified = 0;
    char buffer[1024] = "";
    const http_status_t status =
        cupsGetPPD3(CUPS_HTTP_DEFAULT, queue.c_str(), &modified, buffer, sizeof buffer);
    if (status == HTTP_STATUS_OK && buffer[0] != '\0')
        return FetchedPPD(buffer);
    // A failed fetch can leave a file behind, and no `FetchedPPD` is going to own it.
    if (buffer[0] != '\0')
        std::remove(buffer);
    if (none)
        *none = status == HTTP_STATUS_NOT_FOUND;
    if (status == HTTP_STATUS_NOT_FOUND)
        error = text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "%1 has no PPD"), queue);
    else
        error = lastError(
            text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "Cannot get the PPD of %1"), queue));
    return {};
}

bool CheckDocument(const std::filesystem::path &file, std::string &error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": " + std::strerror(errno);
        return false;
    }
    std::error_code ec;
    // Opening a folder for reading can succeed, so this has to be asked separately, and before the
    // test for an empty file, which would give the wrong reason.
    if (std::filesystem::is_directory(file, ec)) {
        error = text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "%1: is a folder"), file.string());
        return false;
    }
    if (in.peek() == std::ifstream::traits_type::eof()) {
        error =
            text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "%1: the file is empty"), file.string());
        return false;
    }
    return true;
}

// Tells the kind of document by its first bytes, not by its name. An empty result means that the
// count is unknown, not that there are no pages.
std::optional<int> CountDocumentPages(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than 8 bytes leaves the rest of the buffer unfilled, so the text is cut to
    // what was read.
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (startsWith(head, "%PDF-")) {
        try {
            QPDF pdf;
            // qpdf writes its warnings about damaged files to standard error unless told not to.
            pdf.setSuppressWarnings(true);
            pdf.processFile(file.c_str());
            return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
        } catch (const std::exception &) {
            // A PDF that qpdf cannot open, for example one that needs a password, has an unknown
            // count; this is not treated as a failure to print.
            return std::nullopt;
        }
    }
    if (startsWith(head, "%!PS")) {
        in.seekg(0);
        std::string line;
        std::optional<int> pages;
        while (std::getline(in, line)) {
            int n = 0;
            // The doubled percent signs stand for single ones, so the line "%%Pages: 12" gives 12,
            // while "%%Pages: (atend)" has no number and changes nothing.
            if (std::sscanf(line.c_str(), "%%%%Pages: %d", &n) == 1 && n > 0)
                pages = n; // the last one wins: "(atend)" comes first, the count at the end
        }
        return pages;
    }
    static constexpr std::array<std::string_view, 6> kImages = {"\x89PNG", "\xff\xd8\xff", "GIF87a",
                                                                "GIF89a",  "II*\0",        "MM\0*"};
    for (const std::string_view magic : kImages)
        if (startsWith(head, magic))
            return 1;
    return std::nullopt;
}

// Creates the job, sends the file as its one document and returns the job's id, or 0 with `error`
// set. Once the job exists, a failure or a cancel also removes it, so no empty job stays in the
// queue.
int SubmitJob(const std::string &queue, const std::filesystem::path &file, const std::string &title,
              const std::string &options, std::string &error, const UploadProgress &progress,
              bool *cancelled) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": " + std::strerror(errno);
        return 0;
    }
    std::error_code sizeError;
    // Needed for progress alone. If the size cannot be read, the upload still runs and `progress`
    // gets the bytes sent so far as the total.
    const std::uint64_t total = std::filesystem::file_size(file, sizeError);
    // A connection of its own: an upload stopped half-way is dropped with it.
    HttpPointer http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                  30000, nullptr));
    if (!http) {
        error = lastError(text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "The job was not accepted")));
        return 0;
    }
    OptionsList list(options);
    const int job = cupsCreateJob(http.get(), queue.c_str(), title.c_str(), list.count, list.list);
    if (job <= 0) {
        error = lastError(text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "The job was not accepted")));
        return 0;
    }
    const std::string document = file.filename().string();
    // The automatic format leaves it to the scheduler to detect the type, and the final 1 marks
    // this as the job's last document. Any status but "continue" means that no data may follow.
    bool sent = cupsStartDocument(http.get(), queue.c_str(), job, document.c_str(),
                                  CUPS_FORMAT_AUTO, 1) == HTTP_STATUS_CONTINUE;
    bool stopped = false;
    std::uint64_t done = 0;
    std::array<char, 65536> chunk;
    // A file of 100000 bytes goes out as 65536 and 34464; the short second read reaches the end
    // and stops the loop. A file of exactly 65536 needs a second read of 0 bytes, which writes
    // nothing but reports progress once more.
    while (sent && in) {
        in.read(chunk.data(), chunk.size());
        const auto n = static_cast<std::size_t>(in.gcount());
        if (n > 0)
            sent = cupsWriteRequestData(http.get(), chunk.data(), n) == HTTP_STATUS_CONTINUE;
        done += n;
        // Called after each chunk that was sent; returning false stops the upload. After a failed
        // write it is skipped, so that failure is not mistaken for a cancel.
        if (sent && progress && !progress(done, sizeError ? done : total)) {
            stopped = true;
            break;
        }
    }
    if (stopped) {
        // The document is never finished: closing the connection drops what was sent, and the
        // empty job goes.
        http.reset();
        // Goes over the default connection, because the job's own has just been closed.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 1);
        if (cancelled)
            *cancelled = true;
        error = text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "Cancelled"));
        return 0;
    }
    // A normal end of file sets the fail state as well, so only `bad()` tells a real read error.
    const bool readFailed = in.bad();
    // Always ends the request, so that the reason of a failure is read.
    const ipp_status_t finished = cupsFinishDocument(http.get(), queue.c_str());
    if (sent && !readFailed && finished <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return job;
    // Taken before the cancel below, which is a CUPS call of its own and would replace the last
    // error.
    error =
        readFailed
            ? text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "%1: read error"), file.string())
            : lastError(text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "The document was not sent")));
    http.reset();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 1);
    return 0;
}

// The case of the letters matters: "job-password" does not match, as it has neither word with a
// capital.
bool IsPasswordSetting(std::string_view name) {
    return name.find("Password") != std::string_view::npos ||
           name.find("Passcode") != std::string_view::npos;
}

// Checks by trying: the text must decode from Base64 to a whole number of 16-byte blocks and then
// open with the keys of this process. The opened content is not returned.
bool IsSealedPassword(std::string_view value) {
    const std::string text = decodeNumericForm(value);
    const CredentialKeys *keys = ProcessCredentialKeys();
    // Without keys nothing can be recognised as sealed, so `DefaultsToSave` then leaves out each
    // password setting that has a value.
    if (keys == nullptr || text.empty())
        return false;
    std::array<std::uint8_t, 512> sealed{};
    const int length = SecBlobEnc_Base64_Decode(text, sealed);
    if (length <= 0 || length % 16 != 0)
        return false;
    std::array<std::uint8_t, 512> opened{};
    std::int32_t openedLength = 0;
    const bool ok =
        Decode_Storage(std::span(sealed.data(), static_cast<std::size_t>(length)), keys->seed1,
                       keys->seed2, keys->seed3, opened, openedLength) == 0;
    std::fill(opened.begin(), opened.end(), std::uint8_t{0});
    return ok;
}

// Compares whole names exactly; a name that merely begins like one in the list is not job-only.
bool IsJobOnlyOption(std::string_view name) {
    for (const std::string_view jobOnly : kJobOnlyOptions)
        if (name == jobOnly)
            return true;
    return false;
}

// Splits a CUPS option string into what may be kept as defaults, in the order given, and the names
// of settings the user chose that are not kept. Names are appended to `leftOut`, which is not
// cleared first.
std::vector<std::pair<std::string, std::string>> DefaultsToSave(const std::string &options,
                                                                std::vector<std::string> &leftOut) {
    std::vector<std::pair<std::string, std::string>> out;
    OptionsList list(options);
    for (int i = 0; i < list.count; ++i) {
        const std::string_view name = list.list[i].name;
        const std::string_view value = list.list[i].value;
        // A saved PIN would print every later job of every application as a secure job anyone
        // knowing it can release, and it would sit in the clear in ~/.cups/lpoptions.
        if (IsJobOnlyOption(name)) {
            // An empty value or "None" sets nothing, so it is dropped without being reported.
            if (!value.empty() && value != "None")
                leftOut.emplace_back(name);
            continue;
        }
        // A password setting in the clear is reported under its name without the prefix and not
        // saved. A sealed or empty one falls through and is saved under its full name.
        if (name.starts_with(host::kTicketKeyPrefix) &&
            IsPasswordSetting(name.substr(host::kTicketKeyPrefix.size())) && !value.empty() &&
            !IsSealedPassword(value)) {
            leftOut.emplace_back(name.substr(host::kTicketKeyPrefix.size()));
            continue;
        }
        out.emplace_back(name, value);
    }
    return out;
}

// Loads the whole list of destinations, changes one and writes the list back, because
// `cupsSetDests2` stores the set it is given; passing just this queue would lose the defaults of
// the others.
bool SaveDefaults(const std::string &queue,
                  const std::vector<std::pair<std::string, std::string>> &options,
                  std::string &error) {
    cups_dest_t *dests = nullptr;
    int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // Points into `dests`, so changes to it alter the list that is written, and it must not be
    // freed separately.
    cups_dest_t *dest = cupsGetDest(queue.c_str(), nullptr, count, dests);
    if (dest == nullptr) {
        cupsFreeDests(count, dests);
        error = text(QT_TRANSLATE_NOOP("qz::qzprint::Cups",
                                       "Cannot save the defaults: there is no printer %1"),
                     queue);
        return false;
    }
    // One saved earlier (lpoptions -o) goes too.
    for (const std::string_view jobOnly : kJobOnlyOptions)
        dest->num_options =
            cupsRemoveOption(std::string(jobOnly).c_str(), dest->num_options, &dest->options);
    // Options not named here keep their saved values, and one of the same name is replaced. The
    // names are checked again because a caller may pass a list that `DefaultsToSave` did not make.
    for (const auto &[name, value] : options)
        if (!IsJobOnlyOption(name))
            dest->num_options =
                cupsAddOption(name.c_str(), value.c_str(), dest->num_options, &dest->options);
    const int status = cupsSetDests2(CUPS_HTTP_DEFAULT, count, dests);
    cupsFreeDests(count, dests);
    if (status != 0) {
        error = text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "Cannot save the defaults: %1"),
                     std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace qz::qzprint
