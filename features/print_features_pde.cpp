/*
 * Puts a pane of printer features into the print dialog, built at run time from the options that
 * the printer's PPD offers. The factory checks the PPD and the bundle, then creates the pane;
 * SimulationOpenPDE loads the interface file and builds the controls on its first run, and on
 * later runs refreshes values and conflicts. Options become rows spread over numbered pages, some
 * with a setup button and a sheet of their own, and the keywords that got a control decide which
 * PPD constraints are used. Before printing or saving, values go from the controls to the print
 * settings. The plug-in's bundle and the keyword list are shared by the whole process.
 */
#include "print_features_pde.h"

#include "pf_margin_wnd.h"
#include "pf_num_in_seq.h"
#include "pf_separator.h"
#include "pf_trimmer.h"

#include <base_control.h>
#include <bundle.h>
#include <constraints.h>
#include <pde_panel_adapter.h>
#include <ppd_attr.h>
#include <ppd_encoding.h>
#include <ppd_options.h>
#include <preferences.h>
#include <print_session.h>
#include <print_settings.h>
#include <quick_xppd.h>
#include <text_edit_ctrl.h>
#include <ui_interface_file.h>
#include <ui_toolkit.h>
#include <utilities.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace qz::features {

using controlkit::BaseControl;
using controlkit::ControlID;
using controlkit::ControlList;

namespace {

constexpr const char *kFeaturesAttr = "QZXFeaturesSettings";
constexpr const char *kLayoutAttr = "QZXLayoutSettings";
constexpr const char *kCacheAttr = "QZXCDFSetting";
constexpr const char *kLocalizableAttr = "QZLocalizableFileIndex";
constexpr const char *kCacheSection = "PrintFeaturePDE";
constexpr const char *kSupportedKey = "PMPPDKeysSupported";
constexpr const char *kInterfaceFile = "QZPrintFeature";
constexpr const char *kCurrentUser = "kCurrentUser";

// Set by the first initWithBundle call and kept from then on; code here falls back to it when no
// other bundle is found.
platform::Bundle *g_pluginBundle = nullptr;
// The registry's reference to that bundle: the module may stay loaded after the dialog that
// gave the bundle is gone (it is not unloaded while it has unique symbols).
std::shared_ptr<platform::Bundle> g_pluginBundleRef;
// Kept apart from the pointer, because a first call with a null bundle also counts as set.
bool g_pluginBundleSet = false;

// Keywords that got a control, each once: only membership is asked of the list.
struct KeywordList {
    // In the order in which the controls were made; xSetxppd passes this list on as its filter.
    std::vector<std::string> ordered;
    // Answers whether a keyword is already listed without a search through the vector.
    std::unordered_set<std::string> seen;
};
// Lasts as long as the process and has no way to remove entries, so keywords noted by an earlier
// pane remain when another pane is built.
KeywordList &Keywords() {
    static KeywordList list;
    return list;
}

// Ticket keys of the rows with records (numbers, kept in no preference).
#define QZ_TICKET(name) "com.tamsolin.qd.jt.printsettings.pdf.jp." name
// Just the ticket key is named; the remaining members keep their defaults.
const controlkit::AccessInfo kTabMarginAccess{.ticketKey = QZ_TICKET("TabMarginSwitchTicket")};
const controlkit::AccessInfo kNumInSeqAccess{.ticketKey = QZ_TICKET("NumInSequenceSwitchTicket")};
const controlkit::AccessInfo kOffsetAccess{.ticketKey = QZ_TICKET("OffsetStackingListTicket")};
const controlkit::AccessInfo kTrimmerListAccess{.ticketKey = QZ_TICKET("TrimmerSelectTicket")};
const controlkit::AccessInfo kTrimmerSwitchAccess{.ticketKey = QZ_TICKET("TrimmerSwitchTicket")};
const controlkit::AccessInfo kSeparatorAccess{.ticketKey = QZ_TICKET("SeparatorPageListTicket")};
const controlkit::AccessInfo kEjectAccess{.ticketKey = QZ_TICKET("EjectOptionsListTicket")};
const controlkit::AccessInfo kBookletMarginAccess{.ticketKey =
                                                      QZ_TICKET("BookletMarginSwitchTicket")};
constexpr const char *kCoilPunchFaceTicket = QZ_TICKET("CoilPunchFaceTicket");
constexpr const char *kMediaTypeTabTicket = QZ_TICKET("featuresMediaTypeTabTicket");
constexpr const char *kPrintTypeTicket = QZ_TICKET("PrintTypeTicketKey");
constexpr const char *kSpecialPageTicket = QZ_TICKET("SpecialPageRecordCountTicket");
constexpr const char *kWatermarkTicket = QZ_TICKET("WMARKNameTicket");
constexpr const char *kPrintTypeReference = QZ_TICKET("PrintTypeReference");
#undef QZ_TICKET
// The print type "save to mailbox", and the first system (10.7) that keeps the print type in
// the print settings.
constexpr int kPrintTypeSaveToMailbox = 5;
// The system version has one hexadecimal digit for each minor part: 10.6.8 is 0x1068 and lies
// below this, 10.7 is 0x1070 and does not.
constexpr std::int32_t kPrintSettingsPrintTypeVersion = 0x1070;

// Constraint records: a value disables the listed setup buttons.
constexpr ControlID kTabButton[] = {TabMarginSetupBtnCtrlID};
constexpr ControlID kNumInSeqButton[] = {NumInSequenceSetupBtnCtrlID};
constexpr ControlID kOffsetButton[] = {OffsetStackingSetupBtnCtrlID};
constexpr ControlID kTrimmerButton[] = {TrimmerSetupBtnCtrlID};
constexpr ControlID kSeparatorButton[] = {SeparatorSetupBtnCtrlID};
// The booklet selection switches off the check box and its button together, while the check box
// itself controls just the button.
constexpr ControlID kBookletRow[] = {BookletMarginCheckBoxCtrlID, BookletMarginSetupBtnCtrlID};
constexpr ControlID kBookletButton[] = {BookletMarginSetupBtnCtrlID};

const ControlList kTabDisable[] = {kTabButton};
const ControlList kNumInSeqDisable[] = {kNumInSeqButton};
// One list per value, in order: the first three choices disable the button. This goes with
// IsOffsetStacking, which takes the fourth and fifth choices as on.
const ControlList kOffsetDisable[] = {kOffsetButton, kOffsetButton, kOffsetButton};
const ControlList kTrimmerDisable[] = {kTrimmerButton};
const ControlList kSeparatorDisable[] = {kSeparatorButton};
const ControlList kBookletSelectionDisable[] = {kBookletRow};
const ControlList kBookletMarginDisable[] = {kBookletButton};

// The disable lists are the first member; these records leave the other three empty.
const controlkit::ConstraintInfo kTabMarginConstraint{kTabDisable, {}, {}, {}};
const controlkit::ConstraintInfo kNumInSeqConstraint{kNumInSeqDisable, {}, {}, {}};
const controlkit::ConstraintInfo kOffsetConstraint{kOffsetDisable, {}, {}, {}};
const controlkit::ConstraintInfo kTrimmerConstraint{kTrimmerDisable, {}, {}, {}};
const controlkit::ConstraintInfo kSeparatorConstraint{kSeparatorDisable, {}, {}, {}};
const controlkit::ConstraintInfo kBookletSelectionConstraint{kBookletSelectionDisable, {}, {}, {}};
const controlkit::ConstraintInfo kBookletMarginConstraint{kBookletMarginDisable, {}, {}, {}};

const controlkit::PopupIniData kListIni{};
const controlkit::CheckBoxIniData kCheckBoxIni{};
const controlkit::CheckBoxIniData kBookletMarginIni{0, 0, -1, "Booklet Margin Title"};

void Log(std::string_view line) {
    controlkit::LogControlDebug(line);
}

// Gives an empty string both for a missing attribute and for one without a value. Callers that
// must tell these apart ask HasAttr first.
std::string AttrValue(ppd_file_t *ppd, const char *name) {
    ppd_attr_t *attr = ppdFindAttr_ALT(ppd, name, nullptr);
    return attr != nullptr && attr->value != nullptr ? std::string(attr->value) : std::string();
}

bool HasAttr(ppd_file_t *ppd, const char *name) {
    return ppdFindAttr_ALT(ppd, name, nullptr) != nullptr;
}

// The product mode: "QZXFeaturesSettings" after the vendor prefix fix.
std::optional<std::string> ProductMode(ppd_file_t *ppd) {
    // The keyword is adjusted to the PPD's kind before the lookup. No result means that the
    // attribute or its value is missing, and the factory then offers no pane.
    FixedText<100> name;
    FixPPDKeywordAccordingToType(ppd, kFeaturesAttr, name);
    ppd_attr_t *attr = ppdFindAttr_ALT(ppd, name.c_str(), nullptr);
    if (attr == nullptr || attr->value == nullptr)
        return std::nullopt;
    return std::string(attr->value);
}

bool Contains(const std::vector<std::string> &list, std::string_view keyword) {
    return std::find(list.begin(), list.end(), keyword) != list.end();
}

} // namespace

