// PopupWinInPanel: a modal sheet of a pane. ActivateWindow shows the current values and runs the
// window modally; it returns only after DeactivateWindow (from one of the sheet's buttons).
#pragma once

#include "base_print_panel.h"

#include <string>

namespace qz::controlkit {

class PopupWinInPanel : public BasePrintPanel {
  public:
    // Attribute naming the strings table of the product ("Localizable" followed by its value).
    static constexpr const char *kLocalizableFileIndexAttr = "QZLocalizableFileIndex";

    PopupWinInPanel(ui::Window *window, std::string_view titleKey);

    int InitializeUserPane(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    int ReInitializeUserPane();
    int InitializeUserPaneTitle(const platform::Bundle *bundle);
    int ReInitializeUserPaneTitle();
    // Status 0 without a window; otherwise the modal run's code once the sheet is deactivated.
    int ActivateWindow();
    void DeactivateWindow(int code = 0);
    int ReleaseWindow() { return 0; }
    void SycValueFromUI();
    void setPreferDictionary(std::shared_ptr<PreferenceDictionary> dictionary,
                             std::shared_ptr<PreferenceDictionary> anyUser) override;
    [[nodiscard]] bool IsActived() const { return activated_; }
    void ChangeActivedStatus() { activated_ = true; }
    void ChangeActivedStatus(bool flag) { activated_ = flag; }
    [[nodiscard]] std::string_view GetCurrentPrinterString() override;
    [[nodiscard]] ui::Window *GetWindow() const;

  private:
    std::string titleKey_;
    ppd_file_t *sheetPPD_ = nullptr;
    bool activated_ = false;
};

} // namespace qz::controlkit
