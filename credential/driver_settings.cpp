/*
 * Finds the driver settings file, reads it whole and turns its lines into a map from name to
 * value. Loading opens the file and passes its text to the parser, which can also be called
 * directly with text from elsewhere. Either one gives a complete settings object or none at all,
 * with the reason in the caller's error string. Lookups afterwards work on the map alone and do
 * not touch the file again.
 */
#include "driver_settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qz {

namespace {

// Including the carriage return lets files with CRLF line ends parse like those with plain
// newlines.
std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

} // namespace

std::string DriverSettings::path() {
    const char *env = std::getenv("QZ_DRIVER_CONF");
    return (env != nullptr && *env != '\0') ? env : kDefaultDriverSettingsPath;
}

std::optional<DriverSettings> DriverSettings::load(const std::string &file, std::string &error) {
    // Reset so that a value left by an earlier call is not reported as the cause; it is copied
    // below before building the message can change it.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        const int cause = errno;
        error = "driver settings file " + file + ": cannot be read";
        if (cause != 0)
            error += std::string(" (") + std::strerror(cause) + ")";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), file, error);
}

std::optional<DriverSettings> DriverSettings::parse(std::string_view text, const std::string &file,
                                                    std::string &error) {
    DriverSettings settings;
    settings.file_ = file;
    int lineNo = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNo;
        // The comment is cut before the line is split, so a value cannot contain "#": "a = b#c"
        // stores "b".
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trim(line);
        if (line.empty())
            continue;
        // Only the first "=" separates, so "k = a=b" stores "a=b". An empty value is accepted, an
        // empty name is not.
        const auto eq = line.find('=');
        const std::string_view name = eq == std::string_view::npos ? "" : trim(line.substr(0, eq));
        if (name.empty()) {
            error = "driver settings file " + file + ": line " + std::to_string(lineNo) +
                    " is not 'name = value'";
            return std::nullopt;
        }
        // When a name is repeated, the last line wins.
        settings.values_.insert_or_assign(std::string(name),
                                          std::string(trim(line.substr(eq + 1))));
    }
    return settings;
}

std::optional<std::string> DriverSettings::value(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::string DriverSettings::jobCopyMarker() const {
    auto marker = value("jobcopy-marker");
    return marker && !marker->empty() ? *marker : kDefaultJobCopyMarker;
}

} // namespace qz
