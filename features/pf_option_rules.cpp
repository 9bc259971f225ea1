// The rules of the PPD rows that depend on the rest of the job: choices greyed by the paper
// sizes, media types and colours in use and by the interposer tray; rows disabled while the job
// is saved to a mailbox, has special pages or a watermark, and held at their PPD default where a
// restore list says so; and how each row hands its value to the host or to its ticket key.
#include "pf_controls.h"
#include "print_features_pde.h"

#include <constraint_table.h>
#include <constraints.h>
#include <pde_interfaces.h>
#include <ppd_attr.h>
#include <print_settings.h>
#include <static_text_ctrl_ext.h>
#include <ui_toolkit.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qz::features {

namespace {

#define QZ_TICKET(name) "com.tamsolin.qd.jt.printsettings.pdf.jp." name
constexpr const char *kPageSizeArrayTicket = QZ_TICKET("pageSizeArrayTicket");
constexpr const char *kMediaTypeArrayTicket = QZ_TICKET("mediaTypeArrayTicket");
constexpr const char *kMediaColorArrayTicket = QZ_TICKET("mediaColorArrayTicket");
constexpr const char *kInterposerTicket = QZ_TICKET("whetherInterposerTicket");
#undef QZ_TICKET

// What the job uses elsewhere in the dialog. Keys another pane writes: a missing key or a value
// of another kind counts as nothing in use.
struct UsedMedia {
    platform::SettingList sizes;
    platform::SettingList types;
    platform::SettingList colors;
    bool interposer = false;
};

platform::SettingList ReadList(const platform::PrintSettings *settings, const char *key) {
    platform::SettingValue value;
    if (platform::PMPrintSettingsGetValue(settings, key, &value) != platform::kPMNoError)
        return {};
    if (auto *list = std::get_if<platform::SettingList>(&value))
        return std::move(*list);
    return {};
}

UsedMedia ReadUsedMedia(controlkit::PanelInterface *panel) {
    UsedMedia used;
    const platform::PrintSettings *settings =
        panel != nullptr ? panel->GetCurrentPMPrintSettings() : nullptr;
    if (settings == nullptr)
        return used;
    used.sizes = ReadList(settings, kPageSizeArrayTicket);
    used.types = ReadList(settings, kMediaTypeArrayTicket);
    used.colors = ReadList(settings, kMediaColorArrayTicket);
    platform::SettingValue value;
    if (platform::PMPrintSettingsGetValue(settings, kInterposerTicket, &value) ==
        platform::kPMNoError)
        if (const auto *text = std::get_if<std::string>(&value))
            used.interposer = *text == "1";
    return used;
}

std::string FixedKeyword(ppd_file_t *ppd, std::string_view keyword) {
    FixedText<256> fixed;
    FixPPDKeywordAccordingToType(ppd, keyword, fixed);
    return fixed.str();
}

// True when the table has an entry under `key` whose PPD choice is exactly option:choice.
bool ConflictsWith(const ConstraintTable *table, ppd_file_t *ppd, std::string_view key,
                   std::string_view option, std::string_view choice) {
    if (table == nullptr || ppd == nullptr)
        return false;
    return table->anyValue(key, [&](const x_constraints &position) {
        const ppd_choice_t *found = ChoiceAtConstraintPosition(ppd, position);
        return found != nullptr && found->option != nullptr && option == found->option->keyword &&
               choice == found->choice;
    });
}

// The row's choice against every used page size, then media type, then media colour.
bool ConflictsWithUsedMedia(const ConstraintTable *table, ppd_file_t *ppd, const UsedMedia &used,
                            std::string_view rowKeyword, std::string_view choice) {
    const std::string key = FixedKeyword(ppd, rowKeyword) + ":" + std::string(choice);
    auto any = [&](const platform::SettingList &values, std::string_view option) {
        return std::any_of(values.begin(), values.end(), [&](const std::string &value) {
            return ConflictsWith(table, ppd, key, option, value);
        });
    };
    return any(used.sizes, "PageSize") || any(used.types, "MediaType") ||
           any(used.colors, FixedKeyword(ppd, "QZMediaColor"));
}

bool IsInterposerChoice(std::string_view rowKeyword, std::string_view choice) {
    return std::any_of(Tray8InterposerConstrainInfo.begin(), Tray8InterposerConstrainInfo.end(),
                       [&](const InterposerConstrainInfo &pair) {
                           return rowKeyword == pair.option && choice == pair.choice;
                       });
}

PrintFeaturesPDE *PaneOf(const controlkit::BaseControl &control) {
    return dynamic_cast<PrintFeaturesPDE *>(control.GetParentPanel());
}

// The row is disabled while a stored condition holds and one of its lists names the row.
bool DisabledByCondition(const PrintFeaturesPDE *pane, std::string_view keyword) {
    if (pane == nullptr)
        return false;
    return (pane->getPrintTypeMailbox() &&
            (TableHolds(pane->getSavetoMailboxConstrainArray(), keyword) ||
             TableHolds(pane->getSavetoMailboxConstrainandRestoreArray(), keyword))) ||
           (pane->getSpecialPage() &&
            TableHolds(pane->getSpecialPageConstrainandRestoreArray(), keyword)) ||
           (pane->getWatermark() &&
            TableHolds(pane->getWatermarkConstrainandRestoreArray(), keyword));
}

// The row keeps its PPD default while a stored condition holds and its restore list names it.
bool HeldByCondition(const PrintFeaturesPDE *pane, std::string_view keyword) {
    if (pane == nullptr)
        return false;
    return (pane->getPrintTypeMailbox() &&
            TableHolds(pane->getSavetoMailboxConstrainandRestoreArray(), keyword)) ||
           (pane->getSpecialPage() &&
            TableHolds(pane->getSpecialPageConstrainandRestoreArray(), keyword)) ||
           (pane->getWatermark() &&
            TableHolds(pane->getWatermarkConstrainandRestoreArray(), keyword));
}

// 0-based position of the choice libcups marks for the option; -1 when none is marked.
int MarkedPosition(ppd_file_t *ppd, const char *keyword, const std::vector<ChoiceEntry> &choices) {
    const ppd_choice_t *marked = ppd != nullptr ? ppdFindMarkedChoice(ppd, keyword) : nullptr;
    if (marked == nullptr)
        return -1;
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].size() > 1 && choices[i][1] == marked->choice)
            return int(i);
    return -1;
}

