// Numbers read from PPD choice keywords and vendor attribute values.
#pragma once

#include <cups/ppd.h>

#include <span>

// The number formed by the decimal digits among the first bytes (at most 255; a NUL is skipped
// like any other non-digit), by atoi rules; 0 without digits. "Min4Digits" gives 4, "1a2" 12.
[[nodiscard]] int getIntFromString(std::span<const char> bytes);

// Digits of the option's default choice keyword as a number; -1 when the option does not exist.
[[nodiscard]] int GetPWMiniIntValueFromPPD(ppd_file_t *ppd, const char *keyword);

// First integer written in the attribute's value (strtol rules, tried at every position);
// -1 when the attribute is missing, its value empty or without an integer.
[[nodiscard]] int GetVermollPWMiniIntValueFromPPD(ppd_file_t *ppd, const char *name);

// Digits among the first three bytes of the attribute's value written in the PPD's text
// encoding; 0 when the attribute is missing. "1000" gives 100.
[[nodiscard]] int GetMBMaxNumberFromPPD(ppd_file_t *ppd, const char *name);
