// The accounting pane's sheets: the two details sheets (one per account mode), where the user
// fixes the identity once or asks to be prompted for it at each print, and the print-time input
// sheet that does the prompting.
#pragma once

#include "jba_pde.h"
#include "jba_window_controls.h"

#include <span>
#include <string_view>
#include <vector>

namespace qz::account {

// Interface tags of the mode-1 details sheet; the mode-0 sheet's are 1000 lower.
namespace jba_details {
inline constexpr controlkit::ControlID kUserModeBase = 3000, kAdminModeBase = 2000;
inline constexpr controlkit::ControlID kOK = 1, kCancel = 2, kRestore = 3, kHelp = 4,
                                       kUseDetailsRadio = 5, kSourceList = 6, kUserID = 7,
                                       kLogin = 8, kUserPassword = 9, kSourceLabel = 10,
                                       kUserIDLabel = 11, kUserPasswordLabel = 12, kStorageID = 13,
                                       kStoragePassword = 14, kStorageIDLabel = 15,
                                       kStoragePasswordLabel = 16, kEnterRadio = 17,
                                       kAccountID = 18, kAccountLabel = 19, kLastInputBox = 20,
                                       kUserIDFormatBox = 21, kAccountFormatBox = 22,
                                       kDomainLabel = 23, kDomain = 24;
} // namespace jba_details

// Interface tags of the input sheet.
namespace jba_input {
inline constexpr controlkit::ControlID kOK = 4001, kCancel = 4002, kHelp = 4003, kAuthRadio = 4004,
                                       kUserIDLabel = 4005, kUserID = 4006, kPasswordLabel = 4007,
                                       kPassword = 4008, kStorageRadio = 4009,
                                       kStorageIDLabel = 4010, kStorageID = 4011,
                                       kStoragePasswordLabel = 4012, kStoragePassword = 4013,
                                       kMaskedStorageID = 4014, kMaskedUserID = 4015,
                                       kAccountLabel = 4016, kAccountID = 4017,
                                       kMaskedAccountID = 4018, kCaseList = 4019,
                                       kDomainLabel = 4020, kDomain = 4021, kMaskedDomain = 4022;
// The fields that take their defaults when the last values are not shown.
inline constexpr controlkit::ControlID kDefaultFields[] = {
    kUserID,          kMaskedUserID, kPassword,     kStorageID, kMaskedStorageID,
    kStoragePassword, kDomain,       kMaskedDomain, kAccountID, kMaskedAccountID};
} // namespace jba_input

// What the details and input sheets share: run-time controls made on the widgets of their tags
// (a details sheet's tags are offsets from its mode's base).
template <class Sheet> class JBASheetWnd : public Sheet, public JBASheetContext {
  public:
    JBASheetWnd(ui::Window *window, std::string_view titleKey, controlkit::ControlID tagBase = 0)
        : Sheet(window, titleKey), base_(tagBase) {}

  protected:
    [[nodiscard]] ui::Widget *Tagged(controlkit::ControlID tag) const;
    template <class Control, class... Args> Control *Add(controlkit::ControlID tag, Args &&...args);
    void AddLabel(controlkit::ControlID tag, const char *key);

    const controlkit::ControlID base_;
};

// A details sheet; `accountMode` 0 (administrator keys) or 1.
class JBADetailsWnd : public JBASheetWnd<JBADetailsSheet> {
  public:
    JBADetailsWnd(ui::Window *window, std::string_view titleKey,
                  std::vector<ui::Widget *> &encryptList, bool vermoll, ppd_file_t *ppd,
                  JBAPDE &pane, int accountMode);
    ~JBADetailsWnd() override;

    int OpenSheet() override;
    [[nodiscard]] bool getbEnterUserDetails() override;
    [[nodiscard]] bool getbDisplayPrevious() override;
    [[nodiscard]] bool getbHideUserID() override;
    [[nodiscard]] bool getbHideAccountID() override;
    [[nodiscard]] bool getbUseLoginNameSelect() override;
    void DisableForStandardUser() override;
    void DisableFieldsNotOffered(int infoSetCase) override;
    int ResetControlStatus() override;

    // The buttons' work. OK: false (sheet open, nothing committed) when a field refused.
    bool OnOK();
    void OnCancel();
    void OnRestore();

    // Accessors.
    [[nodiscard]] JBAWndRadioButton *getUseDetailsRadio() const { return useRadio_; }
    [[nodiscard]] JBAWndRadioButton *getEnterRadio() const { return enterRadio_; }
    [[nodiscard]] JBAWndCheckBox *getLastInputBox() const { return lastInput_; }
    [[nodiscard]] JBAWndCheckBox *getUserIDFormatBox() const { return userFormat_; }
    [[nodiscard]] JBAWndCheckBox *getAccountFormatBox() const { return accountFormat_; }
    [[nodiscard]] JBAWndUserIDTextEditCtrl *getUserIDCtrl() const { return userID_; }

