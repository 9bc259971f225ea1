// The fields of the print type sheets: labels, the user name (and its login-name variant), the
// document name and its mode list, the secure passcode with its label, and the mailbox number
// and password. Limits and characters come from constant tables chosen by product type, the
// Vermoll flag and the application text encoding; user and document names live in the pane's
// blocks, the other fields store and write through the framework. Each field judges its value
// on OK (PreInvalidateData, InvalidateData), its committed value on Cancel
// (PreInvalidateDataOnCancel), and the passcode once more when the user prints.
#pragma once

#include <popup_control.h>
#include <text_edit_ctrl.h>
#include <ui_toolkit.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qz::account {

namespace ui = platform::ui;

class PrintTypePDE;

// The placeholder of messages and labels that a number replaces.
inline constexpr std::string_view kNumberPlaceholder = "[n]";
// The text with every "[n]" replaced by `replacement`.
[[nodiscard]] std::string ReplaceNumberPlaceholder(std::string_view text,
                                                   std::string_view replacement);

// Device length of user and document names: 1 for each character that is one byte in Latin-1
// (`latin1`) or Shift JIS (otherwise), 2 for any other; -1 for text that is not UTF-8.
[[nodiscard]] int PTDeviceLength(std::string_view text, bool latin1);
// The longest leading part whose PTDeviceLength is at most `limit`.
[[nodiscard]] std::string PTCutToDeviceLength(std::string_view text, int limit, bool latin1);

// Which table row a field takes.
struct PTFieldVariant {
    int pdeType = 0;
    bool vermoll = false;
    int encoding = 0; // application text encoding: 0 Roman, 1 Japanese
    bool mailboxSheet = false;
};

// The limits, filter and empty-entry message of a field for a variant.
struct PTFieldLimits {
    const controlkit::TextIniData *ini;
    const controlkit::TextEditFilterData *filter;
    const char *emptyMessageKey; // user names only
};
[[nodiscard]] PTFieldLimits UserNameLimits(const PTFieldVariant &variant);
[[nodiscard]] PTFieldLimits DocumentNameLimits(const PTFieldVariant &variant);
[[nodiscard]] PTFieldLimits LoginNameLimits();
[[nodiscard]] PTFieldLimits PasscodeLimits();
[[nodiscard]] PTFieldLimits MailBoxNumberLimits();
[[nodiscard]] PTFieldLimits MailBoxPasswordLimits();

// The typing filter of the sheets' fields: refuses an edit with a character outside the filter
// or a device length over the maximum, with "String too long." and a beep.
class PrintTypeFormatter : public ui::EditFilter {
  public:
    using LengthFunction = std::function<int(std::string_view)>;
    PrintTypeFormatter(const controlkit::TextEditFilterData *filter, std::uint32_t maxLength,
                       LengthFunction length);
    [[nodiscard]] bool isPartialStringValid(ui::TextField &field, std::string_view proposed,
                                            TextBuffer &error) override;

  private:
    const controlkit::TextEditFilterData *filter_;
    std::uint32_t maxLength_;
    LengthFunction length_;
};

// The same, counting 1 for a character that is one byte in Latin-1 and 2 for any other.
class PTTextEditFormatter final : public PrintTypeFormatter {
  public:
    PTTextEditFormatter(const controlkit::TextEditFilterData *filter, std::uint32_t maxLength);
};

// --- Labels ----------------------------------------------------------------------------------

// A label showing its localized title key; disabled labels turn light grey (counted).
class PTStaticTextEditControl : public controlkit::StaticTextEditControl {};

// The passcode label: its title with "[n]" replaced by the PPD's minimum passcode length.
class PTPWStaticTextEditControl final : public PTStaticTextEditControl {
  public:
    void CreateControl(ui::Widget *control, const char *minimumKey, const char *titleKey);
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    // The option's number; 0 when the PPD lacks the option.
    [[nodiscard]] int getMiniPasscode() const { return minimum_; }

  private:
    void ShowTitle(const platform::Bundle *bundle);
    const char *minimumKey_ = nullptr;
    const char *titleKey_ = nullptr;
    int minimum_ = 0;
};

// --- Text fields -----------------------------------------------------------------------------

