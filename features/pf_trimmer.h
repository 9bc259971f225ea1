// The trimming sheets: the trimmer sheet (one cutting size on half of the paper's long side) and
// the three-edge sheet (height on the short side, width as the cutting size, and an adjustment
// that moves the height cut between the edges). Both are unit-pair sheets (pf_inch_mm.h) whose
// ranges follow the paper: every opening finds the paper's sides from the booklet settings, the
// PPD's page size or the dialog's paper, and derives the ranges from them.
//
// The user sees and types the cutting size; every field and stepper stores the trim (base length
// minus cutting size), the adjustment its amount. The paper lengths and ranges are free functions
// here so that they can be checked on their own.
#pragma once

#include "pf_controls.h"
#include "pf_inch_mm.h"
#include "pf_trimmer_paper.h"

#include <base_button.h>
#include <radio_button.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qz::platform {
class PDEPlugInCallback;
class PageFormat;
class PrintSettings;
} // namespace qz::platform

namespace qz::features {

class PFTrimmerSheet;

// --- Members of the family
// -------------------------------------------------------------------------

// A trimmer text field: shows the cutting size, stores the trim (the adjustment its amount).
class PFTrimmerTextEdit : public PFInchMMTextEditCtrl {
  public:
    PFTrimmerTextEdit(PFTrimmerSheet *sheet, int quantity, bool mm);

    bool IsNumberValid(std::string_view text) override;
    int OnRawKeyUp(const void *text) override;
    bool SetControlValueToUI() override;
    bool SetValueFromUIToControl() override;
    bool SetDefaultValueToUI() override;
    // The refusal alert: a pending three-edge message of the field's unit, else "Message51"
    // with the field's range; the field gets the focus.
    void ShowErrMsg() override;
    // The pending message of the field's unit as text ("Message67" with the height range,
    // "Message66"), cleared; none when nothing is pending.
    [[nodiscard]] std::optional<std::string> ShowTrimmerMessage(const platform::Bundle &bundle);

    [[nodiscard]] std::int32_t StepsFromText(std::string_view text) const override;
    [[nodiscard]] std::string TextFromSteps(std::int32_t value) const override;
    [[nodiscard]] std::optional<std::int32_t>
    StepsFromOtherUnit(std::string_view text) const override;
    [[nodiscard]] const InchMMTextRule &Rule() const override;
    [[nodiscard]] bool StepperFollowsOtherUnit() const override { return false; }

    // The stored value without conversion ("%d").
    void SetCuttingSize(std::int32_t value);
    void setCancelRestoreValue();
    void restoreCtrlValue();
    void ReInitializewithIniData(const controlkit::TextIniData *ini, trimmer::UnitRange range);
    // The stored trim (or amount); none for an empty or unreadable text.
    [[nodiscard]] std::optional<std::int32_t> StoredValue() const;
    [[nodiscard]] int Quantity() const { return quantity_; }
    [[nodiscard]] bool IsMM() const { return mm_; }

  protected:
    [[nodiscard]] std::shared_ptr<PFInchMMTextEditFormatter> MakeFormatter() override;
    [[nodiscard]] std::string SummaryValue(std::string_view stored) const override;
    [[nodiscard]] std::int32_t Base() const;
    // The three-edge margin and size checks; sets the pending message of the field's unit.
    [[nodiscard]] bool ThreeEdgeChecks(std::int32_t value);

    PFTrimmerSheet *sheet_;
    int quantity_;
    bool mm_;
    std::string cancelCopy_;
};

class PFTrimmerMMTextEditFormatter final : public PFInchMMTextEditFormatter {
  public:
    using PFInchMMTextEditFormatter::PFInchMMTextEditFormatter;
};
class PFTrimmerInchTextEditFormatter final : public PFInchMMTextEditFormatter {
  public:
    using PFInchMMTextEditFormatter::PFInchMMTextEditFormatter;
};

class PFTrimmerMMTextEditCtrl final : public PFTrimmerTextEdit {
  public:
    explicit PFTrimmerMMTextEditCtrl(PFTrimmerSheet *sheet)
        : PFTrimmerTextEdit(sheet, trimmer::kCutting, true) {}
};
class PFTrimmerInchesTextEditCtrl final : public PFTrimmerTextEdit {
  public:
    explicit PFTrimmerInchesTextEditCtrl(PFTrimmerSheet *sheet)
        : PFTrimmerTextEdit(sheet, trimmer::kCutting, false) {}
};
class PFTrimmerTopLowerMMTextEditCtrl final : public PFTrimmerTextEdit {
  public:
    PFTrimmerTopLowerMMTextEditCtrl(PFTrimmerSheet *sheet, int flag);
};
class KPFTRIMMERTOPLOWERINCHESTEXTEDITCTRL final : public PFTrimmerTextEdit {
  public:
    KPFTRIMMERTOPLOWERINCHESTEXTEDITCTRL(PFTrimmerSheet *sheet, int flag);
};

// A trimmer stepper: shows the cutting size held within its range, stores the trim.
class PFTrimmerLittleArrow : public PFInchMMLittleArrowControl {
  public:
    PFTrimmerLittleArrow(PFTrimmerSheet *sheet, int quantity, bool mm);

