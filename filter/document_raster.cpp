// The raster writer: every selected page rendered at 300 dots per inch over white and written
// as one RGB image page of the page's own media box, compressed losslessly.
//
// Ghostscript renders, run as a child program the way CUPS's own raster filters run it, and
// hands over the pages as PPM frames on a pipe. Rows are deflated as they arrive and go
// straight into the output file, so the writer holds a few rows (a whole page only when it
// turns the page), and the two processes share the machine's cores: one renders while the
// other compresses.
// qpdf: no PointerHolder compatibility layer.
#define POINTERHOLDER_TRANSITION 4
#include "document_private.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QUtil.hh>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <memory>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int kDotsPerInch = 300;
// One bitmap beyond this is refused rather than risk exhausting memory on an absurd media box
// (an A0 page needs about 420 MB).
constexpr std::int64_t kMaxBitmapBytes = std::int64_t{512} << 20;
// The renderer sizes a page by rounding, this writer by truncating: a frame may differ from
// the page's own pixel size by this much and is cut or padded with white to it.
constexpr int kSizeSlack = 2;
constexpr std::size_t kReadChunk = 1024 * 1024;
constexpr int kPipeSize = 1024 * 1024;

std::string &rendererProgram() {
    static std::string program = QZ_GHOSTSCRIPT;
    return program;
}

std::string number(double v) {
    return QUtil::double_to_string(v, 4);
}

// One selected page as the writer needs it.
struct RasterPage {
    QPDFObjectHandle::Rectangle box;
    int rotate = 0;            // the page's own /Rotate: 0, 90, 180 or 270
    int width = 0, height = 0; // pixels of the media box, unrotated
};

// The renderer's pages in the order asked for, as "1-N" or a list.
std::string pageList(const PDFDocInfoRecord &info, int step) {
    if (step == 1)
        return "1-" + std::to_string(info.lastPage);
    std::string list;
    for (long long p = 1; p <= info.lastPage; p += step) {
        if (!list.empty())
            list += ',';
        list += std::to_string(p);
    }
    return list;
}

// The renderer as a child with its standard output on a pipe; stopped and collected on every
// path, so a failure half-way leaves no process behind.
class Renderer {
  public:
    Renderer() = default;
    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;
    ~Renderer() {
        if (pid_ > 0) {
            closeOutput();
            kill(pid_, SIGTERM);
            (void)wait();
        }
        closeOutput();
        removeScratch();
    }

    bool start(const std::string &pdf, const std::string &pages) {
        // Ghostscript puts its temporary files in TMPDIR, and in its working folder when that is
        // empty: it gets a folder of its own, which goes with everything in it once it ended.
        if (!makeScratch())
            return false;
        std::error_code error;
        const std::string document = std::filesystem::absolute(pdf, error).string();
        if (error)
            return false;
        std::vector<std::string> environment;
        for (char **e = environ; e != nullptr && *e != nullptr; ++e) {
            const std::string_view entry(*e);
            if (!entry.starts_with("TMPDIR=") && !entry.starts_with("TEMP=") &&
                !entry.starts_with("TMP="))
                environment.emplace_back(entry);
        }
        for (const char *name : {"TMPDIR=", "TEMP=", "TMP="})
            environment.push_back(name + scratch_);
        std::vector<char *> envp;
        for (std::string &entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        // A larger pipe means fewer turns between the two processes for a 50 MB page.
        (void)fcntl(fds[0], F_SETPIPE_SZ, kPipeSize);
        const std::string program = rendererProgram();
        const std::string pageArg = "-sPageList=" + pages;
        const std::string dpiArg = "-r" + std::to_string(kDotsPerInch);
        // No anti-aliasing, as CUPS's raster chain renders for a printer.
        std::vector<const char *> args = {program.c_str(),    "-q",
                                          "-dSAFER",          "-dBATCH",
                                          "-dNOPAUSE",        "-dNOPROMPT",
                                          "-sstdout=%stderr", "-sDEVICE=ppmraw",
                                          dpiArg.c_str(),     pageArg.c_str(),
                                          "-sOutputFile=-",   "-f",
                                          document.c_str(),   nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // Its messages would land in the job's log as noise; the result is judged here.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, scratch_.c_str());
        const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr,
                                        const_cast<char *const *>(args.data()), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid_ = -1;
            close(fds[0]);
            return false;
        }
        fd_ = fds[0];
        return true;
    }

    // Exactly n bytes of its output; false at its end or on an error.
    bool read(unsigned char *to, std::size_t n) {
        while (n > 0) {
            if (at_ == end_ && !fill())
                return false;
            const std::size_t take = std::min(n, end_ - at_);
            std::copy_n(buffer_.data() + at_, take, to);
            at_ += take;
            to += take;
            n -= take;
        }
        return true;
    }

    // n bytes of its output dropped.
    bool skip(std::size_t n) {
        while (n > 0) {
            if (at_ == end_ && !fill())
                return false;
            const std::size_t take = std::min(n, end_ - at_);
            at_ += take;
            n -= take;
        }
        return true;
    }

    // The header of the next PPM frame: "P6", width, height, 255, one blank. False at the end
    // of the output or on anything else.
    bool frame(int &width, int &height) {
        int c = byte();
        if (c < 0)
            return false;
        if (c != 'P' || byte() != '6')
            return false;
        long long values[3] = {};
        for (long long &v : values) {
            c = byte();
            for (;;) { // blanks and comments before a number
                if (c == '#') {
                    while (c >= 0 && c != '\n')
                        c = byte();
                } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                    c = byte();
                } else {
                    break;
                }
            }
            if (c < '0' || c > '9')
                return false;
            for (; c >= '0' && c <= '9'; c = byte()) {
                v = v * 10 + (c - '0');
                if (v > 1000000)
                    return false;
            }
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                return false;
        }
        width = static_cast<int>(values[0]);
        height = static_cast<int>(values[1]);
        return values[2] == 255 && width > 0 && height > 0;
    }

