// Strict UTF-8 decoding for every module that reads text from outside: no overlong forms,
// surrogates, values past U+10FFFF or sequences cut short. The lenient reader steps over a bad
// byte, for texts that are shown or counted rather than refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace qz::utf8 {

// The code point starting at `pos`, and `pos` moved past it; nullopt for a malformed sequence,
// `pos` unchanged.
inline std::optional<char32_t> decode(std::string_view text, std::size_t &pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t size = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (text.size() - pos < size)
        return std::nullopt;
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    const bool overlong = (size == 3 && cp < 0x800) || (size == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return std::nullopt;
    pos += size;
    return cp;
}

// Byte length of the well-formed sequence at `pos`, 0 when it is malformed.
inline std::size_t sequenceLength(std::string_view text, std::size_t pos) {
    std::size_t end = pos;
    return decode(text, end) ? end - pos : 0;
}

inline bool isValid(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (!decode(text, pos))
            return false;
    return true;
}

// Lenient reader: as `decode`, but a malformed sequence moves `pos` one byte on.
inline std::optional<char32_t> next(std::string_view text, std::size_t &pos) {
    const std::optional<char32_t> cp = decode(text, pos);
    if (!cp)
        ++pos;
    return cp;
}

// UTF-16 units of a code point (2 for a surrogate pair).
inline int utf16Units(char32_t cp) {
    return cp >= 0x10000 ? 2 : 1;
}

} // namespace qz::utf8
