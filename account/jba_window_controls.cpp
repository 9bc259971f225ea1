/*
 * Gives the sheets' text fields, radios, lists and check boxes their limits, checks, storing rules
 * and summary lines. LimitsFor picks a length range and a filter for each kind of field; the
 * formatter applies the filter and the maximum while the user types, and TextPasses later judges
 * the whole text, including the minimum. The controls share a JBASheetContext, which they ask for
 * the sheet's account mode, whether values are stored and whether details are entered at print
 * time. Through it they also reach the pane, whose prompt option and information setting change
 * what some fields write to the job.
 */
#include "jba_window_controls.h"

#include "jba_controls.h"
#include "jba_pde.h"

#include <base_print_panel.h>
#include <bundle.h>
#include <identity.h>
#include <ppd_numbers.h>
#include <preferences.h>
#include <text_validation.h>
#include <utf8.h>
#include <utilities.h>

#include <array>

namespace qz::account {

namespace {

using controlkit::InputFilterData;
using controlkit::TextEditFilterData;
using controlkit::TextIniData;

// In each filter the leading number counts the ranges that follow it, so adding a range means
// raising it too.
constexpr InputFilterData kAnyBytes{1, {{0x20, 0xFF}}};
constexpr InputFilterData kAnyChars{1, {{0x0020, 0xFFFF}}};
constexpr InputFilterData kAsciiRanges{1, {{0x20, 0x7E}}};
constexpr InputFilterData kDigitRanges{1, {{0x30, 0x39}}};
constexpr InputFilterData kAsciiKanaBytes{2, {{0x20, 0x7E}, {0xA1, 0xDF}}};
// ASCII, the yen sign and the half-width katakana the bytes 0xA1-0xDF stand for.
constexpr InputFilterData kAsciiKanaChars{3,
                                          {{0x0020, 0x007E}, {0x00A5, 0x00A5}, {0xFF61, 0xFF9F}}};
// ASCII, the yen sign, hiragana, katakana, the common ideographs, and the full-width forms
// together with half-width katakana up to U+FF9D.
constexpr InputFilterData kJapaneseChars{6,
                                         {{0x0020, 0x007E},
                                          {0x00A5, 0x00A5},
                                          {0x3040, 0x309F},
                                          {0x30A0, 0x30FF},
                                          {0x4E00, 0x9FFF},
                                          {0xFF01, 0xFF9D}}};

// Each entry pairs the byte ranges with the character ranges and names the message shown on
// refusal. LimitsFor hands out the addresses of these objects and the fields keep them, so they
// must outlive every sheet.
const TextEditFilterData kUserIDFilter{kAnyBytes, kAnyChars, "Warning52"};
const TextEditFilterData kLoginFilter{kAsciiKanaBytes, kJapaneseChars, "Warning32"};
const TextEditFilterData kPasswordFilter{kAsciiKanaBytes, kAsciiKanaChars, "Warning33"};
// Accepts the same characters as kPasswordFilter but has its own message, because the wide
// password has another length range.
const TextEditFilterData kPasswordWideFilter{kAsciiKanaBytes, kAsciiKanaChars, "Warning36"};
const TextEditFilterData kPasswordVermollFilter{kAsciiRanges, kAsciiRanges, "Warning33"};
const TextEditFilterData kDomainFilter{kAsciiRanges, kAsciiRanges, "Warning35"};
const TextEditFilterData kAccountFilter{kAsciiKanaBytes, kAsciiKanaChars, "Warning34"};
const TextEditFilterData kStorageIDFilter{kAnyBytes, kAnyChars, "Warning53"};
const TextEditFilterData kStoragePasswordFilter{kDigitRanges, kDigitRanges, "Message60"};

// Product types whose user password is 1 to 128 characters.
bool WidePasswordType(int pdeType) {
    return pdeType == 5 || pdeType == 6;
}

// Stands for one password character in the summary; it takes three bytes in UTF-8.
constexpr std::string_view kPasswordDot = "\xEF\xBD\xA5"; // U+FF65

// Null when the control has no parent yet or the parent is not a print panel; callers must test
// for it.
controlkit::BasePrintPanel *PanelOf(const controlkit::BaseControl &control) {
    return dynamic_cast<controlkit::BasePrintPanel *>(control.GetParentPanel());
}

// Whether the sheet's field summaries are offered now.
bool DetailsSummaryOpen(JBASheetContext &sheet) {
    // A sheet speaks for one account mode, so its fields are summarized just while the pane is in
    // that mode. A sheet reporting a mode other than 0 or 1 adds nothing.
    const int mode = sheet.SheetAccountMode();
    return (mode == 0 || mode == 1) && sheet.Pane().getAccountMode() == mode;
}

} // namespace

// Counts code points, not bytes: "a" followed by a two-byte letter is three bytes and gives 2.
// Counting stops where utf8::next fails, so malformed text yields the count of what came before.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (!utf8::next(text, pos))
            break;
        ++count;
    }
    return count;
}

