// Vendor attribute lookups by name prefix over a libcups PPD, in file order, and the vendor
// keyword prefix.
#pragma once

#include "fixed_text.h"

#include <cups/ppd.h>

#include <string_view>

// First attribute whose name begins with `name` (file order); nullptr when none.
// The specifier is accepted for call compatibility and not used.
[[nodiscard]] ppd_attr_t *ppdFindAttr_ALT(ppd_file_t *ppd, const char *name, const char *spec);

// As ppdFindAttr_ALT, and the attribute's specifier must also begin with `spec`.
[[nodiscard]] ppd_attr_t *ppdFindAttr_ALT_SPEC(ppd_file_t *ppd, const char *name, const char *spec);

// Prefix of the vendor's own PPD keywords, and the Manufacturer value of a vendor PPD.
inline constexpr std::string_view KVendorPPDPrefix = "QZ";
inline constexpr std::string_view KVendorPPDValue = "QZ";

// True when ppdFindAttr_ALT finds `name` and the attribute's value begins with `prefix`.
[[nodiscard]] bool CheckIfPPDKeywordSupported(ppd_file_t *ppd, const char *name,
                                              std::string_view prefix);

// True when ppdFindAttr_ALT finds `name`. Names hold at most 19 bytes; a longer one is not
// looked up (false), since cut short it would match other attributes by prefix.
[[nodiscard]] bool CDFKeyExist(ppd_file_t *ppd, std::string_view name);

// Writes the keyword into `out`, its first two letters replaced by KVendorPPDPrefix when they
// are that prefix in any letter case and the PPD's Manufacturer is exactly KVendorPPDValue.
void FixPPDKeywordAccordingToType(ppd_file_t *ppd, std::string_view keyword, qz::TextBuffer &out);
