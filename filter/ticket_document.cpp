// The document processing part of the ticket: colour, quality, collation, sides and booklet,
// covers, paper size, tray, paper type and finishing.
#include "ticket.h"

#include "ticket_private.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using ticket::IsSet;
using ticket::kIndent2;
using ticket::kIndent3;
using ticket::kIndent4;
using ticket::kIndent6;
using ticket::WriteEscapedValue;
using ticket::WriteLine;
using ticket::WriteValue;

namespace {

// Both members are views, so the rows must refer to text that outlives the table; the tables here
// use string literals.
struct Mapping {
    std::string_view option;
    std::string_view value;
};

// Matching is exact and case-sensitive, and the first matching row wins. An empty result stands
// for "not found", so a row should not have an empty value. An empty `option` is looked up like
// any other and can match a row whose key is "".
std::string_view Lookup(std::span<const Mapping> table, std::string_view option) {
    for (const Mapping &row : table)
        if (row.option == option)
            return row.value;
    return {};
}

// The range from tab to carriage return covers codes 9 to 13, the same blanks as isspace in the C
// locale, but without depending on the current locale.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// atoi's reading (leading blanks, a sign, digits), saturated instead of overflowing.
int LeadingInt(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    bool negative = false;
    // One sign at most is consumed, so "--5" stops at the second sign and reads as 0.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    std::int64_t value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        // Stopping as soon as the value passes INT_MAX + 1 keeps the 64-bit sum from overflowing
        // on long digit runs. INT_MAX + 1 itself is let through because it is the magnitude of
        // INT_MIN: "-2147483648" is read exactly, while "2147483648" is saturated to INT_MAX
        // below.
        if (value > static_cast<std::int64_t>(INT_MAX) + 1)
            break;
    }
    value = negative ? -value : value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// atof's reading of the leading number; 0 when there is none or it is not finite.
double LeadingNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
    // before it is called.
    if (pos < text.size() && text[pos] == '+')
        ++pos;
    double value = 0;
    const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    // Text after the number is ignored, so "595abc" gives 595. The finite test is needed because
    // from_chars also accepts "inf" and "nan" without reporting an error.
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

// Points to hundredths of a millimetre, rounded as the device expects: millimetres kept in
// single precision, scaled in single precision, rounded half away from zero.
std::string HundredthsOfMillimetre(std::string_view points) {
    // 612 points are 8.5 inches, or 215.9 mm, and give "21590"; 595 points are about 209.903 mm
    // and give "20990". Doing the scaling in double precision could change results close to a
    // half.
    const double millimetres = LeadingNumber(points) / 72.0 * 25.4;
    const float scaled = static_cast<float>(millimetres) * 100.0f;
    // The limit lies below the largest 32-bit integer, so std::lround has a representable result
    // even where long has 32 bits. Anything beyond it, in either direction, becomes "0".
    if (!std::isfinite(scaled) || std::fabs(scaled) > 2.0e9f)
        return "0";
    return std::to_string(std::lround(scaled));
}

// The first run of characters that are none of `delimiters` (strtok's first token).
std::string_view FirstToken(std::string_view text, std::string_view delimiters) {
    const std::size_t begin = text.find_first_not_of(delimiters);
    if (begin == std::string_view::npos)
        return {};
    const std::size_t end = text.find_first_of(delimiters, begin);
    return text.substr(begin, end == std::string_view::npos ? end : end - begin);
}

bool IsBooklet(const FeaturesOptions &features) {
    return IsSet(features.signature);
}

// `element` becomes a tag name unescaped, so it must be a fixed name. The tray keys differ from
// those in JTOutPutMediaLocation: the manual tray is "MSI" here and "BypassTray" there.
void WriteCover(FILE *out, std::string_view element, const qz::TextBuffer &tray) {
    static constexpr Mapping kCoverTrays[] = {
        {"1stTray", "Tray1"}, {"2ndTray", "Tray2"},  {"3rdTray", "Tray3"},
        {"4thTray", "Tray4"}, {"MSI", "ManualTray"}, {"Auto", "AutoSelect"},
    };
    const std::string open = "\t\t<" + std::string(element) + ">\n";
    const std::string close = "\t\t</" + std::string(element) + ">\n";
    WriteLine(out, open);
    WriteLine(out, "\t\t\t<CoverCol>\n");
    WriteValue(out, kIndent4, "CoverType", "PrintNone");
    WriteLine(out, "\t\t\t\t<MediaCol>\n");
    WriteLine(out, "\t\t\t\t<MediaLocations>\n");
    // A tray that is not in the table leaves MediaLocations empty, but the rest of the cover is
    // still written.
    const std::string_view location = Lookup(kCoverTrays, tray.view());
    if (!location.empty())
        WriteValue(out, kIndent6, "MediaLocation", location);
    WriteLine(out, "\t\t\t\t</MediaLocations>\n");
    WriteLine(out, "\t\t\t\t</MediaCol>\n");
    WriteLine(out, "\t\t\t</CoverCol>\n");
    WriteLine(out, close);
}

} // namespace

