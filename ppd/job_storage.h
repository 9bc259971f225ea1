// Which print types a printer's storage allows, from the marked choices of its PPD: the
// print type pane greys its items by it, and the Printer Application refuses held jobs by it.
#pragma once

#include <cups/ppd.h>

namespace qz {

enum class StorageAvailability { Unrestricted, AllTypes, NormalOnly };

// From the marked choices of QZHardDisk (and QZRAMDisk), unless QZPTSecurePrintDefault is
// "True".
[[nodiscard]] StorageAvailability PrintTypeStorageAvailability(ppd_file_t *ppd);

} // namespace qz
