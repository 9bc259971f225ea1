// The raster writer: every selected page rendered at 300 dots per inch over white and written
// as one RGB image page of the page's own media box, compressed losslessly.
// qpdf: no PointerHolder compatibility layer.
#define POINTERHOLDER_TRANSITION 4
#include "document_private.h"

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QUtil.hh>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr double kDotsPerInch = 300.0;
// One bitmap beyond this is refused rather than risk exhausting memory on an absurd media box
// (an A0 page needs about 420 MB).
constexpr std::int64_t kMaxBitmapBytes = std::int64_t{512} << 20;

void quietPoppler(const std::string &, void *) {}

std::string number(double v) {
    return QUtil::double_to_string(v, 4);
}

// The image's RGB rows deflated, turned by 180 degrees when asked.
std::shared_ptr<Buffer> deflateRows(const poppler::image &img, bool turned) {
    const int width = img.width();
    const int height = img.height();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    Pl_Buffer sink("raster page");
    Pl_Flate flate("raster page", &sink, Pl_Flate::a_deflate, 256 * 1024);
    std::vector<unsigned char> row(rowBytes);
    const auto *data = reinterpret_cast<const unsigned char *>(img.const_data());
    for (int y = 0; y < height; ++y) {
        const int source = turned ? height - 1 - y : y;
        const unsigned char *line = data + static_cast<std::size_t>(source) * img.bytes_per_row();
        if (turned) {
            for (int x = 0; x < width; ++x)
                std::copy_n(line + static_cast<std::size_t>(width - 1 - x) * 3, 3,
                            row.data() + static_cast<std::size_t>(x) * 3);
            flate.write(row.data(), rowBytes);
        } else {
            flate.write(line, rowBytes);
        }
    }
    flate.finish();
    return sink.getBufferSharedPointer();
}

} // namespace

bool processImage(PDFDocInfoRecord &info) {
    if (info.lastPage <= 0)
        return true;
    if (!info.document || !info.outputContext)
        return false;
    PDFDocumentHandle &doc = *info.document;
    QPDF &out = *info.outputContext->pdf;
    if (!doc.rendered) {
        poppler::set_debug_error_function(quietPoppler, nullptr);
        doc.rendered.reset(poppler::document::load_from_file(doc.path));
        if (!doc.rendered || doc.rendered->is_locked())
            return false;
    }
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*doc.pdf).getAllPages();
    const int step = std::max(info.pageStep, 1);
    const bool turned = ((info.rotation % 360) + 360) % 360 == 180;

    // Rendered pages are large and mostly flat colour: the fastest deflate level keeps most of
    // the gain at a fraction of the time.
    Pl_Flate::setCompressionLevel(1);
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_rgb24);
    renderer.set_paper_color(0xffffffff);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);

    QPDFPageDocumentHelper outPages(out);
    for (long long p = 1; p <= info.lastPage; p += step) {
        if (p > static_cast<long long>(pages.size()) || p > doc.rendered->pages())
            return false;
        QPDFPageObjectHelper source = pages[static_cast<std::size_t>(p - 1)];
        QPDFObjectHandle mediaBox = source.getMediaBox(false);
        if (!mediaBox.isRectangle())
            return false;
        const QPDFObjectHandle::Rectangle box = mediaBox.getArrayAsRectangle();
        const double w = box.urx - box.llx;
        const double h = box.ury - box.lly;
        const double pw = std::trunc(w * kDotsPerInch / 72.0);
        const double ph = std::trunc(h * kDotsPerInch / 72.0);
        if (pw < 1 || ph < 1 || pw * ph * 3 > static_cast<double>(kMaxBitmapBytes))
            return false;

        // Render the page as its content lies in the media box; /Rotate stays on the output
        // page, so poppler's own turn is undone here.
        int pageRotate = 0;
        if (QPDFObjectHandle rot = source.getAttribute("/Rotate", false); rot.isInteger())
            pageRotate = static_cast<int>(((rot.getIntValueAsInt() % 360) + 360) % 360) / 90 * 90;
        const auto undo = static_cast<poppler::rotation_enum>(((360 - pageRotate) % 360) / 90);
        const std::unique_ptr<poppler::page> page(
            doc.rendered->create_page(static_cast<int>(p - 1)));
        if (!page)
            return false;
        const poppler::image img =
            renderer.render_page(page.get(), kDotsPerInch, kDotsPerInch, 0, 0, static_cast<int>(pw),
                                 static_cast<int>(ph), undo);
        if (!img.is_valid() || img.width() < 1 || img.height() < 1 ||
            img.format() != poppler::image::format_rgb24)
            return false;

        QPDFObjectHandle image = QPDFObjectHandle::newStream(&out);
        image.replaceStreamData(deflateRows(img, turned), QPDFObjectHandle::newName("/FlateDecode"),
                                QPDFObjectHandle::newNull());
        QPDFObjectHandle imageDict = image.getDict();
        imageDict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        imageDict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        imageDict.replaceKey("/Width", QPDFObjectHandle::newInteger(img.width()));
        imageDict.replaceKey("/Height", QPDFObjectHandle::newInteger(img.height()));
        imageDict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
        imageDict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));

        const std::string content = "q\n" + number(w) + " 0 0 " + number(h) + " " +
                                    number(box.llx) + " " + number(box.lly) + " cm\n/Im0 Do\nQ\n";
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Im0", image);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", xobjects);
        QPDFObjectHandle pageDict = QPDFObjectHandle::newDictionary();
        pageDict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        pageDict.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle(box));
        pageDict.replaceKey("/Resources", resources);
        pageDict.replaceKey("/Contents", QPDFObjectHandle::newStream(&out, content));
        if (pageRotate != 0)
            pageDict.replaceKey("/Rotate", QPDFObjectHandle::newInteger(pageRotate));
        outPages.addPage(QPDFPageObjectHelper(out.makeIndirectObject(pageDict)), false);
    }
    return true;
}

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig, loaded by poppler, keeps its process-wide configuration until exit.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
