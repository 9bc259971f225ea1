/*
 * Keeps a set of radio buttons and their group in step. A button finds its own position by
 * comparing widget tags, stores that position in the group as the current one, and Update later
 * compares the two to decide whether the button must go off. A user action makes the button
 * current first, then runs the base event steps, and last has the group read its members back. The
 * group holds plain pointers in joining order and does not delete the buttons.
 */
#include "radio_button.h"

#include "base_control_services.h"

#include <bundle.h>
#include <ui_toolkit.h>

#include <cstring>

namespace qz::controlkit {

void RadioButton::ApplyTitle(const platform::Bundle *bundle) {
    if (!ini_)
        return;
    if (ini_->titleKey != nullptr && Button() != nullptr)
        Button()->setTitle(LocalizedString(bundle, ini_->titleKey));
    if (ini_->summaryTitleKey != nullptr)
        summaryTitle_ = LocalizedString(bundle, ini_->summaryTitleKey);
}

void RadioButton::SetGrpcurRadio() {
    if (group_ != nullptr)
        group_->SetcurRadio(GetRadioIndex());
}

// Returns the position of the first member whose widget has this button's tag, so tags must differ
// within a group. Without a group, a widget or a match it returns -1, which SetcurRadio ignores.
int RadioButton::GetRadioIndex() const {
    if (group_ == nullptr || GetControlPtr() == nullptr)
        return -1;
    for (int i = 0; i < group_->GetMemberCount(); ++i) {
        const RadioButton *member = group_->GetMember(i);
        if (member != nullptr && member->GetControlPtr() != nullptr &&
            member->GetControlPtr()->tag() == GetControlPtr()->tag())
            return i;
    }
    return -1;
}

RadioButton *RadioButton::GetAnotherRadioCtrlFromGroup() const {
    if (group_ == nullptr || GetControlPtr() == nullptr)
        return nullptr;
    for (int i = 0; i < group_->GetMemberCount(); ++i) {
        RadioButton *member = group_->GetMember(i);
        if (member != nullptr && member->GetControlPtr() != nullptr &&
            member->GetControlPtr()->tag() != GetControlPtr()->tag())
            return member;
    }
    return nullptr;
}

bool RadioButton::SetControlValueToUI() {
    const int value = DataNumber();
    if (value > 0)
        SetGrpcurRadio();
    if (ui::ToggleButton *button = Button())
        button->setState(value > 0 ? 1 : 0);
    return true;
}

bool RadioButton::SetExternalValueToUI(const void *value, std::uint32_t size) {
    ui::ToggleButton *button = Button();
    if (button == nullptr)
        return false;
    // A null or too short value leaves the shown state as it is; memcpy is used because the
    // untyped pointer may not be aligned for an integer.
    if (value != nullptr && size >= sizeof(std::int32_t)) {
        std::int32_t number = 0;
        std::memcpy(&number, value, sizeof number);
        button->setState(number > 0 ? 1 : 0);
        if (number > 0)
            SetGrpcurRadio();
    }
    return button->isEnabled();
}

bool RadioButton::GetValueToPreset() {
    if (!ToggleControl::GetValueToPreset())
        return false;
    SetControlValueToUI();
    return true;
}

bool RadioButton::UIEventHandler() {
    SetGrpcurRadio();
    BaseControl::UIEventHandler();
    if (group_ != nullptr)
        group_->GetValueFromUI();
    return true;
}

bool RadioButton::SimulationUIEventHandler() {
    if (group_ != nullptr && group_->GetcurRadio() < 0)
        group_->SetcurRadio(0);
    BaseControl::SimulationUIEventHandler();
    GetValueFromUI();
    return true;
}

int RadioButton::Update() {
    // With position 2 current, the button at 0 goes on to switch off, while the one at 2 stops
    // here.
    if (group_ == nullptr || group_->GetcurRadio() == GetRadioIndex())
        return 0;
    if (detail::SystemVersion() < kRadioAlwaysUpdateVersion && ShownState() == 0)
        return 0;
    // The state goes to 0 before the simulated event, whose handler reads the widget back.
    if (ui::ToggleButton *button = Button())
        button->setState(0);
    SimulationUIEventHandler();
    return 0;
}

// --- RadioGroup ------------------------------------------------------------------------------

RadioGroup::RadioGroup() {
    CreateControl(nullptr);
}

RadioGroup::~RadioGroup() {
    members_.clear();
}

int RadioGroup::RunTimeAddNewControl(RadioButton *button) {
    if (button == nullptr)
        return -1;
    // count_ grows with members_, and GetMember relies on the two being equal when it indexes.
    members_.push_back(button);
    button->SetCtrlGrp(this);
    return count_++;
}

DataBlock *RadioGroup::GetValueFromUI() {
    for (RadioButton *member : members_)
        member->GetValueFromUI();
    return nullptr;
}

void RadioGroup::SetcurRadio(int position) {
    // Since -1 is refused too, a group that has a current button never returns to having none.
    if (position >= 0 && position < count_)
        current_ = position;
}

RadioButton *RadioGroup::GetMember(int position) const {
    if (position < 0 || position >= count_)
        return nullptr;
    return members_[std::size_t(position)];
}

} // namespace qz::controlkit
