// LittleArray: an integer stepper whose range comes from its ini data; a value outside that
// range is never written to the ticket. Its summary shows the value in tenths ("12.7").
#pragma once

#include "base_control.h"

#include <ui_toolkit.h>

#include <optional>
#include <string>

namespace qz::controlkit {

// Set-up is split in two because no constructor takes the records: the object does nothing useful
// until LittleArrayControl and then InitializeCtrl have run.
class LittleArray : public BaseControl {
  public:
    // `ini` is kept as a pointer and must outlive the control, while `title` is copied. A null
    // title means the control adds no summary entry.
    void LittleArrayControl(ui::Widget *control, const StepperIniData *ini,
                            const ConstraintInfo *constraints, const AccessInfo *access,
                            const char *preferenceUser, const char *title);

    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    // Reapplies the range only; the blocks are not allocated again.
    bool ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    void SetRange(int minimum, int maximum);

    DataBlock *GetValueFromUI() override;
    bool SetControlValueToUI() override;
    // `value` points at a 32-bit number.
    bool SetExternalValueToUI(const void *value, std::uint32_t size) override;
    bool SetValueFromUIToControl() override;
    bool ConvertToTickectData(TextBuffer &out) override;
    bool ConvertToPreferenceString(TextBuffer &out) override;
    bool ConvertFromPreferenceString(std::string_view text) override;
    using BaseControl::SetValueToTicket;
    // Answers false when there is no ini data or no data block, as well as for a number out of
    // range.
    bool SetValueToTicket(platform::PrintSettings *settings, bool locked) override;
    bool GetValueToPreset() override;
    // Null without ini data, although the size below stays 4, so check the pointer before reading.
    [[nodiscard]] const void *GetDefaultDataBlk() override;
    [[nodiscard]] std::uint32_t GetDefaultDataSize() override { return kNumberBlockSize; }
    [[nodiscard]] const void *GetIniDataBlk() override;
    [[nodiscard]] std::uint32_t GetIniDataSize() override { return kNumberBlockSize; }
    bool SetDefaultValueToUI() override;
    [[nodiscard]] virtual bool ToGetSummaryText() { return true; }
    int GetSummaryText(SummaryDictionary *dictionary, SummaryOrder *order) override;

    // Moving the stepper does not change this number; only the ini default and a ticket preset set
    // it.
    [[nodiscard]] std::int32_t GetLastValue() const { return lastValue_; }

  private:
    // Can be null, so callers test it before use.
    [[nodiscard]] ui::Stepper *StepperUI() const;

    const StepperIniData *ini_ = nullptr;
    std::optional<std::string> title_;
    std::int32_t lastValue_ = 0;
};

} // namespace qz::controlkit