// Asks the host to mark option:choice; true when it accepted.
bool AskHost(controlkit::PanelInterface *panel, std::string_view keyword, std::string_view choice) {
    platform::PDEPlugInCallback *host =
        panel != nullptr ? panel->GetCurrentPDECallbackObj() : nullptr;
    return host != nullptr && host->willChangePPDOptionKeyValue(keyword, choice);
}

} // namespace

// --- Lists ------------------------------------------------------------------------------------

bool PFBasePPDPopupListExt::WriteChoiceToHost() {
    const int value = DataNumber();
    if (!IsValueChanged() || !choices_ || value < 1 || std::size_t(value) > choices_->size() ||
        (*choices_)[std::size_t(value - 1)].size() < 2)
        return false;
    if (!AskHost(GetParentPanel(), GetPPDKeyword(), (*choices_)[std::size_t(value - 1)][1]))
        return false;
    SetValueChanged(false);
    return true;
}

bool PFBasePPDPopupListExt::SetValueToTicket(platform::PrintSettings *, bool) {
    return WriteChoiceToHost();
}

bool PFCoverList::SetValueToTicket(platform::PrintSettings *settings, bool locked) {
    // The ticket follows the PPD mark: an unchanged or refused choice writes neither.
    if (!WriteChoiceToHost())
        return false;
    return BaseSetValueToTicket(settings, locked);
}

int PFList::UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) {
    PFBasePPDPopupListExt::UpdateConflictsPanelControlFromPPD(ppd);
    ui::PopUpButton *popup = PopUp();
    if (popup == nullptr)
        return 0;
    controlkit::PPDStaticTextCtrlExt *title = GetTitleControl();
    ResetStatus();
    if (title != nullptr)
        title->ResetStatus();
    if (choices_) {
        const UsedMedia used = ReadUsedMedia(GetParentPanel());
        const ConstraintTable *table = GetParentPanel() ? GetParentPanel()->Getxppd() : nullptr;
        for (std::size_t i = 0; i < choices_->size() && int(i) < popup->itemCount(); ++i) {
            const ChoiceEntry &entry = (*choices_)[i];
            if (!popup->isItemEnabled(int(i)) || entry.size() < 2)
                continue;
            const bool disable =
                (used.interposer && IsInterposerChoice(GetPPDKeyword(), entry[1])) ||
                ConflictsWithUsedMedia(table, ppd, used, GetPPDKeyword(), entry[1]);
            if (disable)
                popup->setItemEnabled(int(i), false);
        }
    }
    if (DisabledByCondition(PaneOf(*this), GetPPDKeyword())) {
        popup->setEnabled(false);
        if (title != nullptr && title->GetTextField() != nullptr)
            title->GetTextField()->setEnabled(false);
    }
    return 0;
}

void PFList::HoldAtDefault() {
    if (!HeldByCondition(PaneOf(*this), GetPPDKeyword()) || GetControlBlkPtr() == nullptr)
        return;
    SetControlValueToDefault();
    // Held rows are written at their default: when the PPD marks another choice (also one
    // marked before the pane opened), the host must be asked at the next write.
    ppd_file_t *ppd = GetParentPanel() ? GetParentPanel()->GetCurrentPPD() : nullptr;
    if (choices_ && MarkedPosition(ppd, GetPPDKeyword(), *choices_) + 1 != GetOwnDefaultValue())
        SetValueChanged(true);
}

bool PFList::GetValueToPreset() {
    const bool taken = PFBasePPDPopupListExt::GetValueToPreset();
    HoldAtDefault();
    return taken;
}

