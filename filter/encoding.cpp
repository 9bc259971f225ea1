/*
 * Converts names between UTF-8, UTF-16 units and the printer character set, and checks encoded
 * bytes against tables of allowed ranges. UTF8CharacterSize decides what counts as well-formed
 * UTF-8, DecodeUTF8ToUnits builds on it, and both conversions for the printer decode the whole
 * text before convertUnits appends one encoded unit after another. ValidateDada and IsAllSpace
 * work on raw bytes instead, looking at each byte together with the next. The converter opened by
 * unitEncoder stays open between calls.
 */
#include "encoding.h"

#include "output.h"
#include "text_units.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <vector>

namespace {

constexpr const char *kPrinterCharset = "SHIFT_JISX0213";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Picks the sequence length from the value, then spreads its bits six to a trailing byte: U+3042
// becomes E3 81 82. Surrogates are not screened here; both callers drop them first.
void appendUTF8(char32_t c, std::string &out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool isSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// One converter for the whole run; the filter is single-threaded.
iconv_t unitEncoder() {
    static iconv_t cd = iconv_open(kPrinterCharset, "UTF-16LE");
    return cd;
}

// Encodes one UTF-16 unit on its own into the printer character set; empty when it has no
// encoding there. The converter may hold a character back waiting for a combining mark, so
// it is flushed after every unit.
std::string encodeUnitForPrinter(char16_t unit) {
    // ASCII bypasses iconv because this character set has the yen sign at 0x5C and the overline at
    // 0x7E, so the converter would not give backslash and tilde those bytes.
    if (unit == u'\\' || unit == u'~' || unit < 0x80)
        return std::string(1, static_cast<char>(unit));
    if (isSurrogate(unit))
        return {};
    const iconv_t cd = unitEncoder();
    if (cd == kNoConverter)
        return {};
    char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    char out[16];
    char *inp = in;
    char *outp = out;
    std::size_t inLeft = sizeof in;
    std::size_t outLeft = sizeof out;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &outp, &outLeft) == static_cast<std::size_t>(-1)) {
        // The converter is shared, so a failure must return it to its initial state, or what it
        // still holds could leak into the next unit.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return {};
    }
    return std::string(out, static_cast<std::size_t>(outp - out));
}

std::string encodeUnitForUTF8(char16_t unit) {
    std::string out;
    if (!isSurrogate(unit))
        appendUTF8(unit, out);
    return out;
}

template <typename EncodeUnit>
std::size_t convertUnits(std::string_view utf8, qz::TextBuffer &dest, EncodeUnit encode) {
    // Emptied before decoding, so invalid input leaves it empty; utf8 must therefore not be a view
    // of dest.
    dest.clear();
    const auto units = DecodeUTF8ToUnits(utf8);
    if (!units) {
        Utlfputs("CFStringCreateWithCString fail\n", stderr);
        return 0;
    }
    for (const char16_t unit : *units) {
        // The capacity includes the terminator: a buffer of 255 stops the loop at 254 bytes.
        if (dest.size() + 1 >= dest.capacity())
            break; // full: nothing more can be appended
        dest.append(encode(unit));
    }
    return dest.size();
}

bool inRanges(int32_t value, const ValidateRanges &ranges) {
    // Bounded by the array as well, so a count above 10 cannot read past it; a count of 0 allows
    // nothing.
    const int32_t count = std::min<int32_t>(ranges.count, ranges.ranges.size());
    for (int32_t i = 0; i < count; ++i)
        if (ranges.ranges[i].low <= value && value <= ranges.ranges[i].high)
            return true;
    return false;
}

constexpr ValidateRanges kNone{0, {}};
constexpr ValidateRanges kPrintableAndKana{2, {{{32, 126}, {161, 223}}}};
constexpr ValidateRanges kAllBytes{1, {{{32, 255}}}};
constexpr ValidateRanges kAllWords{1, {{{32, 65535}}}};
// Shift_JIS double-byte characters: lead 0x81-0x9f or 0xe0-0xfc, trail 0x40-0x7e or 0x80-0xfc.
constexpr ValidateRanges kDoubleByte{
    4, {{{33088, 40830}, {33152, 40956}, {57408, 64638}, {57472, 64764}}}};
constexpr ValidateRanges kProduct02Words{3, {{{32, 126}, {33120, 33120}, {65377, 65439}}}};
constexpr ValidateRanges kIdeographicSpace{1, {{{33088, 33088}}}};

} // namespace

