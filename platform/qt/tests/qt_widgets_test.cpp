// The Qt backend's mapping, widget by widget, acted on with real Qt events.
#include <ui_qt.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qz::platform::ui {
namespace {

// Gives null for a widget this backend did not make. The tests dereference the result unchecked
// because their widgets come from a QtToolkit.
QWidget *Q(const Widget &widget) {
    return QtToolkit::qWidget(widget);
}

class QtWidgets : public ::testing::Test {
  protected:
    // Widgets keep a reference to the toolkit's state. As a fixture member the toolkit outlives
    // the widgets local to a test body.
    QtToolkit kit_;
};

// Toolkit frames count y from the parent's bottom edge, Qt geometry from its top. The Qt top is
// therefore parent height - y - height, which for the button is 200 - 20 - 30 = 150.
TEST_F(QtWidgets, FramesBecomeTopLeftGeometryAlsoWhenTheParentGrows) {
    auto view = kit_.make<View>({0, 0, 300, 200});
    Widget &low = view->addChild(kit_.make<Button>({10, 20, 80, 30}));
    Widget &high = view->addChild(kit_.make<Label>({10, 150, 80, 20}));
    EXPECT_EQ(Q(low)->geometry(), QRect(10, 200 - 20 - 30, 80, 30));
    EXPECT_EQ(Q(high)->geometry(), QRect(10, 200 - 150 - 20, 80, 20));
    EXPECT_GT(Q(low)->y(), Q(high)->y()); // y grows upward

    // The view is not shown yet, so the children cannot wait for a resize event. setFrame
    // re-places them itself, and the button's top goes from 150 to 210.
    view->setFrame({0, 0, 300, 260}); // the program's change
    EXPECT_EQ(Q(low)->geometry(), QRect(10, 260 - 20 - 30, 80, 30));
    Q(*view)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Q(*view)));
    // This goes round setFrame. The container's event filter sees the new size, copies it into the
    // view's frame and places the children again, so the button's top becomes 350.
    Q(*view)->resize(300, 400); // Qt's own (a layout, the user)
    QCoreApplication::processEvents();
    EXPECT_EQ(Q(low)->geometry(), QRect(10, 400 - 20 - 30, 80, 30));
    EXPECT_EQ(view->frame().height, 400);
    // Only the Qt geometry moved. The child's own frame is relative to the bottom edge and needs
    // no update when the parent grows.
    EXPECT_EQ(low.frame(), (Rect{10, 20, 80, 30}));
}

TEST_F(QtWidgets, TagNameAndTheWayBack) {
    auto view = kit_.make<View>({0, 0, 100, 100});
    Widget &box = view->addChild(kit_.make<CheckBox>({0, 0, 50, 20}));
    box.setTag(402);
    box.setObjectName("cover");
    EXPECT_EQ(Q(box)->property("tag").toInt(), 402);
    EXPECT_EQ(Q(box)->objectName(), "cover");
    // The way back reads the toolkit pointer stored as a property on the Qt widget, so it must
    // yield the very same object.
    EXPECT_EQ(QtToolkit::fromQWidget(Q(box)), &box);
    EXPECT_EQ(view->findByTag(402), &box);
    EXPECT_EQ(box.parent(), view.get());
}

