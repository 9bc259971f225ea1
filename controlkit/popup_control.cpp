/*
 * Runs pop-up lists by translating between a 0-based menu index and a stored number one higher.
 * Initialisation fills the menu before the value blocks are allocated. When the user picks an
 * item, a PPD-bound list first asks the host to mark that choice and then runs the base event
 * steps. The constraint methods find a change by comparing the shown selection with the UI number;
 * DoControlConstrain overwrites that number, so it has to run after the other two. Menu item i and
 * choices_[i] must stay in step, because indexes pass between them unchecked by name.
 */
#include "popup_control.h"

#include "static_text_ctrl_ext.h"

#include <bundle.h>
#include <ppd_options.h>
#include <ui_toolkit.h>

#include <cmath>
#include <cstring>

namespace qz::controlkit {

// The result is a view into the caller's bytes, so it lives no longer than they do. Example: the
// bytes 61 C3 A9 with limit 2 would split the last character; text[2] is a continuation byte, n
// drops to 1, and only 61 remains.
std::string_view CutUTF8(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    // Reading text[limit] is in bounds because the text is known to be longer than the limit here.
    std::size_t n = limit;
    // Step back over continuation bytes so the cut falls before a lead byte.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

// --- PopupControl ----------------------------------------------------------------------------

PopupControl::PopupControl(ui::Widget *control, const PopupIniData *ini,
                           const ConstraintInfo *constraints, const AccessInfo *access,
                           std::string_view preferenceUser)
    : NumberControl(control, ini, constraints, access, preferenceUser) {
    // Item enabling is done by hand in UpdateConflictsPanelControlFromPPD, which greys out
    // conflicting choices.
    if (ui::PopUpButton *popup = PopUp())
        popup->setAutoenablesItems(false);
}

// Looked up on each call instead of cached, since PPDPopupControlExt::InitializeCtrl replaces the
// widget. Callers must expect null.
ui::PopUpButton *PopupControl::PopUp() const {
    return ui::widget_cast<ui::PopUpButton>(GetControlPtr());
}

int PopupControl::ShownValue() const {
    const ui::PopUpButton *popup = PopUp();
    // Index 2 gives 3; an index of -1, meaning no selection, gives 0, the same answer as having no
    // pop-up.
    return popup ? popup->selectedIndex() + 1 : 0;
}

// A failed menu stops initialisation before the blocks exist, so later methods have to cope with
// null blocks.
bool PopupControl::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    if (!InitializeMenu(bundle, ppd))
        return false;
    AllocateBlocks(kNumberBlockSize);
    return true;
}

bool PopupControl::InitializeMenu(const platform::Bundle *bundle, ppd_file_t *) {
    ui::PopUpButton *popup = PopUp();
    if (!ini_ || popup == nullptr)
        return true;
    popup->removeAllItems();
    // The key array may be shorter than its capacity; the first null ends it.
    for (const char *key : ini_->itemTitleKeys) {
        if (key == nullptr)
            break;
        std::string title = LocalizedString(bundle, key);
        // An untranslated title shows its key, so the item still exists and later items keep their
        // positions.
        if (title == platform::kNoTranslation)
            title = key;
        popup->addItem(title);
        popup->setItemRepresentedObject(popup->itemCount() - 1, key);
    }
    return true;
}

DataBlock *PopupControl::GetValueFromUI() {
    DataBlock *block = GetValueFromUIDataBlk();
    // Without a pop-up the block keeps its former number instead of being reset to 0.
    if (block != nullptr && PopUp() != nullptr)
        block->setNumber(ShownValue());
    return block;
}

bool PopupControl::SetControlValueToUI() {
    if (ui::PopUpButton *popup = PopUp())
        popup->selectItem(DataNumber() - 1);
    return true;
}

// Takes the 1-based number as raw bytes. A null or too short buffer changes nothing, and the
// answer is still true.
bool PopupControl::SetExternalValueToUI(const void *value, std::uint32_t size) {
    ui::PopUpButton *popup = PopUp();
    if (popup == nullptr || value == nullptr || size < sizeof(std::int32_t))
        return true;
    std::int32_t number = 0;
    // Copied bytewise because the caller's buffer need not be aligned for an integer.
    std::memcpy(&number, value, sizeof number);
    // Number 3 selects index 2; number 0 lands on the first item, not on an empty selection.
    popup->selectItem(std::max(number - 1, 0));
    return true;
}

int PopupControl::GetCurrentControlArrayNumber() {
    const ui::PopUpButton *popup = PopUp();
    return popup ? popup->selectedIndex() : -1;
}

int PopupControl::DoControlUpdateConstrain() {
    // Compares against the number from before this change, so it does nothing once
    // DoControlConstrain has stored the new one.
    if (ShownValue() != UINumber())
        BaseControl::DoControlUpdateConstrain();
    return 0;
}

// Applies the hide list of the new item, then lifts that of the old one. The UI number is left
// alone, so DoControlConstrain can still see the change afterwards.
int PopupControl::DoControlHideConstrain() {
    const int shown = ShownValue();
    const int old = UINumber();
    if (shown == old || GetConstraintInfo() == nullptr)
        return 0;
    HideControlConstrains(ListAt(GetConstraintInfo()->hideLists, shown - 1));
    // An old number of 0 means nothing was selected, so there is no earlier list to lift.
    if (old >= 1)
        ShowControlConstrains(ListAt(GetConstraintInfo()->hideLists, old - 1));
    return 0;
}

// Moves the disabling from the old item to the new one. Going from item 1 to item 3 enables the
// controls in list 0, stores 3, then disables those in list 2.
int PopupControl::DoControlConstrain() {
    const int shown = ShownValue();
    const int old = UINumber();
    if (shown == old)
        return 0;
    const ConstraintInfo *info = GetConstraintInfo();
    if (info != nullptr && old >= 1)
        EnableControlConstrains(ListAt(info->disableLists, old - 1));
    // Stored even when the control has no constraint info; otherwise the same change would be
    // found again on the next run.
    if (DataBlock *ui = GetValueFromUIDataBlk())
        ui->setNumber(shown);
    if (info != nullptr)
        DisableControlConstrains(ListAt(info->disableLists, shown - 1));
    return 0;
}

void PopupControl::RequestPopupList(ui::Widget &sender) {
    RequestControlAction(sender);
}

bool PopupControl::isChoiceConflicted(std::string_view key, std::string_view option,
                                      std::string_view choice, ppd_file_t *ppd) {
    const ConstraintTable *table = GetParentPanel() ? GetParentPanel()->Getxppd() : nullptr;
    if (table == nullptr || ppd == nullptr)
        return false;
    // Table entries hold positions, not names, so each is resolved to a PPD choice before its
    // option and choice keywords are compared exactly. Positions that resolve to nothing are
    // skipped.
    return table->anyValue(key, [&](const x_constraints &position) {
        const ppd_choice_t *found = ChoiceAtConstraintPosition(ppd, position);
        return found != nullptr && found->option != nullptr && option == found->option->keyword &&
               choice == found->choice;
    });
}

// --- PPDPopupControl -------------------------------------------------------------------------

PPDPopupControl::PPDPopupControl(ui::Widget *control, const char *keyword, const PopupIniData *ini,
                                 const ConstraintInfo *constraints, const AccessInfo *access,
                                 std::string_view preferenceUser, const ControlID *titleID)
    : PopupControl(control, ini, constraints, access, preferenceUser), PPDOptionBinding(keyword),
      titleID_(titleID) {}

bool PPDPopupControl::FillChoiceList(ppd_file_t *ppd) {
    return FillChoicesFromPPD(ppd, GetPPDKeyword(), choices_);
}

bool PPDPopupControl::InitializeMenu(const platform::Bundle *bundle, ppd_file_t *ppd) {
    // Failing here makes InitializeCtrl fail too, leaving the value blocks unallocated.
    if (!FillChoiceList(ppd))
        return false;
    ReInitializeMenu(bundle);
    if (ui::PopUpButton *popup = PopUp())
        popup->selectItem(0);
    if (!choices_->empty()) {
        std::optional<std::string> defaultChoice;
        GetUIDefaultFromPPD(ppd, GetPPDKeyword(), defaultChoice);
        std::int32_t position = 0;
        // Writes to the control's private copy of the ini data. If the default is the third
        // choice, 3 is stored; a default absent from the choices leaves the ini value as it was.
        if (defaultChoice && GetDefaultValueFromPPD(defaultChoice->c_str(), position) && ini_)
            ini_->defaultValue = std::uint32_t(position);
        std::optional<std::string> title;
        GetUITitleFromPPD(ppd, GetPPDKeyword(), title);
        if (title) {
            titleText_ = *title;
            SetTitleWithCFStringEx(titleText_);
        }
    }
    // GetValueToPreset needs the option later to find its marked choice.
    KeepPPDOption(ppd, GetPPDKeyword());
    return true;
}

// Rebuilds the items from choices_ without reading the PPD again. In an entry, element 1 is the
// choice keyword and element 2 the text shown. The former selection is not restored; callers set
// it afterwards.
void PPDPopupControl::ReInitializeMenu(const platform::Bundle *) {
    ui::PopUpButton *popup = PopUp();
    if (!choices_ || choices_->empty() || popup == nullptr)
        return;
    popup->removeAllItems();
    for (const ChoiceEntry &entry : *choices_) {
        // A short entry still adds an item, with empty text, so that later items keep the index of
        // their choice.
        popup->addItem(entry.size() > 2 ? CutUTF8(entry[2], 99) : std::string_view{});
        popup->setItemRepresentedObject(popup->itemCount() - 1,
                                        entry.size() > 1 ? entry[1] : std::string_view{});
    }
}

bool PPDPopupControl::ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *) {
    ReInitializeMenu(bundle);
    return true;
}

