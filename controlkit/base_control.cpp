/*
 * Moves a control's value between its widget, two data blocks, the preferences and the print
 * settings, and lets one control change the state of others. Stored text comes in through an
 * overridable conversion; on the way out the converted text is sealed or escaped before it is
 * written. A user action applies the constraint steps first and reads the widget afterwards.
 * CreateControl drops the blocks and the record pointers, so whatever SetRecords and
 * AllocateBlocks set up before it is lost.
 */
#include "base_control.h"

#include "base_control_services.h"

#include <bundle.h>
#include <pde_interfaces.h>
#include <ppd_options.h>
#include <preferences.h>
#include <print_settings.h>
#include <ui_toolkit.h>

#include <syslog.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace qz::controlkit {

namespace {

// Preferences live in the platform store only up to this system version.
constexpr std::int32_t kLastPreferenceStoreVersion = 0x106F;

// The static is built on first use, so a sink can be set or a line logged even while other globals
// are still being constructed.
std::function<void(std::string_view)> &LogSink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}

platform::PreferenceScope ScopeOf(std::string_view user) {
    // Only the any-user constant selects the shared scope; every other name means the current
    // user.
    return user == platform::kPreferencesAnyUser ? platform::PreferenceScope::AnyUser
                                                 : platform::PreferenceScope::CurrentUser;
}

std::string SettingText(const platform::SettingValue &value) {
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    // A setting that is neither text nor integer becomes an empty text, which the number parser
    // reads as 0.
    return {};
}

// atoi rules (leading blanks, sign, digits, stop at the first other byte), clamped to 32 bits.
std::int32_t ParseLeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    // One sign at most is consumed, so "+-5" stops at the second sign and gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The running value is capped at 2147483648 after each digit, so a long digit string cannot
    // overflow 64 bits. The cap lies one above INT32_MAX so that "-2147483648" still comes out
    // exactly, while "99999999999" is clamped to 2147483647.
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t(INT32_MAX) + 1);
    value = negative ? -value : value;
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

bool IsProtectedPreferenceKey(std::string_view key) {
    // The contents are compared, not the pointers, and the whole key has to match. Callers
    // therefore pass the record's own preferenceKey and not the key made for a printer.
    return std::any_of(std::begin(kJBApasswordStr), std::end(kJBApasswordStr),
                       [key](const char *p) { return key == p; });
}

void LogControlDebug(std::string_view line) {
    // A sink replaces both outputs and gets the whole line; only the default path cuts it at 1024
    // bytes.
    if (LogSink()) {
        LogSink()(line);
        return;
    }
    // The precision must be an int, and it bounds the read because a string_view need not end in a
    // NUL.
    const int n = int(std::min<std::size_t>(line.size(), 1024));
    syslog(LOG_NOTICE, "%.*s", n, line.data());
    std::fprintf(stderr, "%.*s\n", n, line.data());
}

namespace {

// Passwords never go into the preferences or the print settings in the clear: the value under
// a protected key is sealed in place. False (logged) when sealing fails.
bool SealProtectedValue(const char *key, std::string &value) {
    if (!IsProtectedPreferenceKey(key))
        return true;
    int error = 0;
    std::optional<std::string> sealed = detail::SealText(value, error);
    // On failure the value still holds the clear text, so a caller must stop here and not store
    // it.
    if (!sealed) {
        LogControlDebug(
            "##JBA debug##  SetValueToPreference encode fail: " + std::to_string(error) + " ");
        return false;
    }
    value = std::move(*sealed);
    return true;
}

} // namespace

void SetControlLogSink(std::function<void(std::string_view)> sink) {
    LogSink() = std::move(sink);
}

std::string EscapeTicketText(std::string_view text) {
    // One such byte escapes the whole text: "a,b" becomes "/97/44/98". A leading slash is escaped
    // too, so a text written unescaped never begins with "/" and the two forms can be told apart.
    const bool escape =
        (!text.empty() && text.front() == '/') || text.find_first_of("',\\") != text.npos;
    if (!escape)
        return std::string(text);
    std::string out;
    // A byte needs at most four characters, the slash and three digits.
    out.reserve(text.size() * 4);
    // Where char is signed, a byte such as 0xE3 would be negative without the cast; it has to come
    // out as 227.
    for (const char c : text) {
        out.push_back('/');
        out.append(std::to_string(unsigned(static_cast<unsigned char>(c))));
    }
    return out;
}

