// Steps of document preparation, for the document module and its tests only.
#pragma once

#include "document.h"

#include <memory>
#include <string>

class QPDF;

// The collected PDF: read with qpdf (pages, boxes, page objects); the raster writer's renderer
// reads the same file.
struct PDFDocumentHandle {
    std::string path;
    std::shared_ptr<void> mapping; // the file's bytes when qpdf reads them from memory
    std::unique_ptr<QPDF> pdf;
    ~PDFDocumentHandle();
};

// The rewritten PDF, written to `path`: by qpdf from `pdf` for the page writer, directly by
// the raster writer.
struct PDFWriterHandle {
    std::string path;
    std::shared_ptr<void> source; // the bytes `pdf` reads, when it is the collected document
    std::unique_ptr<QPDF> pdf;
    ~PDFWriterHandle();
};

using FilterPath = qz::FixedText<64>;
using ConvsField = qz::FixedText<64>;

// Where this system keeps the conversion tables and filters (CUPS's variables, Debian's
// defaults), and the type the conversion must produce.
inline constexpr const char *kTargetFormat = "application/vnd.cups-pdf";
std::string ConvsDataFolder();   // $CUPS_DATADIR/mime/
std::string ConvsServerFolder(); // $CUPS_SERVERROOT/
std::string FilterFolder();      // $CUPS_SERVERBIN/filter/

// -1 failure, 0 options unchanged, 1 `editedOptions` holds argv[5] without its orientation.
[[nodiscard]] int PrepFormat(char **argv, FilterPath &filterPath, std::string &editedOptions);
// 1 when a conversion to the target type was found; `filterPath` is the folder alone otherwise.
int ChooseFilter(const char *srcFormat, FilterPath &filterPath);
[[nodiscard]] int BestFilter(const char *table, const char *srcFormat, const char *dstFormat,
                             ConvsField &program);
// Replaces the process image with the conversion filter; returns only when it cannot start.
void ExecuteFilter(const char *filterPath, int argc, char **argv, const char *editedOptions,
                   int optionsEdited);

// Creates an owner-only temporary file in TMPDIR (/tmp when unset) and names it in `path`;
// the open descriptor, or -1 after an error message.
[[nodiscard]] int OpenTemporaryFile(DocumentPath &path);

void pdfDocInfo_init(const char *path, PDFDocInfoRecord &info);
void pdfDocInfo_close(PDFDocInfoRecord &info);
[[nodiscard]] int CheckIfNeedEdit(char **argv, PDFDocInfoRecord &info);
[[nodiscard]] int PreProcess(PDFDocInfoRecord &info, DocumentPath &path);
[[nodiscard]] bool processPDF(PDFDocInfoRecord &info);
[[nodiscard]] bool processImage(PDFDocInfoRecord &info);
// The program the raster writer renders with (Ghostscript's command line); empty restores the
// installed one.
void setRasterRenderer(const std::string &program);

// The page transform as a PDF matrix (a b c d e f) for the rectangle (x, y, w, h).
struct PageMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
[[nodiscard]] PageMatrix setContextCTM(int rotation, double x, double y, double w, double h);