// Program changes never send the action; the user's acts (real events) always do.
TEST_F(QtWidgets, ActionsFollowUserEventsOnly) {
    auto window = kit_.make<Window>({0, 0, 300, 200});
    auto *check = widget_cast<CheckBox>(&window->addChild(kit_.make<CheckBox>({10, 10, 120, 24})));
    auto *radio =
        widget_cast<RadioButton>(&window->addChild(kit_.make<RadioButton>({10, 40, 120, 24})));
    auto *popUp =
        widget_cast<PopUpButton>(&window->addChild(kit_.make<PopUpButton>({10, 80, 150, 28})));
    auto *stepper = widget_cast<Stepper>(&window->addChild(kit_.make<Stepper>({200, 80, 60, 28})));
    check->setTitle("Staple");
    radio->setTitle("Colour");
    for (const char *title : {"A4", "Letter", "Legal"})
        popUp->addItem(title);
    // While items are enabled automatically, an item's own flag is ignored and "Legal" would stay
    // selectable. This has to be off for the next line to have an effect.
    popUp->setAutoenablesItems(false);
    popUp->setItemEnabled(2, false);
    std::vector<std::string> sent;
    for (Widget *w : std::initializer_list<Widget *>{check, radio, popUp, stepper})
        w->setAction([&sent](Widget &sender) { sent.push_back(std::string(sender.objectName())); });
    // The actions read the sender's name when they run, so naming the widgets after setting the
    // actions is enough.
    check->setObjectName("check");
    radio->setObjectName("radio");
    popUp->setObjectName("popUp");
    stepper->setObjectName("stepper");

    // These calls leave both toggles on, "Letter" selected and the stepper clamped from 9 to 3.
    // The clicks below start from that state.
    check->setState(1);
    radio->setState(1);
    popUp->selectItem(1);
    stepper->setRange(1, 3);
    stepper->setValue(9);
    EXPECT_EQ(stepper->value(), 3);
    EXPECT_TRUE(sent.empty());

    window->setHidden(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Q(*window)));
    // The box was on, so one click turns it off and logs "check".
    QTest::mouseClick(Q(*check), Qt::LeftButton, {}, Q(*check)->rect().center());
    EXPECT_EQ(check->state(), 0);
    QTest::mouseClick(Q(*radio), Qt::LeftButton, {}, Q(*radio)->rect().center());
    EXPECT_EQ(radio->state(), 1);             // a click turns a radio button on, never off
    QTest::keyClick(Q(*stepper), Qt::Key_Up); // at the maximum: the value stays, the act counts
    EXPECT_EQ(stepper->value(), 3);

    // A pop-up item chosen through the list the user sees; a disabled one cannot be chosen.
    auto *combo = static_cast<QComboBox *>(Q(*popUp));
    QAbstractItemView *list = combo->view();
    // The disabled state must reach the combo box's model, because the list goes by the model's
    // flags.
    EXPECT_FALSE(combo->model()->flags(combo->model()->index(2, 0)) & Qt::ItemIsEnabled);
    // The list has to be open before an item's rectangle is asked for and clicked.
    combo->showPopup();
    const QRect item = list->visualRect(combo->model()->index(0, 0));
    // Item rectangles are in viewport coordinates, and an item view takes its mouse events there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(popUp->selectedIndex(), 0);
    // The refusal comes before any signal is emitted, so it adds no fifth entry to the log checked
    // next.
    EXPECT_FALSE(popUp->userSelectItem(2));
    EXPECT_EQ(sent, (std::vector<std::string>{"check", "radio", "stepper", "popUp"}));
    window->setHidden(true);
}

// The field hears the focus move to another widget of its window, as the headless one does.
TEST_F(QtWidgets, FieldHearsTheFocusGoElsewhere) {
    auto window = kit_.make<Window>({0, 0, 300, 200});
    auto *field =
        widget_cast<TextField>(&window->addChild(kit_.make<TextField>({10, 10, 120, 24})));
    auto *other =
        widget_cast<TextField>(&window->addChild(kit_.make<TextField>({10, 50, 120, 24})));
    int lost = 0;
    field->setFocusLostAction([&lost](Widget &) { ++lost; });
    window->setHidden(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Q(*window)));
    // Keyboard focus is only delivered within the active window, so the window is activated before
    // the field asks for it.
    Q(*window)->activateWindow();
    field->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(lost, 0);
    // The focus moves for a reason other than window activation or a pop-up. Those two are
    // filtered out and would not count as a loss.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(lost, 1);
    window->setHidden(true);
}

// A stepper is its two arrows: a click on the upper half steps up, on the lower half down.
TEST_F(QtWidgets, StepperArrowsAreItsHalves) {
    auto window = kit_.make<Window>({0, 0, 300, 200});
    // At a height of 27 the halves meet at y = 13, so a click at y = 4 steps up and one at y = 23
    // steps down.
    auto *stepper = widget_cast<Stepper>(&window->addChild(kit_.make<Stepper>({10, 10, 19, 27})));
    int sent = 0;
    stepper->setAction([&sent](Widget &) { ++sent; });
    stepper->setRange(0, 10);
    stepper->setValue(5);
    window->setHidden(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Q(*window)));
    QTest::mouseClick(Q(*stepper), Qt::LeftButton, {}, QPoint(9, 4));
    EXPECT_EQ(stepper->value(), 6);
    QTest::mouseClick(Q(*stepper), Qt::LeftButton, {}, QPoint(9, 23));
    QTest::mouseClick(Q(*stepper), Qt::LeftButton, {}, QPoint(9, 23));
    // One step up and two down take the value from 5 through 6 to 4. Each click sends the action
    // once, while setRange and setValue send nothing, hence 3 below.
    EXPECT_EQ(stepper->value(), 4);
    EXPECT_EQ(sent, 3);
    window->setHidden(true);
}

