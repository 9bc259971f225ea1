// Text controls: the text field (TextEditCtrl) whose typing is limited by its filter data and
// its maximum device length, the label (StaticTextEditControl), and the fields bound to a PPD
// option whose custom value they set through the host ("Custom." followed by the text).
#pragma once

#include "base_control.h"
#include "text_edit_formatter.h"

#include <constraints.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qz::controlkit {

class GroupBoxControl;

class TextEditCtrl : public BaseControl {
  public:
    void CreateControl(ui::Widget *control, const TextIniData *ini,
                       const ConstraintInfo *constraints, const AccessInfo *access,
                       const char *preferenceUser, const TextEditFilterData *filter);

    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    virtual bool InitializeCtrlFormat();
    bool ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;

    DataBlock *GetValueFromUI() override;
    bool SetValueFromUIToControl() override;
    bool SetControlValueToUI() override;
    // `value` is UTF-8 text (NUL-terminated or `size` bytes).
    bool SetExternalValueToUI(const void *value, std::uint32_t size) override;
    bool SetControlValueToDefault() override;
    [[nodiscard]] const void *GetDefaultDataBlk() override;
    [[nodiscard]] std::uint32_t GetDefaultDataSize() override;
    [[nodiscard]] const void *GetIniDataBlk() override;
    [[nodiscard]] std::uint32_t GetIniDataSize() override;

    bool ConvertToTickectData(TextBuffer &out) override;
    bool ConvertToPreferenceString(TextBuffer &out) override;
    bool ConvertFromPreferenceString(std::string_view text) override;
    [[nodiscard]] static int GetStringLength(const char *text);

    bool InvalidateData() override;
    bool InvalidateDataAndReturnError() override;
    bool PreInvalidateData() override { return true; }
    // The filter's message as a modal alert; the field gets the focus back.
    virtual void ShowErrMsg();
    virtual bool CorrectCtrlUI();
    virtual int OnRawKeyUp(const void *) { return 0; }
    [[nodiscard]] virtual const char *GetCorrectedData() { return nullptr; }
    [[nodiscard]] char *GetUIData() { return uiText_; }

    [[nodiscard]] const TextIniData *GetTextIniData() const { return ini_; }
    [[nodiscard]] const TextEditFilterData *GetFilterData() const { return filter_; }

  protected:
    [[nodiscard]] ui::TextField *Field() const;
    // Length range and characters of the UI text; empty passes.
    [[nodiscard]] bool UITextPasses() const;
    void ShowText(std::string_view text);
    // Shows the stored text (valid UTF-8 only) and notes its length.
    bool ShowStoredText();

    const TextIniData *ini_ = nullptr;
    const TextEditFilterData *filter_ = nullptr;
    char uiText_[256] = {};
};

class StaticTextEditControl : public BaseControl {
  public:
    void CreateControl(ui::Widget *control, const TextIniData *ini,
                       const ConstraintInfo *constraints, const AccessInfo *access,
                       const char *preferenceUser, const TextEditFilterData *filter,
                       const char *summaryTextKey);

    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool InitializeTitle(const platform::Bundle *bundle);
    void Enable() override;
    void Disable() override;
    void ResetStatus() override;
    void PPDCtrlShow() override {}
    void PPDCtrlHide() override {}
    bool SetExternalValueToUI(const void *value, std::uint32_t size) override;

  private:
    [[nodiscard]] ui::Label *LabelUI() const;
    void ApplyColor();

    const TextIniData *ini_ = nullptr;
    const TextEditFilterData *filter_ = nullptr;
    std::optional<std::string> summaryTextKey_;
};

class KPPDTEXTEDITCTRL : public TextEditCtrl {
  public:
    // `keyword` is not copied: it must outlive the control (static tables). The default text
    // is the PPD's default choice once the PPD was read (kept by the control, the static ini
    // record stays untouched).
    void CreateControl(ui::Widget *control, const char *keyword, const TextIniData *ini,
                       const ConstraintInfo *constraints, const AccessInfo *access,
                       const char *preferenceUser, const TextEditFilterData *filter);

    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    virtual bool ToValidate();
    bool InvalidateData() override;
    bool SetControlValueToUI() override;
    bool SetExternalValueToUI(const void *value, std::uint32_t size) override;
    DataBlock *GetValueFromUI() override;
    bool SetValueFromUIToControl() override;
    virtual bool RestorePPD(ppd_file_t *ppd);
    virtual bool PPDMarkOptionByIndex(ppd_file_t *ppd, std::string_view text);
    bool GetValueToPreset() override;
    bool SetValueToPreference() override;
    bool SetControlValueToDefault() override;
    [[nodiscard]] const void *GetDefaultDataBlk() override;
    [[nodiscard]] std::uint32_t GetDefaultDataSize() override;

    [[nodiscard]] const std::string &GetLastCustomText() const { return lastCustom_; }
    [[nodiscard]] std::vector<ChoiceEntry> &GetChoiceList() { return choices_; }

  protected:
    bool FillFromPPD(ppd_file_t *ppd, bool showDefault);

    const char *keyword_ = nullptr;
    bool ppdDefault_ = false;
    std::string title_;
    std::vector<ChoiceEntry> choices_;
    std::string lastCustom_;
    FixedText<255> defaultText_;
};

class KPPDTEXTEDITCONTROLEXT : public KPPDTEXTEDITCTRL {
  public:
    struct Frame {
        double x = 0, y = 0, width = 0, height = 0;
    };

    void CreateControl(ui::Widget *control, const char *keyword, const TextIniData *ini,
                       const ConstraintInfo *constraints, const AccessInfo *access,
                       const char *preferenceUser, const TextEditFilterData *filter,
                       double totalWidth, double titleWidth, BaseControl *title, int index,
                       int group, ui::View *box, const ControlPositionData *position, int uiTag);

    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    int UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) override;
    bool SetControlValueToDefault() override;
    void ResetStatus() override;

    [[nodiscard]] const Frame &GetFrame() const { return frame_; }

  private:
    Frame frame_;
    BaseControl *title_ = nullptr;
    int index_ = 0;
    int uiTag_ = 0;
    FixedText<255> keywordCopy_;
    ui::View *box_ = nullptr;
    const ControlPositionData *position_ = nullptr;
};

} // namespace qz::controlkit
