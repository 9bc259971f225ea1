// Helpers the fuzz targets share: a private scratch folder, files written from the input, and
// a driver settings file with fixed test keys.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace qzfuzz {

// A folder of this process, made on first use and removed at exit.
inline const std::filesystem::path &Scratch() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qzfuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { std::filesystem::remove_all(Scratch()); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline std::filesystem::path WriteFile(const std::string &name, std::string_view bytes) {
    const std::filesystem::path path = Scratch() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Test key material only; it seals nothing real.
inline constexpr std::string_view kSettings =
    "# fuzzing keys\n"
    "seed1 = 000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f\n"
    "seed2 = 202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f\n"
    "seed3 = 404142434445464748494a4b4c4d4e4f\n"
    "xspkey = AbCd\n";

// Points QZ_DRIVER_CONF at a settings file with the test keys.
inline void UseTestSettings() {
    setenv("QZ_DRIVER_CONF", WriteFile("qzdriver.conf", kSettings).c_str(), 1);
}

// glibc unloads a character set module when its last converter closes, and the filter opens
// and closes one per name; one converter held open keeps the module loaded between inputs
// (otherwise most of each run goes to loading it again).
inline void KeepCharsetLoaded() {
    static const iconv_t held = iconv_open("UTF-16LE", "SHIFT_JISX0213");
    (void)held;
}

// The next part of `data` up to `separator` (all of it when there is none).
inline std::string_view NextPart(std::string_view &data, char separator) {
    const std::size_t end = data.find(separator);
    const std::string_view part = data.substr(0, end);
    data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
    return part;
}

} // namespace qzfuzz
