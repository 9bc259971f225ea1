/*
 * Runs an integer stepper whose number goes from the widget to the UI block and on to the data
 * block, and back from the data block to the widget. LittleArrayControl attaches widget and
 * records and has to be called before InitializeCtrl, which sets the range and allocates the
 * blocks. The ticket, preference and summary steps work from the data block. lastValue_ is kept
 * apart from the blocks and follows the ini default or a preset.
 */
#include "little_array.h"

#include "utilities.h"

#include <print_settings.h>
#include <ui_toolkit.h>

#include <climits>
#include <cstring>

namespace qz::controlkit {

void LittleArray::LittleArrayControl(ui::Widget *control, const StepperIniData *ini,
                                     const ConstraintInfo *constraints, const AccessInfo *access,
                                     const char *preferenceUser, const char *title) {
    BaseControl::CreateControl(control);
    // A null user becomes empty text here, because a string view must not be built from a null
    // pointer.
    SetRecords(constraints, access, preferenceUser ? preferenceUser : "");
    ini_ = ini;
    setDataBlkSize(kNumberBlockSize);
    if (title != nullptr)
        title_ = title;
    lastValue_ = ini ? ini->defaultValue : 0;
}

ui::Stepper *LittleArray::StepperUI() const {
    return ui::widget_cast<ui::Stepper>(GetControlPtr());
}

void LittleArray::SetRange(int minimum, int maximum) {
    if (ui::Stepper *stepper = StepperUI())
        stepper->setRange(minimum, maximum);
}

bool LittleArray::InitializeCtrl(const platform::Bundle *, ppd_file_t *) {
    if (ini_ != nullptr)
        SetRange(ini_->minimum, ini_->maximum);
    AllocateBlocks(kNumberBlockSize);
    return true;
}

bool LittleArray::ReInitializeCtrl(const platform::Bundle *, ppd_file_t *) {
    if (ini_ != nullptr)
        SetRange(ini_->minimum, ini_->maximum);
    return true;
}

DataBlock *LittleArray::GetValueFromUI() {
    DataBlock *ui = GetValueFromUIDataBlk();
    // Without a stepper the block is returned with the number it already had.
    if (ui != nullptr && StepperUI() != nullptr)
        ui->setNumber(StepperUI()->value());
    return ui;
}

bool LittleArray::SetControlValueToUI() {
    if (StepperUI() != nullptr)
        StepperUI()->setValue(DataNumber());
    return true;
}

bool LittleArray::SetExternalValueToUI(const void *value, std::uint32_t) {
    if (value == nullptr || StepperUI() == nullptr)
        return false;
    std::int32_t number = 0;
    std::memcpy(&number, value, sizeof number);
    StepperUI()->setValue(number);
    return true;
}

bool LittleArray::SetValueFromUIToControl() {
    DataBlock *data = GetControlBlkPtr();
    if (data == nullptr)
        return false;
    // The number comes from the UI block, not from the widget, so a fresh stepper value arrives
    // only after GetValueFromUI.
    data->setNumber(UINumber());
    return true;
}

bool LittleArray::ConvertToTickectData(TextBuffer &out) {
    return NumberToText(out);
}
bool LittleArray::ConvertToPreferenceString(TextBuffer &out) {
    return NumberToText(out);
}
bool LittleArray::ConvertFromPreferenceString(std::string_view text) {
    return NumberFromText(text);
}

bool LittleArray::SetValueToTicket(platform::PrintSettings *settings, bool locked) {
    const std::int32_t value = DataNumber();
    // Both limits are inclusive: with a range of 0 to 100, 100 goes on to the base class and 101
    // is refused. Without ini data there is no range to check, so nothing is written.
    if (ini_ == nullptr || GetControlBlkPtr() == nullptr || value < ini_->minimum ||
        value > ini_->maximum)
        return false;
    return BaseControl::SetValueToTicket(settings, locked);
}

bool LittleArray::GetValueToPreset() {
    DataBlock *data = GetControlBlkPtr();
    const std::optional<std::int32_t> value = ReadTicketNumber();
    // Checked before anything is stored, so a ticket without a number leaves data, stepper and
    // lastValue_ unchanged.
    if (data == nullptr || !value)
        return false;
    data->setNumber(*value);
    if (StepperUI() != nullptr)
        StepperUI()->setValue(*value);
    lastValue_ = *value;
    return true;
}

const void *LittleArray::GetDefaultDataBlk() {
    return ini_ ? &ini_->defaultValue : nullptr;
}
const void *LittleArray::GetIniDataBlk() {
    return ini_ ? &ini_->initialValue : nullptr;
}

bool LittleArray::SetDefaultValueToUI() {
    // Only lastValue_ takes the default here; the stepper and the data block keep their numbers.
    if (ini_ != nullptr)
        lastValue_ = ini_->defaultValue;
    return true;
}

int LittleArray::GetSummaryText(SummaryDictionary *dictionary, SummaryOrder *order) {
    if (!title_ || dictionary == nullptr)
        return 0;
    FixedText<32> value;
    // The stored integer counts tenths, so 127 appears as "12.7".
    ConvertIntToFloatStr(DataNumber(), value);
    (*dictionary)[*title_] = value.str();
    if (order != nullptr)
        order->push_back(*title_);
    return 0;
}

} // namespace qz::controlkit