bool PFList::SetValueFromUIToControl() {
    const bool stored = PFBasePPDPopupListExt::SetValueFromUIToControl();
    HoldAtDefault();
    return stored;
}

int PFList::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                           controlkit::SummaryOrder *order) {
    if (!HeldByCondition(PaneOf(*this), GetPPDKeyword()))
        return PFBasePPDPopupListExt::GetSummaryText(dictionary, order);
    const int position = GetOwnDefaultValue();
    if (!ToGetSummaryText() || dictionary == nullptr || order == nullptr || !choices_ ||
        position < 1 || std::size_t(position) > choices_->size() ||
        (*choices_)[std::size_t(position - 1)].size() < 3)
        return 0;
    (*dictionary)[titleText_] = (*choices_)[std::size_t(position - 1)][2];
    order->push_back(titleText_);
    return 0;
}

// --- Check boxes ------------------------------------------------------------------------------

int PFCheckBox::UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) {
    if (!choices_)
        return 0;
    FillChoiceList(ppd);
    ui::Widget *box = GetControlPtr();
    if (box == nullptr)
        return 0;
    const UsedMedia used = ReadUsedMedia(GetParentPanel());
    const ConstraintTable *table = GetParentPanel() ? GetParentPanel()->Getxppd() : nullptr;
    for (std::size_t i = 0; i < choices_->size(); ++i) {
        const ChoiceEntry &entry = (*choices_)[i];
        if (entry.size() > 3 && entry[3] == kConflictTrue) {
            box->setEnabled(false);
            continue;
        }
        box->setEnabled(true);
        ResetStatus();
        // Only the last choice is tested against what the job uses.
        if (i + 1 == choices_->size() && entry.size() > 1 &&
            ConflictsWithUsedMedia(table, ppd, used, GetPPDKeyword(), entry[1]))
            box->setEnabled(false);
    }
    if (DisabledByCondition(PaneOf(*this), GetPPDKeyword()))
        box->setEnabled(false);
    return 0;
}

void PFCheckBox::HoldAtDefault() {
    if (!HeldByCondition(PaneOf(*this), GetPPDKeyword()) || GetControlBlkPtr() == nullptr)
        return;
    SetControlValueToDefault();
    ppd_file_t *ppd = GetParentPanel() ? GetParentPanel()->GetCurrentPPD() : nullptr;
    if (choices_ && MarkedPosition(ppd, GetPPDKeyword(), *choices_) !=
                        ChoicePositionForValue(GetOwnDefaultValue()))
        SetValueChanged(true);
}

bool PFCheckBox::GetValueToPreset() {
    const bool taken = PPDCheckBoxExt::GetValueToPreset();
    HoldAtDefault();
    return taken;
}

bool PFCheckBox::SetValueFromUIToControl() {
    const bool stored = PPDCheckBoxExt::SetValueFromUIToControl();
    HoldAtDefault();
    return stored;
}

int PFCheckBox::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                               controlkit::SummaryOrder *order) {
    if (!HeldByCondition(PaneOf(*this), GetPPDKeyword()))
        return PPDCheckBoxExt::GetSummaryText(dictionary, order);
    const int position = ChoicePositionForValue(GetOwnDefaultValue());
    if (dictionary == nullptr || order == nullptr || !choices_ ||
        std::size_t(position) >= choices_->size() || (*choices_)[std::size_t(position)].size() < 3)
        return 0;
    (*dictionary)[titleText_] =
        std::string(controlkit::CutUTF8((*choices_)[std::size_t(position)][2], 23));
    order->push_back(titleText_);
    return 0;
}

bool PFCheckBox::WriteChoiceToHost() {
    if (!IsValueChanged() || !choices_)
        return false;
    const int position = ChoicePositionForValue(DataNumber());
    if (std::size_t(position) >= choices_->size() || (*choices_)[std::size_t(position)].size() < 2)
        return false;
    if (!AskHost(GetParentPanel(), GetPPDKeyword(), (*choices_)[std::size_t(position)][1]))
        return false;
    SetValueChanged(false);
    return true;
}

bool PFCheckBox::SetValueToTicket(platform::PrintSettings *, bool) {
    return WriteChoiceToHost();
}

bool PFCheckBoxExt::SetValueToTicket(platform::PrintSettings *settings, bool locked) {
    if (!WriteChoiceToHost())
        return false;
    return BaseSetValueToTicket(settings, locked);
}

// --- The pane's own check box -----------------------------------------------------------------

bool PFNonPPDCheckBox::SetValueToTicket(platform::PrintSettings *settings, bool locked) {
    // A box a constraint disabled (booklet margin without a booklet) is off in the ticket.
    if (GetDisableCount() > 0 && GetControlBlkPtr() != nullptr)
        GetControlBlkPtr()->setNumber(0);
    return CheckBox::SetValueToTicket(settings, locked);
}

} // namespace qz::features
