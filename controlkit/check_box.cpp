/*
 * Moves an on/off value between a toggle button, the control's data blocks and the marked choice
 * of a PPD option. A click on a PPD-bound box goes to the host first, and the inherited handler
 * runs afterwards with either the accepted or the restored state. The choice list filled during
 * initialisation is shared by the value-to-position mapping, the preset reading and the summaries,
 * so InitializeCtrl has to come before them. The run-time variant also builds its own button there
 * and takes its enabled state from the conflict flags in that list.
 */
#include "check_box.h"

#include "popup_control.h"

#include <bundle.h>
#include <ppd_options.h>
#include <ui_toolkit.h>

#include <cmath>
#include <cstring>

namespace qz::controlkit {

// --- CheckBox --------------------------------------------------------------------------------

void CheckBox::ApplyTitle(const platform::Bundle *bundle) {
    // Without a title key the button keeps the title it already has.
    if (ini_ && ini_->titleKey != nullptr && Button() != nullptr)
        Button()->setTitle(LocalizedString(bundle, ini_->titleKey));
}

bool CheckBox::SetControlValueToUI() {
    if (ui::ToggleButton *button = Button())
        button->setState(DataNumber() != 0 ? 1 : 0);
    return true;
}

bool CheckBox::SetExternalValueToUI(const void *value, std::uint32_t size) {
    ui::ToggleButton *button = Button();
    if (button == nullptr || !button->isEnabled())
        return false;
    // A null or too short value leaves the button as it is and still answers true. The copy reads
    // the number without requiring `value` to be aligned.
    if (value != nullptr && size >= sizeof(std::int32_t)) {
        std::int32_t number = 0;
        std::memcpy(&number, value, sizeof number);
        button->setState(number != 0 ? 1 : 0);
    }
    return true;
}

bool CheckBox::SimulationUIEventHandler() {
    BaseControl::SimulationUIEventHandler();
    // The constraint steps act only while the shown state differs from the UI number. This read
    // makes the two equal, so it has to follow the base handler.
    GetValueFromUI();
    return true;
}

// --- PPDCheckBox -----------------------------------------------------------------------------

PPDCheckBox::PPDCheckBox(ui::Widget *control, const char *keyword, const CheckBoxIniData *ini,
                         const ConstraintInfo *constraints, const AccessInfo *access,
                         std::string_view preferenceUser)
    : CheckBox(control, ini, constraints, access, preferenceUser), PPDOptionBinding(keyword) {}

bool PPDCheckBox::FillChoiceList(ppd_file_t *ppd) {
    return FillChoicesFromPPD(ppd, GetPPDKeyword(), choices_);
}

bool PPDCheckBox::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    std::optional<std::string> title;
    GetUITitleFromPPD(ppd, GetPPDKeyword(), title);
    if (title)
        titleText_ = *title;
    // The button is titled from the ini key; the PPD title is kept in titleText_ for the summary.
    ApplyTitle(bundle);
    if (FillChoiceList(ppd)) {
        std::optional<std::string> defaultChoice;
        GetUIDefaultFromPPD(ppd, GetPPDKeyword(), defaultChoice);
        // Any default other than "True" leaves the ini default unchanged. ini_ is this control's
        // private copy, so the static table is not modified.
        if (defaultChoice && *defaultChoice == "True" && ini_)
            ini_->defaultValue = 1;
    }
    AllocateBlocks(kNumberBlockSize);
    if (ppd != nullptr)
        KeepPPDOption(ppd, GetPPDKeyword());
    return true;
}

// With "True" first, value 1 gives position 0 and value 0 gives 1. The same order is assumed while
// the list is missing or empty, and any nonzero value counts as on.
int PPDCheckBox::ChoicePositionForValue(int value) const {
    const bool falseFirst =
        choices_ && !choices_->empty() && (*choices_)[0].size() > 1 && (*choices_)[0][1] == "False";
    const int on = value != 0 ? 1 : 0;
    return falseFirst ? on : 1 - on;
}

