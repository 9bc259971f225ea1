// The fields of the accounting sheets: their limits and character sets, the formatter that
// holds typing to them, the text fields (user, login, password, domain, account and storage
// identifiers, in plain and masked form), the radios, the user identifier source list, the check
// boxes and the input sheet's hidden case list.
#pragma once

#include <check_box.h>
#include <popup_control.h>
#include <radio_button.h>
#include <text_edit_ctrl.h>

#include <ui_toolkit.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qz::account {

namespace ui = platform::ui;

class JBAPDE;

// What a field asks of the sheet it lives in.
class JBASheetContext {
  public:
    virtual ~JBASheetContext() = default;
    [[nodiscard]] virtual JBAPDE &Pane() const = 0;
    // 0 or 1 for the details sheets (their account mode), -1 for the input sheet.
    [[nodiscard]] virtual int SheetAccountMode() const = 0;
    // The committed *enter at print time* choice (details sheets; false otherwise).
    [[nodiscard]] virtual bool EnterAtPrintTimeCommitted() const = 0;
    // Whether the sheet's fields keep their values between jobs.
    [[nodiscard]] virtual bool StoresValues() const = 0;
    // Whether the identity fields can be edited by the choice on screen (details sheets: the
    // *use these details* radio).
    [[nodiscard]] virtual bool IdentityChosenInUI() const { return true; }
};

// Edit filter of the accounting fields: every UTF-16 unit in the filter's character ranges and
// at most `maxChars` characters; otherwise "String too long." and a beep.
class KJBATEXTEDITFORMATTER final : public ui::EditFilter {
  public:
    KJBATEXTEDITFORMATTER(const controlkit::TextEditFilterData *filter, std::uint32_t maxChars)
        : filter_(filter), maxChars_(maxChars) {}
    [[nodiscard]] bool isPartialStringValid(ui::TextField &field, std::string_view proposed,
                                            TextBuffer &error) override;

  private:
    const controlkit::TextEditFilterData *filter_;
    std::uint32_t maxChars_;
};

// Characters of a UTF-8 text (code points).
[[nodiscard]] std::size_t CharacterCount(std::string_view text);

// The limits of one field for a product: its own copy, since some depend on the PPD.
struct JBAFieldLimits {
    controlkit::TextIniData ini;
    const controlkit::TextEditFilterData *filter = nullptr;
};

enum class JBAField {
    UserID,       // details sheets
    InputUserID,  // input sheet, plain and masked
    Login,        // details sheets
    UserPassword, // all sheets
    Domain,
    Account,
    StorageID,      // details sheets
    InputStorageID, // input sheet
    StoragePassword,
};

// The limits of a field for a product type and the Vermoll flag (the storage password's minimum
// comes from the PPD at initialization).
[[nodiscard]] JBAFieldLimits LimitsFor(JBAField field, int pdeType, bool vermoll);

// An accounting text field. Validation applies only to a field neither hidden nor disabled;
// a value made only of spaces, a device length outside the limits or a character outside the
// set fails with the field's message.
class JBAWndTextEditCtrl : public controlkit::TextEditCtrl {
  public:
    JBAWndTextEditCtrl(ui::Widget *control, const JBAFieldLimits &limits,
                       const controlkit::AccessInfo *access, JBASheetContext &sheet,
                       const char *summaryKey);

    bool InitializeCtrlFormat() override;
    bool InvalidateData() override;
    bool InvalidateDataAndReturnError() override;
    // The input sheet's rule: an empty field fails when its minimum is above 0.
    bool InvalidateStrict();
    void ShowErrMsg() override;
    // Not hidden and not disabled (the UI state and the counts).
    [[nodiscard]] bool ToValidate() const;
    [[nodiscard]] bool IsShown() const;

    bool SetValueToPreference() override;
    bool SetValueToPreferenceWithPrinterSettings() override;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

    // Stores the value whatever the sheet's rule (the input sheet's defaults).
    bool ForceStore();
    // The UI text, and setting it (as the user would see it, without the filter).
    [[nodiscard]] std::string UIText() const;
    void SetUIText(std::string_view text);
    [[nodiscard]] const JBAFieldLimits &Limits() const { return limits_; }

  protected:
    // Whether the text passes; `emptyPasses` is the framework's rule for an empty field.
    [[nodiscard]] virtual bool TextPasses(std::string_view text, bool emptyPasses) const;
    [[nodiscard]] virtual std::string MessageText() const;
    [[nodiscard]] virtual bool IsPassword() const { return false; }
    [[nodiscard]] JBASheetContext &Sheet() const { return sheet_; }
    [[nodiscard]] const platform::Bundle *SheetBundle() const;

    JBAFieldLimits limits_;

  private:
    bool Validate(bool emptyPasses);

    JBASheetContext &sheet_;
    const char *summaryKey_;
    bool forceStore_ = false;
};

// User identifier; asks for confirmation of more than 32 characters.
class JBAWndUserIDTextEditCtrl : public JBAWndTextEditCtrl {
  public:
    using JBAWndTextEditCtrl::JBAWndTextEditCtrl;
    // True to go on: 32 characters or fewer, or the user confirmed the longer identifier.
    bool ConfirmLength();
};

