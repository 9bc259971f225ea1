// The controls of the job-based accounting pane: the account mode list, the information setting
// list with its label, the info-set case list, the Detailed User Settings button and the help
// button the pane and its sheets share.
#pragma once

#include <base_button.h>
#include <popup_control.h>
#include <text_edit_ctrl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qz::account {

namespace ui = platform::ui;

class JBAPDE;

// Interface tags of the pane.
inline constexpr controlkit::ControlID kJBAPaneViewTag = 1000;
inline constexpr controlkit::ControlID kJBAListCtrlTag = 1001;
inline constexpr controlkit::ControlID kJBADetailSettingButTag = 1002;
inline constexpr controlkit::ControlID kJBAWndHelpButtonTag = 1003;
inline constexpr controlkit::ControlID kJBAModeLabelTag = 1004;
inline constexpr controlkit::ControlID kJBAVersionLabelTag = 1005;
inline constexpr controlkit::ControlID kJBAInfoLabelTag = 1006;
inline constexpr controlkit::ControlID kJBAInfoListCtrlTag = 1007;
inline constexpr controlkit::ControlID kJBAInfoSetListCtrlTag = 1008;

// The case that makes the sheets offer nothing and the pane lock the mode and the details.
inline constexpr int kNoDetailsCase = 8;

// The info-set case of a `QZSelectID` default position (0 to 3) and an information setting
// (1 to 3); 1 for anything else.
[[nodiscard]] int InfoSetCase(int promptValue, int infoSetting);

// True when the system is 10.7 or later, where the account mode cannot be changed in the pane.
[[nodiscard]] bool IsLionOrLater();

// The account mode list. Its stored choice is shared by all users; only an administrator
// changes it.
class JBAListCtrl : public controlkit::PopupControl {
  public:
    explicit JBAListCtrl(ui::Widget *control, JBAPDE &pane);

    // The account mode: the selected index, 1 until the first selection.
    [[nodiscard]] int getwhichPreferenceKey() const { return whichPreferenceKey_; }
    bool UIEventHandler() override;
    bool SimulationUIEventHandler() override;
    // A garbled remembered mode gives the default.
    bool ConvertFromPreferenceString(std::string_view text) override;
    // Locks the administrator sheet for a standard user in mode 0.
    void InitializeConstrains();
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

  private:
    JBAPDE &pane_;
    int whichPreferenceKey_ = 1;
};

// The information setting list; without `QZSelectID` it hides itself and writes "0".
class JBAInfoListCtrl : public controlkit::PopupControl {
  public:
    explicit JBAInfoListCtrl(ui::Widget *control, JBAPDE &pane);

    int DoSelfUpdate() override;
    bool ConvertToTickectData(TextBuffer &out) override;
    // A garbled remembered setting gives the default.
    bool ConvertFromPreferenceString(std::string_view text) override;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

  private:
    JBAPDE &pane_;
};

// Label of the information setting list; hides with it.
class JBAInfoSettingStaticTextCtrl : public controlkit::StaticTextEditControl {
  public:
    explicit JBAInfoSettingStaticTextCtrl(ui::Widget *control, JBAPDE &pane);
    int DoSelfUpdate() override;

  private:
    JBAPDE &pane_;
};

// The info-set case ("Case_1" to "Case_9"), derived from the prompt default and the
// information setting whenever the latter changes.
class JBAInfoSetListCtrl : public controlkit::PopupControl {
  public:
    explicit JBAInfoSetListCtrl(ui::Widget *control, JBAPDE &pane);

    int Update() override;
    // Disables in the current details sheet the fields the case does not offer.
    void InitializeConstrains();
    // The list is not the user's to change: it keeps its state, only the lock is forgotten
    // (the pane's reset has already enabled what the lock had disabled).
    void ResetStatus() override { lockApplied_ = false; }
    bool ConvertToTickectData(TextBuffer &out) override;

  private:
    JBAPDE &pane_;
    // Whether the mode list and the Detailed button are held disabled for the no-details case.
    bool lockApplied_ = false;
};

// Opens the details sheet of the current account mode.
class JBADetailSettingBut : public controlkit::BaseButton {
  public:
    JBADetailSettingBut(ui::Widget *control, JBAPDE &pane);
    bool UIEventHandler() override;

  private:
    JBAPDE &pane_;
};

// Opens the help page named by its file key and the help key of the accounting settings.
class JBAWndHelpButton : public controlkit::BaseButton {
  public:
    JBAWndHelpButton(ui::Widget *control, const char *fileKey);
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    // True when the page was opened.
    bool UIEventHandler() override;
    // The page a click opens; none without the settings attribute.
    [[nodiscard]] const std::optional<std::string> &HelpPage() const { return page_; }

    // "Account.htm" -> "Account_" and so on, then the help key and ".htm"; a file key not in
    // the table gets no prefix.
    [[nodiscard]] static std::string HelpPageName(std::string_view fileKey,
                                                  std::string_view helpKey);

  private:
    const char *fileKey_;
    const platform::Bundle *bundle_ = nullptr;
    std::optional<std::string> page_;
};

} // namespace qz::account
