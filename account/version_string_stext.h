// VersionStringSText: the panes' version label, "Ver." and the bundle version; it is kept
// hidden (the version is there for support, not for the user).
#pragma once

#include <base_control.h>

#include <string>
#include <string_view>

namespace qz::account {

namespace ui = platform::ui;

class VersionStringSText : public controlkit::BaseControl {
  public:
    // `cdfSupported` false appends a "." to the text.
    VersionStringSText(ui::Widget *control, bool cdfSupported);
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    // Stays hidden whatever the pane resets.
    void ResetStatus() override;

    // "Ver." and the bundle version with " Build " as ".".
    [[nodiscard]] static std::string VersionText(std::string_view bundleVersion, bool cdfSupported);

  private:
    bool cdfSupported_;
};

} // namespace qz::account
