// Small real PDFs and folders for the document tests: pages are made with qpdf, each page
// showing its number as text so a test can tell which pages were written.
#pragma once

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qztest {

// The opening lines of a test PPD: what libcups needs to open the file.
inline constexpr const char *kTestPPDHead = "*PPD-Adobe: \"4.3\"\n"
                                            "*FormatVersion: \"4.3\"\n"
                                            "*FileVersion: \"1.0\"\n"
                                            "*LanguageVersion: English\n"
                                            "*LanguageEncoding: ISOLatin1\n"
                                            "*PCFileName: \"QZTEST.PPD\"\n"
                                            "*Manufacturer: \"QZ\"\n"
                                            "*Product: \"(QZ Test)\"\n"
                                            "*ModelName: \"QZ Test\"\n"
                                            "*ShortNickName: \"QZ Test\"\n"
                                            "*NickName: \"QZ Test\"\n"
                                            "*PSVersion: \"(3010.000) 0\"\n";

inline constexpr std::pair<int, int> kA4{595, 842};
inline constexpr std::pair<int, int> kA3{842, 1191};

// Writes a PDF whose page i (from 1) has the given size, shows "(page i)" and fills a black
// 100-point square in its lower left corner.
inline void writePdf(const std::string &path, const std::vector<std::pair<int, int>> &sizes,
                     bool finalNewline = true) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle font = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    QPDFPageDocumentHelper pages(pdf);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string content = "0 g 0 0 100 100 re f BT /F1 24 Tf 200 400 Td (page " +
                                    std::to_string(i + 1) + ") Tj ET\n";
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " +
                                                        std::to_string(sizes[i].first) + " " +
                                                        std::to_string(sizes[i].second) + "] >>");
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", font);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        pages.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    QPDFWriter w(pdf, path.c_str());
    w.setDeterministicID(true);
    w.write();
    if (!finalNewline) {
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
            bytes.pop_back();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
}

inline std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const std::string &path, const std::string &text, bool executable = false) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    if (executable)
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// The page's content streams joined.
inline std::string pageContent(QPDFPageObjectHelper page) {
    Pl_Buffer buffer("content");
    page.pipeContents(&buffer);
    auto bytes = buffer.getBufferSharedPointer();
    return {reinterpret_cast<const char *>(bytes->getBuffer()), bytes->getSize()};
}

// A fresh folder under the test temporary folder, removed with its content at the end.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qzdoc-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    [[nodiscard]] std::string operator/(const std::string &name) const {
        return path_ + "/" + name;
    }
    [[nodiscard]] const std::string &path() const { return path_; }

  private:
    std::string path_;
};

// Sets an environment variable for one scope, restoring the old value after.
class ScopedEnv {
  public:
    ScopedEnv(const char *name, const std::string &value) : name_(name) {
        if (const char *old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

  private:
    const char *name_;
    bool had_ = false;
    std::string old_;
};

} // namespace qztest
