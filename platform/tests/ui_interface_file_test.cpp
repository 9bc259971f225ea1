// The interface file reader: what it takes from a `.ui` file, and the files it refuses.
#include <bundle.h>
#include <ui_headless.h>
#include <ui_interface_file.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qz::platform::ui {
namespace {

// The sample pane is read from the source tree. Its place inside a plugin's Resources directory
// matters, as the bundle test derives the bundle from this path.
const std::filesystem::path kPaneFile = std::filesystem::path(QZ_SOURCE_DIR) /
                                        "platform/tests/data/TestPane.plugin/Resources/TestPane.ui";

// Wraps widget markup in the smallest valid interface file, so each test spells out only the part
// it is about. With an empty argument it gives a well-formed file without widgets, which one of
// the error cases uses.
std::string form(const std::string &widgets) {
    return "<?xml version=\"1.0\"?><ui version=\"4.0\"><class>F</class>" + widgets + "</ui>";
}

TEST(InterfaceFile, ReadsThePaneWithItsOutletsTagsAndProperties) {
    HeadlessToolkit toolkit;
    std::string error;
    auto file = InterfaceFile::load(kPaneFile, toolkit, &error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_EQ(file->className(), "TestPane");
    ASSERT_EQ(file->topLevelCount(), 2u) << "the pane view and its sheet";
    EXPECT_EQ(file->topLevelAt(0).objectName(), "TestPane");
    EXPECT_EQ(file->topLevelAt(1).objectName(), "setupSheet");

    auto *paper = file->outlet<PopUpButton>("paperPopup");
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->tag(), 101);
    // The bottom edge is the parent's height less the y and the widget's own height: 320 - 20 - 25
    // = 275.
    EXPECT_EQ(paper->frame(), (Rect{110, 275, 200, 25})) << "Designer y 20 in a 320-high pane";
    ASSERT_EQ(paper->itemCount(), 2);
    EXPECT_EQ(paper->itemTitle(1), "Letter");
    EXPECT_EQ(paper->parent(), &file->topLevelAt(0));

    EXPECT_EQ(file->findByTag(101), paper);
    EXPECT_EQ(file->findByTag(100), &file->topLevelAt(0));
    EXPECT_EQ(file->findByTag(999), nullptr);
    // An outlet is looked up by name and class together, so a wrong class gives null instead of a
    // pointer of the wrong type.
    EXPECT_EQ(file->outlet<CheckBox>("paperPopup"), nullptr) << "outlet of another class";

    auto *mm = file->outlet<RadioButton>("mmRadio");
    auto *inch = file->outlet<RadioButton>("inchRadio");
    ASSERT_TRUE(mm && inch);
    EXPECT_EQ(mm->state(), 1);
    EXPECT_EQ(inch->state(), 0);
    // A layout makes no widget of its own, so the radio button's parent is the group box around
    // it.
    EXPECT_EQ(widget_cast<GroupBox>(mm->parent())->title(), "Options")
        << "widgets in a layout belong to the layout's owner";

    auto *stepper = file->outlet<Stepper>("copiesStepper");
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->minimum(), 1);
    EXPECT_EQ(stepper->maximum(), 999);
    EXPECT_EQ(stepper->value(), 1);

