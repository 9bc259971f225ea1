// The edit decision, the page writer and the raster writer on PDFs made by the tests.
#include "document_fixture.h"
#include "document_private.h"

#include <gtest/gtest.h>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

using namespace qztest;

namespace {

// Feeds print option strings and small generated PDFs to the filter's edit code and checks what
// comes out. The table tests call CheckIfNeedEdit on a hand-filled record, while the fixture tests
// run open, decide, rewrite and close in that order and then read the written PDF back with qpdf
// or poppler. The record, the output path and the reopened result live in the fixture, so each
// rewrite replaces what the one before it left. Raster tests can swap the renderer for a shell
// script through setRasterRenderer; that setting outlives the fixture, so it has to be put back
// before the test's folder is removed.
struct EditCase {
    // Becomes the last part of the gtest name, so it must be unique in its table and made of
    // letters, digits or underscores.
    const char *name;
    const char *options;
    int pageCount;
    const char *contentType;
    int need, lastPage, pageStep, rotation, rasterize;
    friend void PrintTo(const EditCase &c, std::ostream *os) { *os << c.name; }
};

// Macros rather than constants because the rows join them to plain literals: COPIES "=2 " SIDES
// "=6" becomes one option string at compile time.
#define COPIES "com.apple.print.PrintSettings.PMCopies..n."
#define SIDES "com.apple.print.PrintSettings.PMTotalSidesImaged..n."

class CheckIfNeedEditTable : public testing::TestWithParam<EditCase> {};

TEST_P(CheckIfNeedEditTable, SetsTheEdit) {
    const EditCase &c = GetParam();
    // Holds the variable until the test body ends. Rows without a type unset it instead, so that a
    // value inherited from the shell cannot change their result.
    std::optional<ScopedEnv> type;
    if (c.contentType != nullptr)
        type.emplace("CONTENT_TYPE", c.contentType);
    else
        unsetenv("CONTENT_TYPE");
    // No PDF is opened here. The record starts as the whole document, last page equal to the page
    // count and step 1, so a row that expects those values expects them to be left alone.
    PDFDocInfoRecord info;
    info.optionPrefix = "QZ";
    info.pageCount = info.lastPage = c.pageCount;
    info.pageStep = 1;
    // Options stand at index 5, as in a CUPS filter's argument list. The earlier entries are null,
    // so the decision has to come from the options, the record and the environment.
    char *argv[] = {nullptr, nullptr, nullptr, nullptr, nullptr, const_cast<char *>(c.options)};
    // The call must come first: it returns whether an edit is needed and writes the page range,
    // rotation and raster flag that the next lines read from the record.
    EXPECT_EQ(CheckIfNeedEdit(argv, info), c.need);
    EXPECT_EQ(info.lastPage, c.lastPage);
    EXPECT_EQ(info.pageStep, c.pageStep);
    EXPECT_EQ(info.rotation, c.rotation);
    EXPECT_EQ(info.rasterize, c.rasterize);
}

// With 6 pages, 2 copies and 6 sides, the document already holds both copies. Collated, one copy
// is pages 1 to 6 / 2 = 3; uncollated, equal pages are neighbours, so the last page stays 6 and
// the step becomes 2. With 12 sides for 6 pages the copies are still to be made and nothing
// changes. Seven sides split into 4 odd and 3 even ones, the last pages expected for page-set. Two
// turns add up to 360, which still counts as an edit.
INSTANTIATE_TEST_SUITE_P(
    Options, CheckIfNeedEditTable,
    testing::Values(
        EditCase{"none", "Collate=true", 6, nullptr, 0, 6, 1, 0, 0},
        EditCase{"copiesOne", COPIES "=1 " SIDES "=6", 6, nullptr, 0, 6, 1, 0, 0},
        EditCase{"collated", COPIES "=2 " SIDES "=6 Collate=true", 6, nullptr, 1, 3, 1, 0, 0},
        EditCase{"uncollated", COPIES "=2 " SIDES "=6 Collate=false", 6, nullptr, 1, 6, 2, 0, 0},
        EditCase{"collateAbsent", COPIES "=2 " SIDES "=6", 6, nullptr, 1, 6, 1, 0, 0},
        EditCase{"notPreCopied", COPIES "=2 " SIDES "=12 Collate=true", 6, nullptr, 0, 6, 1, 0, 0},
        EditCase{"noTotal", COPIES "=2 Collate=true", 6, nullptr, 0, 6, 1, 0, 0},
        // PostScript input counts its own pages times the copies: never more than that.
        EditCase{"postscript", COPIES "=2 Collate=true", 6, "application/postscript", 0, 6, 1, 0,
                 0},
        EditCase{"pageSetOdd", COPIES "=2 " SIDES "=7 page-set=odd", 9, nullptr, 1, 4, 1, 0, 0},
        EditCase{"pageSetEven", COPIES "=2 " SIDES "=7 page-set=even", 9, nullptr, 1, 3, 1, 0, 0},
        EditCase{"hugeNumbers", COPIES "=99999999999999 " SIDES "=99999999999999", 6, nullptr, 1, 6,
                 1, 0, 0},
        EditCase{"turn", "QZTurnPage=true", 4, nullptr, 1, 4, 1, 180, 0},
        EditCase{"turnFalse", "QZTurnPage=false", 4, nullptr, 0, 4, 1, 0, 0},
        EditCase{"manualFeedLong", "QZInputSlot=BypassTray QZMSILeadingEdge=LongEdgeR", 4, nullptr,
                 1, 4, 1, 180, 0},
        EditCase{"manualFeedShort", "QZInputSlot=BypassTray QZMSILeadingEdge=ShortEdgeR", 4,
                 nullptr, 1, 4, 1, 180, 0},
        EditCase{"manualFeedPlain", "QZInputSlot=BypassTray QZMSILeadingEdge=LongEdge", 4, nullptr,
                 0, 4, 1, 0, 0},
        EditCase{"otherTray", "QZInputSlot=Tray1 QZMSILeadingEdge=LongEdgeR", 4, nullptr, 0, 4, 1,
                 0, 0},
        EditCase{"twoTurns", "QZTurnPage=true QZInputSlot=BypassTray QZMSILeadingEdge=LongEdgeR", 4,
                 nullptr, 1, 4, 1, 360, 0},
        EditCase{"raster", "QZPDFRasterizedMode=true", 4, nullptr, 1, 4, 1, 0, 1},
        EditCase{"unprefixed", "TurnPage=true PDFRasterizedMode=true", 4, nullptr, 0, 4, 1, 0, 0}),
    [](const testing::TestParamInfo<EditCase> &i) { return std::string(i.param.name); });

// The arguments are angle, left, bottom, width and height. At 180 degrees a point (x, y) goes to
// (e - x, f - y). The sine of pi is not exactly zero in floating point, hence the tolerance on b.
TEST(PageTransform, TurnsWithinTheBox) {
    const PageMatrix turned = setContextCTM(180, 0, 0, 595.3, 841.9);
    EXPECT_DOUBLE_EQ(turned.a, -1);
    EXPECT_NEAR(turned.b, 0, 1e-12);
    EXPECT_DOUBLE_EQ(turned.d, -1);
    EXPECT_DOUBLE_EQ(turned.e, 595); // whole points
    EXPECT_DOUBLE_EQ(turned.f, 841);
    const PageMatrix full = setContextCTM(360, 0, 0, 595, 842);
    EXPECT_DOUBLE_EQ(full.a, 1);
    EXPECT_DOUBLE_EQ(full.e, 0);
    // A box away from the origin is turned onto itself, not off the page.
    const PageMatrix offset = setContextCTM(-180, 10, 20, 100, 200);
    // A half turn keeps the box in place when e is twice the left edge plus the width: 2 * 10 +
    // 100 = 120. Likewise f is 2 * 20 + 200 = 240. The lower left corner (10, 20) then lands on
    // (110, 220), the upper right one.
    EXPECT_DOUBLE_EQ(offset.e, 120);
    EXPECT_DOUBLE_EQ(offset.f, 240);
}

// A collected PDF opened and rewritten, as ProcessData does with it.
class RewriteTest : public testing::Test {
  protected:
    // Points TMPDIR at the test's own folder, so temporary output is removed together with it.
    RewriteTest() : tmp_("TMPDIR", dir_.path()) {}