void PPDPopupControl::SetTitleWithCFStringEx(std::string_view title) {
    if (title.empty() || titleID_ == nullptr || GetParentPanel() == nullptr)
        return;
    BaseControl *titleControl = GetParentPanel()->GetPanelControl(*titleID_);
    if (titleControl == nullptr)
        return;
    const std::string text = std::string(title) + ":";
    // The size includes the terminating null: "Tray" becomes "Tray:" and is passed with size 6.
    titleControl->SetExternalValueToUI(text.c_str(), std::uint32_t(text.size() + 1));
}

void PPDPopupControl::HideTitleCtrl() {
    if (titleID_ == nullptr || GetParentPanel() == nullptr)
        return;
    if (BaseControl *titleControl = GetParentPanel()->GetPanelControl(*titleID_))
        if (titleControl->GetControlPtr() != nullptr)
            titleControl->GetControlPtr()->setHidden(true);
}

int PPDPopupControl::UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) {
    if (!choices_)
        return 0;
    // Refilled first, because the conflict flags in element 3 depend on what is currently marked
    // in the PPD.
    FillChoiceList(ppd);
    ui::PopUpButton *popup = PopUp();
    if (popup == nullptr)
        return 0;
    // Bounded by both lists, as the menu may hold fewer items than the refilled choices. An entry
    // lacking a flag is disabled.
    for (std::size_t i = 0; i < choices_->size() && int(i) < popup->itemCount(); ++i) {
        const ChoiceEntry &entry = (*choices_)[i];
        popup->setItemEnabled(int(i), entry.size() > 3 && entry[3] == kConflictFalse);
    }
    return 0;
}