// Refuses an edit whose result holds a character outside the filter or exceeds the maximum. The
// minimum is not tested here, since a text being typed starts out too short; TextPasses does that
// later.
bool KJBATEXTEDITFORMATTER::isPartialStringValid(ui::TextField &field, std::string_view proposed,
                                                 TextBuffer &error) {
    if (controlkit::validateInputForUTF8(proposed, filter_) &&
        CharacterCount(proposed) <= maxChars_)
        return true;
    error.assign("String too long.");
    field.toolkit().beep();
    return false;
}

// The two numbers in each entry are the minimum and maximum length. A minimum of 0 lets an empty
// field pass even the strict check, while 1 or more makes InvalidateStrict refuse it.
JBAFieldLimits LimitsFor(JBAField field, int pdeType, bool vermoll) {
    switch (field) {
    case JBAField::UserID:
        // Product type 3 with the flag set allows 32 characters; type 3 without it, or another
        // type with it, allows 63.
        return {{nullptr, "", 1, pdeType == 3 && vermoll ? 32u : 63u}, &kUserIDFilter};
    case JBAField::InputUserID:
        return {{nullptr, "", 1, 63}, &kUserIDFilter};
    case JBAField::Login:
        return {{nullptr, "", 1, 63}, &kLoginFilter};
    case JBAField::UserPassword:
        // Tested before the flag, so types 5 and 6 take 1 to 128 characters with the wide filter
        // whether or not the flag is set.
        if (WidePasswordType(pdeType))
            return {{nullptr, "", 1, 128}, &kPasswordWideFilter};
        return {{nullptr, "", 4, 12}, vermoll ? &kPasswordVermollFilter : &kPasswordFilter};
    case JBAField::Domain:
        return {{nullptr, "", 1, 64}, &kDomainFilter};
    case JBAField::Account:
        return {{nullptr, "", 0, 32}, &kAccountFilter};
    case JBAField::StorageID:
        // May stay empty here, whereas InputStorageID below needs at least one character. Both
        // allow 8 characters for product type 1 and 24 for the others.
        return {{nullptr, "", 0, pdeType == 1 ? 8u : 24u}, &kStorageIDFilter};
    case JBAField::InputStorageID:
        return {{nullptr, "", 1, pdeType == 1 ? 8u : 24u}, &kStorageIDFilter};
    case JBAField::StoragePassword:
        // The 0 is a starting value: JBAWndStrgTextEditCtrlExtPwd::InitializeCtrl replaces it with
        // the minimum from the PPD.
        return {{nullptr, "", 0, 12}, &kStoragePasswordFilter};
    }
    // Reached just for a value outside the enumeration. The filter is then null, and
    // InitializeCtrlFormat installs no edit filter.
    return {};
}

// --- JBAWndTextEditCtrl ----------------------------------------------------------------------

