/*
 * Implements text controls of a print panel: an editable field, a label that shows text, a field
 * bound to a PPD option, and a variant that creates its own field. An editable control keeps its
 * text in the widget, in a block read from the widget and in the stored control block.
 * GetValueFromUI moves text from the widget to the first block, and SetValueFromUIToControl moves
 * it on to the second, so they must run in that order. The recorded size, mostly a display length
 * and not a byte count, decides whether text counts as empty or within limits. The PPD variants
 * also pass the stored text to the host as a custom choice.
 */
#include "text_edit_ctrl.h"

#include "base_print_panel.h"
#include "text_validation.h"
#include "utilities.h"

#include <bundle.h>
#include <pde_interfaces.h>
#include <ui_toolkit.h>
#include <utf8.h>

#include <algorithm>
#include <cstring>

namespace qz::controlkit {

namespace {

// The text of an external value: up to its NUL, at most `size` bytes when a size is given.
std::string_view ExternalText(const void *value, std::uint32_t size) {
    // A size of 0 means the value ends at its NUL, though the search still stops one byte short of
    // a block. The view points into the caller's memory and must be used before that goes away.
    const char *text = static_cast<const char *>(value);
    const std::size_t limit = size == 0 ? kTextBlockSize - 1 : std::min(size, kTextBlockSize - 1);
    return std::string_view(text, strnlen(text, limit));
}

// Building a string_view from a null pointer is undefined, so optional texts from the records pass
// through here.
std::string_view OrEmpty(const char *text) {
    return text == nullptr ? std::string_view{} : std::string_view(text);
}

} // namespace

// --- TextEditCtrl ----------------------------------------------------------------------------

void TextEditCtrl::CreateControl(ui::Widget *control, const TextIniData *ini,
                                 const ConstraintInfo *constraints, const AccessInfo *access,
                                 const char *preferenceUser, const TextEditFilterData *filter) {
    // The records are kept as pointers, not copied, so ini and filter must outlive the control.
    // Either may be null, and later methods check for it.
    BaseControl::CreateControl(control);
    SetRecords(constraints, access, OrEmpty(preferenceUser));
    ini_ = ini;
    filter_ = filter;
}

// Null when the control has no text field; the methods here test for that before using the result.
ui::TextField *TextEditCtrl::Field() const {
    return ui::widget_cast<ui::TextField>(GetControlPtr());
}

// The blocks are allocated only here. ReInitializeCtrl renews the formatter alone and so keeps the
// text they hold.
bool TextEditCtrl::InitializeCtrl(const platform::Bundle *, ppd_file_t *) {
    AllocateBlocks(kTextBlockSize);
    return InitializeCtrlFormat();
}

bool TextEditCtrl::InitializeCtrlFormat() {
    // The formatter takes its rule from the filter and its maximum length from ini, so it is
    // installed only when both exist. Without them the control is still considered initialised.
    if (filter_ != nullptr && ini_ != nullptr) {
        if (ui::TextField *field = Field())
            field->setEditFilter(std::make_shared<TextEditFormatter>(filter_, ini_->maxLength));
    }
    return true;
}

bool TextEditCtrl::ReInitializeCtrl(const platform::Bundle *, ppd_file_t *) {
    return InitializeCtrlFormat();
}

// Reads the field into the UI block and into uiText_, the NUL-terminated copy that validation
// uses, and records the display length. That length can differ from the bytes: a fullwidth "A"
// takes 3 bytes but counts 2. With no field or no block, everything stays as it was.
DataBlock *TextEditCtrl::GetValueFromUI() {
    ui::TextField *field = Field();
    DataBlock *ui = GetValueFromUIDataBlk();
    if (field == nullptr || ui == nullptr)
        return ui;
    const std::string_view text = field->text();
    // The member function needs a terminated string, and a view does not promise one, hence the
    // temporary copy.
    const int length = GetStringLength(std::string(text).c_str());
    ui->setText(text);
    // Leaves a byte for the terminator, so uiText_ must hold at least kTextBlockSize bytes.
    const std::size_t copied = std::min<std::size_t>(text.size(), kTextBlockSize - 1);
    std::memcpy(uiText_, ui->data(), copied);
    uiText_[copied] = '\0';
    setDataBlkSize(std::uint32_t(length));
    return ui;
}

// Copies from the UI block and does not read the widget, so GetValueFromUI must have run since the
// last edit. A recorded size of 0 leaves the stored block empty whatever the UI block holds.
bool TextEditCtrl::SetValueFromUIToControl() {
    DataBlock *data = GetControlBlkPtr();
    DataBlock *ui = GetValueFromUIDataBlk();
    if (data == nullptr)
        return false;
    data->clear();
    if (GetDataBlkSize() != 0 && ui != nullptr)
        data->setText(ui->text());
    return true;
}

void TextEditCtrl::ShowText(std::string_view text) {
    if (ui::TextField *field = Field())
        field->setText(text);
}

// Shows nothing without an access record. KPPDTEXTEDITCTRL overrides this to drop that condition.
bool TextEditCtrl::SetControlValueToUI() {
    return GetAccessInfo() != nullptr && ShowStoredText();
}

bool TextEditCtrl::ShowStoredText() {
    DataBlock *data = GetControlBlkPtr();
    if (data == nullptr)
        return false;
    const std::string_view text = data->text();
    // Checked before anything changes, so invalid text leaves both the field and the recorded size
    // as they were.
    if (!utf8::isValid(text))
        return false;
    const int length = controlkit::GetStringLength(text);
    setDataBlkSize(std::uint32_t(length));
    ShowText(length == 0 ? std::string_view{} : text);
    return true;
}

// Changes the widget only. The blocks and the recorded size follow at the next GetValueFromUI.
bool TextEditCtrl::SetExternalValueToUI(const void *value, std::uint32_t size) {
    if (value == nullptr || Field() == nullptr || GetAccessInfo() == nullptr)
        return false;
    ShowText(ExternalText(value, size));
    return true;
}

// Falls back to an empty text when there is no ini record, and reports success even if no block
// has been allocated.
bool TextEditCtrl::SetControlValueToDefault() {
    DataBlock *data = GetControlBlkPtr();
    const std::string_view text = OrEmpty(ini_ ? ini_->defaultText : nullptr);
    if (data != nullptr)
        data->setText(text);
    setDataBlkSize(std::uint32_t(std::min<std::size_t>(text.size(), kTextBlockSize - 1)));
    return true;
}

// Returns the record's own text, not a copy. The matching size leaves out the terminator and is 0
// when the text is null.
const void *TextEditCtrl::GetDefaultDataBlk() {
    return ini_ ? ini_->defaultText : nullptr;
}
std::uint32_t TextEditCtrl::GetDefaultDataSize() {
    return std::uint32_t(OrEmpty(ini_ ? ini_->defaultText : nullptr).size());
}
const void *TextEditCtrl::GetIniDataBlk() {
    return ini_ ? ini_->initialText : nullptr;
}
std::uint32_t TextEditCtrl::GetIniDataSize() {
    return std::uint32_t(OrEmpty(ini_ ? ini_->initialText : nullptr).size());
}

bool TextEditCtrl::ConvertToTickectData(TextBuffer &out) {
    const DataBlock *data = GetControlBlkPtr();
    if (data == nullptr)
        return false;
    out.assign(data->text());
    return true;
}

// Unlike the ticket conversion, this also brings the recorded size in line with the stored text.
bool TextEditCtrl::ConvertToPreferenceString(TextBuffer &out) {
    const DataBlock *data = GetControlBlkPtr();
    if (data == nullptr)
        return false;
    setDataBlkSize(std::uint32_t(controlkit::GetStringLength(data->text())));
    out.assign(data->text());
    return true;
}

bool TextEditCtrl::ConvertFromPreferenceString(std::string_view text) {
    DataBlock *data = GetControlBlkPtr();
    if (data == nullptr)
        return false;
    data->setText(text);
    // Measures the text as the block holds it, not the argument, so the size describes what was
    // really stored.
    setDataBlkSize(std::uint32_t(controlkit::GetStringLength(data->text())));
    return true;
}

// This member hides the namespace function of the same name, which is why other methods write
// controlkit:: before the call. It adds the null check.
int TextEditCtrl::GetStringLength(const char *text) {
    return text == nullptr ? 0 : controlkit::GetStringLength(text);
}

// Works on the size and uiText_ left by the last GetValueFromUI. Both limits are inclusive and in
// display units: with a maximum of 4, two fullwidth letters pass and three, counting 6, fail. It
// dereferences ini_, so callers check that first.
bool TextEditCtrl::UITextPasses() const {
    const std::uint32_t size = GetDataBlkSize();
    if (size < ini_->minLength || size > ini_->maxLength)
        return false;
    return validateInput(uiText_, filter_);
}

// True means the text is acceptable, despite the name. Empty text passes even when minLength is
// above 0. A refusal shows the alert, which InvalidateDataAndReturnError leaves out so that it can
// be used silently.
bool TextEditCtrl::InvalidateData() {
    if (ini_ == nullptr || GetDataBlkSize() == 0)
        return true;
    if (UITextPasses())
        return true;
    ShowErrMsg();
    return false;
}

bool TextEditCtrl::InvalidateDataAndReturnError() {
    if (ini_ == nullptr || GetDataBlkSize() == 0)
        return true;
    return UITextPasses();
}

void TextEditCtrl::ShowErrMsg() {
    if (filter_ == nullptr || filter_->messageKey == nullptr)
        return;
    // The bundle comes from BasePrintPanel, so a parent of another type ends here without a
    // message.
    auto *panel = dynamic_cast<BasePrintPanel *>(GetParentPanel());
    const platform::Bundle *bundle = panel ? panel->GetPDEBundleRef() : nullptr;
    ui::Widget *field = GetControlPtr();
    if (bundle == nullptr || field == nullptr)
        return;
    ui::Alert alert;
    alert.informativeText = bundle->localizedString(filter_->messageKey);
    alert.buttons.push_back(bundle->localizedString("Alert OK Btn"));
    (void)field->toolkit().runAlert(alert);
    // Comes after the alert has run, to put the user back in the field that needs correcting.
    field->setFocus();
}

// Empties the field, the UI block, uiText_ and the size together, so that a later check sees no
// old text. The stored control block keeps its value.
bool TextEditCtrl::CorrectCtrlUI() {
    ShowText({});
    if (DataBlock *ui = GetValueFromUIDataBlk())
        ui->clear();
    uiText_[0] = '\0';
    setDataBlkSize(0);
    return true;
}

// --- StaticTextEditControl -------------------------------------------------------------------

void StaticTextEditControl::CreateControl(ui::Widget *control, const TextIniData *ini,
                                          const ConstraintInfo *constraints,
                                          const AccessInfo *access, const char *preferenceUser,
                                          const TextEditFilterData *filter,
                                          const char *summaryTextKey) {
    BaseControl::CreateControl(control);
    SetRecords(constraints, access, OrEmpty(preferenceUser));
    ini_ = ini;
    filter_ = filter;
    // A null key leaves summaryTextKey_ unset on a new control, and InitializeTitle then returns
    // false.
    if (summaryTextKey != nullptr)
        summaryTextKey_ = summaryTextKey;
}

ui::Label *StaticTextEditControl::LabelUI() const {
    return ui::widget_cast<ui::Label>(GetControlPtr());
}

// The result tells only whether a title key was given; what the base method returns is not used.
bool StaticTextEditControl::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    BaseControl::InitializeCtrl(bundle, ppd);
    return InitializeTitle(bundle);
}

