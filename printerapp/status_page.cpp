#include "status_page.h"

#include "settings_page.h"

#include <string>

// PAPPL's own status page of a printer. libpappl 1.3.1 exports it without declaring it.
extern "C" void _papplPrinterWebHome(pappl_client_t *client, pappl_printer_t *printer);

namespace qzapp {

namespace {

// PAPPL 1.3.1 acts on the status page's buttons without asking who pressed them, so anyone who
// can open the page could stop the printer. A post is administration like any other.
bool StatusPage(pappl_client_t *client, void *) {
    pappl_printer_t *printer =
        PrinterOfPage(papplClientGetSystem(client), papplClientGetURI(client), nullptr);
    if (printer == nullptr)
        return papplClientRespond(client, HTTP_STATUS_NOT_FOUND, nullptr, nullptr, 0, 0);
    if (papplClientGetMethod(client) == HTTP_STATE_POST && !papplClientHTMLAuthorize(client))
        return true;
    _papplPrinterWebHome(client, printer);
    return true;
}

} // namespace

void AddPrinterPages(pappl_printer_t *printer, void *data) {
    // Called before PAPPL adds the printer's pages; PAPPL keeps the first page added at a path.
    char path[256];
    if (papplPrinterGetPath(printer, nullptr, path, sizeof path) != nullptr)
        papplSystemAddResourceCallback(papplPrinterGetSystem(printer),
                                       (std::string(path) + "/").c_str(), "text/html", StatusPage,
                                       nullptr);
    AddDriverSettingsPage(printer, data);
}

} // namespace qzapp