bool PPDCheckBox::UIEventHandler() {
    ppd_file_t *ppd = GetParentPanel() ? GetParentPanel()->GetCurrentPPD() : nullptr;
    // Without a panel or a current PPD nobody is asked, and the click goes straight to the base
    // handler.
    if (ppd != nullptr) {
        if (SetPPD(ppd)) {
            GetParentPanel()->UpdateConflictsPanelControlFromPPD(ppd);
            SetValueChanged(true);
        } else if (ui::ToggleButton *button = Button()) {
            // Nothing has copied the click into the UI block yet, so it still holds the earlier
            // state. Putting that back makes shown and old state equal, and the constraint steps
            // then find no change.
            button->setState(UINumber() != 0 ? 1 : 0);
        }
    }
    return BaseControl::UIEventHandler();
}

// Marks the choice for what the button shows now, whereas RestorePPD marks the one for the stored
// data value.
bool PPDCheckBox::SetPPD(ppd_file_t *ppd) {
    return AskHostToMarkChoice(ppd, GetPPDKeyword(), ChoicePositionForValue(ShownState()));
}

bool PPDCheckBox::RestorePPD(ppd_file_t *ppd) {
    return AskHostToMarkChoice(ppd, GetPPDKeyword(), ChoicePositionForValue(DataNumber()));
}

// The value comes from the PPD's mark, not from the ticket key the base template reads. With
// "False" then "True", marked index 1 stores 1.
bool PPDCheckBox::GetValueToPreset() {
    ppd_file_t *ppd = GetParentPanel() ? GetParentPanel()->GetCurrentPPD() : nullptr;
    ppd_option_t *option = getPPDOptions();
    if (ppd == nullptr || option == nullptr || !choices_ || GetControlBlkPtr() == nullptr)
        return false;
    const int index = GetIndexOfMarkedOptionWithKey(option, ppd, GetPPDKeyword());
    // The negative test must come before the cast to size_t, and field 1 is compared below, so an
    // entry needs at least two fields.
    if (index < 0 || std::size_t(index) >= choices_->size() ||
        (*choices_)[std::size_t(index)].size() < 2)
        return false;
    GetControlBlkPtr()->setNumber((*choices_)[std::size_t(index)][1] == "True" ? 1 : 0);
    return true;
}

bool PPDCheckBox::SetControlValueToUI() {
    // Taken before the base call so that the changed flag is set only when the button really
    // flips; loading the same value leaves the flag alone.
    const int before = ShownState();
    CheckBox::SetControlValueToUI();
    if (ShownState() != before)
        SetValueChanged(true);
    return true;
}

int PPDCheckBox::Open() {
    return OpenWithCurrentPPD();
}

int PPDCheckBox::UpdateConflictsPanelControlFromPPD(ppd_file_t *) {
    return 0;
}

bool PPDCheckBox::ToGetSummaryText() const {
    return GetDisableCount() <= 0 && GetHideCount() < 1;
}

bool PPDCheckBox::SummaryEntry(SummaryDictionary *dictionary, SummaryOrder *order) {
    if (dictionary == nullptr || order == nullptr || !choices_)
        return false;
    const int position = ChoicePositionForValue(DataNumber());
    // Field 2 supplies the summary text. A one-entry list fails here when the value maps to
    // position 1.
    if (std::size_t(position) >= choices_->size() || (*choices_)[std::size_t(position)].size() < 3)
        return false;
    (*dictionary)[titleText_] = std::string(CutUTF8((*choices_)[std::size_t(position)][2], 23));
    order->push_back(titleText_);
    return true;
}

int PPDCheckBox::GetSummaryText(SummaryDictionary *dictionary, SummaryOrder *order) {
    if (ToGetSummaryText())
        SummaryEntry(dictionary, order);
    return 0;
}

// Writes nothing and reports success, as the choice is carried by the PPD mark.
// BaseSetValueToTicket is the way to reach the base class's write.
bool PPDCheckBox::SetValueToTicket(platform::PrintSettings *, bool) {
    return true;
}