class PTTextEditCtrl : public controlkit::TextEditCtrl {
  public:
    // `summaryKey` names the field in the dialog's summary.
    void CreateControl(PrintTypePDE *pane, ui::Widget *control, const PTFieldLimits &limits,
                       const controlkit::AccessInfo *access, const char *summaryKey, bool vermoll);

    bool InitializeCtrlFormat() override;
    controlkit::DataBlock *GetValueFromUI() override;
    bool SetControlValueToUI() override;
    bool SetDefaultValueToUI() override;

    // Validated only while neither hidden nor disabled.
    virtual bool ToValidate();
    bool PreInvalidateData() override;
    bool InvalidateData() override;
    bool InvalidateDataOnPrintCommand() override { return true; }
    using TextEditCtrl::ShowErrMsg;
    // An informational alert with the text; the field gets the focus back.
    void ShowErrMsg(std::string_view text);
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

    // Device length of a text as this field counts it.
    [[nodiscard]] virtual int DeviceLength(std::string_view text) const;
    [[nodiscard]] const PTFieldLimits &Limits() const { return limits_; }
    [[nodiscard]] std::string FieldText() const;
    // The committed value (the pane's block for user and document names).
    [[nodiscard]] virtual std::string CommittedText();

  protected:
    using DataBlock = controlkit::DataBlock;
    [[nodiscard]] const platform::Bundle *Bundle() const;
    [[nodiscard]] std::string Localized(std::string_view key) const;
    // The localized filter message.
    [[nodiscard]] std::string FilterMessage() const;
    [[nodiscard]] bool IsPassword() const;
    // The value the field shows is also its UI value, so a commit without typing keeps it.
    void ShowAndKeep(std::string_view text);
    // The check on OK of a field the user can edit (others pass): its screen text is read and
    // must satisfy `passes`; otherwise the alert with `message()` and false.
    template <class Passes, class Message> bool CheckScreenText(Passes passes, Message message) {
        if (!ToValidate())
            return true;
        (void)GetValueFromUI();
        if (passes(FieldText()))
            return true;
        ShowErrMsg(message());
        return false;
    }

    PrintTypePDE *pane_ = nullptr;
    PTFieldLimits limits_{};
    const char *summaryKey_ = nullptr;
    bool vermoll_ = false;
};

// The user name of the Secure and Sample sheets, kept in the pane's user name block.
class PTUITextEditCtrl : public PTTextEditCtrl {
  public:
    void CreateControl(PrintTypePDE *pane, ui::Widget *control, const PTFieldVariant &variant,
                       const controlkit::AccessInfo *access, const char *summaryKey);
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool InitializeCtrlFormat() override;

    bool SetControlValueToUI() override;
    bool SetValueFromUIToControl() override;
    bool PreInvalidateData() override;
    bool InvalidateData() override;
    bool PreInvalidateDataOnCancel() override;
    [[nodiscard]] int DeviceLength(std::string_view text) const override;
    [[nodiscard]] int GetStringLength(std::string_view text) const { return DeviceLength(text); }
    [[nodiscard]] std::string CommittedText() override;

    // The pane stores and writes the block.
    bool GetValueFromPreference() override { return true; }
    bool GetValueFromPreferenceWithPrinterSettings() override { return true; }
    bool SetValueToPreference() override { return true; }
    bool SetValueToPreferenceWithPrinterSettings() override { return true; }
    using TextEditCtrl::SetValueToTicket;
    bool SetValueToTicket(platform::PrintSettings *, bool) override { return true; }
    bool SetValueToTicket(platform::PrintSettings *, bool, std::span<ui::Widget *const>) override {
        return true;
    }

  protected:
    PTFieldVariant variant_{};
};

// The login-name variant of the Secure sheet's user name (Default04 print types without the
// Vermoll flag): any character, 1 to 32; its default is the login name.
class KPTWNDLOGINTECTRL final : public PTUITextEditCtrl {
  public:
    void PTWndLoginTECtrl(PrintTypePDE *pane, ui::Widget *control,
                          const controlkit::AccessInfo *access, const char *summaryKey);
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool SetControlValueToUI() override;
    [[nodiscard]] const void *GetDefaultDataBlk() override { return defaultText_.c_str(); }
    [[nodiscard]] std::uint32_t GetDefaultDataSize() override {
        return std::uint32_t(defaultText_.size());
    }
    [[nodiscard]] const std::string &DefaultText() const { return defaultText_; }

  private:
    std::string defaultText_;
};

