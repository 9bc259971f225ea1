// The Print Type pane's own controls: the list title, the print type list with its storage and
// mailbox rules, the Setup, restore and help buttons, and the hidden version label.
#pragma once

#include "job_storage.h"
#include "print_type_fields.h"

#include <base_button.h>
#include <popup_control.h>
#include <text_edit_ctrl.h>

#include <string>

namespace qz::account {

namespace ui = platform::ui;

class PrintTypePDE;

class PTListCtrl final : public controlkit::PopupControl {
  public:
    // `mailboxKey` names the PPD attribute whose presence offers the mailbox item; it must
    // outlive the control.
    PTListCtrl(PrintTypePDE *pane, ui::Widget *control, const char *mailboxKey,
               const controlkit::PopupIniData *ini, const controlkit::ConstraintInfo *constraints,
               const controlkit::AccessInfo *access, std::string_view preferenceUser);

    bool InitializeMenu(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool SetControlValueToUI() override;
    bool UIEventHandler() override;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

    [[nodiscard]] bool IsMailBoxAvailable() const { return mailbox_; }
    // The item key of the selected item, or "" when nothing is selected.
    [[nodiscard]] std::string SelectedItemKey() const;
    [[nodiscard]] int SelectedValue() const { return ShownValue(); }
    void SelectValue(int value);

  private:
    PrintTypePDE *pane_;
    const char *mailboxKey_;
    bool mailbox_ = false;
    const platform::Bundle *bundle_ = nullptr;
};

class PTSetupButton final : public controlkit::BaseButton {
  public:
    explicit PTSetupButton(PrintTypePDE *pane) : pane_(pane) {}
    bool UIEventHandler() override;

  private:
    PrintTypePDE *pane_;
};

class PTDefaultButton final : public controlkit::BaseButton {
  public:
    explicit PTDefaultButton(PrintTypePDE *pane) : pane_(pane) {}
    bool UIEventHandler() override;

  private:
    PrintTypePDE *pane_;
};

class PrintTypeHelpBtn final : public controlkit::BaseButton {
  public:
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    // Opens the help page; true when the help viewer took it.
    bool UIEventHandler() override;
    // The pane's own help button hides; the sheets' stay.
    void ResetStatus() override;
    [[nodiscard]] const std::string &HelpPage() const { return page_; }

  private:
    std::string page_;
    const platform::Bundle *bundle_ = nullptr;
};

// "Ver." and the bundle's version; always hidden.
class VersionStringSText final : public controlkit::BaseControl {
  public:
    explicit VersionStringSText(bool cdfSupported) : cdfSupported_(cdfSupported) {}
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    void ResetStatus() override;
    void Show() override {}
    void PPDCtrlShow() override {}

  private:
    bool cdfSupported_;
};

// "Ver." + the version with " Build " turned into ".", and a further "." without CDF support.
[[nodiscard]] std::string VersionLabelText(std::string_view bundleVersion, bool cdfSupported);

} // namespace qz::account
