// Registry, search order, reset and the sheets' strings table, with probes for controls.
#include "base_print_panel.h"
#include "popup_win_in_panel.h"

#include <pde_interfaces.h>
#include <ui_headless.h>

#include <gtest/gtest.h>

#include <cups/ppd.h>

namespace qz::controlkit {
namespace {

// Building the path from the source directory keeps the tests independent of the folder they are
// run from.
const std::filesystem::path kData =
    std::filesystem::path(QZ_SOURCE_DIR) / "controlkit/tests/data/panels";

// Counts its destruction and stands for an installable control when asked to.
class Probe final : public BaseControl {
  public:
    // The counter belongs to the test and must outlive the probe, which writes to it when
    // destroyed; null turns counting off.
    explicit Probe(int *destroyed = nullptr, ControlList disables = {})
        : destroyed_(destroyed), disables_(disables) {}
    ~Probe() override {
        if (destroyed_ != nullptr)
            ++*destroyed_;
    }
    // The PPD is ignored and the given list is applied unconditionally, so a disabled target
    // proves that the panel made this call.
    int ConstrainPanelControlFromPPD(ppd_file_t *) override {
        DisableControlConstrains(disables_);
        return 0;
    }

  private:
    int *destroyed_;
    ControlList disables_;
};

class Host final : public platform::PDEPlugInCallback {
  public:
    // The PPD is borrowed, so the test that opened it must also close it, after the last call that
    // reads it.
    explicit Host(ppd_file_t *ppd) : ppd_(ppd) {}
    platform::PrintSession *printSession() override { return nullptr; }
    platform::PrintSettings *printSettings() override { return nullptr; }
    ppd_file_t *ppdFile() override { return ppd_; }
    platform::PageFormat *pageFormat() override { return nullptr; }
    bool willChangePPDOptionKeyValue(std::string_view, std::string_view) override { return true; }

