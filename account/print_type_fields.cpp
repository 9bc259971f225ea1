/*
 * Checks and moves the text and list values of the print type sheets. Length ranges, character
 * filters and message keys come from constant tables, picked by product type, text encoding and
 * the Vermoll flag. A formatter judges an edit while it is typed, and PreInvalidateData and
 * InvalidateData judge the finished text. SetControlValueToUI brings a stored value to the screen
 * and SetValueFromUIToControl takes it back; user and document names pass through blocks reached
 * through the pane, so controls on different sheets can share them. Passcode and mailbox number
 * bounds are read from the PPD in InitializeCtrl, which has to run before their checks mean
 * anything.
 */
#include "print_type_fields.h"

#include "account_plugin.h"
#include "print_type_keys.h"
#include "print_type_pde.h"
#include "print_type_windows.h"

#include <app_environment.h>
#include <bundle.h>
#include <identity.h>
#include <ppd_numbers.h>
#include <text_validation.h>
#include <utf8.h>
#include <utilities.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace qz::account {

namespace {

using controlkit::InputFilterData;
using controlkit::TextEditFilterData;
using controlkit::TextIniData;

// Character sets of the tables.
constexpr InputFilterData kJapaneseBytes{2, {{0x20, 0x7E}, {0xA1, 0xDF}}};
// The leading number counts the ranges that follow, here six, so adding or removing a range means
// changing it as well. A filter row pairs a set for single bytes with a set for Unicode
// characters; this is the character side of kJapaneseBytes.
constexpr InputFilterData kJapaneseChars{6,
                                         {{0x20, 0x7E},
                                          {0xA5, 0xA5},
                                          {0x3040, 0x309F},
                                          {0x30A0, 0x30FF},
                                          {0x4E00, 0x9FFF},
                                          {0xFF01, 0xFF9D}}};
constexpr InputFilterData kASCII{1, {{0x20, 0x7E}}};
constexpr InputFilterData kKanaBytes{2, {{0x20, 0x7E}, {0xA1, 0xDF}}};
// The same half-width katakana as 0xA1 to 0xDF in kKanaBytes, shifted by 0xFEC0: 0xA1 becomes
// U+FF61 and 0xDF becomes U+FF9F. Each of them takes one unit in PTDeviceLength, so a type 2 name
// is limited by its number of characters.
constexpr InputFilterData kKanaChars{2, {{0x20, 0x7E}, {0xFF61, 0xFF9F}}};
constexpr InputFilterData kLatin1{2, {{0x20, 0x7E}, {0xA0, 0xFF}}};
constexpr InputFilterData kAnyBytes{1, {{0x20, 0xFF}}};
// Leaves out the control characters below the space and whatever lies above U+FFFF.
constexpr InputFilterData kAnyChars{1, {{0x20, 0xFFFF}}};
constexpr InputFilterData kDigits{1, {{0x30, 0x39}}};

// User name rows: base (Japanese, Roman), product type 2 (Japanese, Roman), type 4 with the
// Vermoll flag.
const TextEditFilterData kUserBaseJapanese{kJapaneseBytes, kJapaneseChars, "Message43"};
const TextEditFilterData kUserBaseRoman{kASCII, kASCII, "Message43"};
const TextEditFilterData kUserType2Japanese{kKanaBytes, kKanaChars, "Message43b"};
const TextEditFilterData kUserType2Roman{kASCII, kASCII, "Message43b"};
const TextEditFilterData kUserVermoll{kLatin1, kLatin1, "Message43c"};
// The last two numbers are the shortest and longest length. A minimum of 1 makes PreInvalidateData
// refuse an empty name. The maximum counts device units, not characters: 24 units hold 24 ASCII
// letters but only 12 kanji.
const TextIniData kUserBaseIni{nullptr, nullptr, 1, 24};
const TextIniData kUserShortIni{nullptr, nullptr, 1, 8};

const TextEditFilterData kLoginFilter{kAnyBytes, kAnyChars, "Message64"};
const TextIniData kLoginIni{nullptr, nullptr, 1, 32};

// Document name rows, for the Secure, Sample and Delayed sheets and for the Mailbox sheet.
const TextEditFilterData kDocBaseJapanese{kJapaneseBytes, kJapaneseChars, "Message41"};
const TextEditFilterData kDocBaseRoman{kASCII, kASCII, "Message41"};
const TextEditFilterData kDocType2{kKanaBytes, kKanaChars, "Message41b"};
const TextEditFilterData kDocType3Japanese{kJapaneseBytes, kJapaneseChars, "Message41c"};
const TextEditFilterData kDocType3Roman{kASCII, kASCII, "Message41c"};
const TextEditFilterData kDocBaseJapaneseM{kJapaneseBytes, kJapaneseChars, "Message41_m"};
const TextEditFilterData kDocBaseRomanM{kASCII, kASCII, "Message41_m"};
const TextEditFilterData kDocType2M{kKanaBytes, kKanaChars, "Message41b_m"};
const TextEditFilterData kDocType3JapaneseM{kJapaneseBytes, kJapaneseChars, "Message41c_m"};
const TextEditFilterData kDocType3RomanM{kASCII, kASCII, "Message41c_m"};
const TextEditFilterData kDocVermoll{kLatin1, kLatin1, "Message41b_o"};
// A minimum of 0 lets a document name stay empty, unlike a user name.
const TextIniData kDocBaseIni{nullptr, nullptr, 0, 64};
const TextIniData kDocType2Ini{nullptr, nullptr, 0, 12};
const TextIniData kDocVermollIni{nullptr, nullptr, 0, 32};

const TextEditFilterData kPasscodeFilter{kDigits, kDigits, "Message60"};
// The upper bound is the constant that LengthInRange uses, so the edit filter and the sheet's
// check stop at the same length.
const TextIniData kPasscodeIni{nullptr, nullptr, 1, PTPWTextEditCtrl::kMaximum};
const TextEditFilterData kMailBoxNumberFilter{kDigits, kDigits, "Warning22"};
const TextIniData kMailBoxNumberIni{nullptr, nullptr, 1, 3};
const TextEditFilterData kMailBoxPasswordFilter{kDigits, kDigits, "Message40"};
const TextIniData kMailBoxPasswordIni{nullptr, nullptr, 0, 20};

constexpr std::string_view kMiddleDot = "\xEF\xBD\xA5"; // U+FF65

// One byte in Shift JIS: ASCII, the yen sign and overline of JIS X 0201, half-width katakana.
bool OneByteShiftJIS(char32_t cp) {
    return cp < 0x80 || cp == 0xA5 || cp == 0x203E || (cp >= 0xFF61 && cp <= 0xFF9F);
}

// Text of a value block as the ticket and preference texts carry it.
std::string BlockText(const controlkit::DataBlock &block) {
    return std::string(block.text());
}

// True for empty text too, so a caller that needs a digit has to test for emptiness itself, as
// PTMBNTextEditCtrl::Passes does.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string ReplaceNumberPlaceholder(std::string_view text, std::string_view replacement) {
    std::string out(text);
    // The search goes on behind the inserted text. Starting again at the same place would never
    // end if the replacement held the placeholder itself.
    for (auto at = out.find(kNumberPlaceholder); at != std::string::npos;
         at = out.find(kNumberPlaceholder, at + replacement.size()))
        out.replace(at, kNumberPlaceholder.size(), replacement);
    return out;
}

