// Names for the printer: UTF-8 text converted to the printer character set (Shift_JIS in its
// JIS X 0213 form) or re-encoded in UTF-8, validation against byte-range scales, and the
// preparation of the owner and document names the job header and ticket carry.
#pragma once

#include "fixed_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Converts UTF-8 into the printer character set, one UTF-16 unit at a time; backslash and
// tilde stay ASCII, characters the set lacks (and all outside the BMP) vanish, and the result
// is cut at the destination's capacity like strlcat. On invalid UTF-8 writes
// "CFStringCreateWithCString fail\n" to standard error and leaves `dest` empty. Returns the
// length of `dest`.
std::size_t ConvertUTF8ToEncoding(std::string_view utf8, qz::TextBuffer &dest);

// The same walk, each unit written back in UTF-8.
std::size_t ConvertUTF8ToEncodingForUTF8(std::string_view utf8, qz::TextBuffer &dest);

struct ValidateRange {
    int32_t low;
    int32_t high;
};

struct ValidateRanges {
    int32_t count; // only the first `count` pairs are used
    std::array<ValidateRange, 10> ranges;
};

// Allowed single bytes and allowed two-byte words (first byte * 256 + second byte).
struct ValidateDataScale {
    ValidateRanges bytes;
    ValidateRanges words;
};

extern const ValidateDataScale userNameValidateDataScaleForUTF8;
extern const ValidateDataScale docuNameValidateDataScale;
extern const ValidateDataScale docuNameValidateDataScaleForProduct02;
extern const ValidateDataScale docuNameValidateDataScaleForProduct03;
extern const ValidateDataScale docuNameValidateDataScaleForProduct03UTF8;

// 1 when every character of `text` (up to its first NUL) is allowed by `scale`, else 0.
// Words are tried before single bytes.
[[nodiscard]] int ValidateDada(std::string_view text, const ValidateDataScale &scale);

// 1 when `text` holds only ASCII spaces and ideographic spaces (0x81 0x40); empty counts.
[[nodiscard]] int IsAllSpace(std::string_view text);

// Checks StdJBAUserName, already set to the first 252 bytes of the job owner, for a printer
// that is not UTF-8: "UnknownUser" when it is empty, blank or not UTF-8, else at most 63
// UTF-16 units.
void InvalidateStdUserName();

// Cuts StdDocumentName to the product type's limit and derives PTStdDocumentName and
// PTStdDocumentNameForUTF8 from it and from the title argv[3]; names failing their scale are
// emptied. The product type is read from the ticket keys in argv[5].
void InvalidateStdDocumentNameForProductType(char **argv);

// UTF-8 printers: limits PTStdDocumentName to the product type's count of UTF-16 units and
// validates it.
void InvalidatePrintTypeDocumentNameForProductType(char **argv);

// Prepares the owner name from argv[2] and the document names from argv[3].
void PrepareJobNames(char **argv, bool utf8Printer);
