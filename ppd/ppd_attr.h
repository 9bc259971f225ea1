// Vendor attribute lookups by name prefix over a libcups PPD, in file order.
#pragma once

#include <cups/ppd.h>

// First attribute whose name begins with `name` (file order); nullptr when none.
// The specifier is accepted for call compatibility and not used.
[[nodiscard]] ppd_attr_t *ppdFindAttr_ALT(ppd_file_t *ppd, const char *name, const char *spec);

// As ppdFindAttr_ALT, and the attribute's specifier must also begin with `spec`.
[[nodiscard]] ppd_attr_t *ppdFindAttr_ALT_SPEC(ppd_file_t *ppd, const char *name,
                                               const char *spec);