// Length in one-byte units of the printer's text, or -1 when the UTF-8 can't be decoded. An "A"
// followed by a kanji gives 1 + 2 = 3. The character U+00E9 counts 1 with latin1 set and 2
// without, because it is no one-byte Shift JIS character.
int PTDeviceLength(std::string_view text, bool latin1) {
    int length = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        // decode moves pos forward itself; the loop has no other step.
        const std::optional<char32_t> cp = utf8::decode(text, pos);
        if (!cp)
            return -1;
        length += (latin1 ? *cp <= 0xFF : OneByteShiftJIS(*cp)) ? 1 : 2;
    }
    return length;
}

// Keeps the longest run of whole characters that fits in limit units. With a limit of 4, "abc" and
// a kanji would need 5, so "abc" is returned and one unit stays unused. Text that can't be decoded
// ends the result at the last good character.
std::string PTCutToDeviceLength(std::string_view text, int limit, bool latin1) {
    int length = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Decoding advances a copy, so pos still marks the end of the accepted text when the next
        // character is bad or too wide.
        std::size_t next = pos;
        const std::optional<char32_t> cp = utf8::decode(text, next);
        if (!cp)
            break;
        const int units = (latin1 ? *cp <= 0xFF : OneByteShiftJIS(*cp)) ? 1 : 2;
        if (length + units > limit)
            break;
        length += units;
        pos = next;
    }
    return std::string(text.substr(0, pos));
}

// Picks the user name row. Type 4 has the short limit of 8 units only with the Vermoll flag;
// without it, it falls through to the base row of 24. The third member is the message for an empty
// field, kept apart from the filter's message for wrong characters. The pointers refer to
// constants of this file, so the result can be copied and kept freely.
PTFieldLimits UserNameLimits(const PTFieldVariant &v) {
    const bool roman = v.encoding == platform::kTextEncodingMacRoman;
    if (v.pdeType == 2)
        return {&kUserShortIni, roman ? &kUserType2Roman : &kUserType2Japanese, "Message42b"};
    if (v.pdeType == 4 && v.vermoll)
        return {&kUserShortIni, &kUserVermoll, "Message43c"};
    return {&kUserBaseIni, roman ? &kUserBaseRoman : &kUserBaseJapanese, "Message42"};
}

