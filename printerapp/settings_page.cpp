/*
 * Adds a "Driver settings" page to a printer's web interface and handles its form.
 * AddDriverSettingsPage registers one callback under the printer's `driver` path, and on each
 * request the callback finds the printer again by comparing the requested path with those of the
 * system's printers. A POST is applied first and the page is then drawn from the stored settings,
 * so the reply already shows the result. Values pass through SetPrinterSettings, which does the
 * checking; this code only collects them and shows the message. Messages and labels are English
 * texts that double as keys for the Japanese table.
 */
#include "settings_page.h"

#include "app.h"
#include "job_secrets.h"
#include "printer_settings.h"

#include <cstring>
#include <string>
#include <string_view>

namespace qzapp {

namespace {

// The form's values, the device key wiped before they are released.
class Form {
  public:
    // papplClientGetForm fills options_ while count_ is being initialised. This works because
    // options_ is declared first; in the other order its nullptr initialiser would run afterwards
    // and lose the list.
    explicit Form(pappl_client_t *client) : count_(papplClientGetForm(client, &options_)) {}
    ~Form() {
        if (const char *key = value("device-key"))
            explicit_bzero(const_cast<char *>(key), std::strlen(key));
        cupsFreeOptions(count_, options_);
    }
    // The option list has one owner; a copy would free it twice.
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    [[nodiscard]] bool empty() const { return count_ == 0; }
    [[nodiscard]] bool valid(pappl_client_t *client) const {
        return papplClientIsValidForm(client, count_, options_);
    }
    [[nodiscard]] const char *value(const char *name) const {
        return cupsGetOption(name, count_, options_);
    }

  private:
    // Must stay declared before count_, as the constructor relies on that order.
    cups_option_t *options_ = nullptr;
    int count_ = 0;
};

// Applies a posted form; the message for the page.
std::string Apply(pappl_client_t *client, pappl_printer_t *printer, const Model &model) {
    // Lives until the function returns, so the pointers from value() remain usable throughout.
    const Form form(client);
    if (form.empty())
        return "Invalid form data.";
    // PAPPL compares the form's hidden session value with its own, the one
    // papplClientHTMLStartForm puts into the page. This comes before any value is used.
    if (!form.valid(client))
        return "Invalid form submission.";
    PrinterSettings settings;
    // An empty field gives an empty key, which SetPrinterSettings takes as "keep the present one".
    if (const char *key = form.value("device-key"))
        settings.deviceKey = key;
    // Only names from the model are looked up, so other fields in the form are ignored. An option
    // that was not posted is left out and keeps its choice.
    for (const SetupOption &option : model.setup)
        if (const char *choice = form.value(option.keyword.c_str()))
            settings.setup.push_back({option.keyword, choice});
    std::string error;
    const bool saved = SetPrinterSettings(papplPrinterGetID(printer), model, settings, error);
    // Done before the result is looked at, so that the failure path wipes this copy too.
    Wipe(settings.deviceKey);
    if (!saved)
        return error;
    papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO, "Driver settings changed.");
    return "Changes saved.";
}

// Leaves the table cell open: the caller writes the control and closes the cell and the row.
void Row(pappl_client_t *client, const char *label) {
    papplClientHTMLPuts(client, "              <tr><th>");
    papplClientHTMLEscape(client, papplClientGetLocString(client, label), 0);
    papplClientHTMLPuts(client, ":</th><td>");
}

void SetupRow(pappl_client_t *client, int printerId, const Model &model,
              const SetupOption &option) {
    // The PIN option gets a fixed label because that text has an entry in the translation table,
    // whereas option texts come from the PPD.
    Row(client, option.passcodeMinimum ? "Shortest PIN" : option.text.c_str());
    const std::string chosen = SetupChoice(printerId, model, option.keyword);
    papplClientHTMLPuts(client, "<select name=\"");
    papplClientHTMLEscape(client, option.keyword.c_str(), 0);
    papplClientHTMLPuts(client, "\">");
    // In this list the members of PpdSetting are used differently: `choice` is the name that gets
    // posted and `option` is the text the user sees.
    for (const PpdSetting &choice : option.choices) {
        papplClientHTMLPuts(client, "<option value=\"");
        papplClientHTMLEscape(client, choice.choice.c_str(), 0);
        // Both strings begin with the quote that closes the value attribute opened above.
        papplClientHTMLPuts(client, choice.choice == chosen ? "\" selected>" : "\">");
        papplClientHTMLEscape(client, choice.option.c_str(), 0);
        papplClientHTMLPuts(client, "</option>");
    }
    papplClientHTMLPuts(client, "</select></td></tr>\n");
}

bool DriverSettingsPage(pappl_client_t *client, void *) {
    pappl_printer_t *printer =
        PrinterOfPage(papplClientGetSystem(client), papplClientGetURI(client), "driver");
    const int printerId = printer != nullptr ? papplPrinterGetID(printer) : 0;
    const Model *model = ModelOf(printer);
    // Without a model there are no options to offer, so the request ends as not found before any
    // login is asked for.
    if (model == nullptr)
        return papplClientRespond(client, HTTP_STATUS_NOT_FOUND, nullptr, nullptr, 0, 0);
    // When this returns false PAPPL has already answered the client, so nothing more may be
    // written and the request counts as handled.
    if (!papplClientHTMLAuthorize(client))
        return true;

    // Stays empty for a GET, in which case no banner is drawn.
    std::string status;
    if (papplClientGetMethod(client) == HTTP_STATE_POST)
        status = Apply(client, printer, *model);

    papplClientHTMLPrinterHeader(client, printer, "Driver settings", 0, nullptr, nullptr);
    if (!status.empty()) {
        papplClientHTMLPuts(client, "<div class=\"banner\">");
        // A text without a translation comes back unchanged, so a message built from an option's
        // name is shown in English.
        papplClientHTMLEscape(client, papplClientGetLocString(client, status.c_str()), 0);
        papplClientHTMLPuts(client, "</div>\n");
    }
    papplClientHTMLStartForm(client, papplClientGetURI(client), false);
    papplClientHTMLPuts(client, "          <table class=\"form\">\n            <tbody>\n");

    // The key is never sent back: the field only replaces it.
    const bool ownKey = HasOwnDeviceKey(printerId);
    // Written out by hand because this field never shows a stored value. The four bullets are a
    // fixed placeholder that tells only that a key exists.
    Row(client, "Device key");
    papplClientHTMLPuts(client, "<input type=\"password\" name=\"device-key\" maxlength=\"4\" "
                                "size=\"6\" autocomplete=\"new-password\"");
    if (ownKey)
        papplClientHTMLPuts(client, " placeholder=\"&#x2022;&#x2022;&#x2022;&#x2022;\"");
    papplClientHTMLPuts(client, "><br>");
    papplClientHTMLEscape(
        client,
        papplClientGetLocString(client, ownKey ? "Set for this printer. Four letters, as on the "
                                                 "printer; leave empty to keep it."
                                               : "The driver's key is used. Four letters, as on "
                                                 "the printer; leave empty to keep it."),
        0);
    papplClientHTMLPuts(client, "</td></tr>\n");
    // Two passes over the same list put the PIN options first and keep the PPD's order within each
    // group.
    for (const SetupOption &option : model->setup)
        if (option.passcodeMinimum)
            SetupRow(client, printerId, *model, option);
    for (const SetupOption &option : model->setup)
        if (!option.passcodeMinimum)
            SetupRow(client, printerId, *model, option);

    // papplClientHTMLPrintf escapes its string arguments itself, unlike papplClientHTMLPuts, so
    // the label needs no separate call.
    papplClientHTMLPrintf(client,
                          "              <tr><th></th><td><input type=\"submit\" "
                          "value=\"%s\"></td></tr>\n            </tbody>\n          </table>\n"
                          "        </form>\n",
                          papplClientGetLocString(client, "Save Changes"));
    papplClientHTMLPrinterFooter(client);
    return true;
}

// PAPPL's own strings format: "English" = "translation";
constexpr const char kJapanese[] =
    "\"Driver settings\" = \"ドライバー設定\";\n"
    "\"Device key\" = \"デバイスキー\";\n"
    "\"Shortest PIN\" = \"暗証番号の最小桁数\";\n"
    "\"Set for this printer. Four letters, as on the printer; leave empty to keep it.\" = "
    "\"このプリンター用に設定されています。プリンターと同じ英字 4 文字です。空欄のままなら変更しま"
    "せん。\";\n"
    "\"The driver's key is used. Four letters, as on the printer; leave empty to keep it.\" = "
    "\"ドライバーのキーを使っています。プリンターと同じ英字 4 文字です。空欄のままなら変更しませ"
    "ん。\";\n"
    "\"The device key must be four letters (A-Z or a-z).\" = "
    "\"デバイスキーは英字 4 文字 (A-Z、a-z) で入力してください。\";\n";

} // namespace

