// GroupBoxControl: titles a group box from a localized key.
#pragma once

#include <string>
#include <string_view>

namespace qz::platform {
class Bundle;
}
namespace qz::platform::ui {
class GroupBox;
}

namespace qz::controlkit {

namespace ui = platform::ui;

class GroupBoxControl {
  public:
    GroupBoxControl() = default;
    void CreateControl(ui::GroupBox *box, const char *titleKey);
    // Sets the box title to the key's localized text ("no translation" when missing); false
    // without box or key.
    bool InitializeTitle(const platform::Bundle *bundle);
    [[nodiscard]] ui::GroupBox *GetBox() const { return box_; }

  private:
    ui::GroupBox *box_ = nullptr;
    const char *titleKey_ = nullptr;
};

} // namespace qz::controlkit