// Picks the document name row. The mailbox sheet changes only the message key, never the length or
// the characters. Type 2 ignores the encoding, and the Vermoll row ignores both the encoding and
// the sheet. With no message of its own for empty text, the filter's message is the one used.
PTFieldLimits DocumentNameLimits(const PTFieldVariant &v) {
    const bool roman = v.encoding == platform::kTextEncodingMacRoman;
    const bool m = v.mailboxSheet;
    if (v.pdeType == 2)
        return {&kDocType2Ini, m ? &kDocType2M : &kDocType2, nullptr};
    if (v.pdeType == 3)
        return {&kDocBaseIni,
                m ? (roman ? &kDocType3RomanM : &kDocType3JapaneseM)
                  : (roman ? &kDocType3Roman : &kDocType3Japanese),
                nullptr};
    if (v.pdeType == 4 && v.vermoll)
        return {&kDocVermollIni, &kDocVermoll, nullptr};
    return {&kDocBaseIni,
            m ? (roman ? &kDocBaseRomanM : &kDocBaseJapaneseM)
              : (roman ? &kDocBaseRoman : &kDocBaseJapanese),
            nullptr};
}

PTFieldLimits LoginNameLimits() {
    return {&kLoginIni, &kLoginFilter, "Message42"};
}
PTFieldLimits PasscodeLimits() {
    return {&kPasscodeIni, &kPasscodeFilter, nullptr};
}
PTFieldLimits MailBoxNumberLimits() {
    return {&kMailBoxNumberIni, &kMailBoxNumberFilter, nullptr};
}
PTFieldLimits MailBoxPasswordLimits() {
    return {&kMailBoxPasswordIni, &kMailBoxPasswordFilter, nullptr};
}

// --- Formatters ------------------------------------------------------------------------------

PrintTypeFormatter::PrintTypeFormatter(const TextEditFilterData *filter, std::uint32_t maxLength,
                                       LengthFunction length)
    : filter_(filter), maxLength_(maxLength), length_(std::move(length)) {}

// Judges the whole text as it would be after the edit. Only the maximum is tested, since a text
// still being typed may be shorter than the minimum; the sheet's checks deal with that later. A
// negative length, which stands for text that can't be decoded, refuses the edit.
bool PrintTypeFormatter::isPartialStringValid(ui::TextField &field, std::string_view proposed,
                                              TextBuffer &error) {
    const int length = length_ ? length_(proposed) : controlkit::GetStringLength(proposed);
    if (controlkit::validateInput(proposed, filter_) && length >= 0 &&
        std::uint32_t(length) <= maxLength_)
        return true;
    error.assign(controlkit::TextEditFormatter::kRefusedEdit);
    field.toolkit().beep();
    return false;
}

// Counts by the Latin-1 rule whatever the control, which suits the Vermoll rows: an accented
// letter up to U+00FF takes one unit.
PTTextEditFormatter::PTTextEditFormatter(const TextEditFilterData *filter, std::uint32_t maxLength)
    : PrintTypeFormatter(filter, maxLength,
                         [](std::string_view text) { return PTDeviceLength(text, true); }) {}

// --- Passcode label --------------------------------------------------------------------------

void PTPWStaticTextEditControl::CreateControl(ui::Widget *control, const char *minimumKey,
                                              const char *titleKey) {
    StaticTextEditControl::CreateControl(control, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         titleKey);
    minimumKey_ = minimumKey;
    titleKey_ = titleKey;
}

// The minimum is read before ShowTitle because the title text contains it. An answer of -1 means
// the PPD gave no number, and the label then uses 0.
bool PTPWStaticTextEditControl::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    const int minimum = GetPWMiniIntValueFromPPD(ppd, minimumKey_);
    minimum_ = minimum != -1 ? minimum : 0;
    (void)PTStaticTextEditControl::InitializeCtrl(bundle, ppd);
    ShowTitle(bundle);
    return true;
}

// Writes the title again with the minimum found by InitializeCtrl; this override doesn't read the
// number from the PPD anew.
bool PTPWStaticTextEditControl::ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    (void)PTStaticTextEditControl::ReInitializeCtrl(bundle, ppd);
    ShowTitle(bundle);
    return true;
}

void PTPWStaticTextEditControl::ShowTitle(const platform::Bundle *bundle) {
    if (titleKey_ == nullptr)
        return;
    std::string text = LocalizedString(bundle, titleKey_);
    if (minimum_ >= 0)
        text = ReplaceNumberPlaceholder(text, std::to_string(minimum_));
    SetExternalValueToUI(text.c_str(), 0);
}

// --- PTTextEditCtrl --------------------------------------------------------------------------

void PTTextEditCtrl::CreateControl(PrintTypePDE *pane, ui::Widget *control,
                                   const PTFieldLimits &limits,
                                   const controlkit::AccessInfo *access, const char *summaryKey,
                                   bool vermoll) {
    TextEditCtrl::CreateControl(control, limits.ini, nullptr, access, "kCurrentUser",
                                limits.filter);
    pane_ = pane;
    limits_ = limits;
    summaryKey_ = summaryKey;
    vermoll_ = vermoll;
}

const platform::Bundle *PTTextEditCtrl::Bundle() const {
    return pane_ != nullptr ? pane_->GetPluginBundle() : nullptr;
}

std::string PTTextEditCtrl::Localized(std::string_view key) const {
    return LocalizedString(Bundle(), key);
}

