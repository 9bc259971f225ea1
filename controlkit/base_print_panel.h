// BasePrintPanel: the container of a pane's controls and of the sheets it opens. It keeps the
// job context the dialog hands over (session, settings, PPD, host callback, printer identifier,
// constraint table), finds controls by tag for their constraint lists, and broadcasts each
// value operation to its controls and then to its child sheets, in list order.
#pragma once

#include "base_control.h"
#include "panel_interface.h"

#include <ui_interface_file.h>
#include <ui_toolkit.h>

#include <cups/ppd.h>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {
class Bundle;
class PrintSession;
class PrintSettings;
class PDEPlugInCallback;
} // namespace qz::platform

namespace qz::controlkit {

using PreferenceDictionary = std::map<std::string, std::string, std::less<>>;

class BasePrintPanel : public PanelInterface {
  public:
    BasePrintPanel() = default;
    BasePrintPanel(const BasePrintPanel &) = delete;
    BasePrintPanel &operator=(const BasePrintPanel &) = delete;
    // Releases the controls, the sheets and the lists.
    ~BasePrintPanel() override;

    void initWithCallback(platform::PDEPlugInCallback *callback);
    void CreatePanel(ui::View *window);
    // Releases the three lists and the printer identifier.
    void terminate();
    // Once per panel: the bundle's interface file; the panel keeps its top-level objects.
    // False when the file cannot be read or one was loaded before.
    bool loadNibNamed(std::string_view name, const platform::Bundle &bundle, ui::Toolkit &toolkit);
    [[nodiscard]] ui::InterfaceFile *GetNib() const { return nib_.get(); }
    virtual bool willShow() { return true; }
    virtual bool shouldHide() { return true; }

    // Registry. The panel owns what it is given.
    int RunTimeAddNewControl(std::unique_ptr<BaseControl> control);
    int RunTimeAddNewInstallableControl(std::unique_ptr<BaseControl> control);
    int RunTimeAddNewWindow(std::unique_ptr<BasePrintPanel> sheet);
    [[nodiscard]] BaseControl *GetPanelControl(ControlID id) override;
    [[nodiscard]] int GetControlCount() const { return int(controls_.size()); }
    [[nodiscard]] int GetInstallableControlCount() const { return int(installables_.size()); }
    [[nodiscard]] int GetChildWindowCount() const { return int(sheets_.size()); }
    [[nodiscard]] BaseControl *GetControlAt(int index) const;
    [[nodiscard]] BasePrintPanel *GetChildWindowAt(int index) const;
    // Keyboard order: the widgets with these tags in the panel's window follow one another in
    // this order (tags without a widget are passed over); the rest keep their places.
    void SetKeyboardOrder(std::span<const ControlID> tags);

    // Context.
    void SetPanelControlPtr(ui::View *window) { window_ = window; }
    [[nodiscard]] ui::View *GetPanelControlPtr() const { return window_; }
    void SetParenetPane(BasePrintPanel *parent) { parent_ = parent; }
    [[nodiscard]] BasePrintPanel *GetParentWnd() const { return parent_; }
    void SetCurrentPrintSession(platform::PrintSession *session) { session_ = session; }
    [[nodiscard]] platform::PrintSession *GetCurrentPrintSession() const { return session_; }
    virtual bool SetCurrentPrinterString(platform::PrintSession *session);
    [[nodiscard]] std::string_view GetCurrentPrinterString() override;
    virtual bool SetCurrentPrintSettings(platform::PrintSettings *settings, ppd_file_t *ppd,
                                         platform::PDEPlugInCallback *callback,
                                         platform::PrintSession *session);
    void SetCurrentPMPrintSettings(platform::PrintSettings *settings) { settings_ = settings; }
    [[nodiscard]] platform::PrintSettings *GetCurrentPMPrintSettings() override {
        return settings_;
    }
    void SetCurrentPPD(ppd_file_t *ppd) { ppd_ = ppd; }
    [[nodiscard]] ppd_file_t *GetCurrentPPD() override { return ppd_; }
    void SetCurrentPDECallbackObj(platform::PDEPlugInCallback *callback) { callback_ = callback; }
    [[nodiscard]] platform::PDEPlugInCallback *GetCurrentPDECallbackObj() override {
        return callback_;
    }
    [[nodiscard]] const platform::Bundle *GetPDEBundleRef() const { return bundle_; }
    [[nodiscard]] std::vector<std::string> &getGroupNameStrArrayRef() { return groupNames_; }
    [[nodiscard]] std::vector<int> &getCtrlGroupArrayRef() { return generalGroups_; }
    [[nodiscard]] std::shared_ptr<PreferenceDictionary> getPreferenceDictionaryRef() const {
        return preferences_;
    }
    [[nodiscard]] std::shared_ptr<PreferenceDictionary> getPreferenceDictionaryAnyUserRef() const {
        return preferencesAnyUser_;
    }
    [[nodiscard]] ppd_file_t *GetPPDRefFromCurrentPrintSession();
    [[nodiscard]] const ConstraintTable *Getxppd() override { return xppd_; }
    void SetxppdPtr(const ConstraintTable *table);
    virtual void setPreferDictionary(std::shared_ptr<PreferenceDictionary> dictionary,
                                     std::shared_ptr<PreferenceDictionary> anyUser);
    [[nodiscard]] virtual const void *GetPrinterSupporttedListRef() { return nullptr; }
    [[nodiscard]] virtual BasePrintPanel *GetErrMsgPanel() { return nullptr; }
    [[nodiscard]] const std::optional<std::string> &GetStringsTableName() const {
        return stringsTable_;
    }
    void SetPaneName(std::string_view name) { paneName_ = name; }
    [[nodiscard]] const std::string &GetPaneName() const { return paneName_; }

