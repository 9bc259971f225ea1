// What a control asks of the panel that holds it: other controls by tag (for the constraint
// lists), the job context the dialog gave the panel, and the conflict refresh after a PPD
// change. BasePrintPanel implements it; tests use a small panel of their own.
#pragma once

#include "control_records.h"

#include <cups/ppd.h>

#include <string_view>

class ConstraintTable;

namespace qz::platform {
class PrintSettings;
class PDEPlugInCallback;
} // namespace qz::platform

namespace qz::controlkit {

class BaseControl;

class PanelInterface {
  public:
    virtual ~PanelInterface() = default;

    // The control whose UI control has the tag: the panel's own controls first, then its
    // installable controls, then its child sheets in order; none when no control has it.
    [[nodiscard]] virtual BaseControl *GetPanelControl(ControlID id) = 0;

    // The context the dialog handed over; each may be none.
    [[nodiscard]] virtual platform::PrintSettings *GetCurrentPMPrintSettings() = 0;
    [[nodiscard]] virtual ppd_file_t *GetCurrentPPD() = 0;
    [[nodiscard]] virtual platform::PDEPlugInCallback *GetCurrentPDECallbackObj() = 0;
    [[nodiscard]] virtual const ConstraintTable *Getxppd() = 0;
    // Identifier of the current printer (per-printer preference keys begin with it).
    [[nodiscard]] virtual std::string_view GetCurrentPrinterString() = 0;

    // Asks every control to refresh its conflict marks from the PPD; status 0.
    virtual int UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) = 0;
};

} // namespace qz::controlkit