std::string PTTextEditCtrl::FilterMessage() const {
    return filter_ != nullptr && filter_->messageKey != nullptr ? Localized(filter_->messageKey)
                                                                : std::string();
}

bool PTTextEditCtrl::IsPassword() const {
    return GetAccessInfo() != nullptr &&
           GetAccessInfo()->valueType == controlkit::kValueTypePassword;
}

// The one place that defines length for a field. The formatter and the recorded block size both
// call it, so a class that overrides it, as PTUITextEditCtrl does, changes both together.
int PTTextEditCtrl::DeviceLength(std::string_view text) const {
    return controlkit::GetStringLength(text);
}

bool PTTextEditCtrl::InitializeCtrlFormat() {
    if (filter_ == nullptr || ini_ == nullptr)
        return true;
    // The filter's length function holds a pointer to this control, so the control must outlive
    // the filter it installs on the field.
    if (ui::TextField *field = Field())
        field->setEditFilter(std::make_shared<PrintTypeFormatter>(
            filter_, ini_->maxLength,
            [this](std::string_view text) { return DeviceLength(text); }));
    return true;
}

std::string PTTextEditCtrl::FieldText() const {
    const ui::TextField *field = Field();
    return field != nullptr ? std::string(field->text()) : std::string();
}

// The value last stored, not the one on screen. The checks on cancel and on the print command use
// it, and the name fields override it to read the pane's blocks.
std::string PTTextEditCtrl::CommittedText() {
    const controlkit::DataBlock *data = GetControlBlkPtr();
    return data != nullptr ? BlockText(*data) : std::string();
}

controlkit::DataBlock *PTTextEditCtrl::GetValueFromUI() {
    controlkit::DataBlock *block = TextEditCtrl::GetValueFromUI();
    // Records the length in the field's own units. The clamp matters because the size is unsigned:
    // a -1 for undecodable text would turn into 4294967295.
    if (block != nullptr)
        setDataBlkSize(std::uint32_t(std::max(0, DeviceLength(block->text()))));
    return block;
}

// Puts a text in the field and brings the UI block, its plain copy in uiText_ and the recorded
// size into line with it. Updating only the field would leave later checks and comparisons working
// on the old text.
void PTTextEditCtrl::ShowAndKeep(std::string_view text) {
    ShowText(text);
    if (controlkit::DataBlock *ui = GetValueFromUIDataBlk()) {
        ui->setText(text);
        // Read back from the block, so that uiText_ matches what the block holds. The buffer needs
        // room for this text and the closing zero.
        const std::string_view kept = ui->text();
        std::copy(kept.begin(), kept.end(), uiText_);
        uiText_[kept.size()] = '\0';
    }
    setDataBlkSize(std::uint32_t(std::max(0, DeviceLength(text))));
}

bool PTTextEditCtrl::SetControlValueToUI() {
    const controlkit::DataBlock *data = GetControlBlkPtr();
    if (data == nullptr)
        return false;
    ShowAndKeep(data->text());
    return true;
}

// The default comes with an explicit size, so it needs no closing zero. Without a default the
// field is cleared.
bool PTTextEditCtrl::SetDefaultValueToUI() {
    const auto *text = static_cast<const char *>(GetDefaultDataBlk());
    ShowText(text != nullptr ? std::string_view(text, GetDefaultDataSize()) : std::string_view{});
    return true;
}

bool PTTextEditCtrl::ToValidate() {
    return GetHideCount() == 0 && GetDisableCount() == 0 && Field() != nullptr;
}

// True means the text may stand. Only emptiness is tested here, and only where the minimum is not
// 0; what the text contains is left to InvalidateData.
bool PTTextEditCtrl::PreInvalidateData() {
    return CheckScreenText(
        [this](std::string_view text) {
            return !(text.empty() && ini_ != nullptr && ini_->minLength != 0);
        },
        [this] { return FilterMessage(); });
}

bool PTTextEditCtrl::InvalidateData() {
    return CheckScreenText(
        [this](std::string_view text) {
            // The filters accept the space character, so a name made up of nothing but spaces
            // would get through without this test. Empty text is let through here, because
            // PreInvalidateData decides on it.
            if (!text.empty() && controlkit::IsAllSpace(text))
                return false;
            return ini_ == nullptr || GetDataBlkSize() == 0 || UITextPasses();
        },
        [this] { return FilterMessage(); });
}

// Shows the message with a single button, then gives the field the focus so that the user can
// correct the entry straight away.
void PTTextEditCtrl::ShowErrMsg(std::string_view text) {
    ui::Widget *field = GetControlPtr();
    if (field == nullptr)
        return;
    ui::Alert alert;
    alert.informativeText = std::string(text);
    alert.buttons.push_back(Localized("Alert OK Btn"));
    alert.style = ui::AlertStyle::Informational;
    (void)field->toolkit().runAlert(alert);
    field->setFocus();
}

