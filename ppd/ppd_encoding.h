// The character set of a PPD's translated texts, and conversions between it and UTF-8.
#pragma once

#include <cups/ppd.h>

#include <optional>
#include <string>
#include <string_view>

enum class PPDTextEncoding {
    MacRoman,    // any LanguageEncoding not listed below, none, or no PPD
    ISOLatin1,   // "ISOLatin1"
    WindowsANSI, // "WindowsANSI": code page 1252
    ShiftJIS,    // "JIS83-RKSJ"
    UTF8,        // "UTF-8" or "UTF8"
};

// The encoding a LanguageEncoding value names (exact, case-sensitive); nullptr gives Mac Roman.
[[nodiscard]] PPDTextEncoding EncodingFromLanguageEncoding(const char *value);

// Sets `encoding` from the PPD's own LanguageEncoding line; Mac Roman without PPD or line.
void GetCFStringEncodingFromPPD(ppd_file_t *ppd, PPDTextEncoding &encoding);

// Bytes in `encoding` to UTF-8; none when they are not valid in it.
[[nodiscard]] std::optional<std::string> DecodePPDText(std::string_view bytes,
                                                       PPDTextEncoding encoding);

// UTF-8 to bytes in `encoding`; none when the text is not valid UTF-8 or has a character the
// encoding lacks.
[[nodiscard]] std::optional<std::string> EncodePPDText(std::string_view utf8,
                                                       PPDTextEncoding encoding);