JBAWndTextEditCtrl::JBAWndTextEditCtrl(ui::Widget *control, const JBAFieldLimits &limits,
                                       const controlkit::AccessInfo *access, JBASheetContext &sheet,
                                       const char *summaryKey)
    : limits_(limits), sheet_(sheet), summaryKey_(summaryKey) {
    // Passes the address of the member copy, not of the argument, which may be gone once the
    // constructor returns.
    CreateControl(control, &limits_.ini, nullptr, access, nullptr, limits_.filter);
}

// The formatter receives the maximum as it is now; a later change of limits_.ini.maxLength would
// not reach it.
bool JBAWndTextEditCtrl::InitializeCtrlFormat() {
    if (ui::TextField *field = Field(); field != nullptr && limits_.filter != nullptr)
        field->setEditFilter(
            std::make_shared<KJBATEXTEDITFORMATTER>(limits_.filter, limits_.ini.maxLength));
    return true;
}

const platform::Bundle *JBAWndTextEditCtrl::SheetBundle() const {
    controlkit::BasePrintPanel *panel = PanelOf(*this);
    return panel ? panel->GetPDEBundleRef() : nullptr;
}

// A field can be hidden by the widget itself or by the control's hide count, and either one is
// enough.
bool JBAWndTextEditCtrl::IsShown() const {
    const ui::Widget *widget = GetControlPtr();
    return widget != nullptr && !widget->isHidden() && GetHideCount() <= 0;
}

// Hidden or disabled fields are left out of validation, since the user could not correct them.
// IsShown comes first because it also proves that the widget exists.
bool JBAWndTextEditCtrl::ToValidate() const {
    const ui::Widget *widget = GetControlPtr();
    return IsShown() && widget->isEnabled() && GetDisableCount() <= 0;
}

// With limits of 4 to 12, "abc" fails, "abcd" goes on to the filter, and an empty text passes only
// when emptyPasses is set. A text of nothing but spaces fails even when its length fits.
bool JBAWndTextEditCtrl::TextPasses(std::string_view text, bool emptyPasses) const {
    if (text.empty())
        return emptyPasses || limits_.ini.minLength == 0;
    if (controlkit::IsAllSpace(text))
        return false;
    // Compared as int because the limits are unsigned; a direct comparison would convert the
    // length.
    const int length = controlkit::GetStringLength(text);
    if (length < int(limits_.ini.minLength) || length > int(limits_.ini.maxLength))
        return false;
    return controlkit::validateInputForUTF8(text, limits_.filter);
}

std::string JBAWndTextEditCtrl::MessageText() const {
    const platform::Bundle *bundle = SheetBundle();
    if (bundle == nullptr || limits_.filter == nullptr || limits_.filter->messageKey == nullptr)
        return {};
    return LocalizedString(bundle, limits_.filter->messageKey);
}

// Needs the field to reach the toolkit, so without a widget nothing is shown. The focus is set
// after the modal alert has closed, which leaves the user in the field to correct.
void JBAWndTextEditCtrl::ShowErrMsg() {
    ui::Widget *field = GetControlPtr();
    const platform::Bundle *bundle = SheetBundle();
    if (field == nullptr)
        return;
    ui::Alert alert;
    alert.informativeText = MessageText();
    if (bundle != nullptr)
        alert.buttons.push_back(LocalizedString(bundle, "Alert OK Btn"));
    (void)field->toolkit().runAlert(alert);
    field->setFocus();
}

// True means the text is acceptable or the field is exempt. The UI value is fetched before the
// test, so the control has the current text even when the check is skipped.
bool JBAWndTextEditCtrl::Validate(bool emptyPasses) {
    (void)GetValueFromUI();
    if (!ToValidate() || TextPasses(UIText(), emptyPasses))
        return true;
    ShowErrMsg();
    return false;
}

// Despite the name, true means valid; an empty field passes.
bool JBAWndTextEditCtrl::InvalidateData() {
    return Validate(true);
}