bool PPDCheckBox::BaseSetValueToTicket(platform::PrintSettings *settings, bool locked) {
    return BaseControl::SetValueToTicket(settings, locked);
}

// --- PPDCheckBoxExt --------------------------------------------------------------------------

PPDCheckBoxExt::PPDCheckBoxExt(ui::Widget *control, const char *keyword, const CheckBoxIniData *ini,
                               const ConstraintInfo *constraints, const AccessInfo *access,
                               std::string_view preferenceUser, double width, int indexInPanel,
                               int group, ui::GroupBox *box, const ControlPositionData *position)
    : PPDCheckBox(control, keyword, ini, constraints, access, preferenceUser), width_(width),
      indexInPanel_(indexInPanel), box_(box), position_(position) {
    OwnKeyword(keyword);
    SetControlGroup(group);
    x_ = position ? position->value[0] : 0;
}

int PPDCheckBoxExt::GetControlPosition() const {
    if (position_ == nullptr)
        return 0;
    // A higher panel index gives a smaller y, one row being the gap plus 25. With values 10, 5,
    // 40, 3 and index 1: 40 + (5 + 25) * (3 - 1) = 100.
    const double y = position_->value[2] +
                     (position_->value[1] + kRowHeight) * (position_->value[3] - indexInPanel_);
    return int(std::trunc(y));
}

bool PPDCheckBoxExt::InitializeCtrl(const platform::Bundle *, ppd_file_t *ppd) {
    std::optional<std::string> title;
    GetUITitleFromPPD(ppd, GetPPDKeyword(), title);
    if (title)
        titleText_ = *title;
    y_ = GetControlPosition();
    if (box_ != nullptr) {
        std::unique_ptr<ui::CheckBox> made = box_->toolkit().make<ui::CheckBox>(
            ui::Rect{int(x_), int(y_), int(width_), int(kRowHeight)});
        if (made) {
            made->setTitle(titleText_);
            // Control lists name controls by tag, so the new button must take over the old
            // widget's tag before SetControlPtr replaces it.
            if (GetControlPtr() != nullptr)
                made->setTag(GetControlPtr()->tag());
            // The move into the group box empties `made`, so the pointer is taken first. The box
            // owns the button; this control only points at it.
            ui::CheckBox *raw = made.get();
            box_->addChild(std::move(made));
            SetControlPtr(raw);
        }
    }
    if (FillChoiceList(ppd)) {
        std::optional<std::string> defaultChoice;
        GetUIDefaultFromPPD(ppd, GetPPDKeyword(), defaultChoice);
        // Unlike the parent class, this also stores 0, so a missing or non-"True" PPD default
        // overrides the ini default.
        defaultValue_ = defaultChoice && *defaultChoice == "True" ? 1 : 0;
        if (ini_)
            ini_->defaultValue = std::uint32_t(defaultValue_);
        if (ui::ToggleButton *button = Button())
            button->setState(defaultValue_);
    }
    AllocateBlocks(kNumberBlockSize);
    if (ppd != nullptr)
        KeepPPDOption(ppd, GetPPDKeyword());
    return false;
}

int PPDCheckBoxExt::UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) {
    if (!choices_)
        return 0;
    // The conflict flag is field 3 of each entry, so the list is refilled before the flags are
    // read.
    FillChoiceList(ppd);
    ui::Widget *box = GetControlPtr();
    if (box == nullptr)
        return 0;
    for (const ChoiceEntry &entry : *choices_)
        box->setEnabled(entry.size() > 3 && entry[3] == kConflictFalse);
    return 0;
}

// ToGetSummaryText is not consulted, so disable and hide counts do not suppress this entry.
int PPDCheckBoxExt::GetSummaryText(SummaryDictionary *dictionary, SummaryOrder *order) {
    SummaryEntry(dictionary, order);
    return 0;
}

} // namespace qz::controlkit