void JTOutPutColorMode(const PrintOptionsRecord &options, FILE *out) {
    // Only the exact text "Black" selects monochrome; an empty or unknown mode prints in colour.
    const bool black = options.FeaturesOption.colorMode == "Black";
    WriteValue(out, kIndent2, "ColorEffectsType", black ? "MonochromeGrayscale" : "Color");
}

void JTOutPutOutputMode(const PrintOptionsRecord &options, FILE *out) {
    static constexpr Mapping kQualities[] = {
        {"Standard", "Normal"}, {"HighSpeed", "Draft"}, {"HighQuality", "High"}};
    const std::string_view quality = Lookup(kQualities, options.FeaturesOption.outputMode.view());
    // Unlike the tray and size lookups, which leave their element out, an unknown quality falls
    // back to "Normal", so PrintQuality is written every time.
    WriteValue(out, kIndent2, "PrintQuality", quality.empty() ? "Normal" : quality);
}

void JTOutPutCollate(const PrintOptionsRecord &options, FILE *out) {
    const FeaturesOptions &features = options.FeaturesOption;
    const int printType = options.PrintTypeOption.printType;
    // Print types 2 and 3, stapling and booklets force collation whatever the collate option says.
    // Its own value counts only when none of them applies.
    const bool collated = printType == 2 || printType == 3 || IsSet(features.staple) ||
                          IsSet(features.signature) || features.collate == "true";
    WriteValue(out, kIndent2, "SheetCollate", collated ? "Collated" : "Uncollated");
}

void JTOutPutSides(const PrintOptionsRecord &options, FILE *out) {
    const FeaturesOptions &features = options.FeaturesOption;
    // A booklet fixes the sides and the pages per side itself, so the duplexing option is ignored
    // and no ScalingFactor is written.
    if (IsBooklet(features)) {
        WriteValue(out, kIndent2, "Sides", "TwoSidedShortEdge");
        WriteValue(out, kIndent2, "NumberUp", "2");
        WriteValue(out, kIndent2, "ImpositionTemplate", "BookletSignature");
        if (features.bookletMarginSwitch == "1") {
            // The shift is halved in whole numbers before scaling: "5" gives 2 and then 200, and
            // "-5" gives -200. The multiplication is done in 64 bits because half of INT_MAX times
            // 100 does not fit in an int.
            const std::int64_t creep =
                static_cast<std::int64_t>(LeadingInt(features.bookletMarginShift.view()) / 2) * 100;
            WriteValue(out, kIndent2, "ImpositionGutterCreepX", std::to_string(creep));
        }
        std::string_view sheets;
        // "4Sheets" gives "4". "None", an empty value and text with nothing but delimiter
        // characters all end up as "0". The token comes from the options and not from a table,
        // which is why it is written escaped.
        if (features.signatureVolume != "None")
            sheets = FirstToken(features.signatureVolume.view(), "Sheet");
        WriteEscapedValue(out, kIndent2, "SheetsPerSubset", sheets.empty() ? "0" : sheets);
        return;
    }

    const int duplexing = features.duplexing;
    // Values other than 2 and 3 mean one-sided printing.
    WriteValue(out, kIndent2, "Sides",
               duplexing == 3 ? "TwoSidedShortEdge"
                              : (duplexing == 2 ? "TwoSidedLongEdge" : "OneSided"));
    WriteLine(out, "\t\t<ScalingFactor>\n");
    WriteLine(out, "\t\t\t<ScalingFactorX>100</ScalingFactorX>\n");
    WriteLine(out, "\t\t\t<ScalingFactorY>100</ScalingFactorY>\n");
    WriteLine(out, "\t\t</ScalingFactor>\n");
}

