/*
 * Serves two-state controls independently of their ini type: it finds the toggle button behind a
 * control and switches the disable and hide lists when the state changes.
 */
#include "number_control.h"

#include <ui_toolkit.h>

namespace qz::controlkit {

int ToggleDoControlConstrain(BaseControl &control, int shown, int old) {
    const ConstraintInfo *info = control.GetConstraintInfo();
    if (shown == old || info == nullptr)
        return 1;
    // Going from 0 to 1 disables list 1 before enabling list 0, so a control named in both is
    // claimed again before it is released.
    control.DisableControlConstrains(BaseControl::ListAt(info->disableLists, shown));
    if (old >= 0)
        control.EnableControlConstrains(BaseControl::ListAt(info->disableLists, old));
    return 1;
}

int ToggleDoControlHideConstrain(BaseControl &control, int shown, int old) {
    const ConstraintInfo *info = control.GetConstraintInfo();
    if (shown == old || info == nullptr)
        return 1;
    control.HideControlConstrains(BaseControl::ListAt(info->hideLists, shown));
    // A negative old value stands for no earlier state, so there is no list to release.
    if (old >= 0)
        control.ShowControlConstrains(BaseControl::ListAt(info->hideLists, old));
    return 1;
}

ui::ToggleButton *ToggleButtonOf(const BaseControl &control) {
    return ui::widget_cast<ui::ToggleButton>(control.GetControlPtr());
}

int ToggleStateOf(const BaseControl &control) {
    const ui::ToggleButton *button = ToggleButtonOf(control);
    return button ? button->state() : 0;
}

} // namespace qz::controlkit
