// InstallableControl (Account plug-in only): a control without a visible element that
// disables other controls according to an installable PPD option (for example no hard disk
// fitted), from its installable-option table.
#pragma once

#include "base_control.h"

namespace qz::controlkit {

// What ConstrainPanelControlFromPPD answers when a row of the table matched.
inline constexpr int kInstallableRowMatched = 1000;

class InstallableControl : public BaseControl {
  public:
    // `keyword` is not copied: it must outlive the control (static tables).
    InstallableControl(const char *keyword, const InstallableConstraintInfo *info);

    // Disables the list of the first row whose choice begins the marked choice: 1000; 0
    // when no choice is marked or no row matches.
    int ConstrainPanelControlFromPPD(ppd_file_t *ppd) override;

    [[nodiscard]] const char *GetPPDKeyword() const { return keyword_; }

  private:
    const char *keyword_ = nullptr;
    const InstallableConstraintInfo *info_ = nullptr;
};

} // namespace qz::controlkit
