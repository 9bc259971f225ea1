/*
 * Decides whether typed text fits a field's filter ranges and finds caret positions that do not
 * split a composed character. Most checks first turn UTF-8 into UTF-16 units, because ranges and
 * positions count in those units; the density check works on raw bytes instead. validateInput and
 * getOldLocationlength then group the units into sequences, so both agree on where a character
 * ends. Nothing is kept between calls.
 */
#include "text_validation.h"

#include <utf8.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qz::controlkit {
namespace {

// Caps the count taken from a range record, so no loop here reads past index 19.
constexpr int kMaxRanges = 20;

// The text as UTF-16 units; none for invalid UTF-8.
std::optional<std::u16string> ToUTF16(std::string_view text) {
    std::u16string units;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::optional<char32_t> cp = utf8::next(text, pos);
        if (!cp)
            return std::nullopt;
        if (*cp >= 0x10000) {
            // Splits a code point above U+FFFF into a surrogate pair: U+1F600 leaves 0xF600,
            // giving 0xD83D and 0xDE00.
            const char32_t v = *cp - 0x10000;
            units.push_back(char16_t(0xD800 + (v >> 10)));
            units.push_back(char16_t(0xDC00 + (v & 0x3FF)));
        } else {
            units.push_back(char16_t(*cp));
        }
    }
    return units;
}

int RangeCount(const InputFilterData *ranges) {
    // A null record counts as zero ranges, so the callers' loops never dereference it and every
    // unit is refused.
    return ranges == nullptr ? 0 : std::clamp(ranges->count, 0, kMaxRanges);
}

bool IsCombining(char16_t u) {
    return (u >= 0x0300 && u <= 0x036F) || (u >= 0x1AB0 && u <= 0x1AFF) ||
           (u >= 0x1DC0 && u <= 0x1DFF) || (u >= 0x20D0 && u <= 0x20FF) ||
           (u >= 0xFE20 && u <= 0xFE2F) || u == 0x3099 || u == 0x309A || u == 0xFF9E ||
           u == 0xFF9F || (u >= 0xFE00 && u <= 0xFE0F) || u == 0x200D;
}

// Lengths (UTF-16 units) of the composed character sequences: a base unit (or surrogate pair)
// with the combining marks and sound marks that follow it.
std::vector<int> SequenceLengths(const std::u16string &units) {
    // Each length is at least 1 and they add up to units.size(), which lets callers walk the text
    // by summing. U+FF76 U+FF9E "A" gives 2, 1; a mark at the very start forms its own sequence.
    std::vector<int> lengths;
    for (std::size_t i = 0; i < units.size();) {
        std::size_t end = i + 1;
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF && end < units.size() &&
            units[end] >= 0xDC00 && units[end] <= 0xDFFF)
            ++end;
        while (end < units.size() && IsCombining(units[end]))
            ++end;
        lengths.push_back(int(end - i));
        i = end;
    }
    return lengths;
}

} // namespace

bool ISWordSpace(char16_t unit, const InputFilterData *ranges, int *index) {
    const int count = RangeCount(ranges);
    for (int i = 0; i < count; ++i) {
        if (unit >= ranges->ranges[i][0] && unit <= ranges->ranges[i][1]) {
            // With overlapping ranges the lowest index wins; without a match *index stays
            // untouched.
            if (index != nullptr)
                *index = i;
            return true;
        }
    }
    return false;
}

bool ISWordValid(char16_t unit, const InputFilterData *ranges) {
    return ISWordSpace(unit, ranges, nullptr);
}

bool ISByteValid(std::string_view text, const InputFilterData *ranges) {
    const int count = RangeCount(ranges);
    if (count <= 0 || text.empty())
        return false;
    // The unsigned cast keeps bytes from 0x80 up from turning negative where char is signed.
    const unsigned byte = static_cast<unsigned char>(text.front());
    for (int i = 0; i < count; ++i) {
        const unsigned low = unsigned(ranges->ranges[i][0]) & 0xFF;
        const unsigned high = unsigned(ranges->ranges[i][1]) & 0xFF;
        if (byte >= low && byte <= high)
            return true;
    }
    return false;
}

bool validateInput(std::string_view text, const TextEditFilterData *filter) {
    if (text.empty())
        return true;
    if (filter == nullptr)
        return false;
    const std::optional<std::u16string> units = ToUTF16(text);
    if (!units)
        return false;
    std::size_t at = 0;
    for (const int length : SequenceLengths(*units)) {
        const std::u16string_view sequence(units->data() + at, std::size_t(length));
        at += std::size_t(length);
        if (length == 1) {
            if (!ISWordValid(sequence[0], &filter->charRanges))
                return false;
            continue;
        }
        // "e" with U+0301 is refused here even if both units are in range, and so is a surrogate
        // pair. The closing sound mark itself is not looked up in the ranges, only the units
        // before it.
        const char16_t last = sequence.back();
        if (last != 0xFF9E && last != 0xFF9F)
            return false;
        for (std::size_t i = 0; i + 1 < sequence.size(); ++i)
            if (!ISWordValid(sequence[i], &filter->charRanges))
                return false;
    }
    return true;
}

bool validateInputForUTF8(std::string_view text, const TextEditFilterData *filter) {
    if (text.empty())
        return true;
    if (filter == nullptr)
        return false;
    const std::optional<std::u16string> units = ToUTF16(text);
    if (!units)
        return false;
    // Unlike validateInput, this ignores sequences, so a combining mark passes when its own unit
    // is in range.
    return std::all_of(units->begin(), units->end(),
                       [&](char16_t u) { return ISWordValid(u, &filter->charRanges); });
}

bool validateDensityInput(std::string_view text, const TextEditFilterData *filter) {
    if (text.empty())
        return true;
    if (filter == nullptr)
        return false;
    // ISByteValid looks only at the first byte, hence the one-byte slices. A multi-byte character
    // passes only if each of its bytes is in range.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!ISByteValid(text.substr(i, 1), &filter->byteRanges))
            return false;
    return true;
}

bool IsAllSpace(std::string_view text) {
    const std::optional<std::u16string> units = ToUTF16(text);
    if (!units)
        return false;
    return std::all_of(units->begin(), units->end(),
                       [](char16_t u) { return u == 0x0020 || u == 0x3000; });
}

int getOldLocationlength(std::string_view text, int location) {
    if (location <= 0)
        return 0;
    const std::optional<std::u16string> units = ToUTF16(text);
    if (!units)
        return 0;
    int sum = 0;
    // Adds whole sequences until the location is reached, so a location inside one moves to its
    // end: with lengths 2, 1, location 1 gives 2. A location past the end gives the full length.
    for (const int length : SequenceLengths(*units)) {
        if (sum >= location)
            break;
        sum += length;
    }
    return sum;
}

} // namespace qz::controlkit
