// The Print Type pane's sheets and windows: the Secure, Sample, Delayed and Mailbox sheets (each
// a modal sheet of fields with help, restore, OK and Cancel buttons), the start time control of
// the Delayed sheet, the passcode notice shown at print time and the message window. All come
// from dialogs of the pane's interface file; a sheet whose dialog is missing is not made.
#pragma once

#include "print_type_fields.h"

#include <base_button.h>
#include <popup_win_in_panel.h>

#include <ctime>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace qz::account {

class PrintTypePDE;
class PTSheetWindow;

// --- Sheet buttons ---------------------------------------------------------------------------

class SetupWndOKButton final : public controlkit::BaseButton {
  public:
    explicit SetupWndOKButton(PTSheetWindow *sheet) : sheet_(sheet) {}
    bool UIEventHandler() override;

  private:
    PTSheetWindow *sheet_;
};

class SetupWndCancelButton final : public controlkit::BaseButton {
  public:
    explicit SetupWndCancelButton(PTSheetWindow *sheet) : sheet_(sheet) {}
    bool UIEventHandler() override;

  private:
    PTSheetWindow *sheet_;
};

class SetupWndDefaultButton final : public controlkit::BaseButton {
  public:
    explicit SetupWndDefaultButton(PTSheetWindow *sheet) : sheet_(sheet) {}
    bool UIEventHandler() override;

  private:
    PTSheetWindow *sheet_;
};

// --- Start time ------------------------------------------------------------------------------

// Hour and minute of the start time.
struct PTTimeRecord {
    std::int16_t hour = 0;
    std::int16_t minute = 0;
};

// "HH:MM" of a remembered time; none unless hour 0-23 and minute 0-59 stand at their places.
[[nodiscard]] std::optional<PTTimeRecord> ParsePreferenceTime(std::string_view text);

class ClockControl final : public controlkit::BaseControl {
  public:
    using controlkit::BaseControl::Show;
    void CreateControl(ui::Widget *picker, const PTTimeRecord *limits,
                       const controlkit::ConstraintInfo *constraints,
                       const controlkit::AccessInfo *access, const char *preferenceUser,
                       const char *summaryKey);

    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    controlkit::DataBlock *GetValueFromUI() override;
    bool SetValueFromUIToControl() override;
    bool SetControlValueToUI() override;
    bool SetDefaultValueToUI() override;
    bool SetControlValueToDefault() override;
    bool SetUIValueToIniData() override { return true; }
    bool ConvertToPreferenceString(TextBuffer &out) override;
    bool ConvertFromPreferenceString(std::string_view text) override;
    bool ConvertToTickectData(TextBuffer &out) override;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

    // The committed time against the time of the last interface read: -1 earlier, 0, 1 later.
    [[nodiscard]] int CompareTime() const;
    [[nodiscard]] PTTimeRecord Committed() const;
    // The ticket text at this moment ("YYYY-MM-DDTHH:MM:00").
    [[nodiscard]] std::string TicketText();

  private:
    [[nodiscard]] PTTimeRecord Read(const controlkit::DataBlock *block) const;
    void Write(controlkit::DataBlock *block, PTTimeRecord time);
    void Show(PTTimeRecord time);

    const PTTimeRecord *limits_ = nullptr;
    const char *summaryKey_ = nullptr;
    const platform::Bundle *bundle_ = nullptr;
    // The moment of the last interface read and its calendar (local zone).
    std::optional<std::time_t> readMoment_;
    std::tm readCalendar_{};
};

// --- Sheets ----------------------------------------------------------------------------------

// Object names of a sheet's dialog and buttons, and the tags of its buttons.
struct PTSheetLayout {
    const char *window;
    int help, restore, ok, cancel;
    int printType;
};

class PTSheetWindow : public controlkit::PopupWinInPanel {
  public:
    PTSheetWindow(PrintTypePDE *pane, ui::InterfaceFile &nib, const PTSheetLayout &layout,
                  std::string_view titleKey);

    // Shows the committed values and runs the sheet modally; 0 without a dialog.
    int ActivateWindow();
    // The three commands; OK answers false when a field refused its value (sheet left open),
    // Cancel whether the committed values held.
    bool OnOK();
    bool OnCancel();
    void OnRestore();
    // Only while the pane's print type is this sheet's.
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