platform::Bundle *PluginBundle() {
    return g_pluginBundle;
}

// Refers to the live list, which grows as further controls are created.
const std::vector<std::string> &kvPPDKeywordList() {
    return Keywords().ordered;
}

// Writes a text of up to 255 characters to the ticket; true means that the call reported status 0.
bool SetCStringToTicket(platform::PrintSettings *settings, std::string_view text,
                        const char *ticketKey, bool locked) {
    FixedText<256> buffer;
    // A longer text is not cut short: the buffer stays unfilled and that is what gets written. One
    // of the 256 places is left for the terminator.
    if (text.size() < 256)
        buffer.assign(text);
    return controlkit::SetValueToSettingsWithTicketKeyAndLock(buffer.c_str(), settings, ticketKey,
                                                              locked) == 0;
}

// Fills the table from the PPD's own constraints, limited to keywords that have a control. It must
// run after the rows have been created, because the list is empty or incomplete before that.
void xSetxppd(ppd_file_t *ppd, ConstraintTable *table) {
    if (ppd == nullptr || table == nullptr || ppd->num_consts == 0)
        return;
    AddConstraintsForKeywords(ppd, table, Keywords().ordered);
}

// --- Factory ----------------------------------------------------------------------------------

bool PrintFeaturesPDEPlugin::initWithBundle(platform::Bundle *bundle) {
    // Later calls change nothing, so panes go on using the first bundle even if another one is
    // passed in.
    if (!g_pluginBundleSet) {
        g_pluginBundle = bundle;
        if (bundle != nullptr) {
            // The caller gives a plain pointer, so a counted reference is looked up by identifier.
            // It is kept just when it is the same object; holding a different one would not keep
            // the stored pointer alive.
            g_pluginBundleRef = platform::Bundle::withIdentifier(bundle->identifier());
            if (g_pluginBundleRef.get() != bundle)
                g_pluginBundleRef.reset();
        }
        g_pluginBundleSet = true;
    }
    return true;
}

std::optional<platform::PDEPanelList>
PrintFeaturesPDEPlugin::PDEPanelsForType(std::string_view type,
                                         platform::PDEPlugInCallback *callback) {
    // Without a value the dialog gets no pane from this plug-in. That is the answer for another
    // dialog type, a missing callback or PPD, a missing or "Disabled" product mode, and missing
    // help pages.
    if (type != platform::kPDEPrintDialogType || callback == nullptr ||
        callback->ppdFile() == nullptr)
        return std::nullopt;
    ppd_file_t *ppd = callback->ppdFile();
    const std::optional<std::string> mode = ProductMode(ppd);
    if (!mode || *mode == "Disabled")
        return std::nullopt;
    // The application's own bundle comes first, the plug-in's bundle second. The shared pointer
    // stays in scope because the plain pointer below may refer to its object.
    std::shared_ptr<platform::Bundle> registered =
        platform::Bundle::withIdentifier(controlkit::GetAppBundleID());
    const platform::Bundle *bundle = registered ? registered.get() : g_pluginBundle;
    if (bundle == nullptr || !bundle->resourceExists("SpecifyPosition", "htm", "Help") ||
        !bundle->resourceExists("TabMarginShift", "htm", "Help"))
        return std::nullopt;
    // A PPD with layout settings also needs the margins help page that matches them, so the
    // resource name is derived from the attribute's value.
    if (HasAttr(ppd, kLayoutAttr)) {
        const std::string helpKey = controlkit::GetAppResourceName(AttrValue(ppd, kLayoutAttr), 1);
        if (!bundle->resourceExists("Margins_" + helpKey, "htm", "Help"))
            return std::nullopt;
    }
    auto pane = std::make_unique<PrintFeaturesPDE>();
    // The callback goes in before the adapter takes ownership, so the pane can reach the PPD from
    // its first call on.
    pane->initWithCallback(callback);
    platform::PDEPanelList panels;
    panels.push_back(
        std::make_unique<controlkit::PDEPanelAdapter<PrintFeaturesPDE>>(std::move(pane)));
    return panels;
}

// --- Pane -------------------------------------------------------------------------------------

PrintFeaturesPDE::PrintFeaturesPDE() = default;

// The base class was given a plain pointer to this table, so the table is emptied while the pane's
// members still exist.
PrintFeaturesPDE::~PrintFeaturesPDE() {
    if (xppdTable_)
        xppdTable_->clear();
}

// The base class getter is not const, hence the cast. The result is null without a host as well as
// without a PPD.
ppd_file_t *PrintFeaturesPDE::HostPPD() const {
    auto *self = const_cast<PrintFeaturesPDE *>(this);
    platform::PDEPlugInCallback *host = self->GetCurrentPDECallbackObj();
    return host != nullptr ? host->ppdFile() : nullptr;
}

// Looks in the pane's own bundle first, then in the plug-in's. With neither, the result is the
// marker for a missing translation, not the key.
std::string PrintFeaturesPDE::Localized(std::string_view key) const {
    const platform::Bundle *bundle = GetPDEBundleRef() ? GetPDEBundleRef() : g_pluginBundle;
    if (bundle == nullptr)
        return std::string(platform::kNoTranslation);
    return bundle->localizedString(key, stringsTable_);
}

// Can be called from several places and in any order: once the view is known it returns at once.
// The text passed in is used for the log line of a first successful load.
bool PrintFeaturesPDE::LoadInterface(const char *logLine) {
    if (PrintFeaturesView != nullptr)
        return true;
    // If an earlier call loaded the file but found no view, the file is not loaded again; the
    // outlets are just looked up once more.
    if (GetNib() == nullptr) {
        if (g_pluginBundle == nullptr)
            return false;
        if (!loadNibNamed(kInterfaceFile, *g_pluginBundle, ui::applicationToolkit())) {
            // loadNibNamed gives no more than yes or no, so the file is loaded a second time to
            // get an error text for the log.
            std::string error;
            (void)ui::InterfaceFile::loadNamed(*g_pluginBundle, kInterfaceFile,
                                               ui::applicationToolkit(), &error);
            Log("PrintFeaturesPDE : interface file " + std::string(kInterfaceFile) +
                " not loaded: " + error);
            return false;
        }
        Log(std::string(logLine) + std::to_string(GetNib()->topLevelCount()));
    }
    ui::InterfaceFile &nib = *GetNib();
    // Success depends on the main view alone. The other outlets may be null, and the code that
    // uses them tests for that.
    PrintFeaturesView = nib.outlet<ui::View>("PrintFeaturesView");
    FeaturesSetSText = nib.outlet<ui::Label>("FeaturesSetSText");
    printFeatureGroupList = nib.outlet<ui::PopUpButton>("printFeatureGroupList");
    printFeatureGroupBox = nib.outlet<ui::GroupBox>("printFeatureGroupBox");
    pfPopupButtonTitle = nib.outlet<ui::Label>("pfPopupButtonTitle");
    pfSeparatorSetupButton = nib.outlet<ui::Button>("pfSeparatorSetupButton");
    pfTabMarginSetupButton = nib.outlet<ui::Button>("pfTabMarginSetupButton");
    pfTrimmerSetupButton = nib.outlet<ui::Button>("pfTrimmerSetupButton");
    pfBookletMarginSetupButton = nib.outlet<ui::Button>("pfBookletMarginSetupButton");
    pfOffsetStackingSetupButton = nib.outlet<ui::Button>("pfOffsetStackingSetupButton");
    pfNumInSeqSetupButton = nib.outlet<ui::Button>("pfNumInSeqSetupButton");
    return PrintFeaturesView != nullptr;
}

