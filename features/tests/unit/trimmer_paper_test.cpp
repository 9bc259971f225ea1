// The trimming sheets' paper sides and ranges from real PPDs (libcups), the booklet settings,
// the page-to-paper mapping name and the dialog's paper.
#include "pf_trimmer.h"

#include <print_session.h>
#include <print_settings.h>

#include <gtest/gtest.h>

#include <cups/ppd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qz::features {
namespace {

namespace fs = std::filesystem;
using namespace trimmer;

// Both paths come from macros set by the build, so the tests do not depend on the working
// directory.
const fs::path kData = QZ_FEATURES_TEST_DATA;
const fs::path kFullPPD = fs::path(QZ_SOURCE_DIR) / "resources/tests/ppd/qz-office-c75f.ppd";

// Lets a `unique_ptr` close the PPD on every way out of a test, including a failed assertion.
struct PPDCloser {
    void operator()(ppd_file_t *ppd) const { ppdClose(ppd); }
};
using PPDFile = std::unique_ptr<ppd_file_t, PPDCloser>;

struct LengthCase {
    const char *name;
    fs::path ppd;
    // Keyword and choice pairs, marked in this order on top of the PPD's defaults.
    std::vector<std::pair<const char *, const char *>> marks;
    const char *mappingName; // nullptr: none
    double dialogHeight;     // the dialog's paper: 900 wide, this high
    PaperLengths expected;
    QuantityRange cutting;
    // A maximum of 0 mm means that the height range is not compared.
    QuantityRange height;
    friend void PrintTo(const LengthCase &c, std::ostream *os) { *os << c.name; }
};

class PaperLengthTest : public ::testing::TestWithParam<LengthCase> {};

// Follows the way from a marked PPD to the limits: first the two paper sides in points, then the
// cutting range from the long side and the height range from the short one.
TEST_P(PaperLengthTest, SidesAndRanges) {
    const LengthCase &c = GetParam();
    PPDFile ppd(ppdOpenFile(c.ppd.c_str()));
    ASSERT_TRUE(ppd) << c.ppd;
    // The defaults go first; marking them later would undo the choices of the case.
    ppdMarkDefaults(ppd.get());
    for (const auto &[keyword, choice] : c.marks)
        (void)ppdMarkOption(ppd.get(), keyword, choice);
    // Fresh settings for each case, so a row without a mapping name really has none.
    platform::PrintSettings settings;
    if (c.mappingName != nullptr)
        settings.set("com.apple.print.PageToPaperMappingMediaName", std::string(c.mappingName),
                     false);
    // The rectangle is given as top, left, bottom, right, so the height comes before the width.
    const platform::PageFormat format(platform::PMRect{0, 0, c.dialogHeight, 900});
    // No paper has these sides, and the long one is shorter than the short one, so a result left
    // untouched is easy to tell from one that was found.
    PaperLengths lengths{12, 34}; // what an earlier opening found (long, short)
    FindTrimmerPaperLengths({ppd.get(), &settings, &format}, true, lengths);
    EXPECT_DOUBLE_EQ(lengths.longSide, c.expected.longSide);
    EXPECT_DOUBLE_EQ(lengths.shortSide, c.expected.shortSide);

    const QuantityRange cutting = CuttingRange(lengths.longSide);
    EXPECT_EQ(cutting.mm.minimum, c.cutting.mm.minimum);
    EXPECT_EQ(cutting.mm.maximum, c.cutting.mm.maximum);
    EXPECT_EQ(cutting.inch.minimum, c.cutting.inch.minimum);
    EXPECT_EQ(cutting.inch.maximum, c.cutting.inch.maximum);
    // Testing the maximum alone is enough, and a negative one still counts as an expectation: the
    // row with -120 is compared.
    if (c.height.mm.maximum != 0) {
        const QuantityRange height = HeightRange(lengths.shortSide);
        EXPECT_EQ(height.mm.minimum, c.height.mm.minimum);
        EXPECT_EQ(height.mm.maximum, c.height.mm.maximum);
        EXPECT_EQ(height.inch.minimum, c.height.inch.minimum);
        EXPECT_EQ(height.inch.maximum, c.height.inch.maximum);
    }
}

// Ranges: cutting size (a - 20 to a - 2 mm, a half the long side), height (s - 50 to s - 12,
// the minimum raised to 182.0 mm / 7.17 inch).
const QuantityRange kA4Cutting{{1285, 1465}, {506, 577}};
// Millimetres are in tenths and inches in hundredths. Half of 1190.5 points is 210.0 mm, so the
// cutting size runs from 1900 to 2080.
const QuantityRange kA3Cutting{{1900, 2080}, {748, 819}};
// The short side of 209.9 mm less 50 would be 1599, which is raised to 1820. The maximum is 2099
// less 120.
const QuantityRange kA4Height{{1820, 1979}, {717, 779}};
// Here the short side is 297.0 mm, so the minimum of 2470 already lies above the floor and stays.
const QuantityRange kA3Height{{2470, 2850}, {973, 1122}};
// Half of 792 points is 139.7 mm, which gives 1197 and 1377.
const QuantityRange kLetterCutting{{1197, 1377}, {471, 542}};
const QuantityRange kLetterHeight{{1820, 2039}, {717, 803}};
const QuantityRange kTabloidCutting{{1959, 2139}, {771, 842}};
// Derived from the clamped long side: half of 1383.3 points is 244.0 mm.
const QuantityRange kDialogCutting{{2240, 2420}, {882, 953}};
const QuantityRange kNone{};

// The sides come from different sources depending on the marks: the booklet tables, the PPD's page
// size, the numbers in a custom mapping name, or the dialog's paper. The larger number becomes the
// long side, so "Custom.595X842" gives 842 by 595, and the capital X is accepted. When no size is
// found both sides are 0, and the ranges are just the offsets, such as -200 to -20. `kNone` in the
// last column leaves the height out of the comparison.
INSTANTIATE_TEST_SUITE_P(
    Papers, PaperLengthTest,
    ::testing::Values(
        LengthCase{"A4WithoutBooklet", kFullPPD, {}, nullptr, 0, {842, 595}, kA4Cutting, kA4Height},
        LengthCase{"BookletA4SigSizeNoneTakesTheTables",
                   kFullPPD,
                   {{"QZSignature", "LeftSig"}},
                   nullptr,
                   0,
                   {1190.5, 842},
                   kA3Cutting,
                   kA3Height},
        // 1191 lies within 0.5 of the 1190.5 row.
        LengthCase{"BookletA3IsTheA3Row",
                   kFullPPD,
                   {{"QZSignature", "LeftSig"}, {"PageSize", "A3"}},
                   nullptr,
                   0,
                   {1190.5, 842},
                   kA3Cutting,
                   kA3Height},
        LengthCase{"BookletSizeLTIsLetter",
                   kFullPPD,
                   {{"QZSignature", "LeftSig"}, {"QZSigSize", "LT"}},
                   nullptr,
                   0,
                   {792, 612},
                   kLetterCutting,
                   kLetterHeight},
        LengthCase{"BookletSizeDLIsTabloid",
                   kFullPPD,
                   {{"QZSignature", "LeftSig"}, {"QZSigSize", "DL"}},
                   nullptr,
                   0,
                   {1224, 792},
                   kTabloidCutting,
                   kNone},
        LengthCase{"SigTray4UsesThePrintSizeWithoutTables",
                   kFullPPD,
                   {{"QZSignature", "LeftSig"}, {"QZSigSize", "SigTray4"}},
                   nullptr,
                   0,
                   {842, 595},
                   kA4Cutting,
                   kA4Height},
        LengthCase{"CustomSizeFromTheMappingName",
                   kFullPPD,
                   {{"PageSize", "Custom.595x842"}},
                   "Custom.595X842",
                   0,
                   {842, 595},
                   kA4Cutting,
                   kA4Height},
        LengthCase{"CustomSizeWithoutMappingName",
                   kFullPPD,
                   {{"PageSize", "Custom.595x842"}},
                   nullptr,
                   0,
                   {0, 0},
                   {{-200, -20}, {-79, -8}},
                   kNone},
        LengthCase{"ShortMappingName",
                   kFullPPD,
                   {{"PageSize", "Custom.595x842"}},
                   "Custom.",
                   0,
                   {0, 0},
                   {{-200, -20}, {-79, -8}},
                   kNone},
        // A custom size outside the tables takes the regional fallback.
        LengthCase{"MetricFallback",
                   kFullPPD,
                   {{"QZSignature", "LeftSig"}, {"PageSize", "Custom.300x400"}},
                   "Custom.300x400",
                   0,
                   {1190.5, 842},
                   kA3Cutting,
                   kA3Height},
        LengthCase{"InchFallback",
                   kFullPPD,
                   {{"QZSignature", "LeftSig"},
                    {"PageSize", "Custom.300x400"},
                    {"QZRegionalPaperSetting", "Inch"}},
                   "Custom.300x400",
                   0,
                   {1224, 792},
                   kTabloidCutting,
                   kNone},
        LengthCase{"DialogPaperIsClamped",
                   kData / "nopagesize.ppd",
                   {},
                   nullptr,
                   1400,
                   {1383.3, 900},
                   kDialogCutting,
                   kNone},
        // The record's width and length, not the sums of its imageable edges.
        LengthCase{"AsymmetricMargins",
                   kData / "asymmetric.ppd",
                   {},
                   nullptr,
                   0,
                   {842, 595},
                   kA4Cutting,
                   kA4Height},
        LengthCase{"BookletSizeMissingFromPageSize",
                   kData / "sigsize-missing.ppd",
                   {},
                   nullptr,
                   0,
                   {0, 0},
                   {{-200, -20}, {-79, -8}},
                   {{1820, -120}, {717, -47}}},
        // Without a booklet option the lengths found last stay.
        LengthCase{"NoBookletOptionKeepsTheLastLengths",
                   kData / "boolean-trim.ppd",
                   {},
                   nullptr,
                   0,
                   {12, 34},
                   CuttingRange(12),
                   kNone}),
    [](const auto &info) { return std::string(info.param.name); });

// Bases are rounded to the nearest step, not cut off. Half of 842 points is 5.847 inch and gives
// 585, and half of 1190.5 points is 209.99 mm and gives 2100.
TEST(TrimmerBases, A4HalfLongSideAndBoundTexts) {
    const Bases a4 = BasesOf({842, 595});
    EXPECT_EQ(a4.H, 1485);
    EXPECT_EQ(a4.HI, 585);
    EXPECT_EQ(a4.S10, 2099);
    EXPECT_EQ(a4.SI, 826);
    EXPECT_EQ(BasesOf({1190.5, 842}).H, 2100);
    EXPECT_EQ(AdjustRange().inch.maximum, 8);
    EXPECT_EQ(BoundText(1285, true), "128.5");
    EXPECT_EQ(BoundText(506, false), "5.06");
    // The sign has to be written apart from the digits: -8 divided by 100 is 0 in integers, and
    // the minus would be lost.
    EXPECT_EQ(BoundText(-200, true), "-20.0");
    EXPECT_EQ(BoundText(-8, false), "-0.08");
    // The smallest 32-bit number has no positive counterpart in 32 bits, so this case fails if the
    // value is negated without widening it.
    EXPECT_EQ(BoundText(INT32_MIN, true), "-214748364.8");
}

// Three outcomes: 2 for "None" and the tray choices, 1 for a named paper size, and 0 for "Auto"
// and the empty text. The listed names are fixed examples, so a new size needs its own entry here.
TEST(TrimmerBases, BookletSelection) {
    for (const char *plain : {"None", "SigTray3", "SigTray4", "SigTray6"})
        EXPECT_EQ(GetBookletSelection(plain), 2) << plain;
    for (const char *size : {"A3", "A4", "B4", "LT", "DL", "Letter", "Tabloid"})
        EXPECT_EQ(GetBookletSelection(size), 1) << size;
    EXPECT_EQ(GetBookletSelection("Auto"), 0);
    EXPECT_EQ(GetBookletSelection(""), 0);
}

} // namespace
} // namespace qz::features