    [[nodiscard]] PrintTypePDE *Pane() const { return pane_; }
    [[nodiscard]] int PrintType() const { return layout_.printType; }
    [[nodiscard]] PTListCtrlExt *DocumentListCtrl() const { return docList_; }

  protected:
    [[nodiscard]] ui::Widget *Tagged(int tag) const;
    // Adds a control found by tag; none (and nothing added) when the dialog lacks the tag.
    template <class T> T *Add(std::unique_ptr<T> control) {
        T *raw = control.get();
        return RunTimeAddNewControl(std::move(control)) < GetControlCount() ? raw : nullptr;
    }
    void AddLabel(int tag, const char *titleKey);
    // The document-name mode list, its label and the name field with its label.
    void AddDocumentName(int listLabelTag, const char *listLabelKey, int nameLabelTag,
                         const char *nameLabelKey, int listTag, int nameTag, bool mailbox);
    void AddButtons();

    PrintTypePDE *pane_;
    PTSheetLayout layout_;
    PTListCtrlExt *docList_ = nullptr;

  private:
    std::vector<controlkit::ControlID> listTags_;
    std::vector<controlkit::ControlList> disableLists_;
    controlkit::ConstraintInfo listConstraints_{};
};

class SecurePrintWindow final : public PTSheetWindow {
  public:
    SecurePrintWindow(PrintTypePDE *pane, ui::InterfaceFile &nib, std::string_view titleKey,
                      std::vector<ui::Widget *> &encryptList, bool vermoll);
    [[nodiscard]] PTPWTextEditCtrl *getSecurePasscodePtr() const { return passcode_; }
    [[nodiscard]] bool getOPSPDFDriver() const { return vermoll_; }

  private:
    PTPWTextEditCtrl *passcode_ = nullptr;
    bool vermoll_;
};

class SamplePrintWindow final : public PTSheetWindow {
  public:
    SamplePrintWindow(PrintTypePDE *pane, ui::InterfaceFile &nib, std::string_view titleKey,
                      bool vermoll);
    [[nodiscard]] bool getOPSPDFDriver() const { return vermoll_; }

  private:
    bool vermoll_;
};

class DelayedPrintWindow final : public PTSheetWindow {
  public:
    DelayedPrintWindow(PrintTypePDE *pane, ui::InterfaceFile &nib, std::string_view titleKey);
    void setOKButtonStatus(bool pressed) { okPressed_ = pressed; }
    [[nodiscard]] bool getOKButtonStatus() const { return okPressed_; }
    [[nodiscard]] ClockControl *Clock() const { return clock_; }

  private:
    ClockControl *clock_ = nullptr;
    bool okPressed_ = false;
};

class MailBoxPrintWindow final : public PTSheetWindow {
  public:
    MailBoxPrintWindow(PrintTypePDE *pane, ui::InterfaceFile &nib, std::string_view titleKey,
                       std::vector<ui::Widget *> &encryptList);
};

// --- Windows ---------------------------------------------------------------------------------

// A push button whose click runs the given action.
class PTMessageButton final : public controlkit::BaseButton {
  public:
    explicit PTMessageButton(std::function<void()> action) : action_(std::move(action)) {}
    bool UIEventHandler() override {
        if (action_)
            action_();
        return true;
    }

  private:
    std::function<void()> action_;
};

// The passcode notice of print time: OK prints as a normal job, Cancel stops the print.
class AboutWindow final : public controlkit::PopupWinInPanel {
  public:
    AboutWindow(PrintTypePDE *pane, ui::InterfaceFile &nib);
    // Runs the window application-modal; its code.
    int RunModel();

  private:
    PrintTypePDE *pane_;
};

// A message with an OK button.
class ErrMsgWindow final : public controlkit::PopupWinInPanel {
  public:
    ErrMsgWindow(PrintTypePDE *pane, ui::InterfaceFile &nib);
    // Shows the localized message and runs the window modally.
    int Present(const platform::Bundle *bundle, std::string_view messageKey);
    int RunModel();

  private:
    // Kept as the other windows keep their pane; this one has nothing to ask of it yet.
    [[maybe_unused]] PrintTypePDE *pane_;
};

} // namespace qz::account
