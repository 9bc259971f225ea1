// The collected PDF: opening it, deciding whether it must be rewritten, and the page writer
// that keeps each selected page as it is (fonts, images and content streams), turned when
// asked by a transform around its content.
// qpdf: no PointerHolder compatibility layer.
#define POINTERHOLDER_TRANSITION 4
#include "document_private.h"
#include "output.h"

#include <cups/cups.h>
#include <cups/file.h>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <numbers>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

PDFDocumentHandle::~PDFDocumentHandle() = default;
PDFWriterHandle::~PDFWriterHandle() = default;

namespace {

constexpr std::string_view kCopiesKey = "com.apple.print.PrintSettings.PMCopies..n.";
constexpr std::string_view kTotalSidesKey = "com.apple.print.PrintSettings.PMTotalSidesImaged..n.";
// qpdf reads a file with a seek before every read; a mapped file costs no system call. Larger
// files are read from the file, so a rewrite of one does not map all of it into the process.
constexpr off_t kMapLimit = off_t{64} << 20;

// The job's parsed options, freed on every path.
class JobOptions {
  public:
    explicit JobOptions(const char *text) { count_ = cupsParseOptions(text, 0, &options_); }
    ~JobOptions() { cupsFreeOptions(count_, options_); }
    JobOptions(const JobOptions &) = delete;
    JobOptions &operator=(const JobOptions &) = delete;
    [[nodiscard]] const char *get(std::string_view name) const {
        const std::string key(name);
        return cupsGetOption(key.c_str(), count_, options_);
    }
    [[nodiscard]] bool is(const PDFDocInfoRecord &info, std::string_view name,
                          std::string_view value) const {
        std::string key(info.optionPrefix.view());
        key += name;
        const char *found = get(key);
        return found != nullptr && value == found;
    }

  private:
    int count_ = 0;
    cups_option_t *options_ = nullptr;
};

// Decimal value of an option, saturated to int: option text comes from the job.
int decimalValue(const char *text) {
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int checkNumPages(const JobOptions &options, PDFDocInfoRecord &info) {
    const char *copiesText = options.get(kCopiesKey);
    if (copiesText == nullptr)
        return 0;
    const int copies = decimalValue(copiesText);
    if (copies < 2)
        return 0;
    long long total = 0;
    if (const char *totalText = options.get(kTotalSidesKey); totalText != nullptr) {
        total = decimalValue(totalText);
    } else {
        const char *contentType = std::getenv("CONTENT_TYPE");
        if (contentType == nullptr || std::string_view(contentType) != "application/postscript")
            return 0;
        total = static_cast<long long>(info.pageCount) * copies;
    }
    if (const char *pageSet = options.get("page-set"); pageSet != nullptr) {
        if (std::string_view(pageSet) == "odd")
            info.lastPage =
                static_cast<int>(std::clamp<long long>(total / 2 + total % 2, INT_MIN, INT_MAX));
        else if (std::string_view(pageSet) == "even")
            info.lastPage = static_cast<int>(std::clamp<long long>(total / 2, INT_MIN, INT_MAX));
    }
    if (info.pageCount <= total / copies)
        return 0;
    const char *collate = options.get("Collate");
    if (collate == nullptr)
        return 1;
    if (std::string_view(collate) == "true") {
        info.lastPage = info.pageCount / copies;
        info.pageStep = 1;
    } else {
        info.lastPage = info.pageCount;
        info.pageStep = copies;
    }
    return 1;
}

int checkMSIOrientation(const JobOptions &options, PDFDocInfoRecord &info) {
    if (options.is(info, "InputSlot", "BypassTray") &&
        (options.is(info, "MSILeadingEdge", "LongEdgeR") ||
         options.is(info, "MSILeadingEdge", "ShortEdgeR"))) {
        info.rotation += 180;
        return 1;
    }
    return 0;
}

int checkTurnPage(const JobOptions &options, PDFDocInfoRecord &info) {
    if (options.is(info, "TurnPage", "true")) {
        info.rotation += 180;
        return 1;
    }
    return 0;
}

int checkRasterMode(const JobOptions &options, PDFDocInfoRecord &info) {
    if (options.is(info, "PDFRasterizedMode", "true")) {
        info.rasterize = 1;
        return 1;
    }
    return 0;
}

// The collected file mapped into memory (private: qpdf may write to its buffer), or null when
// it is too large, empty or cannot be mapped.
std::shared_ptr<void> mapFile(const char *path, std::size_t &size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    void *bytes = MAP_FAILED;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMapLimit)
        bytes = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE, fd, 0);
    close(fd);
    if (bytes == MAP_FAILED)
        return nullptr;
    size = static_cast<std::size_t>(st.st_size);
    return {bytes, [n = size](void *p) { munmap(p, n); }};
}

std::string matrixText(const PageMatrix &m) {
    std::string text = "q\n";
    for (const double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
        // Exact zeros keep sin/cos residue out of the content.
        text += QUtil::double_to_string(std::abs(v) < 1e-9 ? 0.0 : v, 6);
        text += ' ';
    }
    text += "cm\n";
    return text;
}

} // namespace

