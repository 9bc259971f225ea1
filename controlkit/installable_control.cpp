/*
 * Turns the marked choice of one PPD option into a list of disabled controls, using the first
 * matching table row.
 */
#include "installable_control.h"

#include <cstring>

namespace qz::controlkit {

InstallableControl::InstallableControl(const char *keyword, const InstallableConstraintInfo *info)
    : keyword_(keyword), info_(info) {
    CreateControl(nullptr);
}

int InstallableControl::ConstrainPanelControlFromPPD(ppd_file_t *ppd) {
    if (ppd == nullptr || keyword_ == nullptr || info_ == nullptr)
        return 0;
    const ppd_choice_t *marked = ppdFindMarkedChoice(ppd, keyword_);
    if (marked == nullptr)
        return 0;
    for (const InstallableOptionRow &row : info_->rows) {
        // A null choice ends the table, even if rows follow it.
        if (row.choice == nullptr)
            break;
        // The match is by prefix: a row "No" also accepts "None", so longer choices belong ahead
        // of their prefixes.
        if (std::strncmp(row.choice, marked->choice, std::strlen(row.choice)) == 0) {
            DisableControlConstrains(row.disable);
            return kInstallableRowMatched;
        }
    }
    return 0;
}

} // namespace qz::controlkit