    controlkit::DataBlock *GetValueFromUI() override;
    bool SetControlValueToUI() override;
    bool SetDefaultValueToUI() override;
    // The field, then (millimetres) the trim handed on through UpdatePresetCuttingSize.
    int DoControlUpdateConstrain() override;
    using PFInchMMLittleArrowControl::SetValueToTicket;
    bool SetValueToTicket(platform::PrintSettings *settings, bool locked) override;
    bool GetValueToPreset() override;

    void SetCuttingSize(std::int32_t value);
    void setCancelRestoreValue();
    void restoreCtrlValue();
    void ReInitializeWithIniData(const controlkit::StepperIniData *ini);
    // Millimetre steppers: the trim into the mm field and, except for the adjustment, the
    // nearest inch trim into the inch stepper and field (stored values only).
    void UpdatePresetCuttingSize(std::int32_t trim);
    [[nodiscard]] int Quantity() const { return quantity_; }

  protected:
    [[nodiscard]] std::int32_t Base() const;
    // The value the mm stepper writes: the default while inches show the inch default.
    [[nodiscard]] std::int32_t TicketValue() const;

    PFTrimmerSheet *sheet_;
    int quantity_;
    bool mm_;
    std::int32_t cancelCopy_ = 0;
};

class PFTrimmerMMLittleArrowControl final : public PFTrimmerLittleArrow {
  public:
    explicit PFTrimmerMMLittleArrowControl(PFTrimmerSheet *sheet)
        : PFTrimmerLittleArrow(sheet, trimmer::kCutting, true) {}
};
class PFTrimmerInchesLittleArrowControl final : public PFTrimmerLittleArrow {
  public:
    explicit PFTrimmerInchesLittleArrowControl(PFTrimmerSheet *sheet)
        : PFTrimmerLittleArrow(sheet, trimmer::kCutting, false) {}
};
class PFTrimmerTopLowerMMLittleArrowControl final : public PFTrimmerLittleArrow {
  public:
    PFTrimmerTopLowerMMLittleArrowControl(PFTrimmerSheet *sheet, int flag)
        : PFTrimmerLittleArrow(sheet, flag, true) {}
};
class PFTrimmerTopLowerInchesLittleArrowControl final : public PFTrimmerLittleArrow {
  public:
    PFTrimmerTopLowerInchesLittleArrowControl(PFTrimmerSheet *sheet, int flag)
        : PFTrimmerLittleArrow(sheet, flag, false) {}
};

// A label of a trimmer sheet: the range labels show their key with the quantity's current range
// as "[1]"; the title label (unit flag 2) and the unit labels their key.
class PFTrimmerRangeLabel : public controlkit::StaticTextEditControl {
  public:
    PFTrimmerRangeLabel(ui::Widget *control, std::string titleKey, PFTrimmerSheet *sheet,
                        int quantity, int unitFlag);
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    bool InitializeTitle(const platform::Bundle *bundle);

  private:
    std::string titleKey_;
    PFTrimmerSheet *sheet_;
    int quantity_;
    int unitFlag_; // 1 mm, 0 inch, 2 title
};
class PFTrimmerMMStaticTextEditControl final : public PFTrimmerRangeLabel {
  public:
    using PFTrimmerRangeLabel::PFTrimmerRangeLabel;
};
class PFTrimmerInchesStaticTextEditControl final : public PFTrimmerRangeLabel {
  public:
    using PFTrimmerRangeLabel::PFTrimmerRangeLabel;
};
class PFTrimmerTopLowerStaticTextEditControl final : public PFTrimmerRangeLabel {
  public:
    using PFTrimmerRangeLabel::PFTrimmerRangeLabel;
};

// Cancel: the sheet's cancel, then the values copied at the opening put back.
class PFTrimmerCancelButton final : public controlkit::BaseButton {
  public:
    PFTrimmerCancelButton(PFTrimmerSheet *sheet, controlkit::ControlList resetTags)
        : sheet_(sheet), resetTags_(resetTags) {}
    bool UIEventHandler() override;
    [[nodiscard]] bool LastResult() const { return lastResult_; }

