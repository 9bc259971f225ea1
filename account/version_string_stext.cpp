/*
 * Builds the label text from the bundle's CFBundleVersion and keeps the control out of sight. The
 * constructor creates the control, InitializeCtrl sets its text and hides it, and ResetStatus
 * hides it again after resetting the counts.
 */
#include "version_string_stext.h"

#include <bundle.h>
#include <ui_toolkit.h>

namespace qz::account {

VersionStringSText::VersionStringSText(ui::Widget *control, bool cdfSupported)
    : cdfSupported_(cdfSupported) {
    CreateControl(control);
}

std::string VersionStringSText::VersionText(std::string_view bundleVersion, bool cdfSupported) {
    static constexpr std::string_view kBuild = " Build ";
    std::string text = "Ver.";
    for (std::size_t pos = 0; pos < bundleVersion.size();) {
        // Tried at every position, so each occurrence is replaced: "3.1 Build 7" gives
        // "Ver.3.1.7", or "Ver.3.1.7." when cdfSupported is false.
        if (bundleVersion.substr(pos).starts_with(kBuild)) {
            text += '.';
            pos += kBuild.size();
        } else {
            text += bundleVersion[pos++];
        }
    }
    if (!cdfSupported)
        text += '.';
    return text;
}

bool VersionStringSText::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    (void)BaseControl::InitializeCtrl(bundle, ppd);
    if (ui::Label *label = ui::widget_cast<ui::Label>(GetControlPtr())) {
        // With no bundle or no such key the version is empty and only the fixed parts remain.
        const std::string version =
            bundle ? bundle->infoString("CFBundleVersion").value_or("") : std::string();
        label->setText(VersionText(version, cdfSupported_));
    }
    if (GetControlPtr() != nullptr)
        GetControlPtr()->setHidden(true);
    return true;
}

void VersionStringSText::ResetStatus() {
    ResetCounts();
    if (GetControlPtr() != nullptr)
        GetControlPtr()->setHidden(true);
}

} // namespace qz::account
