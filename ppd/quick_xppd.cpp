#include "quick_xppd.h"

#include "constraints.h"
#include "fixed_text.h"
#include "ppd_attr.h"
#include "ppd_private.h"

#include <cerrno>
#include <charconv>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::uint32_t linuxSystemVersion() {
    return 0x10F0;
}

SystemVersionSource systemVersionSource = linuxSystemVersion;

// A descriptor of a regular file of at most `limit` bytes opened for reading; -1 when it cannot
// be opened or is anything else (a directory reads as nothing, a FIFO would block the dialog).
int openRegularFile(const char *path, std::int64_t limit) {
    if (path == nullptr)
        return -1;
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The whole content of a regular file; none when openRegularFile refuses it.
std::optional<std::string> readRegularFile(const char *path) {
    const int fd = openRegularFile(path, std::numeric_limits<std::int64_t>::max());
    if (fd < 0)
        return std::nullopt;
    std::string content;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            content.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(fd);
    return content;
}

void writeNumber(std::ostream &out, std::uint16_t value) {
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.write(digits, result.ptr - digits);
}

// getoneline over a view, for record lines too long to shorten by erasing from the front.
bool takeField(std::string_view &rest, std::string_view &field) {
    const std::size_t at = rest.find('@');
    if (at == std::string_view::npos)
        return false;
    field = rest.substr(0, at);
    rest.remove_prefix(at + 1);
    return true;
}

std::uint16_t indexField(std::string_view field) {
    // atoi rules, kept in 16 bits like the table's positions.
    return static_cast<std::uint16_t>(qz::ppd_detail::atoiRules(field));
}

} // namespace

CQuickXPPD::CQuickXPPD(ConstraintTable *table, std::string_view sectionName)
    : table_(table), sectionName_(sectionName) {}

CQuickXPPD::CQuickXPPD(ppd_file_t *ppd, ConstraintTable *table,
                       std::span<const x_PDEConstr> sections, std::string_view ppdFilePath)
    : table_(table), ppd_(ppd), ppdFilePath_(ppdFilePath) {
    // The last slot always keeps the terminator.
    for (std::size_t i = 0; i < sections.size() && i + 1 < kSectionSlots; ++i) {
        if (sections[i].keywords == nullptr)
            break;
        sections_[i] = sections[i];
    }
}

int CQuickXPPD::SetXppd(ppd_file_t *ppd, ConstraintTable *table) {
    AddConstraintsForKeywords(ppd, table, keywords_);
    return 0;
}

void CQuickXPPD::xConst2Hash_O1O2(ppd_file_t *ppd, ConstraintTable *table, int index) {
    ::xConst2Hash_O1O2(ppd, table, index);
}
void CQuickXPPD::xConst2Hash_O1C1O2(ppd_file_t *ppd, ConstraintTable *table, int index) {
    ::xConst2Hash_O1C1O2(ppd, table, index);
}
void CQuickXPPD::xConst2Hash_O1O2C2(ppd_file_t *ppd, ConstraintTable *table, int index) {
    ::xConst2Hash_O1O2C2(ppd, table, index);
}
void CQuickXPPD::xConst2Hash_O1C1O2C2(ppd_file_t *ppd, ConstraintTable *table, int index) {
    ::xConst2Hash_O1C1O2C2(ppd, table, index);
}

int CQuickXPPD::SetFileHead(std::ostream & /*out*/, ppd_file_t * /*ppd*/) {
    return 0;
}

int CQuickXPPD::SetFileStamp(std::ostream &out) {
    if (ppdFilePath_.empty())
        return 0;
    const std::optional<std::string> content = readRegularFile(ppdFilePath_.c_str());
    if (!content)
        return 0;
    // Pieces end at a carriage return (the CR itself is not part of a piece); a PPD with
    // line-feed ends is one piece.
    std::string_view rest = *content;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\r');
        const std::string_view piece = rest.substr(0, end);
        if (piece.find(STRPPDSTAMP) != std::string_view::npos) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            break;
        }
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return 0;
}

void CQuickXPPD::getoneline(std::string &line, std::string &field, std::string_view delimiter) {
    const std::size_t at = line.find(delimiter);
    if (at == std::string::npos)
        return;
    field.append(line, 0, at);
    line.erase(0, at + delimiter.size());
}

