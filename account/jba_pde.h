// JBAPDE: the job-based accounting pane. It shows the account mode, the information setting
// (when the PPD has QZSelectID) and the Detailed User Settings button; the identity fields
// live in its sheets. On save or print it stores the values, writes them into the job's print
// settings and adds the sending host's identity.
#pragma once

#include "account_pane.h"

#include <pde_interfaces.h>
#include <popup_win_in_panel.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::account {

inline constexpr std::string_view kJBAPanelKind = "com.tamsolin.qd.pdf15.qz.pde.AccountKind";

// The print may go ahead.
inline constexpr std::int32_t kJobStatusProceed = 2001;
// The input sheet was cancelled (or never answered): the print stops.
inline constexpr std::int32_t kJobStatusCancelled = 2002;

// What the pane asks of a details sheet (one per account mode).
class JBADetailsSheet : public controlkit::PopupWinInPanel {
  public:
    using PopupWinInPanel::PopupWinInPanel;
    // Shows the committed values and runs the sheet modally.
    virtual int OpenSheet() = 0;
    // The user is to enter the details when printing.
    [[nodiscard]] virtual bool getbEnterUserDetails() = 0;
    // The input sheet shows the last values (true when the sheet has no such box).
    [[nodiscard]] virtual bool getbDisplayPrevious() = 0;
    // The input sheet masks the user, domain and storage identifiers / the account identifier.
    [[nodiscard]] virtual bool getbHideUserID() = 0;
    [[nodiscard]] virtual bool getbHideAccountID() = 0;
    // The user identifier is the login name.
    [[nodiscard]] virtual bool getbUseLoginNameSelect() = 0;
    // Everything but OK, Cancel and help is disabled (a standard user in mode 0).
    virtual void DisableForStandardUser() = 0;
    // Disables the fields the info-set case does not offer.
    virtual void DisableFieldsNotOffered(int infoSetCase) = 0;
};

// What the pane asks of the print-time input sheet.
class JBAInputSheet : public controlkit::PopupWinInPanel {
  public:
    using PopupWinInPanel::PopupWinInPanel;
    // Runs modally; its buttons set the pane's job status.
    virtual int Present() = 0;
    // Prepares and commits its values without showing itself.
    virtual void SimulateWindow() = 0;
    // The fields that take defaults get them (committed), and store them.
    virtual void SetControlDataToDefault() = 0;
    virtual void SetDefaultValueToPreference() = 0;
};

class JBAListCtrl;
class JBAInfoListCtrl;
class JBAInfoSetListCtrl;
class JBAWndHelpButton;

class JBAPDE : public AccountPane {
  public:
    explicit JBAPDE(platform::PDEPlugInCallback *callback);
    ~JBAPDE() override;

    // The print dialog's protocol (forwarded by the adapter).
    [[nodiscard]] ui::View *panelView();
    [[nodiscard]] std::string panelName();
    [[nodiscard]] std::string panelKind() const { return std::string(kJBAPanelKind); }
    [[nodiscard]] std::vector<std::string> supportedPPDOptionKeys() const { return {}; }
    bool willShow() override { return true; }
    bool shouldHide() override { return true; }
    [[nodiscard]] bool saveValuesAndReturnError();
    [[nodiscard]] bool restoreValuesAndReturnError();
    [[nodiscard]] std::optional<platform::PDESummaryInfo> summaryInfo();
    [[nodiscard]] bool shouldPrint();
    [[nodiscard]] bool shouldShowHelp();
    void PPDOptionKeyValueDidChange(std::string_view, std::string_view) {}

    // Operations of the sheets and controls.
    [[nodiscard]] int getAccountMode() const;
    [[nodiscard]] int getInfoSetMode() const;
    // The information setting (1 to 3); 0 without its list.
    [[nodiscard]] int getInfoSetting() const;
    [[nodiscard]] std::int32_t getCostomizeUserPromptValue() const {
        return iCostomizeUserPromptValue;
    }
    [[nodiscard]] bool checkIsCostomizeUserPromptExist() const {
        return bIsCostomizeUserPromptExist;
    }
    [[nodiscard]] JBAListCtrl *getjobAcctTypeListCtrlPtr() const { return modeList_; }
    [[nodiscard]] JBAListCtrl *getjbaMngTypeLboxCtrl() const { return modeList_; }
    [[nodiscard]] JBAInfoListCtrl *getjbaInfoListCtrlPtr() const;
    [[nodiscard]] JBAInfoSetListCtrl *getjbaInfoSetListCtrlPtr() const;
    [[nodiscard]] controlkit::BaseControl *getjbaInfoWndPushCtrlPtr() const { return detailsBut_; }
    [[nodiscard]] JBADetailsSheet *getjbaInfoAdminWnd() const { return infoAdminWnd_; }
    [[nodiscard]] JBADetailsSheet *getjbaInfoWnd() const { return infoWnd_; }
    [[nodiscard]] JBAInputSheet *getjbaInputWnd() const { return inputWnd_; }
    // Whether the details sheet of the current mode asks for details at print time.
    [[nodiscard]] bool getbInputWndVisible() const;
    [[nodiscard]] std::vector<ui::Widget *> &getEncryptArray() { return ControlIDArray; }
    void setJobStatus(std::int32_t status) { JobStatus = status; }
    [[nodiscard]] std::int32_t getJobStatus() const { return JobStatus; }
    // Asks the host for the PPD and keeps it.
    ppd_file_t *getPPDFile();

    int InitializeUserPane(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    // Builds the pane once and shows the stored values; false only when the help book could
    // not be registered.
    bool SimulationOpenPDE();
    // The print-time question; true when the print may go ahead.
    bool OnClickPrintCommand();

  private:
    void CreatePanel(ui::View *window);
    // Gives the controls the current job and shows the stored values.
    void ReadStoredValues();
    // Commits the UI, stores the values and, when that worked, writes the job's keys; the
    // store's success.
    bool StoreAndWriteTicket(platform::PrintSettings *settings);
    [[nodiscard]] ui::Widget *PaneWidget(int tag) const;

    bool bIsCostomizeUserPromptExist = false;
    std::int32_t iCostomizeUserPromptValue = -1;
    // A pane without its input sheet must not stop every print.
    std::int32_t JobStatus = kJobStatusProceed;
    std::vector<ui::Widget *> ControlIDArray;

    JBAListCtrl *modeList_ = nullptr;
    JBAInfoListCtrl *infoList_ = nullptr;
    JBAInfoSetListCtrl *caseList_ = nullptr;
    controlkit::BaseControl *detailsBut_ = nullptr;
    JBAWndHelpButton *helpBut_ = nullptr;
    // The sheets, owned by the panel once made; none until they exist.
    JBADetailsSheet *infoAdminWnd_ = nullptr;
    JBADetailsSheet *infoWnd_ = nullptr;
    JBAInputSheet *inputWnd_ = nullptr;
    ppd_file_t *ppd_ = nullptr;
};

} // namespace qz::account