// As InvalidateData, but an empty field fails when its minimum is above 0.
bool JBAWndTextEditCtrl::InvalidateStrict() {
    return Validate(false);
}

// The silent form: it shows no alert and leaves the focus alone, so it suits callers that just
// need the answer.
bool JBAWndTextEditCtrl::InvalidateDataAndReturnError() {
    (void)GetValueFromUI();
    return !ToValidate() || TextPasses(UIText(), true);
}

std::string JBAWndTextEditCtrl::UIText() const {
    const ui::TextField *field = ui::widget_cast<ui::TextField>(GetControlPtr());
    return field ? std::string(field->text()) : std::string();
}

// Reads the text back after showing it, so the control's own UI value follows the change as it
// would after typing.
void JBAWndTextEditCtrl::SetUIText(std::string_view text) {
    ShowText(text);
    (void)GetValueFromUI();
}

bool JBAWndTextEditCtrl::SetValueToPreference() {
    // A skipped store reports success, because a false here would look like a failed write.
    // ForceStore lifts both conditions.
    if (!forceStore_ && (!IsShown() || !sheet_.StoresValues()))
        return true;
    return TextEditCtrl::SetValueToPreference();
}

bool JBAWndTextEditCtrl::SetValueToPreferenceWithPrinterSettings() {
    // The same condition as in SetValueToPreference; the two must stay alike, or storing would
    // differ between system versions.
    if (!forceStore_ && (!IsShown() || !sheet_.StoresValues()))
        return true;
    return TextEditCtrl::SetValueToPreferenceWithPrinterSettings();
}

// Stores even a hidden field or one whose sheet stores nothing. The flag is raised for this one
// call and lowered again, so later stores follow the usual conditions.
bool JBAWndTextEditCtrl::ForceStore() {
    forceStore_ = true;
    const bool stored =
        IsLionOrLater() ? SetValueToPreferenceWithPrinterSettings() : SetValueToPreference();
    forceStore_ = false;
    return stored;
}

int JBAWndTextEditCtrl::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                       controlkit::SummaryOrder *order) {
    // Fields entered at print time are left out, since their stored text is not what the job will
    // carry. The return value is 0 on each path.
    if (summaryKey_ == nullptr || dictionary == nullptr || order == nullptr ||
        !DetailsSummaryOpen(sheet_) || sheet_.EnterAtPrintTimeCommitted() || !IsShown())
        return 0;
    const controlkit::DataBlock *data = GetControlBlkPtr();
    if (data == nullptr)
        return 0;
    std::string value;
    if (IsPassword()) {
        // One dot per character and not per byte, so the summary shows the password's length but
        // none of its text.
        for (std::size_t i = CharacterCount(data->text()); i > 0; --i)
            value += kPasswordDot;
    } else {
        value = data->text();
    }
    const std::string title = LocalizedString(SheetBundle(), summaryKey_);
    (*dictionary)[title] = value;
    order->push_back(title);
    return 0;
}

// --- User identifier -------------------------------------------------------------------------

bool JBAWndUserIDTextEditCtrl::ConfirmLength() {
    // Up to 32 characters there is nothing to ask. A longer identifier, 33 to 63 where the field
    // allows it, brings up the question: a nonzero answer returns false and leaves the focus,
    // while zero focuses the field and returns true.
    if (CharacterCount(UIText()) <= 32)
        return true;
    ui::Widget *field = GetControlPtr();
    if (field == nullptr)
        return true;
    const platform::Bundle *bundle = SheetBundle();
    ui::Alert alert;
    alert.informativeText = LocalizedString(bundle, "Warning69");
    alert.buttons = {LocalizedString(bundle, "Alert OK Btn"),
                     LocalizedString(bundle, "Alert Cancel Btn")};
    if (field->toolkit().runAlert(alert) != 0)
        return false;
    field->setFocus();
    return true;
}