  private:
    ppd_file_t *ppd_;
};

struct Widgets {
    // The toolkit is declared before the view, so it is destroyed after the view and the widgets
    // it made.
    ui::HeadlessToolkit toolkit;
    std::unique_ptr<ui::View> view = toolkit.make<ui::View>({0, 0, 400, 300});
    ui::Widget *Make(int tag) {
        auto widget = toolkit.make<ui::Button>({0, 0, 80, 22});
        widget->setTag(tag);
        // The view owns the button, so the returned pointer is good for as long as the button
        // stays in the view.
        return &view->addChild(std::move(widget));
    }
};

std::unique_ptr<Probe> ProbeOn(ui::Widget *widget, int *destroyed = nullptr,
                               ControlList disables = {}) {
    auto probe = std::make_unique<Probe>(destroyed, disables);
    probe->CreateControl(widget);
    return probe;
}

TEST(BasePrintPanel, RegistryRefusesControlsWithoutUIControlAndSearchesOwnListFirst) {
    Widgets w;
    BasePrintPanel panel;
    panel.CreatePanel(w.view.get());
    int destroyed = 0;
    EXPECT_EQ(panel.RunTimeAddNewControl(ProbeOn(w.Make(1))), 0);
    // A refused control is still consumed: the call answers 1 and the probe is destroyed at once,
    // so callers must not keep a pointer to it.
    EXPECT_EQ(panel.RunTimeAddNewControl(ProbeOn(nullptr, &destroyed)), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(panel.GetControlCount(), 1);

    auto sheet = std::make_unique<PopupWinInPanel>(nullptr, "Title");
    BaseControl *sheetOwn = nullptr;
    {
        // Tag 1 is on both the panel and the sheet, to test which is found first, while tag 7 is
        // on the sheet alone.
        auto probe = ProbeOn(w.Make(1));
        auto other = ProbeOn(w.Make(7));
        sheetOwn = other.get();
        sheet->RunTimeAddNewControl(std::move(probe));
        sheet->RunTimeAddNewControl(std::move(other));
    }
    PopupWinInPanel *s = sheet.get();
    // Ownership moves to the panel, which also makes itself the sheet's parent. The raw pointer
    // taken beforehand stays usable.
    EXPECT_EQ(panel.RunTimeAddNewWindow(std::move(sheet)), 0);
    EXPECT_EQ(s->GetParentWnd(), &panel);
    // The panel's own list is searched before its windows, so the shared tag 1 gives the panel's
    // control. Tag 7 is then found in the sheet, and an unknown tag gives null.
    EXPECT_EQ(panel.GetPanelControl(1), panel.GetControlAt(0));
    EXPECT_EQ(panel.GetPanelControl(7), sheetOwn);
    EXPECT_EQ(panel.GetPanelControl(99), nullptr);
    EXPECT_EQ(s->ActivateWindow(), 0); // no window
}

TEST(BasePrintPanel, KeyboardOrderFollowsTheListedTagsAndPassesOverMissingOnes) {
    Widgets w;
    BasePrintPanel panel;
    panel.CreatePanel(w.view.get());
    ui::Widget *a = w.Make(1);
    ui::Widget *b = w.Make(2);
    ui::Widget *c = w.Make(3);
    ui::Widget *d = w.Make(4);
    constexpr ControlID kOrder[] = {3, 99, 1, 4};
    // The widgets start in the order 1, 2, 3, 4. Tag 99 has no widget, so 3 links straight to 1
    // and 1 to 4, which gives the ring 3, 1, 4, 2 and back to 3.
    panel.SetKeyboardOrder(kOrder);
    EXPECT_EQ(w.toolkit.nextInTabOrder(*c), a);
    EXPECT_EQ(w.toolkit.nextInTabOrder(*a), d);
    EXPECT_EQ(w.toolkit.nextInTabOrder(*d), b) << "the unlisted widget keeps its place";
    EXPECT_EQ(w.toolkit.nextInTabOrder(*b), c);
}

// A pane whose rows make their UI control when initialized appends them before that.
class RowPane final : public BasePrintPanel {
  public:
    int AppendRow(std::unique_ptr<BaseControl> control) {
        // The append is protected, so a pane has to forward to it from its own code, as here.
        return RunTimeAppendControl(std::move(control));
    }
};

TEST(BasePrintPanel, RowsWithoutUIControlYetAreAppendedByTheProtectedAppend) {
    Widgets w;
    RowPane panel;
    panel.CreatePanel(w.view.get());
    int destroyed = 0;
    // The append answers 0 without a UI control and keeps the probe alive. The control gets its
    // parent panel at this point, before any UI control exists.
    EXPECT_EQ(panel.AppendRow(ProbeOn(nullptr, &destroyed)), 0);
    EXPECT_EQ(panel.AppendRow(nullptr), 1); // nothing to keep
    EXPECT_EQ(destroyed, 0);
    ASSERT_EQ(panel.GetControlCount(), 1);
    EXPECT_EQ(panel.GetControlAt(0)->GetParentPanel(), &panel);
    // The public registry keeps its rule.
    EXPECT_EQ(panel.RunTimeAddNewControl(ProbeOn(nullptr, &destroyed)), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(panel.GetControlCount(), 1);
}

TEST(BasePrintPanel, ResetReenablesAndShowsThenReappliesInstallableConstraints) {
    Widgets w;
    ppd_file_t *ppd = ppdOpenFile((kData / "demo.ppd").c_str());
    ASSERT_NE(ppd, nullptr);
    Host host(ppd);
    platform::PrintSession session;
    BasePrintPanel panel;
    panel.CreatePanel(w.view.get());
    panel.SetCurrentPrintSettings(nullptr, ppd, &host, &session);
    ui::Widget *a = w.Make(1);
    ui::Widget *b = w.Make(2);
    panel.RunTimeAddNewControl(ProbeOn(a));
    panel.RunTimeAddNewControl(ProbeOn(b));
    static const ControlID kDisableB[] = {2};
    // Installable controls are registered separately from ordinary ones. This one disables tag 2
    // whenever its constraints are applied.
    panel.RunTimeAddNewInstallableControl(ProbeOn(w.Make(3), nullptr, kDisableB));

    panel.GetControlAt(0)->Disable();
    panel.GetControlAt(0)->Hide();
    // A second Disable raises the count to 2, so one reset must clear the count outright and not
    // merely take one off it.
    panel.GetControlAt(0)->Disable();
    // The order inside the reset matters: controls are enabled and shown first, then the
    // installable rules run. The other way round, the second widget would end up enabled.
    EXPECT_EQ(panel.ResetControlStatus(), 0);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(a->isHidden());
    EXPECT_EQ(panel.GetControlAt(0)->GetDisableCount(), 0);
    EXPECT_FALSE(b->isEnabled()); // the installable rule applied again
    ppdClose(ppd);
}

TEST(PopupWinInPanel, StringsTableComesFromThePPDAttributeOnlyWhenPresent) {
    struct Case {
        const char *ppd;
        std::optional<std::string> table;
    };
    // One PPD names a strings table and the other does not. The missing attribute gives an empty
    // optional, not an empty name, and initialization still answers 0.
    for (const Case &c : {Case{"demo.ppd", "Localizable01"}, Case{"bare.ppd", std::nullopt}}) {
        ppd_file_t *ppd = ppdOpenFile((kData / c.ppd).c_str());
        ASSERT_NE(ppd, nullptr);
        ui::HeadlessToolkit toolkit;
        auto window = toolkit.make<ui::Window>({0, 0, 200, 100});
        // The sheet gets a plain pointer to the window, which is declared earlier and so outlives
        // it.
        PopupWinInPanel sheet(window.get(), "Setup Sheet");
        EXPECT_EQ(sheet.InitializeUserPane(nullptr, ppd), 0);
        EXPECT_EQ(sheet.GetStringsTableName(), c.table) << c.ppd;
        ppdClose(ppd);
    }
}

} // namespace
} // namespace qz::controlkit