    // Opens `pdf`, applies `options`, rewrites; returns PreProcess's result.
    int rewrite(const std::string &pdf, const char *options) {
        // Fills the record afresh, which lets one test call rewrite several times without the last
        // page or step of an earlier job carrying over.
        pdfDocInfo_init(pdf.c_str(), info_);
        char *argv[] = {nullptr, nullptr, nullptr, nullptr, nullptr, const_cast<char *>(options)};
        (void)CheckIfNeedEdit(argv, info_);
        // Returns 1 for a written document and 0 for a failed job. The input is closed either way,
        // and out_ keeps naming the output so that the test can inspect it afterwards.
        const int done = PreProcess(info_, out_);
        pdfDocInfo_close(info_);
        return done;
    }
    // The page helpers refer to the QPDF they came from, so it is kept in result_ rather than in a
    // local. Calling this again replaces it, and pages fetched earlier must not be used after
    // that.
    std::vector<QPDFPageObjectHelper> outPages() {
        result_ = std::make_unique<QPDF>();
        result_->processFile(out_.c_str());
        return QPDFPageDocumentHelper(*result_).getAllPages();
    }
    // Gives the input page numbers in output order, taken from the text that writePdf draws. In
    // "(page 3) Tj" the number starts 6 characters after the match and runs up to the bracket,
    // giving "3". A page without that text, such as a raster one, gives "?".
    std::vector<std::string> pageNames() {
        std::vector<std::string> names;
        for (QPDFPageObjectHelper &page : outPages()) {
            const std::string content = pageContent(page);
            const auto at = content.find("(page ");
            names.push_back(at == std::string::npos
                                ? "?"
                                : content.substr(at + 6, content.find(')', at) - at - 6));
        }
        return names;
    }
    // Must be declared before tmp_: its path is needed to set TMPDIR, and members are destroyed in
    // reverse, so the variable is restored before the folder goes.
    TempFolder dir_;
    ScopedEnv tmp_;
    PDFDocInfoRecord info_;
    DocumentPath out_;
    std::unique_ptr<QPDF> result_;
};

// The same six pages are read in two ways. Collated they stand for 1 2 3 1 2 3, so the first three
// are kept; uncollated they stand for 1 1 2 2 3 3, so every second one is kept, starting with the
// first.
TEST_F(RewriteTest, KeepsOneCopyOfAPreCopiedDocument) {
    writePdf(dir_ / "in.pdf", std::vector(6, kA4));
    ASSERT_EQ(rewrite(dir_ / "in.pdf", COPIES "=2 " SIDES "=6 Collate=true"), 1);
    EXPECT_EQ(pageNames(), (std::vector<std::string>{"1", "2", "3"}));
    ASSERT_EQ(rewrite(dir_ / "in.pdf", COPIES "=2 " SIDES "=6 Collate=false"), 1);
    EXPECT_EQ(pageNames(), (std::vector<std::string>{"1", "3", "5"}));
    // The mask drops the file type bits and leaves the permissions: the output holds a user's
    // document, so group and others get no access.
    struct stat st {};
    ASSERT_EQ(stat(out_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RewriteTest, TurnsPagesLosslessly) {
    writePdf(dir_ / "in.pdf", {kA4, kA3});
    ASSERT_EQ(rewrite(dir_ / "in.pdf", "QZTurnPage=true"), 1);
    auto pages = outPages();
    ASSERT_EQ(pages.size(), 2u);
    // rfind with position 0 tests for a prefix. The matrix sends (0, 0) to (595, 842), the
    // opposite corner, and has to precede the page's drawing to affect it. The second page needs
    // its own size, 842 by 1191, not that of the first.
    EXPECT_EQ(pageContent(pages[0]).rfind("q\n-1 0 0 -1 595 842 cm\n", 0), 0u);
    EXPECT_EQ(pageContent(pages[1]).rfind("q\n-1 0 0 -1 842 1191 cm\n", 0), 0u);
    for (auto &page : pages) {
        EXPECT_NE(pageContent(page).find("(page "), std::string::npos); // text kept as text
        EXPECT_TRUE(page.getAttribute("/Resources", false).getKey("/Font").hasKey("/F1"));
    }
    // A half turn leaves the page's shape alone, so the box keeps its height.
    EXPECT_EQ(pages[1].getMediaBox().getArrayAsRectangle().ury, 1191);
}

TEST_F(RewriteTest, TwoTurnsRewriteUnturned) {
    writePdf(dir_ / "in.pdf", {kA4, kA4});
    ASSERT_EQ(rewrite(dir_ / "in.pdf",
                      "QZTurnPage=true QZInputSlot=BypassTray QZMSILeadingEdge=ShortEdgeR"),
              1);
    // The two half turns make 360 degrees. The job still reports a rewrite and keeps both pages,
    // but no matrix is put before their content.
    EXPECT_EQ(pageNames(), (std::vector<std::string>{"1", "2"}));
    for (auto &page : outPages())
        EXPECT_EQ(pageContent(page).find(" cm\n"), std::string::npos);
}

// Reads one RGB pixel of the page's image, rows from the top.
std::array<int, 3> pixel(QPDFPageObjectHelper page, int x, int y) {
    // Relies on the raster writer's naming: one image per page, called /Im0 in its resources.
    QPDFObjectHandle image =
        page.getAttribute("/Resources", false).getKey("/XObject").getKey("/Im0");
    const int width = image.getDict().getKey("/Width").getIntValueAsInt();
    // Generalized decoding undoes the Flate compression, so the buffer holds plain samples.
    auto data = image.getStreamData(qpdf_dl_generalized);
    // Rows follow each other without padding, three bytes a pixel. At width 300, pixel (299, 298)
    // starts at (298 * 300 + 299) * 3 = 269097. The cast comes first so that the product is not
    // computed in int.
    const unsigned char *p = data->getBuffer() + (static_cast<std::size_t>(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
}

TEST_F(RewriteTest, RastersEachPageAtItsOwnSize) {
    writePdf(dir_ / "in.pdf", {kA4, kA3});
    ASSERT_EQ(rewrite(dir_ / "in.pdf", "QZPDFRasterizedMode=true"), 1);
    auto pages = outPages();
    ASSERT_EQ(pages.size(), 2u);
    // Pixels are points / 72 * 300 with the fraction dropped: 595 gives 2479.17 and so 2479, 842
    // gives 3508, and 1191 gives 4962.5 and so 4962.
    const int sizes[2][2] = {{2479, 3508}, {3508, 4962}};
    for (int i = 0; i < 2; ++i) {
        QPDFObjectHandle image =
            pages[i].getAttribute("/Resources", false).getKey("/XObject").getKey("/Im0");
        EXPECT_EQ(image.getDict().getKey("/Width").getIntValueAsInt(), sizes[i][0]);
        EXPECT_EQ(image.getDict().getKey("/Height").getIntValueAsInt(), sizes[i][1]);
        EXPECT_EQ(image.getDict().getKey("/Filter").getName(), "/FlateDecode");
        EXPECT_EQ(pageContent(pages[i]).find("(page "), std::string::npos); // no text left
    }
    // The page stays measured in points although its image is measured in pixels; otherwise it
    // would print at the wrong size.
    EXPECT_EQ(pages[1].getMediaBox().getArrayAsRectangle().urx, 842);
    // The black square sits in the lower left corner, over white.
    EXPECT_EQ(pixel(pages[0], 20, 3508 - 20), (std::array<int, 3>{0, 0, 0}));
    // Twenty pixels in from the top right is far outside the square, which reaches about 416
    // pixels from the lower left. Checking both corners catches an image that is upside down or
    // all black.
    EXPECT_EQ(pixel(pages[0], 2479 - 20, 20), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(RewriteTest, RasterTurnedPutsTheCornerOpposite) {
    writePdf(dir_ / "in.pdf", {kA4});
    ASSERT_EQ(rewrite(dir_ / "in.pdf", "QZPDFRasterizedMode=true QZTurnPage=true"), 1);
    auto pages = outPages();
    ASSERT_EQ(pages.size(), 1u);
    // The same two points as in the unturned test with the colours exchanged: the half turn has to
    // show in the pixels, as no text or vector content is left to turn.
    EXPECT_EQ(pixel(pages[0], 2479 - 20, 20), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(pages[0], 20, 3508 - 20), (std::array<int, 3>{255, 255, 255}));
}

// The page as a viewer shows it (its /Rotate applied), at 18 dots per inch: for each pixel
// whether it is dark.
std::vector<bool> darkPixels(const std::string &pdf, int index, int &width) {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf));
    std::unique_ptr<poppler::page> page(doc->create_page(index));
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    const poppler::image img = renderer.render_page(page.get(), 18, 18);
    // Handed back besides the pixels because a page turned sideways has as many pixels as an
    // upright one; the width tells them apart.
    width = img.width();
    std::vector<bool> dark;
    // Rows are addressed through bytes_per_row, since a row may be padded beyond its width. The
    // samples are plain char, which may be signed: without the cast white, 255, could read as -1
    // and count as dark.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            dark.push_back(
                static_cast<unsigned char>(img.const_data()[y * img.bytes_per_row() + x]) < 128);
    return dark;
}

// Pages of every /Rotate and size in one job, boxes away from the origin: each raster page
// looks as its page did.
TEST_F(RewriteTest, RasterPagesLookAsTheirPagesDid) {
    writePdf(dir_ / "plain.pdf", {kA4, kA3, kA4, {400, 300}});
    {
        // The scope closes the source and the writer before the new file is opened. The changed
        // pages go to a second file because qpdf still reads from the first while writing.
        QPDF pdf;
        pdf.processFile((dir_ / "plain.pdf").c_str());
        auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
        // Each page gets a different turn, so a rotation or size carried over from the page before
        // would show.
        const int rotations[] = {90, 0, 270, 180};
        for (std::size_t i = 0; i < pages.size(); ++i) {
            QPDFObjectHandle page = pages[i].getObjectHandle();
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotations[i]));
            // Moves the box but not the drawing. The first page's box becomes -30 -50 565 792, so
            // its square now starts 30 points from the left edge and 50 from the bottom.
            auto box = page.getKey("/MediaBox").getArrayAsRectangle();
            page.replaceKey("/MediaBox",
                            QPDFObjectHandle::newFromRectangle(
                                {box.llx - 30, box.lly - 50, box.urx - 30, box.ury - 50}));
        }
        // The writer keeps the file name's pointer until write(): the path must outlive it.
        const std::string input = dir_ / "in.pdf";
        QPDFWriter w(pdf, input.c_str());
        w.write();
    }
    ASSERT_EQ(rewrite(dir_ / "in.pdf", "QZPDFRasterizedMode=true"), 1);
    auto pages = outPages();
    ASSERT_EQ(pages.size(), 4u);
    // Sideways pages hold their image as shown: the media box's pixels, turned.
    QPDFObjectHandle image =
        pages[0].getAttribute("/Resources", false).getKey("/XObject").getKey("/Im0");
    // 842 points give the 3508 pixels of width here: the image is as wide as the page is high.
    EXPECT_EQ(image.getDict().getKey("/Width").getIntValueAsInt(), 3508);
    EXPECT_EQ(image.getDict().getKey("/Height").getIntValueAsInt(), 2479);
    // The page keeps its /Rotate although the image is already upright as shown, so its content
    // has to lay the image sideways in the media box for the viewer to turn it back.
    EXPECT_EQ(pages[0].getAttribute("/Rotate", false).getIntValueAsInt(), 90);
    // The box keeps its offset origin, so the image must be placed from there and not from (0, 0).
    EXPECT_EQ(pages[3].getMediaBox().getArrayAsRectangle().llx, -30);
    for (int i = 0; i < 4; ++i) {
        int inWidth = 0;
        int outWidth = 0;
        const std::vector<bool> in = darkPixels(dir_ / "in.pdf", i, inWidth);
        const std::vector<bool> out = darkPixels(out_.str(), i, outWidth);
        // Equal widths together with equal pixel counts also mean equal heights, which makes the
        // comparison by index valid.
        ASSERT_EQ(inWidth, outWidth) << "page " << i + 1;
        ASSERT_EQ(in.size(), out.size()) << "page " << i + 1;
        int differ = 0;
        int darkCount = 0;
        for (std::size_t p = 0; p < in.size(); ++p) {
            differ += in[p] != out[p];
            darkCount += in[p];
        }
        // At 18 dots per inch the 100-point square covers about 25 * 25 = 625 pixels. Without this
        // check two blank pages would agree and pass. With 625 dark pixels, fewer than 156 may
        // differ.
        EXPECT_GT(darkCount, 100) << "page " << i + 1; // the square is on the page
        // Edges and text differ a little; a misplaced image would differ everywhere it is dark.
        EXPECT_LT(differ, darkCount / 4) << "page " << i + 1;
    }
}

// Renderers that misbehave: a job whose render fails or goes wrong anywhere fails, leaves no
// file and no process behind.
struct RendererCase {
    const char *name;
    const char *script; // shell; one.ppm and short.ppm are 300 x 300 frames, wide.ppm is not
    // Whether the job should succeed; the output file must exist in just these cases.
    bool ok;
    friend void PrintTo(const RendererCase &c, std::ostream *os) { *os << c.name; }
};

class RasterRendererTest : public RewriteTest, public testing::WithParamInterface<RendererCase> {
  protected:
    // Runs before the base class removes the folder holding the script, and also when an ASSERT
    // ends the test early, so later tests do not inherit a path that is gone.
    ~RasterRendererTest() override { setRasterRenderer(""); }
};

TEST_P(RasterRendererTest, FailsTheJobOnAnyFault) {
    const RendererCase &c = GetParam();
    // The comment line inside the header is legal in PPM, so the reader has to skip it.
    const std::string frame = "P6\n# test\n300 300\n255\n";
    writeFile(dir_ / "one.ppm", frame + std::string(300 * 300 * 3, '\x80'));
    // One row short of the expected 300, in contrast to wide.ppm, whose width is wrong.
    writeFile(dir_ / "short.ppm", "P6\n300 299\n255\n" + std::string(300 * 299 * 3, '\x80'));
    writeFile(dir_ / "wide.ppm", "P6\n400 300\n255\n" + std::string(400 * 300 * 3, '\x80'));
    // The script moves into the test's folder first so that the cases can name the frames without
    // a path.
    writeFile(dir_ / "gs", "#!/bin/sh\ncd '" + dir_.path() + "' || exit 9\n" + c.script + "\n",
              true);
    setRasterRenderer(dir_ / "gs");
    writePdf(dir_ / "in.pdf", {{72, 72}, {72, 72}}); // 300 x 300 pixels each
    EXPECT_EQ(rewrite(dir_ / "in.pdf", "QZPDFRasterizedMode=true"), c.ok ? 1 : 0);
    // A partly written PDF must not stay behind when the renderer fails after the first page.
    EXPECT_EQ(std::filesystem::exists(out_.str()), c.ok);
    if (c.ok) {
        auto pages = outPages();
        ASSERT_EQ(pages.size(), 2u);
        // Row 298 is the last one that short.ppm supplies, so it must hold its grey, 0x80 = 128,
        // even when the row below has been padded.
        EXPECT_EQ(pixel(pages[1], 299, 298), (std::array<int, 3>{128, 128, 128}));
    }
}

// The job has two pages, so success needs two frames of the right size and exit status 0. A status
// of 3 fails the job even though all pixels arrived, and a third frame fails it too. Cutting at
// 100000 bytes ends the second frame in the middle of its pixel data. The hanging case uses exec
// so that the sleep is the renderer process itself; a job that waited for it would stall for ten
// minutes.
INSTANTIATE_TEST_SUITE_P(
    Faults, RasterRendererTest,
    testing::Values(
        RendererCase{"good", "cat one.ppm one.ppm", true},
        RendererCase{"rowShortIsPadded", "cat one.ppm short.ppm", true},
        RendererCase{"diesHalfWay", "cat one.ppm; head -c 100000 one.ppm; exit 1", false},
        RendererCase{"killedHalfWay", "cat one.ppm; head -c 100000 one.ppm; kill -9 $$", false},
        RendererCase{"endsEarlyWithSuccess", "cat one.ppm", false},
        RendererCase{"failsAfterAllPages", "cat one.ppm one.ppm; exit 3", false},
        RendererCase{"extraFrame", "cat one.ppm one.ppm one.ppm", false},
        RendererCase{"wrongSize", "cat one.ppm wide.ppm", false},
        RendererCase{"garbageThenHangs", "printf 'P5\\n'; exec sleep 600", false},
        RendererCase{"noOutput", "exit 0", false}),
    [](const testing::TestParamInfo<RendererCase> &i) { return std::string(i.param.name); });

// A page large enough to be compressed in several pieces at once: the rows come out in
// their order, turned or not, and a render that stops half-way with pieces in flight fails.
TEST_F(RewriteTest, RasterPiecesKeepTheirOrder) {
    constexpr int kSide = 2400; // 576 points at 300 dpi: 17 MB, several pieces
    std::string frame = "P6\n" + std::to_string(kSide) + " " + std::to_string(kSide) + "\n255\n";
    // Length of the text header; the pixel data starts here.
    const std::size_t head = frame.size();
    frame.resize(head + std::size_t{kSide} * kSide * 3);
    // Every byte of row y holds y % 251, so a sample tells which row it came from. Since 251 is
    // prime, pieces put in the wrong order are unlikely to be a multiple of it apart and so to
    // look right.
    for (int y = 0; y < kSide; ++y)
        std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(head + std::size_t{3} * kSide * y),
                    3 * kSide, static_cast<char>(y % 251));
    writeFile(dir_ / "big.ppm", frame);
    writePdf(dir_ / "in.pdf", {{576, 576}});
    // The slash binds tighter than the plus, so the folder's path is built first and then joined
    // to the script text.
    writeFile(dir_ / "gs", "#!/bin/sh\ncat '" + dir_ / "big.ppm" + "'\n", true);
    // 15000000 of about 17280000 bytes, at 7200 bytes a row, end in row 2083: earlier pieces may
    // already be in compression when the renderer exits.
    writeFile(dir_ / "gs-dies", "#!/bin/sh\nhead -c 15000000 '" + dir_ / "big.ppm" + "'\nexit 1\n",
              true);
    for (const bool turned : {false, true}) {
        setRasterRenderer(dir_ / "gs");
        ASSERT_EQ(rewrite(dir_ / "in.pdf", turned ? "QZPDFRasterizedMode=true QZTurnPage=true"
                                                  : "QZPDFRasterizedMode=true"),
                  1);
        auto pages = outPages();
        ASSERT_EQ(pages.size(), 1u);
        // Samples spread from the first row to the last, to fall in different pieces. Turned,
        // output row 700 holds input row 2399 - 700 = 1699, so the value is 1699 % 251 = 193
        // instead of 198.
        for (const int y : {0, 700, 1399, 2100, kSide - 1}) {
            const int row = turned ? kSide - 1 - y : y;
            EXPECT_EQ(pixel(pages[0], 5, y)[0], row % 251) << "row " << y << " turned " << turned;
        }
    }
    // Runs after two good jobs, so out_ has already named a finished PDF; after the failure the
    // path it names must not exist.
    setRasterRenderer(dir_ / "gs-dies");
    EXPECT_EQ(rewrite(dir_ / "in.pdf", "QZPDFRasterizedMode=true"), 0);
    EXPECT_FALSE(std::filesystem::exists(out_.str()));
    // This fixture's destructor does not reset the renderer, so the test does it by hand.
    setRasterRenderer("");
}

// The renderer's temporary files: it runs in a folder of its own, named to it as TMPDIR, TEMP and
// TMP and as its working folder, and that folder goes with whatever the renderer left in it,
// whether the job's TMPDIR is a folder, empty or unset and whether the render succeeds.
struct RendererTempCase {
    const char *name;
    const char *tmpdir; // nullptr: unset; "job": the test's folder
    // Chooses how the script ends, with two frames or with exit status 1, and so the result
    // expected of the job.
    bool renders;
    friend void PrintTo(const RendererTempCase &c, std::ostream *os) { *os << c.name; }
};

class RendererTempTest : public RewriteTest, public testing::WithParamInterface<RendererTempCase> {
  protected:
    // Resets the renderer while the folder with the script still exists, even after an early
    // return from the test.
    ~RendererTempTest() override { setRasterRenderer(""); }
};

TEST_P(RendererTempTest, LeavesNothingBehind) {
    const RendererTempCase &c = GetParam();
    const std::string frame = "P6\n300 300\n255\n" + std::string(300 * 300 * 3, '\x80');
    writeFile(dir_ / "one.ppm", frame);
    // As Ghostscript does: a scratch file in TMPDIR, or in the working folder when it is empty.
    writeFile(dir_ / "gs",
              "#!/bin/sh\nprintf '%s\\n%s\\n%s\\n' \"$TMPDIR\" \"$TMP\" \"$PWD\" > '" +
                  dir_ / "seen" + "'\n: > \"${TMPDIR:-.}/gs_left\"\n: > gs_here\n" +
                  (c.renders ? "cat '" + dir_ / "one.ppm" + "' '" + dir_ / "one.ppm" + "'\n"
                             : std::string("exit 1\n")),
              true);
    setRasterRenderer(dir_ / "gs");
    writePdf(dir_ / "in.pdf", {{72, 72}, {72, 72}});
    // Two separate folders: job may receive the output, while work becomes the current folder and
    // would catch files written by a relative path.
    const std::filesystem::path job = dir_ / "job";
    const std::filesystem::path work = dir_ / "work";
    std::filesystem::create_directories(job);
    std::filesystem::create_directories(work);
    // When set, it saves the fixture's TMPDIR and gives it back on reset. In the unset case
    // nothing is saved here; the fixture's own ScopedEnv restores the outer value at the end.
    std::optional<ScopedEnv> tmpdir;
    if (c.tmpdir == nullptr)
        unsetenv("TMPDIR");
    else
        tmpdir.emplace("TMPDIR", std::string_view(c.tmpdir) == "job" ? job.string() : c.tmpdir);
    // The current folder belongs to the whole process, so it is put back straight after the job,
    // before an ASSERT can leave the test.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work);
    const int done = rewrite(dir_ / "in.pdf", "QZPDFRasterizedMode=true");
    std::filesystem::current_path(before);
    tmpdir.reset();

    EXPECT_EQ(done, c.renders ? 1 : 0);
    // The script wrote TMPDIR, TMP and its working folder, one a line, in the order they are read
    // here. If it never ran, the reads fail and end the test.
    std::ifstream seen(dir_ / "seen");
    std::string folder, tmp, pwd;
    ASSERT_TRUE(std::getline(seen, folder) && std::getline(seen, tmp) && std::getline(seen, pwd));
    EXPECT_EQ(tmp, folder);
    EXPECT_EQ(pwd, folder);
    // The renderer starts inside this folder, so a relative name would point somewhere else once
    // it is there.
    EXPECT_TRUE(std::filesystem::path(folder).is_absolute()) << folder;
    // The script left gs_left and gs_here in it, so the folder has to be removed with its content,
    // after a failed render as well.
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    EXPECT_TRUE(std::filesystem::is_empty(work));
    // The job's temporary folder keeps only the job's output.
    for (const auto &entry : std::filesystem::directory_iterator(job))
        EXPECT_EQ(entry.path().string(), std::string(out_.c_str())) << entry.path();
    // With TMPDIR empty or unset the output may lie outside the test's folder, whose removal would
    // then miss it.
    if (c.renders && out_.c_str()[0] != '\0')
        std::filesystem::remove(out_.c_str());
}

// Both endings are run with TMPDIR as a folder and as an empty value, since clean-up after a
// failure takes a different course from clean-up after success.
INSTANTIATE_TEST_SUITE_P(Folders, RendererTempTest,
                         testing::Values(RendererTempCase{"jobFolder", "job", true},
                                         RendererTempCase{"emptyTMPDIR", "", true},
                                         RendererTempCase{"unsetTMPDIR", nullptr, true},
                                         RendererTempCase{"emptyTMPDIRRenderFails", "", false},
                                         RendererTempCase{"jobFolderRenderFails", "job", false}),
                         [](const testing::TestParamInfo<RendererTempCase> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(RewriteTest, RasterWithoutItsRendererFails) {
    // No such file exists, so the renderer cannot start; the job has to fail instead of writing
    // pages without images.
    setRasterRenderer(dir_ / "no-such-program");
    writePdf(dir_ / "in.pdf", {kA4});
    EXPECT_EQ(rewrite(dir_ / "in.pdf", "QZPDFRasterizedMode=true"), 0);
    EXPECT_FALSE(std::filesystem::exists(out_.str()));
    setRasterRenderer("");
}

TEST_F(RewriteTest, MissingPageFailsAndLeavesNoFile) {
    writePdf(dir_ / "in.pdf", {kA4, kA4});
    // Runs the same job through both writers, first with pages kept as they are, then as raster.
    for (int raster = 0; raster < 2; ++raster) {
        pdfDocInfo_init((dir_ / "in.pdf").c_str(), info_);
        // Set after opening and without CheckIfNeedEdit, so the range asks for page 3 of a
        // two-page document.
        info_.lastPage = 3;
        info_.rasterize = raster;
        EXPECT_EQ(PreProcess(info_, out_), 0);
        EXPECT_FALSE(std::filesystem::exists(out_.str()));
        pdfDocInfo_close(info_);
    }
}

TEST_F(RewriteTest, OversizedRasterPageFails) {
    // At 300 dots per inch each side has 14400 / 72 * 300 = 60000 pixels, which makes 10.8 billion
    // bytes for one page, beyond what 32-bit sizes can count.
    writePdf(dir_ / "in.pdf", {{14400, 14400}});
    EXPECT_EQ(rewrite(dir_ / "in.pdf", "QZPDFRasterizedMode=true"), 0);
}

// Inputs that are not usable PDFs: one message, no pages, and a rewrite gives an empty PDF.
TEST_F(RewriteTest, UnreadableInputs) {
    writeFile(dir_ / "text.pdf", "hello, not a PDF\n");
    writeFile(dir_ / "empty.pdf", "");
    // Has a PDF header and a catalog, but the page tree it refers to does not exist and there is
    // no cross-reference table.
    writeFile(dir_ / "damaged.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >>\n%%EOF");
    {
        QPDF locked;
        locked.emptyPDF();
        const std::string lockedPath = dir_ / "locked.pdf"; // the writer keeps the pointer
        QPDFWriter w(locked, lockedPath.c_str());
        // Opening this file takes a password, and none is given to pdfDocInfo_init.
        w.setR6EncryptionParameters("user", "owner", true, true, true, true, true, true,
                                    qpdf_r3p_full, true);
        w.write();
    }
    for (const char *name : {"text.pdf", "empty.pdf", "damaged.pdf", "locked.pdf", "missing.pdf"}) {
        // Capturing starts before the file is opened. The comparison is exact, so warnings from
        // the PDF library must not reach stderr beside the one message.
        testing::internal::CaptureStderr();
        pdfDocInfo_init((dir_ / name).c_str(), info_);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "CGPDFDocumentCreateWithURL error\n")
            << name;
        // The record is reused from name to name, so a failed open has to leave it in the empty
        // state each time; closing it afterwards must work too.
        EXPECT_EQ(info_.pageCount, 0) << name;
        EXPECT_TRUE(info_.optionPrefix.empty()) << name;
        pdfDocInfo_close(info_);
    }
    // An unreadable input is no failed job: the rewrite returns 1 and gives a PDF that opens and
    // has no pages.
    ASSERT_EQ(rewrite(dir_ / "text.pdf", "TurnPage=true"), 1);
    EXPECT_TRUE(outPages().empty());
}

TEST_F(RewriteTest, ZeroPageDocument) {
    writePdf(dir_ / "zero.pdf", {});
    pdfDocInfo_init((dir_ / "zero.pdf").c_str(), info_);
    EXPECT_EQ(info_.pageCount, 0);
    // Tells a valid document without pages from an unreadable one: both have a page count of 0,
    // but here the option prefix is filled in.
    EXPECT_EQ(info_.optionPrefix, "QZ");
    pdfDocInfo_close(info_);
    // With no pages there is nothing to render, and the raster path still has to finish with a
    // valid, empty PDF.
    ASSERT_EQ(rewrite(dir_ / "zero.pdf", "QZPDFRasterizedMode=true"), 1);
    EXPECT_TRUE(outPages().empty());
}

} // namespace