// The host decides before anything else happens. If it accepts, the whole panel refreshes its
// conflicts, since one choice can affect other options. Without a PPD only the base steps run.
bool PPDPopupControl::UIEventHandler() {
    ppd_file_t *ppd = GetParentPanel() ? GetParentPanel()->GetCurrentPPD() : nullptr;
    if (ppd != nullptr) {
        if (SetPPD(ppd)) {
            GetParentPanel()->UpdateConflictsPanelControlFromPPD(ppd);
            SetValueChanged(true);
        } else if (ui::PopUpButton *popup = PopUp()) {
            // Refused: the previous item again, so the steps below find no change.
            popup->selectItem(UINumber() - 1);
        }
    }
    return BaseControl::UIEventHandler();
}

bool PPDPopupControl::SetPPD(ppd_file_t *ppd) {
    const int index = GetCurrentControlArrayNumber();
    // With nothing selected there is nothing to ask, and this counts as accepted.
    if (index < 0)
        return true;
    return PPDMarkOptionByIndex(ppd, index);
}

// Marks the choice held in the stored data, whereas SetPPD marks the one on show. A stored 3 marks
// index 2; below 1 nothing is marked and the answer is true.
bool PPDPopupControl::RestorePPD(ppd_file_t *ppd) {
    const int value = DataNumber();
    if (value < 1)
        return true;
    return PPDMarkOptionByIndex(ppd, value - 1);
}