void JTOutPutCoverFrontAndCoverBack(const PrintOptionsRecord &options, FILE *out) {
    const FeaturesOptions &features = options.FeaturesOption;
    // The covers are independent of each other, and an unset one produces no element at all, not
    // even an empty one.
    if (IsSet(features.frontCover))
        WriteCover(out, "CoverFront", features.frontCover);
    if (IsSet(features.backCover))
        WriteCover(out, "CoverBack", features.backCover);
}

void JTMedia(const PrintOptionsRecord &options, FILE *out) {
    const std::string_view media = options.FeaturesOption.media.view();
    // With the PPD option off or no media chosen, the ticket carries no size at all.
    if (options.PPDOption.emitPageSizeDefault != "True" || media.empty())
        return;

    constexpr std::string_view kCustom = "Custom.";
    // The prefix is tested first, so a custom size never reaches the name table or the postcard
    // search.
    if (!media.starts_with(kCustom)) {
        static constexpr Mapping kSizes[] = {
            {"A3", "a3"}, {"A4", "a4"},          {"A5", "a5"},         {"B4", "b4"},
            {"B5", "b5"}, {"Tabloid", "ledger"}, {"Letter", "letter"}, {"Legal", "legal"},
        };
        std::string_view name = Lookup(kSizes, media);
        // Postcards are recognised by a substring, so variants of the name share one size. The
        // table is asked first, and a name that matches neither way writes nothing.
        if (name.empty() && media.find("Postcard") != std::string_view::npos)
            name = "hagaki";
        if (!name.empty())
            WriteValue(out, kIndent3, "MediaSizeName", name);
        return;
    }

    WriteLine(out, "\t\t\t<MediaSize>\n");
    // "Custom.595x842" splits into width "595", rest "x842" and height "842", and gives XDimension
    // 20990 and YDimension 29704. The rest may begin with the "x" because FirstToken skips leading
    // delimiters.
    const std::string_view size = media.substr(kCustom.size());
    const std::string_view width = FirstToken(size, "x");
    // The width is a view into `size`, so the pointer difference is its offset there. An empty
    // token is a default view that does not point into `size`, so the subtraction must not be
    // reached for it.
    const std::string_view rest =
        width.empty() ? std::string_view() : size.substr(width.data() + width.size() - size.data());
    const std::string_view height = FirstToken(rest, "x");
    // Both dimensions are written or neither is. The MediaSize tags are written in either case.
    if (!width.empty() && !height.empty()) {
        WriteValue(out, kIndent4, "XDimension", HundredthsOfMillimetre(width));
        WriteValue(out, kIndent4, "YDimension", HundredthsOfMillimetre(height));
    }
    WriteLine(out, "\t\t\t</MediaSize>\n");
}

void JTOutPutMediaLocation(const PrintOptionsRecord &options, FILE *out) {
    // The row with the empty key makes an unset slot select automatically. A slot name that is not
    // listed writes no location, leaving the surrounding element empty.
    static constexpr Mapping kTrays[] = {
        {"", "AutoSelect"},     {"1stTray", "Tray1"}, {"2ndTray", "Tray2"},
        {"3rdTray", "Tray3"},   {"4thTray", "Tray4"}, {"BypassTray", "ManualTray"},
        {"Auto", "AutoSelect"},
    };
    const std::string_view location = Lookup(kTrays, options.FeaturesOption.inputSlot.view());
    if (!location.empty())
        WriteValue(out, kIndent4, "MediaLocation", location);
}

