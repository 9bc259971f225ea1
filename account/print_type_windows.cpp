/*
 * Builds and runs the setup sheets for secure, sample, delayed and mailbox printing, plus the
 * start-time control and two message windows. Sheet constructors fill a dialog from the static
 * layouts and access records below. A sheet opens modally on the committed values; OK reads the
 * fields, checks them and only then commits, while Cancel shows the committed values again and may
 * reset the pane's print type list. The clock likewise keeps a value read from the picker apart
 * from the committed one. Sheets reach the list, and the delayed sheet's OK mark, through the
 * pane.
 */
#include "print_type_windows.h"

#include "print_type_controls.h"
#include "print_type_keys.h"
#include "print_type_pde.h"

#include <app_environment.h>
#include <bundle.h>
#include <ui_interface_file.h>
#include <ui_toolkit.h>

#include <cstdio>
#include <cstring>

namespace qz::account {

namespace {

using controlkit::AccessInfo;
using controlkit::ConstraintInfo;
using controlkit::PopupIniData;

constexpr const char *kCurrentUser = "kCurrentUser";

// Empty records for controls that have no constraints or no ticket and preference keys, such as
// the labels. They are passed by address, so they live at namespace scope rather than in a
// constructor.
const ConstraintInfo kNoConstraints{};
const AccessInfo kNoAccess{};
const AccessInfo kUserNameAccess{controlkit::kValueTypeText, controlkit::kValueTypeText,
                                 kPrintTypeUserNameTicketKey, kPrintTypeUserNameReference};
// Shares the user name's ticket key but has no reference. The secure sheet builds either the login
// field with this record or the plain user name field with the one above, so one sheet never has
// two fields for the same key.
const AccessInfo kLoginNameAccess{controlkit::kValueTypeText, controlkit::kValueTypeText,
                                  kPrintTypeUserNameTicketKey, nullptr};
const AccessInfo kDocumentNameAccess{controlkit::kValueTypeText, controlkit::kValueTypeText,
                                     kDocumentNameTicketKey, kDocumentNameReference};
// The Vermoll variant carries the same keys.
const AccessInfo kDocumentListAccess{controlkit::kValueTypeNumber, controlkit::kValueTypeNumber,
                                     kDocumentNameTypeTicketKey, kDocumentNameTypeReference};
const AccessInfo kPasscodeAccess{controlkit::kValueTypePassword, controlkit::kValueTypePassword,
                                 kPrintTypePasswordTicketKey, kPrintTypePasswordReference};
const AccessInfo kMailBoxNumberAccess{controlkit::kValueTypeText, controlkit::kValueTypeText,
                                      kPrintTypeMBNTicketKey, kPrintTypeMBNReference};
const AccessInfo kMailBoxPasswordAccess{
    controlkit::kValueTypePassword, controlkit::kValueTypePassword, kPrintTypeMBNPasswordTicketKey,
    kPrintTypeMBNPasswordReference};
const AccessInfo kStartTimeAccess{controlkit::kValueTypeDate, controlkit::kValueTypeDate,
                                  kDelayPrintTicketKey, kDelayPrintReference};

constexpr const char *kDocumentItems[] = {"Document Name Type Auto",
                                          "Document Name Type Enter Name"};
// Only the item names differ from the list above; both lists use kDocumentListAccess, so the
// choice lands under the same keys whichever sheet made it.
constexpr const char *kMailBoxDocumentItems[] = {"MailBox Document Name Type Auto",
                                                 "MailBox Document Name Type Enter Name"};
const PopupIniData kDocumentListIni{0, 1, -1, kDocumentItems};
const PopupIniData kMailBoxDocumentListIni{0, 1, -1, kMailBoxDocumentItems};

// Midnight, 00:00. ClockControl keeps a pointer to this record and reads it whenever the default
// is asked for, so it must outlive the control.
const PTTimeRecord kStartTimeDefault{0, 0};

// The layouts let PTSheetWindow serve all four sheets: AddButtons takes the button tags from here,
// and GetSummaryText compares the last value with the list's selection. A wrong print type value
// would make a sheet's summary appear under another type.
constexpr PTSheetLayout kSampleLayout{"SamplePrintWnd", kSampleHelpTag,   kSampleRestoreTag,
                                      kSampleOKTag,     kSampleCancelTag, kJobTypeSample};
constexpr PTSheetLayout kSecureLayout{"SecurePrintWnd", kSecureHelpTag,   kSecureRestoreTag,
                                      kSecureOKTag,     kSecureCancelTag, kJobTypeSecure};
constexpr PTSheetLayout kDelayedLayout{"DelayedPrintWnd", kDelayedHelpTag,   kDelayedRestoreTag,
                                       kDelayedOKTag,     kDelayedCancelTag, kJobTypeTime};
constexpr PTSheetLayout kMailBoxLayout{"MailBoxPrintWnd", kMailBoxHelpTag,   kMailBoxRestoreTag,
                                       kMailBoxOKTag,     kMailBoxCancelTag, kJobTypeMBN};

// The sheet and window constructors test the resulting window for null and add no controls without
// one.
ui::Window *WindowNamed(ui::InterfaceFile &nib, const char *name) {
    return nib.outlet<ui::Window>(name);
}

// Pads to at least two digits and never cuts: 7 gives "07", 123 gives "123". Preference, ticket
// and summary texts all rely on this padding.
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// Reads two plain decimal digits at the given position; "09" gives 0 * 10 + 9 = 9. The value is
// written only on success, so a caller's variable keeps its old content when the text is too short
// or holds another character.
bool TwoDigitsAt(std::string_view text, std::size_t at, int &value) {
    if (text.size() < at + 2)
        return false;
    const char high = text[at], low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9')
        return false;
    value = (high - '0') * 10 + (low - '0');
    return true;
}

} // namespace

// --- Buttons ---------------------------------------------------------------------------------

bool SetupWndOKButton::UIEventHandler() {
    (void)sheet_->OnOK();
    // True is returned whatever OnOK reports; a refusal shows only in the sheet staying open.
    return true;
}

bool SetupWndCancelButton::UIEventHandler() {
    (void)sheet_->OnCancel();
    return true;
}

bool SetupWndDefaultButton::UIEventHandler() {
    // The sheet is not closed here, so the user can still confirm or cancel the defaults.
    sheet_->OnRestore();
    return true;
}

// --- ClockControl ----------------------------------------------------------------------------

std::optional<PTTimeRecord> ParsePreferenceTime(std::string_view text) {
    // Accepts "HH:MM" from 00:00 to 23:59. "07:30" gives 7 and 30, while "7:30" is too short and
    // "24:00" is out of range, so both give no value. Text after the fifth character is ignored.
    // The length test must come first, because text[2] is read right after it.
    int hour = 0, minute = 0;
    if (text.size() < 5 || text[2] != ':' || !TwoDigitsAt(text, 0, hour) ||
        !TwoDigitsAt(text, 3, minute) || hour > 23 || minute > 59)
        return std::nullopt;
    return PTTimeRecord{std::int16_t(hour), std::int16_t(minute)};
}

// The limits record supplies only the default time; the picked time is not checked against it
// here. The pointer is stored, not the record, so the caller must keep the record alive. A null
// preference user becomes an empty string.
void ClockControl::CreateControl(ui::Widget *picker, const PTTimeRecord *limits,
                                 const ConstraintInfo *constraints, const AccessInfo *access,
                                 const char *preferenceUser, const char *summaryKey) {
    BaseControl::CreateControl(picker);
    SetRecords(constraints, access, preferenceUser != nullptr ? preferenceUser : "");
    limits_ = limits;
    summaryKey_ = summaryKey;
}

// Must run before values are read or written, since it allocates the blocks. Clearing the read
// moment makes CompareTime and TicketText use the current time until the picker has been read
// again.
bool ClockControl::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *) {
    bundle_ = bundle;
    AllocateBlocks(controlkit::kNumberBlockSize);
    readMoment_.reset();
    return true;
}

