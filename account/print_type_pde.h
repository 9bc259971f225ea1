// PrintTypePDE: the Print Type pane. A list of print types (normal, secure, sample, delayed,
// mailbox), a Setup button that opens the chosen type's sheet, a restore button and a help
// button; the pane keeps the values the sheets share (user name, document name and its mode),
// remembers them per printer and writes them with the print type into the job's settings.
#pragma once

#include "account_pane.h"
#include "print_type_keys.h"

#include <base_control.h>
#include <pde_interfaces.h>
#include <popup_win_in_panel.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qz::account {

inline constexpr std::string_view kPrintTypePanelKind =
    "com.tamsolin.qd.pdf15.qz.pde.PrintTypeKind";

class PTListCtrl;
class PrintTypeHelpBtn;
class PTSheetWindow;
class SecurePrintWindow;
class SamplePrintWindow;
class DelayedPrintWindow;
class MailBoxPrintWindow;
class AboutWindow;
class ErrMsgWindow;

// Block kinds of the preference and ticket operations.
inline constexpr int kPrintTypeIntegerBlock = 0;
inline constexpr int kPrintTypeStringBlock = 1;

class PrintTypePDE : public AccountPane {
  public:
    explicit PrintTypePDE(platform::PDEPlugInCallback *callback);
    ~PrintTypePDE() override;

    // The print dialog's protocol (forwarded by the adapter).
    [[nodiscard]] ui::View *panelView();
    [[nodiscard]] std::string panelName();
    [[nodiscard]] std::string panelKind() const { return std::string(kPrintTypePanelKind); }
    [[nodiscard]] std::vector<std::string> supportedPPDOptionKeys() const { return {}; }
    bool willShow() override;
    bool shouldHide() override { return true; }
    [[nodiscard]] bool saveValuesAndReturnError();
    [[nodiscard]] bool restoreValuesAndReturnError() { return SimulationOpenPDE(); }
    [[nodiscard]] std::optional<platform::PDESummaryInfo> summaryInfo();
    [[nodiscard]] bool shouldPrint();
    [[nodiscard]] bool shouldShowHelp();
    void PPDOptionKeyValueDidChange(std::string_view, std::string_view) {}

    // Life of the pane.
    // Builds the controls once, on the first open.
    void CreatePanel(ui::View *window);
    int InitializeUserPane(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    // Brings the pane up to date without showing it; false only when the help book could not
    // be registered on the first run.
    bool SimulationOpenPDE();
    // The print-time check; true when the print may go on.
    bool OnClickPrintCommand();
    bool ValidateUserPane();
    void terminate();

    // Preferences and tickets.
    int GetValueFromPreference() override;
    int SetValueToPreference() override;
    using AccountPane::SetValueToTicket;
    int SetValueToTicket(platform::PrintSettings *settings, bool locked,
                         std::span<ui::Widget *const> encryptList) override;
    bool SetPreferenceToPrintTypeDataBlk(const void *defaultValue, std::uint32_t defaultLength,
                                         const char *preferenceKey, std::string_view printer,
                                         controlkit::DataBlock &destination, int controlType);
    bool SetPrintTypeDataBlkToPreference(const char *preferenceKey, std::string_view printer,
                                         const controlkit::DataBlock &block, int controlType);
    bool SetPrintTypeDataBlkToTicket(const char *ticketKey, platform::PrintSettings *settings,
                                     bool locked, const controlkit::DataBlock &block,
                                     int controlType);

    // What the sheets and controls ask of the pane.
    [[nodiscard]] controlkit::DataBlock &getPrintTypeUserNameDataBlk() { return userName_; }
    [[nodiscard]] controlkit::DataBlock &getPrintTypeDocumentNameDataBlk() { return documentName_; }
    [[nodiscard]] controlkit::DataBlock &getPrintTypeDocumentListDataBlk() {
        return documentNameType_;
    }
    [[nodiscard]] PTListCtrl *getPrintTypeListCtrlPtr() const { return list_; }
    // The sheets and windows; none when the interface file lacks their dialogs.
    [[nodiscard]] SecurePrintWindow *getSecurePrintWndPtr() const { return secure_; }
    [[nodiscard]] SamplePrintWindow *getSamplePrintWndPtr() const { return sample_; }
    [[nodiscard]] DelayedPrintWindow *getDelayedPrintWndPtr() const { return delayed_; }
    [[nodiscard]] MailBoxPrintWindow *getMailBoxPrintWndPtr() const { return mailbox_; }
    [[nodiscard]] AboutWindow *getPassCodeAboutWndPtr() const { return passCodeAbout_; }
    [[nodiscard]] BasePrintPanel *GetErrMsgPanel() override;
    [[nodiscard]] ErrMsgWindow *GetErrMsgWindow() const { return errMsg_; }
    // The sheet a print type value opens; none for normal printing or a missing sheet.
    [[nodiscard]] PTSheetWindow *SheetForPrintType(int value) const;
    [[nodiscard]] bool IsPPDkeyPassCodeExist() const { return bPPDkeyPassCodeExist; }
    void setJobStatus(int status) { JobStatus = status; }
    [[nodiscard]] int getJobStatus() const { return JobStatus; }
    // The encrypt list: password fields the sheets add; written in protected form.
    [[nodiscard]] std::vector<ui::Widget *> &GetControlIDArray() { return ControlIDArray; }
    [[nodiscard]] bool IsKeywordSupported() const { return bKeywordSupported; }
    [[nodiscard]] bool IsCDFSupported() const { return cdfSupported_; }
    // The three-entry list is offered (Vermoll family or a Default04 print type).
    [[nodiscard]] bool UsesThreeEntryList() const { return bIsOPSPDFDriver || bKeywordSupported; }
    [[nodiscard]] const platform::Bundle *GetPluginBundle() const { return PaneBundle(); }

  private:
    // The host's PPD and print settings; none without a host.
    [[nodiscard]] ppd_file_t *HostPPD() const;
    [[nodiscard]] platform::PrintSettings *HostSettings() const;
    [[nodiscard]] bool UsesPreferenceStore() const;
    // Commits the view and writes preferences, then tickets when they succeeded.
    bool WriteValues();
    // Keeps a sheet whose dialog exists; none otherwise.
    template <class Sheet> Sheet *AddSheet(std::unique_ptr<Sheet> sheet);

    controlkit::DataBlock userName_{controlkit::kTextBlockSize};
    controlkit::DataBlock documentName_{controlkit::kTextBlockSize};
    controlkit::DataBlock documentNameType_{controlkit::kNumberBlockSize};
    int JobStatus = kJobStatusHold;
    std::vector<ui::Widget *> ControlIDArray;
    bool bPPDkeyPassCodeExist = false;
    // Per pane, so two dialogs in one process never see each other's.
    bool bKeywordSupported = false;
    bool cdfSupported_ = true;
    ui::View *window_ = nullptr;

    PTListCtrl *list_ = nullptr;
    PrintTypeHelpBtn *help_ = nullptr;
    SecurePrintWindow *secure_ = nullptr;
    SamplePrintWindow *sample_ = nullptr;
    DelayedPrintWindow *delayed_ = nullptr;
    MailBoxPrintWindow *mailbox_ = nullptr;
    AboutWindow *passCodeAbout_ = nullptr;
    ErrMsgWindow *errMsg_ = nullptr;
};

} // namespace qz::account
