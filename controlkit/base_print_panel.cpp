/*
 * Holds a tree of panels, each owning its controls, installable controls and child sheets, and
 * passes one call down through it. Registration fills the lists, the context setters then hand
 * session, settings, tables and preferences to the sheets already registered, and
 * InitializeUserPane prepares the widgets. After that the value operations move data between
 * controls and the UI, preferences, presets or the print ticket. Results of single controls are
 * mostly dropped, while many operations end at the first sheet that reports a failure.
 */
#include "base_print_panel.h"

#include "utilities.h"

#include <bundle.h>
#include <pde_interfaces.h>
#include <print_session.h>

namespace qz::controlkit {

BasePrintPanel::~BasePrintPanel() = default;

void BasePrintPanel::initWithCallback(platform::PDEPlugInCallback *callback) {
    callback_ = callback;
    paneName_.clear();
}

// Destroys every registered control and sheet, so call it before registering anything. The
// callback, constraint table, pane name, strings table name and loaded interface file survive it.
void BasePrintPanel::CreatePanel(ui::View *window) {
    controls_.clear();
    installables_.clear();
    sheets_.clear();
    groupNames_.clear();
    generalGroups_.clear();
    parent_ = nullptr;
    bundle_ = nullptr;
    printerId_.clear();
    session_ = nullptr;
    settings_ = nullptr;
    ppd_ = nullptr;
    preferences_.reset();
    preferencesAnyUser_.reset();
    printEventRegistered_ = false;
    window_ = window;
}

// The session, settings, PPD and preference references stay as they were; only CreatePanel clears
// those.
void BasePrintPanel::terminate() {
    controls_.clear();
    installables_.clear();
    sheets_.clear();
    printerId_.clear();
}

bool BasePrintPanel::loadNibNamed(std::string_view name, const platform::Bundle &bundle,
                                  ui::Toolkit &toolkit) {
    // A failed load leaves nib_ null, so another attempt is allowed; after a success every further
    // call returns false and keeps the first file.
    if (nib_)
        return false;
    nib_ = ui::InterfaceFile::loadNamed(bundle, name, toolkit);
    return nib_ != nullptr;
}

// --- Registry --------------------------------------------------------------------------------

int BasePrintPanel::RunTimeAddNewControl(std::unique_ptr<BaseControl> control) {
    // A refused control yields the current count instead of an index. With three controls held the
    // result is 3, for which GetControlAt(3) gives null as long as nothing more is added.
    if (!control || control->GetControlPtr() == nullptr)
        return int(controls_.size()); // released here
    // The parent must be set before the move, which leaves the local pointer empty.
    control->SetParenetPanel(this);
    controls_.push_back(std::move(control));
    return int(controls_.size()) - 1;
}

// A control added this way may have no widget yet, and GetPanelControl passes over it until it has
// one.
int BasePrintPanel::RunTimeAppendControl(std::unique_ptr<BaseControl> control) {
    if (!control)
        return int(controls_.size());
    control->SetParenetPanel(this);
    controls_.push_back(std::move(control));
    return int(controls_.size()) - 1;
}

// Installable controls take part in tag lookup and in ConstrainPanelControlFromPPD only. The
// value, ticket and summary broadcasts do not reach them.
int BasePrintPanel::RunTimeAddNewInstallableControl(std::unique_ptr<BaseControl> control) {
    if (!control)
        return int(installables_.size());
    control->SetParenetPanel(this);
    installables_.push_back(std::move(control));
    return int(installables_.size()) - 1;
}

// The new sheet receives just its parent here. Context set on this panel earlier is not copied to
// it, so register sheets before calling the context setters.
int BasePrintPanel::RunTimeAddNewWindow(std::unique_ptr<BasePrintPanel> sheet) {
    if (!sheet)
        return int(sheets_.size());
    sheet->SetParenetPane(this);
    sheets_.push_back(std::move(sheet));
    return int(sheets_.size()) - 1;
}

void BasePrintPanel::SetKeyboardOrder(std::span<const ControlID> tags) {
    if (window_ == nullptr)
        return;
    // Holds the last widget found, so a missing tag does not break the chain: for tags 5, 9, 12
    // with no widget 9, the one link made is 5 to 12.
    ui::Widget *previous = nullptr;
    for (ControlID tag : tags) {
        ui::Widget *widget = window_->findByTag(tag);
        if (widget == nullptr)
            continue;
        if (previous != nullptr)
            window_->toolkit().setTabOrder(*previous, *widget);
        previous = widget;
    }
}

BaseControl *BasePrintPanel::GetControlAt(int index) const {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    return index >= 0 && std::size_t(index) < controls_.size() ? controls_[std::size_t(index)].get()
                                                               : nullptr;
}

BasePrintPanel *BasePrintPanel::GetChildWindowAt(int index) const {
    return index >= 0 && std::size_t(index) < sheets_.size() ? sheets_[std::size_t(index)].get()
                                                             : nullptr;
}

// Searches depth first: own controls, then installables, then each sheet with its whole subtree.
// If a tag occurs twice, the first in that order wins.
BaseControl *BasePrintPanel::GetPanelControl(ControlID id) {
    const auto hasTag = [id](const BaseControl &control) {
        // Controls without a widget have no tag to compare and never match.
        return control.GetControlPtr() != nullptr && control.GetControlPtr()->tag() == id;
    };
    for (const auto &control : controls_)
        if (hasTag(*control))
            return control.get();
    for (const auto &control : installables_)
        if (hasTag(*control))
            return control.get();
    for (const auto &sheet : sheets_)
        if (BaseControl *found = sheet->GetPanelControl(id))
            return found;
    return nullptr;
}

// --- Context ---------------------------------------------------------------------------------

bool BasePrintPanel::SetCurrentPrinterString(platform::PrintSession *session) {
    session_ = session;
    // Cleared first so that a failed lookup cannot leave the previous printer's identifier in
    // place. On failure the sheets are not visited and keep the session and identifier they had.
    printerId_.clear();
    if (SetPrinterString(session, &printerId_) != 0)
        return false;
    for (const auto &sheet : sheets_)
        if (!sheet->SetCurrentPrinterString(session))
            break;
    return true;
}

std::string_view BasePrintPanel::GetCurrentPrinterString() {
    return printerId_;
}

bool BasePrintPanel::SetCurrentPrintSettings(platform::PrintSettings *settings, ppd_file_t *ppd,
                                             platform::PDEPlugInCallback *callback,
                                             platform::PrintSession *session) {
    // The pointers are stored before the printer is looked up, so this panel has its new context
    // even when the result is false. That result speaks only for this panel's own identifier.
    settings_ = settings;
    ppd_ = ppd;
    callback_ = callback;
    session_ = session;
    printerId_.clear();
    const bool named = SetPrinterString(session, &printerId_) == 0;
    for (const auto &sheet : sheets_)
        if (!sheet->SetCurrentPrintSettings(settings, ppd, callback, session))
            break;
    return named;
}

// Asks the host callback each time and does not read ppd_, so it can differ from GetCurrentPPD.
// The session only has to be present; it is not consulted.
ppd_file_t *BasePrintPanel::GetPPDRefFromCurrentPrintSession() {
    if (session_ == nullptr || callback_ == nullptr)
        return nullptr;
    return callback_->ppdFile();
}

// The table is borrowed and shared by the whole tree, so it must outlive every panel that holds
// it.
void BasePrintPanel::SetxppdPtr(const ConstraintTable *table) {
    xppd_ = table;
    for (const auto &sheet : sheets_)
        sheet->SetxppdPtr(table);
}

void BasePrintPanel::setPreferDictionary(std::shared_ptr<PreferenceDictionary> dictionary,
                                         std::shared_ptr<PreferenceDictionary> anyUser) {
    preferences_ = std::move(dictionary);
    preferencesAnyUser_ = std::move(anyUser);
    // The parameters are empty after the moves, so the members are passed on. Panel and sheets
    // then share the same two maps, and a change made through one is seen by all.
    for (const auto &sheet : sheets_)
        sheet->setPreferDictionary(preferences_, preferencesAnyUser_);
}

// --- Broadcasts ------------------------------------------------------------------------------

int BasePrintPanel::InitializeUserPane(const platform::Bundle *bundle, ppd_file_t *ppd) {
    bundle_ = bundle;
    // Controls come first because some create their widget during initialization, and the event
    // handlers need it. Constraints come last, when the sheets are ready too and a tag lookup can
    // reach their controls.
    InitializeUserPaneControl(bundle, ppd);
    SetControlEventHandler();
    InitilaizeChildWindow(bundle, ppd);
    ConstrainPanelControlFromPPD(ppd);
    return 0;
}

int BasePrintPanel::InitializeUserPaneControl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    for (const auto &control : controls_)
        (void)control->InitializeCtrl(bundle, ppd);
    return 0;
}

