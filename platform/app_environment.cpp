/*
 * Text encoding and current time come from process-wide overrides when set, otherwise from the
 * locale and the system clock; the overrides are plain globals without a lock.
 */
#include "app_environment.h"

#include "bundle.h"

#include <utility>

namespace qz::platform {

namespace {
std::optional<int> g_encoding;
std::function<std::time_t()> g_clock;
} // namespace

int GetApplicationTextEncoding() {
    if (g_encoding)
        return *g_encoding;
    const std::vector<std::string> languages = languagesFromEnvironment();
    if (languages.empty())
        return kTextEncodingMacRoman;
    const std::string &first = languages.front();
    // The separator is part of the test so that a longer code such as jav_ID does not count as
    // Japanese.
    const bool japanese = first == "ja" || first.starts_with("ja_") || first.starts_with("ja-");
    return japanese ? kTextEncodingMacJapanese : kTextEncodingMacRoman;
}

void setApplicationTextEncoding(std::optional<int> encoding) {
    g_encoding = encoding;
}

std::time_t currentTime() {
    return g_clock ? g_clock() : std::time(nullptr);
}

void setClockSource(std::function<std::time_t()> source) {
    g_clock = std::move(source);
}

bool localCalendar(std::time_t moment, std::tm &out) {
    // localtime_r need not read TZ itself, so tzset comes first.
    tzset();
    return localtime_r(&moment, &out) != nullptr;
}

} // namespace qz::platform
