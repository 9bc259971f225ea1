/*
 * Checks a typed list of pages, keeps it in a sorted, space-separated form, and shows, restores
 * and summarises it. Typed text passes the length and character checks of PreInvalidateData, then
 * the list rules of IsPageInputValid, and SetValueFromUIToControl is the step that stores it; that
 * step does no checking itself, so InvalidateData has to come first. The sheet builds the field
 * between two labels, and picking a new entry past the first in the separator list opens the
 * sheet. The media type list follows other lists on the panel: it is held at its default until one
 * of them stands at "MSI".
 */
#include "pf_separator.h"

#include "print_features_pde.h"

#include <bundle.h>
#include <constraints.h>
#include <pde_interfaces.h>
#include <ppd_options.h>
#include <print_settings.h>
#include <text_validation.h>
#include <ui_interface_file.h>
#include <ui_toolkit.h>
#include <utilities.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace qz::features {

using controlkit::BaseControl;
using controlkit::DataBlock;

namespace {

constexpr const char *kCurrentUser = "kCurrentUser";
constexpr const char *kTooManyPagesKey = "Message22d";

// The separator sheet's Cancel resets the separator list when no page list is stored.
constexpr controlkit::ControlID kSeparatorCancelReset[] = {IntSheetListCtrlID};

// These names serve twice in PFSeparatorWnd's constructor, for looking up the four button outlets
// and for AddSheetButtons, so a renamed button needs changing here alone.
const SheetObjects kSeparatorObjects{"SeparatorWnd", "SepWndOKPushButton", "SepWndCancelPushButton",
                                     "SepWndDefaultPushButton", "SepWndHelpPushButton"};

// GetValueToPreset reads the page list back under the ticket key given here. The record has static
// storage because the field is handed its address.
const controlkit::AccessInfo kSeparatorPageAccess{
    controlkit::kValueTypeText, controlkit::kValueTypeText,
    "com.tamsolin.qd.jt.printsettings.pdf.jp.SeparatorPageTicket", nullptr};

// atoi rules (leading blanks, a sign, digits), saturated to the int range instead of
// overflowing: a piece may hold 99 digits.
int PieceValue(std::string_view text) {
    // A piece without digits gives 0. IsPageInputValid relies on this, since 0 is below its lowest
    // page and an empty piece is therefore refused.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // Once the value reaches 4294967296 it stays there, so value * 10 + 9 fits in a long long
    // however many digits follow. "99999999999" stops at that cap and the final clamp returns
    // INT_MAX.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 32);
    value = negative ? -value : value;
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Drops the space character alone, wherever it stands, so "1 2,5" becomes "12,5" and reads as
// pages 12 and 5.
std::string WithoutSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            out += c;
    return out;
}

// Returns at least one piece: empty text gives a single empty piece, and "2," gives "2" and an
// empty one. Callers that turn pieces into numbers must handle empty text first, or it becomes a
// 0.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        pieces.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

std::string Decimal(int value) {
    if (value > 0) {
        // itoa returns the offset at which the digits start in the buffer, and the string is read
        // from there to the terminator. Ten digits of an int and the terminator fit in 16 bytes.
        // Zero and negative values take the std::to_string path below.
        char buffer[16];
        return std::string(buffer + controlkit::itoa(value, buffer));
    }
    return std::to_string(value);
}

controlkit::TextEditFilterData PageListFilter() {
    controlkit::TextEditFilterData filter;
    const std::int32_t ranges[3][2] = {{' ', ' '}, {',', ','}, {'0', '9'}};
    // The byte and the character ranges get the same three sets, so both kinds of check accept the
    // same input: space, comma and digits.
    for (controlkit::InputFilterData *set : {&filter.byteRanges, &filter.charRanges}) {
        set->count = 3;
        for (int i = 0; i < 3; ++i) {
            set->ranges[i][0] = ranges[i][0];
            set->ranges[i][1] = ranges[i][1];
        }
    }
    filter.messageKey = "Message22c";
    return filter;
}

} // namespace

const controlkit::TextIniData kSeparatorPageIni{"", "", 1, 99};
// Built once during static initialization. The page field is given its address and reads it
// through filter_, so it has to stay at namespace scope.
const controlkit::TextEditFilterData kSeparatorPageFilter = PageListFilter();

