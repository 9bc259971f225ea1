// The option string the print system hands CUPS with a job: every marked PPD choice as
// keyword=choice (custom values as "Custom." + value) and every text value the panes stored
// under the ticket prefix, each value quoted so that cupsParseOptions gives it back unchanged.
#pragma once

#include <print_settings.h>

#include <cups/ppd.h>

#include <optional>
#include <string>
#include <string_view>

namespace qz::host {

// Prefix of the print-settings keys the filter reads as job options.
inline constexpr std::string_view kTicketKeyPrefix = "com.tamsolin.qd.jt.printsettings.pdf.jp.";

// One option: name=value, the value double-quoted with '"' and '\' escaped.
[[nodiscard]] std::string QuoteJobOption(std::string_view name, std::string_view value);

// The marked choices of `ppd` (none when it is null), then the settings' ticket keys with text
// values in key order. Keys ending in "Reference" are the panes' remembered copies, not job
// values, and stay out.
[[nodiscard]] std::string JobOptionString(ppd_file_t *ppd, const platform::PrintSettings &settings);

// The platform print-settings keys the filter reads beside the ticket keys.
inline constexpr std::string_view kPMCopiesKey = "com.apple.print.PrintSettings.PMCopies..n.";
inline constexpr std::string_view kPMDuplexingKey = "com.apple.print.PrintSettings.PMDuplexing..n.";
inline constexpr std::string_view kPMLayoutRowsKey =
    "com.apple.print.PrintSettings.PMLayoutRows..n.";
inline constexpr std::string_view kPMLayoutColumnsKey =
    "com.apple.print.PrintSettings.PMLayoutColumns..n.";
inline constexpr std::string_view kPMTotalSidesImagedKey =
    "com.apple.print.PrintSettings.PMTotalSidesImaged..n.";
inline constexpr std::string_view kPageToPaperMappingMediaNameKey =
    "com.apple.print.PageToPaperMappingMediaName";

// The platform's duplexing values (PMDuplexing).
enum class Sides { OneSided = 1, TwoSidedLongEdge = 2, TwoSidedShortEdge = 3 };

// What the dialog's own page sets for a job.
struct DialogJobChoices {
    int copies = 1;
    bool collate = true;
    Sides sides = Sides::OneSided;
    int numberUp = 1;                 // 1, 2, 4, 6, 9 or 16
    std::optional<int> documentPages; // unknown for a format the dialog cannot count
    std::string media;                // a PageSize choice, or "Custom.WxH" in points
};

// Rows and columns of a pages-per-sheet layout (1 x 1 for a count the dialog does not offer).
struct Layout {
    int rows = 1;
    int columns = 1;
};
[[nodiscard]] Layout LayoutForNumberUp(int numberUp);

// The whole option string of a job from the dialog: JobOptionString, then the platform keys
// (copies, duplexing, layout, total sides imaged when the page count is known, the custom paper
// name for a custom size) and the matching standard attributes (copies, sides, number-up,
// media, and collate unless the PPD has a Collate option of its own, which is then marked).
[[nodiscard]] std::string DialogJobOptionString(ppd_file_t *ppd,
                                                const platform::PrintSettings &settings,
                                                const DialogJobChoices &choices);

} // namespace qz::host
