// The host's rule for a pane's request to mark a PPD choice (willChangePPDOptionKeyValue).
//
// Accepted: a choice the option lists, or "Custom." followed by a value for an option that
// allows custom values (a "Custom" choice, and for PageSize variable sizes with a readable
// "WxH[unit]" value inside the PPD's limits, for other options a custom-option declaration).
// Refused: anything else, and a choice whose marking makes ppdConflicts report more conflicts than
// before. An accepted choice stays marked with libcups; a refused one leaves every mark, custom
// parameter and custom page size exactly as it was.
#pragma once

#include <cups/ppd.h>

#include <string_view>

namespace qz::host {

enum class MarkResult {
    Accepted,
    UnknownOption,
    UnknownChoice,
    NoCustomValue,
    RaisesConflicts,
};

[[nodiscard]] MarkResult markPPDChoice(ppd_file_t *ppd, std::string_view keyword,
                                       std::string_view choice);

} // namespace qz::host
