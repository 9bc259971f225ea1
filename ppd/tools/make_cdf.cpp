// qz_make_cdf PPD CACHE: writes the constraint cache file of a model PPD, the table its
// constraints give for every option, stamped with the PPD's edit date. Run at build time for
// the models that name a cache file; the file is installed beside the PPD.
#include "quick_xppd.h"

#include <cups/ppd.h>

#include <cstdio>
#include <fstream>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: qz_make_cdf PPD CACHE\n");
        return 2;
    }
    ppd_file_t *ppd = ppdOpenFile(argv[1]);
    if (ppd == nullptr) {
        std::fprintf(stderr, "qz_make_cdf: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    WriteFeaturesCache(ppd, argv[1], out);
    out.close();
    ppdClose(ppd);
    if (!out) {
        std::fprintf(stderr, "qz_make_cdf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