const ValidateDataScale userNameValidateDataScaleForUTF8{kAllBytes, kAllWords};
const ValidateDataScale docuNameValidateDataScale{kPrintableAndKana, kDoubleByte};
const ValidateDataScale docuNameValidateDataScaleForProduct02{kPrintableAndKana, kProduct02Words};
const ValidateDataScale docuNameValidateDataScaleForProduct03{kPrintableAndKana, kDoubleByte};
const ValidateDataScale docuNameValidateDataScaleForProduct03UTF8{kAllBytes, kAllWords};

// Returns 0 at the end of the text and for a malformed or truncated sequence, so a caller must
// stop on 0 rather than advance by it.
std::size_t UTF8CharacterSize(std::string_view text, std::size_t pos) {
    if (pos >= text.size())
        return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    std::size_t len = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 < 0x80) {
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0)
            low = 0xA0; // no overlong forms
        if (b0 == 0xED)
            high = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0)
            low = 0x90;
        if (b0 == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (len > text.size() - pos)
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char b = byte(pos + k);
        // The narrowed range applies to the second byte alone: E0 80 80 fails on low 0xA0, while
        // later bytes need just the continuation bits.
        if (!isContinuation(b) || (k == 1 && (b < low || b > high)))
            return 0;
    }
    return len;
}

// All or nothing: one malformed byte discards the whole text, while empty input gives an empty
// string and not nullopt.
std::optional<std::u16string> DecodeUTF8ToUnits(std::string_view utf8) {
    std::u16string units;
    units.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t len = UTF8CharacterSize(utf8, i);
        if (len == 0)
            return std::nullopt;
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        // The shift leaves the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        char32_t c = len == 1 ? b0 : b0 & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 and gives the pair D83D DE00.
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
        i += len;
    }
    return units;
}

// Any failure gives an empty string, including input cut inside a double-byte character, which
// iconv reports as incomplete.
std::u16string DecodeShiftJISX0213ToUnits(std::string_view sjis) {
    const iconv_t cd = iconv_open("UTF-16LE", kPrinterCharset);
    if (cd == kNoConverter)
        return {};
    // One byte gives at most two characters of up to two units each.
    std::vector<char> out(sjis.size() * 8 + 16);
    std::string in(sjis);
    char *inp = in.data();
    char *outp = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    // The second call writes out a character held back for a possible combining mark; without it
    // the last one could be lost.
    const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &outp, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return {};
    std::u16string units;
    for (const char *p = out.data(); p + 1 < outp; p += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                              (static_cast<unsigned char>(p[1]) << 8)));
    return units;
}

// Joins surrogate pairs and skips a lone half, so text cut inside a pair loses that character
// whole.
void EncodeUnitsToUTF8(std::u16string_view units, qz::TextBuffer &dest) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            appendUTF8(0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00), out);
            ++i;
        } else if (!isSurrogate(u)) {
            appendUTF8(u, out);
        }
    }
    dest.assign(out);
}

std::size_t ConvertUTF8ToEncoding(std::string_view utf8, qz::TextBuffer &dest) {
    return convertUnits(utf8, dest, encodeUnitForPrinter);
}

std::size_t ConvertUTF8ToEncodingForUTF8(std::string_view utf8, qz::TextBuffer &dest) {
    return convertUnits(utf8, dest, encodeUnitForUTF8);
}

int ValidateDada(std::string_view text, const ValidateDataScale &scale) {
    text = text.substr(0, text.find('\0'));
    std::size_t i = 0;
    while (i < text.size()) {
        const int32_t b0 = static_cast<unsigned char>(text[i]);
        const int32_t b1 = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // With docuNameValidateDataScale, 82 A0 makes 33440, a listed word, and moves two bytes;
        // 41 42 makes 16706, which is not, so 41 is checked as a byte.
        if (inRanges(b0 * 256 + b1, scale.words)) {
            // The text was cut at its first NUL, so a zero here means b0 was the last byte.
            if (b1 == 0)
                return 1;
            i += 2;
        } else if (inRanges(b0, scale.bytes)) {
            i += 1;
        } else {
            return 0;
        }
    }
    return 1;
}

int IsAllSpace(std::string_view text) {
    static constexpr ValidateDataScale kSpaces{kNone, kIdeographicSpace};
    std::size_t i = 0;
    while (i < text.size()) {
        const int32_t b0 = static_cast<unsigned char>(text[i]);
        // A last byte is paired with 0, so a lone 0x81 gives 33024 and is refused, and stepping by
        // two cannot pass the end.
        const int32_t b1 = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (b0 == 0x20)
            i += 1;
        else if (inRanges(b0 * 256 + b1, kSpaces.words))
            i += 2;
        else
            return 0;
    }
    return 1;
}
