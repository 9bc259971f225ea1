// The driver settings file shared by the filter and both plug-ins: `name = value` lines, `#`
// comments. Found at $QZ_DRIVER_CONF, else /etc/qz/qzdriver.conf.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qz {

inline constexpr const char *kDefaultDriverSettingsPath = "/etc/qz/qzdriver.conf";
inline constexpr const char *kDefaultJobCopyMarker = "/Library/Printers/TAMSOLIN/qzjobcopy";

class DriverSettings {
  public:
    // The file in use: $QZ_DRIVER_CONF when set and not empty, else the default path.
    [[nodiscard]] static std::string path();

    // Reads and parses `file`. On failure `error` says why, naming the file.
    [[nodiscard]] static std::optional<DriverSettings> load(const std::string &file,
                                                            std::string &error);

    // Parses settings text; a line that is neither blank, a comment, nor `name = value` is an
    // error naming its line number.
    [[nodiscard]] static std::optional<DriverSettings>
    parse(std::string_view text, const std::string &file, std::string &error);

    [[nodiscard]] std::optional<std::string> value(std::string_view key) const;
    [[nodiscard]] const std::string &file() const { return file_; }

    // The job-copy marker: the `jobcopy-marker` value, or the default marker path.
    [[nodiscard]] std::string jobCopyMarker() const;

  private:
    std::string file_;
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace qz