bool StaticTextEditControl::ReInitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    BaseControl::ReInitializeCtrl(bundle, ppd);
    return InitializeTitle(bundle);
}

bool StaticTextEditControl::InitializeTitle(const platform::Bundle *bundle) {
    if (!summaryTextKey_)
        return false;
    // A control that is not a label is skipped, yet the title still counts as initialised.
    if (ui::Label *label = LabelUI())
        label->setText(LocalizedString(bundle, *summaryTextKey_));
    return true;
}

// Reads the disable count, so Enable, Disable and ResetStatus call it after the base method has
// updated that count. The grey colour stays as long as the count is above 0.
void StaticTextEditControl::ApplyColor() {
    if (ui::Label *label = LabelUI())
        label->setTextColor(GetDisableCount() > 0 ? ui::TextColor::LightGray
                                                  : ui::TextColor::ControlText);
}

void StaticTextEditControl::Enable() {
    BaseControl::Enable();
    ApplyColor();
}

void StaticTextEditControl::Disable() {
    BaseControl::Disable();
    ApplyColor();
}

void StaticTextEditControl::ResetStatus() {
    BaseControl::ResetStatus();
    ApplyColor();
}

// Returns true even when there is no label or no value, so the result does not tell that text was
// shown.
bool StaticTextEditControl::SetExternalValueToUI(const void *value, std::uint32_t size) {
    if (ui::Label *label = LabelUI(); label != nullptr && value != nullptr)
        label->setText(ExternalText(value, size));
    return true;
}