// Copies bytes instead of casting the pointer, because the block is raw storage with no promise of
// a PTTimeRecord's alignment or type. With no block, or one too small, the record is returned as
// constructed.
PTTimeRecord ClockControl::Read(const controlkit::DataBlock *block) const {
    PTTimeRecord time;
    if (block != nullptr && block->capacity() >= sizeof time)
        std::memcpy(&time, block->data(), sizeof time);
    return time;
}

// A missing or too small block is left untouched, and the caller is not told.
void ClockControl::Write(controlkit::DataBlock *block, PTTimeRecord time) {
    if (block == nullptr || block->capacity() < sizeof time)
        return;
    block->clear();
    std::memcpy(block->data(), &time, sizeof time);
}

// The cast is there only because GetControlBlkPtr cannot be called on a const object; the block is
// just read, so CompareTime can stay const.
PTTimeRecord ClockControl::Committed() const {
    return Read(const_cast<ClockControl *>(this)->GetControlBlkPtr());
}

// The record holds only hour and minute but the picker wants a full date, so today's is filled in.
// std::tm counts years from 1900 and months from 0, hence the two additions. If the calendar
// lookup fails, the date keeps DateTime's initial values and the time is still set.
void ClockControl::Show(PTTimeRecord time) {
    auto *picker = ui::widget_cast<ui::DatePicker>(GetControlPtr());
    if (picker == nullptr)
        return;
    std::tm today{};
    ui::DateTime value;
    if (platform::localCalendar(platform::currentTime(), today)) {
        value.year = today.tm_year + 1900;
        value.month = today.tm_mon + 1;
        value.day = today.tm_mday;
    }
    value.hour = time.hour;
    value.minute = time.minute;
    picker->setDateTime(value);
}