// --- DataBlock -------------------------------------------------------------------------------

std::int32_t DataBlock::number() const {
    // Copying the bytes avoids reading the buffer through an integer pointer, which would break
    // the alignment and aliasing rules.
    std::int32_t value = 0;
    if (bytes_.size() >= sizeof value)
        std::memcpy(&value, bytes_.data(), sizeof value);
    return value;
}

void DataBlock::setNumber(std::int32_t value) {
    // A block under four bytes is left unchanged, and in a larger one the bytes after the number
    // keep their old content.
    if (bytes_.size() >= sizeof value)
        std::memcpy(bytes_.data(), &value, sizeof value);
}

std::string_view DataBlock::text() const {
    if (bytes_.empty())
        return {};
    const auto *begin = reinterpret_cast<const char *>(bytes_.data());
    // Leaving the last byte out of the search bounds the result even when copyFrom has filled the
    // block and no NUL is left.
    const std::size_t limit = bytes_.size() - 1;
    return {begin, strnlen(begin, limit)};
}

void DataBlock::setText(std::string_view text) {
    // Clearing first removes the tail of a longer old text: "ab" stored over "xyz" must not read
    // as "abz". It also supplies the closing NUL.
    clear();
    if (bytes_.empty())
        return;
    // copy() is safe for an empty view whose data() is null; memcpy is not.
    text.copy(reinterpret_cast<char *>(bytes_.data()), std::min(text.size(), bytes_.size() - 1));
}

void DataBlock::copyFrom(const void *from, std::size_t size) {
    // A null source leaves the old content in place. So do the bytes beyond a short copy, which is
    // why callers storing text clear the block first.
    if (from == nullptr)
        return;
    std::memcpy(bytes_.data(), from, std::min(size, bytes_.size()));
}

// --- BaseControl -----------------------------------------------------------------------------

BaseControl::BaseControl() = default;
BaseControl::~BaseControl() = default;

void BaseControl::CreateControl(ui::Widget *control) {
    // The widget is borrowed and never deleted here. The preference user and the action target are
    // not reset, so an action installed earlier still reaches this control.
    control_ = control;
    group_ = -1;
    panel_ = nullptr;
    dataSize_ = 0;
    data_.reset();
    uiData_.reset();
    disableCount_ = 0;
    hideCount_ = 0;
    constraints_ = nullptr;
    access_ = nullptr;
    ppdChoices_.reset();
    ppdOption_ = nullptr;
    stringsTable_.reset();
    valueChanged_ = false;
}

void BaseControl::SetRecords(const ConstraintInfo *constraints, const AccessInfo *access,
                             std::string_view preferenceUser) {
    // Both records are kept as plain pointers and have to outlive their use by this control.
    constraints_ = constraints;
    access_ = access;
    preferenceUser_ = std::string(preferenceUser);
}

void BaseControl::AllocateBlocks(std::uint32_t size) {
    // Earlier blocks are freed, so pointers obtained from the block getters before this call are
    // no longer valid.
    data_ = std::make_unique<DataBlock>(size);
    uiData_ = std::make_unique<DataBlock>(size);
    dataSize_ = size;
}

void BaseControl::setTargetandAction() {
    if (control_ == nullptr)
        return;
    // The shared pointer owns a pointer to the control, not the control itself, so it follows the
    // control's lifetime without extending it. It is made once and reused by later calls.
    if (!actionTarget_)
        actionTarget_ = std::make_shared<BaseControl *>(this);
    // Widgets and controls belong to different owners that may go in either order.
    control_->setAction([target = std::weak_ptr(actionTarget_)](ui::Widget &sender) {
        if (const std::shared_ptr<BaseControl *> control = target.lock())
            (*control)->RequestControlAction(sender);
    });
}

