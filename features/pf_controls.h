// The Features pane's rows, buttons and sheet shells. Rows made at run time carry their PPD
// keyword as object name (their titles keyword + "Title"), so tests and the Qt backend find
// them. The sheets' own controls come with their sheets; each sheet here has its window, its
// title key and its OK, Cancel, Default and Help buttons.
#pragma once

#include "features_tables.h"

#include <base_button.h>
#include <check_box.h>
#include <popup_control.h>
#include <popup_win_in_panel.h>
#include <static_text_ctrl_ext.h>

#include <string>
#include <vector>

namespace qz::features {

namespace ui = platform::ui;
using controlkit::ControlPositionData;

class PrintFeaturesPDE;

// Names the row widget after the keyword, its title after keyword + "Title".
void NameRowWidgets(controlkit::BaseControl &row, const char *keyword,
                    controlkit::PPDStaticTextCtrlExt *title);

// --- Rows -------------------------------------------------------------------------------------

class PFBasePPDPopupListExt : public controlkit::PPDPopupControlExt {
  public:
    using PPDPopupControlExt::PPDPopupControlExt;
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    using PPDPopupControl::SetValueToTicket;
    // Hands a changed value to the host as its choice (WriteChoiceToHost); writes no ticket.
    bool SetValueToTicket(platform::PrintSettings *settings, bool locked) override;

  protected:
    // Only for a value changed since the last write and within the choices: asks the host to
    // mark that choice; true when it accepted, which clears the changed flag.
    bool WriteChoiceToHost();
};

// A PPD row that also follows what else the job uses (paper, print type, special pages,
// watermark; see pf_option_rules.cpp) and is held at its PPD default while a restore list
// applies to it.
class PFList : public PFBasePPDPopupListExt {
  public:
    using PFBasePPDPopupListExt::PFBasePPDPopupListExt;
    int UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) override;
    bool GetValueToPreset() override;
    bool SetValueFromUIToControl() override;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

  protected:
    // Sets the stored value back to the PPD default while a restore list holds the row.
    void HoldAtDefault();
};

// A list whose UI control carries a tag (set after the base initialization), so that
// constraint lists and GetPanelControl find it. A list of this family with a ticket key writes
// it only after the host took the changed choice.
class PFCoverList : public PFList {
  public:
    template <class... Args>
    explicit PFCoverList(controlkit::ControlID tag, Args &&...args)
        : PFList(std::forward<Args>(args)...), tag_(tag) {}
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    using PFList::SetValueToTicket;
    bool SetValueToTicket(platform::PrintSettings *settings, bool locked) override;
    [[nodiscard]] controlkit::ControlID GetTag() const { return tag_; }

  private:
    controlkit::ControlID tag_;
};

// The separator list: a choice after the first, once the host accepted it, opens the separator
// sheet; a refused choice puts the previous item back.
class PFListExt : public PFCoverList {
  public:
    using PFCoverList::PFCoverList;
    bool UIEventHandler() override;
};

// The media type of covers and separators: usable only while one of the lists of its tag list
// shows its "MSI" choice; otherwise held at its default, disabled.
class PFCoverTypeList : public PFList {
  public:
    template <class... Args>
    explicit PFCoverTypeList(controlkit::ControlList bring, Args &&...args)
        : PFList(std::forward<Args>(args)...), bring_(bring) {}
    [[nodiscard]] controlkit::ControlList GetBringList() const { return bring_; }
    bool isDisabledAndRestoreDefault();
    int UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) override;
    bool GetValueToPreset() override;
    void ResetStatus() override;

  private:
    controlkit::ControlList bring_;
    bool heldAtDefault_ = false;
};

// The eject options and trimming lists write their own ticket (the 1-based position) first,
// always; then the choice goes to the host as for every list.
class PFEjectOptionsListCtrl : public PFList {
  public:
    using PFList::PFList;
    using PFList::SetValueToTicket;
    bool SetValueToTicket(platform::PrintSettings *settings, bool locked) override;
};

class KPFTRIMMERLISTCTRL : public PFCoverList {
  public:
    using PFCoverList::PFCoverList;
    using PFCoverList::SetValueToTicket;
    bool SetValueToTicket(platform::PrintSettings *settings, bool locked) override;
};