// Reads the picker into the UI block, not the committed one, and notes when that happened. The
// noted moment decides later whether the chosen time still lies ahead: 10:30 read at 10:00 counts
// as later today even if the ticket text is made at 10:40.
controlkit::DataBlock *ClockControl::GetValueFromUI() {
    controlkit::DataBlock *ui = GetValueFromUIDataBlk();
    auto *picker = ui::widget_cast<ui::DatePicker>(GetControlPtr());
    if (ui == nullptr || picker == nullptr)
        return ui;
    const ui::DateTime shown = picker->dateTime();
    Write(ui, PTTimeRecord{std::int16_t(shown.hour), std::int16_t(shown.minute)});
    const std::time_t now = platform::currentTime();
    // The moment is set only after the calendar conversion succeeds, because a set moment tells
    // the other methods to use readCalendar_.
    if (platform::localCalendar(now, readCalendar_))
        readMoment_ = now;
    return ui;
}

// Commits what GetValueFromUI last stored; it does not look at the picker itself, so the read has
// to come first.
bool ClockControl::SetValueFromUIToControl() {
    controlkit::DataBlock *data = GetControlBlkPtr();
    if (data == nullptr)
        return false;
    Write(data, Read(GetValueFromUIDataBlk()));
    return true;
}

// Writes the committed time to the UI block as well as the picker, so a value read earlier but not
// committed cannot be picked up by a later commit.
bool ClockControl::SetControlValueToUI() {
    const PTTimeRecord time = Committed();
    Show(time);
    Write(GetValueFromUIDataBlk(), time);
    return true;
}

// Changes the picker alone. Both blocks keep their values until the picker is read and committed,
// which is what lets a restore be cancelled.
bool ClockControl::SetDefaultValueToUI() {
    Show(limits_ != nullptr ? *limits_ : PTTimeRecord{});
    return true;
}

// The counterpart of the method above: it changes the committed value and leaves the picker as it
// is.
bool ClockControl::SetControlValueToDefault() {
    Write(GetControlBlkPtr(), limits_ != nullptr ? *limits_ : PTTimeRecord{});
    return true;
}

// Stores "HH:MM", the form ParsePreferenceTime reads back; 7 and 5 become "07:05". No date is
// kept, so a remembered time applies to whichever day the job is sent.
bool ClockControl::ConvertToPreferenceString(TextBuffer &out) {
    if (GetControlBlkPtr() == nullptr)
        return false;
    const PTTimeRecord time = Committed();
    out.assign(TwoDigits(time.hour) + ":" + TwoDigits(time.minute));
    return true;
}