bool BaseControl::InitializeCtrl(const platform::Bundle *, ppd_file_t *) {
    return true;
}
bool BaseControl::ReInitializeCtrl(const platform::Bundle *, ppd_file_t *) {
    return true;
}
int BaseControl::ConstrainPanelControlFromPPD(ppd_file_t *) {
    return 0;
}
int BaseControl::UpdateConflictsPanelControlFromPPD(ppd_file_t *) {
    return 0;
}

bool BaseControl::InvalidateDataOnPrintCommand() {
    // The second check runs only when the first agrees; a false from either one is the answer.
    if (PreInvalidateData())
        return InvalidateData();
    return false;
}

bool BaseControl::SetValueFromUIToControl() {
    // A data size of 0 counts as nothing to commit.
    if (!data_ || !uiData_ || dataSize_ == 0)
        return false;
    // copyFrom limits the copy by the destination only, so the source's capacity has to be applied
    // here. With a data size of 256 and a 4-byte UI block, 4 bytes are copied.
    data_->copyFrom(uiData_->data(), std::min<std::size_t>(dataSize_, uiData_->capacity()));
    return true;
}

bool BaseControl::SetUIValueToIniData() {
    const void *ini = GetIniDataBlk();
    const std::uint32_t size = GetIniDataSize();
    // Only the UI block takes the initial value; the committed block follows when
    // SetValueFromUIToControl is called.
    if (ini != nullptr && uiData_)
        uiData_->copyFrom(ini, size);
    // The size is taken over even when nothing was copied. With the base getters it becomes 0, and
    // SetValueFromUIToControl then returns false.
    dataSize_ = size;
    return true;
}

bool BaseControl::SetControlValueToDefault() {
    const void *value = GetDefaultDataBlk();
    const std::uint32_t size = GetDefaultDataSize();
    // Here the committed block is the target and the UI block stays as it was.
    if (value != nullptr && data_)
        data_->copyFrom(value, size);
    dataSize_ = size;
    return true;
}

bool BaseControl::ConvertToPreferenceString(TextBuffer &) {
    return true;
}
bool BaseControl::ConvertFromPreferenceString(std::string_view) {
    return true;
}
bool BaseControl::ConvertToTickectData(TextBuffer &) {
    return true;
}

std::string BaseControl::LocalizedString(const platform::Bundle *bundle,
                                         std::string_view key) const {
    if (bundle == nullptr)
        return std::string(platform::kNoTranslation);
    return bundle->localizedString(key, stringsTable_ ? *stringsTable_ : std::string_view{},
                                   platform::kNoTranslation);
}

// --- Preferences -----------------------------------------------------------------------------

bool BaseControl::SetValueToPreference() {
    // Having no preference key means there is nothing to save, which is a success; a missing block
    // or panel is a failure.
    if (access_ == nullptr || access_->preferenceKey == nullptr)
        return true;
    if (!data_)
        return false;
    // Only an administrator writes values for all users. For anyone else the write is skipped and
    // still gives true, so true does not prove that a value was stored.
    if (preferenceUser_ == platform::kPreferencesAnyUser && !detail::CurrentUserIsAdmin())
        return true;
    if (panel_ == nullptr)
        return false;
    std::string key;
    const std::string printer(panel_->GetCurrentPrinterString());
    if (!detail::MakePrinterKey(access_->preferenceKey, printer.c_str(), &key))
        return false;
    FixedText<256> value;
    if (!ConvertToPreferenceString(value))
        return false;
    // The limit itself still writes; a higher version returns true without writing. The test
    // follows the conversion, so a failed conversion is reported on every version.
    if (detail::SystemVersion() > kLastPreferenceStoreVersion)
        return true;
    // Sealing works on an unbounded string because the sealed form can outgrow the conversion
    // buffer.
    std::string stored = value.str();
    if (!SealProtectedValue(access_->preferenceKey, stored))
        return false;
    return platform::setPreference(ScopeOf(preferenceUser_), key, stored);
}

