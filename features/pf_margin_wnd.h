// The tab margin and booklet margin sheets: one length each, entered in millimetres or inches
// with the unit-pair controls (pf_inch_mm.h); the booklet sheet adds the auto-fit box. The
// booklet margin in millimetres is what the filter reads (twice the value, half millimetres).
#pragma once

#include "pf_controls.h"
#include "pf_inch_mm.h"

#include <check_box.h>
#include <static_text_ctrl_ext.h>

#include <memory>
#include <string>

namespace qz::features {

// A label whose text has the field's range as its argument "[1]".
class PFRangeStaticText final : public controlkit::StaticTextEditControl {
  public:
    // `range` is not copied (static text).
    PFRangeStaticText(ui::Widget *control, std::string titleKey, const char *range);
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;

  private:
    void ApplyRange(const platform::Bundle *bundle);

    std::string titleKey_;
    const char *range_;
};

// A check box of a sheet with no PPD option behind it: the booklet margin sheet's auto-fit box,
// summarised ("On"/"Off") while booklet margin is on.
class PFStaticCheckBox final : public controlkit::CheckBox {
  public:
    PFStaticCheckBox(ui::Widget *control, const controlkit::CheckBoxIniData *ini,
                     const controlkit::AccessInfo *access, PrintFeaturesPDE *pane);
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    void ResetStatus() override;
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

  private:
    // Hidden with the layout whose help key is "Type02".
    void ApplyLayout();

    PrintFeaturesPDE *pane_;
    const platform::Bundle *bundle_ = nullptr;
};

class PFTabMarginWnd final : public PFSheet {
  public:
    PFTabMarginWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane, ppd_file_t *ppd);
    ~PFTabMarginWnd() override;

    // Every showing starts from shown controls; then the stored unit hides the other one.
    int SetCurrentValueToUI() override;

    // 0: inches, 1: millimetres, -1: neither or both (the radio buttons' stored values).
    [[nodiscard]] int getTabMarginShiftValueDisplayStyle() const;

    PFTabMMTextEditCtrl *TabMarginMMTextEditCtrl = nullptr;
    PFTabInchesTextEditCtrl *TabMarginInchTextEditCtrl = nullptr;
    PFTabMMLittleArrowControl *TabMarginMMLarrowCtrl = nullptr;
    PFTabInchesLittleArrowControl *TabMarginInchLarrowCtrl = nullptr;
    PFInchMMRadioButton *TabMarginEditWndMMRadioButPtr = nullptr;
    PFInchMMRadioButton *TabMarginEditWndInchesRadioButPtr = nullptr;

  private:
    void CreatePanel(ui::InterfaceFile &nib);

    std::unique_ptr<controlkit::RadioGroup> TabMarginInchMmGroupPtr;
};

class PFBookletMarginWnd final : public PFSheet {
  public:
    PFBookletMarginWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane, ppd_file_t *ppd);
    ~PFBookletMarginWnd() override;

    int SetCurrentValueToUI() override;

    [[nodiscard]] int getBookletShiftValueDisplayStyle() const;

    PFStaticCheckBox *BookletMarginAutoFitCheckBoxCtrl = nullptr;
    PFBookletMMTextEditCtrl *BookletMarginMMTextEditCtrl = nullptr;
    PFBookletInchesTextEditCtrl *BookletMarginInchTextEditCtrl = nullptr;
    PFBookletMMLittleArrowControl *BookletMarginMMLarrowCtrl = nullptr;
    PFBookletInchesLittleArrowControl *BookletMarginInchLarrowCtrl = nullptr;
    PFInchMMRadioButton *BookletMarginEditWndMMRadioButPtr = nullptr;
    PFInchMMRadioButton *BookletMarginEditWndInchesRadioButPtr = nullptr;

  private:
    void CreatePanel(ui::InterfaceFile &nib);

    std::unique_ptr<controlkit::RadioGroup> BookletMarginInchMmGroupPtr;
};

} // namespace qz::features
