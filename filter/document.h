// Document preparation: the conversion filter run as a child, the collected PDF, the edits
// it may need (one copy of a pre-copied document, turning, rasterising), and its copy into
// the job stream.
#pragma once

#include "fixed_text.h"

#include <climits>
#include <memory>

// Opaque handles of the open collected PDF and of the PDF being written.
struct PDFDocumentHandle;
struct PDFWriterHandle;

struct PDFDocInfoRecord {
    std::shared_ptr<PDFDocumentHandle> document;    // the collected PDF, open for reading
    std::shared_ptr<PDFWriterHandle> outputContext; // the edited PDF being written
    qz::FixedText<8> optionPrefix;
    int pageCount = 0;
    int lastPage = 0;
    int pageStep = 0;
    int rotation = 0;
    int rasterize = 0;
};

extern PDFDocInfoRecord PDFDocInfo;

// Any path the system accepts (PATH_MAX counts the NUL).
using DocumentPath = qz::FixedText<PATH_MAX>;

// Runs the conversion filter and prepares the PDF; on success `path` names the file to copy
// (empty when there is nothing to copy). 1/0.
[[nodiscard]] int ProcessData(int argc, char **argv, DocumentPath &path, PDFDocInfoRecord &info);

// Copies the file into the job stream through the tee writers, then deletes it.
void WritePDFData(const char *path);