int PTTextEditCtrl::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                   controlkit::SummaryOrder *order) {
    if (dictionary == nullptr || summaryKey_ == nullptr)
        return 0;
    const std::string label = Localized(summaryKey_);
    const std::string text = CommittedText();
    std::string value;
    if (IsPassword()) {
        // One dot per character rather than per byte: two kanji, six bytes in UTF-8, give two
        // dots. A byte that can't be decoded is stepped over and gets a dot too, which keeps the
        // loop moving.
        for (std::size_t pos = 0; pos < text.size();) {
            if (!utf8::decode(text, pos))
                ++pos;
            value += kMiddleDot;
        }
    } else {
        value = text;
    }
    (*dictionary)[label] = value;
    if (order != nullptr)
        order->push_back(label);
    return 0;
}

// --- User name -------------------------------------------------------------------------------

void PTUITextEditCtrl::CreateControl(PrintTypePDE *pane, ui::Widget *control,
                                     const PTFieldVariant &variant,
                                     const controlkit::AccessInfo *access, const char *summaryKey) {
    variant_ = variant;
    PTTextEditCtrl::CreateControl(pane, control, UserNameLimits(variant), access, summaryKey,
                                  variant.vermoll);
}

bool PTUITextEditCtrl::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    // The encoding is the application's when the sheets are set up.
    variant_.encoding = platform::GetApplicationTextEncoding();
    // The limits chosen in CreateControl may rest on another encoding, so they are chosen again
    // before the base class sets up. The three members have to change together: the checks read
    // ini_ and filter_, while the message for an empty name comes from limits_.
    limits_ = UserNameLimits(variant_);
    ini_ = limits_.ini;
    filter_ = limits_.filter;
    return TextEditCtrl::InitializeCtrl(bundle, ppd);
}

bool PTUITextEditCtrl::InitializeCtrlFormat() {
    if (!vermoll_)
        return PTTextEditCtrl::InitializeCtrlFormat();
    if (ui::TextField *field = Field(); field != nullptr && filter_ != nullptr && ini_ != nullptr)
        field->setEditFilter(std::make_shared<PTTextEditFormatter>(filter_, ini_->maxLength));
    return true;
}

// vermoll_ doubles as the Latin-1 switch, so this gives the same count as the PTTextEditFormatter
// installed for Vermoll.
int PTUITextEditCtrl::DeviceLength(std::string_view text) const {
    return PTDeviceLength(text, vermoll_);
}

bool PTUITextEditCtrl::SetControlValueToUI() {
    if (pane_ == nullptr)
        return false;
    ShowAndKeep(pane_->getPrintTypeUserNameDataBlk().text());
    return true;
}

bool PTUITextEditCtrl::SetValueFromUIToControl() {
    const controlkit::DataBlock *ui = GetValueFromUIDataBlk();
    if (pane_ == nullptr || ui == nullptr)
        return false;
    // The pane's block is written as well as the control's own, since SetControlValueToUI and
    // CommittedText read the name from the pane. Leaving it out would bring the old name back the
    // next time the field is filled.
    pane_->getPrintTypeUserNameDataBlk().setText(ui->text());
    (void)TextEditCtrl::SetValueFromUIToControl();
    return true;
}

bool PTUITextEditCtrl::PreInvalidateData() {
    return CheckScreenText(
        [this](std::string_view text) {
            return !(text.empty() && ini_ != nullptr && ini_->minLength != 0);
        },
        [this] {
            // An empty name gets its own message where the row has one, for instance Message42
            // instead of the Message43 used for wrong characters.
            return Localized(limits_.emptyMessageKey != nullptr ? limits_.emptyMessageKey
                                                                : filter_->messageKey);
        });
}

bool PTUITextEditCtrl::InvalidateData() {
    return CheckScreenText(
        [this](std::string_view text) {
            // A name of spaces only is refused unless the pane reports keyword support; it then
            // still has to pass the filter below.
            if (!text.empty() && controlkit::IsAllSpace(text) &&
                !(pane_ != nullptr && pane_->IsKeywordSupported()))
                return false;
            return ini_ == nullptr || GetDataBlkSize() == 0 || UITextPasses();
        },
        [this] { return FilterMessage(); });
}

std::string PTUITextEditCtrl::CommittedText() {
    return pane_ != nullptr ? BlockText(pane_->getPrintTypeUserNameDataBlk()) : std::string();
}

// Looks at the stored name, because cancelling discards what was typed. False means that a
// required name is still empty; no message is shown from here.
bool PTUITextEditCtrl::PreInvalidateDataOnCancel() {
    if (pane_ == nullptr || ini_ == nullptr)
        return true;
    return !(pane_->getPrintTypeUserNameDataBlk().text().empty() && ini_->minLength != 0);
}

// --- Login name ------------------------------------------------------------------------------