ui::View *PrintFeaturesPDE::panelView() {
    (void)LoadInterface("PrintFeaturesPDE : panelView - ");
    return PrintFeaturesView;
}

std::string PrintFeaturesPDE::panelName() {
    // The strings table has to be chosen before the name is looked up, since Localized reads it.
    // An attribute value of "2" would select the table "Localizable2".
    if (ppd_file_t *ppd = HostPPD(); ppd != nullptr && HasAttr(ppd, kLocalizableAttr))
        stringsTable_ = "Localizable" + AttrValue(ppd, kLocalizableAttr);
    // Looked up once and then kept, so the name does not change when the strings table does.
    if (!panelName_)
        panelName_ = Localized("PDE Title");
    return *panelName_;
}

// Returns the keywords of the PPD's product mode and, on the way, reads the constraint cache. If
// the dialog never calls this, AddUserPaneControl builds the table itself.
std::vector<std::string> PrintFeaturesPDE::supportedPPDOptionKeys() {
    ppd_file_t *ppd = HostPPD();
    if (ppd == nullptr)
        return {};
    // The test for an existing table limits reading the cache to one attempt. After a failure the
    // table stays in place, marked by cacheFailed_, and is filled from the PPD later.
    if (HasAttr(ppd, kCacheAttr) && !xppdTable_) {
        xppdTable_ = std::make_unique<ConstraintTable>(100);
        if (GetXPPD(ppd, xppdTable_.get(), kCacheSection, kCacheAttr) != 0) {
            // Built from the PPD once the rows exist: the file holds nothing more than that.
            cacheFailed_ = true;
            Log("PrintFeaturesPDE : constraint cache file " + AttrValue(ppd, kCacheAttr) +
                " not read; using the PPD's constraints");
        }
    }
    ppd_attr_t *attr = ppdFindAttr_ALT(ppd, kFeaturesAttr, nullptr);
    if (attr == nullptr || attr->value == nullptr)
        return {};
    currentProductMode = attr->value;
    // Takes the first table entry whose mode matches exactly. A null keyword ends the entry's
    // list, and a repeated keyword is returned once.
    for (const ProductModeKeyInfo &mode : productModePPDKeyInfo) {
        if (currentProductMode != mode.mode)
            continue;
        std::vector<std::string> keys;
        for (const char *keyword : mode.keywords) {
            if (keyword == nullptr)
                break;
            if (!Contains(keys, keyword))
                keys.emplace_back(keyword);
        }
        return keys;
    }
    // An unknown mode has no keywords, which gives the same answer as a missing PPD.
    return {};
}

// The result of Open is dropped, so the pane is shown whatever it reports.
bool PrintFeaturesPDE::willShow() {
    (void)Open();
    return true;
}

bool PrintFeaturesPDE::restoreValuesAndReturnError() {
    return SimulationOpenPDE();
}

// Prepares the pane for use, whether or not it will be shown; shouldPrint runs it as well when the
// pane was never opened. Without a PPD there is nothing to prepare, and that counts as success.
bool PrintFeaturesPDE::SimulationOpenPDE() {
    ppd_file_t *ppd = HostPPD();
    if (ppd == nullptr)
        return true;
    const bool haveView = LoadInterface("PrintFeaturesPDE : restoreValuesAndReturnError - ");
    const bool first = bFirstInitialzePDE;
    int helpStatus = 0;
    // One-time construction. The base panel is made even without a view, but the rows need one, so
    // InitializeUserPane is skipped then.
    if (first) {
        CreatePanel(haveView ? PrintFeaturesView : nullptr);
        helpStatus = controlkit::RegisterMyHelpBook();
        // Passes on the table that came from the cache, before the rows are created.
        // AddUserPaneControl sets it again in case it has made the table itself.
        if (xppdTable_)
            SetxppdPtr(xppdTable_.get());
        if (haveView)
            (void)InitializeUserPane(g_pluginBundle, ppd);
    }
    // Cannot be null at this point: HostPPD found the PPD through this same callback object.
    platform::PDEPlugInCallback *host = GetCurrentPDECallbackObj();
    // Repeated at each opening, since the host's settings and session may be different ones. It
    // has to come before the preset is read and the values are shown.
    SetCurrentPrintSettings(host->printSettings(), ppd, host, host->printSession());
    if (first)
        SetUIDataToIniData();
    GetValueFromPreset();
    SetCurrentValueToUI();
    // On the first opening InitializeUserPane has already applied the constraints as its last
    // step, so just later openings need the update.
    if (!first)
        UpdateConflictsPanelControlFromPPD(ppd);
    // Comes last, because until now the controls of the different pages have not been separated
    // into shown and hidden ones.
    if (first)
        ShowPage(0);
    bFirstInitialzePDE = false;
    // The help book's status counts on the first opening alone, as it is not registered again
    // afterwards.
    return helpStatus == 0 || !first;
}

// Creates the two controls that stay visible on each page, the label and the page menu, and resets
// the pane's tables. The option rows come later, in InitializeUserPane.
void PrintFeaturesPDE::CreatePanel(ui::View *window) {
    BasePrintPanel::CreatePanel(window);
    if (FeaturesSetSText != nullptr) {
        auto label = std::make_unique<controlkit::StaticTextEditControl>();
        label->CreateControl(FeaturesSetSText, nullptr, nullptr, nullptr, nullptr, nullptr,
                             "GroupUI List Control Title");
        // The plain pointer is taken before the move; ShowPage compares against it to leave this
        // control alone.
        FeaturesSetSTextCtrl = label.get();
        RunTimeAddNewControl(std::move(label));
    }
    if (printFeatureGroupList != nullptr) {
        auto menu = std::make_unique<PFGroupList>(printFeatureGroupList, this);
        printFeatureGroupListCtrl = menu.get();
        RunTimeAddNewControl(std::move(menu));
    }
    // InitializeUserPane sets the mode and fills these arrays once the product is known. Until
    // then they are empty.
    PrintFeaturesMode.clear();
    SavetoMailboxConstrainArray = {};
    SavetoMailboxConstrainandRestoreArray = {};
    SpecialPageConstrainandRestoreArray = {};
    WatermarkConstrainandRestoreArray = {};
    // These hold the candidate keywords. The options the PPD really has are collected from them
    // into the two option arrays below when their pages are built.
    coversSeparatorKeyArray = KKVCoverSepGroupKeyArray;
    layoutKeyArray = KKVLayoutGroupKeyArray;
    CoverSeparatorRealOptionKeyArray.clear();
    LayoutOptionKeyArray.clear();
    isLayoutPanelExist = false;
    isPrintTypeSavetoMailbox = false;
    isSpecialPage = false;
    isWatermark = false;
}

// True needs both a mode in the PPD and an entry of that name in the plug-in's information. The
// mode is stored even when the entry is missing, so a false result does not leave it empty.
bool PrintFeaturesPDE::GetCurrentProductType(ppd_file_t *ppd) {
    ppd_attr_t *attr = ppdFindAttr_ALT(ppd, kFeaturesAttr, nullptr);
    if (attr == nullptr || attr->value == nullptr)
        return false;
    PrintFeaturesMode = attr->value;
    return g_pluginBundle != nullptr && g_pluginBundle->hasInfoKey(PrintFeaturesMode);
}

