// BaseButton: the push button of the sheets (OK, Cancel, Restore Defaults, Help). The panes'
// button classes act in UIEventHandler; this one only shows its localized title.
#pragma once

#include "base_control.h"

#include <optional>
#include <string>

namespace qz::controlkit {

class BaseButton : public BaseControl {
  public:
    void CreateControl(ui::Widget *control);
    void CreateControl(ui::Widget *control, const char *titleKey);
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool InitializeTitle(const platform::Bundle *bundle);

  private:
    std::optional<std::string> titleKey_;
};

} // namespace qz::controlkit
