/*
 * Drives text fields, a stepper and a label through a real panel on the headless toolkit, with a
 * PPD file and a host that can refuse a change. A test makes a widget in the fixture's view, binds
 * a control to it, hands the control to the panel and then initializes the pane. After that, text
 * set in a widget reaches the control's data only through GetValueFromUI, and the checks, the host
 * and the print settings work from that data. Raw pointers to the controls are taken before
 * ownership moves to the panel. The last test differs: its control makes its own field in a group
 * box.
 */
#include "base_print_panel.h"
#include "little_array.h"
#include "text_edit_ctrl.h"

#include <constraint_table.h>
#include <pde_interfaces.h>
#include <print_settings.h>
#include <ui_headless.h>

#include <gtest/gtest.h>

#include <cups/ppd.h>

namespace qz::controlkit {
namespace {

const std::filesystem::path kPPD =
    std::filesystem::path(QZ_SOURCE_DIR) / "controlkit/tests/data/panels/demo.ppd";

// One range with both ends included, so '0' and '9' themselves are accepted.
TextEditFilterData Digits() {
    TextEditFilterData data;
    data.charRanges.count = 1;
    data.charRanges.ranges[0][0] = '0';
    data.charRanges.ranges[0][1] = '9';
    return data;
}

// Controls are given the addresses of these constants, which outlive every fixture.
const TextEditFilterData kDigits = Digits();
const AccessInfo kText{kValueTypeText, kValueTypeText, "com.qz.test.Text", nullptr};
const AccessInfo kNumber{kValueTypeNumber, kValueTypeNumber, "com.qz.test.Number", nullptr};
const ConstraintInfo kNone{};

// Records each option change it is asked about as "keyword=choice" and answers with accept, so a
// test can switch to refusing midway. The other getters return null because the panel gets its
// settings and PPD directly from the fixture.
class Host final : public platform::PDEPlugInCallback {
  public:
    platform::PrintSession *printSession() override { return nullptr; }
    platform::PrintSettings *printSettings() override { return nullptr; }
    ppd_file_t *ppdFile() override { return nullptr; }
    platform::PageFormat *pageFormat() override { return nullptr; }
    bool willChangePPDOptionKeyValue(std::string_view keyword, std::string_view choice) override {
        asked.push_back(std::string(keyword) + "=" + std::string(choice));
        return accept;
    }
    std::vector<std::string> asked;
    bool accept = true;
};

// Member order matters: the toolkit must exist before it makes the view, and the PPD is opened
// before the constructor body passes it to the panel. The destructor closes the PPD while the
// panel still exists, so nothing in the panel's destruction may read it.
struct Fixture {
    ui::HeadlessToolkit toolkit;
    std::unique_ptr<ui::View> view = toolkit.make<ui::View>({0, 0, 400, 300});
    BasePrintPanel panel;
    Host host;
    platform::PrintSettings settings;
    ConstraintTable table;
    ppd_file_t *ppd = ppdOpenFile(kPPD.c_str());