bool BaseControl::GetValueFromPreference() {
    if (access_ == nullptr || access_->preferenceKey == nullptr)
        return true;
    if (!data_ || panel_ == nullptr)
        return false;
    // The write reports success above this version, but the read has to give false because no
    // value was loaded.
    if (detail::SystemVersion() > kLastPreferenceStoreVersion)
        return false;
    std::string key;
    const std::string printer(panel_->GetCurrentPrinterString());
    if (!detail::MakePrinterKey(access_->preferenceKey, printer.c_str(), &key))
        return false;
    std::optional<std::string> stored = platform::copyPreference(ScopeOf(preferenceUser_), key);
    if (!stored)
        return false;
    if (IsProtectedPreferenceKey(access_->preferenceKey)) {
        int error = 0;
        // A failure with error code 0 also returns false, but without a log line.
        stored = detail::OpenText(*stored, error);
        if (!stored) {
            if (error != 0)
                LogControlDebug("##JBA debug## GetValueFromPreference encode fail: " +
                                std::to_string(error) + " ");
            return false;
        }
    }
    // The cut to 255 bytes comes after opening, since a shortened sealed text could not be opened.
    const FixedText<256> text(*stored);
    return ConvertFromPreferenceString(text.view());
}

bool BaseControl::SetValueToPreferenceWithPrinterSettings() {
    if (access_ == nullptr || access_->preferenceKey == nullptr)
        return true;
    if (!data_)
        return false;
    // As in SetValueToPreference, a skipped write for all users counts as success.
    if (preferenceUser_ == platform::kPreferencesAnyUser && !detail::CurrentUserIsAdmin())
        return true;
    FixedText<256> value;
    if (!ConvertToPreferenceString(value))
        return false;
    std::string stored = value.str();
    if (!SealProtectedValue(access_->preferenceKey, stored))
        return false;
    // The settings belong to the panel's current job, so the plain preferenceKey is used and no
    // printer key is built.
    platform::PrintSettings *settings = panel_ ? panel_->GetCurrentPMPrintSettings() : nullptr;
    const platform::SettingValue setting(std::move(stored));
    return platform::PMPrintSettingsSetValue(settings, access_->preferenceKey, &setting, false) ==
           platform::kPMNoError;
}

bool BaseControl::GetValueFromPreferenceWithPrinterSettings() {
    if (access_ == nullptr || access_->preferenceKey == nullptr)
        return true;
    if (!data_)
        return false;
    platform::PrintSettings *settings = panel_ ? panel_->GetCurrentPMPrintSettings() : nullptr;
    platform::SettingValue value;
    if (platform::PMPrintSettingsGetValue(settings, access_->preferenceKey, &value) !=
        platform::kPMNoError)
        return false;
    // An integer setting is turned into text, 5 into "5", so both forms take the same conversion.
    std::string text = SettingText(value);
    if (IsProtectedPreferenceKey(access_->preferenceKey)) {
        // A sealed 255-byte value is longer than 255 bytes of Base64: read it whole.
        int error = 0;
        std::optional<std::string> opened = detail::OpenText(text, error);
        if (!opened) {
            if (error != 0)
                LogControlDebug("##JBA debug## GetValueFromPreference encode fail: " +
                                std::to_string(error) + " ");
            return false;
        }
        text = std::move(*opened);
    }
    const FixedText<256> cut(text);
    return ConvertFromPreferenceString(cut.view());
}

// --- Tickets ---------------------------------------------------------------------------------

bool BaseControl::WriteTicketText(platform::PrintSettings *settings, bool locked,
                                  std::string_view text) {
    // A control with null output still makes the write call, with an empty text. Callers must have
    // checked access_ and its ticketKey, as both are used here without a test.
    const std::string written = IsOutputNullToTicket() ? std::string() : std::string(text);
    return detail::WriteSettingsText(written.c_str(), settings, access_->ticketKey, locked) ==
           platform::kPMNoError;
}

bool BaseControl::SetValueToTicket(platform::PrintSettings *settings, bool locked) {
    // Unlike the preference methods, the ticket methods treat a missing key as a failure.
    if (access_ == nullptr || access_->ticketKey == nullptr)
        return false;
    FixedText<256> value;
    if (!ConvertToTickectData(value))
        return false;
    // Escaping follows the bounded conversion because it can lengthen the text fourfold: 255 bytes
    // may become 1020 characters.
    return WriteTicketText(settings, locked, EscapeTicketText(value.view()));
}