// --- KPPDTEXTEDITCTRL ------------------------------------------------------------------------

void KPPDTEXTEDITCTRL::CreateControl(ui::Widget *control, const char *keyword,
                                     const TextIniData *ini, const ConstraintInfo *constraints,
                                     const AccessInfo *access, const char *preferenceUser,
                                     const TextEditFilterData *filter) {
    TextEditCtrl::CreateControl(control, ini, constraints, access, preferenceUser, filter);
    // Only the pointer is kept, so the keyword must live as long as the control uses it.
    keyword_ = keyword;
    // Clears what an earlier PPD left, so a control set up again starts from the ini default until
    // FillFromPPD finds the option.
    ppdDefault_ = false;
    defaultText_.clear();
    choices_.clear();
    lastCustom_.clear();
}

// Loads the choices and, if the PPD has the keyword, its option list and default. From then on
// ppdDefault_ makes that default replace the ini one. A keyword missing from the PPD is no
// failure; false means there was no PPD, table or keyword to work with.
bool KPPDTEXTEDITCTRL::FillFromPPD(ppd_file_t *ppd, bool showDefault) {
    PanelInterface *panel = GetParentPanel();
    const ConstraintTable *table = panel ? panel->Getxppd() : nullptr;
    if (ppd == nullptr || table == nullptr || keyword_ == nullptr)
        return false;
    // Emptied first so that entries from a previous PPD do not stay in the list.
    choices_.clear();
    (void)InitializeValueFromPPD(ppd, table, &choices_, keyword_);
    if (ppd_option_t *option = ppdFindOption(ppd, keyword_)) {
        setPPDOptions(option);
        auto list = std::make_unique<std::vector<PDEChoice>>();
        for (int i = 0; i < option->num_choices; ++i)
            list->push_back(PDEChoice::choiceWithChoice(&option->choices[i]));
        setPPDChoices(std::move(list));
        defaultText_.assign(std::string_view(option->defchoice).substr(0, 254));
        ppdDefault_ = true;
        if (showDefault)
            ShowText(defaultText_.view());
    }
    return true;
}

