// Text measured the way the device counts it, and small text queries.
#include "utilities.h"

#include <utf8.h>

#include <cstring>

namespace qz::controlkit {

namespace {

// Device length of one character as GetStringLength counts it; a malformed byte counts as one
// non-ASCII unit.
int deviceLength(const std::optional<char32_t> &cp) {
    if (!cp)
        return 2;
    // ASCII counts 1, other characters up to U+FFFF count 2 and a surrogate pair counts 4, so "aé"
    // measures 3.
    return *cp < 0x80 ? 1 : 2 * utf8::utf16Units(*cp);
}

} // namespace

int GetStringLength(std::string_view text) {
    int length = 0;
    for (std::size_t pos = 0; pos < text.size();)
        length += deviceLength(utf8::next(text, pos));
    return length;
}

int GetUTF8StringLength(const char *text) {
    if (text == nullptr)
        return 0;
    const std::string_view bytes(text);
    int length = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto cp = utf8::next(bytes, pos);
        // One malformed sequence makes the whole result 0, the same as for an empty text, whereas
        // GetStringLength counts it as 2 and carries on.
        if (!cp)
            return 0;
        // The narrow range reaches U+00FF here, so "é" counts 1, while GetStringLength gives it 2.
        length += *cp < 0x100 ? 1 : 2 * utf8::utf16Units(*cp);
    }
    return length;
}

// Keeps the longest run of leading characters whose device length stays within the limit, cutting
// only between characters. With limit 4, "aéé" adds 1 and 2, then stops because 5 exceeds 4,
// giving "aé". A limit of zero or less gives an empty string.
std::string GetShortenString(std::string_view text, int limit) {
    int length = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        const int add = deviceLength(utf8::next(text, next));
        if (length + add > limit)
            break;
        length += add;
        pos = next;
    }
    return std::string(text.substr(0, pos));
}

int GetIntegerLength(int number) {
    // The minus sign is counted too: -12 gives 3.
    return static_cast<int>(std::to_string(number).size());
}

int RemoveAllSpaces(std::string_view text, std::span<char16_t> out) {
    if (out.empty())
        return 0;
    std::size_t copied = 0;
    const auto put = [&](char16_t unit) {
        // The last slot is kept for the terminator; units that no longer fit are dropped.
        if (copied + 1 < out.size())
            out[copied++] = unit;
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = utf8::next(text, pos).value_or(0xFFFD);
        if (cp == U' ')
            continue;
        if (cp >= 0x10000) {
            if (copied + 2 >= out.size())
                break; // never half a pair
            // U+1F600 leaves 0xF600 after the subtraction, which splits into 0xD83D and 0xDE00.
            put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
    }
    out[copied] = 0;
    return static_cast<int>(copied);
}

int GetStringPointCount(std::string_view text) {
    int count = 0;
    for (const char c : text)
        count += c == '.';
    return count;
}

// The position is one-based and counted in UTF-16 units: "é.5" gives 2. Without a point the result
// is the total number of units plus one.
int GetStringPointIndex(std::string_view text) {
    int units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (text[pos] == '.')
            return units + 1;
        const auto cp = utf8::next(text, pos);
        units += cp ? utf8::utf16Units(*cp) : 1;
    }
    return units + 1;
}

bool ExistNumericString(std::string_view text) {
    return text.find_first_of("0123456789") != std::string_view::npos;
}

std::string NSStringCreateWithCFString(std::string_view text) {
    // A text over 255 bytes yields an empty string, not a shortened one.
    return text.size() <= 255 ? std::string(text) : std::string();
}

void ReleaseCFString(std::optional<std::string> &text) {
    text.reset();
}

} // namespace qz::controlkit