// Builds the rows and sheets, then applies names, titles, handlers and constraints in that order.
// It returns 1 for an unknown product, kNoWantedOption when no listed option is wanted, and
// otherwise the status of the constraint step.
int PrintFeaturesPDE::InitializeUserPane(const platform::Bundle *bundle, ppd_file_t *ppd) {
    if (ppd != nullptr && HasAttr(ppd, kLocalizableAttr))
        stringsTable_ = "Localizable" + AttrValue(ppd, kLocalizableAttr);
    if (!GetCurrentProductType(ppd))
        return 1;
    const std::pair<ui::Button *, const char *> buttons[] = {
        {pfTabMarginSetupButton, "QZTabMarginShiftEx"},
        {pfTrimmerSetupButton, "QZTrimming"},
        {pfSeparatorSetupButton, "QZIntSheet"},
        {pfOffsetStackingSetupButton, "QZJog"}};
    // The buttons come with the interface file whether or not the printer has the option, so those
    // without one are hidden.
    for (const auto &[button, keyword] : buttons)
        if (button != nullptr && !CheckPPDKeyIsExist(ppd, keyword))
            button->setHidden(true);
    SavetoMailboxConstrainArray = kKVMailboxConstrainArray;
    SavetoMailboxConstrainandRestoreArray = kKVMailboxConstrainandRestoreDefaultArray;
    SpecialPageConstrainandRestoreArray = kKVSpecialPageConstrainandRestoreDefaultArray;
    WatermarkConstrainandRestoreArray = kKVWatermarkConstrainandRestoreDefaultArray;
    // Has to be settled before the rows are made: the layout flag decides there whether the layout
    // options get a page of their own. The same attribute gives the help key from resource 1 and
    // the panel's name from resource 0.
    if (HasAttr(ppd, kLayoutAttr)) {
        const std::string value = AttrValue(ppd, kLayoutAttr);
        layoutHelpKey_ = controlkit::GetAppResourceName(value, 1);
        isLayoutPanelExist = controlkit::GetAppResourceName(value, 0) == "Default00";
    }
    // With no wanted option, just the label and the page menu are initialized. The cast in the
    // loop gives both list elements the same type.
    if (const int status = AddUserPaneControl(bundle, ppd); status != 0) {
        // The rows stay uninitialized; the page menu and its label still work.
        for (BaseControl *frame :
             {FeaturesSetSTextCtrl, static_cast<BaseControl *>(printFeatureGroupListCtrl)}) {
            if (frame == nullptr)
                continue;
            if (!stringsTable_.empty())
                frame->SetStringsTableName(stringsTable_);
            (void)frame->InitializeCtrl(bundle, ppd);
            frame->setTargetandAction();
        }
        return status;
    }
    // The table name must reach the controls before they are initialized, since their titles are
    // looked up during that step.
    ApplyStringsTable();
    KeepBundle(bundle);
    InitializeUserPaneControl(bundle, ppd);
    // Handlers are attached once the controls are initialized. The constraints come last, when
    // rows and sheets are both in place.
    SetControlEventHandler();
    InitilaizeChildWindow(bundle, ppd);
    return ConstrainPanelControlFromPPD(ppd);
}

// Gives the pane's controls and those of its sheets the strings table chosen from the PPD. Without
// one they keep their default table.
void PrintFeaturesPDE::ApplyStringsTable() {
    if (stringsTable_.empty())
        return;
    for (int i = 0; i < GetControlCount(); ++i)
        GetControlAt(i)->SetStringsTableName(stringsTable_);
    for (int s = 0; s < GetChildWindowCount(); ++s) {
        BasePrintPanel *sheet = GetChildWindowAt(s);
        for (int i = 0; i < sheet->GetControlCount(); ++i)
            sheet->GetControlAt(i)->SetStringsTableName(stringsTable_);
    }
}

int PrintFeaturesPDE::RunTimeAddNewControl(std::unique_ptr<BaseControl> control) {
    return RunTimeAppendControl(std::move(control));
}

// The insert reports whether the keyword is new, so a repeated one does not enter the ordered list
// again.
void PrintFeaturesPDE::NoteKeyword(const char *keyword) {
    KeywordList &list = Keywords();
    if (list.seen.insert(keyword).second)
        list.ordered.emplace_back(keyword);
}

// Measures a title by putting it into a temporary label and fitting that to the text; the starting
// size of 200 by 25 does not count. A fitted width of 80 gives 80 plus the offset, and without a
// label the offset alone is returned.
double PrintFeaturesPDE::TitleWidth(std::string_view title) const {
    ui::Toolkit &kit = printFeatureGroupBox != nullptr ? printFeatureGroupBox->toolkit()
                                                       : ui::applicationToolkit();
    std::unique_ptr<ui::Label> field = kit.make<ui::Label>(ui::Rect{0, 0, 200, 25});
    if (!field)
        return ktitleCtrlWidthOffset;
    field->setText(title);
    field->sizeToFit();
    return field->frame().width + ktitleCtrlWidthOffset;
}

// Adds a row's title and reports its width, which is 0 when the PPD has no text for it. Call it
// before making the row's list: the list's constructor takes both the width and the title control.
controlkit::PPDStaticTextCtrlExt *PrintFeaturesPDE::AddTitle(ppd_option_t *option, int row,
                                                             int page, double *width) {
    std::optional<std::string> title;
    GetUITitleFromPPD(HostPPD(), option->keyword, title);
    *width = title && !title->empty() ? TitleWidth(*title) : 0;
    auto control = std::make_unique<controlkit::PPDStaticTextCtrlExt>(
        pfPopupButtonTitle, option->keyword, nullptr, nullptr, nullptr, kCurrentUser, *width, row,
        page, printFeatureGroupBox, &pfCtrlPositionData);
    controlkit::PPDStaticTextCtrlExt *made = control.get();
    RunTimeAddNewControl(std::move(control));
    return made;
}

// Creates a sheet from the interface file and passes it to the pane, returning a plain pointer.
// Without the file there is no sheet and the result is null. Further arguments go to the sheet's
// constructor, such as the host for the trimming sheets.
template <class Sheet, class... Args>
Sheet *PrintFeaturesPDE::MakeSheet(ui::InterfaceFile *nib, ppd_file_t *ppd, Args &&...args) {
    if (nib == nullptr)
        return nullptr;
    auto sheet = std::make_unique<Sheet>(*nib, this, ppd, std::forward<Args>(args)...);
    Sheet *made = sheet.get();
    AddSheet(std::move(sheet));
    return made;
}

// Used for options with a setup button. It also notes the keyword, so callers must not forget
// constraints but need no call of their own.
PFCheckBoxExt *PrintFeaturesPDE::AddOptionCheckBox(ppd_option_t *option,
                                                   const controlkit::ConstraintInfo *constraint,
                                                   const controlkit::AccessInfo *access, int row,
                                                   int page) {
    auto box = std::make_unique<PFCheckBoxExt>(nullptr, option->keyword, &kCheckBoxIni, constraint,
                                               access, kCurrentUser, kCheckBoxCtrlWidth, row, page,
                                               printFeatureGroupBox, &pfCtrlPositionData);
    PFCheckBoxExt *made = box.get();
    RunTimeAddNewControl(std::move(box));
    NoteKeyword(option->keyword);
    return made;
}

// Wraps a button that already exists in the interface file and moves it to the given row. If the
// file lacks the button, the result is null and the row does without it.
template <class Button>
Button *PrintFeaturesPDE::AddSetupButton(ui::Button *widget, const char *titleKey, int row,
                                         int page, ControlID tag) {
    if (widget == nullptr)
        return nullptr;
    auto button = std::make_unique<Button>(this);
    button->CreateControl(widget, titleKey);
    widget->setFrame(ui::Rect{kButtonHoffset + kLeftOffset, RowPosition(row), kButtonCtrlWidth,
                              kButtonCtrlHeight});
    // 0 means that the widget keeps the tag it came with.
    if (tag != 0)
        widget->setTag(tag);
    // The group number is the page, which is how ShowPage finds the controls to show.
    button->SetControlGroup(page);
    Button *made = button.get();
    RunTimeAddNewControl(std::move(button));
    return made;
}