// For example "10, 2,05" splits into "10", "2" and "05" and is stored as "2 5 10". Empty input
// would give "0", because Split returns one empty piece; SetValueFromUIToControl therefore clears
// the store itself instead of calling this.
std::string PageListToStored(std::string_view screen) {
    std::vector<std::string> pieces = Split(WithoutSpaces(screen), ',');
    std::stable_sort(pieces.begin(), pieces.end(), [](const std::string &a, const std::string &b) {
        return controlkit::numCompare(a, b) < 0;
    });
    std::string stored;
    for (const std::string &piece : pieces) {
        if (!stored.empty())
            stored += ' ';
        // Going through the number drops leading zeros, so "007" is stored as "7".
        stored += Decimal(PieceValue(piece));
    }
    return stored;
}

// The early return keeps an empty list blank on screen; without it the single empty piece from
// Split would show as "0". The order is taken as stored, with no sorting here.
std::string PageListToShown(std::string_view stored) {
    if (stored.empty())
        return {};
    std::string shown;
    for (const std::string &piece : Split(stored, ' ')) {
        if (!shown.empty())
            shown += ',';
        shown += Decimal(PieceValue(piece));
    }
    return shown;
}

// --- PFSepTextEditCtrl ------------------------------------------------------------------------

void PFSepTextEditCtrl::CreateControl(ui::Widget *control, const controlkit::TextIniData *ini,
                                      const controlkit::ConstraintInfo *constraints,
                                      const controlkit::AccessInfo *access,
                                      const char *preferenceUser,
                                      const controlkit::TextEditFilterData *filter,
                                      const char *titleKey, int maxPageCount) {
    TextEditCtrl::CreateControl(control, ini, constraints, access, preferenceUser, filter);
    // The key is kept as a pointer and read again in GetSummaryText, so it must outlive the
    // control; the sheet passes a string literal.
    titleKey_ = titleKey;
    maxPageCount_ = maxPageCount;
}

// The cheap whole-text checks come first and the numbers last. The text should not be empty, since
// front and back are read; InvalidateData gets here after PreInvalidateData has refused empty
// text.
int PFSepTextEditCtrl::IsPageInputValid(std::string_view text) const {
    if (!controlkit::validateInputForUTF8(text, filter_))
        return kPageListMalformed;
    if (controlkit::IsAllSpace(text))
        return kPageListMalformed;
    if (text.front() == ',' || text.back() == ',')
        return kPageListMalformed;
    const std::string compact = WithoutSpaces(text);
    // Looked for after the spaces are gone, so "2, ,5" is caught as well as "2,,5".
    if (compact.find(",,") != std::string::npos)
        return kPageListMalformed;
    // A list has one comma fewer than pages: with a limit of 20, 19 commas pass and 20 commas,
    // meaning 21 pages, are too many. This comes before the range check, so an overlong list gets
    // its own message even if a number in it is out of range.
    if (std::count(compact.begin(), compact.end(), ',') >= maxPageCount_)
        return kPageListTooMany;
    int smallest = INT_MAX;
    int largest = INT_MIN;
    // The smallest and largest values are enough to judge the whole list. This also catches what
    // the earlier comma checks let through: " ,5" starts with a space, but its first piece is
    // empty, counts as 0 and fails the lower limit of 2. Oversized numbers saturate in PieceValue
    // and fail the upper limit.
    for (const std::string &piece : Split(compact, ',')) {
        const int value = PieceValue(piece);
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
    }
    return smallest < 2 || largest > 9999 ? kPageListMalformed : kPageListValid;
}

const platform::Bundle *PFSepTextEditCtrl::Bundle() const {
    auto *panel = dynamic_cast<controlkit::BasePrintPanel *>(GetParentPanel());
    return panel != nullptr ? panel->GetPDEBundleRef() : nullptr;
}

// Null when the parent panel is not a PFSheet, in which case ToGetSummaryText answers false and
// the field stays out of the summary.
PrintFeaturesPDE *PFSepTextEditCtrl::Pane() const {
    auto *sheet = dynamic_cast<PFSheet *>(GetParentPanel());
    return sheet != nullptr ? sheet->GetPane() : nullptr;
}

// A field that is hidden or disabled, even by one of several holders, is not checked.
// InvalidateData and InvalidateDataOnCancel both answer true then, so the user is not stopped by a
// field that can't be edited.
bool PFSepTextEditCtrl::ToValidate() {
    const DataBlock *ui = GetValueFromUI();
    return GetHideCount() == 0 && GetDisableCount() == 0 && ui != nullptr &&
           GetControlPtr() != nullptr;
}

// Applies the limits from ini_, 1 to 99 for the separator field, and then the character filter. It
// shows no message; InvalidateData does that when this returns false.
bool PFSepTextEditCtrl::PreInvalidateData() {
    const DataBlock *ui = GetValueFromUI();
    if (ui == nullptr || ini_ == nullptr)
        return false;
    const std::string_view text = ui->text();
    if (text.empty())
        return false;
    const int length = controlkit::GetStringLength(text);
    if (length < int(ini_->minLength) || length > int(ini_->maxLength))
        return false;
    return controlkit::validateInput(text, filter_);
}