// The offset stacking list: its fourth and fifth choices open the offset sheets before the
// choice is marked; it writes its own ticket before the list's write.
class PFOffsetStackingListCtrl : public PFCoverList {
  public:
    using PFCoverList::PFCoverList;
    bool UIEventHandler() override;
    using PFCoverList::SetValueToTicket;
    bool SetValueToTicket(platform::PrintSettings *settings, bool locked) override;
};

// A boolean PPD row with the same rules as PFList.
class PFCheckBox : public controlkit::PPDCheckBoxExt {
  public:
    using PPDCheckBoxExt::PPDCheckBoxExt;
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    int UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) override;
    bool GetValueToPreset() override;
    bool SetValueFromUIToControl() override;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;
    using PPDCheckBoxExt::SetValueToTicket;
    // Hands a changed value to the host as its choice; writes no ticket.
    bool SetValueToTicket(platform::PrintSettings *settings, bool locked) override;

  protected:
    // As PFBasePPDPopupListExt::WriteChoiceToHost, for the choice the value stands for.
    bool WriteChoiceToHost();
    void HoldAtDefault();
};

// A check box row with a ticket key: written only after the host took the changed choice.
class PFCheckBoxExt : public PFCheckBox {
  public:
    using PFCheckBox::PFCheckBox;
    using PFCheckBox::SetValueToTicket;
    bool SetValueToTicket(platform::PrintSettings *settings, bool locked) override;
};

// A check box of the pane's own (no PPD option), made in the group box with its tag.
class PFNonPPDCheckBox : public controlkit::CheckBox {
  public:
    PFNonPPDCheckBox(const controlkit::CheckBoxIniData *ini,
                     const controlkit::ConstraintInfo *constraints,
                     const controlkit::AccessInfo *access, controlkit::ControlID tag,
                     int indexInPanel, int group, ui::GroupBox *box,
                     const ControlPositionData *position);
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;
    using CheckBox::SetValueToTicket;
    // Off first while a constraint disables it; then always its ticket key.
    bool SetValueToTicket(platform::PrintSettings *settings, bool locked) override;

  private:
    controlkit::ControlID tag_;
    int indexInPanel_;
    ui::GroupBox *box_;
    const ControlPositionData *position_;
    const platform::Bundle *bundle_ = nullptr;
};

// The page menu: its items are the page titles; picking one shows that page's controls.
class PFGroupList : public controlkit::PopupControl {
  public:
    PFGroupList(ui::Widget *control, PrintFeaturesPDE *pane);
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool UIEventHandler() override;
    // The menu keeps the page it shows; it has no value of its own to show.
    bool SetControlValueToUI() override { return true; }
    int GetSummaryText(controlkit::SummaryDictionary *, controlkit::SummaryOrder *) override {
        return 0;
    }
    void PPDCtrlShow() override {}
    void PPDCtrlHide() override {}

  private:
    PrintFeaturesPDE *pane_;
};

// --- Buttons ----------------------------------------------------------------------------------

class PFSetupButtonBase : public controlkit::BaseButton {
  public:
    explicit PFSetupButtonBase(PrintFeaturesPDE *pane) : pane_(pane) {}

  protected:
    PrintFeaturesPDE *pane_;
};

class PFSepSetupButton final : public PFSetupButtonBase {
  public:
    using PFSetupButtonBase::PFSetupButtonBase;
    bool UIEventHandler() override;
};
class PFTabSetupButton final : public PFSetupButtonBase {
  public:
    using PFSetupButtonBase::PFSetupButtonBase;
    bool UIEventHandler() override;
};
class PFBookletSetupButton final : public PFSetupButtonBase {
  public:
    using PFSetupButtonBase::PFSetupButtonBase;
    bool UIEventHandler() override;
};
class PFNumInSeqButton final : public PFSetupButtonBase {
  public:
    using PFSetupButtonBase::PFSetupButtonBase;
    bool UIEventHandler() override;
};
class PFOffsetStackingButton final : public PFSetupButtonBase {
  public:
    using PFSetupButtonBase::PFSetupButtonBase;
    bool UIEventHandler() override;
};
class PFTrimmerSetupButton final : public PFSetupButtonBase {
  public:
    using PFSetupButtonBase::PFSetupButtonBase;
    bool UIEventHandler() override;
};