void PrintFeaturesPDE::AddSheet(std::unique_ptr<PFSheet> sheet) {
    // The parent is set first, because the sheet is no longer reachable through this pointer after
    // the move.
    sheet->SetParenetPane(this);
    RunTimeAddNewWindow(std::move(sheet));
}

// Plans the pages and creates their rows: general options first, then covers and layout, the PPD's
// other groups, and the advanced features. Each step takes the next free page number and adds a
// title for each page it uses, so titles and numbers stay in step. At the end it makes sure that
// there is a constraint table.
int PrintFeaturesPDE::AddUserPaneControl(const platform::Bundle *, ppd_file_t *ppd) {
    std::shared_ptr<platform::Bundle> registered =
        platform::Bundle::withIdentifier(controlkit::GetAppBundleID());
    const platform::Bundle *bundle = registered ? registered.get() : g_pluginBundle;
    if (bundle == nullptr)
        return 0;
    const auto modeEntry = bundle->infoStringArrays(PrintFeaturesMode);
    // Without an entry for the mode nothing is added, and the 0 lets the caller go on with its
    // remaining steps.
    if (!bundle->hasInfoKey(PrintFeaturesMode))
        return 0;
    // Without this list the set of supported keywords is empty, so no option counts as wanted.
    std::vector<std::string> supported =
        bundle->infoStringArray(kSupportedKey).value_or(std::vector<std::string>{});
    // The mode's entry lists keywords to leave out, and it is used just when it holds exactly one
    // list.
    std::vector<std::string> exclusion;
    if (modeEntry && modeEntry->size() == 1)
        exclusion = modeEntry->front();
    if (!modeEntry || modeEntry->size() != 1 || !bundle->infoStringArray(kSupportedKey))
        Log("PrintFeaturesPDE : Info.json entry " + PrintFeaturesMode + " or " + kSupportedKey +
            " is not a keyword list; no option rows");
    // With separator sheets present, the cover options belong to the covers page, so the general
    // and group pages must not show them a second time.
    if (CheckPPDKeyIsExist(ppd, "QZIntSheet")) {
        exclusion.emplace_back("QZIntCoverSheet");
        exclusion.emplace_back("QZIntBackCoverSheet");
    }
    // For the same reason the layout options are left out here when they get a page of their own.
    if (isLayoutPanelExist)
        for (const char *keyword : KKVLayoutGroupKeyArray)
            if (keyword != nullptr)
                exclusion.emplace_back(keyword);
    // Being excluded wins over being supported. AddPPDOptionToUserPane applies the same test, so
    // the counts made here match the rows it places.
    auto wanted = [&](const char *keyword) {
        return !Contains(exclusion, keyword) && Contains(supported, keyword);
    };
    // Used as it is when the PPD's encoding is not found. Group titles are decoded before they are
    // compared or shown.
    PPDTextEncoding encoding = PPDTextEncoding::MacRoman;
    GetCFStringEncodingFromPPD(ppd, encoding);
    auto isGeneral = [&](const ppd_group_t &group) {
        const std::optional<std::string> title = DecodePPDText(group.text, encoding);
        return title && (*title == "General" || *title == "Extra");
    };

    // General pages.
    int wantedTotal = 0;
    // The options of groups titled "General" and "Extra" are gathered into one list, so they share
    // one run of pages.
    GeneralGroupOptionArray.clear();
    for (int g = 0; g < ppd->num_groups; ++g) {
        if (!isGeneral(ppd->groups[g]))
            continue;
        for (int o = 0; o < ppd->groups[g].num_options; ++o)
            GeneralGroupOptionArray.push_back(&ppd->groups[g].options[o]);
    }
    int generalWanted = 0;
    for (ppd_option_t *option : GeneralGroupOptionArray)
        generalWanted += wanted(option->keyword) ? 1 : 0;
    wantedTotal += generalWanted;
    int page = 0;
    // The call returns the last page it used, so one more is the next free page. Without wanted
    // options no title is added and the page number stays 0.
    if (generalWanted > 0)
        page =
            AddPPDOptionToUserPane(Localized("GeneralGroupText"), nullptr, GeneralGroupOptionArray,
                                   supported, &exclusion, 0, generalWanted, true, ppd) +
            1;

    // A page of its own for the options of `keys` the PPD has, when it has any.
    auto keyPage = [&](const KeywordTable &keys, std::vector<ppd_option_t *> &found,
                       const char *titleKey, void (PrintFeaturesPDE::*create)(ppd_file_t *, int)) {
        // Collects the candidates that the PPD knows, in the order of the keyword table.
        found.clear();
        for (const char *keyword : keys)
            if (keyword != nullptr)
                if (ppd_option_t *option = ppdFindOption(ppd, keyword))
                    found.push_back(option);
        // Leaves before a title is added or a page number used up, so there is no empty page in
        // the menu.
        if (found.empty())
            return;
        // The title goes in before the rows are created on the same page, and the number moves on
        // afterwards.
        pageTitles_.push_back(Localized(titleKey));
        (this->*create)(ppd, page);
        ++page;
    };
    if (CheckPPDKeyIsExist(ppd, "QZIntSheet"))
        keyPage(coversSeparatorKeyArray, CoverSeparatorRealOptionKeyArray,
                "Covers Separator Ttitle String", &PrintFeaturesPDE::CreateCoversSepControl);
    if (CheckPPDKeyIsExist(ppd, "QZSignature") && isLayoutPanelExist)
        keyPage(layoutKeyArray, LayoutOptionKeyArray, "Layout Ttitle String",
                &PrintFeaturesPDE::CreateLayoutControl);

    // Other groups.
    for (int g = 0; g < ppd->num_groups; ++g) {
        ppd_group_t &group = ppd->groups[g];
        int groupWanted = 0;
        for (int o = 0; o < group.num_options; ++o)
            groupWanted += wanted(group.options[o].keyword) ? 1 : 0;
        // General groups are counted here again. That does no harm to the result, because the
        // total is just compared with 0.
        wantedTotal += groupWanted;
        if (isGeneral(group) || groupWanted == 0)
            continue;
        const std::string title = DecodePPDText(group.text, encoding).value_or(std::string());
        std::vector<ppd_option_t *> options;
        for (int o = 0; o < group.num_options; ++o)
            options.push_back(&group.options[o]);
        // Passes the whole group; options that are not wanted are skipped inside the call and take
        // no row.
        page = AddPPDOptionToUserPane(title, &group, options, supported, &exclusion, page,
                                      groupWanted, false, ppd) +
               1;
    }

    // Advanced features.
    if (CheckPPDKeyIsExist(ppd, "QZTabMarginShiftEx") ||
        CheckPPDKeyIsExist(ppd, "QZTabNumberInSequence") || CheckPPDKeyIsExist(ppd, "QZJog") ||
        CheckPPDKeyIsExist(ppd, "QZTrimming")) {
        // One of the four options is enough for this page. It is the last one, so the page number
        // need not move on.
        pageTitles_.push_back(Localized("Adavaned Features Title"));
        CreateAdvancedFeaturesControl(ppd, page);
    }

    // Without a readable cache (or when the dialog never asked for the supported keys) the
    // table comes from the PPD, filtered by the keywords that got a control.
    if (!HasAttr(ppd, kCacheAttr) || cacheFailed_ || !xppdTable_) {
        // No table yet means that the dialog did not ask for the supported keys, or that the PPD
        // names no cache.
        if (!xppdTable_)
            xppdTable_ = std::make_unique<ConstraintTable>(100);
        // Runs after the rows, since the keyword list that limits the constraints has been filled
        // by creating them.
        xSetxppd(ppd, xppdTable_.get());
    }
    // Set again because the table may have been created just above, after the pane first passed it
    // on.
    SetxppdPtr(xppdTable_.get());
    // The total covers the PPD's groups. The caller takes a nonzero result as a reason to
    // initialize no more than the label and the menu.
    return wantedTotal == 0 ? kNoWantedOption : 0;
}