  private:
    PFTrimmerSheet *sheet_;
    controlkit::ControlList resetTags_;
    bool lastResult_ = true;
};

// --- Sheets -------------------------------------------------------------------------------------

// The controls of one quantity.
struct TrimmerQuantityControls {
    PFTrimmerRangeLabel *mmLabel = nullptr;
    PFTrimmerRangeLabel *inchLabel = nullptr;
    PFTrimmerTextEdit *mmField = nullptr;
    PFTrimmerTextEdit *inchField = nullptr;
    PFTrimmerLittleArrow *mmStepper = nullptr;
    PFTrimmerLittleArrow *inchStepper = nullptr;
};

// Per-sheet copies of a quantity's records; the computed ranges are written here.
struct TrimmerQuantityRecords {
    controlkit::TextIniData m_TrimmerMMIniData, m_TrimmerInchIniData;
    trimmer::QuantityRange range;
    controlkit::StepperIniData m_TrimmerLittleArrowMMIniData, m_TrimmerLittleArrowInchIniData;
};

// What both trimmer sheets share: paper, ranges, the quantities' controls and the opening.
class PFTrimmerSheet : public PFSheet {
  public:
    PFTrimmerSheet(ui::InterfaceFile &nib, const SheetObjects &objects, PrintFeaturesPDE *pane,
                   ppd_file_t *ppd, platform::PDEPlugInCallback *host, bool threeEdge);

    // Paper, ranges, re-initialization, stored values shown, cancel copies, modal run; 0.
    int ActivateWindow() override;
    int ReInitializeUserPane();
    void GetTrimmerPaperSize();
    void UpdateTrimmerIniDate();
    void ReInitializeCtrl();
    void SetCancelRestoreValue();
    void RestoreCancelValues();
    int SetDefaultValueToUI() override;
    int SetCurrentValueToUI() override;

    void GetTrimmerLongsideLength(double &length) const { length = m_fLongsideLength; }
    [[nodiscard]] const trimmer::Bases &GetBases() const { return bases_; }
    [[nodiscard]] const trimmer::QuantityRange &RangeOf(int quantity) const;
    [[nodiscard]] const TrimmerQuantityControls *ControlsOf(int quantity) const;
    [[nodiscard]] std::int32_t MMStepperDefault(int quantity) const;
    [[nodiscard]] PFInchMMRadioButton *GetMMRadioBtn() const { return mmRadio_; }
    [[nodiscard]] PFInchMMRadioButton *GetInchRadioBtn() const { return inchRadio_; }
    [[nodiscard]] int getTrimmerShiftValueDisplayStyle() const;
    [[nodiscard]] bool IsThreeEdge() const { return threeEdge_; }

  protected:
    // The group of one quantity in the sheet's order: labels, fields, steppers.
    void AddQuantity(ui::InterfaceFile &nib, std::string_view objectPrefix,
                     std::string_view keyPrefix, int quantity, const char *fieldTitleKey);
    void AddRadioButtons(ui::InterfaceFile &nib, std::string_view prefix);
    void AddButtons(ui::InterfaceFile &nib, const SheetObjects &objects, std::string helpFile);
    [[nodiscard]] static std::size_t Slot(int quantity) { return std::size_t(quantity + 1); }

    ppd_file_t *ppd_;
    platform::PDEPlugInCallback *host_;
    platform::PrintSettings *settings_;
    bool threeEdge_;
    // Sides of the paper in points (the short side is read by the three-edge sheet only).
    double m_fLongsideLength = 0;
    double m_fShortsideLength = 0;
    trimmer::Bases bases_;
    // Indexed by quantity + 1: cutting, height, width, adjustment.
    std::array<TrimmerQuantityRecords, 4> records_{};
    std::array<TrimmerQuantityControls, 4> controls_{};
    std::unique_ptr<controlkit::RadioGroup> group_;
    PFInchMMRadioButton *mmRadio_ = nullptr;
    PFInchMMRadioButton *inchRadio_ = nullptr;
};

class PFTrimmerWnd final : public PFTrimmerSheet {
  public:
    PFTrimmerWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane, ppd_file_t *ppd,
                 platform::PDEPlugInCallback *host);
    ~PFTrimmerWnd() override;