// The document name of every sheet, kept in the pane's document name block.
class PTDUTextEditCtrl final : public PTUITextEditCtrl {
  public:
    void CreateControl(PrintTypePDE *pane, ui::Widget *control, const PTFieldVariant &variant,
                       const controlkit::AccessInfo *access, const char *summaryKey);
    bool InitializeCtrlFormat() override;
    bool SetControlValueToUI() override;
    bool SetValueFromUIToControl() override;
    bool PreInvalidateData() override;
    bool InvalidateData() override;
    bool PreInvalidateDataOnCancel() override { return true; }
    [[nodiscard]] std::string CommittedText() override;
};

// The secure passcode: digits, minimum from the PPD, at most 12.
class PTPWTextEditCtrl final : public PTTextEditCtrl {
  public:
    static constexpr int kMaximum = 12;

    void CreateControl(PrintTypePDE *pane, ui::Widget *control, const char *minimumKey,
                       const controlkit::AccessInfo *access, const char *summaryKey, bool vermoll);
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool PreInvalidateData() override;
    bool InvalidateData() override;
    bool PreInvalidateDataOnCancel() override;
    // Judges the passcode that will be printed (the committed one).
    bool InvalidateDataOnPrintCommand() override;
    using PTTextEditCtrl::ShowErrMsg;
    // Too short at print time: the notice window when the PPD declares the minimum option.
    void ShowErrMsg() override;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;
    [[nodiscard]] int Minimum() const { return minimum_; }
    // The passcode label whose minimum the summary shows.
    void SetLabel(const PTPWStaticTextEditControl *label) { label_ = label; }

  private:
    [[nodiscard]] std::string InvalidValueMessage() const;
    void ShowInvalidValue();
    [[nodiscard]] bool LengthInRange(std::string_view text) const;
    const char *minimumKey_ = nullptr;
    int minimum_ = 1;
    const PTPWStaticTextEditControl *label_ = nullptr;
};

// The mailbox number: 1 to the PPD's highest mailbox number, at most 3 digits.
class PTMBNTextEditCtrl final : public PTTextEditCtrl {
  public:
    void CreateControl(PrintTypePDE *pane, ui::Widget *control, const char *maximumKey,
                       const controlkit::AccessInfo *access, const char *summaryKey);
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool PreInvalidateData() override;
    bool PreInvalidateDataOnCancel() override;
    // Leading zeros go (007 becomes 7).
    bool SetValueFromUIToControl() override;
    bool ConvertFromPreferenceString(std::string_view text) override;
    [[nodiscard]] int Highest() const { return highest_; }

  private:
    [[nodiscard]] bool Passes(std::string_view text) const;
    const char *maximumKey_ = nullptr;
    int highest_ = 0;
};

// The mailbox password: digits, at most 20.
class PTMBNTextEditCtrlExt final : public PTTextEditCtrl {
  public:
    bool PreInvalidateData() override;
};

// --- Document-name mode list -----------------------------------------------------------------

class PTListCtrlExt final : public controlkit::PopupControl {
  public:
    // `validation` names the fields judged before a change of selection is accepted.
    PTListCtrlExt(PrintTypePDE *pane, ui::Widget *control, const controlkit::PopupIniData *ini,
                  const controlkit::ConstraintInfo *constraints,
                  const controlkit::AccessInfo *access, controlkit::ControlList validation,
                  const char *summaryKey, const char *titleKey);

    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool SetControlValueToUI() override;
    bool SetValueFromUIToControl() override;
    bool UIEventHandler() override;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

    bool GetValueFromPreference() override { return true; }
    bool GetValueFromPreferenceWithPrinterSettings() override { return true; }
    bool SetValueToPreference() override { return true; }
    bool SetValueToPreferenceWithPrinterSettings() override { return true; }
    using PopupControl::SetValueToTicket;
    bool SetValueToTicket(platform::PrintSettings *, bool) override { return true; }
    bool SetValueToTicket(platform::PrintSettings *, bool, std::span<ui::Widget *const>) override {
        return true;
    }
    [[nodiscard]] int SelectedValue() const { return ShownValue(); }

  private:
    PrintTypePDE *pane_;
    controlkit::ControlList validation_;
    const char *summaryKey_;
    const char *titleKey_;
    const platform::Bundle *bundle_ = nullptr;
};

} // namespace qz::account
