// Check boxes: CheckBox, driven by its ini data; PPDCheckBox, bound to a boolean PPD option
// ("True"/"False") whose changes the host may refuse; PPDCheckBoxExt, the same made at run
// time inside a group box. The value is 0 (off) or 1 (on); update lists always use entry 0.
#pragma once

#include "number_control.h"
#include "ppd_option_binding.h"

#include <constraints.h>

#include <optional>
#include <string>
#include <vector>

namespace qz::platform::ui {
class GroupBox;
}

namespace qz::controlkit {

namespace ui = platform::ui;

class CheckBox : public ToggleControl<CheckBoxIniData> {
  public:
    using ToggleControl::ToggleControl;

    bool SetControlValueToUI() override;
    // Shown only while the check box is enabled; false otherwise.
    bool SetExternalValueToUI(const void *value, std::uint32_t size) override;
    bool SimulationUIEventHandler() override;

  protected:
    void ApplyTitle(const platform::Bundle *bundle) override;
};

class PPDCheckBox : public CheckBox, public PPDOptionBinding {
  public:
    // `keyword` is not copied: it must outlive the control (static tables).
    PPDCheckBox(ui::Widget *control, const char *keyword, const CheckBoxIniData *ini,
                const ConstraintInfo *constraints, const AccessInfo *access,
                std::string_view preferenceUser);

    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    // Asks the host first; a refusal puts the previous state back before any list applies.
    bool UIEventHandler() override;
    virtual bool SetPPD(ppd_file_t *ppd);
    virtual bool RestorePPD(ppd_file_t *ppd);
    bool GetValueToPreset() override;
    bool SetControlValueToUI() override;
    int Open() override;
    int UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) override;
    int GetSummaryText(SummaryDictionary *dictionary, SummaryOrder *order) override;
    [[nodiscard]] bool ToGetSummaryText() const;
    using BaseControl::SetValueToTicket;
    bool SetValueToTicket(platform::PrintSettings *settings, bool locked) override;
    bool BaseSetValueToTicket(platform::PrintSettings *settings, bool locked);

    // Position in the option's choices that a value stands for: with "False" first, value 0
    // is position 0; otherwise value 0 is position 1.
    [[nodiscard]] int ChoicePositionForValue(int value) const;

  protected:
    bool FillChoiceList(ppd_file_t *ppd);
    bool SummaryEntry(SummaryDictionary *dictionary, SummaryOrder *order);
};

class PPDCheckBoxExt : public PPDCheckBox {
  public:
    static constexpr double kRowHeight = 25;

    // Frame x = position value 0, the given width, height 25; y placed at initialisation as
    // for the run-time pop-up.
    PPDCheckBoxExt(ui::Widget *control, const char *keyword, const CheckBoxIniData *ini,
                   const ConstraintInfo *constraints, const AccessInfo *access,
                   std::string_view preferenceUser, double width, int indexInPanel, int group,
                   ui::GroupBox *box, const ControlPositionData *position);

    // Creates the check box in the group box, titled with the option's title; false.
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    [[nodiscard]] int GetControlPosition() const;
    bool SetControlValueToDefault() override { return SetNumberToDefault(defaultValue_); }
    void ResetStatus() override { ResetCountsAndEnable(); }
    // Enabled by the flags of the entries in order: the last entry decides.
    int UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) override;
    int GetSummaryText(SummaryDictionary *dictionary, SummaryOrder *order) override;
    [[nodiscard]] std::int32_t GetOwnDefaultValue() const { return defaultValue_; }

  private:
    double x_ = 0, y_ = 0, width_ = 0;
    int indexInPanel_ = 0;
    std::int32_t defaultValue_ = 0;
    ui::GroupBox *box_ = nullptr;
    const ControlPositionData *position_ = nullptr;
};

} // namespace qz::controlkit