// Nested modal runs end innermost first with their own codes; modalWindow follows them.
TEST_F(QtWidgets, NestedModalRunsAndTheAlertsButtonsInOrder) {
    auto outer = kit_.make<Window>({0, 0, 300, 200});
    auto inner = kit_.make<Window>({0, 0, 200, 100});
    int innerCode = 0;
    int answer = -1;
    std::vector<QString> titles;
    // Each run blocks in its own event loop, so the next step is queued with a zero timer
    // beforehand and fires inside that loop. Capturing locals by reference works because
    // outer->runModal() returns only after the nested steps are done.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(kit_.modalWindow(), outer.get());
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(kit_.modalWindow(), inner.get());
            QTimer::singleShot(0, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                // The message box carries no toolkit pointer, so modalWindow falls back to the
                // stack of running windows and finds the inner one.
                EXPECT_EQ(kit_.modalWindow(), inner.get()); // an alert is not a window
                EXPECT_EQ(box->informativeText(), "Replace the toner?");
                // findChildren promises nothing about the layout on screen. Sorting by x gives the
                // order the user sees from left to right.
                QList<QAbstractButton *> shown = box->findChildren<QAbstractButton *>();
                std::sort(shown.begin(), shown.end(),
                          [](auto *a, auto *b) { return a->x() < b->x(); });
                for (QAbstractButton *b : shown)
                    titles.push_back(b->text());
                // The second button, "Later", is clicked. runAlert returns the index in the
                // alert's own list, so the answer is 1.
                QTest::mouseClick(shown[1], Qt::LeftButton, {}, shown[1]->rect().center());
            });
            answer = kit_.runAlert({"",
                                    "Replace the toner?",
                                    {"Replace", "Later", "Cancel"},
                                    AlertStyle::Informational});
            // Control is back here only once the alert has closed. The code 7 becomes the result
            // of inner->runModal() when this callback returns.
            inner->stopModal(7);
        });
        innerCode = inner->runModal();
        outer->stopModal(3);
    });
    EXPECT_EQ(outer->runModal(), 3);
    EXPECT_EQ(innerCode, 7);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(titles, (std::vector<QString>{"Replace", "Later", "Cancel"}));
    // Both runs have taken themselves off the stack by now.
    EXPECT_EQ(kit_.modalWindow(), nullptr);
    EXPECT_TRUE(outer->isHidden());
}

// Alert texts can carry a PPD's texts: markup in them is shown as it stands, never rendered,
// loaded or followed, in the message and in the informative text alike.
TEST_F(QtWidgets, AlertTextsStayPlain) {
    const std::string message = "<b>Tray</b> &amp; <img src=\"/etc/hostname\">";
    const std::string informative = "<a href=\"https://example.invalid/\">Staple</a><br>%s %n";
    // A failed ASSERT inside the callback leaves only the callback. This flag shows that the
    // checks were reached and the loop finished.
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QStringList texts;
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue; // the icon
            // A label returns its source string even when it renders it as rich text, so comparing
            // texts would not be enough. The format itself has to be checked.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            EXPECT_FALSE(label->openExternalLinks()) << label->objectName().toStdString();
            texts << label->text();
        }
        EXPECT_TRUE(texts.contains(QString::fromStdString(message)));
        EXPECT_TRUE(texts.contains(QString::fromStdString(informative)));
        checked = true;
        // value(0) gives null for an empty list instead of reading past its end. The click is what
        // lets the blocking runAlert below return.
        QAbstractButton *button = box->findChildren<QAbstractButton *>().value(0);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    });
    (void)kit_.runAlert({message, informative, {"OK"}, AlertStyle::Warning});
    EXPECT_TRUE(checked);
}

TEST_F(QtWidgets, SizedToFitLabelsHoldTheirText) {
    auto view = kit_.make<View>({0, 0, 400, 100});
    // The starting size of 5 by 5 is too small for the text, so the sizes checked below can only
    // come from sizeToFit.
    auto *label = widget_cast<Label>(&view->addChild(kit_.make<Label>({10, 10, 5, 5})));
    label->setText("ユーザー名 / User name");
    label->sizeToFit();
    // The label's own font is measured, since it may differ from the application's. The
    // comparisons are lower bounds because the size hint may include margins.
    const QFontMetrics metrics(Q(*label)->font());
    EXPECT_GE(label->frame().width,
              metrics.horizontalAdvance(QString::fromUtf8("ユーザー名 / User name")));
    EXPECT_GE(label->frame().height, metrics.height());
    EXPECT_EQ(label->frame().x, 10);
    EXPECT_EQ(label->frame().y, 10); // the origin stays
}

} // namespace
} // namespace qz::platform::ui