// --- Login name ------------------------------------------------------------------------------

bool JBAWndLoginTECtrl::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    // The job's owner: from the user database, never from the environment.
    const std::optional<std::string> name = platform::realUserName();
    login_ = name ? controlkit::GetShortenString(*name, int(limits_.ini.maxLength)) : std::string();
    // A name that is missing, holds characters the filter refuses or is still too long after
    // shortening is replaced as a whole, so login_ is never empty from here on.
    if (login_.empty() || !controlkit::validateInputForUTF8(login_, limits_.filter) ||
        controlkit::GetStringLength(login_) > int(limits_.ini.maxLength))
        login_ = "UnknownUser";
    // The base set-up runs first and the login name is put in afterwards, so it replaces whatever
    // that left in the data block.
    const bool made = JBAWndTextEditCtrl::InitializeCtrl(bundle, ppd);
    (void)SetControlValueToDefault();
    return made;
}

// Uses login_, so InitializeCtrl must have found the name before. The size is set along with the
// text to keep the two in step.
bool JBAWndLoginTECtrl::SetControlValueToDefault() {
    if (controlkit::DataBlock *data = GetControlBlkPtr())
        data->setText(login_);
    setDataBlkSize(std::uint32_t(controlkit::GetStringLength(login_)));
    return true;
}

// Writes login_ and not the field's text. When the PPD has the prompt option and the information
// setting is 2, the job carries "UnknownUser" instead.
bool JBAWndLoginTECtrl::ConvertToTickectData(TextBuffer &out) {
    JBAPDE &pane = Sheet().Pane();
    if (pane.checkIsCostomizeUserPromptExist() && pane.getInfoSetting() == 2) {
        out.assign("UnknownUser");
        return true;
    }
    out.assign(login_);
    return true;
}

// --- Storage password ------------------------------------------------------------------------

bool JBAWndStrgTextEditCtrlExtPwd::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    // The PPD's minimum is held between 0 and the field's maximum of 12: 4 stays 4, 20 becomes 12,
    // and the -1 used without a PPD becomes 0.
    const int minimum = ppd ? GetPWMiniIntValueFromPPD(ppd, "QZMinDigitPasscode") : -1;
    limits_.ini.minLength = std::uint32_t(std::clamp(minimum, 0, int(limits_.ini.maxLength)));
    return JBAWndTextEditCtrlExtPwd::InitializeCtrl(bundle, ppd);
}

// Ignores the empty-passes argument, so both checks treat an empty password by its length: it
// passes with a minimum of 0 and fails with 4. Spaces need no test of their own because the filter
// takes digits alone.
bool JBAWndStrgTextEditCtrlExtPwd::TextPasses(std::string_view text, bool) const {
    const int length = controlkit::GetStringLength(text);
    return length >= int(limits_.ini.minLength) && length <= int(limits_.ini.maxLength) &&
           controlkit::validateInputForUTF8(text, limits_.filter);
}

std::string JBAWndStrgTextEditCtrlExtPwd::MessageText() const {
    std::string text = JBAWndTextEditCtrlExtPwd::MessageText();
    // The message names the minimum, known only once the PPD is read: with 4, the first "[n]"
    // becomes "4". A message without the mark stays as it is.
    if (const std::size_t at = text.find("[n]"); at != std::string::npos)
        text.replace(at, 3, std::to_string(limits_.ini.minLength));
    return text;
}

bool JBAWndStrgTextEditCtrlExtPwd::ConvertToTickectData(TextBuffer &out) {
    JBAPDE &pane = Sheet().Pane();
    // With the prompt option and information setting 1 the job gets an empty password, whatever
    // the field holds, and the conversion still counts as done.
    if (pane.checkIsCostomizeUserPromptExist() && pane.getInfoSetting() == 1) {
        out.assign("");
        return true;
    }
    return JBAWndTextEditCtrlExtPwd::ConvertToTickectData(out);
}