    [[nodiscard]] std::int32_t GetMMMax() const { return RangeOf(trimmer::kCutting).mm.maximum; }
    [[nodiscard]] std::int32_t GetMMMin() const { return RangeOf(trimmer::kCutting).mm.minimum; }
    [[nodiscard]] std::int32_t GetInchesMax() const {
        return RangeOf(trimmer::kCutting).inch.maximum;
    }
    [[nodiscard]] std::int32_t GetInchesMin() const {
        return RangeOf(trimmer::kCutting).inch.minimum;
    }
    [[nodiscard]] PFTrimmerTextEdit *GetInchTextEdit() const { return TrimmerInchTextEditCtrl; }
    [[nodiscard]] PFTrimmerLittleArrow *getInchLittleArrowCtrl() const {
        return TrimmerInchLarrowCtrl;
    }
    [[nodiscard]] PFTrimmerTextEdit *getIncTextEditCtrl() const { return TrimmerInchTextEditCtrl; }

    PFTrimmerTextEdit *TrimmerMMTextEditCtrl = nullptr;
    PFTrimmerTextEdit *TrimmerInchTextEditCtrl = nullptr;
    PFTrimmerLittleArrow *TrimmerMMLarrowCtrl = nullptr;
    PFTrimmerLittleArrow *TrimmerInchLarrowCtrl = nullptr;
};

class PFTrimmerTopLowerWnd final : public PFTrimmerSheet {
  public:
    PFTrimmerTopLowerWnd(ui::InterfaceFile &nib, PrintFeaturesPDE *pane, ppd_file_t *ppd,
                         platform::PDEPlugInCallback *host);
    ~PFTrimmerTopLowerWnd() override;

    void GetTrimmerShortsideLength(double &length) const { length = m_fShortsideLength; }
    [[nodiscard]] std::int32_t GetHeightMMMax() const {
        return RangeOf(trimmer::kHeight).mm.maximum;
    }
    [[nodiscard]] std::int32_t GetHeightMMMin() const {
        return RangeOf(trimmer::kHeight).mm.minimum;
    }
    [[nodiscard]] std::int32_t GetHeightInchesMax() const {
        return RangeOf(trimmer::kHeight).inch.maximum;
    }
    [[nodiscard]] std::int32_t GetHeightInchesMin() const {
        return RangeOf(trimmer::kHeight).inch.minimum;
    }
    [[nodiscard]] std::int32_t GetWidthMMMax() const { return RangeOf(trimmer::kWidth).mm.maximum; }
    [[nodiscard]] std::int32_t GetWidthMMMin() const { return RangeOf(trimmer::kWidth).mm.minimum; }
    [[nodiscard]] std::int32_t GetWidthInchesMax() const {
        return RangeOf(trimmer::kWidth).inch.maximum;
    }
    [[nodiscard]] std::int32_t GetWidthInchesMin() const {
        return RangeOf(trimmer::kWidth).inch.minimum;
    }
    [[nodiscard]] std::int32_t GetAdjustMMMax() const {
        return RangeOf(trimmer::kAdjust).mm.maximum;
    }
    [[nodiscard]] std::int32_t GetAdjustMMMin() const {
        return RangeOf(trimmer::kAdjust).mm.minimum;
    }
    [[nodiscard]] std::int32_t GetAdjustInchesMax() const {
        return RangeOf(trimmer::kAdjust).inch.maximum;
    }
    [[nodiscard]] std::int32_t GetAdjustInchesMin() const {
        return RangeOf(trimmer::kAdjust).inch.minimum;
    }
    [[nodiscard]] PFTrimmerLittleArrow *getHeightInchLittleArrowCtrl() const {
        return ControlsOf(trimmer::kHeight)->inchStepper;
    }
    [[nodiscard]] PFTrimmerTextEdit *getHeightIncTextEditCtrl() const {
        return ControlsOf(trimmer::kHeight)->inchField;
    }
    [[nodiscard]] PFTrimmerLittleArrow *getWidthInchLittleArrowCtrl() const {
        return ControlsOf(trimmer::kWidth)->inchStepper;
    }
    [[nodiscard]] PFTrimmerTextEdit *getWidthIncTextEditCtrl() const {
        return ControlsOf(trimmer::kWidth)->inchField;
    }
    [[nodiscard]] PFTrimmerLittleArrow *getAdjustInchLittleArrowCtrl() const {
        return ControlsOf(trimmer::kAdjust)->inchStepper;
    }
    [[nodiscard]] PFTrimmerTextEdit *getAdjustIncTextEditCtrl() const {
        return ControlsOf(trimmer::kAdjust)->inchField;
    }
};

} // namespace qz::features