int BasePrintPanel::InitilaizeChildWindow(const platform::Bundle *bundle, ppd_file_t *ppd) {
    // Each sheet runs its own full InitializeUserPane, so handlers, grandchildren and constraints
    // below it are finished before the next sheet starts.
    for (const auto &sheet : sheets_)
        if (sheet->InitializeUserPane(bundle, ppd) != 0)
            break;
    return 0;
}

// Covers this panel's own controls only. Each one has its status reset straight after it is
// initialized again, before the next control is touched.
int BasePrintPanel::ReInitializeUserPaneControl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    for (const auto &control : controls_) {
        (void)control->ReInitializeCtrl(bundle, ppd);
        control->ResetStatus();
    }
    return 0;
}

int BasePrintPanel::SetControlEventHandler() {
    for (const auto &control : controls_)
        control->setTargetandAction();
    return 0;
}

int BasePrintPanel::ConstrainPanelControlFromPPD(ppd_file_t *ppd) {
    // Walks the installables alone; ordinary controls are handled by
    // UpdateConflictsPanelControlFromPPD. Sheets constrain their own during their initialization
    // or reset.
    for (const auto &control : installables_)
        (void)control->ConstrainPanelControlFromPPD(ppd);
    return 0;
}

int BasePrintPanel::UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) {
    for (const auto &control : controls_)
        (void)control->UpdateConflictsPanelControlFromPPD(ppd);
    return 0;
}