    // Broadcasts; statuses are 0 on success.
    virtual int InitializeUserPane(const platform::Bundle *bundle, ppd_file_t *ppd);
    int InitializeUserPaneControl(const platform::Bundle *bundle, ppd_file_t *ppd);
    int InitilaizeChildWindow(const platform::Bundle *bundle, ppd_file_t *ppd);
    int ReInitializeUserPaneControl(const platform::Bundle *bundle, ppd_file_t *ppd);
    int SetControlEventHandler();
    int ConstrainPanelControlFromPPD(ppd_file_t *ppd);
    int UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) override;
    virtual int Open();
    virtual int Close();
    virtual int SetUIDataToIniData();
    virtual int SetDefaultValueToUI();
    virtual int GetValueFromPreference();
    virtual int GetValueFromPreferenceWithPrinterSettings();
    virtual int SetValueToPreference();
    virtual int SetValueToPreferenceWithPrinterSettings();
    virtual bool GetValueFromPreset();
    virtual int SetValueToTicket(platform::PrintSettings *settings, bool locked,
                                 std::span<ui::Widget *const> encryptList);
    virtual int SetValueToTicket(platform::PrintSettings *settings, bool locked);
    virtual int SetCurrentValueToUI();
    virtual int SetValueFromUIToControl();
    virtual int GetSummaryText(SummaryDictionary *dictionary, SummaryOrder *order);
    virtual int ResetControlStatus();
    int ResetCurrentControlStatus();

  protected:
    // Appends without asking for a UI control: for rows that make theirs when initialized.
    // Sets the parent panel and returns the index.
    int RunTimeAppendControl(std::unique_ptr<BaseControl> control);
    [[nodiscard]] std::span<const std::unique_ptr<BaseControl>> Controls() const {
        return controls_;
    }
    void SetStringsTableName(std::string name) { stringsTable_ = std::move(name); }
    void KeepBundle(const platform::Bundle *bundle) { bundle_ = bundle; }

  private:
    std::string paneName_;
    std::string printerId_;
    std::vector<std::unique_ptr<BaseControl>> controls_;
    std::vector<std::unique_ptr<BaseControl>> installables_;
    std::vector<std::unique_ptr<BasePrintPanel>> sheets_;
    std::vector<std::string> groupNames_;
    std::vector<int> generalGroups_;
    std::shared_ptr<PreferenceDictionary> preferences_;
    std::shared_ptr<PreferenceDictionary> preferencesAnyUser_;
    BasePrintPanel *parent_ = nullptr;
    ui::View *window_ = nullptr;
    const platform::Bundle *bundle_ = nullptr;
    platform::PrintSession *session_ = nullptr;
    const ConstraintTable *xppd_ = nullptr;
    bool printEventRegistered_ = false;
    platform::PrintSettings *settings_ = nullptr;
    ppd_file_t *ppd_ = nullptr;
    platform::PDEPlugInCallback *callback_ = nullptr;
    std::optional<std::string> stringsTable_;
    std::unique_ptr<ui::InterfaceFile> nib_;
};

} // namespace qz::controlkit
