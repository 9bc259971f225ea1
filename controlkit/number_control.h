// What the choice controls share: NumberControl, a control whose value is a number in 4-byte
// blocks (pop-up lists, check boxes, radio buttons), with its "%d" ticket and preference text,
// its preset read from the ticket key and the default and initial values of its ini data (a
// private copy of the record); ToggleControl, a number control shown by a check box or radio
// button, whose constraint steps compare the shown state (0 or 1) with the old one.
#pragma once

#include "base_control.h"

#include <optional>
#include <string_view>

namespace qz::platform::ui {
class ToggleButton;
}

namespace qz::controlkit {

namespace ui = platform::ui;

// Constraint steps of two-state controls (check boxes, radio buttons): when the shown state
// differs from the old one, the lists of the shown state apply first (disable, hide), then
// those of the old state are released (enable, show) when it is 0 or more.
int ToggleDoControlConstrain(BaseControl &control, int shown, int old);
int ToggleDoControlHideConstrain(BaseControl &control, int shown, int old);

// The toggle button a two-state control shows, or none; its state, 0 without a button.
[[nodiscard]] ui::ToggleButton *ToggleButtonOf(const BaseControl &control);
[[nodiscard]] int ToggleStateOf(const BaseControl &control);

template <class IniData> class NumberControl : public BaseControl {
  public:
    DataBlock *GetValueFromControl() override { return GetControlBlkPtr(); }
    // The UI number into the data block. The base copy of the block bytes would copy nothing
    // once the data size has become 0 (a control without ini data after its default was set).
    bool SetValueFromUIToControl() override { return CopyUINumberToData(); }
    bool ConvertToTickectData(TextBuffer &out) override { return NumberToText(out); }
    bool ConvertToPreferenceString(TextBuffer &out) override { return NumberToText(out); }
    bool ConvertFromPreferenceString(std::string_view text) override {
        return NumberFromText(text);
    }
    // The integer under the ticket key in the panel's print settings becomes the value.
    bool GetValueToPreset() override { return ReadPresetNumber(); }
    const void *GetDefaultDataBlk() override { return ini_ ? &ini_->defaultValue : nullptr; }
    std::uint32_t GetDefaultDataSize() override { return ini_ ? kNumberBlockSize : 0; }
    const void *GetIniDataBlk() override { return ini_ ? &ini_->initialValue : nullptr; }
    std::uint32_t GetIniDataSize() override { return ini_ ? kNumberBlockSize : 0; }

    [[nodiscard]] const IniData *GetIniData() const { return ini_ ? &*ini_ : nullptr; }

  protected:
    // `value` as the data, size 4: run-time rows keep the default the PPD gave them.
    bool SetNumberToDefault(std::int32_t value) {
        if (this->GetControlBlkPtr() != nullptr)
            this->GetControlBlkPtr()->setNumber(value);
        this->setDataBlkSize(kNumberBlockSize);
        return true;
    }
    // The base construction with the records; the ini data is copied.
    NumberControl(ui::Widget *control, const IniData *ini, const ConstraintInfo *constraints,
                  const AccessInfo *access, std::string_view preferenceUser) {
        CreateControl(control);
        SetRecords(constraints, access, preferenceUser);
        if (ini != nullptr)
            ini_ = *ini;
    }

    std::optional<IniData> ini_;
};

template <class IniData> class ToggleControl : public NumberControl<IniData> {
  public:
    // Data size 4 from the start. Check boxes and radio buttons take this constructor as theirs.
    ToggleControl(ui::Widget *control, const IniData *ini, const ConstraintInfo *constraints,
                  const AccessInfo *access, std::string_view preferenceUser)
        : NumberControl<IniData>(control, ini, constraints, access, preferenceUser) {
        this->setDataBlkSize(kNumberBlockSize);
    }

    // Titles the button, then the 4-byte blocks.
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *) override {
        ApplyTitle(bundle);
        this->AllocateBlocks(kNumberBlockSize);
        return true;
    }
    bool ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *) override {
        ApplyTitle(bundle);
        return true;
    }
    // UI data block = the button's state (0 or 1).
    DataBlock *GetValueFromUI() override {
        DataBlock *block = this->GetValueFromUIDataBlk();
        if (block != nullptr && Button() != nullptr)
            block->setNumber(ShownState());
        return block;
    }
    // Disable (and enable) first, then hide (and show); update lists use entry 0.
    int DoControlConstrain() override {
        return ToggleDoControlConstrain(*this, ShownState(), this->UINumber());
    }
    int DoControlHideConstrain() override {
        return ToggleDoControlHideConstrain(*this, ShownState(), this->UINumber());
    }
    int DoControlUpdateConstrain() override {
        if (ShownState() != this->UINumber())
            BaseControl::DoControlUpdateConstrain();
        return 1;
    }

  protected:
    // The button's title (and the kind's other texts) from the ini data's keys.
    virtual void ApplyTitle(const platform::Bundle *bundle) = 0;
    [[nodiscard]] ui::ToggleButton *Button() const { return ToggleButtonOf(*this); }
    [[nodiscard]] int ShownState() const { return ToggleStateOf(*this); }
};

} // namespace qz::controlkit
