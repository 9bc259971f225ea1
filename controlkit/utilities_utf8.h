// UTF-8 decoding shared by the utility files (private to the control framework and its tests).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace qz::controlkit::detail {

// The code point starting at `pos` (advanced past it); nullopt for a malformed sequence
// (overlong, surrogate, above U+10FFFF, cut short), then `pos` moves one byte on.
inline std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t &pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t size = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        cp = lead & 0x07;
    } else {
        ++pos;
        return std::nullopt;
    }
    if (pos + size > text.size()) {
        ++pos;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return std::nullopt;
        }
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    const bool overlong = (size == 3 && cp < 0x800) || (size == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++pos;
        return std::nullopt;
    }
    pos += size;
    return cp;
}

inline bool isValidUTF8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (!nextCodePoint(text, pos))
            return false;
    return true;
}

// UTF-16 units of a code point (2 for a surrogate pair).
inline int utf16Units(char32_t cp) {
    return cp >= 0x10000 ? 2 : 1;
}

} // namespace qz::controlkit::detail