void JTOutPutMediaType(const PrintOptionsRecord &options, FILE *out) {
    const auto &type = options.FeaturesOption.mediaType;
    // Plain paper is reported through MediaType and the other kinds through MediaKey, so one of
    // the two elements is written at most. Unlisted types write neither.
    if (type == "Stationary")
        WriteValue(out, kIndent3, "MediaType", "stationery");
    else if (type == "StationaryBack")
        WriteValue(out, kIndent3, "MediaKey", "Used");
    else if (type == "RecyclePaper")
        WriteValue(out, kIndent3, "MediaKey", "Recycled");
    else if (type == "ThickPaper")
        WriteValue(out, kIndent3, "MediaKey", "Thick1");
}

void JTOutPutFinishing(const PrintOptionsRecord &options, FILE *out) {
    const FeaturesOptions &features = options.FeaturesOption;
    // The frame is written if one of the three options is set, even when its value then matches no
    // table row and adds no Finishing.
    if (!IsSet(features.staple) && !IsSet(features.punch) && !IsSet(features.signature))
        return;
    WriteLine(out, "\t\t<Finishings>\n");

    static constexpr Mapping kStaples[] = {
        {"UpperLeftSinglePort", "StapleTopLeft"},
        {"UpperRightSinglePort", "StapleTopRight"},
        {"BottomRightSinglePort", "StapleBottomRight"},
        {"BottomLeftSinglePort", "StapleBottomLeft"},
        {"LeftDoublePort", "StapleDualLeft"},
        {"TopDoublePort", "StapleDualTop"},
        {"RightDoublePort", "StapleDualRight"},
        {"BottomDoublePort", "StapleDualBottom"},
    };
    const std::string_view staple = Lookup(kStaples, features.staple.view());
    if (!staple.empty())
        WriteValue(out, kIndent3, "Finishing", staple);

    static constexpr Mapping kPunchEdges[] = {
        {"Left", "HoleLeft"}, {"Top", "HoleTop"}, {"Right", "HoleRight"}, {"Bottom", "HoleBottom"}};
    const std::string_view edge = Lookup(kPunchEdges, features.punch.view());
    if (!edge.empty()) {
        static constexpr Mapping kHoles[] = {{"3Holes", "3"}, {"4Holes", "4"}};
        // Only three and four holes are listed; any other count, including an empty one, means
        // two. The edge "Left" alone gives "Punch2HoleLeft", and "Top" with "3Holes" gives
        // "Punch3HoleTop".
        const std::string_view holes = Lookup(kHoles, features.numPunchHoles.view());
        const std::string punch =
            "Punch" + std::string(holes.empty() ? "2" : holes) + std::string(edge);
        WriteValue(out, kIndent3, "Finishing", punch);
    }

    // A booklet may need two Finishing elements, written in the order `first`, `second`. An empty
    // `second` means there is only one.
    struct BookletFinishing {
        std::string_view signature;
        std::string_view first;
        std::string_view second;
    };
    static constexpr BookletFinishing kBooklets[] = {
        {"LeftSig", "BindLeftPortrait", {}},
        {"RightSig", "BindRightPortrait", {}},
        {"LeftSigCenterStaple", "BookletMaker", "BindLeftPortrait"},
        {"RightSigCenterStaple", "BookletMaker", "BindRightPortrait"},
        {"LeftSigFold", "BookletFold", "BindLeftPortrait"},
        {"RightSigFold", "BookletFold", "BindRightPortrait"},
    };
    // The signatures in the table are all different, so at most one row matches although the loop
    // runs to the end. A second row with the same signature would add its finishings as well.
    for (const BookletFinishing &row : kBooklets) {
        if (row.signature != features.signature.view())
            continue;
        WriteValue(out, kIndent3, "Finishing", row.first);
        if (!row.second.empty())
            WriteValue(out, kIndent3, "Finishing", row.second);
    }
    WriteLine(out, "\t\t</Finishings>\n");
}