    // True when its output is exhausted and it ended with success.
    bool finish() {
        const bool drained = at_ == end_ && !fill();
        closeOutput();
        const int status = wait();
        removeScratch();
        return drained && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    // An owner-only folder in TMPDIR (/tmp when unset or empty, as for the job's own files).
    bool makeScratch() {
        const char *folder = std::getenv("TMPDIR");
        if (folder == nullptr || *folder == '\0')
            folder = "/tmp";
        std::string name = std::string(folder) + "/qzgsXXXXXX";
        if (mkdtemp(name.data()) == nullptr)
            return false;
        std::error_code error;
        scratch_ = std::filesystem::absolute(name, error).string();
        if (error) {
            (void)rmdir(name.c_str());
            scratch_.clear();
            return false;
        }
        return true;
    }
    void removeScratch() {
        if (scratch_.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
        scratch_.clear();
    }
    int byte() {
        if (at_ == end_ && !fill())
            return -1;
        return buffer_[at_++];
    }
    bool fill() {
        if (fd_ < 0)
            return false;
        for (;;) {
            const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            at_ = 0;
            end_ = static_cast<std::size_t>(got);
            return true;
        }
    }
    void closeOutput() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    int wait() {
        int status = 0;
        pid_t done = -1;
        do {
            done = waitpid(pid_, &status, 0);
        } while (done < 0 && errno == EINTR);
        pid_ = -1;
        return done < 0 ? -1 : status;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string scratch_;
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(kReadChunk);
    std::size_t at_ = 0, end_ = 0;
};

// The output PDF written front to back: objects with their offsets, then the cross-reference
// table. Object 1 is the catalog and 2 the page tree, both written last.
class RasterPdf {
  public:
    explicit RasterPdf(const std::string &path) : file_(std::fopen(path.c_str(), "wbe")) {
        if (file_ != nullptr)
            std::setvbuf(file_, nullptr, _IOFBF, kReadChunk);
        offsets_.assign(3, 0);
        put("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    }
    RasterPdf(const RasterPdf &) = delete;
    RasterPdf &operator=(const RasterPdf &) = delete;
    ~RasterPdf() {
        if (file_ != nullptr)
            std::fclose(file_);
    }

    int reserve() {
        offsets_.push_back(0);
        return static_cast<int>(offsets_.size() - 1);
    }
    void begin(int object) {
        offsets_[static_cast<std::size_t>(object)] = at_;
        put(std::to_string(object) + " 0 obj\n");
    }
    void put(const std::string &text) { put(text.data(), text.size()); }
    void put(const void *bytes, std::size_t n) {
        if (file_ == nullptr || n == 0)
            return;
        if (std::fwrite(bytes, 1, n, file_) != n)
            failed_ = true;
        at_ += static_cast<long long>(n);
    }
    void addPage(int object) { pages_.push_back(object); }

    // The page tree, the catalog and the cross-reference table; true when all of the file
    // reached the disk.
    bool close() {
        begin(2);
        std::string kids;
        for (const int page : pages_)
            kids += std::to_string(page) + " 0 R ";
        put("<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pages_.size()) +
            " >>\nendobj\n");
        begin(1);
        put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
        const long long xref = at_;
        put("xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n");
        char entry[32];
        for (std::size_t i = 1; i < offsets_.size(); ++i) {
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", offsets_[i]);
            put(entry, 20);
        }
        put("trailer\n<< /Size " + std::to_string(offsets_.size()) +
            " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
        if (file_ == nullptr)
            return false;
        const bool flushed = std::fclose(file_) == 0;
        file_ = nullptr;
        return flushed && !failed_;
    }
    [[nodiscard]] bool ok() const { return file_ != nullptr && !failed_; }

  private:
    std::FILE *file_;
    std::vector<long long> offsets_;
    std::vector<int> pages_;
    long long at_ = 0;
    bool failed_ = false;
};

// Deflates pieces of a page on threads of their own. Each slot keeps its buffers and deflate
// state from page to page: fresh 4 MB buffers cost more in page faults than deflating them.
class PieceDeflater {
  public:
    // Pieces large enough that starting each without the previous one's history costs little.
    static constexpr std::size_t kPiece = 4 * 1024 * 1024;
    static constexpr std::size_t kThreads = 2;
    static constexpr std::size_t kSlots = kThreads + 1; // one filling while the others run

    struct Slot {
        z_stream z{};
        bool ready = false;
        std::vector<unsigned char> in;
        std::vector<unsigned char> out;
        uLong adler = 1;
        bool ok = false;
    };

    PieceDeflater() {
        for (Slot &slot : slots_) {
            // Rendered pages are large and mostly flat colour: the fastest level keeps most
            // of the gain at a fraction of the time. Raw deflate: the stream's header and
            // checksum are written once around the pieces.
            slot.ready = deflateInit2(&slot.z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
            slot.in.reserve(kPiece);
        }
    }
    PieceDeflater(const PieceDeflater &) = delete;
    PieceDeflater &operator=(const PieceDeflater &) = delete;
    ~PieceDeflater() {
        for (Slot &slot : slots_)
            if (slot.ready)
                deflateEnd(&slot.z);
    }
    Slot &slot(std::size_t n) { return slots_[n % kSlots]; }

    // The slot's input deflated into its output; the last piece finishes the stream, the
    // others end on a byte boundary so the next can follow.
    static void run(Slot &slot, bool last) {
        slot.ok = false;
        slot.adler = adler32(1L, slot.in.data(), static_cast<uInt>(slot.in.size()));
        if (!slot.ready || deflateReset(&slot.z) != Z_OK)
            return;
        const std::size_t bound = deflateBound(&slot.z, static_cast<uLong>(slot.in.size())) + 16;
        if (slot.out.size() < bound)
            slot.out.resize(bound);
        z_stream &z = slot.z;
        z.next_in = slot.in.data();
        z.avail_in = static_cast<uInt>(slot.in.size());
        z.next_out = slot.out.data();
        z.avail_out = static_cast<uInt>(slot.out.size());
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        int status = deflate(&z, flush);
        while (status == Z_OK && z.avail_out == 0) { // the bound was short of a flush's marker
            const std::size_t used = slot.out.size();
            slot.out.resize(used + 4096);
            z.next_out = slot.out.data() + used;
            z.avail_out = 4096;
            status = deflate(&z, flush);
        }
        // A flush already complete answers a repeat with Z_BUF_ERROR.
        slot.ok = last ? status == Z_STREAM_END
                       : (status == Z_OK || status == Z_BUF_ERROR) && z.avail_in == 0;
    }
    [[nodiscard]] std::size_t produced(const Slot &slot) const {
        return slot.out.size() - slot.z.avail_out;
    }

  private:
    Slot slots_[kSlots];
};

// One page's image data deflated into the output as it comes, as one zlib stream: cut into
// pieces deflated side by side, written in order with the checksum of the whole, so
// compression uses the cores the renderer leaves free. Any piece that fails fails the page.
class DeflateStream {
  public:
    DeflateStream(RasterPdf &pdf, PieceDeflater &deflater) : pdf_(pdf), deflater_(deflater) {
        const unsigned char header[2] = {0x78, 0x01}; // deflate, 32 KiB window, fastest level
        write(header, sizeof header);
        deflater_.slot(next_).in.clear();
    }
    DeflateStream(const DeflateStream &) = delete;
    DeflateStream &operator=(const DeflateStream &) = delete;
    ~DeflateStream() {
        for (auto &running : running_)
            running.wait(); // no thread outlives the page, whatever failed
    }

    bool add(const unsigned char *bytes, std::size_t n) {
        while (n > 0) {
            std::vector<unsigned char> &piece = deflater_.slot(next_).in;
            const std::size_t take = std::min(n, PieceDeflater::kPiece - piece.size());
            piece.insert(piece.end(), bytes, bytes + take);
            bytes += take;
            n -= take;
            if (piece.size() == PieceDeflater::kPiece && !submit(false))
                return false;
        }
        return true;
    }

    bool finish() {
        if (!submit(true))
            return false;
        while (!running_.empty())
            if (!collect())
                return false;
        const unsigned char trailer[4] = {
            static_cast<unsigned char>(adler_ >> 24), static_cast<unsigned char>(adler_ >> 16),
            static_cast<unsigned char>(adler_ >> 8), static_cast<unsigned char>(adler_)};
        write(trailer, sizeof trailer);
        return pdf_.ok();
    }
    [[nodiscard]] long long length() const { return length_; }

  private:
    bool submit(bool last) {
        PieceDeflater::Slot &slot = deflater_.slot(next_++);
        running_.push_back(
            std::async(std::launch::async, PieceDeflater::run, std::ref(slot), last));
        // The next slot's piece has been written out (collected) before it is filled again.
        if (running_.size() >= PieceDeflater::kSlots && !collect())
            return false;
        deflater_.slot(next_).in.clear();
        return true;
    }

    // The oldest piece into the output.
    bool collect() {
        running_.front().get();
        running_.pop_front();
        const PieceDeflater::Slot &done = deflater_.slot(collected_++);
        if (!done.ok)
            return false;
        write(done.out.data(), deflater_.produced(done));
        adler_ = adler32_combine(adler_, done.adler, static_cast<z_off_t>(done.in.size()));
        return pdf_.ok();
    }

    void write(const unsigned char *bytes, std::size_t n) {
        pdf_.put(bytes, n);
        length_ += static_cast<long long>(n);
    }

    RasterPdf &pdf_;
    PieceDeflater &deflater_;
    std::size_t next_ = 0;      // the slot being filled
    std::size_t collected_ = 0; // the oldest slot still running
    std::deque<std::future<void>> running_;
    uLong adler_ = 1;
    long long length_ = 0;
};

// The matrix that lays the rendered frame over the media box. The renderer shows the page as
// /Rotate turns it; the output page keeps its /Rotate, so the frame is laid turned back.
std::string placement(const RasterPage &page) {
    const auto &b = page.box;
    const double w = b.urx - b.llx;
    const double h = b.ury - b.lly;
    double m[6] = {w, 0, 0, h, b.llx, b.lly};
    switch (page.rotate) {
    case 90:
        m[0] = 0, m[1] = h, m[2] = -w, m[3] = 0, m[4] = b.urx, m[5] = b.lly;
        break;
    case 180:
        m[0] = -w, m[1] = 0, m[2] = 0, m[3] = -h, m[4] = b.urx, m[5] = b.ury;
        break;
    case 270:
        m[0] = 0, m[1] = -h, m[2] = w, m[3] = 0, m[4] = b.llx, m[5] = b.ury;
        break;
    default:
        break;
    }
    std::string text = "q\n";
    for (const double v : m)
        text += number(v) + " ";
    return text + "cm\n/Im0 Do\nQ\n";
}

// Reads one frame of the page's size (`width` × `height` pixels as rendered) and writes it as
// the page's image. Rows beyond the page are dropped, rows and columns the frame lacks are
// white. Turned: the rows are held and written last first, each one reversed. `length` is
// the count of bytes written.
bool writeImage(Renderer &renderer, RasterPdf &pdf, PieceDeflater &deflater, int width, int height,
                bool turned, long long &length) {
    int frameWidth = 0;
    int frameHeight = 0;
    if (!renderer.frame(frameWidth, frameHeight) || std::abs(frameWidth - width) > kSizeSlack ||
        std::abs(frameHeight - height) > kSizeSlack)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t frameRowBytes = static_cast<std::size_t>(frameWidth) * 3;
    std::vector<unsigned char> row(std::max(rowBytes, frameRowBytes), 0xff);
    std::vector<unsigned char> held;
    if (turned)
        held.resize(rowBytes * static_cast<std::size_t>(height));

    DeflateStream stream(pdf, deflater);
    for (int y = 0; y < frameHeight; ++y) {
        if (y >= height) {
            if (!renderer.skip(frameRowBytes))
                return false;
            continue;
        }
        if (!renderer.read(row.data(), frameRowBytes))
            return false;
        if (!turned) {
            if (!stream.add(row.data(), rowBytes))
                return false;
            continue;
        }
        unsigned char *to = held.data() + rowBytes * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x)
            std::copy_n(row.data() + static_cast<std::size_t>(width - 1 - x) * 3, 3,
                        to + static_cast<std::size_t>(x) * 3);
    }
    std::fill(row.begin(), row.end(), 0xff);
    for (int y = frameHeight; y < height; ++y) { // a frame short of the page
        unsigned char *line =
            turned ? held.data() + rowBytes * static_cast<std::size_t>(height - 1 - y) : row.data();
        if (turned)
            std::copy_n(row.data(), rowBytes, line);
        else if (!stream.add(line, rowBytes))
            return false;
    }
    if (turned && !stream.add(held.data(), held.size()))
        return false;
    if (!stream.finish())
        return false;
    length = stream.length();
    return true;
}

} // namespace

void setRasterRenderer(const std::string &program) {
    rendererProgram() = program.empty() ? std::string(QZ_GHOSTSCRIPT) : program;
}

bool processImage(PDFDocInfoRecord &info) {
    if (!info.outputContext || (info.lastPage > 0 && !info.document))
        return false;
    const int step = std::max(info.pageStep, 1);
    const bool turned = ((info.rotation % 360) + 360) % 360 == 180;

    // Every page's size is checked before anything renders.
    std::vector<RasterPage> selected;
    if (info.lastPage > 0) {
        const std::vector<QPDFPageObjectHelper> pages =
            QPDFPageDocumentHelper(*info.document->pdf).getAllPages();
        for (long long p = 1; p <= info.lastPage; p += step) {
            if (p > static_cast<long long>(pages.size()))
                return false;
            QPDFPageObjectHelper source = pages[static_cast<std::size_t>(p - 1)];
            QPDFObjectHandle mediaBox = source.getMediaBox(false);
            if (!mediaBox.isRectangle())
                return false;
            RasterPage page;
            page.box = mediaBox.getArrayAsRectangle();
            const double pw = std::trunc((page.box.urx - page.box.llx) * kDotsPerInch / 72.0);
            const double ph = std::trunc((page.box.ury - page.box.lly) * kDotsPerInch / 72.0);
            if (pw < 1 || ph < 1 || pw * ph * 3 > static_cast<double>(kMaxBitmapBytes))
                return false;
            page.width = static_cast<int>(pw);
            page.height = static_cast<int>(ph);
            if (QPDFObjectHandle rot = source.getAttribute("/Rotate", false); rot.isInteger())
                page.rotate =
                    static_cast<int>(((rot.getIntValueAsInt() % 360) + 360) % 360) / 90 * 90;
            selected.push_back(page);
        }
    }

    RasterPdf pdf(info.outputContext->path);
    if (!pdf.ok())
        return false;
    if (!selected.empty()) {
        PieceDeflater deflater;
        Renderer renderer;
        if (!renderer.start(info.document->path, pageList(info, step)))
            return false;
        for (const RasterPage &page : selected) {
            const bool sideways = page.rotate == 90 || page.rotate == 270;
            const int image = pdf.reserve();
            const int length = pdf.reserve();
            const int content = pdf.reserve();
            const int pageObject = pdf.reserve();
            const int width = sideways ? page.height : page.width;
            const int height = sideways ? page.width : page.height;
            pdf.begin(image);
            pdf.put("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) +
                    " /Height " + std::to_string(height) +
                    " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
                    std::to_string(length) + " 0 R >>\nstream\n");
            long long bytes = 0;
            if (!writeImage(renderer, pdf, deflater, width, height, turned, bytes))
                return false;
            pdf.put("\nendstream\nendobj\n");
            // The length is known once the data is out.
            pdf.begin(length);
            pdf.put(std::to_string(bytes) + "\nendobj\n");
            const std::string drawing = placement(page);
            pdf.begin(content);
            pdf.put("<< /Length " + std::to_string(drawing.size()) + " >>\nstream\n" + drawing +
                    "endstream\nendobj\n");
            const auto &b = page.box;
            std::string dict = "<< /Type /Page /Parent 2 0 R /MediaBox [" + number(b.llx) + " " +
                               number(b.lly) + " " + number(b.urx) + " " + number(b.ury) +
                               "] /Resources << /XObject << /Im0 " + std::to_string(image) +
                               " 0 R >> >> /Contents " + std::to_string(content) + " 0 R";
            if (page.rotate != 0)
                dict += " /Rotate " + std::to_string(page.rotate);
            pdf.begin(pageObject);
            pdf.put(dict + " >>\nendobj\n");
            pdf.addPage(pageObject);
        }
        // More frames than pages, or a renderer that failed at its end, is not a good render.
        if (!renderer.finish())
            return false;
    }
    return pdf.close();
}
