// Makes the benchmark inputs:
//   gen_pdf big OUT MEGABYTES   A4 pages, each one large uncompressed RGB image
//   gen_pdf text OUT PAGES      text-heavy A4 pages (compressed content, one font)
//   gen_pdf mixed OUT PAGES     alternating A4/A3 pages: text, vector shapes, a photo-like image
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// Image bytes made while writing, so a 500 MB file never sits in memory.
class NoiseImage : public QPDFObjectHandle::StreamDataProvider {
  public:
    NoiseImage(int width, int height) : width_(width), height_(height) {}
    // Restarts from the same seed on each call, so repeated calls give identical bytes and pages
    // sharing one provider show the same picture.
    void provideStreamData(QPDFObjGen const &, Pipeline *pipeline) override {
        std::vector<unsigned char> row(static_cast<std::size_t>(width_) * 3);
        std::uint32_t seed = 12345;
        for (int y = 0; y < height_; ++y) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                // The gradient goes by pixel column (i / 3), the same for R, G and B, while noise
                // of 0 to 31 is drawn per sample. The cast keeps the sum modulo 256: column 1999
                // on row 1499 gives 437, stored as 181 before noise.
                seed = seed * 1103515245u + 12345u;
                // smooth gradient plus a little noise: photo-like, compresses poorly
                row[i] = static_cast<unsigned char>((i / 3 + y) / 8 + ((seed >> 16) & 31));
            }
            pipeline->write(row.data(), row.size());
        }
        pipeline->finish();
    }

  private:
    int width_, height_;
};

QPDFObjectHandle imageObject(QPDF &pdf, int width, int height,
                             const std::shared_ptr<QPDFObjectHandle::StreamDataProvider> &data) {
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&pdf);
    // Null filter and decode parameters declare the data as raw, so the provider has to deliver
    // width * height * 3 bytes to match the keys below.
    image.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    return image;
}

// Starts 50 points below height and steps down 11 points a line. The ' operator moves down before
// it shows its string, so for height 842 the origin is 792 and the 67 baselines run from 781 to
// 55.
std::string textBlock(int page, double height) {
    static const char *words[] = {"printer", "driver", "filter", "ticket",  "document",
                                  "office",  "paper",  "staple", "booklet", "account"};
    std::string s =
        "BT /F1 9 Tf 11 TL 40 " + std::to_string(static_cast<int>(height) - 50) + " Td\n";
    const int lines = static_cast<int>((height - 100) / 11);
    for (int l = 0; l < lines; ++l) {
        s += "(";
        for (int w = 0; w < 14; ++w) {
            // Page and line shift the starting word, so neighbouring lines differ: page 1 begins
            // at index 7, "staple", and wraps round the ten words.
            s += words[(page * 7 + l * 3 + w) % 10];
            s += ' ';
        }
        s += std::to_string(page) + ") '\n";
    }
    return s + "ET\n";
}

void addPage(QPDF &pdf, double w, double h, const std::string &content, QPDFObjectHandle font,
             QPDFObjectHandle image) {
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle({0, 0, w, h}));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    // The names set here must match those in the content, /F1 in textBlock and /Im1 in main's
    // drawing operators. A null handle leaves its entry out.
    if (!font.isNull()) {
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", font);
        resources.replaceKey("/Font", fonts);
    }
    if (!image.isNull()) {
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Im1", image);
        resources.replaceKey("/XObject", xobjects);
    }
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    // The page tree holds references, so the dictionary is made indirect first; false appends the
    // page at the end, keeping call order.
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fputs("usage: gen_pdf big|text|mixed OUT N\n", stderr);
        return 2;
    }
    const std::string mode = argv[1];
    const long n = std::strtol(argv[3], nullptr, 10);
    try {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFObjectHandle font = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
        bool compress = true;
        if (mode == "big") {
            const int width = 2000, height = 1500; // 9 MB per page
            // The extra page covers the remainder: 500 gives 524288000 / 9000000 = 58, so 59
            // pages, and 0 still gives one.
            const long pages = (n * 1024 * 1024) / (width * height * 3) + 1;
            auto data = std::make_shared<NoiseImage>(width, height);
            // A new image stream per page makes the file grow by 9 MB each time, though all of
            // them share one provider.
            for (long p = 0; p < pages; ++p)
                addPage(pdf, 595, 842, "q 555 0 0 416 20 400 cm /Im1 Do Q\n", font,
                        imageObject(pdf, width, height, data));
            // Compression would shrink the images and the file would miss the requested size.
            compress = false;
        } else if (mode == "text") {
            for (long p = 1; p <= n; ++p)
                addPage(pdf, 595, 842, textBlock(static_cast<int>(p), 842), font,
                        QPDFObjectHandle::newNull());
        } else if (mode == "mixed") {
            // One stream object serves all the pages here, so the photo is stored once.
            QPDFObjectHandle photo =
                imageObject(pdf, 600, 400, std::make_shared<NoiseImage>(600, 400));
            for (long p = 1; p <= n; ++p) {
                const bool a3 = p % 2 == 0;
                const double w = a3 ? 842 : 595, h = a3 ? 1191 : 842;
                // Text takes the lower 60% of the page and the graphics go above it. On A4 the
                // text origin is 455, the rectangle starts at 522 and the photo at 606.
                std::string content = textBlock(static_cast<int>(p), h * 0.6);
                content += "q 0.2 0.4 0.8 rg 40 " + std::to_string(static_cast<int>(h * 0.62)) +
                           " 200 120 re f 1 0 0 RG 4 w 300 " +
                           std::to_string(static_cast<int>(h * 0.65)) + " m " +
                           std::to_string(static_cast<int>(w - 40)) + " " +
                           std::to_string(static_cast<int>(h - 40)) + " l S Q\n";
                content += "q 240 0 0 160 " + std::to_string(static_cast<int>(w - 280)) + " " +
                           std::to_string(static_cast<int>(h * 0.72)) + " cm /Im1 Do Q\n";
                addPage(pdf, w, h, content, font, photo);
            }
        } else {
            std::fputs("gen_pdf: unknown mode\n", stderr);
            return 2;
        }
        // Image bytes are produced during write(), so the compression setting has to come before
        // it.
        QPDFWriter writer(pdf, argv[2]);
        writer.setCompressStreams(compress);
        writer.write();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "gen_pdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
