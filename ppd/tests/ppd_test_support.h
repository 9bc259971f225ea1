// Real libcups PPDs for the ppd tests: the fixtures under data/ and small ones written per case.
#pragma once

#include <cups/ppd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ppdtest {

struct PPDCloser {
    void operator()(ppd_file_t *ppd) const { ppdClose(ppd); }
};
using PPDHandle = std::unique_ptr<ppd_file_t, PPDCloser>;

inline std::string DataPath(std::string_view name) {
    return std::string(QZ_PPD_TEST_DATA) + "/" + std::string(name);
}

inline PPDHandle OpenPPD(const std::string &path) {
    PPDHandle ppd(ppdOpenFile(path.c_str()));
    if (!ppd)
        throw std::runtime_error("libcups cannot open " + path);
    return ppd;
}

inline std::string ReadFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path &path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own for one test, removed afterwards.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ppdtest-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    [[nodiscard]] const std::filesystem::path &path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(std::string_view name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

// A PPD made of the first line and `body`, opened by libcups.
inline PPDHandle PPDFromBody(const TempDir &dir, std::string_view body,
                             std::string_view name = "case.ppd") {
    const std::filesystem::path path = dir / name;
    WriteFile(path, "*PPD-Adobe: \"4.3\"\n" + std::string(body));
    return OpenPPD(path.string());
}

} // namespace ppdtest