// Text that cannot be parsed still succeeds and commits a default-built record, so a damaged
// preference replaces the old time rather than leaving it. Only a missing block gives false.
bool ClockControl::ConvertFromPreferenceString(std::string_view text) {
    if (GetControlBlkPtr() == nullptr)
        return false;
    Write(GetControlBlkPtr(), ParsePreferenceTime(text).value_or(PTTimeRecord{}));
    return true;
}

// Returns -1, 0 or 1 for a committed time before, equal to or after the reference, in minutes of
// the day: 07:30 is 450 and 22:15 is 1335, giving -1. Seconds are ignored, so the running minute
// counts as equal.
int ClockControl::CompareTime() const {
    const PTTimeRecord committed = Committed();
    std::tm reference = readCalendar_;
    if (!readMoment_)
        (void)platform::localCalendar(platform::currentTime(), reference);
    const int a = committed.hour * 60 + committed.minute;
    const int b = reference.tm_hour * 60 + reference.tm_min;
    return a < b ? -1 : a == b ? 0 : 1;
}

// Turns the committed hour and minute into a full local date and time without a zone offset. The
// date is the day the picker was read, or the day after the current one when the time has already
// passed.
std::string ClockControl::TicketText() {
    const std::time_t now = platform::currentTime();
    // Never read in this dialog: the time counts from now.
    std::tm date = readCalendar_;
    if (!readMoment_)
        (void)platform::localCalendar(now, date);
    // With 07:30 committed and the picker read at 22:15, the comparison gives -1 and the date
    // comes from now plus 86400 seconds, one day. An equal minute keeps today's date.
    if (CompareTime() < 0)
        (void)platform::localCalendar(now + 86400, date);
    const PTTimeRecord time = Committed();
    // Month and day are padded because the text has fixed-width fields; the seconds are always 00,
    // as the record has none.
    return std::to_string(date.tm_year + 1900) + "-" + TwoDigits(date.tm_mon + 1) + "-" +
           TwoDigits(date.tm_mday) + "T" + TwoDigits(time.hour) + ":" + TwoDigits(time.minute) +
           ":00";
}

bool ClockControl::ConvertToTickectData(TextBuffer &out) {
    if (GetControlBlkPtr() == nullptr)
        return false;
    out.assign(TicketText());
    return true;
}

int ClockControl::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                 controlkit::SummaryOrder *order) {
    // A hidden or disabled clock adds no summary line. Every path returns 0, so the result does
    // not tell whether a line was added.
    if (dictionary == nullptr || summaryKey_ == nullptr || GetHideCount() > 0 ||
        GetDisableCount() > 0)
        return 0;
    // Takes the time from the picker instead of the committed block. The call also renews the read
    // moment, so asking for a summary shifts the reference used by CompareTime.
    const PTTimeRecord time = Read(GetValueFromUI());
    const std::string label = LocalizedString(bundle_, summaryKey_);
    (*dictionary)[label] = TwoDigits(time.hour) + ":" + TwoDigits(time.minute) + ":00";
    // The order list gets the same localized label that keys the dictionary; the two must match
    // for the line to be found.
    if (order != nullptr)
        order->push_back(label);
    return 0;
}

// --- Sheets ----------------------------------------------------------------------------------

PTSheetWindow::PTSheetWindow(PrintTypePDE *pane, ui::InterfaceFile &nib,
                             const PTSheetLayout &layout, std::string_view titleKey)
    : PopupWinInPanel(WindowNamed(nib, layout.window), titleKey), pane_(pane), layout_(layout) {}

// Null when the sheet has no window, so callers need no window test of their own before looking up
// a tag.
ui::Widget *PTSheetWindow::Tagged(int tag) const {
    ui::Window *window = GetWindow();
    return window != nullptr ? window->findByTag(tag) : nullptr;
}

void PTSheetWindow::AddLabel(int tag, const char *titleKey) {
    auto label = std::make_unique<PTStaticTextEditControl>();
    label->CreateControl(Tagged(tag), nullptr, &kNoConstraints, &kNoAccess, nullptr, nullptr,
                         titleKey);
    (void)Add(std::move(label));
}