int BasePrintPanel::Open() {
    for (const auto &control : controls_)
        (void)control->Open();
    // The first sheet with a nonzero status ends the walk, and that status is returned. Sheets
    // after it are not opened, and what was opened before stays open.
    for (const auto &sheet : sheets_)
        if (const int status = sheet->Open(); status != 0)
            return status;
    return 0;
}

int BasePrintPanel::Close() {
    for (const auto &control : controls_)
        (void)control->Close();
    for (const auto &sheet : sheets_)
        if (const int status = sheet->Close(); status != 0)
            return status;
    return 0;
}

int BasePrintPanel::SetUIDataToIniData() {
    for (const auto &control : controls_)
        (void)control->SetUIValueToIniData();
    for (const auto &sheet : sheets_)
        if (const int status = sheet->SetUIDataToIniData(); status != 0)
            return status;
    return 0;
}

int BasePrintPanel::SetDefaultValueToUI() {
    // Each control's event handler runs before the next control has its default, unlike the two
    // passes of SetCurrentValueToUI. Sheets are not visited.
    for (const auto &control : controls_) {
        (void)control->SetDefaultValueToUI();
        (void)control->SimulationUIEventHandler();
    }
    return 0;
}

int BasePrintPanel::GetValueFromPreference() {
    for (const auto &control : controls_)
        if (!control->GetValueFromPreference())
            (void)control->SetControlValueToDefault();
    for (const auto &sheet : sheets_)
        if (const int status = sheet->GetValueFromPreference(); status != 0)
            return status;
    return 0;
}

int BasePrintPanel::GetValueFromPreferenceWithPrinterSettings() {
    for (const auto &control : controls_)
        if (!control->GetValueFromPreferenceWithPrinterSettings())
            (void)control->SetControlValueToDefault();
    for (const auto &sheet : sheets_)
        if (const int status = sheet->GetValueFromPreferenceWithPrinterSettings(); status != 0)
            return status;
    return 0;
}

