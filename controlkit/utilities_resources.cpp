// Plug-in identifiers, resource names and the help book.
#include "utilities.h"

#include "bundle.h"
#include "help_viewer.h"

#include <utf8.h>

namespace qz::controlkit {

namespace {

PlugInKind g_plugIn = PlugInKind::Features;
// Until SelectAppPlugIn sets this, the initial g_plugIn value does not count and both identifier
// getters return an empty view.
bool g_selected = false;

// Cut to at most `bytes` bytes without splitting a UTF-8 sequence.
std::string_view cutAtCharacter(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes)
        return text;
    std::size_t pos = 0;
    // Steps over whole characters and stops before the one that would pass the limit: "a" plus a
    // two-byte letter, cut to 2 bytes, leaves just "a". The result is a view into the same text.
    while (pos < text.size()) {
        std::size_t next = pos;
        (void)utf8::next(text, next);
        if (next > bytes)
            break;
        pos = next;
    }
    return text.substr(0, pos);
}

} // namespace

// Has to run before the identifiers, the bundle or RegisterMyHelpBook are of use. A later call
// switches the choice for the whole process.
void SelectAppPlugIn(PlugInKind kind) {
    g_plugIn = kind;
    g_selected = true;
}

// Returns a view of a string literal, which stays valid for the life of the program.
std::string_view GetAppClientID() {
    if (!g_selected)
        return {};
    return g_plugIn == PlugInKind::Features ? "com.tamsolin.qd.pdf15.qz.PrintFeaturesKind"
                                            : "com.tamsolin.qd.pdf15.qz.AccountKind";
}

std::string_view GetAppBundleID() {
    if (!g_selected)
        return {};
    return g_plugIn == PlugInKind::Features ? "com.tamsolin.qd.pdf15.pde.Features"
                                            : "com.tamsolin.qd.pdf15.pde.Account";
}

// Null when no plug-in has been selected, so callers must test the result.
std::shared_ptr<platform::Bundle> GetAppBundleRef() {
    const std::string_view id = GetAppBundleID();
    return id.empty() ? nullptr : platform::Bundle::withIdentifier(id);
}

// Gives kFnfErr both when there is no bundle and when the bundle has no path; otherwise the result
// of the registration is passed on.
int RegisterMyHelpBook() {
    const auto bundle = GetAppBundleRef();
    if (!bundle || bundle->bundlePath().empty())
        return kFnfErr;
    return platform::AHRegisterHelpBook(bundle->bundlePath());
}

void RegisterHelpBook(const platform::Bundle *bundle) {
    if (bundle && !bundle->bundlePath().empty())
        (void)platform::AHRegisterHelpBook(bundle->bundlePath());
}

// Looks up the book's title by key in the bundle's localized strings. An empty title is reported
// as kFnfErr before the help viewer is called.
int GotoHelpPage(const platform::Bundle *bundle, std::string_view page, std::string_view anchor,
                 std::string_view titleKey) {
    if (bundle == nullptr)
        return kFnfErr;
    const std::string title = bundle->localizedString(titleKey, {}, platform::kNoTranslation);
    if (title.empty())
        return kFnfErr;
    return platform::AHGotoPage(title, page, anchor);
}

// Takes the title from the bundle's own help book name instead of a key. With no bundle or no name
// it does nothing, and the caller is not told.
void GotoHelpPage(const platform::Bundle *bundle, std::string_view page, std::string_view anchor) {
    if (bundle == nullptr)
        return;
    if (const auto title = bundle->helpBookName())
        (void)platform::AHGotoPage(*title, page, anchor);
}

// Splits at the first dash: "Tray-A-1" gives "Tray" for part 0 and "A-1" for part 1. Without a
// dash, part 0 is the whole text and part 1 is empty. The cut to 254 bytes comes first, so a dash
// beyond it is not seen.
std::string GetAppResourceName(std::string_view text, int part) {
    const std::string_view source = cutAtCharacter(text, 254);
    const auto dash = source.find('-');
    if (part == 0)
        return std::string(source.substr(0, dash));
    if (part == 1 && dash != std::string_view::npos)
        return std::string(source.substr(dash + 1));
    return {};
}

std::string GetAppResourceNameNS(std::string_view text, int part) {
    return GetAppResourceName(text, part);
}

// Mode 1 puts prefix1 in front, mode 0 prefix0, and any other mode nothing. The 255-byte limit
// applies to prefix and name together, so a long prefix shortens the end of the name.
std::string GetAppFullResourceName(std::string_view name, int mode, std::string_view prefix0,
                                   std::string_view prefix1) {
    std::string full;
    if (mode == 1)
        full = prefix1;
    else if (mode == 0)
        full = prefix0;
    full += name;
    return std::string(cutAtCharacter(full, 255));
}

void RemoveHelpCacheForBundleID(const char *bookId) {
    // Help books are registered per process here; no preference file keeps them.
    (void)bookId;
}

} // namespace qz::controlkit
