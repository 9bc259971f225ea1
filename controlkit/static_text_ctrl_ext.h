// PPDStaticTextCtrlExt: the title label of a control made at run time for a PPD option. It
// creates its own label in the group box (a copy of the template label's look), shows the
// option's translated title in it and takes it as its UI control.
#pragma once

#include "base_control.h"

namespace qz::platform::ui {
class GroupBox;
class Label;
} // namespace qz::platform::ui

namespace qz::controlkit {

namespace ui = platform::ui;

class PPDStaticTextCtrlExt : public BaseControl {
  public:
    static constexpr double kRowHeight = 25;

    // Frame x = position value 0, the given width, height 25, y placed like the run-time
    // pop-up's. `templateLabel` gives the look (text colour) and the tag; it may be none.
    PPDStaticTextCtrlExt(ui::Label *templateLabel, const char *keyword, const TextIniData *ini,
                         const ConstraintInfo *constraints, const AccessInfo *access,
                         std::string_view preferenceUser, double width, int indexInPanel, int group,
                         ui::GroupBox *box, const ControlPositionData *position);

    // Shows the option's translated title in a new label added to the box; true.
    bool InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) override;
    // Shows a text (NUL-terminated or `size` bytes) in the label.
    bool SetExternalValueToUI(const void *value, std::uint32_t size) override;
    void PPDCtrlShow() override;
    void PPDCtrlHide() override;
    void ResetStatus() override;

    [[nodiscard]] ui::Label *GetTextField() const { return label_; }
    [[nodiscard]] const char *GetPPDKeyword() const { return keyword_.c_str(); }

  private:
    ui::Label *template_ = nullptr;
    ui::Label *label_ = nullptr;
    FixedText<255> keyword_;
    const TextIniData *ini_ = nullptr;
    double x_ = 0, y_ = 0, width_ = 0;
    int indexInPanel_ = 0;
    ui::GroupBox *box_ = nullptr;
    const ControlPositionData *position_ = nullptr;
};

} // namespace qz::controlkit