// Adds the list that chooses how the document name is made, the name field and both labels. The
// mailbox flag changes item names and text keys, not the access records.
void PTSheetWindow::AddDocumentName(int listLabelTag, const char *listLabelKey, int nameLabelTag,
                                    const char *nameLabelKey, int listTag, int nameTag,
                                    bool mailbox) {
    AddLabel(listLabelTag, listLabelKey);
    AddLabel(nameLabelTag, nameLabelKey);
    // Auto (value 1) disables the name field and its label.
    listTags_ = {nameTag, nameLabelTag};
    // The three members build on each other, so they are filled in this order and before the list
    // receives the address of listConstraints_.
    disableLists_ = {controlkit::ControlList(listTags_)};
    listConstraints_ = ConstraintInfo{disableLists_, {}, {}, {}};
    // The list also receives first(1) of the tags, which is the name field without its label. That
    // is why nameTag must stay first in listTags_.
    auto list = std::make_unique<PTListCtrlExt>(
        pane_, Tagged(listTag), mailbox ? &kMailBoxDocumentListIni : &kDocumentListIni,
        &listConstraints_, &kDocumentListAccess, controlkit::ControlList(listTags_).first(1),
        mailbox ? "MailBox Retrieve Document Name" : "Retrieve Document Name",
        "Retrieve Document Name List");
    docList_ = Add(std::move(list));
    auto name = std::make_unique<PTDUTextEditCtrl>();
    PTFieldVariant variant{pane_->getPDEType(), pane_->getOPSPDFDriver(), 0, mailbox};
    name->CreateControl(pane_, Tagged(nameTag), variant, &kDocumentNameAccess,
                        mailbox ? "MailBox Document Name" : "Document Name");
    (void)Add(std::move(name));
}

// The restore, OK and cancel buttons are given this sheet and call back into OnRestore, OnOK and
// OnCancel.
void PTSheetWindow::AddButtons() {
    auto help = std::make_unique<PrintTypeHelpBtn>();
    help->CreateControl(Tagged(layout_.help));
    (void)Add(std::move(help));
    auto restore = std::make_unique<SetupWndDefaultButton>(this);
    restore->CreateControl(Tagged(layout_.restore), "PT Setup Window Rstr Buttons");
    (void)Add(std::move(restore));
    auto ok = std::make_unique<SetupWndOKButton>(this);
    ok->CreateControl(Tagged(layout_.ok), "PT Setup Window OK Buttons");
    (void)Add(std::move(ok));
    auto cancel = std::make_unique<SetupWndCancelButton>(this);
    cancel->CreateControl(Tagged(layout_.cancel), "PT Setup Window Cancel Buttons");
    (void)Add(std::move(cancel));
}

// Refreshes the fields before every opening. On the first one it also applies the document list's
// constraint, so the name field starts out disabled if the list stands at Auto. Returns 0 without
// a window, otherwise the modal result.
int PTSheetWindow::ActivateWindow() {
    ui::Window *window = GetWindow();
    if (window == nullptr)
        return 0;
    SetCurrentValueToUI();
    if (!IsActived()) {
        if (docList_ != nullptr)
            (void)docList_->DoControlConstrain();
        ChangeActivedStatus();
    }
    return window->runModal();
}

// Reads all fields, then checks them all, then commits. A refusal leaves before
// SetValueFromUIToControl, so no field is committed and the sheet stays open; checking and
// committing in one loop would leave a half-changed sheet.
bool PTSheetWindow::OnOK() {
    SycValueFromUI();
    for (int i = 0; i < GetControlCount(); ++i) {
        controlkit::BaseControl *control = GetControlAt(i);
        // Despite the name, true from InvalidateData means the value may stand. The second check
        // is skipped when the first one fails.
        if (!control->PreInvalidateData() || !control->InvalidateData())
            return false;
    }
    SetValueFromUIToControl();
    // Remembers that the delayed sheet was confirmed. OnCancel uses this mark to decide whether
    // the delayed type may stay selected.
    const PTListCtrl *list = pane_->getPrintTypeListCtrlPtr();
    if (list != nullptr && list->SelectedItemKey() == "Job Type Time") {
        if (DelayedPrintWindow *delayed = pane_->getDelayedPrintWndPtr())
            delayed->setOKButtonStatus(true);
    }
    DeactivateWindow(1);
    return true;
}

