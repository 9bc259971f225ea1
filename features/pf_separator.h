// Separator pages: the page-list field (PFSepTextEditCtrl) and its sheet (PFSeparatorWnd), the
// separator list that opens the sheet (PFListExt), and the covers' media type list
// (PFCoverTypeList), usable only while a cover or the separator list takes the bypass tray.
// A page list is 1 to 20 page numbers from 2 to 9999; it is stored as "2 5 10" and shown as
// "2,5,10".
#pragma once

#include "pf_controls.h"

#include <text_edit_ctrl.h>

#include <string>
#include <string_view>

namespace qz::features {

// The page field's records: no initial or default text, length 1 to 99, the characters " ",
// "," and digits, message "Message22c".
extern const controlkit::TextIniData kSeparatorPageIni;
extern const controlkit::TextEditFilterData kSeparatorPageFilter;

// The stored form of a page list typed on screen: spaces removed, split at ",", sorted by
// value, the values joined by one space (duplicates kept).
[[nodiscard]] std::string PageListToStored(std::string_view screen);
// The screen form of a stored page list: the values of the space-separated pieces joined by ",".
[[nodiscard]] std::string PageListToShown(std::string_view stored);

class PFSepTextEditCtrl final : public controlkit::TextEditCtrl {
  public:
    // IsPageInputValid's answers.
    static constexpr int kPageListValid = 0;
    static constexpr int kPageListMalformed = 1;
    static constexpr int kPageListTooMany = 2;

    void CreateControl(ui::Widget *control, const controlkit::TextIniData *ini,
                       const controlkit::ConstraintInfo *constraints,
                       const controlkit::AccessInfo *access, const char *preferenceUser,
                       const controlkit::TextEditFilterData *filter, const char *titleKey,
                       int maxPageCount);

    [[nodiscard]] int IsPageInputValid(std::string_view text) const;
    bool ToValidate();
    bool PreInvalidateData() override;
    bool InvalidateData() override;
    bool PreInvalidateDataOnCancel() override;
    bool InvalidateDataOnCancel() override;
    void ShowErrMsg(int kind);
    void ShowErrMsg() override { ShowErrMsg(kPageListMalformed); }

    bool SetControlValueToUI() override;
    bool SetValueFromUIToControl() override;
    bool GetValueToPreset() override;
    bool SetValueToPreference() override;
    [[nodiscard]] bool ToGetSummaryText() const;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

  private:
    [[nodiscard]] const platform::Bundle *Bundle() const;
    [[nodiscard]] PrintFeaturesPDE *Pane() const;

    const char *titleKey_ = nullptr;
    int maxPageCount_ = 20;
};

class PFSeparatorWnd final : public PFSheet {
  public:
    PFSeparatorWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane, ppd_file_t *ppd);

    [[nodiscard]] PFSepTextEditCtrl *GetPageField() const { return SepWindowPageEtxtCtrl; }

  private:
    ui::Label *SeparatorPagetSTxt = nullptr;
    ui::TextField *SepWindowPageEtxt = nullptr;
    ui::Label *SepWindowPageStatxt = nullptr;
    ui::Button *SepWndOKPushButton = nullptr;
    ui::Button *SepWndCancelPushButton = nullptr;
    ui::Button *SepWndDefaultPushButton = nullptr;
    ui::Button *SepWndHelpPushButton = nullptr;
    controlkit::BaseControl *SeparatorPagetSTxtCtrl = nullptr;
    PFSepTextEditCtrl *SepWindowPageEtxtCtrl = nullptr;
    controlkit::BaseControl *SepWindowPageStatxtCtrl = nullptr;
};

} // namespace qz::features