bool BaseControl::SetValueToTicketWithEnc(platform::PrintSettings *settings, bool locked) {
    if (access_ == nullptr || access_->ticketKey == nullptr)
        return false;
    FixedText<256> value;
    if (!ConvertToTickectData(value))
        return false;
    std::string text = value.str();
    // An empty value is not sealed, so it stays an empty text in the ticket.
    if (!text.empty()) {
        int error = 0;
        std::optional<std::string> sealed = detail::SealText(text, error);
        if (!sealed) {
            if (error != 0)
                LogControlDebug("##Plugin debug## SetValueToTicketWithEnc encode fail: " +
                                std::to_string(error) + " ");
            return false;
        }
        text = std::move(*sealed);
    }
    return WriteTicketText(settings, locked, text);
}

bool BaseControl::SetValueToTicket(platform::PrintSettings *settings, bool locked,
                                   std::span<ui::Widget *const> encryptList) {
    // Widgets are matched by tag, not by address, and null entries are skipped. A control without
    // a widget matches nothing and takes the plain, escaped path.
    const bool sealed =
        control_ != nullptr &&
        std::any_of(encryptList.begin(), encryptList.end(), [this](const ui::Widget *w) {
            return w != nullptr && w->tag() == control_->tag();
        });
    return sealed ? SetValueToTicketWithEnc(settings, locked) : SetValueToTicket(settings, locked);
}

int BaseControl::GetSummaryText(SummaryDictionary *, SummaryOrder *) {
    return 0;
}

// --- Events and constraint lists -------------------------------------------------------------

bool BaseControl::UIEventHandler() {
    // The dependents' updates come before this control's own hide and disable steps, which are
    // empty hooks in the base.
    DoControlUpdateConstrain();
    DoSelfUpdate();
    DoControlHideConstrain();
    DoControlConstrain();
    return true;
}

bool BaseControl::SimulationUIEventHandler() {
    // OpenWithCurrentPPD calls this method and not UIEventHandler, so an action that an override
    // adds only to UIEventHandler does not run when a control is opened.
    DoControlUpdateConstrain();
    DoSelfUpdate();
    DoControlHideConstrain();
    DoControlConstrain();
    return true;
}

void BaseControl::RequestControlAction(ui::Widget &) {
    // The widget is read last, so during the handler the UI block still holds the previous value
    // unless an override reads the widget itself.
    UIEventHandler();
    GetValueFromUI();
}

ControlList BaseControl::ListAt(ValueIndexedLists lists, int index) {
    // An index of -1 or one past the end gives an empty list, and the callers' loops then touch
    // nothing.
    if (index < 0 || std::size_t(index) >= lists.size())
        return {};
    return lists[std::size_t(index)];
}

namespace {
// A tag listed twice gets the operation twice. For the counted operations that means two holds,
// which need two releases.
template <class Op> void ForEachListed(PanelInterface *panel, ControlList list, Op op) {
    if (panel == nullptr)
        return;
    for (const ControlID id : list)
        if (BaseControl *control = panel->GetPanelControl(id))
            op(*control);
}
} // namespace

void BaseControl::HideControlConstrains(ControlList list) {
    ForEachListed(panel_, list, [](BaseControl &c) { c.Hide(); });
}
void BaseControl::EnableControlConstrains(ControlList list) {
    ForEachListed(panel_, list, [](BaseControl &c) { c.Enable(); });
}
void BaseControl::ShowControlConstrains(ControlList list) {
    ForEachListed(panel_, list, [](BaseControl &c) { c.Show(); });
}
void BaseControl::DisableControlConstrains(ControlList list) {
    ForEachListed(panel_, list, [](BaseControl &c) { c.Disable(); });
}

void BaseControl::HideControlConstrains() {
    if (constraints_ != nullptr)
        HideControlConstrains(ListAt(constraints_->hideLists, GetCurrentControlArrayNumber()));
}
void BaseControl::ShowControlConstrains() {
    // Showing walks the hide list, because it undoes an earlier hide. It must run while the array
    // number still gives the old value; after a change it would release the new value's list and
    // leave the old one hidden.
    if (constraints_ != nullptr)
        ShowControlConstrains(ListAt(constraints_->hideLists, GetCurrentControlArrayNumber()));
}
void BaseControl::DisableControlConstrains() {
    if (constraints_ != nullptr)
        DisableControlConstrains(
            ListAt(constraints_->disableLists, GetCurrentControlArrayNumber()));
}
void BaseControl::EnableControlConstrains() {
    // The disable list is released under the same rule: enable with the old value, then change it,
    // then disable.
    if (constraints_ != nullptr)
        EnableControlConstrains(ListAt(constraints_->disableLists, GetCurrentControlArrayNumber()));
}