void pdfDocInfo_init(const char *path, PDFDocInfoRecord &info) {
    info.document.reset();
    info.pageCount = 0;
    info.lastPage = 0;
    info.pageStep = 1;
    info.rotation = 0;
    info.rasterize = 0;
    if (path != nullptr && *path != '\0') {
        auto handle = std::make_shared<PDFDocumentHandle>();
        handle->path = path;
        try {
            handle->pdf = std::make_unique<QPDF>();
            handle->pdf->setSuppressWarnings(true);
            std::size_t size = 0;
            handle->mapping = mapFile(path, size);
            if (handle->mapping) {
                // The Buffer does not own the mapped bytes; the input source owns the Buffer.
                auto *buffer =
                    new Buffer(static_cast<unsigned char *>(handle->mapping.get()), size);
                handle->pdf->processInputSource(
                    std::make_shared<BufferInputSource>(path, buffer, true));
            } else {
                handle->pdf->processFile(path);
            }
            const std::size_t pages = handle->pdf->getAllPages().size();
            info.pageCount = info.lastPage =
                static_cast<int>(std::min<std::size_t>(pages, INT_MAX));
            info.document = std::move(handle);
        } catch (const std::exception &) {
            // Not a PDF, damaged beyond repair, or locked by a password.
            Utlfputs("CGPDFDocumentCreateWithURL error\n", stderr);
            return;
        }
    }
    info.optionPrefix = "QZ";
}

void pdfDocInfo_close(PDFDocInfoRecord &info) {
    info.outputContext.reset();
    info.document.reset();
}

int CheckIfNeedEdit(char **argv, PDFDocInfoRecord &info) {
    const JobOptions options(argv[5]);
    int need = 0;
    need |= checkNumPages(options, info);
    need |= checkMSIOrientation(options, info);
    need |= checkTurnPage(options, info);
    need |= checkRasterMode(options, info);
    return need;
}

PageMatrix setContextCTM(int rotation, double x, double y, double w, double h) {
    const int r = ((rotation % 360) + 360) % 360;
    double tx = 0;
    double ty = 0;
    if (r == 180) {
        // Turning about the origin lands the box on (-w, -h); move it back onto itself. A box
        // that does not start at the origin needs its origin counted twice as well.
        tx = std::trunc(w) + 2 * x;
        ty = std::trunc(h) + 2 * y;
    }
    const double rad = r * std::numbers::pi / 180.0;
    const double cs = std::cos(rad);
    const double sn = std::sin(rad);
    // translate, then rotate: [cos sin -sin cos tx ty]
    return PageMatrix{cs, sn, -sn, cs, tx, ty};
}

bool processPDF(PDFDocInfoRecord &info) {
    if (info.lastPage <= 0)
        return true;
    if (!info.document || !info.outputContext)
        return false;
    // The collected document is edited in place and becomes the one written: copying every
    // page into a second document costs more than the edit itself.
    QPDF &in = *info.document->pdf;
    const int step = std::max(info.pageStep, 1);
    const int r = ((info.rotation % 360) + 360) % 360;
    QPDFPageDocumentHelper inPages(in);
    std::vector<QPDFPageObjectHelper> pages = inPages.getAllPages();
    if (info.lastPage > static_cast<long long>(pages.size()))
        return false;
    if (r != 0) // annotations would stay unturned: draw their appearances into the pages
        inPages.flattenAnnotations(an_print);
    std::vector<bool> kept(pages.size(), false);
    for (long long p = 1; p <= info.lastPage; p += step)
        kept[static_cast<std::size_t>(p - 1)] = true;
    // From the end, so each removal moves few entries of the page list.
    for (std::size_t i = pages.size(); i-- > 0;)
        if (!kept[i])
            inPages.removePage(pages[i]);
    if (r != 0) {
        for (QPDFPageObjectHelper &page : inPages.getAllPages()) {
            const QPDFObjectHandle::Rectangle box = page.getMediaBox(true).getArrayAsRectangle();
            const PageMatrix m = setContextCTM(info.rotation, box.llx, box.lly, box.urx - box.llx,
                                               box.ury - box.lly);
            page.addPageContents(QPDFObjectHandle::newStream(&in, matrixText(m)), true);
            page.addPageContents(QPDFObjectHandle::newStream(&in, "\nQ\n"), false);
            page.getObjectHandle().removeKey("/Annots");
        }
    }
    // Only the pages go to the printer, with the layers' visibility their content refers to;
    // outlines, forms, names, tags and the like would be written for nothing.
    QPDFObjectHandle root = in.getRoot();
    for (const std::string &key : root.getKeys())
        if (key != "/Type" && key != "/Pages" && key != "/OCProperties")
            root.removeKey(key);
    info.outputContext->source = info.document->mapping;
    info.outputContext->pdf = std::move(info.document->pdf);
    return true;
}

int PreProcess(PDFDocInfoRecord &info, DocumentPath &path) {
    DocumentPath tempPath;
    const int fd = OpenTemporaryFile(tempPath);
    if (fd < 0)
        return 0;
    close(fd);
    path = tempPath;

    bool ok = false;
    try {
        auto writer = std::make_shared<PDFWriterHandle>();
        writer->path = tempPath.str();
        writer->pdf = std::make_unique<QPDF>();
        writer->pdf->setSuppressWarnings(true);
        writer->pdf->emptyPDF();
        info.outputContext = writer;
        ok = info.rasterize != 0 ? processImage(info) : processPDF(info);
        if (ok && info.rasterize == 0) {
            QPDFWriter w(*writer->pdf, tempPath.c_str());
            w.setPreserveEncryption(false);
            w.setStreamDataMode(qpdf_s_preserve);
            w.setNewlineBeforeEndstream(false);
            w.write();
        }
    } catch (const std::exception &) {
        ok = false;
    }
    info.outputContext.reset();
    if (!ok) {
        unlink(tempPath.c_str()); // the unfinished file is of no use
        return 0;
    }
    return 1;
}
