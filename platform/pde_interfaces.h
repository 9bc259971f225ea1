// The print dialog's plug-in protocol: what the host asks of a plug-in's factory and panes, and
// the callback object through which panes reach the job. A plug-in module exports one C entry
// point (QZ_PDE_ENTRY) that makes its factory; everything else in it stays hidden.
#pragma once

#include "platform_export.h"
#include "print_session.h"
#include "print_settings.h"

#include <cups/ppd.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {

class Bundle;
namespace ui {
class View;
}

// The only pane type for which plug-ins offer panes.
inline constexpr std::string_view kPDEPrintDialogType = "BDB091F4-E57F-11D3-B5CC-0050E4603277";
// Key of the summary dictionary that lists the titles in display order.
inline constexpr std::string_view kSummaryDisplayOrderKey = "Summary Display Order";
// Name of the C entry point a module exports unless its bundle names another.
inline constexpr std::string_view kPDEFactoryEntry = "QZCreatePDEPlugIn";

// Title to value text, plus the titles in display order (the "Summary Display Order" entry).
struct PDESummaryInfo {
    std::map<std::string, std::string, std::less<>> values;
    std::vector<std::string> displayOrder;
};

// Host side, handed to the factory and kept by the panes; the host owns everything it returns.
class QZ_PLATFORM_API PDEPlugInCallback {
  public:
    virtual ~PDEPlugInCallback();
    [[nodiscard]] virtual PrintSession *printSession() = 0;
    [[nodiscard]] virtual PrintSettings *printSettings() = 0;
    [[nodiscard]] virtual ppd_file_t *ppdFile() = 0; // nullptr without a PPD
    [[nodiscard]] virtual PageFormat *pageFormat() = 0;
    // Asks the host to mark the choice ("Custom." + value for a custom value); true when it
    // accepted and marked it.
    [[nodiscard]] virtual bool willChangePPDOptionKeyValue(std::string_view keyword,
                                                           std::string_view choice) = 0;
};

class QZ_PLATFORM_API PDEPanel {
  public:
    virtual ~PDEPanel();
    [[nodiscard]] virtual ui::View *panelView() = 0;
    [[nodiscard]] virtual std::string panelName() = 0;
    [[nodiscard]] virtual std::string panelKind() = 0;
    [[nodiscard]] virtual std::vector<std::string> supportedPPDOptionKeys() = 0;
    virtual void willShow() = 0;
    [[nodiscard]] virtual bool shouldHide() = 0;
    [[nodiscard]] virtual bool saveValuesAndReturnError() = 0;
    [[nodiscard]] virtual bool restoreValuesAndReturnError() = 0;
    [[nodiscard]] virtual std::optional<PDESummaryInfo> summaryInfo() = 0;
    [[nodiscard]] virtual bool shouldPrint() = 0;
    [[nodiscard]] virtual bool shouldShowHelp() = 0;
    virtual void PPDOptionKeyValueDidChange(std::string_view keyword, std::string_view choice) = 0;
};

using PDEPanelList = std::vector<std::unique_ptr<PDEPanel>>;

class QZ_PLATFORM_API PDEPlugIn {
  public:
    virtual ~PDEPlugIn();
    // Keeps the first bundle it is given; true.
    virtual bool initWithBundle(Bundle *bundle) = 0;
    // The panes for `type`, or nullopt (not an empty list) when this plug-in offers none.
    [[nodiscard]] virtual std::optional<PDEPanelList>
    PDEPanelsForType(std::string_view type, PDEPlugInCallback *callback) = 0;
};

// Signature of the entry point: a new factory owned by the caller, or nullptr. It must not
// throw.
using PDEFactoryFunction = PDEPlugIn *(*)();

} // namespace qz::platform

// Declares a module's entry point with default visibility and C linkage.
#define QZ_PDE_ENTRY extern "C" __attribute__((visibility("default")))