// True means the sheet may go on, despite the name. False means the text was refused and
// ShowErrMsg has been called with the matching kind.
bool PFSepTextEditCtrl::InvalidateData() {
    if (!ToValidate())
        return true;
    if (!PreInvalidateData()) {
        ShowErrMsg(kPageListMalformed);
        return false;
    }
    const int kind = IsPageInputValid(GetValueFromUIDataBlk()->text());
    if (kind == kPageListValid)
        return true;
    ShowErrMsg(kind);
    return false;
}

// The sheet asks this first; the refusal (with its message) comes from InvalidateDataOnCancel.
bool PFSepTextEditCtrl::PreInvalidateDataOnCancel() {
    return true;
}

// Judges the stored list, not the typed text. With "2 5" stored it answers true whatever is on
// screen; with nothing stored and the field usable, it reports the malformed message and answers
// false.
bool PFSepTextEditCtrl::InvalidateDataOnCancel() {
    const DataBlock *stored = GetControlBlkPtr();
    if (!ToValidate() || (stored != nullptr && !stored->text().empty()))
        return true;
    ShowErrMsg(kPageListMalformed);
    return false;
}

// The "too many pages" kind has its own message key and other kinds use the filter's. Without a
// key, a widget or a bundle it returns silently, but callers still refuse the input.
void PFSepTextEditCtrl::ShowErrMsg(int kind) {
    if (filter_ == nullptr || filter_->messageKey == nullptr)
        return;
    ui::Widget *field = GetControlPtr();
    const platform::Bundle *bundle = Bundle();
    if (field == nullptr || bundle == nullptr)
        return;
    ui::Alert alert;
    alert.informativeText =
        LocalizedString(bundle, kind == kPageListTooMany ? kTooManyPagesKey : filter_->messageKey);
    alert.buttons.push_back(LocalizedString(bundle, "Alert OK Btn"));
    (void)field->toolkit().runAlert(alert);
    // Done after the alert has run, so that typing continues in the field that was refused.
    field->setFocus();
}

bool PFSepTextEditCtrl::SetControlValueToUI() {
    const DataBlock *stored = GetControlBlkPtr();
    if (stored == nullptr)
        return false;
    const std::string shown = PageListToShown(stored->text());
    // The size is that of the text shown, not of the stored form, and is set before ShowText puts
    // the text on screen.
    setDataBlkSize(std::uint32_t(controlkit::GetStringLength(shown)));
    ShowText(shown);
    return true;
}

bool PFSepTextEditCtrl::SetValueFromUIToControl() {
    DataBlock *stored = GetControlBlkPtr();
    const DataBlock *ui = GetValueFromUIDataBlk();
    if (stored == nullptr)
        return false;
    // An empty field means no page list, which is a valid result here. Converting it would store
    // "0" instead.
    if (ui == nullptr || ui->text().empty()) {
        stored->clear();
        return true;
    }
    stored->setText(PageListToStored(ui->text()));
    return true;
}

// Each check that can fail comes before the store is written, so a missing ticket or one that is
// not a string leaves the current list as it was. On success the screen is refreshed from the new
// list.
bool PFSepTextEditCtrl::GetValueToPreset() {
    controlkit::PanelInterface *panel = GetParentPanel();
    platform::PrintSettings *settings = panel ? panel->GetCurrentPMPrintSettings() : nullptr;
    const controlkit::AccessInfo *access = GetAccessInfo();
    DataBlock *stored = GetControlBlkPtr();
    if (settings == nullptr || access == nullptr || access->ticketKey == nullptr ||
        stored == nullptr)
        return false;
    platform::SettingValue value;
    if (platform::PMPrintSettingsGetValue(settings, access->ticketKey, &value) !=
        platform::kPMNoError)
        return false;
    const auto *text = std::get_if<std::string>(&value);
    if (text == nullptr)
        return false;
    // The escaped form of 255 bytes takes at most four bytes per byte.
    FixedText<1024> copy;
    copy.assign(*text);
    controlkit::numstrtochar(copy, copy.size());
    FixedText<256> kept;
    kept.assign(copy.view());
    stored->setText(kept.view());
    return SetControlValueToUI();
}

// A hidden field writes no preference and still reports success, so whatever was saved earlier
// stays in place.
bool PFSepTextEditCtrl::SetValueToPreference() {
    if (GetHideCount() != 0)
        return true;
    return TextEditCtrl::SetValueToPreference();
}