void KPTWNDLOGINTECTRL::PTWndLoginTECtrl(PrintTypePDE *pane, ui::Widget *control,
                                         const controlkit::AccessInfo *access,
                                         const char *summaryKey) {
    PTTextEditCtrl::CreateControl(pane, control, LoginNameLimits(), access, summaryKey, false);
    // The login name of the real user, as the job's user name will be.
    const std::optional<std::string> login = platform::realUserName();
    // Cut first, checked afterwards, so a refused character beyond the limit does no harm. A login
    // name of 20 kanji needs 40 units and is cut to 16 kanji, or 32 units. A missing or empty
    // name, or one the filter refuses, becomes UnknownUser.
    const std::string cut =
        login ? PTCutToDeviceLength(*login, int(LoginNameLimits().ini->maxLength), false) : "";
    defaultText_ = !cut.empty() && controlkit::validateInput(cut, LoginNameLimits().filter)
                       ? cut
                       : std::string("UnknownUser");
}

// The login name has one row for all encodings and product types, so the application's encoding
// isn't asked for here.
bool KPTWNDLOGINTECTRL::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    limits_ = LoginNameLimits();
    ini_ = limits_.ini;
    filter_ = limits_.filter;
    return TextEditCtrl::InitializeCtrl(bundle, ppd);
}

bool KPTWNDLOGINTECTRL::SetControlValueToUI() {
    if (pane_ == nullptr)
        return false;
    // Nothing remembered yet: the login name.
    const std::string_view remembered = pane_->getPrintTypeUserNameDataBlk().text();
    // The login name is only placed on screen and in the UI block. The pane's block stays empty
    // until SetValueFromUIToControl stores the name.
    ShowAndKeep(remembered.empty() ? std::string_view(defaultText_) : remembered);
    return true;
}

// --- Document name ---------------------------------------------------------------------------

void PTDUTextEditCtrl::CreateControl(PrintTypePDE *pane, ui::Widget *control,
                                     const PTFieldVariant &variant,
                                     const controlkit::AccessInfo *access, const char *summaryKey) {
    variant_ = variant;
    PTTextEditCtrl::CreateControl(pane, control, DocumentNameLimits(variant), access, summaryKey,
                                  variant.vermoll);
}

// The user name version of InitializeCtrl puts the user name row into these same members. Choosing
// the document row here, just before the filter is built, keeps a 64-unit document name from being
// held to the 24 units of a user name.
bool PTDUTextEditCtrl::InitializeCtrlFormat() {
    variant_.encoding = platform::GetApplicationTextEncoding();
    limits_ = DocumentNameLimits(variant_);
    ini_ = limits_.ini;
    filter_ = limits_.filter;
    return PTUITextEditCtrl::InitializeCtrlFormat();
}

bool PTDUTextEditCtrl::SetControlValueToUI() {
    if (pane_ == nullptr)
        return false;
    ShowAndKeep(pane_->getPrintTypeDocumentNameDataBlk().text());
    return true;
}

bool PTDUTextEditCtrl::SetValueFromUIToControl() {
    const controlkit::DataBlock *ui = GetValueFromUIDataBlk();
    if (pane_ == nullptr || ui == nullptr)
        return false;
    pane_->getPrintTypeDocumentNameDataBlk().setText(ui->text());
    (void)TextEditCtrl::SetValueFromUIToControl();
    return true;
}

std::string PTDUTextEditCtrl::CommittedText() {
    return pane_ != nullptr ? BlockText(pane_->getPrintTypeDocumentNameDataBlk()) : std::string();
}

// Goes past the user name version to the general one, as a document name has no separate message
// for empty text.
bool PTDUTextEditCtrl::PreInvalidateData() {
    return PTTextEditCtrl::PreInvalidateData();
}

// The general check also means that a document name of spaces only is refused even where the pane
// supports keywords.
bool PTDUTextEditCtrl::InvalidateData() {
    return PTTextEditCtrl::InvalidateData();
}

// --- Passcode --------------------------------------------------------------------------------

void PTPWTextEditCtrl::CreateControl(PrintTypePDE *pane, ui::Widget *control,
                                     const char *minimumKey, const controlkit::AccessInfo *access,
                                     const char *summaryKey, bool vermoll) {
    PTTextEditCtrl::CreateControl(pane, control, PasscodeLimits(), access, summaryKey, vermoll);
    minimumKey_ = minimumKey;
}

bool PTPWTextEditCtrl::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    // Starts at 1 and takes the PPD's number if there is one. On a Vermoll model a limit found
    // under its own key replaces that number instead of being combined with it: an option of 4 and
    // a limit of 6 give 6. With neither, the minimum stays 1.
    minimum_ = 1;
    if (const int option = GetPWMiniIntValueFromPPD(ppd, minimumKey_); option != -1)
        minimum_ = option == 0 ? 1 : option;
    const char *model = FindAccountAttrValue(ppd, kDeviceModelKey);
    if (model != nullptr && std::string_view(model) == kVermollModel) {
        if (const int limit = GetVermollPWMiniIntValueFromPPD(ppd, kPasswdLimitKey); limit != -1)
            minimum_ = limit;
    }
    // "0 12" in the attribute would let an empty passcode through.
    minimum_ = std::max(minimum_, 1);
    return TextEditCtrl::InitializeCtrl(bundle, ppd);
}