    auto *sheet = file->outlet<Window>("setupSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "Setup Sheet Title");
    // A window has no parent widget, which is why the sheet counts as a second top-level object
    // beside the pane.
    EXPECT_EQ(sheet->parent(), nullptr);
    EXPECT_EQ(file->outlet<DatePicker>("startTime")->dateTime(), (DateTime{2000, 1, 1, 9, 5, 0}));
    EXPECT_EQ(file->outlet<Button>("okButton")->title(), "OK");

    // Taking the objects moves them out of the file, so its lookup by name finds nothing
    // afterwards. Fetch the outlets before this call.
    auto objects = file->takeTopLevelObjects();
    EXPECT_EQ(objects.size(), 2u);
    EXPECT_EQ(file->findByName("paperPopup"), nullptr);
}

// Designer's y runs down from the parent's top edge; frames run up from its bottom edge.
TEST(InterfaceFile, GeometryBecomesBottomLeftInTheParent) {
    HeadlessToolkit toolkit;
    std::string error;
    auto file = InterfaceFile::parse(form(R"(
<widget class="QWidget" name="pane">
 <property name="geometry"><rect><x>0</x><y>40</y><width>300</width><height>200</height></rect></property>
 <widget class="QComboBox" name="row">
  <property name="geometry"><rect><x>20</x><y>10</y><width>120</width><height>25</height></rect></property>
 </widget>
 <widget class="QGroupBox" name="box">
  <property name="geometry"><rect><x>10</x><y>50</y><width>280</width><height>140</height></rect></property>
  <widget class="QCheckBox" name="inBox">
   <property name="geometry"><rect><x>5</x><y>115</y><width>100</width><height>25</height></rect></property>
  </widget>
 </widget>
 <widget class="QDialog" name="sheet">
  <property name="geometry"><rect><x>0</x><y>0</y><width>250</width><height>120</height></rect></property>
  <widget class="QPushButton" name="ok">
   <property name="geometry"><rect><x>160</x><y>80</y><width>80</width><height>30</height></rect></property>
  </widget>
 </widget>
</widget>)"),
                                     toolkit, &error);
    ASSERT_NE(file, nullptr) << error;
    // There is no parent height to flip against, so y stays 40.
    EXPECT_EQ(file->findByName("pane")->frame(), (Rect{0, 40, 300, 200})) << "top level: as is";
    // Flipped in the pane, 200 high: 200 - 10 - 25 = 165.
    EXPECT_EQ(file->findByName("row")->frame(), (Rect{20, 165, 120, 25}));
    // By the same rule, 200 - 50 - 140 = 10.
    EXPECT_EQ(file->findByName("box")->frame(), (Rect{10, 10, 280, 140}));
    // The nearest parent counts, not the pane: in the box, 140 high, 140 - 115 - 25 = 0.
    EXPECT_EQ(file->findByName("inBox")->frame(), (Rect{5, 0, 100, 25})) << "the box's bottom row";
    // The sheet is nested in the pane's markup, but its y is not flipped. Treated as a child it
    // would have come out at 200 - 0 - 120 = 80.
    EXPECT_EQ(file->findByName("sheet")->frame(), (Rect{0, 0, 250, 120}))
        << "a window stands alone";
    // Inside the window the flip applies again, now with the sheet's own height: 120 - 80 - 30 =
    // 10.
    EXPECT_EQ(file->findByName("ok")->frame(), (Rect{160, 10, 80, 30}));
}

TEST(InterfaceFile, ReadsStatesAndTexts) {
    HeadlessToolkit toolkit;
    std::string error;
    auto file = InterfaceFile::parse(form(R"(
<widget class="QDialog" name="d">
 <widget class="QLineEdit" name="field">
  <property name="text"><string>abc</string></property>
  <property name="readOnly"><bool>true</bool></property>
  <property name="enabled"><bool>false</bool></property>
 </widget>
 <widget class="QLabel" name="label">
  <property name="text"><string>Title:</string></property>
  <property name="visible"><bool>false</bool></property>
  <property name="font"><font><pointsize>11</pointsize></font></property>
 </widget>
 <widget class="QCheckBox" name="check">
  <property name="checked"><bool>true</bool></property>
  <property name="tag" stdset="0"><number> -3 </number></property>
 </widget>
 <widget class="QDateTimeEdit" name="when">
  <property name="dateTime"><datetime><hour>23</hour><minute>1</minute><second>2</second>
   <year>2024</year><month>3</month><day>7</day></datetime></property>
 </widget>
</widget>)"),
                                     toolkit, &error);
    // The label's font property has no counterpart here. Loading succeeds all the same, so such a
    // property is passed over and is not an error.
    ASSERT_NE(file, nullptr) << error;
    auto *field = file->outlet<TextField>("field");
    EXPECT_EQ(field->text(), "abc");
    // The file says readOnly while the widget keeps the opposite, so true has to become not
    // editable.
    EXPECT_FALSE(field->isEditable());
    EXPECT_FALSE(field->isEnabled());
    auto *label = file->outlet<Label>("label");
    EXPECT_EQ(label->text(), "Title:");
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(file->outlet<CheckBox>("check")->state(), 1);
    // Spaces around the number are accepted, and a negative tag works like any other.
    EXPECT_EQ(file->findByTag(-3), file->findByName("check"));
    // The parts of the date are read by element name: the file lists the hour first, the DateTime
    // starts with the year.
    EXPECT_EQ(file->outlet<DatePicker>("when")->dateTime(), (DateTime{2024, 3, 7, 23, 1, 2}));
    EXPECT_EQ(file->outlet<Widget>("d")->tag(), 0) << "no tag property reads as 0";
}

TEST(InterfaceFile, TabStopsSetTheKeyboardOrderWithinEachWindow) {
    HeadlessToolkit toolkit;
    std::string error;
    auto file = InterfaceFile::parse(form(R"(
<widget class="QDialog" name="d">
 <widget class="QLineEdit" name="a"/>
 <widget class="QLineEdit" name="b"/>
 <widget class="QLineEdit" name="c"/>
</widget>
<widget class="QDialog" name="e">
 <widget class="QLineEdit" name="x"/>
 <widget class="QLineEdit" name="y"/>
</widget>
<tabstops>
 <tabstop>c</tabstop><tabstop>nowhere</tabstop><tabstop>a</tabstop><tabstop>b</tabstop>
 <tabstop>y</tabstop><tabstop>x</tabstop>
</tabstops>)"),
                                     toolkit, &error);
    ASSERT_NE(file, nullptr) << error;
    Widget *a = file->findByName("a");
    Widget *b = file->findByName("b");
    Widget *c = file->findByName("c");
    // The stops put c first although the file declares a, b, c, so a match here comes from the tab
    // stops and not from the order of creation.
    EXPECT_EQ(toolkit.nextInTabOrder(*c), a) << "a stop naming no widget is passed over";
    EXPECT_EQ(toolkit.nextInTabOrder(*a), b);
    // The order is a ring, so the last stop leads back to the first.
    EXPECT_EQ(toolkit.nextInTabOrder(*b), c);
    Widget *x = file->findByName("x");
    Widget *y = file->findByName("y");
    // One list of stops covers both windows, but each window gets its own ring. After b comes c
    // and not y, so the focus cannot leave the window.
    EXPECT_EQ(toolkit.nextInTabOrder(*y), x);
    EXPECT_EQ(toolkit.nextInTabOrder(*x), y);
}

// One refused file: its name, the markup to parse and the complete message expected. The name also
// becomes part of the test's name, so it may hold only letters and digits.
struct BadFile {
    const char *name;
    std::string xml;
    std::string error;
    // Lets a failing case print its short name instead of the raw contents of the struct.
    friend void PrintTo(const BadFile &c, std::ostream *os) { *os << c.name; }
};

class InterfaceFileErrors : public testing::TestWithParam<BadFile> {};

// The whole message is compared, so changing any wording in the reader means changing the case
// too. A refused file gives no object at all, not a partly built one.
TEST_P(InterfaceFileErrors, AreRefusedWithTheReason) {
    HeadlessToolkit toolkit;
    std::string error;
    EXPECT_EQ(InterfaceFile::parse(GetParam().xml, toolkit, &error), nullptr);
    EXPECT_EQ(error, GetParam().error);
}

// Messages about a widget start with its class as written in the file and its name, so the faulty
// element can be found. The tag cases cover three ways to fail: a string element even though it
// holds 7, trailing text as in 7x, and 99999999999, which does not fit a 32-bit integer. The parse
// error counts bytes from 0, so byte 10 is the last of the 11 in the first case.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterfaceFileErrors,
    testing::Values(
        BadFile{"NotXml", "<ui><widget", "not XML: Error parsing start element tag at byte 10"},
        BadFile{"NoUi", "<form/>", "not an interface file: no <ui> element"},
        BadFile{"NoWidget", form(""), "not an interface file: no widget"},
        BadFile{
            "UnknownClass",
            form(R"(<widget class="QWidget" name="w"><widget class="QSlider" name="s"/></widget>)"),
            "QSlider \"s\": unknown widget class"},
        BadFile{
            "TagNotInteger",
            form(
                R"(<widget class="QWidget" name="w"><property name="tag" stdset="0"><string>7</string></property></widget>)"),
            "QWidget \"w\": tag is not an integer"},
        BadFile{
            "TagWithText",
            form(
                R"(<widget class="QWidget" name="w"><property name="tag" stdset="0"><number>7x</number></property></widget>)"),
            "QWidget \"w\": tag is not an integer"},
        BadFile{
            "TagOutOfRange",
            form(
                R"(<widget class="QWidget" name="w"><property name="tag" stdset="0"><number>99999999999</number></property></widget>)"),
            "QWidget \"w\": tag is not an integer"},
        BadFile{
            "DuplicateName",
            form(
                R"(<widget class="QWidget" name="w"><widget class="QLabel" name="a"/><widget class="QCheckBox" name="a"/></widget>)"),
            "QCheckBox \"a\": a second object of this name"},
        BadFile{
            "ChildOfAButton",
            form(
                R"(<widget class="QWidget" name="w"><widget class="QPushButton" name="b"><widget class="QLabel" name="l"/></widget></widget>)"),
            "QPushButton \"b\": cannot hold widgets"},
        BadFile{
            "StepperBound",
            form(
                R"(<widget class="QSpinBox" name="s"><property name="maximum"><number>ten</number></property></widget>)"),
            "QSpinBox \"s\": maximum is not an integer"}),
    [](const testing::TestParamInfo<BadFile> &info) { return info.param.name; });

TEST(InterfaceFile, IsFoundInItsBundleByName) {
    HeadlessToolkit toolkit;
    // Two steps up from the file, past Resources, lies the plugin directory, which is the bundle.
    auto bundle = Bundle::open(kPaneFile.parent_path().parent_path());
    ASSERT_NE(bundle, nullptr);
    // The error argument can be left out when only success matters.
    EXPECT_NE(InterfaceFile::loadNamed(*bundle, "TestPane", toolkit), nullptr);
    std::string error;
    EXPECT_EQ(InterfaceFile::loadNamed(*bundle, "Missing", toolkit, &error), nullptr);
    EXPECT_EQ(error, "no interface file Missing in " + bundle->bundlePath().string());
}

TEST(InterfaceFile, ReportsAnUnreadableFile) {
    HeadlessToolkit toolkit;
    std::string error;
    // A file that cannot be read has its own message with the path, apart from the messages for
    // bad contents.
    EXPECT_EQ(InterfaceFile::load("/nonexistent/Pane.ui", toolkit, &error), nullptr);
    EXPECT_EQ(error, "cannot read /nonexistent/Pane.ui");
}

} // namespace
} // namespace qz::platform::ui
