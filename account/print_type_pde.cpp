/*
 * Runs the print type pane: it builds the controls and sheets from the interface file and moves
 * their values between the preferences, the screen and the print ticket. The document name type,
 * document name and user name live in blocks of the pane itself and are read and written here,
 * while the base class handles the values of the other controls. SimulationOpenPDE brings the pane
 * to a usable state, and printing or saving runs it first when the pane was never initialized.
 * Both then check the input and end in WriteValues, which stores the preferences before it fills
 * the ticket. The pointers to the list, the help button and the sheets do not own their objects;
 * CreatePanel sets them and terminate clears them.
 */
#include "print_type_pde.h"

#include "account_plugin.h"
#include "print_type_controls.h"
#include "print_type_windows.h"

#include <bundle.h>
#include <ppd_attr.h>
#include <preferences.h>
#include <print_settings.h>
#include <ui_interface_file.h>
#include <ui_toolkit.h>
#include <utilities.h>

#include <charconv>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace qz::account {

namespace {

using controlkit::AccessInfo;
using controlkit::ConstraintInfo;
using controlkit::ControlID;
using controlkit::ControlList;
using controlkit::DataBlock;
using controlkit::PopupIniData;

constexpr const char *kCurrentUser = "kCurrentUser";
// First version whose preferences live in the print settings.
constexpr std::int32_t kPrintSettingsPreferenceVersion = 0x1070;
constexpr std::int32_t kDefaultDocumentNameType = 1;
constexpr const char *kSheetTitleKey = "Job Type Setup Window Title";

constexpr const char *kFullItems[] = {"Job Type None", "Job Type Secure", "Job Type Sample",
                                      "Job Type Time", "Job Type MBN"};
// Must stay a leading part of the full list, because an entry's position is its print type value.
constexpr const char *kThreeItems[] = {"Job Type None", "Job Type Secure", "Job Type Sample"};
const PopupIniData kFullListIni{0, 1, -1, kFullItems};
const PopupIniData kThreeListIni{0, 1, -1, kThreeItems};
// The Setup button has nothing to open while normal printing is chosen.
constexpr ControlID kSetupTag[] = {kPrintTypeSetupTag};
constexpr ControlList kListDisable[] = {kSetupTag};
const ConstraintInfo kListConstraints{kListDisable, {}, {}, {}};
const AccessInfo kListAccess{controlkit::kValueTypeNumber, controlkit::kValueTypeNumber,
                             kPrintTypeTicketKey, kPrintTypeReference};
const ConstraintInfo kNoConstraints{};
const AccessInfo kNoAccess{};

// False when the text is not valid UTF-8.
bool IsUTF8(std::string_view text) {
    // Walks the text one character at a time: the lead byte tells how many continuation bytes
    // follow and supplies the top bits of the code point. Empty text passes.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            point = c & 0x07;
        } else {
            // A continuation byte in lead position (0x80 to 0xBF) or a lead of 0xF8 and above.
            return false;
        }
        // i + extra is the index of the character's last byte, so this must be tested before the
        // loop reads ahead. With 3 bytes of text, a three-byte lead at index 1 would need index 3
        // and is refused.
        if (i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Smallest code point for each count of continuation bytes, which catches overlong forms:
        // C0 80 decodes to 0, below 0x80, and is refused. The test also refuses surrogates (ED A0
        // 80 is 0xD800) and values past the Unicode range (F4 90 80 80 is 0x110000).
        constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (point < kMinimum[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Turns a number into decimal text, so that values from the print settings pass through the same
// checks and parsing as those from the preference store. Any other kind of value becomes empty
// text.
std::string SettingText(const platform::SettingValue &value) {
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    return {};
}

} // namespace

PrintTypePDE::PrintTypePDE(platform::PDEPlugInCallback *callback) : AccountPane(PTProductInfo()) {
    initWithCallback(callback);
    // The block holds a valid type from the start, even if no preferences are ever read.
    documentNameType_.setNumber(kDefaultDocumentNameType);
}

PrintTypePDE::~PrintTypePDE() = default;

// Null without a callback, so callers have to test the result. The cast is there because the
// callback is fetched through a non-const method.
ppd_file_t *PrintTypePDE::HostPPD() const {
    platform::PDEPlugInCallback *callback =
        const_cast<PrintTypePDE *>(this)->GetCurrentPDECallbackObj();
    return callback != nullptr ? callback->ppdFile() : nullptr;
}

platform::PrintSettings *PrintTypePDE::HostSettings() const {
    platform::PDEPlugInCallback *callback =
        const_cast<PrintTypePDE *>(this)->GetCurrentPDECallbackObj();
    return callback != nullptr ? callback->printSettings() : nullptr;
}

bool PrintTypePDE::UsesPreferenceStore() const {
    std::int32_t version = 0;
    // When the version can't be read, the system counts as a newer one and the print settings are
    // used.
    if (controlkit::Gestalt_ALT(controlkit::kGestaltSystemVersion, &version) != 0)
        return false;
    // Strictly below: 0x1069 still uses the preference store, 0x1070 already uses the print
    // settings. Reading and writing both ask this method, so a value is looked for where it was
    // put.
    return version < kPrintSettingsPreferenceVersion;
}

// --- Protocol --------------------------------------------------------------------------------

ui::View *PrintTypePDE::panelView() {
    // The result is ignored because the interface file is asked for again in the next statement,
    // and that decides whether there is a view to return.
    if (IsFirstInitialize())
        (void)SimulationOpenPDE();
    return LoadPaneNib() ? PaneView() : nullptr;
}

std::string PrintTypePDE::panelName() {
    return PaneTitle("PDE Title");
}

bool PrintTypePDE::willShow() {
    if (window_ == nullptr)
        window_ = PaneView();
    return BasePrintPanel::willShow();
}

std::optional<platform::PDESummaryInfo> PrintTypePDE::summaryInfo() {
    controlkit::SummaryDictionary dictionary;
    controlkit::SummaryOrder order;
    (void)GetSummaryText(&dictionary, &order);
    platform::PDESummaryInfo info;
    info.values = std::move(dictionary);
    info.displayOrder = std::move(order);
    return info;
}

bool PrintTypePDE::shouldShowHelp() {
    // True asks the host to show its own help. When the pane's help button has handled the request
    // the answer is false, and when the button is missing the host takes over.
    return !(help_ != nullptr && help_->UIEventHandler());
}

bool PrintTypePDE::WriteValues() {
    // Without an interface file there are no widgets to read, and the values already held are
    // written as they are.
    if (GetNib() != nullptr)
        SetValueFromUIToControl();
    // The pane's SetValueToPreference returns 0 for success, unlike the bool methods around it.
    const bool stored = SetValueToPreference() == 0;
    // The ticket is filled only after the preferences were stored. Its own result is ignored, and
    // missing print settings do not make the call fail either.
    if (stored) {
        if (platform::PrintSettings *settings = HostSettings())
            (void)SetValueToTicket(settings, false, ControlIDArray);
    }
    return stored;
}

bool PrintTypePDE::shouldPrint() {
    if (IsFirstInitialize())
        (void)SimulationOpenPDE();
    // A refused print returns before WriteValues, so neither the preferences nor the ticket
    // change.
    if (!OnClickPrintCommand())
        return false;
    return WriteValues();
}

bool PrintTypePDE::saveValuesAndReturnError() {
    // A pane never opened holds no values yet: writing now would put defaults over the
    // remembered ones.
    if (IsFirstInitialize())
        (void)SimulationOpenPDE();
    // Saving checks all controls of the pane, while printing checks only the passcode, through
    // OnClickPrintCommand.
    if (!ValidateUserPane())
        return false;
    return WriteValues();
}

// --- Life ------------------------------------------------------------------------------------

void PrintTypePDE::CreatePanel(ui::View *window) {
    BasePrintPanel::CreatePanel(window);
    ppd_file_t *ppd = HostPPD();
    ui::InterfaceFile *nib = GetNib();

    // CDF support: without the attribute always; with it only when its file can be read.
    cdfSupported_ = true;
    if (const char *cdf = FindAccountAttrValue(ppd, kCDFSettingKey); cdf != nullptr) {
        // Non-blocking, so a FIFO named here cannot hold up the dialog.
        const int fd = open(cdf, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // Only whether the file opens matters; nothing is read from it, and the descriptor is
        // closed at once.
        cdfSupported_ = fd >= 0;
        if (fd >= 0)
            close(fd);
    }
    FixedText<256> settingsKey;
    FixPPDKeywordAccordingToType(ppd, kPrintTypeSettingsKey, settingsKey);
    bKeywordSupported = CheckIfPPDKeywordSupported(ppd, settingsKey.c_str(), "Default04");
    // Cleared before the interface file is tested, so that the early return below leaves no
    // pointers to controls of an earlier panel. The array must also be empty before the sheets
    // that receive it are built.
    ControlIDArray.clear();
    list_ = nullptr;
    help_ = nullptr;
    secure_ = nullptr;
    sample_ = nullptr;
    delayed_ = nullptr;
    mailbox_ = nullptr;
    passCodeAbout_ = nullptr;
    errMsg_ = nullptr;
    if (nib == nullptr)
        return;

    auto title = std::make_unique<PTStaticTextEditControl>();
    title->CreateControl(nib->findByTag(kPrintTypeListTitleTag), nullptr, &kNoConstraints,
                         &kNoAccess, nullptr, nullptr, "Print Type List");
    RunTimeAddNewControl(std::move(title));

    auto list =
        std::make_unique<PTListCtrl>(this, nib->findByTag(kPrintTypeListTag), kMailBoxSettingsKey,
                                     UsesThreeEntryList() ? &kThreeListIni : &kFullListIni,
                                     &kListConstraints, &kListAccess, kCurrentUser);
    // The plain pointer is taken before the move, since the unique_ptr is null afterwards.
    list_ = list.get();
    // An index at or past the control count means the list was not added. The object is then not
    // in the pane, and list_ must not go on pointing to it.
    if (RunTimeAddNewControl(std::move(list)) >= GetControlCount())
        list_ = nullptr;

    auto setup = std::make_unique<PTSetupButton>(this);
    setup->CreateControl(nib->findByTag(kPrintTypeSetupTag), "Setup Button Title");
    RunTimeAddNewControl(std::move(setup));
    // The sheets, in this order; one whose dialog is missing is not offered.
    sample_ =
        AddSheet(std::make_unique<SamplePrintWindow>(this, *nib, kSheetTitleKey, bIsOPSPDFDriver));
    // The Secure and mailbox sheets are given ControlIDArray, which WriteValues later hands to
    // SetValueToTicket as its encrypt list.
    secure_ = AddSheet(std::make_unique<SecurePrintWindow>(this, *nib, kSheetTitleKey,
                                                           ControlIDArray, bIsOPSPDFDriver));
    delayed_ = AddSheet(std::make_unique<DelayedPrintWindow>(this, *nib, kSheetTitleKey));
    mailbox_ =
        AddSheet(std::make_unique<MailBoxPrintWindow>(this, *nib, kSheetTitleKey, ControlIDArray));

    auto restore = std::make_unique<PTDefaultButton>(this);
    restore->CreateControl(nib->findByTag(kPrintTypeRestoreTag), "Restore Button Title");
    RunTimeAddNewControl(std::move(restore));

    auto help = std::make_unique<PrintTypeHelpBtn>();
    help->CreateControl(nib->findByTag(kPrintTypeHelpTag));
    help_ = help.get();
    if (RunTimeAddNewControl(std::move(help)) >= GetControlCount())
        help_ = nullptr;

    // Takes the result of the CDF test, so it has to come after that test.
    auto version = std::make_unique<VersionStringSText>(cdfSupported_);
    version->CreateControl(nib->findByTag(kPrintTypeVersionTag));
    RunTimeAddNewControl(std::move(version));

    // These two windows belong to no print type, but they follow the same rule as the sheets:
    // without a dialog the pointer stays null.
    errMsg_ = AddSheet(std::make_unique<ErrMsgWindow>(this, *nib));
    passCodeAbout_ = AddSheet(std::make_unique<AboutWindow>(this, *nib));

    // Starting values only. InitializeUserPane looks up the passcode option, and
    // GetValueFromPreference fills the three blocks afterwards.
    bPPDkeyPassCodeExist = false;
    JobStatus = kJobStatusHold;
    documentNameType_.setNumber(kDefaultDocumentNameType);
    userName_.clear();
    documentName_.clear();
}

int PrintTypePDE::InitializeUserPane(const platform::Bundle *bundle, ppd_file_t *ppd) {
    // The option's name depends on the driver kind. Without a PPD the option counts as absent.
    bPPDkeyPassCodeExist =
        ppd != nullptr &&
        ppdFindOption(ppd, bIsOPSPDFDriver ? kPasswdLimitKey : kMinDigitPasscodeKey) != nullptr;
    // The table has to be chosen before its name is handed out, and every control gets the name
    // before the base class initialization runs.
    ChooseStringsTable(ppd);
    for (int i = 0; i < GetControlCount(); ++i)
        GetControlAt(i)->SetStringsTableName(GetStringsTableName());
    // The sheets keep their controls in lists of their own, which the loop above does not reach.
    for (int w = 0; w < GetChildWindowCount(); ++w) {
        BasePrintPanel *sheet = GetChildWindowAt(w);
        for (int i = 0; i < sheet->GetControlCount(); ++i)
            sheet->GetControlAt(i)->SetStringsTableName(GetStringsTableName());
    }
    return BasePrintPanel::InitializeUserPane(bundle, ppd);
}

// Opens the pane without showing it. The first run creates the controls and initializes them;
// later runs keep them, reset their status and load the values again.
bool PrintTypePDE::SimulationOpenPDE() {
    platform::PDEPlugInCallback *callback = GetCurrentPDECallbackObj();
    ppd_file_t *ppd = HostPPD();
    // Nothing to set up, yet no failure. The first-initialize flag stays set, so a later call
    // tries again. A missing callback also ends here, because HostPPD then returns null, and the
    // callback can be used below without a test.
    if (ppd == nullptr)
        return true;
    if (!LoadPaneNib())
        return false;
    const bool first = IsFirstInitialize();
    bool helpRegistered = true;
    if (first) {
        CreatePanel(PaneView());
        // A failed registration does not stop the setup. It only turns the result of this first
        // run to false.
        helpRegistered = controlkit::RegisterMyHelpBook() == 0;
        (void)InitializeUserPane(PaneBundle(), ppd);
    }
    (void)SetCurrentPrintSettings(callback->printSettings(), ppd, callback,
                                  callback->printSession());
    (void)SetUIDataToIniData();
    // Controls kept from an earlier run may still carry their old status, so it is reset before
    // the preferences are loaded and shown.
    if (!first)
        (void)ResetControlStatus();
    (void)GetValueFromPreference();
    (void)SetCurrentValueToUI();
    // Cleared last, once the values are loaded. Printing and saving look at this flag to decide
    // whether they must open the pane before writing.
    SetFirstInitialize(false);
    return !(first && !helpRegistered);
}

bool PrintTypePDE::OnClickPrintCommand() {
    // Set before the check, because the check's return value is ignored: the print goes ahead only
    // if the status is unchanged at the end. Whatever is to stop a print has to change JobStatus.
    JobStatus = kJobStatusPrint;
    // Also when the Secure sheet was never opened: the remembered passcode is printed.
    if (list_ != nullptr && list_->SelectedItemKey() == "Job Type Secure" && secure_ != nullptr) {
        if (PTPWTextEditCtrl *passcode = secure_->getSecurePasscodePtr())
            (void)passcode->InvalidateDataOnPrintCommand();
    }
    return JobStatus == kJobStatusPrint;
}

bool PrintTypePDE::ValidateUserPane() {
    // All text fields are read before any control is judged, so a check that looks at another
    // field finds its current text.
    for (int i = 0; i < GetControlCount(); ++i)
        if (GetControlAt(i)->GetControlPtr() != nullptr &&
            ui::widget_cast<ui::TextField>(GetControlAt(i)->GetControlPtr()) != nullptr)
            (void)GetControlAt(i)->GetValueFromUI();
    for (int i = 0; i < GetControlCount(); ++i) {
        controlkit::BaseControl *control = GetControlAt(i);
        // Stops at the first control that refuses, and InvalidateData runs only where
        // PreInvalidateData passed. The fields of the sheets are not in this list.
        if (!control->PreInvalidateData() || !control->InvalidateData())
            return false;
    }
    return true;
}

void PrintTypePDE::terminate() {
    // The pointers do not own their objects, so they are dropped before the base class shuts the
    // panel down.
    ControlIDArray.clear();
    list_ = nullptr;
    help_ = nullptr;
    secure_ = nullptr;
    sample_ = nullptr;
    delayed_ = nullptr;
    mailbox_ = nullptr;
    passCodeAbout_ = nullptr;
    errMsg_ = nullptr;
    BasePrintPanel::terminate();
}

controlkit::BasePrintPanel *PrintTypePDE::GetErrMsgPanel() {
    return errMsg_;
}

template <class Sheet> Sheet *PrintTypePDE::AddSheet(std::unique_ptr<Sheet> sheet) {
    // A sheet without a window is destroyed on return, and the null result marks it as not
    // offered.
    if (!sheet || sheet->GetWindow() == nullptr)
        return nullptr;
    Sheet *raw = sheet.get();
    RunTimeAddNewWindow(std::move(sheet));
    return raw;
}

PTSheetWindow *PrintTypePDE::SheetForPrintType(int value) const {
    // Null for normal printing, for an unknown value and for a sheet whose dialog was missing, so
    // callers have to test the result.
    switch (value) {
    case kJobTypeSecure:
        return secure_;
    case kJobTypeSample:
        return sample_;
    case kJobTypeTime:
        return delayed_;
    case kJobTypeMBN:
        return mailbox_;
    default:
        return nullptr;
    }
}

// --- Preferences -----------------------------------------------------------------------------

int PrintTypePDE::GetValueFromPreference() {
    const std::string printer(GetCurrentPrinterString());
    // Defaults travel as raw bytes with a length, which lets one function serve both numbers and
    // texts; the number therefore needs a variable whose address can be passed.
    const std::int32_t defaultType = kDefaultDocumentNameType;
    (void)SetPreferenceToPrintTypeDataBlk(&defaultType, sizeof defaultType,
                                          kDocumentNameTypeReference, printer, documentNameType_,
                                          kPrintTypeIntegerBlock);
    (void)SetPreferenceToPrintTypeDataBlk("", 1, kDocumentNameReference, printer, documentName_,
                                          kPrintTypeStringBlock);
    (void)SetPreferenceToPrintTypeDataBlk("", 1, kPrintTypeUserNameReference, printer, userName_,
                                          kPrintTypeStringBlock);
    // The pane's own blocks are loaded first, then the base class loads the values of the controls
    // from the same place.
    return UsesPreferenceStore() ? BasePrintPanel::GetValueFromPreference()
                                 : BasePrintPanel::GetValueFromPreferenceWithPrinterSettings();
}

bool PrintTypePDE::SetPreferenceToPrintTypeDataBlk(const void *defaultValue,
                                                   std::uint32_t defaultLength,
                                                   const char *preferenceKey,
                                                   std::string_view printer, DataBlock &destination,
                                                   int controlType) {
    // Empties the block first, so no part of an earlier value remains. A null default leaves it
    // empty.
    const auto useDefault = [&] {
        destination.clear();
        if (defaultValue != nullptr)
            destination.copyFrom(defaultValue, defaultLength);
    };
    std::string key;
    const std::string printerId(printer);
    if (!controlkit::CreateKeyWithCurrentPrinter(preferenceKey, printerId.c_str(), &key)) {
        useDefault();
        return false;
    }
    std::optional<std::string> stored;
    bool readOK = true;
    if (UsesPreferenceStore()) {
        stored = platform::copyPreference(platform::PreferenceScope::CurrentUser, key);
    } else {
        platform::SettingValue value;
        readOK = platform::PMPrintSettingsGetValue(GetCurrentPMPrintSettings(), key, &value) ==
                 platform::kPMNoError;
        // Filled on every successful read, even when the value is of an unexpected kind and gives
        // empty text.
        if (readOK)
            stored = SettingText(value);
    }
    if (!stored) {
        useDefault();
        // A key missing from the preference store is normal and counts as success. With the print
        // settings, this point is reached only after a failed read, so the result is false.
        return UsesPreferenceStore() ? true : readOK;
    }
    // A value that does not fit a block or is not UTF-8 leaves the default.
    if (stored->size() > controlkit::kTextBlockSize - 1 || !IsUTF8(*stored)) {
        useDefault();
        return false;
    }
    if (controlType == kPrintTypeStringBlock) {
        destination.setText(*stored);
        return true;
    }
    std::int32_t number = 0;
    const char *begin = stored->data();
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    // A stored " +2" gives 2, and text after the digits is ignored, so "2x" gives 2 as well.
    while (begin != stored->data() + stored->size() && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin != stored->data() + stored->size() && *begin == '+')
        ++begin;
    const auto parsed = std::from_chars(begin, stored->data() + stored->size(), number);
    // Covers text without digits and numbers too large for 32 bits. Zero is not a valid type, so
    // the test below replaces it.
    if (parsed.ec != std::errc())
        number = 0;
    // Only 1 and 2 are document-name types; anything else keeps 2 when the block holds it.
    if (number != 1 && number != 2)
        number = destination.number() == 2 ? 2 : 1;
    // A stored 7 leaves 2 in a block that held 2 and puts 1 in a block that held anything else.
    destination.setNumber(number);
    return true;
}

int PrintTypePDE::SetValueToPreference() {
    const std::string printer(GetCurrentPrinterString());
    bool stored = SetPrintTypeDataBlkToPreference(kDocumentNameTypeReference, printer,
                                                  documentNameType_, kPrintTypeIntegerBlock);
    // The call stands to the left of && so that it runs even after an earlier failure. With the
    // operands swapped, one failed write would skip those that follow.
    stored = SetPrintTypeDataBlkToPreference(kDocumentNameReference, printer, documentName_,
                                             kPrintTypeStringBlock) &&
             stored;
    stored = SetPrintTypeDataBlkToPreference(kPrintTypeUserNameReference, printer, userName_,
                                             kPrintTypeStringBlock) &&
             stored;
    const int controls = UsesPreferenceStore()
                             ? BasePrintPanel::SetValueToPreference()
                             : BasePrintPanel::SetValueToPreferenceWithPrinterSettings();
    // 0 only when the three blocks and the base class all succeeded, 1 otherwise.
    return stored && controls == 0 ? 0 : 1;
}

bool PrintTypePDE::SetPrintTypeDataBlkToPreference(const char *preferenceKey,
                                                   std::string_view printer, const DataBlock &block,
                                                   int controlType) {
    // Without a key there is nothing to store, which counts as success; the ticket method below
    // treats a null key as a failure.
    if (preferenceKey == nullptr)
        return true;
    std::string key;
    const std::string printerId(printer);
    if (!controlkit::CreateKeyWithCurrentPrinter(preferenceKey, printerId.c_str(), &key))
        return false;
    // Numbers are stored as decimal text, which the parsing in SetPreferenceToPrintTypeDataBlk
    // turns back into a number. Texts are limited to 255 here and in the ticket alike.
    const std::string text = controlType == kPrintTypeIntegerBlock
                                 ? std::to_string(block.number())
                                 : std::string(controlkit::CutUTF8(block.text(), 255));
    if (UsesPreferenceStore())
        return platform::setPreference(platform::PreferenceScope::CurrentUser, key, text);
    const platform::SettingValue value(text);
    return platform::PMPrintSettingsSetValue(GetCurrentPMPrintSettings(), key, &value, false) ==
           platform::kPMNoError;
}

// --- Tickets ---------------------------------------------------------------------------------

int PrintTypePDE::SetValueToTicket(platform::PrintSettings *settings, bool locked,
                                   std::span<ui::Widget *const> encryptList) {
    // The product type is a plain number, so it is wrapped in a temporary block to go through the
    // same writer as the others.
    DataBlock productType(controlkit::kNumberBlockSize);
    productType.setNumber(pdeType);
    (void)SetPrintTypeDataBlkToTicket(kPrintTypeProductTypeTicketKey, settings, locked, productType,
                                      kPrintTypeIntegerBlock);
    (void)SetPrintTypeDataBlkToTicket(kDocumentNameTypeTicketKey, settings, locked,
                                      documentNameType_, kPrintTypeIntegerBlock);
    (void)SetPrintTypeDataBlkToTicket(kDocumentNameTicketKey, settings, locked, documentName_,
                                      kPrintTypeStringBlock);
    (void)SetPrintTypeDataBlkToTicket(kPrintTypeUserNameTicketKey, settings, locked, userName_,
                                      kPrintTypeStringBlock);
    // Only the base class result is reported; failures of the four writes above are ignored.
    return BasePrintPanel::SetValueToTicket(settings, locked, encryptList);
}

bool PrintTypePDE::SetPrintTypeDataBlkToTicket(const char *ticketKey,
                                               platform::PrintSettings *settings, bool locked,
                                               const DataBlock &block, int controlType) {
    // Checked here for all callers, since the results of this method are dropped by
    // SetValueToTicket.
    if (ticketKey == nullptr || settings == nullptr)
        return false;
    const std::string text = controlType == kPrintTypeIntegerBlock
                                 ? std::to_string(block.number())
                                 : std::string(controlkit::CutUTF8(block.text(), 255));
    const std::string escaped = controlkit::EscapeTicketText(text);
    // Text that escaping changes is written in its escaped form only, so the raw text is not put
    // into the ticket by this method.
    if (escaped != text)
        return controlkit::SetValueToSettingsWithTicketKeyAndLock(escaped.c_str(), settings,
                                                                  ticketKey, locked) == 0;
    // Unchanged text is written twice under the same key, first directly and then through the
    // toolkit. Only the second result counts.
    const platform::SettingValue value(text);
    (void)platform::PMPrintSettingsSetValue(settings, ticketKey, &value, locked);
    return controlkit::SetValueToSettingsWithTicketKeyAndLock(text.c_str(), settings, ticketKey,
                                                              locked) == 0;
}

} // namespace qz::account