bool PFSepTextEditCtrl::ToGetSummaryText() const {
    const PrintFeaturesPDE *pane = Pane();
    return pane != nullptr && !pane->IsSeparatorOff();
}

// Returns 0 whether or not a line was added, so the caller can't tell from the result. The value
// is the stored form, "2 5 10", not the comma form seen on screen.
int PFSepTextEditCtrl::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                      controlkit::SummaryOrder *order) {
    if (dictionary == nullptr || order == nullptr || titleKey_ == nullptr || !ToGetSummaryText())
        return 0;
    const DataBlock *stored = GetControlBlkPtr();
    const std::string title = LocalizedString(Bundle(), titleKey_);
    (*dictionary)[title] = stored != nullptr ? std::string(stored->text()) : std::string();
    // The order holds the same title that keys the dictionary entry, so the two must stay in step.
    order->push_back(title);
    return 0;
}

// --- PFSeparatorWnd ---------------------------------------------------------------------------

PFSeparatorWnd::PFSeparatorWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane, ppd_file_t *ppd)
    : PFSheet(nib, kSeparatorObjects, "Separator Window Title String", pane) {
    SeparatorPagetSTxt = nib.outlet<ui::Label>("SeparatorPagetSTxt");
    SepWindowPageEtxt = nib.outlet<ui::TextField>("SepWindowPageEtxt");
    SepWindowPageStatxt = nib.outlet<ui::Label>("SepWindowPageStatxt");
    SepWndOKPushButton = nib.outlet<ui::Button>(kSeparatorObjects.ok);
    SepWndCancelPushButton = nib.outlet<ui::Button>(kSeparatorObjects.cancel);
    SepWndDefaultPushButton = nib.outlet<ui::Button>(kSeparatorObjects.restoreDefault);
    SepWndHelpPushButton = nib.outlet<ui::Button>(kSeparatorObjects.help);

    auto first = std::make_unique<controlkit::StaticTextEditControl>();
    first->CreateControl(SeparatorPagetSTxt, nullptr, nullptr, nullptr, nullptr, nullptr,
                         "Separator Page Statics Text");
    // The raw pointer is taken before the move, because the unique_ptr is null afterwards. The
    // same order holds for the two controls below.
    SeparatorPagetSTxtCtrl = first.get();
    RunTimeAddNewControl(std::move(first));

    auto field = std::make_unique<PFSepTextEditCtrl>();
    // The last argument is the page limit used by IsPageInputValid. The records are passed by
    // address and have static storage.
    field->CreateControl(SepWindowPageEtxt, &kSeparatorPageIni, nullptr, &kSeparatorPageAccess,
                         kCurrentUser, &kSeparatorPageFilter, "Separator Location Title", 20);
    SepWindowPageEtxtCtrl = field.get();
    RunTimeAddNewControl(std::move(field));

    auto second = std::make_unique<controlkit::StaticTextEditControl>();
    second->CreateControl(SepWindowPageStatxt, nullptr, nullptr, nullptr, nullptr, nullptr,
                          "Separator Location Side Title");
    SepWindowPageStatxtCtrl = second.get();
    RunTimeAddNewControl(std::move(second));

    // Runs after the labels and the page field have been added, and passes the list of controls
    // that Cancel resets.
    AddSheetButtons(nib, kSeparatorObjects, kSeparatorCancelReset, "SpecifyPosition.htm", ppd);
}

// --- Separator, cover and media type lists ----------------------------------------------------

bool PFCoverList::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    const bool result = PFList::InitializeCtrl(bundle, ppd);
    // The tag is set after the base class has initialized, and the base result is returned even if
    // there is no widget to tag.
    if (GetControlPtr() != nullptr)
        GetControlPtr()->setTag(tag_);
    return result;
}

// Both values are read before the base handler runs. A changed entry past the first must be
// accepted by SetPPD before the sheet opens; going back to the first entry skips this and is left
// to the base handler, which runs in each case.
bool PFListExt::UIEventHandler() {
    const int now = ShownValue();
    const int old = UINumber();
    controlkit::PanelInterface *panel = GetParentPanel();
    ppd_file_t *ppd = panel != nullptr ? panel->GetCurrentPPD() : nullptr;
    if (now != old && now > 1 && ppd != nullptr) {
        if (SetPPD(ppd)) {
            // The panel needs no check here, because a non-null ppd was obtained from it.
            // Conflicts are updated before the sheet opens.
            panel->UpdateConflictsPanelControlFromPPD(ppd);
            SetValueChanged(true);
            auto *pane = dynamic_cast<PrintFeaturesPDE *>(panel);
            if (PFSeparatorWnd *sheet = pane != nullptr ? pane->getSepWnd() : nullptr)
                (void)sheet->ActivateWindow();
        } else if (ui::PopUpButton *popup = PopUp()) {
            // Values count from 1 and popup items from 0, so an old value of 3 selects item 2. An
            // old value of 0 falls back to the first item.
            popup->selectItem(old > 0 ? old - 1 : 0);
        }
    }
    return PFList::UIEventHandler();
}

