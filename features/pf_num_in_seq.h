// Number in sequence and offset stacking: the sheets with one whole number each (tabs in one
// sequence 1 to 254, offset every 2 to 65000 pages, offset every 2 to 9999 copies), and the
// offset stacking list whose fourth and fifth choices open the offset sheets.
#pragma once

#include "pf_controls.h"
#include "pf_inch_mm.h"

namespace qz::features {

// A whole number of the unit-pair family with one unit: digits only, the value within the
// field's range; the stepper beside it holds the same value and validates the field before a
// step. The typing rules, the stepper and the checks on OK are the family's.
class PFNumInSeqTextEditCtrl : public PFInchMMTextEditCtrl {
  public:
    // There is no other unit to follow.
    int Update() override { return 0; }
    // In the summary while the pane's number in sequence box is checked and the field shown.
    [[nodiscard]] virtual bool ToGetSummaryText();
    // The localized title key and the text on screen.
    int GetSummaryText(controlkit::SummaryDictionary *dictionary,
                       controlkit::SummaryOrder *order) override;

  protected:
    [[nodiscard]] std::shared_ptr<PFInchMMTextEditFormatter> MakeFormatter() override;
    [[nodiscard]] PrintFeaturesPDE *Pane() const;
    // True while the pane's offset stacking list shows the item at `position` (from 1).
    [[nodiscard]] bool OffsetStackingShows(int position) const;
};

// An offset field: in the summary while the offset stacking list shows `Position`.
template <int Position> class PFOffsetStackingTextEditCtrl : public PFNumInSeqTextEditCtrl {
  public:
    [[nodiscard]] bool ToGetSummaryText() override { return OffsetStackingShows(Position); }
};

// Offset every n pages: the list's fourth choice.
class PFOffsetStackingPagesTextEditCtrl final : public PFOffsetStackingTextEditCtrl<4> {};

// Offset every n copies: the list's fifth choice.
class PFOffsetStackingUnitsTextEditCtrl final : public PFOffsetStackingTextEditCtrl<5> {};

// The stepper of a whole-number field: a step writes "%d" into the field.
class PFNumInSeqLittleArrowControl final : public PFInchMMLittleArrowControl {};

// The typing filter of a whole-number field: the range only (the characters are the base
// filter's).
class PFNumInSeqTextEditFormatter final : public PFInchMMTextEditFormatter {
  public:
    using PFInchMMTextEditFormatter::PFInchMMTextEditFormatter;
    bool IsNumberValid(std::string_view text) override;
};

// A sheet of one whole number: its label, the field and the field's stepper.
template <class Field> class PFWholeNumberWnd final : public PFSheet {
  public:
    PFWholeNumberWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane, ppd_file_t *ppd);

    controlkit::BaseControl *labelCtrl = nullptr;
    Field *fieldCtrl = nullptr;
    PFNumInSeqLittleArrowControl *stepperCtrl = nullptr;
};

} // namespace qz::features