    Fixture() {
        panel.CreatePanel(view.get());
        panel.SetCurrentPrintSettings(&settings, ppd, &host, nullptr);
        panel.SetxppdPtr(&table);
    }
    ~Fixture() { ppdClose(ppd); }
    // The view takes ownership, so the returned pointer is good only as long as the fixture's
    // view. The tag is set before the widget joins the view.
    template <class T> T *Make(int tag) {
        auto widget = toolkit.make<T>({0, 0, 100, 22});
        widget->setTag(tag);
        return ui::widget_cast<T>(&view->addChild(std::move(widget)));
    }
};

TEST(TextEditCtrl, EmptyPassesPlainFieldButNotPPDFieldWhileShownAndEnabled) {
    Fixture f;
    // The last two numbers are the shortest and longest text allowed, here 2 to 8 characters.
    TextIniData plainIni{"", "", 2, 8};
    TextIniData ppdIni{"", "", 1, 4};
    auto plain = std::make_unique<TextEditCtrl>();
    plain->CreateControl(f.Make<ui::TextField>(1), &plainIni, &kNone, &kText, nullptr, &kDigits);
    auto custom = std::make_unique<KPPDTEXTEDITCTRL>();
    custom->CreateControl(f.Make<ui::TextField>(2), "QZCoverWidth", &ppdIni, &kNone, &kText,
                          nullptr, &kDigits);
    TextEditCtrl *p = plain.get();
    KPPDTEXTEDITCTRL *c = custom.get();
    f.panel.RunTimeAddNewControl(std::move(plain));
    f.panel.RunTimeAddNewControl(std::move(custom));
    f.panel.InitializeUserPane(nullptr, f.ppd);
    // The default comes from the PPD and lands in the control's own block; the caller's ini data
    // keeps its empty text.
    EXPECT_STREQ(static_cast<const char *>(c->GetDefaultDataBlk()), "210");
    EXPECT_EQ(ppdIni.defaultText, std::string_view(""));

    p->GetValueFromUI();
    // True means that the value passes, whatever the name suggests. Disabling the PPD field is
    // enough to turn its failure into a pass, since a field the user cannot edit must not block
    // the pane.
    EXPECT_TRUE(p->InvalidateData());
    EXPECT_FALSE(c->InvalidateData());
    c->Disable();
    EXPECT_TRUE(c->InvalidateData());
    c->Enable();

    // length range and characters on commit
    struct Case {
        const char *text;
        bool passes;
    };
    // "1" is one character short of the minimum of 2, "12" fits, and "1a" is long enough but has a
    // letter outside the digits. GetValueFromUI must run after each setText, or the check would
    // judge the previous text.
    for (const Case &k : {Case{"1", false}, Case{"12", true}, Case{"1a", false}}) {
        ui::widget_cast<ui::TextField>(p->GetControlPtr())->setText(k.text);
        p->GetValueFromUI();
        EXPECT_EQ(p->InvalidateDataAndReturnError(), k.passes) << k.text;
    }
}

TEST(TextEditCtrl, CustomValueGoesThroughTheHostAndARefusalKeepsTheLastAccepted) {
    Fixture f;
    TextIniData ini{"", "", 1, 4};
    auto owned = std::make_unique<KPPDTEXTEDITCTRL>();
    auto *field = f.Make<ui::TextField>(2);
    owned->CreateControl(field, "QZCoverWidth", &ini, &kNone, &kText, nullptr, &kDigits);
    KPPDTEXTEDITCTRL *c = owned.get();
    f.panel.RunTimeAddNewControl(std::move(owned));
    f.panel.InitializeUserPane(nullptr, f.ppd);

    field->setText("12");
    c->GetValueFromUI();
    EXPECT_TRUE(c->SetValueFromUIToControl());
    // A custom value is put to the host as "Custom." followed by the text, under the control's PPD
    // keyword.
    EXPECT_EQ(f.host.asked, std::vector<std::string>{"QZCoverWidth=Custom.12"});
    EXPECT_EQ(c->GetLastCustomText(), "12");

    // The field now shows 99, but the refusal leaves 12 as the last accepted text.
    // GetValueToPreset then puts that 12 in the block, so a preset never receives the refused
    // value.
    f.host.accept = false;
    field->setText("99");
    c->GetValueFromUI();
    c->SetValueFromUIToControl();
    EXPECT_FALSE(c->RestorePPD(f.ppd));
    EXPECT_EQ(c->GetLastCustomText(), "12");
    EXPECT_TRUE(c->GetValueToPreset());
    EXPECT_EQ(c->GetControlBlkPtr()->text(), "12");
    EXPECT_FALSE(c->RestorePPD(nullptr));
}

TEST(LittleArray, OutOfRangeValueWritesNoTicket) {
    Fixture f;
    const StepperIniData ini{0, 1, 1, 1, 254, 1};
    auto owned = std::make_unique<LittleArray>();
    owned->LittleArrayControl(f.Make<ui::Stepper>(3), &ini, &kNone, &kNumber, nullptr, nullptr);
    LittleArray *stepper = owned.get();
    f.panel.RunTimeAddNewControl(std::move(owned));
    f.panel.InitializeUserPane(nullptr, nullptr);

    const std::int32_t tooLarge = 300;
    // The data takes 300 as given, without clamping it to the limit of 254. The range is enforced
    // when the ticket is written: the call fails and the key stays absent.
    stepper->setExternalValueToData(&tooLarge, 4, kExternalValueNumber);
    EXPECT_FALSE(stepper->SetValueToTicket(&f.settings, false));
    EXPECT_EQ(f.settings.find("com.qz.test.Number"), nullptr);

    // The limit itself is allowed, and the number is stored in the settings as text.
    const std::int32_t fine = 254;
    stepper->setExternalValueToData(&fine, 4, kExternalValueNumber);
    EXPECT_TRUE(stepper->SetValueToTicket(&f.settings, false));
    EXPECT_EQ(*f.settings.text("com.qz.test.Number"), "254");
}

TEST(StaticTextEditControl, DisabledLabelTurnsLightGray) {
    Fixture f;
    auto owned = std::make_unique<StaticTextEditControl>();
    auto *label = f.Make<ui::Label>(4);
    owned->CreateControl(label, nullptr, &kNone, nullptr, nullptr, nullptr, nullptr);
    StaticTextEditControl *s = owned.get();
    f.panel.RunTimeAddNewControl(std::move(owned));
    EXPECT_FALSE(s->InitializeTitle(nullptr));
    s->Disable();
    EXPECT_EQ(label->textColor(), ui::TextColor::LightGray);
    // Disabling is counted: after two calls to Disable, one Enable still leaves the label gray.
    // ResetStatus drops the whole count at once.
    s->Disable();
    s->Enable();
    EXPECT_EQ(label->textColor(), ui::TextColor::LightGray);
    s->ResetStatus();
    EXPECT_EQ(label->textColor(), ui::TextColor::ControlText);
    EXPECT_TRUE(label->isEnabled());
}

} // namespace
} // namespace qz::controlkit

