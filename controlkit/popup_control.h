// Pop-up lists: PopupControl, driven by its ini data (item title keys, default, initial
// value); PPDPopupControl, bound to a PPD option whose choices, default, title and conflicts
// come from the PPD and whose changes the host may refuse; PPDPopupControlExt, the same made
// at run time inside a group box for an option the pane takes from the PPD.
// The value is the 1-based index of the selected item, 0 when nothing is selected.
#pragma once

#include "number_control.h"
#include "ppd_option_binding.h"

#include <constraints.h>

#include <optional>
#include <string>
#include <vector>

namespace qz::platform::ui {
class PopUpButton;
class GroupBox;
} // namespace qz::platform::ui

namespace qz::controlkit {

namespace ui = platform::ui;

class PPDStaticTextCtrlExt;

class PopupControl : public NumberControl<PopupIniData> {
  public:
    // Keeps the records (a private copy of the ini data) and turns off the automatic enabling
    // of the pop-up's items.
    PopupControl(ui::Widget *control, const PopupIniData *ini, const ConstraintInfo *constraints,
                 const AccessInfo *access, std::string_view preferenceUser);

    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    virtual bool InitializeMenu(const platform::Bundle *bundle, ppd_file_t *ppd);
    DataBlock *GetValueFromUI() override;
    bool SetControlValueToUI() override;
    bool SetExternalValueToUI(const void *value, std::uint32_t size) override;
    int GetCurrentControlArrayNumber() override;
    int DoControlUpdateConstrain() override;
    int DoControlHideConstrain() override;
    int DoControlConstrain() override;
    // The action of list controls: UIEventHandler, then GetValueFromUI.
    void RequestPopupList(ui::Widget &sender);
    int DoBaseControlUpdateConstrain() { return BaseControl::DoControlUpdateConstrain(); }
    // True when the panel's constraint table has an entry under `key` naming exactly this
    // option and choice.
    [[nodiscard]] bool isChoiceConflicted(std::string_view key, std::string_view option,
                                          std::string_view choice, ppd_file_t *ppd);

  protected:
    [[nodiscard]] ui::PopUpButton *PopUp() const;
    // 1-based selection shown by the pop-up (0 when nothing is selected).
    [[nodiscard]] int ShownValue() const;
};

class PPDPopupControl : public PopupControl, public PPDOptionBinding {
  public:
    // `keyword` is not copied: it must outlive the control (static tables). `titleID` names
    // the control that shows the option's title, or none.
    PPDPopupControl(ui::Widget *control, const char *keyword, const PopupIniData *ini,
                    const ConstraintInfo *constraints, const AccessInfo *access,
                    std::string_view preferenceUser, const ControlID *titleID);

    bool InitializeMenu(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    virtual void ReInitializeMenu(const platform::Bundle *bundle);
    bool ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    void SetTitleWithCFStringEx(std::string_view title);
    void HideTitleCtrl();
    int UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) override;
    bool UIEventHandler() override;
    virtual bool SetPPD(ppd_file_t *ppd);
    virtual bool RestorePPD(ppd_file_t *ppd);
    bool PPDMarkOptionByIndex(ppd_file_t *ppd, int index);
    bool GetValueToPreset() override;
    void ConvertFromPresetIndex(int index);
    bool SetControlValueToUI() override;
    bool SetDefaultValueToUI() override;
    int Open() override;
    bool GetDefaultValueFromPPD(const char *defaultChoice, std::int32_t &value) const;
    [[nodiscard]] const char *GetUISelectStr();
    [[nodiscard]] int GetIndexByControl(int index) const { return index; }
    [[nodiscard]] int GetSFStringArrayIndex(std::string_view keyword) const;
    [[nodiscard]] int GetIndexByStr(std::string_view keyword) const;
    int GetSummaryText(SummaryDictionary *dictionary, SummaryOrder *order) override;
    [[nodiscard]] bool ToGetSummaryText() const;
    using BaseControl::SetValueToTicket;
    // PPD options reach the job through the host's marking: nothing is written.
    bool SetValueToTicket(platform::PrintSettings *settings, bool locked) override;
    bool BaseSetValueToTicket(platform::PrintSettings *settings, bool locked);

  protected:
    // Fills the choice list from the PPD and the panel's table; false without either.
    bool FillChoiceList(ppd_file_t *ppd);

    const ControlID *titleID_ = nullptr;
};

class PPDPopupControlExt : public PPDPopupControl {
  public:
    // Frame: x = title width + position value 0, width = total - title width, height 25; y is
    // placed at initialisation from the index in the panel (GetControlPosition).
    PPDPopupControlExt(ui::Widget *control, const char *keyword, const PopupIniData *ini,
                       const ConstraintInfo *constraints, const AccessInfo *access,
                       std::string_view preferenceUser, double totalWidth, double titleWidth,
                       PPDStaticTextCtrlExt *titleControl, int indexInPanel, int group,
                       ui::GroupBox *box, const ControlPositionData *position);

    static constexpr double kRowHeight = 25;

    // Creates the pop-up in the group box; answers false, as the run-time rows always do.
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    // y = position value 2 + (position value 1 + height) * (position value 3 - index).
    [[nodiscard]] int GetControlPosition() const;
    bool SetControlValueToDefault() override { return SetNumberToDefault(defaultValue_); }
    void ResetStatus() override { ResetCountsAndEnable(); }
    [[nodiscard]] std::int32_t GetOwnDefaultValue() const { return defaultValue_; }
    [[nodiscard]] PPDStaticTextCtrlExt *GetTitleControl() const { return titleControl_; }

  private:
    double x_ = 0, y_ = 0, width_ = 0, height_ = kRowHeight;
    PPDStaticTextCtrlExt *titleControl_ = nullptr;
    int indexInPanel_ = 0;
    std::int32_t defaultValue_ = 0;
    ui::GroupBox *box_ = nullptr;
    const ControlPositionData *position_ = nullptr;
};

// Text cut to at most `limit` bytes without splitting a UTF-8 sequence.
[[nodiscard]] std::string_view CutUTF8(std::string_view text, std::size_t limit);

} // namespace qz::controlkit