bool PPDPopupControl::PPDMarkOptionByIndex(ppd_file_t *ppd, int index) {
    return AskHostToMarkChoice(ppd, GetPPDKeyword(), index);
}

// Reads the choice marked in the PPD back into the control block: marked index 2 is stored as 3.
// On failure the block keeps its number.
bool PPDPopupControl::GetValueToPreset() {
    ppd_file_t *ppd = GetParentPanel() ? GetParentPanel()->GetCurrentPPD() : nullptr;
    ppd_option_t *option = getPPDOptions();
    if (ppd == nullptr || option == nullptr || !choices_ || GetControlBlkPtr() == nullptr)
        return false;
    const int index = GetIndexOfMarkedOptionWithKey(option, ppd, GetPPDKeyword());
    if (index < 0 || std::size_t(index) >= choices_->size())
        return false;
    GetControlBlkPtr()->setNumber(index + 1);
    return true;
}

// An index outside the choices is ignored and the stored number stays.
void PPDPopupControl::ConvertFromPresetIndex(int index) {
    if (choices_ && index >= 0 && std::size_t(index) < choices_->size() && GetControlBlkPtr())
        GetControlBlkPtr()->setNumber(index + 1);
}

bool PPDPopupControl::SetControlValueToUI() {
    const int before = ShownValue();
    PopupControl::SetControlValueToUI();
    // Flags a change only if the visible selection really moved, so setting the same value again
    // leaves the flag alone.
    if (ShownValue() != before)
        SetValueChanged(true);
    return true;
}

bool PPDPopupControl::SetDefaultValueToUI() {
    BaseControl::SetDefaultValueToUI();
    // Must follow the base call, because SetPPD reads the selection now on show.
    if (ppd_file_t *ppd = GetParentPanel() ? GetParentPanel()->GetCurrentPPD() : nullptr)
        (void)SetPPD(ppd);
    return true;
}

int PPDPopupControl::Open() {
    return OpenWithCurrentPPD();
}

// Finds the 1-based position of a choice keyword by exact comparison; the first match wins. On a
// miss, value is 0 and the answer false.
bool PPDPopupControl::GetDefaultValueFromPPD(const char *defaultChoice, std::int32_t &value) const {
    value = 0;
    if (defaultChoice == nullptr || !choices_)
        return false;
    for (std::size_t i = 0; i < choices_->size(); ++i)
        if ((*choices_)[i].size() > 1 && (*choices_)[i][1] == defaultChoice) {
            value = std::int32_t(i + 1);
            return true;
        }
    return false;
}

// The pointer refers to a string inside choices_ and must not be kept across a refill, such as a
// conflict refresh.
const char *PPDPopupControl::GetUISelectStr() {
    const int value = DataNumber();
    if (!choices_ || value < 1 || std::size_t(value) > choices_->size() ||
        (*choices_)[std::size_t(value - 1)].size() < 2)
        return nullptr;
    return (*choices_)[std::size_t(value - 1)][1].c_str();
}

// The 0-based counterpart of GetDefaultValueFromPPD, with -1 for a keyword not found.
int PPDPopupControl::GetSFStringArrayIndex(std::string_view keyword) const {
    if (!choices_)
        return -1;
    for (std::size_t i = 0; i < choices_->size(); ++i)
        if ((*choices_)[i].size() > 1 && (*choices_)[i][1] == keyword)
            return int(i);
    return -1;
}

int PPDPopupControl::GetIndexByStr(std::string_view keyword) const {
    return GetSFStringArrayIndex(keyword);
}

// A control that is disabled or hidden by any constraint stays out of the summary.
bool PPDPopupControl::ToGetSummaryText() const {
    return GetDisableCount() <= 0 && GetHideCount() < 1;
}