// Counts bytes, which equals digits because the passcode filter admits only ASCII digits. Both
// ends are included: with a minimum of 4, three digits fail and four pass.
bool PTPWTextEditCtrl::LengthInRange(std::string_view text) const {
    return int(text.size()) >= minimum_ && int(text.size()) <= kMaximum;
}

std::string PTPWTextEditCtrl::InvalidValueMessage() const {
    return ReplaceNumberPlaceholder(FilterMessage(), std::to_string(minimum_));
}

void PTPWTextEditCtrl::ShowInvalidValue() {
    ShowErrMsg(InvalidValueMessage());
}

bool PTPWTextEditCtrl::PreInvalidateData() {
    return CheckScreenText([this](std::string_view text) { return LengthInRange(text); },
                           [this] { return InvalidValueMessage(); });
}

// A field that is hidden, disabled or without a widget is accepted unseen. Otherwise the length is
// judged first, and only a text of the right length is tested for other characters than digits.
bool PTPWTextEditCtrl::InvalidateData() {
    if (!ToValidate())
        return true;
    if (!PreInvalidateData())
        return false;
    const std::string text = FieldText();
    if (!text.empty() && !controlkit::validateInput(text, filter_)) {
        ShowInvalidValue();
        return false;
    }
    return true;
}

bool PTPWTextEditCtrl::PreInvalidateDataOnCancel() {
    return LengthInRange(CommittedText());
}

// Works on the stored passcode, as the print command can come without the sheet being used. The
// order decides the message: with a minimum of 4, "12a" is reported as an invalid value, while
// "12" or an empty passcode goes to ShowErrMsg, which may open the notice window instead.
bool PTPWTextEditCtrl::InvalidateDataOnPrintCommand() {
    const std::string text = CommittedText();
    if ((!text.empty() && !controlkit::validateInput(text, filter_)) ||
        int(text.size()) > kMaximum) {
        ShowInvalidValue();
        return false;
    }
    if (int(text.size()) < minimum_) {
        ShowErrMsg();
        return false;
    }
    return true;
}

// The notice window is used only when the PPD has the passcode key and the window exists. In the
// other cases the ordinary message is shown, so the user is told either way.
void PTPWTextEditCtrl::ShowErrMsg() {
    if (pane_ != nullptr && pane_->IsPPDkeyPassCodeExist()) {
        if (AboutWindow *notice = pane_->getPassCodeAboutWndPtr()) {
            (void)notice->RunModel();
            return;
        }
    }
    ShowInvalidValue();
}

int PTPWTextEditCtrl::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                     controlkit::SummaryOrder *order) {
    if (dictionary == nullptr || summaryKey_ == nullptr)
        return 0;
    std::string label = Localized(summaryKey_);
    if (label.find(kNumberPlaceholder) != std::string::npos) {
        // Takes the minimum from the label control when there is one, so the summary names the
        // same number as the sheet. A minimum of 4 gives "4 to " followed by kMaximum.
        char range[32];
        std::snprintf(range, sizeof range, "%d to %d",
                      label_ != nullptr ? label_->getMiniPasscode() : minimum_, kMaximum);
        label = ReplaceNumberPlaceholder(label, range);
    }
    std::string value;
    // One dot per stored byte, which for digits is one per character. The digits themselves are
    // not put into the dictionary.
    for (std::size_t i = 0; i < CommittedText().size(); ++i)
        value += kMiddleDot;
    (*dictionary)[label] = value;
    if (order != nullptr)
        order->push_back(label);
    return 0;
}

// --- Mailbox ---------------------------------------------------------------------------------

void PTMBNTextEditCtrl::CreateControl(PrintTypePDE *pane, ui::Widget *control,
                                      const char *maximumKey, const controlkit::AccessInfo *access,
                                      const char *summaryKey) {
    PTTextEditCtrl::CreateControl(pane, control, MailBoxNumberLimits(), access, summaryKey, false);
    maximumKey_ = maximumKey;
}

bool PTMBNTextEditCtrl::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    // Without a key the highest number is 0, and Passes then refuses every entry, since no number
    // is both at least 1 and at most 0.
    highest_ = maximumKey_ != nullptr ? GetMBMaxNumberFromPPD(ppd, maximumKey_) : 0;
    return TextEditCtrl::InitializeCtrl(bundle, ppd);
}

// The limit of three digits keeps the number at 999 or less, so the conversion can't overflow and
// its result code can be ignored. With a highest number of 50, "007" passes as 7, while "000" and
// "051" are refused.
bool PTMBNTextEditCtrl::Passes(std::string_view text) const {
    if (text.empty() || text.size() > 3 || !AllDigits(text))
        return false;
    int number = 0;
    (void)std::from_chars(text.data(), text.data() + text.size(), number);
    return number >= 1 && number <= highest_;
}

bool PTMBNTextEditCtrl::PreInvalidateData() {
    return CheckScreenText(
        [this](std::string_view text) { return Passes(text); },
        [this] { return ReplaceNumberPlaceholder(FilterMessage(), std::to_string(highest_)); });
}

bool PTMBNTextEditCtrl::PreInvalidateDataOnCancel() {
    return Passes(CommittedText());
}