// Login name: the user's login name from the user database, never a stored value.
class JBAWndLoginTECtrl : public JBAWndTextEditCtrl {
  public:
    using JBAWndTextEditCtrl::JBAWndTextEditCtrl;
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    [[nodiscard]] const void *GetDefaultDataBlk() override { return login_.c_str(); }
    [[nodiscard]] std::uint32_t GetDefaultDataSize() override {
        return std::uint32_t(login_.size());
    }
    bool SetControlValueToDefault() override;
    bool GetValueFromPreference() override { return SetControlValueToDefault(); }
    bool GetValueFromPreferenceWithPrinterSettings() override { return SetControlValueToDefault(); }
    bool InvalidateData() override { return true; }
    bool ConvertToTickectData(TextBuffer &out) override;
    [[nodiscard]] const std::string &LoginName() const { return login_; }

  private:
    std::string login_;
};

// User password (password kind).
class JBAWndTextEditCtrlExtPwd : public JBAWndTextEditCtrl {
  public:
    using JBAWndTextEditCtrl::JBAWndTextEditCtrl;

  protected:
    [[nodiscard]] bool IsPassword() const override { return true; }
};

// Storage identifier.
class JBAWndStrgIDTextEditCtrl : public JBAWndTextEditCtrl {
  public:
    using JBAWndTextEditCtrl::JBAWndTextEditCtrl;
};

// Storage password: the minimum from QZMinDigitPasscode; its message names it.
class JBAWndStrgTextEditCtrlExtPwd : public JBAWndTextEditCtrlExtPwd {
  public:
    using JBAWndTextEditCtrlExtPwd::JBAWndTextEditCtrlExtPwd;
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool ConvertToTickectData(TextBuffer &out) override;
    // Follows the *use these details* radio: switched off, the field ends its editing and gives
    // the keyboard to the next widget in the sheet's order, so typing does not go on into it.
    int Update() override;

  protected:
    // The length rule applies to an empty value too.
    [[nodiscard]] bool TextPasses(std::string_view text, bool emptyPasses) const override;
    [[nodiscard]] std::string MessageText() const override;
};

// Account identifier.
class JBAWndAcntTextEditCtrl : public JBAWndTextEditCtrl {
  public:
    using JBAWndTextEditCtrl::JBAWndTextEditCtrl;
};

// Radio of a details sheet; summary under "Detailed User Settings" while on. The fields a
// choice is about to disable or hide must pass their check first.
class JBAWndRadioButton : public controlkit::RadioButton {
  public:
    using Check = std::function<bool()>;
    JBAWndRadioButton(ui::Widget *control, const controlkit::RadioIniData *ini,
                      const controlkit::ConstraintInfo *constraints,
                      const controlkit::AccessInfo *access, JBASheetContext &sheet);
    // Run before the choice is accepted; false keeps the previous choice.
    void SetBeforeSwitch(Check check) { beforeSwitch_ = std::move(check); }
    bool UIEventHandler() override;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

  protected:
    JBASheetContext &sheet_;

  private:
    Check beforeSwitch_;
};

// Radio of the input sheet: nothing in the summary.
class JBAWndRadioButtonExt : public JBAWndRadioButton {
  public:
    JBAWndRadioButtonExt(ui::Widget *control, const controlkit::RadioIniData *ini,
                         const controlkit::ConstraintInfo *constraints,
                         const controlkit::AccessInfo *access, JBASheetContext &sheet);
    int GetSummaryText(controlkit::SummaryDictionary *, controlkit::SummaryOrder *) override {
        return 0;
    }
};

// User identifier source: "JBA Login Name" or "JBA Input Name". The user identifier must pass
// before a change; the user password is cleared after it.
class JBAWndListCtrl : public controlkit::PopupControl {
  public:
    JBAWndListCtrl(ui::Widget *control, const controlkit::ConstraintInfo *constraints,
                   const controlkit::AccessInfo *access, JBASheetContext &sheet);
    void SetFields(JBAWndTextEditCtrl *userID, JBAWndTextEditCtrl *password) {
        userID_ = userID;
        password_ = password;
    }
    bool UIEventHandler() override;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

  private:
    JBASheetContext &sheet_;
    JBAWndTextEditCtrl *userID_ = nullptr;
    JBAWndTextEditCtrl *password_ = nullptr;
};

// Check boxes of the details sheets: summary "On"/"Off" while *enter at print time* is on.
class JBAWndCheckBox : public controlkit::CheckBox {
  public:
    JBAWndCheckBox(ui::Widget *control, const controlkit::CheckBoxIniData *ini,
                   const controlkit::AccessInfo *access, JBASheetContext &sheet);
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;
    [[nodiscard]] bool IsOnInUI() const;

  protected:
    JBASheetContext &sheet_;
};

class JBAWndLastInputCheckBox : public JBAWndCheckBox {
  public:
    using JBAWndCheckBox::JBAWndCheckBox;
};

// The input sheet's hidden copy of the pane's case.
class JBAInputWndInfoSetListCtrl : public controlkit::PopupControl {
  public:
    JBAInputWndInfoSetListCtrl(ui::Widget *control, JBASheetContext &sheet);
    // Selects the pane's case; its number (1 when the pane has none).
    int SelectPaneCase();
    bool SetValueToTicket(platform::PrintSettings *, bool) override { return true; }
    using BaseControl::SetValueToTicket;

  private:
    JBASheetContext &sheet_;
};

} // namespace qz::account