int PPDPopupControl::GetSummaryText(SummaryDictionary *dictionary, SummaryOrder *order) {
    if (!ToGetSummaryText() || dictionary == nullptr || order == nullptr || !choices_)
        return 0;
    const int value = DataNumber();
    if (value < 1 || std::size_t(value) > choices_->size() ||
        (*choices_)[std::size_t(value - 1)].size() < 3)
        return 0;
    (*dictionary)[titleText_] = (*choices_)[std::size_t(value - 1)][2];
    order->push_back(titleText_);
    return 0;
}

bool PPDPopupControl::SetValueToTicket(platform::PrintSettings *, bool) {
    return true;
}

// Gives callers the base behaviour that this class's SetValueToTicket override turns off.
bool PPDPopupControl::BaseSetValueToTicket(platform::PrintSettings *settings, bool locked) {
    return BaseControl::SetValueToTicket(settings, locked);
}

// --- PPDPopupControlExt ----------------------------------------------------------------------

PPDPopupControlExt::PPDPopupControlExt(ui::Widget *control, const char *keyword,
                                       const PopupIniData *ini, const ConstraintInfo *constraints,
                                       const AccessInfo *access, std::string_view preferenceUser,
                                       double totalWidth, double titleWidth,
                                       PPDStaticTextCtrlExt *titleControl, int indexInPanel,
                                       int group, ui::GroupBox *box,
                                       const ControlPositionData *position)
    : PPDPopupControl(control, keyword, ini, constraints, access, preferenceUser, nullptr),
      titleControl_(titleControl), indexInPanel_(indexInPanel), box_(box), position_(position) {
    // The base constructor stored the caller's pointer; this redirects it to the control's own
    // copy.
    OwnKeyword(keyword);
    SetControlGroup(group);
    // With total width 300, title width 100 and position value 10, the pop-up starts at 110 and is
    // 200 wide.
    x_ = titleWidth + (position ? position->value[0] : 0);
    width_ = totalWidth - titleWidth;
}

int PPDPopupControlExt::GetControlPosition() const {
    if (position_ == nullptr)
        return 0;
    // With position values 5, 20 and 3 in slots 1 to 3, height 25 and index 1, y is 20 + 30 * 2 =
    // 80. A higher index gives a smaller y.
    const double y = position_->value[2] +
                     (position_->value[1] + height_) * (position_->value[3] - indexInPanel_);
    return int(std::trunc(y));
}

bool PPDPopupControlExt::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    std::optional<std::string> title;
    GetUITitleFromPPD(ppd, GetPPDKeyword(), title);
    if (title)
        titleText_ = *title;
    // Has to be set before the frame below is built from it.
    y_ = GetControlPosition();
    ui::PopUpButton *popup = nullptr;
    if (box_ != nullptr) {
        std::unique_ptr<ui::PopUpButton> made = box_->toolkit().make<ui::PopUpButton>(
            ui::Rect{int(x_), int(y_), int(width_), int(height_)});
        if (made) {
            made->setAutoenablesItems(false);
            // The new widget takes over the tag, so a lookup by tag still reaches this control.
            if (GetControlPtr() != nullptr)
                made->setTag(GetControlPtr()->tag());
            // The raw pointer is taken before the move; from then on the group box owns the
            // widget.
            popup = made.get();
            box_->addChild(std::move(made));
            SetControlPtr(popup);
        }
    }
    if (FillChoiceList(ppd)) {
        ReInitializeMenu(bundle);
        std::optional<std::string> defaultChoice;
        GetUIDefaultFromPPD(ppd, GetPPDKeyword(), defaultChoice);
        std::int32_t position = 0;
        if (defaultChoice && GetDefaultValueFromPPD(defaultChoice->c_str(), position)) {
            // Kept separately from the ini data because SetControlValueToDefault uses it, even
            // when there is no ini record.
            defaultValue_ = position;
            if (popup != nullptr)
                popup->selectItem(position - 1);
            if (ini_)
                ini_->defaultValue = std::uint32_t(position);
        }
    }
    AllocateBlocks(kNumberBlockSize);
    if (ppd != nullptr)
        KeepPPDOption(ppd, GetPPDKeyword());
    return false;
}

} // namespace qz::controlkit
