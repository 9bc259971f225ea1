// Placeholder until document preparation is built: no document is copied.
#include "document.h"

PDFDocInfoRecord PDFDocInfo;

int ProcessData(int, char **, DocumentPath &path, PDFDocInfoRecord &) {
    path.clear();
    return 1;
}
void WritePDFData(const char *) {}
