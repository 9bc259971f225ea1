/*
 * Builds two kinds of accounting sheet from panel widgets and constant tables, and runs them as
 * modal windows. The details sheet has an administrator and a user variant with their own tag base
 * and setting keys. The input sheet takes the identity for a job and asks the details sheet of the
 * current account mode whether to mask fields and keep values. Opening puts committed values on
 * screen before the pane's case is applied; OK reads the UI, validates, commits and closes in that
 * order, while Cancel commits nothing. The code therefore keeps a control's committed number apart
 * from the toggle state on screen.
 */
#include "jba_windows.h"

#include "jba_controls.h"

#include <base_button.h>
#include <print_settings.h>
#include <utilities.h>

#include <functional>

namespace qz::account {

namespace {

using controlkit::AccessInfo;
using controlkit::ConstraintInfo;
using controlkit::ControlID;
using controlkit::ControlList;
using controlkit::kValueTypeNumber;
using controlkit::kValueTypePassword;
using controlkit::kValueTypeText;

// Joins adjacent string literals at compile time, so the argument has to be a literal. The macro
// is undefined again after the key tables.
#define QZ_JBA_KEY(name) "com.tamsolin.qd.jt.printsettings.pdf.jp." name

// The value type fills both type slots of the entry. The reference key may be null, as it is for
// the login name.
constexpr AccessInfo Text(const char *ticket, const char *reference) {
    return {kValueTypeText, kValueTypeText, ticket, reference};
}
constexpr AccessInfo Password(const char *ticket, const char *reference) {
    return {kValueTypePassword, kValueTypePassword, ticket, reference};
}
constexpr AccessInfo Number(const char *ticket, const char *reference) {
    return {kValueTypeNumber, kValueTypeNumber, ticket, reference};
}

// The keys of one details sheet.
struct DetailsKeys {
    // Both key tables fill these members by position, and all of them have the same type. Swapping
    // or inserting a member without changing both tables would still compile and would store
    // values under the wrong keys.
    AccessInfo useRadio, enterRadio, source, userID, login, userPassword, domain, account,
        storageID, storagePassword, lastInput, userFormat, accountFormat;
};

// Keys of the sheet for account mode 1. The login entry has no reference key because its field
// takes the name from the user database and not from a stored value.
constexpr DetailsKeys kUserKeys{
    Number(QZ_JBA_KEY("JBAUserSettingRadioBtnTicket"),
           QZ_JBA_KEY("JBAUserSettingRadioBtnReference")),
    Number(QZ_JBA_KEY("JBAUserInputRadioBtnTicket"), QZ_JBA_KEY("JBAUserInputRadioBtnReference")),
    Number(QZ_JBA_KEY("JBAUserIDListCtrlTicket"), QZ_JBA_KEY("JBAUserIDListCtrlReference")),
    Text(QZ_JBA_KEY("JBAUserIDTextEditTicket"), QZ_JBA_KEY("JBAUserIDTextEditReference")),
    Text(QZ_JBA_KEY("JBALoginTextEditTicket"), nullptr),
    Password(QZ_JBA_KEY("JBAUserPasswordTextEditTicket"),
             QZ_JBA_KEY("JBAUserPasswordTextEditReference")),
    Text(QZ_JBA_KEY("JBADomainNameTextEditTicket"), QZ_JBA_KEY("JBADomainNameTextEditReference")),
    Text(QZ_JBA_KEY("JBAAccountIDTextEditTicket"), QZ_JBA_KEY("JBAAccountIDTextEditReference")),
    Text(QZ_JBA_KEY("JBAStorageIDTextEditTicket"), QZ_JBA_KEY("JBAStorageIDTextEditReference")),
    Password(QZ_JBA_KEY("JBAStoragePasswordTextEditTicket"),
             QZ_JBA_KEY("JBAStoragePasswordTextEditReference")),
    Number(QZ_JBA_KEY("JBALastInfoCheckboxTicket"), QZ_JBA_KEY("JBALastInfoCheckboxReference")),
    Number(QZ_JBA_KEY("JBAUserIDFormatCheckboxTicket"),
           QZ_JBA_KEY("JBAUserIDFormatCheckboxReference")),
    Number(QZ_JBA_KEY("JBAAccountIDFormatCheckboxTicket"),
           QZ_JBA_KEY("JBAAccountIDFormatCheckboxReference")),
};

// Keys of the sheet for account mode 0, in the same member order as kUserKeys. The key names
// differ throughout, so the two sheets keep separate values.
constexpr DetailsKeys kAdminKeys{
    Number(QZ_JBA_KEY("JBAAdminUserSettingRadioBtnTicket"),
           QZ_JBA_KEY("JBAAdminUserSettingRadioBtnReference")),
    Number(QZ_JBA_KEY("JBAAdminUserInputRadioBtnTicket"),
           QZ_JBA_KEY("JBAAdminUserInputRadioBtnReference")),
    Number(QZ_JBA_KEY("JBAAdminUserIDListCtrlTicket"),
           QZ_JBA_KEY("JBAAdminUserIDListCtrlReference")),
    Text(QZ_JBA_KEY("JBAAdminUserIDTextEditTicket"), QZ_JBA_KEY("JBAAdminUserIDTextEditReference")),
    Text(QZ_JBA_KEY("JBAAdminLoginTextEditTicket"), nullptr),
    Password(QZ_JBA_KEY("JBAAdminUserPasswordTextEditTicket"),
             QZ_JBA_KEY("JBAAdminUserPasswordTextEditReference")),
    Text(QZ_JBA_KEY("JBAAdminDomainNameTextEditTicket"),
         QZ_JBA_KEY("JBAAdminDomainNameTextEditReference")),
    Text(QZ_JBA_KEY("JBAAdminAccountIDTextEditTicket"),
         QZ_JBA_KEY("JBAAdminAccountIDTextEditReference")),
    Text(QZ_JBA_KEY("JBAAdminStorageIDTextEditTicket"),
         QZ_JBA_KEY("JBAAdminStorageIDTextEditReference")),
    Password(QZ_JBA_KEY("JBAAdminStoragePasswordTextEditTicket"),
             QZ_JBA_KEY("JBAAdminStoragePasswordTextEditReference")),
    Number(QZ_JBA_KEY("JBAAdminLastInfoCheckboxTicket"),
           QZ_JBA_KEY("JBAAdminLastInfoCheckboxReference")),
    Number(QZ_JBA_KEY("JBAAdminUserIDFormatCheckboxTicket"),
           QZ_JBA_KEY("JBAAdminUserIDFormatCheckboxReference")),
    Number(QZ_JBA_KEY("JBAAdminAccountIDFormatCheckboxTicket"),
           QZ_JBA_KEY("JBAAdminAccountIDFormatCheckboxReference")),
};

// Input sheet: the plain field and its masked copy share their keys.
constexpr AccessInfo kInputAuthAccess = Number(QZ_JBA_KEY("JBAInputAuthRadioBtnTicketKey"),
                                               QZ_JBA_KEY("JBAInputAuthRadioBtnReference"));
constexpr AccessInfo kInputStrgAccess = Number(QZ_JBA_KEY("JBAInputStrgRadioBtnTicketKey"),
                                               QZ_JBA_KEY("JBAInputStrgRadioBtnReference"));
constexpr AccessInfo kInputUserIDAccess =
    Text(QZ_JBA_KEY("JBAInputUserIDTextEditTicket"), QZ_JBA_KEY("JBAInputUserIDTextEditReference"));
constexpr AccessInfo kInputPasswordAccess =
    Password(QZ_JBA_KEY("JBAInputUserPasswordTextEditTicket"),
             QZ_JBA_KEY("JBAInputUserPasswordTextEditReference"));
constexpr AccessInfo kInputDomainAccess = Text(QZ_JBA_KEY("JBAInputDomainNameTextEditTicket"),
                                               QZ_JBA_KEY("JBAInputDomainNameTextEditReference"));
constexpr AccessInfo kInputAccountAccess = Text(QZ_JBA_KEY("JBAInputAccountIDTextEditTicket"),
                                                QZ_JBA_KEY("JBAInputAccountIDTextEditReference"));
constexpr AccessInfo kInputStorageIDAccess = Text(QZ_JBA_KEY("JBAInputStorageIDTextEditTicket"),
                                                  QZ_JBA_KEY("JBAInputStorageIDTextEditReference"));
constexpr AccessInfo kInputStoragePasswordAccess =
    Password(QZ_JBA_KEY("JBAInputStoragePasswordTextEditTicket"),
             QZ_JBA_KEY("JBAInputStoragePasswordTextEditReference"));

#undef QZ_JBA_KEY

// Constraint tables of a details sheet, by the base of its tags.
template <ControlID B> struct DetailsTables {
    // Offsets 6 to 16, 18, 19, 23 and 24. The gaps are deliberate limits of the list: 5 and 17 are
    // the two radios and 20 to 22 the three boxes, which the other radio governs.
    static constexpr ControlID kIdentity[] = {B + 6,  B + 7,  B + 8,  B + 9,  B + 10,
                                              B + 11, B + 12, B + 13, B + 14, B + 15,
                                              B + 16, B + 18, B + 19, B + 23, B + 24};
    static constexpr ControlID kBoxes[] = {B + 20, B + 21, B + 22};
    static constexpr ControlID kEnterRadio[] = {B + 17};
    static constexpr ControlID kUseRadio[] = {B + 5};
    static constexpr ControlID kUserIDOnly[] = {B + 7};
    static constexpr ControlID kLoginOnly[] = {B + 8};

    // *use these details* off: the identity fields and labels.
    static constexpr ControlList kUseDisable[] = {kIdentity, {}};
    // The storage password is refreshed too because its Update has work to do when the radio goes
    // off: it ends its editing and passes the keyboard on.
    static constexpr ControlID kUseUpdated[] = {B + 17, B + 14}; // the other radio, storage pw
    // The same list stands in both slots, so the refresh happens whichever way the radio goes.
    static constexpr ControlList kUseUpdate[] = {kUseUpdated, kUseUpdated};
    // *enter at print time* off: the three boxes.
    static constexpr ControlList kEnterDisable[] = {kBoxes, {}};
    static constexpr ControlList kEnterUpdate[] = {kUseRadio, kUseRadio};
    // Login name: the user identifier hidden, the login name shown disabled; input name: the
    // login name hidden.
    static constexpr ControlList kSourceHide[] = {kUserIDOnly, kLoginOnly};
    // Only the login name source has something to disable; the login field is shown for
    // information and cannot be typed in.
    static constexpr ControlList kSourceDisable[] = {kLoginOnly, {}};

    static constexpr ConstraintInfo kUse{kUseDisable, {}, kUseUpdate, {}};
    static constexpr ConstraintInfo kEnter{kEnterDisable, {}, kEnterUpdate, {}};
    static constexpr ConstraintInfo kSource{kSourceDisable, kSourceHide, {}, {}};
};

// Input sheet: the authentication radio off hides the user part and the account, the storage
// radio off the storage fields.
namespace in = jba_input;
// ApplyCase hides this group, the next one and the storage group separately, because a case can
// offer the user part without the account or the account without the user part.
constexpr ControlID kInputUserPart[] = {in::kUserIDLabel,   in::kUserID,      in::kMaskedUserID,
                                        in::kPasswordLabel, in::kPassword,    in::kDomainLabel,
                                        in::kDomain,        in::kMaskedDomain};
constexpr ControlID kInputAccount[] = {in::kAccountLabel, in::kAccountID, in::kMaskedAccountID};
constexpr ControlID kInputStorage[] = {in::kStorageIDLabel, in::kStorageID, in::kMaskedStorageID,
                                       in::kStoragePasswordLabel, in::kStoragePassword};
// The user part and the account in one list, since one radio hides both. A control added to
// kInputUserPart or kInputAccount has to be added here as well.
constexpr ControlID kInputAuthHidden[] = {
    in::kUserIDLabel,  in::kUserID,      in::kMaskedUserID,   in::kPasswordLabel,
    in::kPassword,     in::kDomainLabel, in::kDomain,         in::kMaskedDomain,
    in::kAccountLabel, in::kAccountID,   in::kMaskedAccountID};
constexpr ControlID kInputAuthOnly[] = {in::kAuthRadio};
constexpr ControlID kInputStrgOnly[] = {in::kStorageRadio};
constexpr ControlList kAuthHide[] = {kInputAuthHidden, {}};
// Each radio refreshes the other in both directions, so the pair stays in step on screen.
constexpr ControlList kAuthUpdate[] = {kInputStrgOnly, kInputStrgOnly};
constexpr ControlList kStrgHide[] = {kInputStorage, {}};
constexpr ControlList kStrgUpdate[] = {kInputAuthOnly, kInputAuthOnly};
// The first slot, for disabling, is empty: on this sheet the fields of the side not chosen
// disappear, while the details sheets grey them out.
constexpr ConstraintInfo kAuthConstraints{{}, kAuthHide, kAuthUpdate, {}};
constexpr ConstraintInfo kStrgConstraints{{}, kStrgHide, kStrgUpdate, {}};
// What the storage radio checks before hiding the user part, and the other way round.
constexpr ControlID kAuthChecked[] = {in::kUserID,         in::kMaskedUserID, in::kPassword,
                                      in::kDomain,         in::kMaskedDomain, in::kAccountID,
                                      in::kMaskedAccountID};
constexpr ControlID kStorageChecked[] = {in::kStorageID, in::kMaskedStorageID};

// Input sheet keyboard order: the radios, then the identity. Products that name a domain
// (types 5 and 6) go from the storage radio to the domain name before the user identifier.
constexpr ControlID kInputOrderUserFirst[] = {
    in::kAuthRadio,    in::kStorageRadio,    in::kUserID,
    in::kMaskedUserID, in::kPassword,        in::kDomain,
    in::kMaskedDomain, in::kAccountID,       in::kMaskedAccountID,
    in::kStorageID,    in::kMaskedStorageID, in::kStoragePassword,
    in::kOK,           in::kCancel,          in::kHelp};
// The same fifteen tags as in the list above, with the domain pair moved ahead of the user
// identifier. A new control has to go into both lists. A plain field and its masked copy stand
// side by side, as ApplyFormat leaves no more than one of them visible.
constexpr ControlID kInputOrderDomainFirst[] = {
    in::kAuthRadio,    in::kStorageRadio,    in::kDomain,
    in::kMaskedDomain, in::kUserID,          in::kMaskedUserID,
    in::kPassword,     in::kAccountID,       in::kMaskedAccountID,
    in::kStorageID,    in::kMaskedStorageID, in::kStoragePassword,
    in::kOK,           in::kCancel,          in::kHelp};

const controlkit::RadioIniData kUseRadioIni{0, 1, -1, "JBA Common User Info Type",
                                            "Detailed User Settings"};
const controlkit::RadioIniData kEnterRadioIni{0, 0, -1, "JBA Job User Type",
                                              "Detailed User Settings"};
// No summary heading here or in the next entry: the input sheet's radios are JBAWndRadioButtonExt,
// which adds nothing to the summary.
const controlkit::RadioIniData kAuthRadioIni{0, 1, -1, "JBA Auth Radio", nullptr};
const controlkit::RadioIniData kStrgRadioIni{0, 0, -1, "JBA Strg Radio", nullptr};
const controlkit::CheckBoxIniData kLastInputIni{0, 1, -1, "JBA Last Info Setting"};
const controlkit::CheckBoxIniData kUserFormatIni{0, 1, -1, "JBA User ID Format"};
// For product types other than 5 and 6; Build picks between this entry and the one above.
const controlkit::CheckBoxIniData kUserFormatNoDomainIni{0, 1, -1, "JBA User ID Format No Domain"};
const controlkit::CheckBoxIniData kAccountFormatIni{0, 1, -1, "JBA Account ID Format"};
// Shared by every label. AddLabel passes its address, so it has to stay at namespace scope and not
// become a local.
const controlkit::TextIniData kLabelIni{};

// A sheet button that calls back into its sheet.
class JBAWndButton final : public controlkit::BaseButton {
  public:
    // The callback is called without a test, so it must not be empty. The sheet's buttons capture
    // the sheet itself, which also holds the button.
    JBAWndButton(ui::Widget *control, const char *titleKey, std::function<void()> click)
        : click_(std::move(click)) {
        CreateControl(control, titleKey);
    }
    bool UIEventHandler() override {
        click_();
        return true;
    }
    // Buttons write nothing.
    using BaseControl::SetValueToTicket;
    // Reports success so that writing the whole sheet to the ticket goes on past a button. The
    // using declaration above keeps the other overloads visible, which this override would hide.
    bool SetValueToTicket(platform::PrintSettings *, bool) override { return true; }