namespace qz::controlkit {
namespace {

// No widget is passed to CreateControl, so InitializeCtrl makes the field inside the box and gives
// it tag 77, by which the test finds it. The control lives on the stack and is tied to the panel
// by SetParenetPanel instead of being owned by it.
TEST(KPPDTEXTEDITCONTROLEXT, MakesItsFieldInTheBoxAndShowsThePPDDefault) {
    Fixture f;
    auto box = f.toolkit.make<ui::GroupBox>({0, 0, 320, 200});
    const TextIniData ini{"", "", 1, 4};
    const ControlPositionData position{{10, 5, 40, 2}};
    KPPDTEXTEDITCONTROLEXT ext;
    ext.CreateControl(nullptr, "QZCoverWidth", &ini, &kNone, &kText, nullptr, &kDigits, 300, 100,
                      nullptr, 0, 1, box.get(), &position, 77);
    ext.SetParenetPanel(&f.panel);
    // Without a PPD the call fails, but it can be repeated once one is at hand.
    EXPECT_FALSE(ext.InitializeCtrl(nullptr, nullptr));
    ASSERT_TRUE(ext.InitializeCtrl(nullptr, f.ppd));
    auto *field = ui::widget_cast<ui::TextField>(box->findByTag(77));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->frame(), (ui::Rect{110, 100, 200, 25}));
    EXPECT_EQ(field->text(), "210");
    EXPECT_NE(field->editFilter(), nullptr);
    EXPECT_EQ(ext.GetControlGroup(), 1);

    EXPECT_EQ(ext.UpdateConflictsPanelControlFromPPD(f.ppd), 0);
    EXPECT_TRUE(field->isEnabled());
    // The default is the PPD's 210, not the empty text in the ini data.
    ext.SetControlValueToDefault();
    EXPECT_EQ(ext.GetControlBlkPtr()->text(), "210");
    // Hidden and disabled are separate states: ResetStatus enables the field again but does not
    // show it.
    field->setHidden(true);
    ext.Disable();
    ext.ResetStatus();
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(field->isHidden());
}

} // namespace
} // namespace qz::controlkit
