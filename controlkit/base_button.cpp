/*
 * Stores an optional title key and, at both initialization and reinitialization, sets the widget's
 * title to the bundle's text for that key, so CreateControl has to run first.
 */
#include "base_button.h"

#include <ui_toolkit.h>

namespace qz::controlkit {

void BaseButton::CreateControl(ui::Widget *control) {
    BaseControl::CreateControl(control);
    titleKey_.reset();
}

void BaseButton::CreateControl(ui::Widget *control, const char *titleKey) {
    // The key is assigned after this call because the one-argument form resets it.
    CreateControl(control);
    if (titleKey != nullptr)
        titleKey_ = titleKey;
}

bool BaseButton::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    BaseControl::InitializeCtrl(bundle, ppd);
    return InitializeTitle(bundle);
}

bool BaseButton::ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    BaseControl::ReInitializeCtrl(bundle, ppd);
    return InitializeTitle(bundle);
}

bool BaseButton::InitializeTitle(const platform::Bundle *bundle) {
    if (!titleKey_)
        return false;
    if (auto *button = ui::widget_cast<ui::Button>(GetControlPtr()))
        button->setTitle(LocalizedString(bundle, *titleKey_));
    return true;
}

} // namespace qz::controlkit