// Places the wanted options row by row, opening a further page whenever one is full. The result is
// the last page used, not the next free one.
int PrintFeaturesPDE::AddPPDOptionToUserPane(const std::string &title, ppd_group_t *,
                                             const std::vector<ppd_option_t *> &options,
                                             const std::vector<std::string> &supported,
                                             const std::vector<std::string> *exclusion,
                                             int firstPage, int wantedCount, bool general,
                                             ppd_file_t *ppd) {
    // General titles always get a number; other groups get one just when they need more than one
    // page.
    pageTitles_.push_back(general || wantedCount > kMaxControlInPanel ? title + " 1" : title);
    int page = firstPage;
    int row = 0;
    int rowsPlaced = 0;
    int extraPages = 0;
    for (ppd_option_t *option : options) {
        if (exclusion != nullptr &&
            (Contains(*exclusion, option->keyword) || !Contains(supported, option->keyword)))
            continue;
        // Tested when another option is about to be placed, so an exactly full page is not
        // followed by an empty one. If a page held 8 rows, the ninth option would find 8 / 8 = 1
        // against 0 extra pages and start the second page.
        if (rowsPlaced / kMaxControlInPanel != extraPages) {
            ++page;
            // The first extra page is number 2, hence the 2 added to a count that is still 0.
            pageTitles_.push_back(title + " " + std::to_string(extraPages + 2));
            ++extraPages;
            row = 0;
        }
        if (option->ui == PPD_UI_PICKONE) {
            double width = 0;
            controlkit::PPDStaticTextCtrlExt *titleCtrl = AddTitle(option, row, page, &width);
            std::unique_ptr<PFList> list;
            // This option gets a list class of its own, and the pane keeps a pointer to it. The
            // other lists are owned and found through the panel alone.
            if (std::string_view(option->keyword) == "QZEjectOptions") {
                auto eject = std::make_unique<PFEjectOptionsListCtrl>(
                    nullptr, option->keyword, &kListIni, nullptr, &kEjectAccess, kCurrentUser,
                    kPopUpCtrlTotalWidth, width, titleCtrl, row, page, printFeatureGroupBox,
                    &pfCtrlPositionData);
                pEjectOptionsListCtrlPtr = eject.get();
                list = std::move(eject);
            } else {
                list =
                    std::make_unique<PFList>(nullptr, option->keyword, nullptr, nullptr, nullptr,
                                             kCurrentUser, kPopUpCtrlTotalWidth, width, titleCtrl,
                                             row, page, printFeatureGroupBox, &pfCtrlPositionData);
            }
            RunTimeAddNewControl(std::move(list));
            NoteKeyword(option->keyword);
        } else if (option->ui == PPD_UI_BOOLEAN) {
            RunTimeAddNewControl(std::make_unique<PFCheckBox>(
                nullptr, option->keyword, nullptr, nullptr, nullptr, kCurrentUser,
                kCheckBoxCtrlWidth, row, page, printFeatureGroupBox, &pfCtrlPositionData));
            NoteKeyword(option->keyword);
        }
        // Counted for an option of another kind too, which leaves its row blank but keeps the
        // number of rows in line with the count the caller made.
        ++row;
        ++rowsPlaced;
    }
    (void)ppd;
    return page;
}

// Gives each known keyword its own kind of control. The row is the option's place in the collected
// list, so a skipped option does not move the ones after it.
void PrintFeaturesPDE::CreateCoversSepControl(ppd_file_t *ppd, int page) {
    ui::InterfaceFile *nib = GetNib();
    for (std::size_t index = 0; index < CoverSeparatorRealOptionKeyArray.size(); ++index) {
        ppd_option_t *option = CoverSeparatorRealOptionKeyArray[index];
        const int row = int(index);
        const std::string_view keyword = option->keyword;
        double width = 0;
        // The separator row comes in three parts: the list, its setup button on the same row, and
        // the sheet that the button belongs to.
        if (keyword == "QZIntSheet") {
            controlkit::PPDStaticTextCtrlExt *title = AddTitle(option, row, page, &width);
            auto list = std::make_unique<PFListExt>(
                IntSheetListCtrlID, nullptr, option->keyword, &kListIni, &kSeparatorConstraint,
                &kSeparatorAccess, kCurrentUser, kTabMarginCtrlTotalWidth, width, title, row, page,
                printFeatureGroupBox, &pfCtrlPositionData);
            pfSeparatorListCtrlPtr = list.get();
            RunTimeAddNewControl(std::move(list));
            pfSeparatorSetupBtnCtrlPtr = AddSetupButton<PFSepSetupButton>(
                pfSeparatorSetupButton, "Setup Button Text", row, page, 0);
            SeparatorWndPtr = MakeSheet<PFSeparatorWnd>(nib, ppd);
        } else if (keyword == "QZIntCoverSheet" || keyword == "QZIntBackCoverSheet") {
            // The front cover is shown just when the PPD has a real title for it; the back cover
            // does not have this condition.
            const bool front = keyword == "QZIntCoverSheet";
            std::optional<std::string> text;
            GetUITitleFromPPD(ppd, option->keyword, text);
            // libcups gives an option without a translation its keyword as title.
            if (front && (!text || text->empty() || *text == keyword))
                continue; // the row stays empty
            controlkit::PPDStaticTextCtrlExt *title = AddTitle(option, row, page, &width);
            RunTimeAddNewControl(std::make_unique<PFCoverList>(
                front ? IntCoverListCtrlID : IntBackCoverListCtrlID, nullptr, option->keyword,
                nullptr, nullptr, nullptr, kCurrentUser, kPopUpCtrlTotalWidth, width, title, row,
                page, printFeatureGroupBox, &pfCtrlPositionData));
        } else if (keyword == "QZIntSheetMediaType") {
            controlkit::PPDStaticTextCtrlExt *title = AddTitle(option, row, page, &width);
            RunTimeAddNewControl(std::make_unique<PFCoverTypeList>(
                coverTypeListBringConsArray, nullptr, option->keyword, &kListIni, nullptr, nullptr,
                kCurrentUser, kPopUpCtrlTotalWidth, width, title, row, page, printFeatureGroupBox,
                &pfCtrlPositionData));
        }
        // Not reached for a skipped front cover, so its keyword stays out of the constraint filter
        // like the control it does not have.
        NoteKeyword(option->keyword);
    }
}

