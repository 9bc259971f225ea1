// What the panes ask of the running application besides the toolkit: its text encoding (from
// the locale's first preferred language), the current moment (a clock tests may replace; the
// time zone is the process's, from TZ), and the calendar of a moment in that zone.
#pragma once

#include "platform_export.h"

#include <ctime>
#include <functional>
#include <optional>

namespace qz::platform {

// Application text encodings the panes tell apart.
inline constexpr int kTextEncodingMacRoman = 0;
inline constexpr int kTextEncodingMacJapanese = 1;

// 1 (Japanese) when the first preferred language of the locale is Japanese, else 0 (Roman).
[[nodiscard]] QZ_PLATFORM_API int GetApplicationTextEncoding();
// A fixed answer for GetApplicationTextEncoding; none goes back to the locale.
QZ_PLATFORM_API void setApplicationTextEncoding(std::optional<int> encoding);

// The current moment, from the clock source (the system clock unless one was set).
[[nodiscard]] QZ_PLATFORM_API std::time_t currentTime();
// An empty source goes back to the system clock.
QZ_PLATFORM_API void setClockSource(std::function<std::time_t()> source);

// The moment's calendar date and time in the local zone (TZ); false when it has none.
QZ_PLATFORM_API bool localCalendar(std::time_t moment, std::tm &out);

} // namespace qz::platform
