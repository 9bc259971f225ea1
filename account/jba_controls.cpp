/*
 * Ties the accounting pane's lists, label and buttons to the framework's controls and keeps them
 * in step with the printer, the user's rights and each other. The information setting and the
 * PPD's prompt value together give a case number, which the case list shows. That case locks or
 * frees the mode list and the details button, and the account mode decides which details sheet is
 * opened and has its fields limited. The controls reach one another through the JBAPDE pane they
 * hold by reference, so the pane has to outlive them.
 */
#include "jba_controls.h"

#include "jba_pde.h"

#include <bundle.h>
#include <ppd_attr.h>
#include <preferences.h>
#include <ui_toolkit.h>
#include <utilities.h>

#include <array>
#include <charconv>

namespace qz::account {

namespace {

constexpr const char *kModeItems[] = {"Job Authentication Type User Mode",
                                      "Job Authentication Type Administration Mode"};
constexpr const char *kInfoItems[] = {"User ID Fixed Text", "Billing ID Fixed Text",
                                      "Switch Enabled Text"};
constexpr const char *kCaseItems[] = {"Case_1", "Case_2", "Case_3", "Case_4", "Case_5",
                                      "Case_6", "Case_7", "Case_8", "Case_9"};

const controlkit::PopupIniData kModeIni{0, 2, -1, kModeItems};
const controlkit::PopupIniData kInfoIni{0, 1, -1, kInfoItems};
const controlkit::PopupIniData kCaseIni{0, 1, -1, kCaseItems};

const controlkit::AccessInfo kModeAccess{
    controlkit::kValueTypeNumber, controlkit::kValueTypeNumber,
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAManageTypeListTicketKey",
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAManageTypeListReference"};
const controlkit::AccessInfo kInfoAccess{
    controlkit::kValueTypeNumber, controlkit::kValueTypeNumber,
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAInfoListTicketKey",
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAInfoListReference"};
const controlkit::AccessInfo kCaseAccess{
    controlkit::kValueTypeNumber, controlkit::kValueTypeNumber,
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAInfoSetListTicketKey", nullptr};

// Every information setting refreshes the case list.
constexpr controlkit::ControlID kCaseListOnly[] = {kJBAInfoSetListCtrlTag};
// One entry for each row of kInfoItems; the two have to grow together.
constexpr controlkit::ControlList kInfoUpdates[] = {kCaseListOnly, kCaseListOnly, kCaseListOnly};
const controlkit::ConstraintInfo kInfoConstraints{{}, {}, kInfoUpdates, {}};

const controlkit::TextIniData kInfoLabelIni{};

// Rows: the QZSelectID default's position; columns: the information setting 1 to 3.
constexpr int kCaseTable[4][3] = {{5, 9, 1}, {6, 9, 2}, {7, 9, 3}, {8, 9, 4}};

constexpr std::string_view kHelpViewerTitleKey = "Help Viewer Title for Job Accounting";

// A remembered list value; anything but a decimal item number (1 to `count`) gives `fallback`.
std::int32_t RememberedItem(std::string_view text, std::size_t count, std::int32_t fallback) {
    std::int32_t value = 0;
    // from_chars skips no leading space and reports overflow as an error, and the end test refuses
    // trailing text. With a count of 9, "3" gives 3, while "3x", " 3", "0" and "10" give
    // `fallback`.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 ||
        std::size_t(value) > count)
        return fallback;
    return value;
}

bool SetRememberedItem(controlkit::BaseControl &control, std::string_view text, std::size_t count,
                       std::uint32_t fallback) {
    // False means there was no block to store into. Unusable text is not a failure: the default is
    // stored and the result is true.
    controlkit::DataBlock *block = control.GetControlBlkPtr();
    if (block == nullptr)
        return false;
    block->setNumber(RememberedItem(text, count, std::int32_t(fallback)));
    return true;
}

} // namespace

// Settings count from 1 and prompt values from 0. Prompt value 2 with setting 3 reads row 2,
// column 2 and gives case 3; setting 2 gives case 9 in every row. Arguments out of range give case
// 1.
int InfoSetCase(int promptValue, int infoSetting) {
    if (promptValue < 0 || promptValue > 3 || infoSetting < 1 || infoSetting > 3)
        return 1;
    return kCaseTable[promptValue][infoSetting - 1];
}

bool IsLionOrLater() {
    std::int32_t version = 0;
    // A failed version query counts as an earlier system.
    return controlkit::Gestalt_ALT(controlkit::kGestaltSystemVersion, &version) == 0 &&
           version >= 0x1070;
}

// --- JBAListCtrl -----------------------------------------------------------------------------

JBAListCtrl::JBAListCtrl(ui::Widget *control, JBAPDE &pane)
    : PopupControl(control, &kModeIni, nullptr, &kModeAccess, platform::kPreferencesAnyUser),
      pane_(pane) {}

bool JBAListCtrl::UIEventHandler() {
    // The base handler runs only when the shown value differs from the stored one. The selected
    // index is recorded first, because GetSummaryText and InitializeConstrains work from it and
    // not from the pop-up.
    if (ShownValue() != UINumber()) {
        whichPreferenceKey_ = PopUp() ? PopUp()->selectedIndex() : -1;
        (void)PopupControl::UIEventHandler();
    }
    // Stands outside the comparison above, so a standard user's list is disabled even when the
    // event changed nothing.
    if (!controlkit::IsUserAdmin())
        Disable();
    return true;
}

bool JBAListCtrl::SimulationUIEventHandler() {
    whichPreferenceKey_ = PopUp() ? PopUp()->selectedIndex() : -1;
    (void)PopupControl::SimulationUIEventHandler();
    // From Lion on the list is disabled for administrators as well. JBAInfoSetListCtrl::Update
    // tests the same two conditions before it enables the list again, so a change here has to be
    // made there too.
    if (!controlkit::IsUserAdmin() || IsLionOrLater())
        Disable();
    return true;
}

bool JBAListCtrl::ConvertFromPreferenceString(std::string_view text) {
    return SetRememberedItem(*this, text, std::size(kModeItems), kModeIni.defaultValue);
}

void JBAListCtrl::InitializeConstrains() {
    // Index 0 is the mode that uses the administration sheet, the same pairing as in
    // JBADetailSettingBut. Its restriction applies to standard users only.
    if (whichPreferenceKey_ != 0 || controlkit::IsUserAdmin())
        return;
    if (JBADetailsSheet *sheet = pane_.getjbaInfoAdminWnd())
        sheet->DisableForStandardUser();
}

int JBAListCtrl::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                controlkit::SummaryOrder *order) {
    // The index is -1 when there was no pop-up to read. The range check keeps such a value away
    // from kModeItems, and the summary then gets no line.
    if (dictionary == nullptr || order == nullptr || whichPreferenceKey_ < 0 ||
        std::size_t(whichPreferenceKey_) >= std::size(kModeItems))
        return 0;
    const std::string title = LocalizedString(pane_.PaneBundle(), "JBA Account Mode");
    (*dictionary)[title] = LocalizedString(pane_.PaneBundle(), kModeItems[whichPreferenceKey_]);
    // The localized title is also the dictionary key, so the order list has to receive exactly the
    // same string.
    order->push_back(title);
    return 0;
}

// --- JBAInfoListCtrl -------------------------------------------------------------------------

JBAInfoListCtrl::JBAInfoListCtrl(ui::Widget *control, JBAPDE &pane)
    : PopupControl(control, &kInfoIni, &kInfoConstraints, &kInfoAccess,
                   platform::kPreferencesCurrentUser),
      pane_(pane) {}

int JBAInfoListCtrl::DoSelfUpdate() {
    // The hide count test lets the update run repeatedly while the list is hidden only once.
    if (!pane_.checkIsCostomizeUserPromptExist() && GetHideCount() < 1)
        Hide();
    return 0;
}

bool JBAInfoListCtrl::ConvertToTickectData(TextBuffer &out) {
    // The list is hidden in this case, so whatever choice it still holds is passed over and "0"
    // goes into the ticket.
    if (!pane_.checkIsCostomizeUserPromptExist()) {
        out.assign("0");
        return true;
    }
    return PopupControl::ConvertToTickectData(out);
}

bool JBAInfoListCtrl::ConvertFromPreferenceString(std::string_view text) {
    return SetRememberedItem(*this, text, std::size(kInfoItems), kInfoIni.defaultValue);
}

int JBAInfoListCtrl::GetSummaryText(controlkit::SummaryDictionary *dictionary,
                                    controlkit::SummaryOrder *order) {
    // This number is a zero-based index into kInfoItems, whereas InfoSetCase counts the same
    // settings from 1.
    const int index = GetCurrentControlArrayNumber();
    if (!pane_.checkIsCostomizeUserPromptExist() || dictionary == nullptr || order == nullptr ||
        index < 0 || std::size_t(index) >= std::size(kInfoItems))
        return 0;
    const std::string title = LocalizedString(pane_.PaneBundle(), "JBA Account Info Setting");
    (*dictionary)[title] = LocalizedString(pane_.PaneBundle(), kInfoItems[index]);
    order->push_back(title);
    return 0;
}

// --- JBAInfoSettingStaticTextCtrl ------------------------------------------------------------

JBAInfoSettingStaticTextCtrl::JBAInfoSettingStaticTextCtrl(ui::Widget *control, JBAPDE &pane)
    : pane_(pane) {
    CreateControl(control, &kInfoLabelIni, nullptr, nullptr, nullptr, nullptr,
                  "JBA Account Info Setting Text");
}

int JBAInfoSettingStaticTextCtrl::DoSelfUpdate() {
    // Uses the same condition as the list it labels, so that both disappear together.
    if (!pane_.checkIsCostomizeUserPromptExist() && GetHideCount() < 1)
        Hide();
    return 0;
}

// --- JBAInfoSetListCtrl ----------------------------------------------------------------------

JBAInfoSetListCtrl::JBAInfoSetListCtrl(ui::Widget *control, JBAPDE &pane)
    : PopupControl(control, &kCaseIni, nullptr, &kCaseAccess, platform::kPreferencesCurrentUser),
      pane_(pane) {}

int JBAInfoSetListCtrl::Update() {
    if (!pane_.checkIsCostomizeUserPromptExist())
        return 0;
    const JBAInfoListCtrl *info = pane_.getjbaInfoListCtrlPtr();
    // Index 0 becomes setting 1. Without an information list the setting is 0, which InfoSetCase
    // answers with case 1.
    const int setting =
        info ? const_cast<JBAInfoListCtrl *>(info)->GetCurrentControlArrayNumber() + 1 : 0;
    const int infoCase = InfoSetCase(pane_.getCostomizeUserPromptValue(), setting);
    // Cases start at 1 and pop-up rows at 0: prompt value 0 with setting 1 gives case 5 and
    // selects row 4.
    if (ui::PopUpButton *popup = PopUp())
        popup->selectItem(infoCase - 1);

    // Counted enabling: the lock is taken once on entering the case and released once on
    // leaving it, so repeated updates never unbalance the counts.
    controlkit::BaseControl *mode = pane_.getjbaMngTypeLboxCtrl();
    controlkit::BaseControl *details = pane_.getjbaInfoWndPushCtrlPtr();
    if (infoCase == kNoDetailsCase && !lockApplied_) {
        if (mode)
            mode->Disable();
        if (details)
            details->Disable();
        lockApplied_ = true;
    } else if (infoCase != kNoDetailsCase && lockApplied_) {
        if (details)
            details->Enable();
        // The mode list is enabled again only for a user who may change it. For standard users,
        // and from Lion on, its own handler has disabled it, and an extra Enable here would count
        // against that.
        if (mode && controlkit::IsUserAdmin() && !IsLionOrLater())
            mode->Enable();
        lockApplied_ = false;
    }
    // Runs on every update, whether or not the lock moved, because the sheet's fields depend on
    // the case and not just on the lock.
    InitializeConstrains();
    return 0;
}

void JBAInfoSetListCtrl::InitializeConstrains() {
    if (!pane_.checkIsCostomizeUserPromptExist())
        return;
    // Mode 0 takes the administration sheet and mode 1 the user sheet; with another mode no sheet
    // is touched.
    const int mode = pane_.getAccountMode();
    JBADetailsSheet *sheet = mode == 0   ? pane_.getjbaInfoAdminWnd()
                             : mode == 1 ? pane_.getjbaInfoWnd()
                                         : nullptr;
    if (sheet != nullptr)
        sheet->DisableFieldsNotOffered(pane_.getInfoSetMode());
}

bool JBAInfoSetListCtrl::ConvertToTickectData(TextBuffer &out) {
    if (!pane_.checkIsCostomizeUserPromptExist()) {
        out.assign("0");
        return true;
    }
    return PopupControl::ConvertToTickectData(out);
}

// --- Buttons ---------------------------------------------------------------------------------

JBADetailSettingBut::JBADetailSettingBut(ui::Widget *control, JBAPDE &pane) : pane_(pane) {
    CreateControl(control, "Detailed User Settings Btn");
}

bool JBADetailSettingBut::UIEventHandler() {
    // The mode is read at the click, so the sheet matches the current choice. With a mode other
    // than 0 or 1 nothing opens, and the result is still true.
    const int mode = pane_.getAccountMode();
    JBADetailsSheet *sheet = mode == 0   ? pane_.getjbaInfoAdminWnd()
                             : mode == 1 ? pane_.getjbaInfoWnd()
                                         : nullptr;
    if (sheet != nullptr)
        (void)sheet->OpenSheet();
    return true;
}

// The key is kept as a pointer and not copied, so its text has to live as long as the button, as a
// string literal does.
JBAWndHelpButton::JBAWndHelpButton(ui::Widget *control, const char *fileKey) : fileKey_(fileKey) {
    CreateControl(control);
}

std::string JBAWndHelpButton::HelpPageName(std::string_view fileKey, std::string_view helpKey) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kPrefixes{{
        {"Account.htm", "Account_"},
        {"DetailedUS.htm", "DetailedUS_"},
        {"EnterUD.htm", "EnterUD_"},
    }};
    std::string page;
    // "DetailedUS.htm" with help key "X1" gives "DetailedUS_X1.htm". A file key not in the table
    // adds no prefix and gives "X1.htm".
    for (const auto &[key, prefix] : kPrefixes)
        if (key == fileKey)
            page = prefix;
    page += helpKey;
    page += ".htm";
    return page;
}

bool JBAWndHelpButton::InitializeCtrl(const platform::Bundle *bundle, ppd_file_t *ppd) {
    (void)BaseButton::InitializeCtrl(bundle, ppd);
    bundle_ = bundle;
    // Cleared first, so initializing again with a PPD that lacks the attribute does not leave the
    // former page in place.
    page_.reset();
    const ppd_attr_t *attr = ppd ? ppdFindAttr_ALT(ppd, "QZXAccountingSettings", nullptr) : nullptr;
    // Part 1 of the value is the help key, the same part OfferPane uses to check that the pane's
    // help page exists.
    if (attr != nullptr && attr->value != nullptr && fileKey_ != nullptr)
        page_ = HelpPageName(fileKey_, controlkit::GetAppResourceName(attr->value, 1));
    return true;
}

bool JBAWndHelpButton::UIEventHandler() {
    // Without a page name the click reports false, just as it does when the help page fails to
    // open.
    if (!page_)
        return false;
    return controlkit::GotoHelpPage(bundle_, *page_, "", kHelpViewerTitleKey) == 0;
}

} // namespace qz::account