// Moves the cursor on when it stands in this field while the identity choice does not call for it.
// Without focus, or with the identity chosen, nothing happens.
int JBAWndStrgTextEditCtrlExtPwd::Update() {
    ui::TextField *field = Field();
    if (field == nullptr || !field->hasFocus() || Sheet().IdentityChosenInUI())
        return 0;
    if (ui::Widget *next = field->toolkit().nextInTabOrder(*field))
        next->setFocus();
    return 0;
}

// --- Radios ----------------------------------------------------------------------------------

JBAWndRadioButton::JBAWndRadioButton(ui::Widget *control, const controlkit::RadioIniData *ini,
                                     const controlkit::ConstraintInfo *constraints,
                                     const controlkit::AccessInfo *access, JBASheetContext &sheet)
    : RadioButton(control, ini, constraints, access, platform::kPreferencesCurrentUser),
      sheet_(sheet) {}

// Only the button whose committed value is 1 adds a line, so the unselected ones stay out of the
// summary.
int JBAWndRadioButton::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                      controlkit::SummaryOrder *order) {
    const ui::ToggleButton *button = controlkit::ToggleButtonOf(*this);
    if (dictionary == nullptr || order == nullptr || button == nullptr ||
        !DetailsSummaryOpen(sheet_) || DataNumber() != 1)
        return 0;
    (*dictionary)[GetSummaryTitle()] = std::string(button->title());
    order->push_back(GetSummaryTitle());
    return 0;
}

JBAWndRadioButtonExt::JBAWndRadioButtonExt(ui::Widget *control, const controlkit::RadioIniData *ini,
                                           const controlkit::ConstraintInfo *constraints,
                                           const controlkit::AccessInfo *access,
                                           JBASheetContext &sheet)
    : JBAWndRadioButton(control, ini, constraints, access, sheet) {}

// The hook is asked just when the click would change the group's choice; clicking the current
// button goes straight to the base handler.
bool JBAWndRadioButton::UIEventHandler() {
    controlkit::RadioGroup *group = GetCtrlGrp();
    const bool switching = group != nullptr && group->GetcurRadio() != GetRadioIndex();
    if (switching && beforeSwitch_ && !beforeSwitch_()) {
        // The choice is refused: this button goes back off, the current one stays on.
        if (ui::ToggleButton *button = controlkit::ToggleButtonOf(*this))
            button->setState(0);
        // The click has already changed the buttons on screen, so both are set back by hand. The
        // group still holds the old choice because the base handler has not run.
        if (RadioButton *current = group->GetMember(group->GetcurRadio()))
            if (ui::ToggleButton *button = controlkit::ToggleButtonOf(*current))
                button->setState(1);
        return true;
    }
    return RadioButton::UIEventHandler();
}

// --- Source list -----------------------------------------------------------------------------

namespace {
// The order is the meaning: value 1 is the first entry and value 2 the second, as GetSummaryText
// looks them up by value minus one.
constexpr const char *kSourceItems[] = {"JBA Login Name", "JBA Input Name"};
const controlkit::PopupIniData kSourceIni{0, 1, -1, kSourceItems};
// Position and case number differ by one, so "Case_8" stands at position 7. SelectPaneCase depends
// on this order.
constexpr const char *kCaseItems[] = {"Case_1", "Case_2", "Case_3", "Case_4", "Case_5",
                                      "Case_6", "Case_7", "Case_8", "Case_9"};
const controlkit::PopupIniData kCaseIni{0, 1, -1, kCaseItems};
} // namespace

JBAWndListCtrl::JBAWndListCtrl(ui::Widget *control, const controlkit::ConstraintInfo *constraints,
                               const controlkit::AccessInfo *access, JBASheetContext &sheet)
    : PopupControl(control, &kSourceIni, constraints, access, platform::kPreferencesCurrentUser),
      sheet_(sheet) {}

