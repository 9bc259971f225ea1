// Static tables of the Features pane: control tags, row placement, the product modes' keyword
// lists, the page keyword lists and the option lists the print rules act on.
#pragma once

#include <control_records.h>

#include <span>
#include <string_view>

namespace qz::features {

// Control tags.
inline constexpr controlkit::ControlID TabMarginSetupBtnCtrlID = 101;
inline constexpr controlkit::ControlID SeparatorSetupBtnCtrlID = 102;
inline constexpr controlkit::ControlID IntCoverListCtrlID = 103;
inline constexpr controlkit::ControlID IntBackCoverListCtrlID = 104;
inline constexpr controlkit::ControlID IntSheetListCtrlID = 105;
inline constexpr controlkit::ControlID BookletMarginCheckBoxCtrlID = 106;
inline constexpr controlkit::ControlID BookletMarginSetupBtnCtrlID = 107;
inline constexpr controlkit::ControlID OffsetStackingSetupBtnCtrlID = 108;
inline constexpr controlkit::ControlID OffsetStackingListCtrlID = 109;
inline constexpr controlkit::ControlID NumInSequenceSetupBtnCtrlID = 111;
inline constexpr controlkit::ControlID TrimmerSetupBtnCtrlID = 112;
inline constexpr controlkit::ControlID TrimmerListCtrlID = 113;

// Row placement: left offset, row gap, top offset, rows per page.
inline constexpr int kControlDistance = 8;
inline constexpr int kControlTopOffset = -20;
inline constexpr int kMaxControlInPanel = 6;
inline constexpr int kLeftOffset = 30;
inline constexpr int kRowHeight = 25;
extern const controlkit::ControlPositionData pfCtrlPositionData;
inline constexpr double ktitleCtrlWidthOffset = 15;
inline constexpr double kPopUpCtrlTotalWidth = 340;
inline constexpr double kPopUpCtrlTotalWidthWithButton = 245;
inline constexpr double kTabMarginCtrlTotalWidth = 220;
inline constexpr int kButtonCtrlWidth = 100;
inline constexpr int kButtonCtrlHeight = 25;
inline constexpr int kButtonHoffset = 240;
inline constexpr double kCheckBoxCtrlWidth = 250;

// The y of row `index` of a page (bottom-up coordinates of the group box).
[[nodiscard]] constexpr int RowPosition(int index) {
    return kControlTopOffset + (kControlDistance + kRowHeight) * (kMaxControlInPanel - index);
}

// Keyword lists; each ends with an empty entry.
using KeywordTable = std::span<const char *const>;
extern const KeywordTable ppdKeyArrayByMode00;
extern const KeywordTable ppdKeyArrayByMode01;
extern const KeywordTable ppdKeyArrayByMode02;
extern const KeywordTable ppdKeyArrayByMode03;
struct ProductModeKeyInfo {
    const char *mode;
    KeywordTable keywords;
};
extern const std::span<const ProductModeKeyInfo> productModePPDKeyInfo;

extern const KeywordTable KKVCoverSepGroupKeyArray;
extern const KeywordTable KKVLayoutGroupKeyArray;
extern const KeywordTable kKVMailboxConstrainArray;
extern const KeywordTable kKVMailboxConstrainandRestoreDefaultArray;
extern const KeywordTable kKVSpecialPageConstrainandRestoreDefaultArray;
extern const KeywordTable kKVWatermarkConstrainandRestoreDefaultArray;
extern const KeywordTable ppdKeyArrayMediaType;
// Choices disabled while the interposer tray is in use, whether or not they conflict.
struct InterposerConstrainInfo {
    const char *option;
    const char *choice;
};
extern const std::span<const InterposerConstrainInfo> Tray8InterposerConstrainInfo;
// Tags whose lists decide whether the cover media type list is usable.
extern const controlkit::ControlList coverTypeListBringConsArray;

// True when the table (up to its empty entry) holds the keyword exactly.
[[nodiscard]] bool TableHolds(KeywordTable table, std::string_view keyword);

} // namespace qz::features