// Closes the sheet in every case; the result tells only whether the chosen print type was kept.
// The loop stops at the first control that does not hold on cancel.
bool PTSheetWindow::OnCancel() {
    bool held = true;
    for (int i = 0; i < GetControlCount() && held; ++i) {
        controlkit::BaseControl *control = GetControlAt(i);
        held = control->PreInvalidateDataOnCancel() && control->InvalidateDataOnCancel();
    }
    PTListCtrl *list = pane_->getPrintTypeListCtrlPtr();
    // Cancelling a delayed sheet that was never confirmed gives the type up, since no start time
    // was agreed. After an earlier OK, the cancel keeps the type and the committed time.
    if (list != nullptr && list->SelectedItemKey() == "Job Type Time") {
        const DelayedPrintWindow *delayed = pane_->getDelayedPrintWndPtr();
        if (delayed == nullptr || !delayed->getOKButtonStatus())
            held = false;
    }
    // The list goes back to its default choice, and its event handler is then run explicitly so
    // that it also reacts to the change.
    if (!held && list != nullptr) {
        (void)list->SetDefaultValueToUI();
        (void)list->SimulationUIEventHandler();
    }
    // Typing dropped by the cancel leaves the fields too.
    SetCurrentValueToUI();
    DeactivateWindow(0);
    return held;
}

void PTSheetWindow::OnRestore() {
    (void)SetDefaultValueToUI();
}

int PTSheetWindow::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                  controlkit::SummaryOrder *order) {
    // Only the sheet of the selected type reports. With secure printing chosen, the sample,
    // delayed and mailbox sheets return here and leave the dictionary untouched.
    const PTListCtrl *list = pane_->getPrintTypeListCtrlPtr();
    if (list == nullptr || list->SelectedValue() != layout_.printType)
        return 0;
    return PopupWinInPanel::GetSummaryText(dictionary, order);
}

SecurePrintWindow::SecurePrintWindow(PrintTypePDE *pane, ui::InterfaceFile &nib,
                                     std::string_view titleKey,
                                     std::vector<ui::Widget *> &encryptList, bool vermoll)
    : PTSheetWindow(pane, nib, kSecureLayout, titleKey), vermoll_(vermoll) {
    // Without the dialog the object is left with no controls, and nothing is added to the encrypt
    // list.
    if (GetWindow() == nullptr)
        return;
    AddLabel(kSecureUserNameLabelTag, "Print Type User Name Text");
    // The login field replaces the plain user name field only for a supported keyword outside the
    // Vermoll family. Both use the same widget tag, so exactly one of them may be created.
    if (pane->IsKeywordSupported() && !vermoll) {
        auto login = std::make_unique<KPTWNDLOGINTECTRL>();
        login->PTWndLoginTECtrl(pane, Tagged(kSecureUserNameTag), &kLoginNameAccess, "User ID");
        (void)Add(std::move(login));
    } else {
        auto user = std::make_unique<PTUITextEditCtrl>();
        user->CreateControl(pane, Tagged(kSecureUserNameTag),
                            PTFieldVariant{pane->getPDEType(), vermoll, 0, false}, &kUserNameAccess,
                            "User ID");
        (void)Add(std::move(user));
    }
    // One key goes to both the passcode field and its label, so the two work from the same limit.
    const char *minimumKey = vermoll ? kPasswdLimitKey : kMinDigitPasscodeKey;
    auto passcode = std::make_unique<PTPWTextEditCtrl>();
    passcode->CreateControl(pane, Tagged(kSecurePasscodeTag), minimumKey, &kPasscodeAccess,
                            "Password", vermoll);
    passcode_ = Add(std::move(passcode));
    auto label = std::make_unique<PTPWStaticTextEditControl>();
    label->CreateControl(Tagged(kSecurePasscodeLabelTag), minimumKey, "Password Text");
    const PTPWStaticTextEditControl *passcodeLabel = Add(std::move(label));
    // Add can yield no control, so the link to the label and the encrypt entry are made only for a
    // passcode field that exists. The entry is the bare widget pointer and owns nothing.
    if (passcode_ != nullptr) {
        passcode_->SetLabel(passcodeLabel);
        // The Vermoll family sends the passcode sealed.
        if (vermoll)
            encryptList.push_back(passcode_->GetControlPtr());
    }
    AddDocumentName(kSecureDocListLabelTag, "Retrieve Document Name List", kSecureDocNameLabelTag,
                    "Document Name Text", kSecureDocListTag, kSecureDocNameTag, false);
    AddButtons();
}