// Finds the printer whose page `subpath` has the address `path`; a null subpath means its status
// page. Returns null when none matches.
pappl_printer_t *PrinterOfPage(pappl_system_t *system, const char *path, const char *subpath) {
    struct Search {
        std::string_view path;
        const char *subpath;
        pappl_printer_t *found = nullptr;
    } search{path != nullptr ? path : "", subpath};
    // The callback has no captures so that it converts to PAPPL's function pointer; the search
    // travels through `data`. The iteration cannot be stopped early, so the remaining printers are
    // still visited after a match.
    papplSystemIteratePrinters(
        system,
        [](pappl_printer_t *printer, void *data) {
            auto *s = static_cast<Search *>(data);
            char own[256];
            if (papplPrinterGetPath(printer, s->subpath, own, sizeof own) == nullptr)
                return;
            // A fresh view for each printer, so trimming it leaves the search's path intact. For
            // the status page "/print/office/" becomes "/print/office" before the comparison.
            std::string_view page = s->path;
            // The status page answers with and without its final '/'.
            if (s->subpath == nullptr && page.ends_with('/'))
                page.remove_suffix(1);
            if (page == own)
                s->found = printer;
        },
        &search);
    return search.found;
}

void AddDriverSettingsTexts(pappl_system_t *system) {
    // The table has static storage, so it stays valid for as long as the system uses it.
    papplSystemAddStringsData(system, "/qz-driver-settings-ja.strings", "ja", kJapanese);
}

void AddDriverSettingsPage(pappl_printer_t *printer, void *) {
    char path[256];
    // The subpath must be the same "driver" that DriverSettingsPage passes to PrinterOfPage;
    // otherwise the page would not find its printer.
    if (papplPrinterGetPath(printer, "driver", path, sizeof path) == nullptr)
        return;
    // No printer is passed as callback data: the page looks it up per request and so holds no
    // pointer to one that may have been deleted.
    papplSystemAddResourceCallback(papplPrinterGetSystem(printer), path, "text/html",
                                   DriverSettingsPage, nullptr);
    papplPrinterAddLink(printer, "Driver settings", path,
                        PAPPL_LOPTIONS_NAVIGATION | PAPPL_LOPTIONS_STATUS);
}

} // namespace qzapp
