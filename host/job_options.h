// The option string the print system hands CUPS with a job: every marked PPD choice as
// keyword=choice (custom values as "Custom." + value) and every text value the panes stored
// under the ticket prefix, each value quoted so that cupsParseOptions gives it back unchanged.
#pragma once

#include <print_settings.h>

#include <cups/ppd.h>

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

} // namespace qz::host
