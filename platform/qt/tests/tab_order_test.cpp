// Keyboard order on both backends: one body over a small window; on Qt the Tab key itself must
// go where the toolkit says it goes.
#include <ui_headless.h>
#include <ui_qt.h>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qz::platform::ui {
namespace {

enum class Backend { Headless, Qt };

void PrintTo(Backend backend, std::ostream *os) {
    *os << (backend == Backend::Qt ? "Qt" : "Headless");
}

class TabOrder : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (GetParam() == Backend::Qt)
            kit_ = std::make_unique<QtToolkit>();
        else
            kit_ = std::make_unique<HeadlessToolkit>();
        window_ = kit_->make<Window>({0, 0, 300, 300});
        int y = 260;
        for (const char *name : {"radio", "label", "user", "password", "domain", "ok"}) {
            const std::string n = name;
            std::unique_ptr<Widget> widget;
            if (n == "radio")
                widget = kit_->make<RadioButton>({10, y, 200, 24});
            else if (n == "label")
                widget = kit_->make<Label>({10, y, 200, 24});
            else if (n == "ok")
                widget = kit_->make<Button>({10, y, 80, 30});
            else
                widget = kit_->make<TextField>({10, y, 200, 24});
            widget->setObjectName(name);
            window_->addChild(std::move(widget));
            y -= 40;
        }
    }
    void TearDown() override {
        window_->setHidden(true);
        window_.reset();
        kit_.reset();
    }

    Widget &W(const char *name) const { return *window_->findByName(name); }

    // The names Tab visits from `start` until it comes back (or 10 steps).
    std::vector<std::string> Chain(const char *start) const {
        std::vector<std::string> names;
        const Widget *at = &W(start);
        for (int i = 0; i < 10; ++i) {
            at = kit_->nextInTabOrder(*at);
            if (at == nullptr)
                break;
            names.emplace_back(at->objectName());
            if (at == &W(start))
                break;
        }
        return names;
    }

    std::unique_ptr<Toolkit> kit_;
    std::unique_ptr<Window> window_;
};

using Names = std::vector<std::string>;

TEST_P(TabOrder, DocumentOrderThenTheProgramsOrderSkippingWhatCannotTakeTheFocus) {
    // Labels take no focus; the order wraps round.
    EXPECT_EQ(Chain("radio"), (Names{"user", "password", "domain", "ok", "radio"}));

    // The domain first after the radio, then the user: "domain" leaves its old place.
    kit_->setTabOrder(W("radio"), W("domain"));
    kit_->setTabOrder(W("domain"), W("user"));
    EXPECT_EQ(Chain("radio"), (Names{"domain", "user", "password", "ok", "radio"}));

    // Hidden and disabled widgets are passed over, and come back when shown and enabled.
    W("user").setHidden(true);
    W("ok").setEnabled(false);
    EXPECT_EQ(Chain("radio"), (Names{"domain", "password", "radio"}));
    W("user").setHidden(false);
    W("ok").setEnabled(true);
    EXPECT_EQ(Chain("radio"), (Names{"domain", "user", "password", "ok", "radio"}));

    // Widgets of another window are never chained in.
    auto other = kit_->make<Window>({0, 0, 100, 100});
    Widget &stranger = other->addChild(kit_->make<TextField>({0, 0, 50, 20}));
    kit_->setTabOrder(W("radio"), stranger);
    EXPECT_EQ(Chain("radio"), (Names{"domain", "user", "password", "ok", "radio"}));
    EXPECT_EQ(kit_->nextInTabOrder(stranger), nullptr);
}

// What the toolkit answers is where the Tab key really goes.
TEST(TabOrderQt, TheTabKeyFollowsTheAnswer) {
    QtToolkit kit;
    auto window = kit.make<Window>({0, 0, 300, 200});
    Widget &a = window->addChild(kit.make<TextField>({10, 150, 200, 24}));
    Widget &b = window->addChild(kit.make<TextField>({10, 110, 200, 24}));
    Widget &c = window->addChild(kit.make<TextField>({10, 70, 200, 24}));
    kit.setTabOrder(a, c);
    kit.setTabOrder(c, b);
    window->setHidden(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtToolkit::qWidget(*window)));
    QtToolkit::qWidget(*window)->activateWindow();
    a.setFocus();
    QApplication::processEvents();
    for (Widget *expected : {&c, &b, &a}) {
        Widget *from = kit.focusedWidget();
        ASSERT_NE(from, nullptr);
        EXPECT_EQ(kit.nextInTabOrder(*from), expected);
        QTest::keyClick(QtToolkit::qWidget(*from), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(kit.focusedWidget(), expected);
    }
    window->setHidden(true);
}

// A widget that is disabled or hidden while it has the keyboard passes it on in the order.
TEST_P(TabOrder, TheFocusLeavesAWidgetThatIsDisabledOrHidden) {
    kit_->setTabOrder(W("user"), W("domain"));
    kit_->setTabOrder(W("domain"), W("password"));
    window_->setHidden(false);
    if (GetParam() == Backend::Qt) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtToolkit::qWidget(*window_)));
        QtToolkit::qWidget(*window_)->activateWindow();
    }
    W("user").setFocus();
    QApplication::processEvents();
    ASSERT_EQ(kit_->focusedWidget(), &W("user"));
    W("user").setEnabled(false);
    QApplication::processEvents();
    EXPECT_EQ(kit_->focusedWidget(), &W("domain"));
    W("domain").setHidden(true);
    QApplication::processEvents();
    EXPECT_EQ(kit_->focusedWidget(), &W("password"));
}

INSTANTIATE_TEST_SUITE_P(Backends, TabOrder, ::testing::Values(Backend::Headless, Backend::Qt),
                         [](const auto &info) {
                             return std::string(info.param == Backend::Qt ? "Qt" : "Headless");
                         });

} // namespace
} // namespace qz::platform::ui
