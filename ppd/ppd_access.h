// PPD access for the print-dialog plug-ins: lookups over the libcups PPD the dialog opened
// (attributes by prefix, options and choices, numbers, text encoding, PDEChoice), and the
// constraint table that tells choice controls which choices a marked choice forbids, filled from
// the PPD's constraints or from the constraint cache file the PPD names.
#pragma once

#include "constraint_table.h" // IWYU pragma: export
#include "constraints.h"      // IWYU pragma: export
#include "pde_choice.h"       // IWYU pragma: export
#include "ppd_attr.h"         // IWYU pragma: export
#include "ppd_encoding.h"     // IWYU pragma: export
#include "ppd_numbers.h"      // IWYU pragma: export
#include "ppd_options.h"      // IWYU pragma: export
#include "quick_xppd.h"       // IWYU pragma: export