    // JBASheetContext.
    [[nodiscard]] JBAPDE &Pane() const override { return pane_; }
    [[nodiscard]] int SheetAccountMode() const override { return mode_; }
    [[nodiscard]] bool EnterAtPrintTimeCommitted() const override;
    [[nodiscard]] bool StoresValues() const override { return true; }
    [[nodiscard]] bool IdentityChosenInUI() const override;

  private:
    void Build(std::vector<ui::Widget *> &encryptList, bool vermoll);

    JBAPDE &pane_;
    int mode_;
    bool openedBefore_ = false;
    bool standardUserLock_ = false;
    std::vector<controlkit::BaseControl *> caseDisabled_;
    controlkit::RadioGroup group_;
    JBAWndRadioButton *useRadio_ = nullptr;
    JBAWndRadioButton *enterRadio_ = nullptr;
    JBAWndListCtrl *source_ = nullptr;
    JBAWndUserIDTextEditCtrl *userID_ = nullptr;
    JBAWndCheckBox *lastInput_ = nullptr;
    JBAWndCheckBox *userFormat_ = nullptr;
    JBAWndCheckBox *accountFormat_ = nullptr;
};

class JBAInfoAdminWnd final : public JBADetailsWnd {
  public:
    JBAInfoAdminWnd(ui::Window *window, std::string_view titleKey,
                    std::vector<ui::Widget *> &encryptList, bool vermoll, ppd_file_t *ppd,
                    JBAPDE &pane)
        : JBADetailsWnd(window, titleKey, encryptList, vermoll, ppd, pane, 0) {}
};

class JBAInfoWnd final : public JBADetailsWnd {
  public:
    JBAInfoWnd(ui::Window *window, std::string_view titleKey,
               std::vector<ui::Widget *> &encryptList, bool vermoll, ppd_file_t *ppd, JBAPDE &pane)
        : JBADetailsWnd(window, titleKey, encryptList, vermoll, ppd, pane, 1) {}
};

// The print-time input sheet.
class JBAInputWindow final : public JBASheetWnd<JBAInputSheet> {
  public:
    JBAInputWindow(ui::Window *window, std::string_view titleKey,
                   std::vector<ui::Widget *> &encryptList,
                   std::span<const controlkit::ControlID> defaultFields, bool vermoll,
                   ppd_file_t *ppd, JBAPDE &pane);
    ~JBAInputWindow() override;

    int Present() override;
    void SimulateWindow() override;
    void SetControlDataToDefault() override;
    void SetDefaultValueToPreference() override;
    // Copies the shown field of each plain/masked pair into the other.
    void SycnContents();

    // The buttons' work. OK: false (sheet open, nothing committed) when a field refused.
    bool OnOK();
    void OnCancel();
    // Without the radios (Vermoll) the sheet still tells the filter the identity is no storage.
    int SetValueToTicket(platform::PrintSettings *settings, bool locked,
                         std::span<ui::Widget *const> encryptList) override;

    [[nodiscard]] JBAWndRadioButtonExt *getAuthRadio() const { return authRadio_; }
    [[nodiscard]] JBAWndRadioButtonExt *getStorageRadio() const { return storageRadio_; }
    [[nodiscard]] JBAWndTextEditCtrl *getField(controlkit::ControlID tag) const;

    // JBASheetContext.
    [[nodiscard]] JBAPDE &Pane() const override { return pane_; }
    [[nodiscard]] int SheetAccountMode() const override { return -1; }
    [[nodiscard]] bool EnterAtPrintTimeCommitted() const override { return false; }
    [[nodiscard]] bool StoresValues() const override;

  private:
    void Build(std::vector<ui::Widget *> &encryptList);
    void Prepare();
    void ApplyCase(int infoSetCase);
    void ApplyFormat();
    // The user identifier field the user sees, or none.
    [[nodiscard]] JBAWndUserIDTextEditCtrl *ShownUserID() const;
    [[nodiscard]] JBADetailsSheet *CurrentDetails() const;
    [[nodiscard]] bool AuthChosenInUI() const;
    bool CheckFields(std::span<const controlkit::ControlID> tags);

    JBAPDE &pane_;
    bool vermoll_;
    bool preparedBefore_ = false;
    std::vector<controlkit::ControlID> defaultFields_;
    controlkit::RadioGroup group_;
    JBAWndRadioButtonExt *authRadio_ = nullptr;
    JBAWndRadioButtonExt *storageRadio_ = nullptr;
    JBAInputWndInfoSetListCtrl *caseList_ = nullptr;
};

} // namespace qz::account
