// Character and byte checks of typed text: the filter ranges a text field accepts, composed
// character sequences (a half-width kana letter with its sound mark counts as one), the
// all-space test and the position arithmetic the panes use while editing.
#pragma once

#include "control_records.h"

#include <string_view>

namespace qz::controlkit {

// Every composed sequence of the text lies in the filter's character ranges; a sequence of
// several units only when it ends in U+FF9E or U+FF9F and the other units are in range.
// True for an empty text; invalid UTF-8 is refused.
[[nodiscard]] bool validateInput(std::string_view text, const TextEditFilterData *filter);
// Every UTF-16 unit lies in the character ranges; true for an empty text.
[[nodiscard]] bool validateInputForUTF8(std::string_view text, const TextEditFilterData *filter);

// The unit lies in one of the set's ranges; ISWordSpace also gives the range's index.
[[nodiscard]] bool ISWordValid(char16_t unit, const InputFilterData *ranges);
[[nodiscard]] bool ISWordSpace(char16_t unit, const InputFilterData *ranges, int *index);
// The first byte of the text lies in one of the set's byte ranges (low 8 bits of each bound).
[[nodiscard]] bool ISByteValid(std::string_view text, const InputFilterData *ranges);
// Every byte lies in the byte ranges; true for an empty text.
[[nodiscard]] bool validateDensityInput(std::string_view text, const TextEditFilterData *filter);

// Empty, or only U+0020 and U+3000.
[[nodiscard]] bool IsAllSpace(std::string_view text);
// UTF-16 units from the start up to the composed sequence that starts at `location` (a UTF-16
// index); 0 for location 0.
[[nodiscard]] int getOldLocationlength(std::string_view text, int location);

} // namespace qz::controlkit
