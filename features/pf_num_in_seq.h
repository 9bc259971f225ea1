// Number in sequence and offset stacking: the sheets with one whole number each (tabs in one
// sequence 1 to 254, offset every 2 to 65000 pages, offset every 2 to 9999 copies), and the
// offset stacking list whose fourth and fifth choices open the offset sheets.
#pragma once

#include "pf_controls.h"

namespace qz::features {

class PFNumInSequenceWnd final : public PFSheet {
  public:
    PFNumInSequenceWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane, ppd_file_t *ppd);

  private:
    controlkit::BaseControl *NumInSequenceSTextCtrl = nullptr;
};

class PFOffsetStackingPagesWnd final : public PFSheet {
  public:
    PFOffsetStackingPagesWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane, ppd_file_t *ppd);

  private:
    controlkit::BaseControl *OffsetStackingPagesWndSEditCtrl = nullptr;
};

class PFOffsetStackingUnitsWnd final : public PFSheet {
  public:
    PFOffsetStackingUnitsWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane, ppd_file_t *ppd);

  private:
    controlkit::BaseControl *OffsetStackingUnitsWndSEditCtrl = nullptr;
};

} // namespace qz::features