  private:
    std::function<void()> click_;
};

// Reads the committed number, not the toggle on screen. A missing control or data block counts as
// off, so callers may pass a control that Build did not create.
bool IsCommittedOn(controlkit::BaseControl *control) {
    controlkit::DataBlock *data = control ? control->GetControlBlkPtr() : nullptr;
    return data != nullptr && data->number() == 1;
}

// Which of the user part, account and storage fields a case offers.
struct Offered {
    // "user" stands for the identifier together with its password and domain, and on the details
    // sheets also for the source list and login name.
    bool user, account, storage;
};
// Shared by both sheets, so that what the details sheet disables matches what the input sheet
// leaves out. Case 3, for example, gives {false, true, true}: account and storage without the user
// part.
Offered OfferedByCase(int infoSetCase) {
    switch (infoSetCase) {
    case 2:
        return {true, false, true};
    case 3:
        return {false, true, true};
    // Cases 4 and 9 offer the same fields and part only in ApplyCase, where 4 leaves the radios
    // visible but disabled and 9 hides them.
    case 4:
    case 9:
        return {false, false, true};
    case 5:
        return {true, true, false};
    case 6:
        return {true, false, false};
    case 7:
        return {false, true, false};
    case 8:
        return {false, false, false};
    // Case 1 and any number outside 2 to 9 restrict nothing.
    default:
        return {true, true, true};
    }
}

} // namespace

// --- Both kinds of sheet ---------------------------------------------------------------------

template <class Sheet> ui::Widget *JBASheetWnd<Sheet>::Tagged(ControlID tag) const {
    // The details sheets pass offsets and give their base to the constructor, so one set of
    // constants serves both variants. The input sheet gives no base and uses its tags as they
    // stand. The result is null when there is no panel or no such widget.
    ui::View *view = this->GetPanelControlPtr();
    return view ? view->findByTag(base_ + tag) : nullptr;
}

// Creates the control for a tagged widget and hands it to the sheet, which owns it from then on.
// The returned pointer does not own; it is null when the panel lacks the widget, so callers test
// it before use.
template <class Sheet>
template <class Control, class... Args>
Control *JBASheetWnd<Sheet>::Add(ControlID tag, Args &&...args) {
    ui::Widget *widget = Tagged(tag);
    if (widget == nullptr)
        return nullptr;
    auto control = std::make_unique<Control>(widget, std::forward<Args>(args)...);
    // Taken before the move below, which leaves the unique_ptr empty.
    Control *raw = control.get();
    this->RunTimeAddNewControl(std::move(control));
    return raw;
}

// Labels are registered like other controls so that the constraint tables, the case handling and
// the standard user lock can find them by tag. They get no setting keys and no constraints.
template <class Sheet> void JBASheetWnd<Sheet>::AddLabel(ControlID tag, const char *key) {
    ui::Widget *widget = Tagged(tag);
    if (widget == nullptr)
        return;
    auto label = std::make_unique<controlkit::StaticTextEditControl>();
    label->CreateControl(widget, &kLabelIni, nullptr, nullptr, nullptr, nullptr, key);
    this->RunTimeAddNewControl(std::move(label));
}

// The member definitions live in this file, so the two sheet bases in use are instantiated here.
// Another base would need its own line. Add is a member template and is instantiated by the calls
// in the Build methods.
template class JBASheetWnd<JBADetailsSheet>;
template class JBASheetWnd<JBAInputSheet>;

// --- Details sheets --------------------------------------------------------------------------

JBADetailsWnd::JBADetailsWnd(ui::Window *window, std::string_view titleKey,
                             std::vector<ui::Widget *> &encryptList, bool vermoll, ppd_file_t *,
                             JBAPDE &pane, int accountMode)
    : JBASheetWnd(window, titleKey,
                  accountMode == 0 ? jba_details::kAdminModeBase : jba_details::kUserModeBase),
      pane_(pane), mode_(accountMode) {
    SetParenetPane(&pane);
    // Build reads mode_, pane_ and base_, which the initializers above have already set.
    Build(encryptList, vermoll);
}

JBADetailsWnd::~JBADetailsWnd() = default;

// Creates the controls in dependency order: radios before their group, and the user identifier and
// password before the source list is told of them. For Vermoll the account, the storage fields and
// the three boxes are not created, so code that uses them has to cope with null.
void JBADetailsWnd::Build(std::vector<ui::Widget *> &encryptList, bool vermoll) {
    using namespace jba_details;
    const DetailsKeys &keys = mode_ == 0 ? kAdminKeys : kUserKeys;
    const bool admin = mode_ == 0;
    // The tag base is a template argument and must be known at compile time. Both sets of tables
    // therefore exist, and the mode selects one at run time; base, keys and tables must come from
    // the same mode.
    const ConstraintInfo *useInfo =
        admin ? &DetailsTables<kAdminModeBase>::kUse : &DetailsTables<kUserModeBase>::kUse;
    const ConstraintInfo *enterInfo =
        admin ? &DetailsTables<kAdminModeBase>::kEnter : &DetailsTables<kUserModeBase>::kEnter;
    const ConstraintInfo *sourceInfo =
        admin ? &DetailsTables<kAdminModeBase>::kSource : &DetailsTables<kUserModeBase>::kSource;
    const int type = pane_.getPDEType();

    (void)Add<JBAWndButton>(kOK, "JBA Info OK Btn", [this] { (void)OnOK(); });
    (void)Add<JBAWndButton>(kCancel, "JBA Info CANCEL Btn", [this] { OnCancel(); });
    (void)Add<JBAWndButton>(kRestore, "JBA Info RESTORE Btn", [this] { OnRestore(); });
    (void)Add<JBAWndHelpButton>(kHelp, "DetailedUS.htm");

    useRadio_ =
        Add<JBAWndRadioButton>(kUseDetailsRadio, &kUseRadioIni, useInfo, &keys.useRadio, *this);
    enterRadio_ =
        Add<JBAWndRadioButton>(kEnterRadio, &kEnterRadioIni, enterInfo, &keys.enterRadio, *this);
    // The group gets a plain pointer, as the control already belongs to the sheet. This makes the
    // two radios one choice.
    if (useRadio_ != nullptr)
        group_.RunTimeAddNewControl(useRadio_);
    if (enterRadio_ != nullptr)
        group_.RunTimeAddNewControl(enterRadio_);

    AddLabel(kSourceLabel, "JBA Specify Name text");
    source_ = Add<JBAWndListCtrl>(kSourceList, sourceInfo, &keys.source, *this);
    AddLabel(kUserIDLabel, "User ID text");
    AddLabel(kUserPasswordLabel, "User ID Password text");
    if (!vermoll) {
        AddLabel(kStorageIDLabel, "Billing ID text");
        AddLabel(kStoragePasswordLabel, "Billing ID Password text");
    }
    AddLabel(kDomainLabel, "Domain Name text");
    if (!vermoll)
        AddLabel(kAccountLabel, "Account ID text");

    // This field and the login field share the summary key "User ID". The source list hides one of
    // them at a time.
    userID_ = Add<JBAWndUserIDTextEditCtrl>(kUserID, LimitsFor(JBAField::UserID, type, vermoll),
                                            &keys.userID, *this, "User ID");
    (void)Add<JBAWndLoginTECtrl>(kLogin, LimitsFor(JBAField::Login, type, vermoll), &keys.login,
                                 *this, "User ID");
    auto *password = Add<JBAWndTextEditCtrlExtPwd>(kUserPassword,
                                                   LimitsFor(JBAField::UserPassword, type, vermoll),
                                                   &keys.userPassword, *this, "User ID Password");
    // The list collects widgets, not controls, which is the form SetValueToTicket takes. A
    // password field added to the sheet has to be entered here too.
    if (password != nullptr)
        encryptList.push_back(password->GetControlPtr());
    if (!vermoll) {
        (void)Add<JBAWndStrgIDTextEditCtrl>(kStorageID,
                                            LimitsFor(JBAField::StorageID, type, vermoll),
                                            &keys.storageID, *this, "Billing ID");
        auto *storagePassword = Add<JBAWndStrgTextEditCtrlExtPwd>(
            kStoragePassword, LimitsFor(JBAField::StoragePassword, type, vermoll),
            &keys.storagePassword, *this, "Billing ID Password");
        if (storagePassword != nullptr)
            encryptList.push_back(storagePassword->GetControlPtr());
    }
    (void)Add<JBAWndTextEditCtrl>(kDomain, LimitsFor(JBAField::Domain, type, vermoll), &keys.domain,
                                  *this, "Domain Name");
    if (!vermoll) {
        (void)Add<JBAWndAcntTextEditCtrl>(kAccountID, LimitsFor(JBAField::Account, type, vermoll),
                                          &keys.account, *this, "Account ID");
        lastInput_ =
            Add<JBAWndLastInputCheckBox>(kLastInputBox, &kLastInputIni, &keys.lastInput, *this);
        // Types 5 and 6 name a domain, and their box gets the wording that goes with it.
        userFormat_ = Add<JBAWndCheckBox>(
            kUserIDFormatBox, type == 5 || type == 6 ? &kUserFormatIni : &kUserFormatNoDomainIni,
            &keys.userFormat, *this);
        accountFormat_ =
            Add<JBAWndCheckBox>(kAccountFormatBox, &kAccountFormatIni, &keys.accountFormat, *this);
    }
    // Comes after both fields are created. The list checks the identifier before a change of
    // source and clears the password after it; either pointer may be null.
    if (source_ != nullptr)
        source_->SetFields(userID_, password);
    // *enter at print time* disables the identity: what it leaves behind must be valid.
    if (enterRadio_ != nullptr)
        enterRadio_->SetBeforeSwitch([this] {
            // Stops at the first field that fails, and the radio then keeps the previous choice.
            // Fields that were not created are skipped, and hidden or disabled ones pass. With the
            // login name as source the identifier is hidden, so it cannot block the switch.
            for (ControlID offset : {kUserID, kUserPassword, kAccountID, kStorageID})
                if (controlkit::BaseControl *field = GetPanelControl(base_ + offset);
                    field != nullptr && !field->InvalidateData())
                    return false;
            return true;
        });
}

// Answers the fields of this sheet through JBASheetContext; getbEnterUserDetails gives the same
// answer to callers outside it. Both use the committed value, so a radio switched on an open sheet
// does not count until OK.
bool JBADetailsWnd::EnterAtPrintTimeCommitted() const {
    return IsCommittedOn(enterRadio_);
}

// Reads the radio on screen, because the fields must follow the choice while the sheet is open.
// Without the radio the identity counts as chosen.
bool JBADetailsWnd::IdentityChosenInUI() const {
    return useRadio_ == nullptr || controlkit::ToggleStateOf(*useRadio_) == 1;
}

bool JBADetailsWnd::getbEnterUserDetails() {
    return IsCommittedOn(enterRadio_);
}

// Without the box the answer is true, the opposite of the two format getters below. A Vermoll
// sheet has no box, so its input sheet keeps the previous values.
bool JBADetailsWnd::getbDisplayPrevious() {
    return lastInput_ == nullptr || IsCommittedOn(lastInput_);
}

// Without the box the answer is false, so the input sheet shows the plain fields. The same holds
// for the account getter below.
bool JBADetailsWnd::getbHideUserID() {
    return userFormat_ != nullptr && IsCommittedOn(userFormat_);
}

bool JBADetailsWnd::getbHideAccountID() {
    return accountFormat_ != nullptr && IsCommittedOn(accountFormat_);
}

// Needs the committed number to be exactly 1; a missing list or data block gives false.
bool JBADetailsWnd::getbUseLoginNameSelect() {
    controlkit::DataBlock *data = source_ ? source_->GetControlBlkPtr() : nullptr;
    return data != nullptr && data->number() == 1;
}

// Disabling is counted, so a second call would add a second disable to every control. The flag
// limits it to one until OpenSheet or ResetControlStatus clears it.
void JBADetailsWnd::DisableForStandardUser() {
    if (standardUserLock_)
        return;
    standardUserLock_ = true;
    for (int i = 0; i < GetControlCount(); ++i) {
        controlkit::BaseControl *control = GetControlAt(i);
        const ui::Widget *widget = control->GetControlPtr();
        // Tags carry the sheet's base, so it is taken off before the comparison with the shared
        // offsets. A control without a widget gets offset 0.
        const ControlID offset = widget ? widget->tag() - base_ : 0;
        // These three buttons stay usable so that the sheet can still be read and closed. Restore
        // is locked along with the fields.
        if (offset == jba_details::kOK || offset == jba_details::kCancel ||
            offset == jba_details::kHelp)
            continue;
        control->Disable();
    }
}

// Disables what the given case does not offer, labels included. caseDisabled_ lists just the
// controls disabled here, so releasing them leaves the disables of the radios and the lock in
// place. Going from case 7 to case 2, for example, releases the user and storage fields, then
// disables the account and the user part is available again.
void JBADetailsWnd::DisableFieldsNotOffered(int infoSetCase) {
    using namespace jba_details;
    // Counted disabling: the previous case's disables are released first.
    for (controlkit::BaseControl *control : caseDisabled_)
        control->Enable();
    caseDisabled_.clear();
    const Offered offered = OfferedByCase(infoSetCase);
    std::vector<ControlID> tags;
    if (!offered.user)
        tags.insert(tags.end(), {kSourceList, kSourceLabel, kUserID, kUserIDLabel, kLogin,
                                 kUserPassword, kUserPasswordLabel, kDomain, kDomainLabel});
    if (!offered.account)
        tags.insert(tags.end(), {kAccountID, kAccountLabel});
    if (!offered.storage)
        tags.insert(tags.end(),
                    {kStorageID, kStorageIDLabel, kStoragePassword, kStoragePasswordLabel});
    for (ControlID offset : tags)
        if (controlkit::BaseControl *control = GetPanelControl(base_ + offset)) {
            // Disable and the list entry belong together: each entry is released once, by the next
            // call. Tags without a control, such as the account on a Vermoll sheet, are passed
            // over.
            control->Disable();
            caseDisabled_.push_back(control);
        }
}

// Drops the case list without calling Enable, because the base class resets the controls' status
// itself. Entries left behind would make the next DisableFieldsNotOffered release disables that
// are gone.
int JBADetailsWnd::ResetControlStatus() {
    caseDisabled_.clear();
    standardUserLock_ = false;
    return JBADetailsSheet::ResetControlStatus();
}

// Runs the sheet and returns its modal code. Without a window the result is 0, the value OnCancel
// closes with, so a sheet that cannot open looks cancelled.
int JBADetailsWnd::OpenSheet() {
    ui::Window *window = GetWindow();
    if (window == nullptr)
        return 0;
    // Later openings start from controls still changed by the previous one. The records of the
    // case and the lock are cleared together with the control status, so that both can be applied
    // afresh below. The first opening has nothing to undo.
    if (openedBefore_) {
        ReInitializeUserPane();
        SetUIDataToIniData();
        caseDisabled_.clear();
        standardUserLock_ = false;
        ResetCurrentControlStatus();
    }
    openedBefore_ = true;
    // Shows the committed values, so anything typed before an earlier Cancel is gone.
    SetCurrentValueToUI();
    // The pane's case counts only when customized prompts exist; otherwise all the fields stay
    // available.
    if (pane_.checkIsCostomizeUserPromptExist())
        DisableFieldsNotOffered(pane_.getInfoSetMode());
    // Only the sheet of mode 0 is locked for users who are not administrators; the user sheet
    // stays editable for them.
    if (mode_ == 0 && !controlkit::IsUserAdmin())
        DisableForStandardUser();
    // The active status has to surround the modal run, which returns once DeactivateWindow ends
    // it.
    ChangeActivedStatus(true);
    const int code = window->runModal();
    ChangeActivedStatus(false);
    return code;
}

// Returning false leaves the sheet open with nothing committed. The steps depend on their order:
// the checks need the current text, and the commit must wait until all of them have passed.
bool JBADetailsWnd::OnOK() {
    SycValueFromUI();
    for (int i = 0; i < GetControlCount(); ++i)
        if (!GetControlAt(i)->InvalidateData())
            return false;
    // The length question matters only if the typed identifier is in use, so the radio must be on
    // and the field visible; the login name source hides it. An identifier of 32 characters passes
    // silently, one of 33 asks.
    if (useRadio_ != nullptr && controlkit::ToggleStateOf(*useRadio_) == 1 && userID_ != nullptr &&
        userID_->IsShown() && !userID_->ConfirmLength())
        return false;
    // Has to come before the test below, which reads the committed state of the last input box.
    SetValueFromUIToControl();
    // With customized prompts the input sheet stores its values regardless of the last input box.
    // When the box is off, its default fields are therefore overwritten here, so that earlier
    // input does not come back.
    if (!pane_.getOPSPDFDriver() && pane_.checkIsCostomizeUserPromptExist() &&
        lastInput_ != nullptr && !IsCommittedOn(lastInput_)) {
        if (JBAInputSheet *input = pane_.getjbaInputWnd()) {
            // Defaults first, then the store: SetDefaultValueToPreference writes whatever the
            // fields hold at that moment.
            input->SetControlDataToDefault();
            input->SetDefaultValueToPreference();
        }
    }
    DeactivateWindow(1);
    return true;
}

// Closes without a commit. The text left in the widgets is replaced at the next opening.
void JBADetailsWnd::OnCancel() {
    DeactivateWindow(0);
}

// Changes the UI only. The defaults take effect with OK, and Cancel discards them.
void JBADetailsWnd::OnRestore() {
    SetDefaultValueToUI();
}

// --- Input sheet -----------------------------------------------------------------------------

JBAInputWindow::JBAInputWindow(ui::Window *window, std::string_view titleKey,
                               std::vector<ui::Widget *> &encryptList,
                               std::span<const ControlID> defaultFields, bool vermoll, ppd_file_t *,
                               JBAPDE &pane)
    : JBASheetWnd(window, titleKey), pane_(pane), vermoll_(vermoll),
      defaultFields_(defaultFields.begin(), defaultFields.end()) {
    SetParenetPane(&pane);
    Build(encryptList);
}

JBAInputWindow::~JBAInputWindow() = default;

// A plain field and its masked copy get the same limits and the same setting keys, so SycnContents
// must level them before values are read. Vermoll has neither radios, account, storage nor a
// masked user identifier, but the masked domain is created there too and ApplyFormat hides it.
void JBAInputWindow::Build(std::vector<ui::Widget *> &encryptList) {
    using namespace jba_input;
    const int type = pane_.getPDEType();
    const bool v = vermoll_;
    (void)Add<JBAWndButton>(kOK, "JBA Input OK Btn", [this] { (void)OnOK(); });
    (void)Add<JBAWndButton>(kCancel, "JBA Input CANCEL Btn", [this] { OnCancel(); });
    (void)Add<JBAWndHelpButton>(kHelp, "EnterUD.htm");
    if (!v) {
        authRadio_ = Add<JBAWndRadioButtonExt>(kAuthRadio, &kAuthRadioIni, &kAuthConstraints,
                                               &kInputAuthAccess, *this);
        storageRadio_ = Add<JBAWndRadioButtonExt>(kStorageRadio, &kStrgRadioIni, &kStrgConstraints,
                                                  &kInputStrgAccess, *this);
        if (authRadio_ != nullptr)
            group_.RunTimeAddNewControl(authRadio_);
        if (storageRadio_ != nullptr)
            group_.RunTimeAddNewControl(storageRadio_);
    }
    AddLabel(kUserIDLabel, "User ID text");
    AddLabel(kPasswordLabel, "User ID Password text");
    AddLabel(kDomainLabel, "Domain Name text");
    (void)Add<JBAWndUserIDTextEditCtrl>(kUserID, LimitsFor(JBAField::InputUserID, type, v),
                                        &kInputUserIDAccess, *this, nullptr);
    // ApplyFormat never masks the user identifier for Vermoll, so the masked copy is not needed
    // there.
    if (!v)
        (void)Add<JBAWndUserIDTextEditCtrl>(kMaskedUserID,
                                            LimitsFor(JBAField::InputUserID, type, v),
                                            &kInputUserIDAccess, *this, nullptr);
    auto *password =
        Add<JBAWndTextEditCtrlExtPwd>(kPassword, LimitsFor(JBAField::UserPassword, type, v),
                                      &kInputPasswordAccess, *this, nullptr);
    if (password != nullptr)
        encryptList.push_back(password->GetControlPtr());
    (void)Add<JBAWndTextEditCtrl>(kDomain, LimitsFor(JBAField::Domain, type, v),
                                  &kInputDomainAccess, *this, nullptr);
    (void)Add<JBAWndTextEditCtrl>(kMaskedDomain, LimitsFor(JBAField::Domain, type, v),
                                  &kInputDomainAccess, *this, nullptr);
    if (!v) {
        AddLabel(kAccountLabel, "Account ID text");
        AddLabel(kStorageIDLabel, "Billing ID text");
        AddLabel(kStoragePasswordLabel, "Billing ID Password text");
        // The two account fields differ only in their tag; limits and keys are the same. The
        // storage identifiers below follow the same pattern.
        for (ControlID tag : {kAccountID, kMaskedAccountID})
            (void)Add<JBAWndAcntTextEditCtrl>(tag, LimitsFor(JBAField::Account, type, v),
                                              &kInputAccountAccess, *this, nullptr);
        for (ControlID tag : {kStorageID, kMaskedStorageID})
            (void)Add<JBAWndStrgIDTextEditCtrl>(tag, LimitsFor(JBAField::InputStorageID, type, v),
                                                &kInputStorageIDAccess, *this, nullptr);
        auto *storagePassword = Add<JBAWndStrgTextEditCtrlExtPwd>(
            kStoragePassword, LimitsFor(JBAField::StoragePassword, type, v),
            &kInputStoragePasswordAccess, *this, nullptr);
        if (storagePassword != nullptr)
            encryptList.push_back(storagePassword->GetControlPtr());
        caseList_ = Add<JBAInputWndInfoSetListCtrl>(kCaseList, *this);
    }
    // Must use the same types as the order tables were written for: 5 and 6 visit the domain
    // before the user identifier, the others after the password.
    SetKeyboardOrder(type == 5 || type == 6 ? std::span<const ControlID>(kInputOrderDomainFirst)
                                            : std::span<const ControlID>(kInputOrderUserFirst));
    // Each radio checks the fields it is about to hide.
    if (authRadio_ != nullptr)
        authRadio_->SetBeforeSwitch([this] { return CheckFields(kStorageChecked); });
    if (storageRadio_ != nullptr)
        storageRadio_->SetBeforeSwitch([this] {
            // The long identifier is confirmed before the field checks, since the switch hides the
            // field and OnOK would not ask about it with the storage radio on. A refusal keeps the
            // authentication radio.
            JBAWndUserIDTextEditCtrl *user = ShownUserID();
            if (user != nullptr && !user->ConfirmLength())
                return false;
            return CheckFields(kAuthChecked);
        });
}

// Gives null for a missing control and also for one that is not a text field, so callers can go
// through mixed tag lists. The const_cast is needed because GetPanelControl is not const.
JBAWndTextEditCtrl *JBAInputWindow::getField(ControlID tag) const {
    return dynamic_cast<JBAWndTextEditCtrl *>(
        const_cast<JBAInputWindow *>(this)->GetPanelControl(tag));
}

// Mode 0 gives the administrator's sheet and mode 1 the user's. Any other mode gives null, so
// callers must test the result.
JBADetailsSheet *JBAInputWindow::CurrentDetails() const {
    const int mode = pane_.getAccountMode();
    return mode == 0 ? pane_.getjbaInfoAdminWnd() : mode == 1 ? pane_.getjbaInfoWnd() : nullptr;
}

// True with customized prompts whatever the last input box says, which is why JBADetailsWnd::OnOK
// overwrites the stored defaults itself. Without them the box of the current details sheet
// decides, and without a details sheet nothing is stored.
bool JBAInputWindow::StoresValues() const {
    JBADetailsSheet *details = CurrentDetails();
    return pane_.checkIsCostomizeUserPromptExist() ||
           (details != nullptr && details->getbDisplayPrevious());
}

// Finds whichever copy ApplyFormat left visible. The result is null when both are hidden, as in
// case 3 or while the storage radio is on.
JBAWndUserIDTextEditCtrl *JBAInputWindow::ShownUserID() const {
    for (ControlID tag : {jba_input::kUserID, jba_input::kMaskedUserID})
        if (auto *field = dynamic_cast<JBAWndUserIDTextEditCtrl *>(getField(tag));
            field != nullptr && field->IsShown())
            return field;
    return nullptr;
}

// A Vermoll sheet has no radio and knows nothing but the user part, so it counts as authentication
// and OnOK still confirms a long identifier.
bool JBAInputWindow::AuthChosenInUI() const {
    return authRadio_ == nullptr || controlkit::ToggleStateOf(*authRadio_) == 1;
}

// Stops at the first failing field. Tags without a text field are skipped, so the same lists work
// for every product.
bool JBAInputWindow::CheckFields(std::span<const ControlID> tags) {
    for (ControlID tag : tags)
        if (JBAWndTextEditCtrl *field = getField(tag); field != nullptr && !field->InvalidateData())
            return false;
    return true;
}

// Changes the controls' values only. The stored values need SetDefaultValueToPreference, and the
// screen needs SetCurrentValueToUI, which Prepare calls afterwards.
void JBAInputWindow::SetControlDataToDefault() {
    for (ControlID tag : defaultFields_)
        if (controlkit::BaseControl *control = GetPanelControl(tag))
            (void)control->SetControlValueToDefault();
}

// ForceStore is used because the ordinary store follows the sheet's StoresValues rule. Default
// fields that are not text fields are skipped here.
void JBAInputWindow::SetDefaultValueToPreference() {
    for (ControlID tag : defaultFields_)
        if (JBAWndTextEditCtrl *field = getField(tag))
            (void)field->ForceStore();
}

// Both copies of a pair write to the same keys, so a stale hidden copy could replace what the user
// typed in the visible one. This makes their texts equal first.
void JBAInputWindow::SycnContents() {
    using namespace jba_input;
    constexpr std::pair<ControlID, ControlID> kPairs[] = {{kUserID, kMaskedUserID},
                                                          {kDomain, kMaskedDomain},
                                                          {kAccountID, kMaskedAccountID},
                                                          {kStorageID, kMaskedStorageID}};
    for (const auto &[plain, masked] : kPairs) {
        JBAWndTextEditCtrl *a = getField(plain);
        JBAWndTextEditCtrl *b = getField(masked);
        if (a == nullptr || b == nullptr)
            continue;
        // The masked text wins only if it alone is visible. With both hidden, or both shown, the
        // plain field is the source.
        if (b->IsShown() && !a->IsShown())
            a->SetUIText(b->UIText());
        else
            b->SetUIText(a->UIText());
    }
}

// Only hides or disables, and never shows anything again; Prepare has to reinitialize a reopened
// sheet before it calls this.
void JBAInputWindow::ApplyCase(int infoSetCase) {
    using namespace jba_input;
    auto hide = [this](std::span<const ControlID> tags) {
        for (ControlID tag : tags)
            if (controlkit::BaseControl *control = GetPanelControl(tag))
                control->Hide();
    };
    constexpr ControlID kRadios[] = {kAuthRadio, kStorageRadio};
    // Case 4 keeps the radios in sight but fixed. No field is hidden here, because Prepare has set
    // the authentication radio to 0 and its constraints hide that side.
    if (infoSetCase == 4) {
        for (ControlID tag : kRadios)
            if (controlkit::BaseControl *control = GetPanelControl(tag))
                control->Disable();
        return;
    }
    if (infoSetCase < 2 || infoSetCase > 9)
        return;
    // Cases 5 to 9 leave at most one side, so there is nothing to choose. Cases 2 and 3 still
    // offer storage next to the user part or the account and keep the radios.
    if (infoSetCase >= 5)
        hide(kRadios);
    // Case 7, for example, hides the user part and the storage group with their labels and leaves
    // the account.
    const Offered offered = OfferedByCase(infoSetCase);
    if (!offered.user)
        hide(kInputUserPart);
    if (!offered.account)
        hide(kInputAccount);
    if (!offered.storage)
        hide(kInputStorage);
}

// Hides one copy of each pair and shows none, so a field that the case or a radio has hidden stays
// hidden.
void JBAInputWindow::ApplyFormat() {
    using namespace jba_input;
    JBADetailsSheet *details = CurrentDetails();
    // Vermoll has no masked user identifier, so masking there would leave no field to type in.
    // Without a details sheet nothing is masked either.
    const bool maskUser = !vermoll_ && details != nullptr && details->getbHideUserID();
    const bool maskAccount = !vermoll_ && details != nullptr && details->getbHideAccountID();
    auto hide = [this](std::initializer_list<ControlID> tags) {
        for (ControlID tag : tags)
            if (controlkit::BaseControl *control = GetPanelControl(tag))
                control->Hide();
    };
    // The storage identifier follows the user identifier's flag, not the account's.
    if (maskUser)
        hide({kUserID, kDomain, kStorageID});
    else
        hide({kMaskedUserID, kMaskedDomain, kMaskedStorageID});
    hide({maskAccount ? kAccountID : kMaskedAccountID});
}

// Brings the sheet into the state the user would see, for Present and SimulateWindow alike. Values
// are settled first, then put on screen, and the case and the masking come last.
void JBAInputWindow::Prepare() {
    if (preparedBefore_) {
        ReInitializeUserPane();
        SetUIDataToIniData();
    }
    preparedBefore_ = true;
    if (!vermoll_) {
        // Done before SetCurrentValueToUI, so that the defaults and not the previous input appear
        // when the last input box is off.
        JBADetailsSheet *details = CurrentDetails();
        if (details != nullptr && !details->getbDisplayPrevious())
            SetControlDataToDefault();
    }
    // A case that offers only one side chooses it: the radios are hidden or disabled then.
    const int infoSetCase = caseList_ != nullptr ? caseList_->SelectPaneCase() : 1;
    if (authRadio_ != nullptr && storageRadio_ != nullptr) {
        // Case 7 offers the account alone, so the radios become 1 and 0; cases 4 and 9 offer
        // storage alone and give 0 and 1. Case 8 offers nothing and cases 1 to 3 offer both sides,
        // so there the present choice stands.
        const Offered offered = OfferedByCase(infoSetCase);
        const bool storageOnly = offered.storage && !offered.user && !offered.account;
        const bool authOnly = !offered.storage && (offered.user || offered.account);
        if (storageOnly || authOnly) {
            // Written to the committed data, because the radios may be hidden or disabled and
            // cannot be clicked. It must precede SetCurrentValueToUI, which carries the choice to
            // the screen.
            authRadio_->GetControlBlkPtr()->setNumber(authOnly ? 1 : 0);
            storageRadio_->GetControlBlkPtr()->setNumber(storageOnly ? 1 : 0);
        }
    }
    SetCurrentValueToUI();
    ApplyCase(infoSetCase);
    ApplyFormat();
}

// Returns the modal code: 1 is what OnOK closes with and 0 what OnCancel closes with. A missing
// window also gives 0, and the job status is then left as it was.
int JBAInputWindow::Present() {
    ui::Window *window = GetWindow();
    if (window == nullptr)
        return 0;
    Prepare();
    ChangeActivedStatus(true);
    const int code = window->runModal();
    ChangeActivedStatus(false);
    return code;
}

// Commits the values as OK would, without a modal run. It makes no checks, asks no question and
// leaves the job status alone, so the caller answers for the values and the status.
void JBAInputWindow::SimulateWindow() {
    Prepare();
    SycnContents();
    SetValueFromUIToControl();
}

// Returning false leaves the sheet open and the job status unchanged. The copies are levelled
// before the UI is read, so it does not matter which copy of a field is read last.
bool JBAInputWindow::OnOK() {
    SycnContents();
    SycValueFromUI();
    for (int i = 0; i < GetControlCount(); ++i) {
        controlkit::BaseControl *control = GetControlAt(i);
        if (!control->PreInvalidateData())
            return false;
        auto *field = dynamic_cast<JBAWndTextEditCtrl *>(control);
        // Text fields get the stricter rule: an empty field fails if its minimum is above 0. Other
        // controls keep their ordinary check. Hidden and disabled fields are not validated, so the
        // copy out of sight does not block OK.
        if (!(field != nullptr ? field->InvalidateStrict() : control->InvalidateData()))
            return false;
    }
    // Asked last, when the rest has passed, and only if the identifier is going to be used.
    if (AuthChosenInUI())
        if (JBAWndUserIDTextEditCtrl *user = ShownUserID();
            user != nullptr && !user->ConfirmLength())
            return false;
    // Set only after every check, so the pane does not go on with a job whose input was refused.
    pane_.setJobStatus(kJobStatusProceed);
    SetValueFromUIToControl();
    DeactivateWindow(1);
    return true;
}

// The base class writes the controls that exist. A sheet without radios then adds the choice they
// would have written: authentication "1" and storage "0". The returned status is the base class's
// alone.
int JBAInputWindow::SetValueToTicket(platform::PrintSettings *settings, bool locked,
                                     std::span<ui::Widget *const> encryptList) {
    const int status = JBAInputSheet::SetValueToTicket(settings, locked, encryptList);
    // Both radios must be missing; if one exists, nothing is added. Without settings there is
    // nothing to write to.
    if (authRadio_ == nullptr && storageRadio_ == nullptr && settings != nullptr) {
        // An absent storage choice reads as "storage" in the filter, which would drop the user.
        for (const auto &[access, value] :
             {std::pair{&kInputAuthAccess, "1"}, std::pair{&kInputStrgAccess, "0"}}) {
            const platform::SettingValue setting{std::string(value)};
            (void)platform::PMPrintSettingsSetValue(settings, access->ticketKey, &setting, locked);
        }
    }
    return status;
}

// The status tells the pane that the job was cancelled; it is set before the modal run ends, so it
// is in place when Present returns. Nothing typed is committed.
void JBAInputWindow::OnCancel() {
    pane_.setJobStatus(kJobStatusCancelled);
    DeactivateWindow(0);
}

} // namespace qz::account