// The result of the PPD step is dropped on purpose: without a PPD the control still gets its
// blocks and works with the ini default.
bool KPPDTEXTEDITCTRL::InitializeCtrl(const platform::Bundle *, ppd_file_t *ppd) {
    (void)FillFromPPD(ppd, false);
    AllocateBlocks(kTextBlockSize);
    return true;
}

bool KPPDTEXTEDITCTRL::ToValidate() {
    // Reading the field comes first because it also refreshes the size and uiText_ that
    // InvalidateData uses next. It happens even for a hidden or disabled control.
    const DataBlock *ui = GetValueFromUI();
    return GetHideCount() == 0 && GetDisableCount() == 0 && ui != nullptr;
}

bool KPPDTEXTEDITCTRL::InvalidateData() {
    // ToValidate must run before the size is looked at, otherwise the check would judge the
    // previous text. A hidden or disabled control passes.
    if (ini_ == nullptr || !ToValidate())
        return true;
    // Empty text is refused here, whereas the base class accepts it.
    if (GetDataBlkSize() == 0)
        return false;
    return UITextPasses();
}

bool KPPDTEXTEDITCTRL::SetControlValueToUI() {
    return ShowStoredText();
}

bool KPPDTEXTEDITCTRL::SetExternalValueToUI(const void *value, std::uint32_t size) {
    if (value == nullptr || Field() == nullptr)
        return false;
    ShowText(ExternalText(value, size));
    return true;
}

