/*
 * Gives a group box its localized title in two steps: CreateControl stores box and key, and
 * InitializeTitle then looks the text up.
 */
#include "group_box_control.h"

#include <bundle.h>
#include <ui_toolkit.h>

namespace qz::controlkit {

// Only the pointers are stored, so the key text must stay valid until InitializeTitle has run.
void GroupBoxControl::CreateControl(ui::GroupBox *box, const char *titleKey) {
    box_ = box;
    titleKey_ = titleKey;
}

bool GroupBoxControl::InitializeTitle(const platform::Bundle *bundle) {
    if (titleKey_ == nullptr || box_ == nullptr)
        return false;
    box_->setTitle(bundle ? bundle->localizedString(titleKey_)
                          : std::string(platform::kNoTranslation));
    return true;
}

} // namespace qz::controlkit