// Only answers the question; UpdateConflictsPanelControlFromPPD does the disabling. One list in
// bring_ standing at "MSI" is enough for false. Lists that are absent or lack that choice are
// passed over, and with no panel the answer is true.
bool PFCoverTypeList::isDisabledAndRestoreDefault() {
    controlkit::PanelInterface *panel = GetParentPanel();
    if (panel == nullptr)
        return true;
    for (controlkit::ControlID tag : bring_) {
        auto *list = dynamic_cast<controlkit::PPDPopupControl *>(panel->GetPanelControl(tag));
        if (list == nullptr)
            continue;
        const int bypass = list->GetSFStringArrayIndex("MSI");
        if (bypass >= 0 && list->GetCurrentControlArrayNumber() == bypass)
            return false;
    }
    return true;
}

int PFCoverTypeList::UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) {
    const int status = PFList::UpdateConflictsPanelControlFromPPD(ppd);
    if (isDisabledAndRestoreDefault()) {
        // The default shown and marked; a mark the PPD already has is not asked for again (each
        // mark makes the host count the PPD's conflicts), which changes nothing.
        (void)BaseControl::SetDefaultValueToUI();
        // The flag pairs one Disable with one Enable, however often the conflicts are updated
        // while the list is held.
        if (!heldAtDefault_) {
            Disable();
            heldAtDefault_ = true;
        }
        const std::vector<ChoiceEntry> *choices = GetChoiceList();
        const int shown = GetCurrentControlArrayNumber();
        ppd_choice_t *marked = ppd != nullptr ? ppdFindMarkedChoice(ppd, GetPPDKeyword()) : nullptr;
        // Compares the key of the shown entry, its second field, with the marked choice. The index
        // and size tests must stay in front of the element access, since the shown index may be
        // out of range.
        const bool alreadyMarked = marked != nullptr && choices != nullptr && shown >= 0 &&
                                   std::size_t(shown) < choices->size() &&
                                   (*choices)[std::size_t(shown)].size() > 1 &&
                                   (*choices)[std::size_t(shown)][1] == marked->choice;
        if (ppd != nullptr && !alreadyMarked)
            (void)SetPPD(ppd);
    } else if (heldAtDefault_) {
        Enable();
        heldAtDefault_ = false;
    }
    return status;
}

// The flag is dropped without calling Enable, so the next conflict update that finds no "MSI"
// calls Disable again.
void PFCoverTypeList::ResetStatus() {
    PFList::ResetStatus();
    heldAtDefault_ = false;
}

bool PFCoverTypeList::GetValueToPreset() {
    controlkit::PanelInterface *panel = GetParentPanel();
    ppd_file_t *ppd = panel != nullptr ? panel->GetCurrentPPD() : nullptr;
    ppd_option_t *option = getPPDOptions();
    const std::vector<ChoiceEntry> *choices = GetChoiceList();
    if (ppd == nullptr || option == nullptr || choices == nullptr || GetControlBlkPtr() == nullptr)
        return false;
    const int index = GetIndexOfMarkedOptionWithKey(option, ppd, GetPPDKeyword());
    if (index < 0 || std::size_t(index) >= choices->size())
        return false;
    const ChoiceEntry &entry = (*choices)[std::size_t(index)];
    // Entries with three fields or fewer carry no conflict mark and count as free of conflict. For
    // those the host must agree to the change before the index is taken over; a conflicting entry
    // skips both steps and the method still goes on.
    if (entry.size() <= 3 || entry[3] != kConflictTrue) {
        platform::PDEPlugInCallback *host = panel->GetCurrentPDECallbackObj();
        if (host == nullptr || entry.size() < 2 ||
            !host->willChangePPDOptionKeyValue(GetPPDKeyword(), entry[1]))
            return false;
        ConvertFromPresetIndex(index);
    }
    // Comes after the conversion, so for the mailbox print type the default replaces the choice
    // just read.
    if (auto *pane = dynamic_cast<PrintFeaturesPDE *>(panel);
        pane != nullptr && pane->getPrintTypeMailbox())
        (void)SetControlValueToDefault();
    return true;
}

} // namespace qz::features