DataBlock *KPPDTEXTEDITCTRL::GetValueFromUI() {
    return TextEditCtrl::GetValueFromUI();
}

// Stores the text first, since RestorePPD reads the stored block. The result covers only the copy;
// a refusal by the host is not reported.
bool KPPDTEXTEDITCTRL::SetValueFromUIToControl() {
    const bool copied = TextEditCtrl::SetValueFromUIToControl();
    PanelInterface *panel = GetParentPanel();
    (void)RestorePPD(panel ? panel->GetCurrentPPD() : nullptr);
    return copied;
}

bool KPPDTEXTEDITCTRL::RestorePPD(ppd_file_t *ppd) {
    if (ppd == nullptr || keyword_ == nullptr)
        return false;
    const DataBlock *data = GetControlBlkPtr();
    // With no text there is nothing to mark, so the option keeps its current choice and the call
    // succeeds.
    if (data == nullptr || data->text().empty())
        return true;
    return PPDMarkOptionByIndex(ppd, data->text());
}

// Takes the text itself, not an index: "12.5" is offered to the host as "Custom.12.5". With no PPD
// or no choices loaded it succeeds without asking the host.
bool KPPDTEXTEDITCTRL::PPDMarkOptionByIndex(ppd_file_t *ppd, std::string_view text) {
    if (ppd == nullptr || choices_.empty())
        return true;
    PanelInterface *panel = GetParentPanel();
    platform::PDEPlugInCallback *host = panel ? panel->GetCurrentPDECallbackObj() : nullptr;
    if (host == nullptr || keyword_ == nullptr)
        return false;
    const std::string choice = "Custom." + std::string(text);
    if (!host->willChangePPDOptionKeyValue(keyword_, choice))
        return false;
    // Remembered only once the host has agreed, so GetValueToPreset never returns a refused text.
    lastCustom_.assign(text);
    return true;
}

// Puts the last accepted custom text back into the stored block. A text that does not fit is
// refused, not cut, since a shortened value would differ from the one the host accepted.
bool KPPDTEXTEDITCTRL::GetValueToPreset() {
    DataBlock *data = GetControlBlkPtr();
    if (lastCustom_.empty() || lastCustom_.size() >= kTextBlockSize || data == nullptr)
        return false;
    data->setText(lastCustom_);
    setDataBlkSize(std::uint32_t(controlkit::GetStringLength(lastCustom_)));
    return true;
}

// Uses the same ppdDefault_ test as GetDefaultDataSize; the two must stay in step, or the size
// would belong to the other text.
const void *KPPDTEXTEDITCTRL::GetDefaultDataBlk() {
    return ppdDefault_ ? defaultText_.c_str() : TextEditCtrl::GetDefaultDataBlk();
}

std::uint32_t KPPDTEXTEDITCTRL::GetDefaultDataSize() {
    return ppdDefault_ ? std::uint32_t(defaultText_.size()) : TextEditCtrl::GetDefaultDataSize();
}

bool KPPDTEXTEDITCTRL::SetControlValueToDefault() {
    DataBlock *data = GetControlBlkPtr();
    const std::string_view text =
        ppdDefault_ ? defaultText_.view() : OrEmpty(ini_ ? ini_->defaultText : nullptr);
    if (data != nullptr)
        data->setText(text);
    setDataBlkSize(std::uint32_t(text.size()));
    return true;
}

// A hidden control reports success without writing, so its stored preference is left alone.
bool KPPDTEXTEDITCTRL::SetValueToPreference() {
    if (GetHideCount() != 0)
        return true;
    return TextEditCtrl::SetValueToPreference();
}

// --- KPPDTEXTEDITCONTROLEXT ------------------------------------------------------------------

namespace {
constexpr double kFieldHeight = 25;
}

