// BaseControl: what every control of a pane shares. A control is configured by static
// description records (control_records.h) and holds its value in two data blocks: the
// committed value and the value last read from its UI control. From here come the ticket and
// preference writing, the constraint lists through which one control disables, hides or
// updates others (found through the parent panel by tag), the counted enabling and hiding,
// and the user event path. The value kinds (choice, text and stepper controls) override the
// operations marked in their own headers.
#pragma once

#include "control_records.h"
#include "panel_interface.h"

#include <constraints.h>
#include <fixed_text.h>
#include <pde_choice.h>

#include <cups/ppd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {
class Bundle;
class PrintSettings;
} // namespace qz::platform

namespace qz::platform::ui {
class Widget;
}

namespace qz::controlkit {

namespace ui = platform::ui;

// Size of a text value block, and of the number block.
inline constexpr std::uint32_t kTextBlockSize = 256;
inline constexpr std::uint32_t kNumberBlockSize = 4;

// Value kinds of setExternalValueToData.
inline constexpr int kExternalValueText = 0;
inline constexpr int kExternalValueNumber = 2;

// The preference keys whose values are kept sealed with the storage cipher.
inline constexpr const char *kJBApasswordStr[] = {
    "com.tamsolin.qd.jt.printsettings.pdf.jp.PrintTypePasswordReference",
    "com.tamsolin.qd.jt.printsettings.pdf.jp.PrintTypeMBNPasswordReference",
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAUserPasswordTextEditReference",
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAStoragePasswordTextEditReference",
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAAdminUserPasswordTextEditReference",
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAAdminStoragePasswordTextEditReference",
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAInputUserPasswordTextEditReference",
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAInputStoragePasswordTextEditReference",
};
[[nodiscard]] bool IsProtectedPreferenceKey(std::string_view key);

// Summary of a pane: localized title -> value text, and the titles in control order.
using SummaryDictionary = std::map<std::string, std::string, std::less<>>;
using SummaryOrder = std::vector<std::string>;

// Diagnostics of the controls go to the system log and standard error, never with a secret
// in them. Tests may catch the lines instead (an empty sink restores the default).
void LogControlDebug(std::string_view line);
void SetControlLogSink(std::function<void(std::string_view)> sink);

// A zero-filled value block: a 32-bit number (4 bytes) or a text (256 bytes, NUL after it).
class DataBlock {
  public:
    explicit DataBlock(std::size_t size) : bytes_(size, 0) {}

    [[nodiscard]] std::size_t capacity() const { return bytes_.size(); }
    [[nodiscard]] std::uint8_t *data() { return bytes_.data(); }
    [[nodiscard]] const std::uint8_t *data() const { return bytes_.data(); }
    void clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }

    // The number in the first four bytes (0 when the block is smaller).
    [[nodiscard]] std::int32_t number() const;
    void setNumber(std::int32_t value);
    // The text up to its NUL (never past the block's last byte, which stays 0).
    [[nodiscard]] std::string_view text() const;
    // Zero-fills, then copies at most capacity - 1 bytes.
    void setText(std::string_view text);
    // Copies at most `size` bytes of `from` (cut to the capacity).
    void copyFrom(const void *from, std::size_t size);

  private:
    std::vector<std::uint8_t> bytes_;
};

class BaseControl {
  public:
    BaseControl();
    BaseControl(const BaseControl &) = delete;
    BaseControl &operator=(const BaseControl &) = delete;
    // Frees both blocks, releases the PPD choices and the strings table name.
    virtual ~BaseControl();

    // Sets the UI control and clears counts, blocks, size, references and the changed flag.
    void CreateControl(ui::Widget *control);
    void SetControlPtr(ui::Widget *control) { control_ = control; }
    virtual int Open() { return 0; }
    virtual int Close() { return 0; }
    void SetParenetPanel(PanelInterface *panel) { panel_ = panel; }
    [[nodiscard]] PanelInterface *GetParentPanel() const { return panel_; }
    // Makes RequestControlAction the action of the UI control. The action holds the control
    // weakly: once the control is destroyed it does nothing, whichever goes first.
    virtual void setTargetandAction();

