// Private to the filter's name preparation: texts as UTF-16 code units.
#pragma once

#include "fixed_text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Bytes of the valid UTF-8 character at `pos` (1 to 4); 0 when the bytes there are not one.
[[nodiscard]] std::size_t UTF8CharacterSize(std::string_view text, std::size_t pos);

// Strict UTF-8 decoding (no overlong forms, surrogates or values past U+10FFFF); nullopt when
// the text is not valid UTF-8.
[[nodiscard]] std::optional<std::u16string> DecodeUTF8ToUnits(std::string_view utf8);

// Shift_JIS X 0213 decoding; empty when the text cannot be decoded.
[[nodiscard]] std::u16string DecodeShiftJISX0213ToUnits(std::string_view sjis);

// Writes `units` in UTF-8 into `dest` (cleared first, cut like strlcat). Surrogate pairs
// become one character; a lone surrogate half is dropped, so the result stays valid UTF-8.
void EncodeUnitsToUTF8(std::u16string_view units, qz::TextBuffer &dest);
