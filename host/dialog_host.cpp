/*
 * Builds the state a print dialog needs around one printer's PPD, then loads plug-in modules and
 * gathers the panes their factories offer. A host is created first and handed to the dialog;
 * addPlugIn must come before offerPanels, which passes that host to each factory as its callback.
 * Panes and factories run code inside the loaded modules, so teardown goes from panes to factories
 * to module handles, with the host outliving them. Exceptions from the factory calls made here are
 * caught and become an error text or a skipped module.
 */
#include "dialog_host.h"

#include <dlfcn.h>

namespace qz::host {

namespace {

// Paper of a dialog without a PPD: A4.
constexpr platform::PMRect kDefaultPaper{0, 0, 841.89, 595.28};

} // namespace

std::unique_ptr<PrintDialogHost> PrintDialogHost::create(std::string_view queue,
                                                         const std::filesystem::path &ppdPath,
                                                         std::string &error) {
    std::unique_ptr<PrintDialogHost> host(new PrintDialogHost());
    host->session_.setCurrentPrinter(queue);
    // Set first so that the page format has a paper even without a PPD, or with one that yields no
    // page size.
    host->pageFormat_.setUnadjustedPaperRect(kDefaultPaper);
    if (ppdPath.empty())
        return host;
    host->ppd_ = ppdOpenFile(ppdPath.c_str());
    if (host->ppd_ == nullptr) {
        int line = 0;
        const ppd_status_t status = ppdLastError(&line);
        error =
            ppdPath.string() + ": " + ppdErrorString(status) + " on line " + std::to_string(line);
        return nullptr;
    }
    // Marking comes before ppdPageSize below, which with a null name looks up the marked page
    // size.
    ppdMarkDefaults(host->ppd_);
    host->session_.setData(platform::kPMPPDReference, host->ppd_);
    // The rectangle takes length before width, as in the default paper: A4 is 595.28 wide and
    // 841.89 long, giving 0, 0, 841.89, 595.28.
    if (const ppd_size_t *size = ppdPageSize(host->ppd_, nullptr))
        host->pageFormat_.setUnadjustedPaperRect(platform::PMRect{0, 0, size->length, size->width});
    return host;
}

// The host owns the PPD, so pointers given out through ppdFile or the session data are valid only
// as long as the host is.
PrintDialogHost::~PrintDialogHost() {
    if (ppd_)
        ppdClose(ppd_);
}

bool PrintDialogHost::willChangePPDOptionKeyValue(std::string_view keyword,
                                                  std::string_view choice) {
    // The caller learns only accepted or not; the exact result stays readable through
    // lastMarkResult.
    lastMark_ = markPPDChoice(ppd_, keyword, choice);
    return lastMark_ == MarkResult::Accepted;
}

std::unique_ptr<PlugInModule> PlugInModule::load(const std::filesystem::path &module,
                                                 std::string_view entry, std::string &error) {
    std::unique_ptr<PlugInModule> loaded(new PlugInModule());
    loaded->path_ = module;
    // RTLD_NOW makes unresolved symbols fail here rather than in a later call. The handle is
    // stored at once, so each later error return closes the module through the destructor.
    loaded->handle_ = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded->handle_ == nullptr) {
        const char *why = dlerror();
        error = why ? why : "cannot load " + module.string();
        return nullptr;
    }
    // dlsym needs a terminated string, which a string_view does not promise.
    const std::string symbol(entry.empty() ? platform::kPDEFactoryEntry : entry);
    void *address = dlsym(loaded->handle_, symbol.c_str());
    if (address == nullptr) {
        error = module.string() + ": no entry point " + symbol;
        return nullptr;
    }
    platform::PDEPlugIn *factory = nullptr;
    try {
        factory = reinterpret_cast<platform::PDEFactoryFunction>(address)();
    } catch (...) {
        factory = nullptr; // a module must not throw; treat it as a failed entry
    }
    if (factory == nullptr) {
        error = module.string() + ": " + symbol + " made no factory";
        return nullptr;
    }
    loaded->factory_.reset(factory);
    return loaded;
}

PlugInModule::~PlugInModule() {
    // Members are destroyed only after this body, so without the explicit reset the factory's
    // destructor would run after dlclose had released its code.
    factory_.reset();
    if (handle_)
        dlclose(handle_);
}

PrintDialog::~PrintDialog() {
    panels_.clear();
    modules_.clear();
}

bool PrintDialog::addPlugIn(const std::filesystem::path &module, std::string_view entry,
                            platform::Bundle *bundle, std::string &error) {
    // The module joins modules_ only once its factory has accepted the bundle; on a refusal or
    // exception it is unloaded on return.
    auto loaded = PlugInModule::load(module, entry, error);
    if (!loaded)
        return false;
    try {
        if (!loaded->factory().initWithBundle(bundle)) {
            error = module.string() + ": initWithBundle refused";
            return false;
        }
    } catch (...) {
        error = module.string() + ": initWithBundle failed";
        return false;
    }
    modules_.push_back(std::move(loaded));
    return true;
}

// Panes are appended, so a second call adds more to those already held. The result counts just
// this call's panes, without null entries.
std::size_t PrintDialog::offerPanels() {
    std::size_t offered = 0;
    for (auto &module : modules_) {
        std::optional<platform::PDEPanelList> list;
        try {
            list = module->factory().PDEPanelsForType(platform::kPDEPrintDialogType, host_.get());
        } catch (...) {
            continue; // a module that throws offers nothing
        }
        if (!list)
            continue;
        for (auto &panel : *list)
            if (panel) {
                panels_.push_back(std::move(panel));
                ++offered;
            }
    }
    return offered;
}

} // namespace qz::host
