// The Darwin-style system release text ("major.minor.patch") that the version checks of the
// panes read. Linux kernel releases are no such version, so it is a setting: "19.0.0" unless
// the environment variable QZ_SYSTEM_RELEASE or a call sets another.
#pragma once

#include "platform_export.h"

#include <string>
#include <string_view>

namespace qz::platform {

inline constexpr std::string_view kDefaultSystemRelease = "19.0.0";

[[nodiscard]] QZ_PLATFORM_API std::string systemReleaseText();
// An empty text goes back to the environment or the default.
QZ_PLATFORM_API void setSystemReleaseText(std::string_view release);

} // namespace qz::platform