SamplePrintWindow::SamplePrintWindow(PrintTypePDE *pane, ui::InterfaceFile &nib,
                                     std::string_view titleKey, bool vermoll)
    : PTSheetWindow(pane, nib, kSampleLayout, titleKey), vermoll_(vermoll) {
    // This sheet has no password field, which is why its constructor takes no encrypt list.
    if (GetWindow() == nullptr)
        return;
    AddLabel(kSampleUserNameLabelTag, "Print Type User Name Text");
    auto user = std::make_unique<PTUITextEditCtrl>();
    user->CreateControl(pane, Tagged(kSampleUserNameTag),
                        PTFieldVariant{pane->getPDEType(), vermoll, 0, false}, &kUserNameAccess,
                        "User ID");
    (void)Add(std::move(user));
    AddDocumentName(kSampleDocListLabelTag, "Retrieve Document Name List", kSampleDocNameLabelTag,
                    "Document Name Text", kSampleDocListTag, kSampleDocNameTag, false);
    AddButtons();
}

DelayedPrintWindow::DelayedPrintWindow(PrintTypePDE *pane, ui::InterfaceFile &nib,
                                       std::string_view titleKey)
    : PTSheetWindow(pane, nib, kDelayedLayout, titleKey) {
    if (GetWindow() == nullptr)
        return;
    // Midnight serves as the default start time, and the access record is of the date type because
    // the ticket carries a full date and time.
    auto clock = std::make_unique<ClockControl>();
    clock->CreateControl(Tagged(kDelayedTimeTag), &kStartTimeDefault, &kNoConstraints,
                         &kStartTimeAccess, kCurrentUser, "Start Print Time");
    clock_ = Add(std::move(clock));
    AddLabel(kDelayedTimeLabelTag, "Start Print Time Text");
    AddDocumentName(kDelayedDocListLabelTag, "Retrieve Document Name List", kDelayedDocNameLabelTag,
                    "Document Name Text", kDelayedDocListTag, kDelayedDocNameTag, false);
    AddButtons();
}

MailBoxPrintWindow::MailBoxPrintWindow(PrintTypePDE *pane, ui::InterfaceFile &nib,
                                       std::string_view titleKey,
                                       std::vector<ui::Widget *> &encryptList)
    : PTSheetWindow(pane, nib, kMailBoxLayout, titleKey) {
    if (GetWindow() == nullptr)
        return;
    AddLabel(kMailBoxNumberLabelTag, "MailBox Number Text");
    AddLabel(kMailBoxPasswordLabelTag, "MBN Password Text");
    auto number = std::make_unique<PTMBNTextEditCtrl>();
    number->CreateControl(pane, Tagged(kMailBoxNumberTag), kMailBoxSettingsKey,
                          &kMailBoxNumberAccess, "MailBox Number ID");
    (void)Add(std::move(number));
    auto password = std::make_unique<PTMBNTextEditCtrlExt>();
    password->CreateControl(pane, Tagged(kMailBoxPasswordTag), MailBoxPasswordLimits(),
                            &kMailBoxPasswordAccess, "MNB Password", false);
    // Unlike the secure sheet's passcode, the mailbox password goes on the encrypt list whatever
    // the driver family.
    if (PTMBNTextEditCtrlExt *added = Add(std::move(password)))
        encryptList.push_back(added->GetControlPtr());
    AddDocumentName(kMailBoxDocListLabelTag, "MailBox Document Name List", kMailBoxDocNameLabelTag,
                    "MailBox Document Name Text", kMailBoxDocListTag, kMailBoxDocNameTag, true);
    AddButtons();
}

