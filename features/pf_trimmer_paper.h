// Paper lengths and ranges of the trimming sheets, as free functions so that they can be checked
// on their own: the paper's sides from the booklet settings, the PPD's page size or the dialog's
// paper; the base lengths and the ranges of each quantity; the state the three-edge checks share.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <cups/ppd.h>

namespace qz::platform {
class PageFormat;
class PrintSettings;
} // namespace qz::platform

namespace qz::features {

namespace trimmer {

// 25.4 and 2.54 in single precision, used in double-precision arithmetic.
inline constexpr double K = double(25.4f);
inline constexpr double K2 = double(2.54f);

// The nearest whole number, saturating at the int32 bounds.
inline std::int32_t Nearest(double value) {
    if (!(value > double(INT32_MIN) && value < double(INT32_MAX)))
        return value > 0 ? INT32_MAX : INT32_MIN;
    return std::int32_t(std::nearbyint(value));
}

// The quantities; the three-edge ones carry their trimmer flag as value.
enum Quantity : int { kCutting = -1, kHeight = 0, kWidth = 1, kAdjust = 2 };

// Sides of the paper in points; 0 when none was found.
struct PaperLengths {
    double longSide = 0;
    double shortSide = 0;
};

struct UnitRange {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
};
struct QuantityRange {
    UnitRange mm;   // tenths of a millimetre
    UnitRange inch; // hundredths of an inch
};

// Base lengths: H and HI on half of the long side, S10 and SI on the short side.
struct Bases {
    std::int32_t H = 0, HI = 0, S10 = 0, SI = 0;
};
[[nodiscard]] Bases BasesOf(const PaperLengths &lengths);
// The base of a quantity in tenths of a millimetre or hundredths of an inch (0 for adjustment).
[[nodiscard]] std::int32_t BaseOf(const Bases &bases, int quantity, bool mm);

[[nodiscard]] QuantityRange CuttingRange(double longSide);
[[nodiscard]] QuantityRange HeightRange(double shortSide);
[[nodiscard]] QuantityRange AdjustRange();

// 2 for the tray and plain choices ("None", "SigTray3", "SigTray4", "SigTray6"), 1 for the paper
// sizes ("A3", "A4", "B4", "LT", "DL", "Letter", "Tabloid"), 0 otherwise.
[[nodiscard]] int GetBookletSelection(std::string_view keyword);

// The paper tables: the length of the first row within 0.5 of `length` (inclusive); without one
// 1224 (792) when the marked "QZRegionalPaperSetting" is "Inch", else 1190.5 (842).
[[nodiscard]] double AdjustTrimmerBaseLength(ppd_file_t *ppd, double length);
[[nodiscard]] double AdjustTrimmerBaseWidth(ppd_file_t *ppd, double length);

// Where the dialog's print size comes from.
struct PrintSource {
    ppd_file_t *ppd = nullptr;
    const platform::PrintSettings *settings = nullptr;
    const platform::PageFormat *pageFormat = nullptr;
};
// The marked "PageSize" record's width and length (a "Custom" size read from the page-to-paper
// mapping name); false without a marked "PageSize". Points, 0 when unknown.
bool GetPaperSizeFromDestinationPaperSize(const PrintSource &source, double &width, double &height);
// The dialog's paper, clamped to 935.44 wide and 1383.3 high.
void GetPaperSizeFromPrintDialogPaperSize(const PrintSource &source, double &width, double &height);
// The first when "PageSize" has a marked choice, else the second.
void GetPaperSizeWhenPrintDefaultOrFromTrayX(const PrintSource &source, double &width,
                                             double &height);
// Both sides from the booklet settings and the print size; `lengths` keeps its old values when
// "QZSignature" has no marked choice. The short side goes through its table only when
// `threeEdge`.
void FindTrimmerPaperLengths(const PrintSource &source, bool threeEdge, PaperLengths &lengths);

// Process-wide state of the three-edge checks: the last adjustment typed per unit, and the
// message pending per unit (0 none, 1 margin, 2 height too small, 3 paper too small).
struct CheckState {
    std::int32_t lastAdjustMM = 0;
    std::int32_t lastAdjustInch = 0;
    int pendingMM = 0;
    int pendingInch = 0;
};
[[nodiscard]] CheckState &SharedCheckState();

// "%%%d.1lf" / "%%%d.2lf" of a bound, with the width of its digit count plus one.
[[nodiscard]] std::string BoundText(std::int32_t value, bool mm);

} // namespace trimmer

} // namespace qz::features