int BasePrintPanel::SetValueToPreference() {
    for (const auto &control : controls_)
        (void)control->SetValueToPreference();
    for (const auto &sheet : sheets_)
        if (const int status = sheet->SetValueToPreference(); status != 0)
            return status;
    return 0;
}

int BasePrintPanel::SetValueToPreferenceWithPrinterSettings() {
    for (const auto &control : controls_)
        (void)control->SetValueToPreferenceWithPrinterSettings();
    for (const auto &sheet : sheets_)
        if (const int status = sheet->SetValueToPreferenceWithPrinterSettings(); status != 0)
            return status;
    return 0;
}

bool BasePrintPanel::GetValueFromPreset() {
    // Despite its name, GetValueToPreset serves as the read here: false from it sends the control
    // to its default.
    for (const auto &control : controls_)
        if (!control->GetValueToPreset())
            (void)control->SetControlValueToDefault();
    for (const auto &sheet : sheets_)
        if (!sheet->GetValueFromPreset())
            break;
    return true;
}

int BasePrintPanel::SetValueToTicket(platform::PrintSettings *settings, bool locked,
                                     std::span<ui::Widget *const> encryptList) {
    for (const auto &control : controls_) {
        // With an empty list the controls get the plain two-argument write; otherwise each one
        // receives the complete list, not just an entry of its own.
        if (encryptList.empty())
            (void)control->SetValueToTicket(settings, locked);
        else
            (void)control->SetValueToTicket(settings, locked, encryptList);
    }
    // The list is handed on unchanged, empty or not, and each sheet makes the same choice for its
    // own controls.
    for (const auto &sheet : sheets_)
        if (const int status = sheet->SetValueToTicket(settings, locked, encryptList); status != 0)
            return status;
    return 0;
}

int BasePrintPanel::SetValueToTicket(platform::PrintSettings *settings, bool locked) {
    for (const auto &control : controls_)
        (void)control->SetValueToTicket(settings, locked);
    for (const auto &sheet : sheets_)
        if (const int status = sheet->SetValueToTicket(settings, locked); status != 0)
            return status;
    return 0;
}

int BasePrintPanel::SetCurrentValueToUI() {
    // Every control shows its value before the first handler runs, so a handler that looks at
    // another control of this panel finds the new value there and not a stale one. Merging the two
    // loops would lose that.
    for (const auto &control : controls_)
        (void)control->SetControlValueToUI();
    for (const auto &control : controls_)
        (void)control->SimulationUIEventHandler();
    for (const auto &sheet : sheets_)
        if (const int status = sheet->SetCurrentValueToUI(); status != 0)
            return status;
    return 0;
}

int BasePrintPanel::SetValueFromUIToControl() {
    for (const auto &control : controls_)
        if (control->GetValueFromUI() != nullptr)
            (void)control->SetValueFromUIToControl();
    return 0;
}

int BasePrintPanel::GetSummaryText(SummaryDictionary *dictionary, SummaryOrder *order) {
    // Panel and sheets write into the same dictionary and order list, so this panel's entries are
    // added before those of its sheets.
    for (const auto &control : controls_)
        (void)control->GetSummaryText(dictionary, order);
    for (const auto &sheet : sheets_)
        if (const int status = sheet->GetSummaryText(dictionary, order); status != 0)
            return status;
    return 0;
}

int BasePrintPanel::ResetControlStatus() {
    ResetCurrentControlStatus();
    for (const auto &sheet : sheets_)
        if (const int status = sheet->ResetControlStatus(); status != 0)
            break;
    // Constraints are applied again after the resets, so the fresh status does not override them.
    // Without a session or callback there is no PPD and this step is skipped.
    if (ppd_file_t *ppd = GetPPDRefFromCurrentPrintSession())
        ConstrainPanelControlFromPPD(ppd);
    return 0;
}

int BasePrintPanel::ResetCurrentControlStatus() {
    for (const auto &control : controls_)
        if (control->GetControlPtr() != nullptr)
            control->ResetStatus();
    return 0;
}

} // namespace qz::controlkit
