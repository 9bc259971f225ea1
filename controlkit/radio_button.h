// Radio buttons and their groups. The toolkit does not group radio buttons: a RadioGroup
// knows its members and which is current, and each button's update lists name the other
// buttons, whose Update switches them off so that their off-state lists apply.
#pragma once

#include "number_control.h"

#include <optional>
#include <vector>

namespace qz::controlkit {

namespace ui = platform::ui;

class RadioGroup;

// System version from which radio buttons switch off on Update even while already off.
inline constexpr std::int32_t kRadioAlwaysUpdateVersion = 0x1080;

class RadioButton : public ToggleControl<RadioIniData> {
  public:
    using ToggleControl::ToggleControl;

    void SetCtrlGrp(RadioGroup *group) { group_ = group; }
    [[nodiscard]] RadioGroup *GetCtrlGrp() const { return group_; }
    void SetGrpcurRadio();
    [[nodiscard]] int GetRadioIndex() const;
    [[nodiscard]] RadioButton *GetAnotherRadioCtrlFromGroup() const;

    bool SetControlValueToUI() override;
    // Shows the value (making the button current when on); answers whether it is enabled.
    bool SetExternalValueToUI(const void *value, std::uint32_t size) override;
    // The number preset, then shown at once.
    bool GetValueToPreset() override;

    bool UIEventHandler() override;
    bool SimulationUIEventHandler() override;
    // Switches the button off when it is not the group's current one (before system version
    // 0x1080 only while it is on) and lets its off-state lists apply.
    int Update() override;

    // The localized summary title.
    [[nodiscard]] const std::string &GetSummaryTitle() const { return summaryTitle_; }

  private:
    void ApplyTitle(const platform::Bundle *bundle) override;

    RadioGroup *group_ = nullptr;
    std::string summaryTitle_;
};

class RadioGroup : public BaseControl {
  public:
    RadioGroup();
    ~RadioGroup() override;

    // Appends the button, joins it to this group and returns its position.
    int RunTimeAddNewControl(RadioButton *button);
    // Every member reads its state; none.
    DataBlock *GetValueFromUI() override;
    [[nodiscard]] int GetcurRadio() const { return current_; }
    // Positions outside 0 to count - 1 are ignored.
    void SetcurRadio(int position);
    [[nodiscard]] int GetMemberCount() const { return count_; }
    [[nodiscard]] RadioButton *GetMember(int position) const;

  private:
    std::vector<RadioButton *> members_;
    int count_ = 0;
    int current_ = -1;
};

} // namespace qz::controlkit