bool JBAWndListCtrl::UIEventHandler() {
    // Choosing the entry already in force must not go further, or it would clear the password
    // below.
    if (ShownValue() == UINumber())
        return true;
    // The identifier is checked before the switch is taken over. If it fails, the list returns to
    // the old entry; UINumber counts from 1 and the popup from 0.
    if (userID_ != nullptr && !userID_->InvalidateData()) {
        if (ui::PopUpButton *popup = PopUp())
            popup->selectItem(UINumber() - 1);
        return true;
    }
    (void)PopupControl::UIEventHandler();
    // The password belonged to the former source of the name, so it is emptied once the switch has
    // gone through.
    if (password_ != nullptr)
        password_->SetUIText({});
    return true;
}

int JBAWndListCtrl::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                   controlkit::SummaryOrder *order) {
    // A value of 2 gives index 1, "JBA Input Name"; 0 gives -1 and is turned away by the range
    // test below.
    const int index = DataNumber() - 1;
    if (dictionary == nullptr || order == nullptr || !DetailsSummaryOpen(sheet_) ||
        sheet_.EnterAtPrintTimeCommitted() || index < 0 ||
        std::size_t(index) >= std::size(kSourceItems))
        return 0;
    controlkit::BasePrintPanel *panel = PanelOf(*this);
    const platform::Bundle *bundle = panel ? panel->GetPDEBundleRef() : nullptr;
    const std::string title = LocalizedString(bundle, "JBA Specify Name");
    (*dictionary)[title] = LocalizedString(bundle, kSourceItems[index]);
    order->push_back(title);
    return 0;
}

// --- Check boxes -----------------------------------------------------------------------------

JBAWndCheckBox::JBAWndCheckBox(ui::Widget *control, const controlkit::CheckBoxIniData *ini,
                               const controlkit::AccessInfo *access, JBASheetContext &sheet)
    : CheckBox(control, ini, nullptr, access, platform::kPreferencesCurrentUser), sheet_(sheet) {}

// Reads the button as it stands on screen, while the summary uses the committed value. A state
// other than 1 counts as off.
bool JBAWndCheckBox::IsOnInUI() const {
    return controlkit::ToggleStateOf(*this) == 1;
}

int JBAWndCheckBox::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                   controlkit::SummaryOrder *order) {
    // The reverse of the text fields: the boxes are summarized when details are entered at print
    // time, the fields when they are not.
    if (dictionary == nullptr || order == nullptr || !DetailsSummaryOpen(sheet_) ||
        !sheet_.EnterAtPrintTimeCommitted())
        return 0;
    const ui::ToggleButton *button = controlkit::ToggleButtonOf(*this);
    controlkit::BasePrintPanel *panel = PanelOf(*this);
    const platform::Bundle *bundle = panel ? panel->GetPDEBundleRef() : nullptr;
    const std::string title = button ? std::string(button->title()) : std::string();
    (*dictionary)[title] = LocalizedString(bundle, DataNumber() == 1 ? "On" : "Off");
    order->push_back(title);
    return 0;
}

// --- Input sheet's case list -----------------------------------------------------------------

JBAInputWndInfoSetListCtrl::JBAInputWndInfoSetListCtrl(ui::Widget *control, JBASheetContext &sheet)
    : PopupControl(control, &kCaseIni, nullptr, nullptr, platform::kPreferencesCurrentUser),
      sheet_(sheet) {}

// Mirrors the pane's case: 8 selects position 7, while -1 from a pane without the list falls back
// to case 1. The case is returned even when the popup is missing or too short to show it.
int JBAInputWndInfoSetListCtrl::SelectPaneCase() {
    const int infoCase = sheet_.Pane().getInfoSetMode();
    const int shown = infoCase >= 1 && infoCase <= 9 ? infoCase : 1;
    if (ui::PopUpButton *popup = PopUp(); popup != nullptr && shown <= popup->itemCount())
        popup->selectItem(shown - 1);
    return shown;
}

} // namespace qz::account
