/*
 * An override set by a call is consulted first, then a non-empty environment variable, read afresh
 * on each query, so a changed variable shows as long as no override is set.
 */
#include "system_version.h"

#include <cstdlib>
#include <optional>

namespace qz::platform {

namespace {
std::optional<std::string> g_release;
}

std::string systemReleaseText() {
    if (g_release)
        return *g_release;
    if (const char *env = std::getenv("QZ_SYSTEM_RELEASE"); env && *env)
        return env;
    return std::string(kDefaultSystemRelease);
}

void setSystemReleaseText(std::string_view release) {
    if (release.empty())
        g_release.reset();
    else
        g_release = std::string(release);
}

} // namespace qz::platform
