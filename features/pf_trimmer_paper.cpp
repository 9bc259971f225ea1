/*
 * Finds the sides of the paper in points and turns them into base lengths and permitted ranges,
 * held in tenths of a millimetre and hundredths of an inch. FindTrimmerPaperLengths starts from
 * the marked signature and signature size, which decide whether the page's own size, a named PPD
 * size or a size looked up in the tables counts. The page's own size comes from the marked page
 * size, or from the print dialog if none is marked. The larger side becomes the long one, so
 * orientation does not matter. Bases and ranges must come from the same lengths, because a trim is
 * the base minus the cutting size.
 */
#include "pf_trimmer_paper.h"

#include <ppd_attr.h>
#include <print_session.h>
#include <print_settings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace qz::features {

namespace trimmer {

namespace {

// Maps a measured side to the side the ranges are built on, both in points. Rows whose two values
// are equal keep a side that already has its final length.
struct TableRow {
    double found;
    double base;
};
// Long side: the trimmer sheet's table; the three-edge sheet's has the same rows.
constexpr TableRow PFTrimmerAdjustInfo[] = {{1190.5, 1190.5}, {842, 1190.5}, {595, 842},
                                            {1032, 1032},     {728.5, 1032}, {792, 1224},
                                            {1224, 1224},     {612, 792}};
constexpr const auto &PFTrimmerAdjustLengthInfo = PFTrimmerAdjustInfo;
// Short side, three-edge sheet.
constexpr TableRow PFTrimmerAdjusWidthtInfo[] = {{842, 842},     {595.3, 842}, {420, 595.3},
                                                 {728.5, 728.5}, {516, 728.5}, {612, 792},
                                                 {792, 792},     {396, 612}};

std::string Fixed(ppd_file_t *ppd, std::string_view keyword) {
    FixedText<256> fixed;
    FixPPDKeywordAccordingToType(ppd, keyword, fixed);
    return fixed.str();
}

// Null without a PPD or a marked choice, so callers must test it. The choice belongs to the PPD
// and must not be freed.
ppd_choice_t *Marked(ppd_file_t *ppd, std::string_view keyword) {
    return ppd != nullptr ? ppdFindMarkedChoice(ppd, Fixed(ppd, keyword).c_str()) : nullptr;
}

// A PPD without this setting counts as metric.
bool RegionIsInch(ppd_file_t *ppd) {
    const ppd_choice_t *region = Marked(ppd, "QZRegionalPaperSetting");
    return region != nullptr && std::string_view(region->choice) == "Inch";
}

// The half-point tolerance absorbs rounding in page sizes: 595.3 still matches the 595 row and
// gives 842. A length matching no row, zero included, yields the fallback.
double FromTable(std::span<const TableRow> rows, double length, double fallback) {
    for (const TableRow &row : rows)
        if (std::fabs(length - row.found) <= 0.5)
            return row.base;
    return fallback;
}

// The page size record of a "PageSize" choice: its width and length (the record's edges sum
// to the paper only when the margins are symmetric).
bool PageSizeOf(ppd_file_t *ppd, const char *name, double &width, double &height) {
    ppd_size_t *size = ppd != nullptr ? ppdPageSize(ppd, name) : nullptr;
    if (size == nullptr)
        return false;
    width = size->width;
    height = size->length;
    return true;
}

// "Custom.WxH": the characters from position 7 to the first "x" (any case), and after it.
void SizeFromMappingName(const platform::PrintSettings *settings, double &width, double &height) {
    width = 0;
    height = 0;
    const std::string *name = settings != nullptr
                                  ? settings->text("com.apple.print.PageToPaperMappingMediaName")
                                  : nullptr;
    // The prefix "Custom." is seven characters long, so a name this short holds no size and both
    // sides stay 0. "Custom.612x792" gives 612 and 792.
    if (name == nullptr || name->size() <= 7)
        return;
    const std::string_view rest = std::string_view(*name).substr(7);
    const std::size_t x = rest.find_first_of("xX");
    if (x == std::string_view::npos)
        return;
    width = std::strtod(std::string(rest.substr(0, x)).c_str(), nullptr);
    height = std::strtod(std::string(rest.substr(x + 1)).c_str(), nullptr);
    // strtod also accepts "inf" and "nan", which would spread into every range computed from the
    // paper.
    if (!std::isfinite(width) || !std::isfinite(height)) {
        width = 0;
        height = 0;
    }
}

} // namespace

// Cutting and width are measured on half the long side, height on the whole short side. A long
// side of 1190.5 points is 16.535 inches, half of it 8.267, stored as 827 hundredths.
Bases BasesOf(const PaperLengths &lengths) {
    return Bases{Nearest(lengths.longSide / 72 * K * 0.5 * 10),
                 Nearest(lengths.longSide / 72 * 0.5 * 100),
                 Nearest(lengths.shortSide / 72 * K * 10), Nearest(lengths.shortSide / 72 * 100)};
}

std::int32_t BaseOf(const Bases &bases, int quantity, bool mm) {
    switch (quantity) {
    case kHeight:
        return mm ? bases.S10 : bases.SI;
    // With a base of 0 the adjustment is its own amount, not a remainder of the paper.
    case kAdjust:
        return 0;
    default:
        return mm ? bases.H : bases.HI;
    }
}

// The cut may take 2 to 20 mm off half the long side. The inch limits are converted from the same
// millimetre limits before rounding, so a half of 210 mm allows 1900 to 2080 tenths.
QuantityRange CuttingRange(double longSide) {
    const double a = longSide / 72 * K * 0.5;
    return {{Nearest((a - 20) * 10), Nearest((a - 2) * 10)},
            {Nearest((a - 20) / K * 100), Nearest((a - 2) / K * 100)}};
}

QuantityRange HeightRange(double shortSide) {
    const double s = shortSide / 72 * K;
    QuantityRange range{{Nearest((s - 50) * 10), Nearest((s - 12) * 10)},
                        {Nearest((s - 50) / K * 100), Nearest((s - 12) / K * 100)}};
    // Small paper is held to a fixed lowest height: a short side of 210 mm would give 1600, which
    // becomes 1820, while 297 mm keeps its 2470.
    if (range.mm.minimum <= 1819)
        range.mm.minimum = 1820;
    if (range.inch.minimum <= 716)
        range.inch.minimum = 717;
    return range;
}

// Independent of the paper: 2.0 mm or 0.08 inch either way.
QuantityRange AdjustRange() {
    return {{-20, 20}, {-8, 8}};
}

// Sorts a signature size by exact, case-sensitive name: 2 for none or a tray, 1 for a named paper
// size, 0 for anything else. FindTrimmerPaperLengths acts only on 1.
int GetBookletSelection(std::string_view keyword) {
    for (std::string_view plain : {"None", "SigTray3", "SigTray4", "SigTray6"})
        if (keyword == plain)
            return 2;
    for (std::string_view size : {"A3", "A4", "B4", "LT", "DL", "Letter", "Tabloid"})
        if (keyword == size)
            return 1;
    return 0;
}

double AdjustTrimmerBaseLength(ppd_file_t *ppd, double length) {
    return FromTable(PFTrimmerAdjustLengthInfo, length, RegionIsInch(ppd) ? 1224 : 1190.5);
}

double AdjustTrimmerBaseWidth(ppd_file_t *ppd, double length) {
    return FromTable(PFTrimmerAdjusWidthtInfo, length, RegionIsInch(ppd) ? 792 : 842);
}

// The result tells whether a page size is marked, not whether its size was found. A marked choice
// without a size record returns true with 0 by 0, and the dialog's paper is then not consulted.
bool GetPaperSizeFromDestinationPaperSize(const PrintSource &source, double &width,
                                          double &height) {
    width = 0;
    height = 0;
    const ppd_choice_t *page = Marked(source.ppd, "PageSize");
    if (page == nullptr)
        return false;
    ppd_size_t *size = ppdPageSize(source.ppd, page->choice);
    if (size == nullptr)
        return true;
    if (std::string_view(size->name) == "Custom") {
        SizeFromMappingName(source.settings, width, height);
        return true;
    }
    width = size->width;
    height = size->length;
    return true;
}

void GetPaperSizeFromPrintDialogPaperSize(const PrintSource &source, double &width,
                                          double &height) {
    width = 0;
    height = 0;
    platform::PMRect paper;
    if (platform::PMGetUnadjustedPaperRect(source.pageFormat, &paper) != platform::kPMNoError)
        return;
    // Sides are taken as differences because the rectangle's origin is the imageable area's
    // corner, so top and left can be negative. Both are capped; a failed query leaves them 0.
    height = std::min(paper.bottom - paper.top, 1383.3);
    width = std::min(paper.right - paper.left, 935.44);
}

void GetPaperSizeWhenPrintDefaultOrFromTrayX(const PrintSource &source, double &width,
                                             double &height) {
    if (!GetPaperSizeFromDestinationPaperSize(source, width, height))
        GetPaperSizeFromPrintDialogPaperSize(source, width, height);
}

void FindTrimmerPaperLengths(const PrintSource &source, bool threeEdge, PaperLengths &lengths) {
    const ppd_choice_t *signature = Marked(source.ppd, "QZSignature");
    // Without a marked signature the caller's lengths stay as they were, so they need a valid
    // value beforehand.
    if (signature == nullptr)
        return;
    double width = 0;
    double height = 0;
    const ppd_choice_t *sigSize = Marked(source.ppd, "QZSigSize");
    if (std::string_view(signature->choice) == "None") {
        GetPaperSizeWhenPrintDefaultOrFromTrayX(source, width, height);
    } else if (sigSize != nullptr && GetBookletSelection(sigSize->choice) == 1) {
        std::string name = sigSize->choice;
        if (name == "DL")
            name = "Tabloid";
        else if (name == "LT")
            name = "Letter";
        // The size record alone is not enough: the name must also be a choice of the PPD's page
        // size option, otherwise both sides become 0.
        if (!PageSizeOf(source.ppd, Fixed(source.ppd, name).c_str(), width, height) ||
            ppdFindOption(source.ppd, "PageSize") == nullptr ||
            ppdFindChoice(ppdFindOption(source.ppd, "PageSize"), name.c_str()) == nullptr) {
            width = 0;
            height = 0;
        }
    } else {
        GetPaperSizeWhenPrintDefaultOrFromTrayX(source, width, height);
        if (sigSize != nullptr && std::string_view(sigSize->choice) == "None") {
            // With no signature size the page is matched to its base sheet. A page of 595.3 by 842
            // gets a long side of 1190.5; the short side becomes 842 for three edges and otherwise
            // stays 595.3. An unknown size of 0 falls back to the regional default.
            const double longer = AdjustTrimmerBaseLength(source.ppd, std::max(width, height));
            const double shorter = std::min(width, height);
            width = threeEdge ? AdjustTrimmerBaseWidth(source.ppd, shorter) : shorter;
            height = longer;
        }
    }
    lengths.longSide = std::max(width, height);
    lengths.shortSide = std::min(width, height);
}

// One state for the whole process, created on first use, so what one caller leaves in it is seen
// by the next.
CheckState &SharedCheckState() {
    static CheckState state;
    return state;
}

std::string BoundText(std::int32_t value, bool mm) {
    // Widening to 64 bits keeps abs defined for the lowest 32-bit value. The extra column is for
    // the decimal point: 2080 in millimetres has four digits and prints as "208.0", 717 in inches
    // as "7.17".
    const int digits = int(std::to_string(std::abs(std::int64_t(value))).size());
    char text[64];
    std::snprintf(text, sizeof text, "%*.*f", digits + 1, mm ? 1 : 2,
                  double(value) / (mm ? 10.0 : 100.0));
    return text;
}

} // namespace trimmer

} // namespace qz::features
