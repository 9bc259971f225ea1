// Reader of the `"key" = "value";` strings format.
#include "strings_table.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace qz::platform {

namespace {

// Turns text made of key and value entries into a table that can be searched by key. Loading reads
// a whole file as bytes and passes it to the parse step, which settles the encoding first, so the
// parser sees one byte per character for everything it treats as syntax. The parser's methods
// share one read position and one line counter, and each leaves the position just after what it
// consumed. The first failure records a message and travels up as false, and the partly filled
// table is then dropped.
void appendUtf8(std::string &out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isHighSurrogate(std::uint32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(std::uint32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// UTF-16 text with a byte order mark to UTF-8; lone surrogates become U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    // Reads the bytes at i and i + 1 without a check, so callers must test the range first.
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    // Starts at 2 to step over the byte order mark; an odd last byte is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        std::uint32_t u = unit(i);
        if (isHighSurrogate(u) && i + 3 < bytes.size() && isLowSurrogate(unit(i + 2))) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            u = 0xFFFD;
        }
        appendUtf8(out, u);
    }
    return out;
}

// Characters a token may hold without quotes. The slash is among them, so "//" inside a bare token
// belongs to the token and starts a comment only where blanks are being skipped.
bool isBareChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

// Gives -1 for anything else, including the '\0' that peek returns at the end, which is what stops
// the digit loop.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Makes a single pass over a view, so the text must outlive the parser.
class Parser {
  public:
    explicit Parser(std::string_view text) : s_(text) {}

    bool run(std::map<std::string, std::string, std::less<>> &entries) {
        while (skipBlanks()) {
            // skipBlanks is true both at a token and at the end of the text; running out here,
            // between entries, is the only successful finish.
            if (pos_ >= s_.size())
                return true;
            std::string key;
            if (!readToken(key, "a key"))
                return false;
            if (!skipBlanks())
                return false;
            // An entry without '=' stands for itself: OK; stores "OK" under "OK".
            std::string value = key;
            if (peek() == '=') {
                ++pos_;
                if (!skipBlanks() || !readToken(value, "a value") || !skipBlanks())
                    return false;
            }
            if (peek() != ';')
                return failAt("expected ';'");
            ++pos_;
            // A repeated key keeps its last value.
            entries.insert_or_assign(std::move(key), std::move(value));
        }
        return false;
    }

    std::string error;

  private:
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

    // Always returns false, so a caller can record the message and fail in one statement.
    bool failAt(std::string_view what) {
        error = "line " + std::to_string(line_) + ": " + std::string(what);
        return false;
    }

    // Skips white space and comments; false for an unterminated comment.
    bool skipBlanks() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (s_.substr(pos_, 2) == "//") {
                // Stops before the newline, so the next round of the loop counts it.
                while (pos_ < s_.size() && s_[pos_] != '\n')
                    ++pos_;
            } else if (s_.substr(pos_, 2) == "/*") {
                const int startLine = line_;
                const std::size_t end = s_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) {
                    line_ = startLine;
                    return failAt("unterminated comment");
                }
                // The position jumps over the comment, so its newlines must be counted here to
                // keep later line numbers right.
                for (std::size_t i = pos_; i < end; ++i)
                    line_ += s_[i] == '\n' ? 1 : 0;
                pos_ = end + 2;
            } else {
                return true;
            }
        }
        return true;
    }

    // An empty quoted string is a valid token; an empty bare one is an error.
    bool readToken(std::string &out, std::string_view what) {
        out.clear();
        if (peek() == '"')
            return readQuoted(out);
        while (pos_ < s_.size() && isBareChar(s_[pos_]))
            out += s_[pos_++];
        if (out.empty())
            return failAt("expected " + std::string(what));
        return true;
    }

    bool readQuoted(std::string &out) {
        const int startLine = line_;
        ++pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"')
                return true;
            if (c == '\n')
                ++line_;
            if (c != '\\') {
                out += c;
                continue;
            }
            // readEscape reads a character unchecked, so a backslash ending the text must leave
            // the loop here.
            if (pos_ >= s_.size())
                break;
            readEscape(out);
        }
        // Reports the line where the string opened, since the scan has run on to the end of the
        // text.
        line_ = startLine;
        return failAt("unterminated string");
    }

    void readEscape(std::string &out) {
        const char e = s_[pos_++];
        switch (e) {
        case 'n':
            out += '\n';
            return;
        case 't':
            out += '\t';
            return;
        case 'r':
            out += '\r';
            return;
        case 'a':
            out += '\a';
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'v':
            out += '\v';
            return;
        case 'U':
        case 'u':
            out += readUnicodeEscape();
            return;
        default:
            break;
        }
        // One to three octal digits name a code point, not a raw byte: \351 is 233, written as C3
        // A9.
        if (e >= '0' && e <= '7') {
            std::uint32_t v = static_cast<std::uint32_t>(e - '0');
            for (int n = 1; n < 3 && peek() >= '0' && peek() <= '7'; ++n)
                v = v * 8 + static_cast<std::uint32_t>(s_[pos_++] - '0');
            appendUtf8(out, v);
            return;
        }
        if (e == '\n')
            ++line_;
        out += e; // \" \\ \' and any other character stand for themselves
    }

    // Up to four hex digits after \U; a high surrogate joins a following \U low surrogate.
    std::string readUnicodeEscape() {
        const auto readUnit = [this]() {
            std::uint32_t v = 0;
            for (int n = 0; n < 4 && hexValue(peek()) >= 0; ++n)
                v = v * 16 + static_cast<std::uint32_t>(hexValue(s_[pos_++]));
            return v;
        };
        std::uint32_t u = readUnit();
        if (isHighSurrogate(u) && s_.substr(pos_, 2).size() == 2 && s_[pos_] == '\\' &&
            (s_[pos_ + 1] == 'U' || s_[pos_ + 1] == 'u')) {
            // If the second escape is no low surrogate, going back lets readQuoted read it again
            // as a character of its own.
            const std::size_t save = pos_;
            pos_ += 2;
            const std::uint32_t low = readUnit();
            if (isLowSurrogate(low))
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            else
                pos_ = save;
        }
        if (isHighSurrogate(u) || isLowSurrogate(u))
            u = 0xFFFD;
        std::string out;
        appendUtf8(out, u);
        return out;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

} // namespace

std::optional<StringsTable> StringsTable::parse(std::string_view text, std::string *error) {
    std::string converted;
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
        // The converted text lives outside this block because the view, and then the parser, point
        // into it.
        converted = utf16ToUtf8(text, text[0] == '\xFE');
        text = converted;
    } else if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    StringsTable table;
    Parser parser(text);
    if (!parser.run(table.entries_)) {
        if (error != nullptr)
            *error = parser.error;
        return std::nullopt;
    }
    return table;
}

std::optional<StringsTable> StringsTable::load(const std::filesystem::path &file,
                                               std::string *error) {
    // Binary mode keeps line-end translation from altering the bytes, which would break UTF-16
    // units.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error != nullptr)
            *error = "cannot read " + file.string();
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string why;
    auto table = parse(text, &why);
    if (!table && error != nullptr)
        *error = file.string() + ": " + why;
    return table;
}

// Null means the key is absent, as distinct from an empty value. The pointer leads into the table,
// so it must not be used after the table is gone.
const std::string *StringsTable::find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

} // namespace qz::platform
