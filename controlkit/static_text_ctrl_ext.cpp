/*
 * Builds a text label at run time and places it in a group box from a position record. The
 * constructor only stores the settings and works out the frame; InitializeCtrl makes the label,
 * fills in its title and hands it to the box. Until then label_ is null, so the methods that show,
 * hide, enable or fill the label check it first.
 */
#include "static_text_ctrl_ext.h"

#include "popup_control.h"

#include <ppd_options.h>
#include <ui_toolkit.h>

#include <cmath>
#include <cstring>

namespace qz::controlkit {

PPDStaticTextCtrlExt::PPDStaticTextCtrlExt(ui::Label *templateLabel, const char *keyword,
                                           const TextIniData *ini,
                                           const ConstraintInfo *constraints,
                                           const AccessInfo *access,
                                           std::string_view preferenceUser, double width,
                                           int indexInPanel, int group, ui::GroupBox *box,
                                           const ControlPositionData *position)
    : template_(templateLabel), ini_(ini), width_(width), indexInPanel_(indexInPanel), box_(box),
      position_(position) {
    CreateControl(nullptr);
    SetRecords(constraints, access, preferenceUser);
    SetControlGroup(group);
    // The keyword is limited to 254, one less than the capacity of keyword_; a null keyword
    // becomes an empty text.
    keyword_.assign(keyword != nullptr ? CutUTF8(keyword, 254) : std::string_view{});
    if (position_ != nullptr) {
        x_ = position_->value[0];
        // A higher index gives a smaller y: with values 10, 5, 100, 4 and index 1, y is 100 + (5 +
        // 25) * (4 - 1) = 190.
        y_ = std::trunc(position_->value[2] +
                        (position_->value[1] + kRowHeight) * (position_->value[3] - indexInPanel_));
    }
}

bool PPDStaticTextCtrlExt::InitializeCtrl(const platform::Bundle *, ppd_file_t *ppd) {
    if (box_ == nullptr)
        return true;
    std::unique_ptr<ui::Label> made =
        box_->toolkit().make<ui::Label>(ui::Rect{int(x_), int(y_), int(width_), int(kRowHeight)});
    if (!made)
        return true;
    if (template_ != nullptr) {
        made->setTextColor(template_->textColor());
        made->setTag(template_->tag());
    }
    std::optional<std::string> title;
    GetUITitleFromPPD(ppd, keyword_.c_str(), title);
    made->setText(title ? *title : std::string());
    made->setHidden(false);
    // The plain pointer is taken before the move, because made is empty once the box owns the
    // label.
    label_ = made.get();
    box_->addChild(std::move(made));
    SetControlPtr(label_);
    return true;
}

bool PPDStaticTextCtrlExt::SetExternalValueToUI(const void *value, std::uint32_t size) {
    if (label_ == nullptr || value == nullptr)
        return true;
    const auto *text = static_cast<const char *>(value);
    // strnlen stops at size, so a text without a closing NUL is not read past its end.
    label_->setText(std::string_view(text, strnlen(text, size)));
    return true;
}

void PPDStaticTextCtrlExt::PPDCtrlShow() {
    if (label_ != nullptr)
        label_->setHidden(false);
}

void PPDStaticTextCtrlExt::PPDCtrlHide() {
    if (label_ != nullptr)
        label_->setHidden(true);
}

void PPDStaticTextCtrlExt::ResetStatus() {
    ResetCounts();
    if (label_ != nullptr)
        label_->setEnabled(true);
}

} // namespace qz::controlkit