std::istream &operator>>(std::istream &in, CQuickXPPD &reader) {
    if (!in.good())
        return in;
    std::string line;
    bool found = false;
    // Exact comparison: a CR before the line feed makes the line differ.
    while (std::getline(in, line))
        if (line == reader.sectionName_) {
            found = true;
            break;
        }
    if (!found)
        return in;
    std::string records;
    if (!std::getline(in, records) || records.empty())
        return in;
    std::string_view rest = records;
    while (!rest.empty()) {
        std::string_view key, group, option, choice;
        // A record counts only with all four fields closed by "@"; text after the last whole
        // record (a cut-off file) is ignored.
        if (!takeField(rest, key) || !takeField(rest, group) || !takeField(rest, option) ||
            !takeField(rest, choice))
            break;
        if (!key.empty() && reader.table_ != nullptr)
            reader.table_->insert(key, {indexField(group), indexField(option), indexField(choice)});
    }
    return in;
}

std::ostream &operator<<(std::ostream &out, CQuickXPPD &writer) {
    for (const x_PDEConstr &section : writer.sections_) {
        if (section.keywords == nullptr)
            break;
        writer.keywords_.insert(writer.keywords_.end(), section.keywords->begin(),
                                section.keywords->end());
        writer.SetXppd(writer.ppd_, writer.table_);
        if (section.sectionName != nullptr)
            out << *section.sectionName;
        out << '\n';
        out.flush();
        if (writer.table_ != nullptr) {
            writer.table_->forEachEntry([&out](std::string_view key, x_constraints value) {
                out << key << '@';
                writeNumber(out, value.group);
                out << '@';
                writeNumber(out, value.option);
                out << '@';
                writeNumber(out, value.choice);
                out << '@';
            });
            writer.table_->clear();
        }
        writer.keywords_.clear();
        out << '\n';
        out.flush();
    }
    writer.SetFileStamp(out);
    return out;
}

void WriteFeaturesCache(ppd_file_t *ppd, const std::string &ppdPath, std::ostream &out) {
    std::vector<std::string> keywords;
    for (int g = 0; g < ppd->num_groups; ++g)
        for (int o = 0; o < ppd->groups[g].num_options; ++o)
            keywords.emplace_back(ppd->groups[g].options[o].keyword);
    ConstraintTable table(100);
    const std::string section(strPrintFeaturePDETiger);
    const x_PDEConstr sections[] = {{&section, &keywords}, {}};
    CQuickXPPD writer(ppd, &table, sections, ppdPath);
    out << writer;
}

int OpenCacheFile(const char *path) {
    return openRegularFile(path, kMaxCacheFileBytes);
}

void SetSystemVersionSource(SystemVersionSource source) {
    systemVersionSource = source != nullptr ? source : linuxSystemVersion;
}

int GetXPPD(ppd_file_t *ppd, ConstraintTable *table, std::string_view baseName,
            std::string_view attrName) {
    return GetXPPD(ppd, table, baseName, attrName, systemVersionSource());
}

int GetXPPD(ppd_file_t *ppd, ConstraintTable *table, std::string_view baseName,
            std::string_view attrName, std::uint32_t systemVersion) {
    // Both names live in 20-byte fields; cut short they would name something else.
    if (baseName.size() > 19 || attrName.size() > 19)
        return 1;
    const std::string_view suffix = (systemVersion & ~0xFu) == 0x1030 ? "Panther" : "Tiger";
    const qz::FixedText<20> name(attrName);
    const ppd_attr_t *attr = ppdFindAttr_ALT(ppd, name.c_str(), nullptr);
    if (attr == nullptr || attr->value == nullptr)
        return 1;
    const int fd = OpenCacheFile(attr->value);
    if (fd < 0)
        return 1;
    std::string section(baseName);
    section.append(suffix);
    CQuickXPPD reader(table, section);
    // Streamed, so a large file is not held in memory; the buffer closes the descriptor.
    __gnu_cxx::stdio_filebuf<char> file(fd, std::ios::in);
    std::istream in(&file);
    in >> reader;
    return 0;
}