// Goes through the options twice, so that lists come first and check boxes follow, whatever their
// order in the keyword table. The row counter runs on through both passes and ends at the booklet
// margin row.
void PrintFeaturesPDE::CreateLayoutControl(ppd_file_t *ppd, int page) {
    int row = 0;
    for (ppd_option_t *option : LayoutOptionKeyArray) {
        // Leaves the row counter alone, so options of another kind leave no gap.
        if (option->ui != PPD_UI_PICKONE)
            continue;
        double width = 0;
        controlkit::PPDStaticTextCtrlExt *title = AddTitle(option, row, page, &width);
        // The booklet selection carries the constraint that switches off the margin check box and
        // its button.
        const bool signature = std::string_view(option->keyword) == "QZSignature";
        RunTimeAddNewControl(std::make_unique<PFList>(
            nullptr, option->keyword, nullptr, signature ? &kBookletSelectionConstraint : nullptr,
            nullptr, kCurrentUser, kPopUpCtrlTotalWidth, width, title, row, page,
            printFeatureGroupBox, &pfCtrlPositionData));
        NoteKeyword(option->keyword);
        ++row;
    }
    for (ppd_option_t *option : LayoutOptionKeyArray) {
        if (option->ui != PPD_UI_BOOLEAN)
            continue;
        RunTimeAddNewControl(std::make_unique<PFCheckBox>(
            nullptr, option->keyword, nullptr, nullptr, nullptr, kCurrentUser, kCheckBoxCtrlWidth,
            row, page, printFeatureGroupBox, &pfCtrlPositionData));
        NoteKeyword(option->keyword);
        ++row;
    }
    // This check box belongs to no PPD option, so it has an identifier and a ticket but no keyword
    // to note.
    auto margin = std::make_unique<PFNonPPDCheckBox>(
        &kBookletMarginIni, &kBookletMarginConstraint, &kBookletMarginAccess,
        BookletMarginCheckBoxCtrlID, row, page, printFeatureGroupBox, &pfCtrlPositionData);
    pfBookletMarginCheckBoxPtr = margin.get();
    RunTimeAddNewControl(std::move(margin));
    // Shares the check box's row. The tag is set here because the booklet constraint lists name
    // the button by this identifier.
    pfBookletMarginSetupBtnCtrlPtr = AddSetupButton<PFBookletSetupButton>(
        pfBookletMarginSetupButton, "Setup Button Text", row, page, BookletMarginSetupBtnCtrlID);
    BookletMarginWndPtr = MakeSheet<PFBookletMarginWnd>(GetNib(), ppd);
}

// Adds up to four features, each with a setup button and at least one sheet. The row moves on just
// for features the PPD has, so they stand without gaps.
void PrintFeaturesPDE::CreateAdvancedFeaturesControl(ppd_file_t *ppd, int page) {
    ui::InterfaceFile *nib = GetNib();
    int row = 0;
    // The check box notes its keyword itself; the list rows further down do so in this method.
    if (ppd_option_t *option = ppdFindOption(ppd, "QZTabMarginShiftEx")) {
        pfTabMarginCheckBoxPtr =
            AddOptionCheckBox(option, &kTabMarginConstraint, &kTabMarginAccess, row, page);
        pfTabMarginSetupBtnCtrlPtr = AddSetupButton<PFTabSetupButton>(
            pfTabMarginSetupButton, "Shift Button Text", row, page, 0);
        TabMarginWndPtr = MakeSheet<PFTabMarginWnd>(nib, ppd);
        ++row;
    }
    if (ppd_option_t *option = ppdFindOption(ppd, "QZTabNumberInSequence")) {
        pfNumInSequenceCheckBoxPtr =
            AddOptionCheckBox(option, &kNumInSeqConstraint, &kNumInSeqAccess, row, page);
        pfNumInSequenceSetupBtnCtrlPtr = AddSetupButton<PFNumInSeqButton>(
            pfNumInSeqSetupButton, "Num In Sequence Button Text", row, page, 0);
        NumberInSeqWndPtr = MakeSheet<PFNumInSequenceWnd>(nib, ppd);
        ++row;
    }
    if (ppd_option_t *option = ppdFindOption(ppd, "QZJog")) {
        double width = 0;
        controlkit::PPDStaticTextCtrlExt *title = AddTitle(option, row, page, &width);
        auto list = std::make_unique<PFOffsetStackingListCtrl>(
            OffsetStackingListCtrlID, nullptr, option->keyword, &kListIni, &kOffsetConstraint,
            &kOffsetAccess, kCurrentUser, kPopUpCtrlTotalWidthWithButton, width, title, row, page,
            printFeatureGroupBox, &pfCtrlPositionData);
        pOffsetStackingListCtrlPtr = list.get();
        RunTimeAddNewControl(std::move(list));
        NoteKeyword(option->keyword);
        pfOffsetStackingSetupButtonPtr = AddSetupButton<PFOffsetStackingButton>(
            pfOffsetStackingSetupButton, "Offset Stacking Button Text", row, page,
            OffsetStackingSetupBtnCtrlID);
        // Two sheets for the one button, one for pages and one for units. The pane keeps a pointer
        // to each.
        OffsetStackingPagesWndPtr = MakeSheet<PFOffsetStackingPagesWnd>(nib, ppd);
        OffsetStackingUnitsWndPtr = MakeSheet<PFOffsetStackingUnitsWnd>(nib, ppd);
        ++row;
    }
    if (ppd_option_t *option = ppdFindOption(ppd, "QZTrimming")) {
        // The option can be a list or a switch, depending on the PPD. One of the two pointers is
        // set, and IsTrimmer and getTrimmerListValue depend on which one.
        if (option->ui == PPD_UI_PICKONE) {
            double width = 0;
            controlkit::PPDStaticTextCtrlExt *title = AddTitle(option, row, page, &width);
            auto list = std::make_unique<KPFTRIMMERLISTCTRL>(
                TrimmerListCtrlID, nullptr, option->keyword, &kListIni, &kTrimmerConstraint,
                &kTrimmerListAccess, kCurrentUser, kPopUpCtrlTotalWidthWithButton, width, title,
                row, page, printFeatureGroupBox, &pfCtrlPositionData);
            pfTrimmerListCtrlPtr = list.get();
            RunTimeAddNewControl(std::move(list));
            NoteKeyword(option->keyword);
        } else {
            pfTrimmerCheckBoxPtr =
                AddOptionCheckBox(option, &kTrimmerConstraint, &kTrimmerSwitchAccess, row, page);
        }
        pfTrimmerSetupBtnCtrlPtr = AddSetupButton<PFTrimmerSetupButton>(
            pfTrimmerSetupButton, "Shift Button Text", row, page, 0);
        // The trimming sheets take the host because they work out the paper from its settings and
        // page format.
        platform::PDEPlugInCallback *host = GetCurrentPDECallbackObj();
        // Both sheets are built for either form of the option, the single cut and the three-edge
        // one.
        TrimmerWndPtr = MakeSheet<PFTrimmerWnd>(nib, ppd, host);
        TrimmerTopLowerWndPtr = MakeSheet<PFTrimmerTopLowerWnd>(nib, ppd, host);
    }
}

// Shows the controls whose group is the given page and hides the others. The page menu and its
// label are passed over, as they must stay visible on each page.
void PrintFeaturesPDE::ShowPage(int page) {
    for (int i = 0; i < GetControlCount(); ++i) {
        BaseControl *control = GetControlAt(i);
        if (control == printFeatureGroupListCtrl || control == FeaturesSetSTextCtrl)
            continue;
        if (control->GetControlGroup() == page)
            control->PPDCtrlShow();
        else
            control->PPDCtrlHide();
    }
}

// --- Values -----------------------------------------------------------------------------------

namespace {

// Position of the shown choice counted from 1. The result is 0 without a control, without a popup
// behind it, or with nothing selected, since an index of -1 becomes 0.
int ShownPosition(BaseControl *control) {
    if (control == nullptr)
        return 0;
    auto *popup = ui::widget_cast<ui::PopUpButton>(control->GetControlPtr());
    return popup != nullptr ? popup->selectedIndex() + 1 : 0;
}

// The row's stored value is 1, or the row has no value storage; false without the row.
bool StoredIsOne(BaseControl *control) {
    if (control == nullptr)
        return false;
    // A row without storage counts as 1, unlike a missing row, which gives false above.
    controlkit::DataBlock *block = control->GetControlBlkPtr();
    return block == nullptr || block->number() == 1;
}

} // namespace

// Shows 0 too when the PPD makes trimming a switch, because there is no list then.
int PrintFeaturesPDE::getTrimmerListValue() const {
    return ShownPosition(pfTrimmerListCtrlPtr);
}

int PrintFeaturesPDE::getOffsetStackingValue() const {
    return ShownPosition(pOffsetStackingListCtrlPtr);
}