int BaseControl::DoControlUpdateConstrain() {
    if (constraints_ == nullptr)
        return 0;
    // A negative number is raised to 0, so a control without a current value still updates the
    // controls of the first entry. The hide and disable lists treat the same number as no list.
    const int index = std::max(0, GetCurrentControlArrayNumber());
    ForEachListed(panel_, ListAt(constraints_->updateLists, index),
                  [](BaseControl &c) { c.Update(); });
    return 0;
}

// --- Counted enabling and hiding -------------------------------------------------------------

void BaseControl::Disable() {
    // The test uses the count before the increment. After one surplus Enable the count is -1; this
    // call brings it to 0 and the widget stays enabled.
    const int old = disableCount_++;
    if (old >= 0 && control_ != nullptr && control_->isEnabled())
        control_->setEnabled(false);
}

void BaseControl::Enable() {
    // After two Disable calls the first Enable sees 2 and leaves the widget off; the second sees 1
    // and turns it on. The count may go below zero, and each surplus Enable then cancels one later
    // Disable.
    const int old = disableCount_--;
    if (old <= 1 && control_ != nullptr && !control_->isEnabled())
        control_->setEnabled(true);
}

void BaseControl::Hide() {
    // Hiding has its own count, so a control can be held hidden and disabled independently.
    const int old = hideCount_++;
    if (old >= 0 && control_ != nullptr && !control_->isHidden())
        control_->setHidden(true);
}

void BaseControl::Show() {
    // With a count of 1 the widget reappears and the count becomes 0; a further Show makes it -1,
    // which the next Hide only brings back to 0.
    const int old = hideCount_--;
    if (old <= 1 && control_ != nullptr && control_->isHidden())
        control_->setHidden(false);
}

void BaseControl::PPDCtrlShow() {
    // hideCount_ is not changed, so a list that hid the control still has its Show outstanding
    // although the widget is visible.
    if (control_ != nullptr)
        control_->setHidden(false);
}

void BaseControl::PPDCtrlHide() {
    if (control_ != nullptr)
        control_->setHidden(true);
}

void BaseControl::ResetStatus() {
    // The counts are cleared together with the widget state so that the two agree. Releasing a
    // list applied before this reset would push the counts below zero.
    disableCount_ = 0;
    hideCount_ = 0;
    if (control_ != nullptr) {
        control_->setEnabled(true);
        control_->setHidden(false);
    }
}

void BaseControl::ResetCountsAndEnable() {
    ResetCounts();
    if (control_ != nullptr)
        control_->setEnabled(true);
}

bool BaseControl::setExternalValueToData(const void *value, std::uint32_t size, int kind) {
    // Having no block or no value is not an error: the call changes nothing and gives true, as it
    // does for an unknown kind.
    if (!data_ || value == nullptr)
        return true;
    if (kind == kExternalValueNumber) {
        // Starting from 0 lets a source shorter than four bytes fill only the first bytes; the
        // rest stay zero.
        std::int32_t number = 0;
        std::memcpy(&number, value, std::min<std::size_t>(size, sizeof number));
        data_->setNumber(number);
    } else if (kind == kExternalValueText) {
        // Clearing first and copying at most 255 bytes keeps a NUL at the end of a 256-byte block.
        data_->clear();
        data_->copyFrom(value, std::min<std::size_t>(size, kTextBlockSize - 1));
    }
    return true;
}

bool BaseControl::SetDefaultValueToUI() {
    // The default goes to the widget only. The committed block has to exist but is not changed.
    const void *value = GetDefaultDataBlk();
    if (value != nullptr && data_)
        SetExternalValueToUI(value, GetDefaultDataSize());
    return true;
}

bool BaseControl::NumberToText(TextBuffer &out) const {
    if (!data_)
        return false;
    out.assign(std::to_string(data_->number()));
    return true;
}