class PFSheet;
class PFSeparatorWnd;
template <class Field> class PFWholeNumberWnd;
class PFNumInSeqTextEditCtrl;
class PFOffsetStackingPagesTextEditCtrl;
class PFOffsetStackingUnitsTextEditCtrl;
// Tabs in one sequence; offset every n pages; offset every n copies.
using PFNumInSequenceWnd = PFWholeNumberWnd<PFNumInSeqTextEditCtrl>;
using PFOffsetStackingPagesWnd = PFWholeNumberWnd<PFOffsetStackingPagesTextEditCtrl>;
using PFOffsetStackingUnitsWnd = PFWholeNumberWnd<PFOffsetStackingUnitsTextEditCtrl>;

class PFWndOKButton final : public controlkit::BaseButton {
  public:
    explicit PFWndOKButton(PFSheet *sheet) : sheet_(sheet) {}
    bool UIEventHandler() override;

  private:
    PFSheet *sheet_;
};

class PFWndCancelButton final : public controlkit::BaseButton {
  public:
    PFWndCancelButton(PFSheet *sheet, controlkit::ControlList resetTags)
        : sheet_(sheet), resetTags_(resetTags) {}
    bool UIEventHandler() override;
    // What the last click reported: true when every control agreed to the cancel.
    [[nodiscard]] bool LastResult() const { return lastResult_; }

  private:
    PFSheet *sheet_;
    controlkit::ControlList resetTags_;
    bool lastResult_ = true;
};

class PFWndRestoreDefaultButton final : public controlkit::BaseButton {
  public:
    explicit PFWndRestoreDefaultButton(PFSheet *sheet) : sheet_(sheet) {}
    bool UIEventHandler() override;

  private:
    PFSheet *sheet_;
};

class PHelpButton final : public controlkit::BaseButton {
  public:
    PHelpButton(std::string helpFile, ppd_file_t *ppd);
    bool UIEventHandler() override;
    [[nodiscard]] const std::string &GetHelpFile() const { return helpFile_; }

  private:
    std::string helpFile_;
};

// --- Sheets -----------------------------------------------------------------------------------

// Object names of one sheet in the interface file.
struct SheetObjects {
    const char *window;
    const char *ok;
    const char *cancel;
    const char *restoreDefault;
    const char *help;
};

// A setting sheet of the pane. Its own controls are added by the sheet's class before the four
// buttons (AddSheetButtons).
class PFSheet : public controlkit::PopupWinInPanel {
  public:
    PFSheet(ui::InterfaceFile &nib, const SheetObjects &objects, std::string_view titleKey,
            PrintFeaturesPDE *pane);

    // Shows the stored values and runs the window modally; 0 without a window.
    virtual int ActivateWindow();
    // OK: false (sheet left open) when a control refused its value.
    bool CommitFromOK();
    // Cancel: true when every control agreed.
    bool CancelFromButton(controlkit::ControlList resetTags);
    [[nodiscard]] PrintFeaturesPDE *GetPane() const { return pane_; }

  protected:
    void AddSheetButtons(ui::InterfaceFile &nib, const SheetObjects &objects,
                         controlkit::ControlList cancelResetTags, std::string helpFile,
                         ppd_file_t *ppd);
    // With a Cancel button of the sheet's own (already created on its object).
    void AddSheetButtonsWithCancel(ui::InterfaceFile &nib, const SheetObjects &objects,
                                   std::unique_ptr<controlkit::BaseButton> cancel,
                                   std::string helpFile, ppd_file_t *ppd);

  private:
    PrintFeaturesPDE *pane_;
};

// The margin sheets are in pf_margin_wnd.h.
class PFTabMarginWnd;
class PFBookletMarginWnd;
// The trimmer sheets are in pf_trimmer.h.
class PFTrimmerWnd;
class PFTrimmerTopLowerWnd;

} // namespace qz::features