void KPPDTEXTEDITCONTROLEXT::CreateControl(
    ui::Widget *control, const char *keyword, const TextIniData *ini,
    const ConstraintInfo *constraints, const AccessInfo *access, const char *preferenceUser,
    const TextEditFilterData *filter, double totalWidth, double titleWidth, BaseControl *title,
    int index, int group, ui::View *box, const ControlPositionData *position, int uiTag) {
    KPPDTEXTEDITCTRL::CreateControl(control, keyword, ini, constraints, access, preferenceUser,
                                    filter);
    uiTag_ = uiTag;
    // Copies the keyword, at most 254 bytes, and points keyword_ at the copy, so the caller's
    // string may go away. This must follow the base CreateControl, which sets keyword_ to the
    // caller's pointer.
    keywordCopy_.assign(std::string_view(OrEmpty(keyword)).substr(0, 254));
    keyword_ = keywordCopy_.c_str();
    index_ = index;
    SetControlGroup(group);
    position_ = position;
    title_ = title;
    box_ = box;
    // The field starts where the title ends, plus an optional offset, and takes the width the
    // title leaves.
    frame_.x = titleWidth + (position ? position->value[0] : 0);
    frame_.width = totalWidth - titleWidth;
    frame_.height = kFieldHeight;
}

bool KPPDTEXTEDITCONTROLEXT::InitializeCtrl(const platform::Bundle *, ppd_file_t *ppd) {
    // Places the field by its row. With a base of 10, a gap of 5 and a last index of 3, each row
    // takes 5 + 25 = 30, so index 3 is at 10 and index 1 at 70. Without position data, y is left
    // as it is.
    if (position_ != nullptr)
        frame_.y = position_->value[2] +
                   (position_->value[1] + frame_.height) * (position_->value[3] - index_);
    PanelInterface *panel = GetParentPanel();
    if (ppd == nullptr || panel == nullptr || panel->Getxppd() == nullptr || box_ == nullptr)
        return false;
    const ui::Rect rect{int(frame_.x), int(frame_.y), int(frame_.width), int(frame_.height)};
    std::unique_ptr<ui::TextField> field = box_->toolkit().make<ui::TextField>(rect);
    if (!field)
        return false;
    field->setTag(uiTag_);
    // The box takes ownership and the control keeps only a plain pointer. This has to happen
    // before the next steps, because showing the default and installing the formatter both look
    // the field up through it.
    SetControlPtr(&box_->addChild(std::move(field)));
    (void)FillFromPPD(ppd, true);
    AllocateBlocks(kTextBlockSize);
    return InitializeCtrlFormat();
}

int KPPDTEXTEDITCONTROLEXT::UpdateConflictsPanelControlFromPPD(ppd_file_t *ppd) {
    PanelInterface *panel = GetParentPanel();
    const ConstraintTable *table = panel ? panel->Getxppd() : nullptr;
    if (ppd == nullptr || table == nullptr || keyword_ == nullptr)
        return 0;
    choices_.clear();
    (void)InitializeValueFromPPD(ppd, table, &choices_, keyword_);
    ui::Widget *field = GetControlPtr();
    // The fourth value of an entry tells whether it conflicts; shorter entries are skipped. Each
    // entry sets the state anew, so the last one decides. This acts on the widget directly and
    // leaves the disable count alone.
    for (const ChoiceEntry &entry : choices_)
        if (field != nullptr && entry.size() > 3)
            field->setEnabled(entry[3] != kConflictTrue);
    return 0;
}

bool KPPDTEXTEDITCONTROLEXT::SetControlValueToDefault() {
    DataBlock *data = GetControlBlkPtr();
    const std::string_view text =
        ppdDefault_ ? defaultText_.view() : OrEmpty(ini_ ? ini_->defaultText : nullptr);
    // The text is cut to leave one byte of the block for the terminator.
    if (data != nullptr)
        data->setText(text.substr(0, kTextBlockSize - 1));
    return true;
}

void KPPDTEXTEDITCONTROLEXT::ResetStatus() {
    // Noted before the base reset and applied again afterwards, so that a field hidden until now
    // stays hidden.
    const bool hidden = GetControlPtr() != nullptr && GetControlPtr()->isHidden();
    BaseControl::ResetStatus();
    if (hidden)
        GetControlPtr()->setHidden(true);
}

} // namespace qz::controlkit