bool BaseControl::NumberFromText(std::string_view text) {
    if (!data_)
        return false;
    // setNumber writes only four bytes, so a larger block would keep old bytes behind them without
    // this.
    data_->clear();
    data_->setNumber(ParseLeadingInteger(text));
    return true;
}

std::optional<std::int32_t> BaseControl::ReadTicketNumber() const {
    if (panel_ == nullptr || access_ == nullptr || access_->ticketKey == nullptr)
        return std::nullopt;
    platform::PrintSettings *settings = panel_->GetCurrentPMPrintSettings();
    if (settings == nullptr)
        return std::nullopt;
    platform::SettingValue value;
    if (platform::PMPrintSettingsGetValue(settings, access_->ticketKey, &value) !=
        platform::kPMNoError)
        return std::nullopt;
    // Clamping keeps the sign and direction of a large value: 4294967297 becomes 2147483647, where
    // a plain cast would give 1.
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return std::int32_t(std::clamp<std::int64_t>(*number, INT32_MIN, INT32_MAX));
    // Text such as "12pt" gives 12. Text without leading digits gives 0 and counts as a value, not
    // as missing.
    return ParseLeadingInteger(SettingText(value));
}

bool BaseControl::ReadPresetNumber() {
    const std::optional<std::int32_t> value = ReadTicketNumber();
    if (!value || !data_)
        return false;
    data_->setNumber(*value);
    return true;
}

bool BaseControl::CopyUINumberToData() {
    if (!data_ || !uiData_)
        return false;
    // Only the number is copied; unlike SetValueFromUIToControl, this does not depend on the data
    // size.
    data_->setNumber(uiData_->number());
    return true;
}

int BaseControl::OpenWithCurrentPPD() {
    ppd_file_t *ppd = panel_ ? panel_->GetCurrentPPD() : nullptr;
    if (ppd == nullptr)
        return 0;
    // The value has to be loaded before it is shown, and the event steps come last because the
    // current value selects the lists they apply.
    UpdateConflictsPanelControlFromPPD(ppd);
    GetValueToPreset();
    SetControlValueToUI();
    SimulationUIEventHandler();
    return 0;
}

bool BaseControl::FillChoicesFromPPD(ppd_file_t *ppd, const char *keyword,
                                     std::optional<std::vector<ChoiceEntry>> &choices) {
    // The old list is replaced before the checks, so a failure leaves an empty list and not the
    // choices of an earlier PPD.
    choices.emplace();
    const ConstraintTable *table = panel_ ? panel_->Getxppd() : nullptr;
    if (ppd == nullptr || table == nullptr || keyword == nullptr)
        return false;
    InitializeValueFromPPD(ppd, table, &*choices, keyword);
    return true;
}

void BaseControl::KeepPPDOption(ppd_file_t *ppd, const char *keyword) {
    // libcups returns a pointer into the PPD's own memory, so the option is valid only until that
    // PPD is closed.
    ppdOption_ = ppdFindOption(ppd, keyword);
    if (std::optional<std::vector<PDEChoice>> list = ArrayFromPPDOption(ppdOption_))
        ppdChoices_ = std::make_unique<std::vector<PDEChoice>>(std::move(*list));
}

bool BaseControl::AskHostToMarkChoice(ppd_file_t *ppd, const char *keyword, int index) {
    // Having nothing to mark counts as consent, so callers can go on without a PPD or a selection.
    if (ppd == nullptr || index < 0 || !ppdChoices_ || ppdChoices_->empty() ||
        std::size_t(index) >= ppdChoices_->size())
        return true;
    platform::PDEPlugInCallback *host = panel_ ? panel_->GetCurrentPDECallbackObj() : nullptr;
    if (host == nullptr || keyword == nullptr)
        return true;
    const std::optional<std::string> &choice = (*ppdChoices_)[std::size_t(index)].ppdTitle();
    // A choice without text cannot be named to the host, so this is the one refusal decided here;
    // any other false is the host's answer.
    if (!choice)
        return false;
    return host->willChangePPDOptionKeyValue(keyword, *choice);
}

} // namespace qz::controlkit