    virtual bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd);
    virtual bool ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd);
    virtual int ConstrainPanelControlFromPPD(ppd_file_t *ppd);
    virtual int UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd);

    // Reads the UI control into the UI data block and returns it (none in the base).
    virtual DataBlock *GetValueFromUI() { return nullptr; }
    virtual bool GetValueToPreset() { return false; }
    virtual DataBlock *GetValueFromControl() { return nullptr; }

    virtual bool InvalidateData() { return true; }
    virtual bool InvalidateDataAndReturnError() { return true; }
    virtual bool InvalidateDataOnCancel() { return true; }
    virtual bool PreInvalidateData() { return true; }
    virtual bool PreInvalidateDataOnCancel() { return true; }
    virtual bool InvalidateDataOnPrintCommand();

    virtual bool SetValueFromUIToControl();
    virtual bool SetControlValueToUI() { return true; }
    virtual bool SetUIValueToIniData();
    virtual bool SetControlValueToDefault();

    // Value as preference text (at most 255 bytes) and back.
    virtual bool ConvertToPreferenceString(TextBuffer &out);
    virtual bool ConvertFromPreferenceString(std::string_view text);
    // Value as ticket text (at most 255 bytes).
    virtual bool ConvertToTickectData(TextBuffer &out);

    // Older-system path: the platform preference store, per printer.
    virtual bool SetValueToPreference();
    virtual bool GetValueFromPreference();
    // Later-system path: inside the panel's print settings.
    virtual bool SetValueToPreferenceWithPrinterSettings();
    virtual bool GetValueFromPreferenceWithPrinterSettings();

    // Protected form when the encrypt list holds a UI control with this control's tag.
    virtual bool SetValueToTicket(platform::PrintSettings *settings, bool locked,
                                  std::span<ui::Widget *const> encryptList);
    virtual bool SetValueToTicketWithEnc(platform::PrintSettings *settings, bool locked);
    virtual bool SetValueToTicket(platform::PrintSettings *settings, bool locked);

    virtual int GetSummaryText(SummaryDictionary *dictionary, SummaryOrder *order);

    // Update, self-update, hide, disable; true.
    virtual bool UIEventHandler();
    virtual bool SimulationUIEventHandler();
    virtual int DoControlConstrain() { return 0; }
    virtual int DoControlHideConstrain() { return 0; }
    virtual int DoSelfUpdate() { return 0; }
    virtual int DoControlUpdateConstrain();

    // Each listed control found through the panel gets Hide/Enable/Show/Disable; tags the
    // panel does not know are skipped.
    void HideControlConstrains(ControlList list);
    void EnableControlConstrains(ControlList list);
    void ShowControlConstrains(ControlList list);
    void DisableControlConstrains(ControlList list);
    // The same for the entry of the current value.
    void HideControlConstrains();
    void ShowControlConstrains();
    void DisableControlConstrains();
    void EnableControlConstrains();

    virtual void ResetStatus();
    virtual bool SetControlData(const void *) { return true; }
    virtual bool SetExternalValueToUI(const void *, std::uint32_t) { return true; }
    virtual bool setExternalValueToData(const void *value, std::uint32_t size, int kind);
    virtual bool SetDefaultValueToUI();

    [[nodiscard]] virtual const void *GetDefaultDataBlk() { return nullptr; }
    [[nodiscard]] virtual std::uint32_t GetDefaultDataSize() { return 0; }
    [[nodiscard]] virtual const void *GetIniDataBlk() { return nullptr; }
    [[nodiscard]] DataBlock *GetControlBlkPtr() { return data_.get(); }
    [[nodiscard]] virtual std::uint32_t GetIniDataSize() { return 0; }
    void setDataBlkSize(std::uint32_t size) { dataSize_ = size; }
    [[nodiscard]] std::uint32_t GetDataBlkSize() const { return dataSize_; }

    // Counted: a control disabled (hidden) through two lists comes back after both released it.
    virtual void Enable();
    virtual void Disable();
    virtual void Show();
    virtual void Hide();
    // At once, without counting.
    virtual void PPDCtrlShow();
    virtual void PPDCtrlHide();

    virtual int Update() { return 0; }
    [[nodiscard]] virtual int GetCurrentControlArrayNumber() { return 0; }
    [[nodiscard]] virtual bool IsOutputNullToTicket() { return false; }
    // The action of the UI control: UIEventHandler, then GetValueFromUI.
    virtual void RequestControlAction(ui::Widget &sender);

    [[nodiscard]] ui::Widget *GetControlPtr() const { return control_; }
    [[nodiscard]] DataBlock *GetValueFromUIDataBlk() { return uiData_.get(); }

    [[nodiscard]] std::vector<PDEChoice> *getPPDChoices() { return ppdChoices_.get(); }
    void setPPDChoices(std::unique_ptr<std::vector<PDEChoice>> choices) {
        ppdChoices_ = std::move(choices);
    }
    [[nodiscard]] ppd_option_t *getPPDOptions() const { return ppdOption_; }
    void setPPDOptions(ppd_option_t *option) { ppdOption_ = option; }

    // Fields the panes and the panel read and set.
    [[nodiscard]] int GetControlGroup() const { return group_; }
    void SetControlGroup(int group) { group_ = group; }
    [[nodiscard]] int GetDisableCount() const { return disableCount_; }
    [[nodiscard]] int GetHideCount() const { return hideCount_; }
    [[nodiscard]] const ConstraintInfo *GetConstraintInfo() const { return constraints_; }
    [[nodiscard]] const AccessInfo *GetAccessInfo() const { return access_; }
    [[nodiscard]] const std::string &GetPreferenceUser() const { return preferenceUser_; }
    [[nodiscard]] const std::optional<std::string> &GetStringsTableName() const {
        return stringsTable_;
    }
    void SetStringsTableName(std::optional<std::string> name) { stringsTable_ = std::move(name); }
    [[nodiscard]] bool IsValueChanged() const { return valueChanged_; }
    void SetValueChanged(bool changed) { valueChanged_ = changed; }

    // The list of entry `index` of the array, or an empty list.
    [[nodiscard]] static ControlList ListAt(ValueIndexedLists lists, int index);

  protected:
    // The records of the kind's constructor; never owned. The user string is copied.
    void SetRecords(const ConstraintInfo *constraints, const AccessInfo *access,
                    std::string_view preferenceUser);
    // Both blocks of `size` zero bytes; the data size becomes `size`.
    void AllocateBlocks(std::uint32_t size);
    // The localized text of the key in the control's strings table ("no translation" when the
    // table lacks it or there is no bundle).
    [[nodiscard]] std::string LocalizedString(const platform::Bundle *bundle,
                                              std::string_view key) const;
    // The ticket text after escaping and the empty-ticket rule; none when there is nothing to
    // write.
    [[nodiscard]] bool WriteTicketText(platform::PrintSettings *settings, bool locked,
                                       std::string_view text);

    // Both counts back to 0, the UI control untouched.
    void ResetCounts() {
        disableCount_ = 0;
        hideCount_ = 0;
    }
    // Both counts back to 0 and the UI control enabled, its hidden state untouched (run-time
    // rows).
    void ResetCountsAndEnable();
    // Number values as ticket and preference text ("%d"), and back (atoi rules, clamped).
    [[nodiscard]] bool NumberToText(TextBuffer &out) const;
    bool NumberFromText(std::string_view text);
    // The integer under the ticket key in the panel's print settings; none when the panel,
    // its settings, the key or the value is missing.
    [[nodiscard]] std::optional<std::int32_t> ReadTicketNumber() const;
    // Number controls: that integer into the data block (false, block untouched, when there
    // is none); the UI number into the data block (false without both blocks).
    bool ReadPresetNumber();
    bool CopyUINumberToData();
    // PPD-bound controls: with the panel's current PPD, the conflicts brought up to date, the
    // value taken from the PPD, shown, and the lists applied; status 0.
    int OpenWithCurrentPPD();
    // PPD-bound controls: a new choice list filled from the PPD and the panel's constraint
    // table (InitializeValueFromPPD); false, the list left empty, without either or a keyword.
    bool FillChoicesFromPPD(ppd_file_t *ppd, const char *keyword,
                            std::optional<std::vector<ChoiceEntry>> &choices);
    // Keeps the libcups option `keyword` and a PDEChoice per choice of it.
    void KeepPPDOption(ppd_file_t *ppd, const char *keyword);
    // Asks the host to mark the PDEChoice at `index` of the option `keyword`: the host's
    // answer; true without PPD or host, for a negative or outside index, or with no choices.
    [[nodiscard]] bool AskHostToMarkChoice(ppd_file_t *ppd, const char *keyword, int index);

    // The value as number; 0 without a block.
    [[nodiscard]] std::int32_t DataNumber() const { return data_ ? data_->number() : 0; }
    [[nodiscard]] std::int32_t UINumber() const { return uiData_ ? uiData_->number() : 0; }

  private:
    ui::Widget *control_ = nullptr;
    int group_ = -1;
    PanelInterface *panel_ = nullptr;
    std::uint32_t dataSize_ = 0;
    std::unique_ptr<DataBlock> data_;
    std::unique_ptr<DataBlock> uiData_;
    int disableCount_ = 0;
    int hideCount_ = 0;
    const ConstraintInfo *constraints_ = nullptr;
    const AccessInfo *access_ = nullptr;
    std::string preferenceUser_;
    std::unique_ptr<std::vector<PDEChoice>> ppdChoices_;
    ppd_option_t *ppdOption_ = nullptr;
    std::optional<std::string> stringsTable_;
    bool valueChanged_ = false;
    // Shared with the actions set on UI controls, which see it expire with the control.
    std::shared_ptr<BaseControl *> actionTarget_;
};

// The escaped ticket form: "/" and the decimal value of each byte, for every byte, when the
// text begins with "/" or holds an apostrophe, a comma or a backslash; otherwise the text.
[[nodiscard]] std::string EscapeTicketText(std::string_view text);

} // namespace qz::controlkit