// --- Windows ---------------------------------------------------------------------------------

AboutWindow::AboutWindow(PrintTypePDE *pane, ui::InterfaceFile &nib)
    : PopupWinInPanel(WindowNamed(nib, "PassCodeAboutWnd"), {}), pane_(pane) {
    // The button callbacks below capture this object, so it must stay at the same address while
    // the window holds its buttons.
    ui::Window *window = GetWindow();
    if (window == nullptr)
        return;
    auto message = std::make_unique<PTStaticTextEditControl>();
    message->CreateControl(window->findByTag(kNoticeMessageTag), nullptr, &kNoConstraints,
                           &kNoAccess, nullptr, nullptr, "Message61");
    RunTimeAddNewControl(std::move(message));
    // OK gives up the chosen print type and lets the job go on: the list returns to its default
    // and the job status becomes print.
    auto ok = std::make_unique<PTMessageButton>([this] {
        // Printed as a normal job.
        if (PTListCtrl *list = pane_->getPrintTypeListCtrlPtr()) {
            (void)list->SetDefaultValueToUI();
            (void)list->SimulationUIEventHandler();
        }
        DeactivateWindow(1);
        pane_->setJobStatus(kJobStatusPrint);
    });
    ok->CreateControl(window->findByTag(kNoticeOKTag), "PT Message OK Btn");
    RunTimeAddNewControl(std::move(ok));
    // Cancel keeps the print type, holds the job and moves the focus to the pane's Setup button,
    // from which the sheet can be opened. The interface file and button are both tested, as either
    // may be absent.
    auto cancel = std::make_unique<PTMessageButton>([this] {
        if (ui::InterfaceFile *paneNib = pane_->GetNib())
            if (ui::Widget *setup = paneNib->findByTag(kPrintTypeSetupTag))
                setup->setFocus();
        pane_->setJobStatus(kJobStatusHold);
        DeactivateWindow(0);
    });
    cancel->CreateControl(window->findByTag(kNoticeCancelTag), "PT Message CANCEL Btn");
    RunTimeAddNewControl(std::move(cancel));
}

// Blocks until one of the buttons ends the window. The choice is also left in the pane's job
// status; without a dialog the result is 0 and that status does not change.
int AboutWindow::RunModel() {
    ui::Window *window = GetWindow();
    return window != nullptr ? window->runModal() : 0;
}

ErrMsgWindow::ErrMsgWindow(PrintTypePDE *pane, ui::InterfaceFile &nib)
    : PopupWinInPanel(WindowNamed(nib, "ErrMsgWnd"), {}), pane_(pane) {
    ui::Window *window = GetWindow();
    if (window == nullptr)
        return;
    // Created without a title key, because Present fills in the text each time the window is
    // shown.
    auto text = std::make_unique<PTStaticTextEditControl>();
    text->CreateControl(window->findByTag(kMessageTextTag), nullptr, &kNoConstraints, &kNoAccess,
                        nullptr, nullptr, nullptr);
    RunTimeAddNewControl(std::move(text));
    auto ok = std::make_unique<PTMessageButton>([this] { DeactivateWindow(1); });
    ok->CreateControl(window->findByTag(kMessageOKTag), "PT Message OK Btn");
    RunTimeAddNewControl(std::move(ok));
}

// The text has to be set before RunModel, which does not return until the window closes. With no
// bundle the kNoTranslation text is shown, so the user still gets a window; with no window nothing
// appears and the result is 0.
int ErrMsgWindow::Present(const platform::Bundle *bundle, std::string_view messageKey) {
    ui::Window *window = GetWindow();
    if (window == nullptr)
        return 0;
    const std::string message =
        bundle != nullptr ? bundle->localizedString(messageKey, {}, platform::kNoTranslation)
                          : std::string(platform::kNoTranslation);
    if (auto *label = ui::widget_cast<ui::Label>(window->findByTag(kMessageTextTag)))
        label->setText(message);
    return RunModel();
}

int ErrMsgWindow::RunModel() {
    ui::Window *window = GetWindow();
    return window != nullptr ? window->runModal() : 0;
}

} // namespace qz::account
