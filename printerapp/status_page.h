// A printer's status page whose buttons (pause, resume, hold and release new jobs, identify,
// test page) only an administrator may press. The page itself stays open to everyone.
#pragma once

#include <pappl/pappl.h>

namespace qzapp {

// Sets up the pages of a printer that was just made or loaded (a pappl_pr_create_cb_t): the
// guarded status page and "Driver settings".
void AddPrinterPages(pappl_printer_t *printer, void *data);

} // namespace qzapp