bool PTMBNTextEditCtrl::SetValueFromUIToControl() {
    controlkit::DataBlock *data = GetControlBlkPtr();
    const controlkit::DataBlock *ui = GetValueFromUIDataBlk();
    if (data == nullptr || ui == nullptr)
        return false;
    std::string_view text = ui->text();
    // Leading zeros are dropped so that one mailbox has one stored form: "007" is kept as "7". The
    // text on screen is not changed here.
    while (!text.empty() && text.front() == '0')
        text.remove_prefix(1);
    data->setText(text);
    return true;
}

// Tests only the form of the number. Whether it lies within highest_ is left to Passes, and an
// empty text goes through unchanged.
bool PTMBNTextEditCtrl::ConvertFromPreferenceString(std::string_view text) {
    // A remembered number that is no mailbox number is dropped.
    if (text.size() > 3 || !AllDigits(text))
        text = {};
    return TextEditCtrl::ConvertFromPreferenceString(text);
}

// Checks the length alone: empty text is accepted and the highest mailbox number plays no part.
bool PTMBNTextEditCtrlExt::PreInvalidateData() {
    return CheckScreenText(
        [this](std::string_view text) { return ini_ == nullptr || text.size() <= ini_->maxLength; },
        [this] { return FilterMessage(); });
}

// --- Document-name mode list -----------------------------------------------------------------

PTListCtrlExt::PTListCtrlExt(PrintTypePDE *pane, ui::Widget *control,
                             const controlkit::PopupIniData *ini,
                             const controlkit::ConstraintInfo *constraints,
                             const controlkit::AccessInfo *access,
                             controlkit::ControlList validation, const char *summaryKey,
                             const char *titleKey)
    : PopupControl(control, ini, constraints, access, "kCurrentUser"), pane_(pane),
      validation_(validation), summaryKey_(summaryKey), titleKey_(titleKey) {}

bool PTListCtrlExt::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    bundle_ = bundle;
    // Set before the base class initializes the list. The value counts items from 1, so types 2
    // and 4 start on the second item and the others on the first.
    if (ini_ && pane_ != nullptr)
        ini_->defaultValue = pane_->getPDEType() == 2 || pane_->getPDEType() == 4 ? 2 : 1;
    return PopupControl::InitializeCtrl(bundle, ppd);
}

// Values count from 1 and popup indexes from 0. A stored 3 in a list of two items becomes 1 and
// selects index 0. A disabled list also falls back to 1. The corrected value is written to the
// pane's block and the control's own, so the stored choice agrees with the one shown; an earlier
// choice of 2 is therefore lost while the list is disabled.
bool PTListCtrlExt::SetControlValueToUI() {
    ui::PopUpButton *popup = PopUp();
    if (popup == nullptr || pane_ == nullptr)
        return false;
    controlkit::DataBlock &block = pane_->getPrintTypeDocumentListDataBlk();
    int value = block.number();
    if (value < 1 || value > popup->itemCount())
        value = 1;
    if (GetDisableCount() > 0 || !popup->isEnabled())
        value = 1;
    block.setNumber(value);
    if (controlkit::DataBlock *data = GetControlBlkPtr())
        data->setNumber(value);
    popup->selectItem(value - 1);
    return true;
}

bool PTListCtrlExt::SetValueFromUIToControl() {
    if (!CopyUINumberToData() || pane_ == nullptr)
        return false;
    pane_->getPrintTypeDocumentListDataBlk().setNumber(DataNumber());
    return true;
}

// Before a new choice takes effect, the fields named in validation_ must hold acceptable text. If
// one fails, the old item is selected again and the base handler is not called, so the new choice
// goes no further. Choosing the same item again, or having no parent panel, skips these checks.
bool PTListCtrlExt::UIEventHandler() {
    const int shown = ShownValue();
    const int previous = UINumber();
    if (shown != previous && GetParentPanel() != nullptr) {
        for (const controlkit::ControlID id : validation_) {
            controlkit::BaseControl *field = GetParentPanel()->GetPanelControl(id);
            if (field != nullptr && !field->InvalidateData()) {
                if (ui::PopUpButton *popup = PopUp())
                    popup->selectItem(previous - 1);
                return true;
            }
        }
    }
    return PopupControl::UIEventHandler();
}

int PTListCtrlExt::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                  controlkit::SummaryOrder *order) {
    const ui::PopUpButton *popup = PopUp();
    // A list that is hidden, disabled or without a selection adds no line to the summary. The
    // selected item's represented object serves as the key for its localized text.
    if (dictionary == nullptr || popup == nullptr || GetHideCount() > 0 || GetDisableCount() > 0 ||
        popup->selectedIndex() < 0 || summaryKey_ == nullptr)
        return 0;
    const std::string label = LocalizedString(bundle_, summaryKey_);
    (*dictionary)[label] =
        LocalizedString(bundle_, popup->itemRepresentedObject(popup->selectedIndex()));
    if (order != nullptr)
        order->push_back(label);
    return 0;
}

} // namespace qz::account