// False without the separator row as well, so a false result does not prove that separators are in
// use.
bool PrintFeaturesPDE::IsSeparatorOff() const {
    return StoredIsOne(pfSeparatorListCtrlPtr);
}
bool PrintFeaturesPDE::IsTabMarginShift() const {
    return StoredIsOne(pfTabMarginCheckBoxPtr);
}
// The check box decides if there is one, otherwise the list; CreateAdvancedFeaturesControl makes
// just one of them.
bool PrintFeaturesPDE::IsTrimmer() const {
    return pfTrimmerCheckBoxPtr != nullptr ? StoredIsOne(pfTrimmerCheckBoxPtr)
                                           : StoredIsOne(pfTrimmerListCtrlPtr);
}
bool PrintFeaturesPDE::IsBookletMarginShift() const {
    return StoredIsOne(pfBookletMarginCheckBoxPtr);
}
bool PrintFeaturesPDE::IsNumberInSequence() const {
    return StoredIsOne(pfNumInSequenceCheckBoxPtr);
}
bool PrintFeaturesPDE::IsOffsetStacking() const {
    if (pOffsetStackingListCtrlPtr == nullptr)
        return false;
    // Reads the popup itself, not the stored value that the methods above use. With no popup or no
    // selection the answer is true; with no list at all it was false.
    auto *popup = ui::widget_cast<ui::PopUpButton>(pOffsetStackingListCtrlPtr->GetControlPtr());
    if (popup == nullptr || popup->selectedIndex() < 0)
        return true;
    const int shown = popup->selectedIndex() + 1;
    // Counted from 1, so these are the popup's indexes 3 and 4. They are the choices past the
    // three that disable the setup button.
    return shown == 4 || shown == 5;
}

// --- Print conditions -------------------------------------------------------------------------

bool PrintFeaturesPDE::IsJobTypeMailbox() {
    // Older systems keep the print type in the current user's preferences, per printer.
    std::int32_t version = 0;
    // If the version cannot be read, the test fails and the print settings are asked, as on newer
    // systems.
    if (controlkit::Gestalt_ALT(controlkit::kGestaltSystemVersion, &version) == 0 &&
        version < kPrintSettingsPrintTypeVersion) {
        // The key joins the current printer and the print type, so each printer has its own stored
        // value.
        const std::optional<std::string> stored = platform::copyPreference(
            platform::PreferenceScope::CurrentUser,
            platform::printerPreferenceKey(GetCurrentPrinterString(), kPrintTypeReference));
        // A missing value gives false, and so does text that is not a number, because atoi turns
        // it into 0.
        return stored && std::atoi(stored->c_str()) == kPrintTypeSaveToMailbox;
    }
    platform::SettingValue value;
    if (platform::PMPrintSettingsGetValue(GetCurrentPMPrintSettings(), kPrintTypeTicket, &value) !=
        platform::kPMNoError)
        return false;
    // The print type may be stored as text or as a number, so "5" and 5 both count. A value of
    // another type gives false.
    if (const auto *text = std::get_if<std::string>(&value))
        return std::atoi(text->c_str()) == kPrintTypeSaveToMailbox;
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return *number == kPrintTypeSaveToMailbox;
    return false;
}

bool PrintFeaturesPDE::IsSpecialPage() {
    platform::SettingValue value;
    if (platform::PMPrintSettingsGetValue(GetCurrentPMPrintSettings(), kSpecialPageTicket,
                                          &value) != platform::kPMNoError)
        return false;
    // Takes a number and nothing else: a count stored as text, like a missing one, means no
    // special pages.
    const auto *number = std::get_if<std::int64_t>(&value);
    return number != nullptr && *number > 0;
}

bool PrintFeaturesPDE::IsWatermark() {
    platform::SettingValue value;
    if (platform::PMPrintSettingsGetValue(GetCurrentPMPrintSettings(), kWatermarkTicket, &value) !=
        platform::kPMNoError)
        return false;
    // An empty name counts as no watermark, the same as a missing entry.
    const auto *text = std::get_if<std::string>(&value);
    return text != nullptr && !text->empty();
}

// The three flags are read from the print settings before the base class runs, so whatever it
// calls in this pane finds their present state.
int PrintFeaturesPDE::Open() {
    isPrintTypeSavetoMailbox = IsJobTypeMailbox();
    isSpecialPage = IsSpecialPage();
    isWatermark = IsWatermark();
    return BasePrintPanel::Open();
}

// Reads the flags again, since the job's print type, special pages or watermark may have changed
// while the pane was open.
int PrintFeaturesPDE::SetValueFromUIToControl() {
    isPrintTypeSavetoMailbox = IsJobTypeMailbox();
    isSpecialPage = IsSpecialPage();
    isWatermark = IsWatermark();
    return BasePrintPanel::SetValueFromUIToControl();
}

std::optional<platform::PDESummaryInfo> PrintFeaturesPDE::summaryInfo() {
    // A summary can be asked for on its own, so the flags are refreshed here too before the texts
    // are collected.
    isPrintTypeSavetoMailbox = IsJobTypeMailbox();
    isSpecialPage = IsSpecialPage();
    isWatermark = IsWatermark();
    platform::PDESummaryInfo info;
    controlkit::SummaryOrder order;
    // Fills the values and their order in one call; the order is then moved into the result.
    GetSummaryText(&info.values, &order);
    info.displayOrder = std::move(order);
    return info;
}

// --- Printing and saving ----------------------------------------------------------------------

bool PrintFeaturesPDE::shouldPrint() {
    // The job may be printed without the pane ever having been opened. The rows and values are
    // then prepared first, so the tickets below have something to work from.
    if (bFirstInitialzePDE)
        (void)SimulationOpenPDE();
    if (PrintFeaturesView != nullptr)
        SetValueFromUIToControl();
    platform::PDEPlugInCallback *host = GetCurrentPDECallbackObj();
    platform::PrintSettings *settings = host != nullptr ? host->printSettings() : nullptr;
    ppd_file_t *ppd = HostPPD();
    // Exactly "True" counts; another spelling or a missing attribute gives "false". The ticket is
    // written in both cases, so a value from an earlier job does not remain.
    const bool coil = ppd != nullptr && AttrValue(ppd, "QZCoilPunchFace") == "True";
    (void)SetCStringToTicket(settings, coil ? "true" : "false", kCoilPunchFaceTicket, false);
    bool tabbed = false;
    for (const char *keyword : ppdKeyArrayMediaType) {
        // The keyword table ends at its first null entry. Without a PPD nothing is marked, and the
        // ticket below becomes "false".
        if (keyword == nullptr || ppd == nullptr)
            break;
        if (ppd_choice_t *marked = ppdFindMarkedChoice(ppd, keyword)) {
            const std::string_view choice = marked->choice;
            // Looks for a part of the choice's name, with upper and lower case as written: a
            // choice named "ThickCoating" would match. One match among the media options is
            // enough, and a later option does not undo it.
            if (choice.find("Tabbed") != std::string_view::npos ||
                choice.find("Coating") != std::string_view::npos)
                tabbed = true;
        }
    }
    (void)SetCStringToTicket(settings, tabbed ? "true" : "false", kMediaTypeTabTicket, false);
    // Writes the controls' values after they have been taken over from the UI at the top of this
    // method.
    SetValueToTicket(settings, false);
    // Tells saveValuesAndReturnError that the tickets have just been written.
    isShouldPrintCalled = true;
    return true;
}

// Takes over the UI's values once the pane has been opened; before that the controls hold nothing
// that the user has set.
bool PrintFeaturesPDE::saveValuesAndReturnError() {
    if (PrintFeaturesView != nullptr && !bFirstInitialzePDE)
        SetValueFromUIToControl();
    // After shouldPrint the tickets are already up to date, so writing them is skipped that one
    // time.
    if (!isShouldPrintCalled) {
        platform::PDEPlugInCallback *host = GetCurrentPDECallbackObj();
        SetValueToTicket(host != nullptr ? host->printSettings() : nullptr, false);
    }
    // Reset in either case, so that the next save without a print writes the tickets itself.
    isShouldPrintCalled = false;
    return true;
}

} // namespace qz::features
