// The "Driver settings" page of each printer: its device key (never shown, only replaced), the
// shortest PIN it accepts and the other set-up options of its model. Administrators only; the
// form carries PAPPL's session token.
#pragma once

#include <pappl/pappl.h>

namespace qzapp {

// The printer whose web page `path` is (`subpath` "driver" for this page, null for its status
// page). Looked up by path, never kept with a page: PAPPL 1.3.1 keeps the pages of a deleted
// printer, and a new printer of the same name is given them.
[[nodiscard]] pappl_printer_t *PrinterOfPage(pappl_system_t *system, const char *path,
                                             const char *subpath);

// Adds the page's texts in the languages we translate (PAPPL chooses by the browser's).
void AddDriverSettingsTexts(pappl_system_t *system);

// Adds the page and its link to a printer that was just made or loaded
// (a pappl_pr_create_cb_t).
void AddDriverSettingsPage(pappl_printer_t *printer, void *data);

} // namespace qzapp
