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

namespace qz::qzprint {

namespace {

struct DestsDeleter {
    int count = 0;
    void operator()(cups_dest_t *dests) const { cupsFreeDests(count, dests); }
};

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
    QString out = QCoreApplication::translate("qz::qzprint::Cups", source);
    if (out.contains(QLatin1String("%1")))
        out = out.arg(QString::fromStdString(arg));
    return out.toStdString();
}

std::string lastError(const std::string &what) {
    const char *why = cupsLastErrorString();
    return what + ": " +
           (why && *why ? std::string(why)
                        : text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "unknown error")));
}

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
    while (pos <= value.size()) {
        const std::size_t next = std::min(value.find('/', pos), value.size());
        const int byte = std::atoi(std::string(value.substr(pos, next - pos)).c_str());
        if (byte <= 0 || byte >= 256)
            break;
        bytes.push_back(static_cast<char>(byte));
        pos = next + 1;
    }
    return bytes;
}

} // namespace

std::vector<Destination> ListDestinations(std::string &error) {
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::unique_ptr<cups_dest_t, DestsDeleter> owner(dests, DestsDeleter{count});
    std::vector<Destination> out;
    if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        error = lastError(text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "Cannot list the printers")));
        return out;
    }
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance != nullptr)
            continue;
        const char *info = cupsGetOption("printer-info", dests[i].num_options, dests[i].options);
        out.push_back({dests[i].name, info ? info : "", dests[i].is_default != 0});
    }
    std::stable_partition(out.begin(), out.end(), [](const Destination &d) { return d.isDefault; });
    return out;
}

FetchedPPD::~FetchedPPD() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
}

FetchedPPD &FetchedPPD::operator=(FetchedPPD &&other) noexcept {
    if (this != &other) {
        FetchedPPD gone(std::move(*this));
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

FetchedPPD FetchPPD(const std::string &queue, std::string &error) {
    time_t modified = 0;
    char buffer[1024] = "";
    const http_status_t status =
        cupsGetPPD3(CUPS_HTTP_DEFAULT, queue.c_str(), &modified, buffer, sizeof buffer);
    if (status == HTTP_STATUS_OK && buffer[0] != '\0')
        return FetchedPPD(buffer);
    if (buffer[0] != '\0')
        std::remove(buffer);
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

std::optional<int> CountDocumentPages(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (startsWith(head, "%PDF-")) {
        try {
            QPDF pdf;
            pdf.setSuppressWarnings(true);
            pdf.processFile(file.c_str());
            return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    if (startsWith(head, "%!PS")) {
        in.seekg(0);
        std::string line;
        std::optional<int> pages;
        while (std::getline(in, line)) {
            int n = 0;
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

int SubmitJob(const std::string &queue, const std::filesystem::path &file, const std::string &title,
              const std::string &options, std::string &error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": " + std::strerror(errno);
        return 0;
    }
    OptionsList list(options);
    const int job =
        cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), list.count, list.list);
    if (job <= 0) {
        error = lastError(text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "The job was not accepted")));
        return 0;
    }
    const std::string document = file.filename().string();
    bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, document.c_str(),
                                  CUPS_FORMAT_AUTO, 1) == HTTP_STATUS_CONTINUE;
    std::array<char, 65536> chunk;
    while (sent && in) {
        in.read(chunk.data(), chunk.size());
        const auto n = static_cast<std::size_t>(in.gcount());
        if (n > 0)
            sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, chunk.data(), n) == HTTP_STATUS_CONTINUE;
    }
    const bool readFailed = in.bad();
    // Always ends the request, so the connection is ready for the next one.
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
    if (sent && !readFailed && finished <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return job;
    error =
        readFailed
            ? text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "%1: read error"), file.string())
            : lastError(text(QT_TRANSLATE_NOOP("qz::qzprint::Cups", "The document was not sent")));
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 1);
    return 0;
}

bool IsPasswordSetting(std::string_view name) {
    return name.find("Password") != std::string_view::npos ||
           name.find("Passcode") != std::string_view::npos;
}

bool IsSealedPassword(std::string_view value) {
    const std::string text = decodeNumericForm(value);
    const CredentialKeys *keys = ProcessCredentialKeys();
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

bool IsJobOnlyOption(std::string_view name) {
    for (const std::string_view jobOnly : kJobOnlyOptions)
        if (name == jobOnly)
            return true;
    return false;
}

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
            if (!value.empty() && value != "None")
                leftOut.emplace_back(name);
            continue;
        }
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

bool SaveDefaults(const std::string &queue,
                  const std::vector<std::pair<std::string, std::string>> &options,
                  std::string &error) {
    cups_dest_t *dests = nullptr;
    int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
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
