/*
 * Runs the pane inside the print dialog, from building its controls and sheets to writing the
 * job's accounting keys. The first opening goes through SimulationOpenPDE, which calls
 * CreatePanel, InitializeUserPane and ReadStoredValues in that order; later restores call
 * ReadStoredValues alone. The panel owns the controls and sheets, and the members here are plain
 * pointers that stay null for what the interface file lacks. Saving and printing both end in
 * StoreAndWriteTicket, but printing first passes OnClickPrintCommand, where the JobStatus left by
 * the input sheet decides whether the job goes on.
 */
#include "jba_pde.h"

#include "account_plugin.h"
#include "host_identity.h"
#include "jba_controls.h"
#include "jba_windows.h"
#include "print_type_controls.h"

#include <print_session.h>
#include <ui_interface_file.h>
#include <ui_toolkit.h>
#include <utilities.h>

#include <array>
#include <cstring>

namespace qz::account {

namespace {

// The QZSelectID default choices the pane knows, in the order of their positions.
constexpr std::array<std::string_view, 4> kPromptChoices = {"UserID_AccountID", "UserID",
                                                            "AccountID", "None"};
constexpr const char *kSelectIDOption = "QZSelectID";

const controlkit::TextIniData kModeLabelIni{};

} // namespace

JBAPDE::JBAPDE(platform::PDEPlugInCallback *callback) : AccountPane(JBAProductInfo()) {
    initWithCallback(callback);
}

JBAPDE::~JBAPDE() {
    ControlIDArray.clear();
}

// The view comes from the interface file, so that file is loaded first; a failed load gives no
// view.
ui::View *JBAPDE::panelView() {
    return LoadPaneNib() ? PaneView() : nullptr;
}

std::string JBAPDE::panelName() {
    return PaneTitle("Job Authentication Title");
}

// Asks the host on each call and overwrites the kept pointer, so losing the callback also clears
// the PPD.
ppd_file_t *JBAPDE::getPPDFile() {
    platform::PDEPlugInCallback *callback = GetCurrentPDECallbackObj();
    ppd_ = callback ? callback->ppdFile() : nullptr;
    return ppd_;
}

ui::Widget *JBAPDE::PaneWidget(int tag) const {
    ui::View *view = PaneView();
    return view ? view->findByTag(tag) : nullptr;
}

JBAInfoListCtrl *JBAPDE::getjbaInfoListCtrlPtr() const {
    return bIsOPSPDFDriver ? nullptr : infoList_;
}

JBAInfoSetListCtrl *JBAPDE::getjbaInfoSetListCtrlPtr() const {
    return bIsOPSPDFDriver ? nullptr : caseList_;
}

// Without the mode list the answer is -1, which matches neither details sheet in
// getbInputWndVisible.
int JBAPDE::getAccountMode() const {
    return modeList_ ? modeList_->getwhichPreferenceKey() : -1;
}

// The list counts from 0 and the cases from 1: position 7 is case 8, the one compared with
// kNoDetailsCase. Without the list the result is -1, which equals no case.
int JBAPDE::getInfoSetMode() const {
    if (bIsOPSPDFDriver || caseList_ == nullptr)
        return -1;
    return caseList_->GetCurrentControlArrayNumber() + 1;
}

// Mode 0 asks the administrator sheet and mode 1 the user sheet. In another mode, or when that
// sheet was not made, no details are asked for.
bool JBAPDE::getbInputWndVisible() const {
    const int mode = getAccountMode();
    JBADetailsSheet *sheet = mode == 0 ? infoAdminWnd_ : mode == 1 ? infoWnd_ : nullptr;
    return sheet != nullptr && sheet->getbEnterUserDetails();
}

void JBAPDE::CreatePanel(ui::View *window) {
    AccountPane::CreatePanel(window);
    // Everything kept from an earlier build is dropped first, so a widget the interface file lacks
    // leaves a null pointer and not a stale one.
    ControlIDArray.clear();
    modeList_ = nullptr;
    infoList_ = nullptr;
    caseList_ = nullptr;
    detailsBut_ = nullptr;
    helpBut_ = nullptr;
    infoAdminWnd_ = infoWnd_ = nullptr;
    inputWnd_ = nullptr;

    ppd_file_t *ppd = getPPDFile();
    // Must come before the controls are made, because each of them is handed the table name chosen
    // here.
    ChooseStringsTable(ppd);
    // Registers a control for the tag's widget; none when the interface file lacks it.
    auto add = [&]<class Control, class... Args>(std::type_identity<Control>, int tag,
                                                 Args &&...args) -> Control * {
        ui::Widget *widget = PaneWidget(tag);
        if (widget == nullptr)
            return nullptr;
        auto control = std::make_unique<Control>(widget, std::forward<Args>(args)...);
        control->SetStringsTableName(GetStringsTableName());
        // The plain pointer is taken before ownership moves to the panel; afterwards the
        // unique_ptr is empty.
        Control *raw = control.get();
        RunTimeAddNewControl(std::move(control));
        return raw;
    };

    if (ui::Widget *label = PaneWidget(kJBAModeLabelTag)) {
        auto control = std::make_unique<controlkit::StaticTextEditControl>();
        control->CreateControl(label, &kModeLabelIni, nullptr, nullptr, nullptr, nullptr,
                               "JBA Account Mode Text");
        control->SetStringsTableName(GetStringsTableName());
        RunTimeAddNewControl(std::move(control));
    }
    modeList_ = add(std::type_identity<JBAListCtrl>{}, kJBAListCtrlTag, *this);
    if (!bIsOPSPDFDriver) {
        const char *settings = FindAccountAttrValue(ppd, kAccountingSettingsKey);
        // The label is left out for settings that start with "Default05", while the list below is
        // still added. A PPD without the attribute gets the label.
        if (settings == nullptr || !std::string_view(settings).starts_with("Default05"))
            (void)add(std::type_identity<JBAInfoSettingStaticTextCtrl>{}, kJBAInfoLabelTag, *this);
        infoList_ = add(std::type_identity<JBAInfoListCtrl>{}, kJBAInfoListCtrlTag, *this);
        caseList_ = add(std::type_identity<JBAInfoSetListCtrl>{}, kJBAInfoSetListCtrlTag, *this);
    }
    if (ui::Widget *label = PaneWidget(kJBAVersionLabelTag)) {
        auto version = std::make_unique<VersionStringSText>(true);
        version->CreateControl(label);
        RunTimeAddNewControl(std::move(version));
    }
    detailsBut_ = add(std::type_identity<JBADetailSettingBut>{}, kJBADetailSettingButTag, *this);
    helpBut_ = add(std::type_identity<JBAWndHelpButton>{}, kJBAWndHelpButtonTag, "Account.htm");

    // The sheets: each knows the encrypt list, the Vermoll flag and the PPD.
    ui::InterfaceFile *nib = GetNib();
    // Without an interface file each lookup gives null, so no sheet is made and the pane works
    // without them.
    auto sheetWindow = [nib](std::string_view name) {
        return nib ? nib->outlet<ui::Window>(name) : nullptr;
    };
    auto addSheet = [&]<class Sheet>(std::unique_ptr<Sheet> sheet) -> Sheet * {
        // The sheet arrives with its controls already made, so they get the strings table here and
        // not through the add helper.
        for (int i = 0; i < sheet->GetControlCount(); ++i)
            sheet->GetControlAt(i)->SetStringsTableName(GetStringsTableName());
        Sheet *raw = sheet.get();
        RunTimeAddNewWindow(std::move(sheet));
        return raw;
    };
    if (ui::Window *window = sheetWindow("JBAInfoAdminWnd"))
        infoAdminWnd_ = addSheet(std::make_unique<JBAInfoAdminWnd>(
            window, "Admin Window Title String", ControlIDArray, bIsOPSPDFDriver, ppd, *this));
    if (ui::Window *window = sheetWindow("JBAInfoWnd"))
        infoWnd_ = addSheet(std::make_unique<JBAInfoWnd>(
            window, "User Window Title String", ControlIDArray, bIsOPSPDFDriver, ppd, *this));
    if (ui::Window *window = sheetWindow("JBAInputWindow"))
        inputWnd_ = addSheet(std::make_unique<JBAInputWindow>(
            window, "Input Window Title String", ControlIDArray, jba_input::kDefaultFields,
            bIsOPSPDFDriver, ppd, *this));
}

int JBAPDE::getInfoSetting() const {
    return infoList_ ? infoList_->GetCurrentControlArrayNumber() + 1 : 0;
}

// The prompt members are set before the base class call, so controls initialized by it can already
// ask for them. A default of "AccountID" gives 2; a choice not in the table leaves -1 although the
// option counts as existing.
int JBAPDE::InitializeUserPane(const platform::Bundle *bundle, ppd_file_t *ppd) {
    const ppd_option_t *option = ppd ? ppdFindOption(ppd, kSelectIDOption) : nullptr;
    bIsCostomizeUserPromptExist = option != nullptr;
    iCostomizeUserPromptValue = -1;
    if (option != nullptr)
        for (std::size_t i = 0; i < kPromptChoices.size(); ++i)
            if (kPromptChoices[i] == option->defchoice)
                iCostomizeUserPromptValue = std::int32_t(i);
    return AccountPane::InitializeUserPane(bundle, ppd);
}

// The controls get the current job first, then their initial data, then the stored values, and the
// result is shown last. The preference source depends on IsLionOrLater, the same test
// StoreAndWriteTicket uses, so values are read from where they were written.
void JBAPDE::ReadStoredValues() {
    platform::PDEPlugInCallback *callback = GetCurrentPDECallbackObj();
    // On the first opening the flag is still true and the controls are fresh, so the reset is
    // skipped.
    const bool later = !bFirstInitialzePDE;
    SetCurrentPrintSettings(callback ? callback->printSettings() : nullptr, getPPDFile(), callback,
                            callback ? callback->printSession() : nullptr);
    SetUIDataToIniData();
    if (later)
        ResetControlStatus();
    if (IsLionOrLater())
        GetValueFromPreferenceWithPrinterSettings();
    else
        GetValueFromPreference();
    SetCurrentValueToUI();
}

bool JBAPDE::SimulationOpenPDE() {
    (void)LoadPaneNib();
    if (!bFirstInitialzePDE)
        return true;
    bool registered = true;
    if (ppd_file_t *ppd = getPPDFile(); ppd != nullptr && PaneView() != nullptr) {
        CreatePanel(PaneView());
        registered = controlkit::RegisterMyHelpBook() == controlkit::kNoErr;
        InitializeUserPane(pluginBundle(), ppd);
        ReadStoredValues();
    }
    // Cleared after ReadStoredValues, which reads the flag to tell the first opening from later
    // ones.
    bFirstInitialzePDE = false;
    return registered;
}

// Without a PPD there is nothing to restore, and that counts as success.
bool JBAPDE::restoreValuesAndReturnError() {
    if (getPPDFile() == nullptr)
        return true;
    if (bFirstInitialzePDE)
        return SimulationOpenPDE();
    ReadStoredValues();
    return true;
}

bool JBAPDE::OnClickPrintCommand() {
    if (inputWnd_ != nullptr) {
        const bool enterDetails = getbInputWndVisible();
        // In case 8 the sheets offer nothing to fill in, so the input sheet commits its values
        // unseen and the print goes on, even when the details sheet asks for entry at print time.
        if (bIsCostomizeUserPromptExist && getInfoSetMode() == kNoDetailsCase) {
            inputWnd_->SimulateWindow();
            JobStatus = kJobStatusProceed;
        } else if (enterDetails) {
            // Only the sheet's OK lets the print go on.
            JobStatus = kJobStatusCancelled;
            (void)inputWnd_->Present();
        } else {
            JobStatus = kJobStatusProceed;
        }
    }
    return JobStatus == kJobStatusProceed;
}

// The job's keys are written after the store has succeeded, so a failed store leaves the settings
// untouched. Null settings skip the writing but still report the store's result.
bool JBAPDE::StoreAndWriteTicket(platform::PrintSettings *settings) {
    if (GetNib() != nullptr)
        SetValueFromUIToControl();
    const int status =
        IsLionOrLater() ? SetValueToPreferenceWithPrinterSettings() : SetValueToPreference();
    if (status == 0 && settings != nullptr) {
        (void)SetValueToTicket(settings, false, ControlIDArray);
        // The job goes out with or without the host's identity.
        (void)SetInformationToTicket(settings, false);
    }
    return status == 0;
}

// A job that does not go to a printer, or whose destination cannot be read, goes ahead with no
// question and no accounting keys.
bool JBAPDE::shouldPrint() {
    platform::PDEPlugInCallback *callback = GetCurrentPDECallbackObj();
    platform::PMDestinationType destination = platform::kPMDestinationInvalid;
    if (callback == nullptr ||
        platform::PMSessionGetDestinationType(callback->printSession(), callback->printSettings(),
                                              &destination) != platform::kPMNoError ||
        destination != platform::kPMDestinationPrinter)
        return true;
    // The user may print without having opened the pane; it is built now so that the stored values
    // and the input sheet exist.
    if (bFirstInitialzePDE)
        (void)SimulationOpenPDE();
    if (!OnClickPrintCommand())
        return false;
    return StoreAndWriteTicket(callback->printSettings());
}

bool JBAPDE::saveValuesAndReturnError() {
    return StoreAndWriteTicket(GetCurrentPMPrintSettings());
}

// The button returns true when it opened its page, so the answer is inverted: the dialog is told
// to show help only when the pane could not.
bool JBAPDE::shouldShowHelp() {
    return !(helpBut_ != nullptr && helpBut_->UIEventHandler());
}

std::optional<platform::PDESummaryInfo> JBAPDE::summaryInfo() {
    platform::PDESummaryInfo info;
    GetSummaryText(&info.values, &info.displayOrder);
    return info;
}

} // namespace qz::account
