// The dialog as a user drives it: real Qt events (QTest) on the offscreen platform, a private
// cupsd with queues on our PPD and without one, the real Features bundle and the real filter,
// the captured job stream read back. Needs root (CUPS runs filters as lp from root-owned
// folders) and the CUPS scheduler.
#include "print_window.h"

#include <document_fixture.h>
#include <private_cupsd.h>
#include <stored_form.h>

#include <ui_qt.h>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cups/cups.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

using namespace qztest;
namespace qp = qz::qzprint;

namespace {

const std::string kSource = QZ_SOURCE_DIR;
const std::string kTicketPrefix = "com.tamsolin.qd.jt.printsettings.pdf.jp.";

// The pages of the PDF inside a job stream (qpdf reads from "%PDF-" on).
int pdfPages(const std::string &stream) {
    const auto start = stream.find("%PDF-");
    if (start == std::string::npos)
        return 0;
    const auto end = stream.rfind("%%EOF");
    const std::string pdfBytes =
        stream.substr(start, end == std::string::npos ? std::string::npos : end + 5 - start);
    QPDF pdf;
    pdf.processMemoryFile("job", pdfBytes.data(), pdfBytes.size());
    return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
}

// Width and height in points of the first page of the PDF inside a job stream.
std::pair<long, long> pdfPageSize(const std::string &stream) {
    const auto start = stream.find("%PDF-");
    if (start == std::string::npos)
        return {0, 0};
    const auto end = stream.rfind("%%EOF");
    const std::string pdfBytes =
        stream.substr(start, end == std::string::npos ? std::string::npos : end + 5 - start);
    QPDF pdf;
    pdf.processMemoryFile("job", pdfBytes.data(), pdfBytes.size());
    auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.empty())
        return {0, 0};
    const QPDFObjectHandle::Rectangle box =
        pages.front().getAttribute("/MediaBox", false).getArrayAsRectangle();
    return {std::lround(box.urx - box.llx), std::lround(box.ury - box.lly)};
}

class QzprintTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        skipReason_ = PrivateCupsd::Unavailable();
        if (!skipReason_.empty())
            return;
        cupsd_ = std::make_unique<PrivateCupsd>();
        // Everything CUPS's clients read or write stays in the test folder: the scheduler, the
        // saved defaults (~/.cups/lpoptions), the last printer used.
        setenv("CUPS_SERVER", cupsd_->socket().c_str(), 1);
        std::filesystem::create_directories(*cupsd_ / "client");
        std::filesystem::create_directories(*cupsd_ / "home");
        setenv("CUPS_SERVERROOT", (*cupsd_ / "client").c_str(), 1);
        setenv("HOME", (*cupsd_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (*cupsd_ / "home/.config").c_str(), 1);
        // libcups reads the variables once per thread; a later suite's scheduler is set here.
        cupsSetServer(cupsd_->socket().c_str());
        // Key material for sealing passwords, as the driver settings file gives it.
        writeFile(*cupsd_ / "qzdriver.conf",
                  "seed1 = " + std::string(64, 'a') + "\nseed2 = " + std::string(64, 'b') +
                      "\nseed3 = " + std::string(32, 'c') + "\nxspkey = ABCD\n");
        setenv("QZ_DRIVER_CONF", (*cupsd_ / "qzdriver.conf").c_str(), 1);

        if (!cupsd_->start(QZ_FILTER_PROGRAM)) {
            skipReason_ = "private cupsd did not start";
            return;
        }
        ASSERT_TRUE(cupsd_->addQueue("c75f", kSource + "/resources/ppd/qz-office-c75f.ppd"));
        ASSERT_EQ(runProgram({"lpadmin", "-h", cupsd_->socket(), "-p", "plain", "-E", "-v",
                              "file://" + cupsd_->output("plain")}),
                  0);
        writePdf(*cupsd_ / "three.pdf", {kA4, kA4, kA4});
        chmod(cupsd_->path().c_str(), 0755);
    }
    static void TearDownTestSuite() { cupsd_.reset(); }
    void SetUp() override {
        if (!skipReason_.empty())
            GTEST_SKIP() << skipReason_;
        if (!cupsd_->running())
            GTEST_SKIP() << "the scheduler is down";
    }
    void TearDown() override { window_.reset(); }

    // Opens the dialog on `queue` with the given bundles for three.pdf and shows it.
    qp::PrintWindow &open(const std::string &queue, std::vector<std::filesystem::path> bundles) {
        qp::PrintWindowSetup setup;
        setup.documents.push_back({*cupsd_ / "three.pdf", "three.pdf"});
        setup.queue = queue;
        setup.pluginPaths = std::move(bundles);
        window_ = std::make_unique<qp::PrintWindow>(std::move(setup));
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }

    template <class W> W *child(const QString &name) {
        W *w = window_->findChild<W *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    // Opens the pop-up and clicks the item whose data (a PPD choice) or text is `item`.
    static void choose(QComboBox *combo, const QString &item) {
        ASSERT_NE(combo, nullptr);
        int index = combo->findData(item);
        if (index < 0)
            index = combo->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QRect rect = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents();
    }

    static void click(QWidget *button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    void typeNumber(QAbstractSpinBox *spin, const QString &number) {
        ASSERT_NE(spin, nullptr);
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, number);
        QTest::keyClick(spin, Qt::Key_Tab);
    }

    // Clicks the pane list's row titled `title`.
    void showPane(const QString &title) {
        auto *list = child<QListWidget>("panes");
        const auto items = list->findItems(title, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << title.toStdString();
        const QRect rect = list->visualItemRect(items.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents();
    }

    // The pop-up of the shown pane that offers `itemText`.
    QComboBox *paneCombo(const QString &itemText) {
        for (QComboBox *combo : window_->findChildren<QComboBox *>())
            if (combo->isVisible() && combo->findText(itemText) >= 0 &&
                !combo->objectName().startsWith("ppd:") && combo->objectName() != "printer")
                return combo;
        ADD_FAILURE() << "no pop-up offers " << itemText.toStdString();
        return nullptr;
    }

    QString status() { return child<QLabel>("status")->text(); }

    // Waits until the queue is idle and returns what its device received.
    static std::string jobStream(const std::string &queue) {
        EXPECT_TRUE(cupsd_->waitIdle(queue));
        return readFile(cupsd_->output(queue));
    }

    static std::string jobList(const std::string &queue) {
        const std::string out = *cupsd_ / "lpstat.out";
        runProgram({"lpstat", "-h", cupsd_->socket(), "-W", "all", "-o", queue}, out);
        return readFile(out);
    }

    static inline std::unique_ptr<PrivateCupsd> cupsd_;
    static inline std::string skipReason_;
    std::unique_ptr<qp::PrintWindow> window_;
};

TEST_F(QzprintTest, PrintsTwoSidedCopiesAndAFeaturesChoiceThroughCups) {
    std::filesystem::remove(cupsd_->output("c75f"));
    open("c75f", {QZ_FEATURES_BUNDLE});
    typeNumber(child<QSpinBox>("copies"), "2");
    choose(child<QComboBox>("sides"), "Long-edge binding");
    showPane("Printer Features");
    choose(paneCombo("Thick"), "Thick");
    showPane("Summary");
    click(child<QPushButton>("print"));
    EXPECT_TRUE(status().contains("c75f-")) << status().toStdString();

    const std::string stream = jobStream("c75f");
    for (const char *line : {"<Copies>2</Copies>", "<SheetCollate>Collated</SheetCollate>",
                             "<Sides>TwoSidedLongEdge</Sides>", "<MediaKey>Thick1</MediaKey>",
                             "DUPLEXTYPE=DUPLEX", "JOBCOPIES=2"})
        EXPECT_NE(stream.find(line), std::string::npos) << line;
    // CUPS pads a two-sided document to whole sheets.
    EXPECT_EQ(pdfPages(stream), 4);
}

TEST_F(QzprintTest, APaneThatRefusesToPrintStopsTheJob) {
    open("c75f", {QZ_FEATURES_BUNDLE, QZ_REFUSING_BUNDLE});
    const std::string before = jobList("c75f");
    typeNumber(child<QSpinBox>("copies"), "4");
    click(child<QPushButton>("print"));
    EXPECT_TRUE(status().contains("Refusing")) << status().toStdString();
    EXPECT_EQ(jobList("c75f"), before) << "no job was created";
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(child<QSpinBox>("copies")->value(), 4);
}

// Two choices on the dialog's own page that the PPD forbids together: the second is refused,
// put back, and the reason names the first.
struct ConflictCase {
    const char *name;
    const char *firstWidget;
    const char *firstChoice;
    const char *secondWidget;
    const char *secondChoice;
    const char *reason;
};

class OwnPageConflict : public QzprintTest, public testing::WithParamInterface<ConflictCase> {};

TEST_P(OwnPageConflict, IsRefusedWithItsReason) {
    const ConflictCase &c = GetParam();
    open("c75f", {}); // no panes: every PPD option is on the dialog's own page
    choose(child<QComboBox>(c.firstWidget), c.firstChoice);
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();
    auto *second = child<QComboBox>(c.secondWidget);
    const QString before = second->currentData().toString();
    choose(second, c.secondChoice);
    EXPECT_EQ(second->currentData().toString(), before) << "the refused choice is put back";
    EXPECT_TRUE(status().contains(c.reason)) << status().toStdString();
    const ppd_choice_t *marked = ppdFindMarkedChoice(
        window_->printDialog()->host().ppdFile(),
        std::string(c.secondWidget).starts_with("ppd:") ? c.secondWidget + 4 : "PageSize");
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(QString(marked->choice), before);
}

INSTANTIATE_TEST_SUITE_P(
    Constraints, OwnPageConflict,
    testing::Values(ConflictCase{"PaperSizeAgainstStaple", "ppd:QZStaple", "UpperLeftSinglePort",
                                 "paperSize", "A5", "Staple “Upper Left”"},
                    ConflictCase{"PunchAgainstTabPaper", "ppd:MediaType", "TabbedPaper",
                                 "ppd:QZPunch", "Left", "Paper Type “Tab Paper”"}),
    [](const auto &info) { return std::string(info.param.name); });

// The custom paper size of the PPD (283 to 1300 points wide, 420 to 3401 high): typed in a
// unit, it reaches the job as Custom.WxH in points; out of the range it is refused with the
// range and nothing is printed.
struct CustomSizeCase {
    const char *name;
    const char *unit;
    const char *width;
    const char *height;
    const char *refusal; // null: printed at 720 x 1008 points
};

class CustomPaperSize : public QzprintTest, public testing::WithParamInterface<CustomSizeCase> {};

TEST_P(CustomPaperSize, ReachesTheJobOrIsRefusedWithTheRange) {
    const CustomSizeCase &c = GetParam();
    std::filesystem::remove(cupsd_->output("c75f"));
    open("c75f", {});
    auto *width = child<QDoubleSpinBox>("customWidth");
    auto *height = child<QDoubleSpinBox>("customHeight");
    ASSERT_FALSE(width->isVisible()) << "no custom fields before Custom is chosen";
    choose(child<QComboBox>("paperSize"), "Custom");
    ASSERT_TRUE(width->isVisible());
    ASSERT_TRUE(height->isVisible());
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();
    auto *unit = child<QComboBox>("customUnit");
    unit->setFocus();
    for (int i = 0; i < unit->count() && unit->currentText() != c.unit; ++i)
        QTest::keyClick(unit, Qt::Key_Down); // as the arrow keys pick it
    ASSERT_EQ(unit->currentText(), c.unit);
    typeNumber(width, c.width);
    typeNumber(height, c.height);
    const std::string before = jobList("c75f");
    click(child<QPushButton>("print"));
    if (c.refusal != nullptr) {
        EXPECT_TRUE(status().contains(c.refusal)) << status().toStdString();
        EXPECT_EQ(jobList("c75f"), before) << "no job was created";
        EXPECT_EQ(child<QComboBox>("paperSize")->currentData().toString(), "Custom");
        return;
    }
    EXPECT_TRUE(status().contains("c75f-")) << status().toStdString();
    EXPECT_EQ(window_->jobChoices().media, "Custom.720x1008");
    const ppd_choice_t *marked =
        ppdFindMarkedChoice(window_->printDialog()->host().ppdFile(), "PageSize");
    ASSERT_NE(marked, nullptr);
    EXPECT_STREQ(marked->choice, "Custom");
    EXPECT_EQ(pdfPageSize(jobStream("c75f")), std::make_pair(720L, 1008L));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CustomPaperSize,
    testing::Values(CustomSizeCase{"InPoints", "pt", "720", "1008", nullptr},
                    CustomSizeCase{"InMillimetres", "mm", "254", "355.6", nullptr},
                    CustomSizeCase{"TooWide", "pt", "2000", "1008", "283.0 to 1300.0 pt"},
                    CustomSizeCase{"TooShort", "mm", "254", "100", "148.2 to 119"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(QzprintTest, SavedDefaultsReachPlainLpWithoutClearPasswords) {
    open("c75f", {QZ_FEATURES_BUNDLE});
    showPane("Printer Features");
    choose(paneCombo("Thick"), "Thick");
    // The Account panes are not offered on this PPD; a passcode kept in the clear and a sealed
    // password stand in for what they store.
    const std::string sealedPlain = "s3cret";
    std::array<std::uint8_t, 64> sealed{};
    std::int32_t sealedLength = 0;
    const std::array<std::uint8_t, 32> seed1 = [] {
        std::array<std::uint8_t, 32> a;
        a.fill(0xaa);
        return a;
    }();
    const std::array<std::uint8_t, 32> seed2 = [] {
        std::array<std::uint8_t, 32> a;
        a.fill(0xbb);
        return a;
    }();
    const std::array<std::uint8_t, 16> seed3 = [] {
        std::array<std::uint8_t, 16> a;
        a.fill(0xcc);
        return a;
    }();
    ASSERT_EQ(Encode_Storage(std::span(reinterpret_cast<const std::uint8_t *>(sealedPlain.data()),
                                       sealedPlain.size()),
                             seed1, seed2, seed3, sealed, sealedLength),
              0);
    qz::FixedText<256> sealedText;
    ASSERT_GT(SecBlobEnc_Base64_Encode(
                  std::span(sealed.data(), static_cast<std::size_t>(sealedLength)), sealedText),
              0);
    auto *settings = window_->printDialog()->host().printSettings();
    settings->set(kTicketPrefix + "PrintTypePasswordTicketKey", std::string("4711"), false);
    settings->set(kTicketPrefix + "JBAUserPasswordTextEditTicket", std::string(sealedText.view()),
                  false);

    click(child<QPushButton>("saveDefaults"));
    EXPECT_TRUE(status().contains("PrintTypePasswordTicketKey")) << status().toStdString();
    const std::string lpoptions = readFile(*cupsd_ / "home/.cups/lpoptions");
    EXPECT_NE(lpoptions.find("MediaType=ThickPaper"), std::string::npos) << "[" << lpoptions << "]";
    EXPECT_NE(lpoptions.find(std::string(sealedText.view())), std::string::npos) << lpoptions;
    EXPECT_EQ(lpoptions.find("4711"), std::string::npos) << "no passcode in the clear";
    EXPECT_EQ(lpoptions.find("PrintTypePasswordTicketKey"), std::string::npos);
    window_.reset();

    std::filesystem::remove(cupsd_->output("c75f"));
    ASSERT_EQ(runProgram({"lp", "-d", "c75f", *cupsd_ / "three.pdf"}, *cupsd_ / "lp.out"), 0);
    const std::string stream = jobStream("c75f");
    EXPECT_NE(stream.find("Thick1"), std::string::npos) << "the saved paper type";
    std::filesystem::remove(*cupsd_ / "home/.cups/lpoptions");
}

TEST_F(QzprintTest, QueueWithoutPPDAndABrokenModuleStillPrint) {
    open("c75f", {QZ_BROKEN_BUNDLE, QZ_FEATURES_BUNDLE});
    auto *panes = child<QListWidget>("panes");
    EXPECT_EQ(panes->count(), 3) << "own page, Features, summary";
    EXPECT_TRUE(child<QLabel>("notices")->text().contains("Broken.plugin"));

    // Another printer: its PPD (none here) and the panes are offered again.
    auto *printer = child<QComboBox>("printer");
    ASSERT_EQ(printer->itemData(printer->currentIndex() + 1).toString(), "plain");
    printer->setFocus();
    QTest::keyClick(printer, Qt::Key_Down); // the next queue, as the arrow key picks it
    QApplication::processEvents();
    ASSERT_EQ(window_->currentQueue(), "plain");
    const QString notices = child<QLabel>("notices")->text();
    EXPECT_TRUE(notices.contains("Broken.plugin")) << notices.toStdString();
    EXPECT_TRUE(notices.contains("no PPD")) << notices.toStdString();
    EXPECT_EQ(panes->count(), 2) << "only the dialog's own pages";
    EXPECT_EQ(window_->printDialog()->host().ppdFile(), nullptr);
    click(child<QPushButton>("print"));
    EXPECT_TRUE(status().contains("plain-")) << status().toStdString();
    EXPECT_TRUE(cupsd_->waitIdle("plain"));
    EXPECT_NE(jobList("plain").find("plain-"), std::string::npos);
}

// The notices and the status quote texts of PPDs, panes and servers: shown as they stand, so
// markup in them is never rendered, loaded or followed.
TEST_F(QzprintTest, NoticesAndStatusArePlainText) {
    open("c75f", {QZ_BROKEN_BUNDLE, QZ_FEATURES_BUNDLE});
    for (const char *name : {"notices", "status"}) {
        auto *label = child<QLabel>(name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
        EXPECT_FALSE(label->openExternalLinks()) << name;
    }
}

// Runs last in a whole-program run: the scheduler is stopped under the open dialog.
TEST_F(QzprintTest, SchedulerDownShowsTheErrorAndKeepsTheValues) {
    open("c75f", {QZ_FEATURES_BUNDLE});
    typeNumber(child<QSpinBox>("copies"), "3");
    choose(child<QComboBox>("sides"), "Short-edge binding");
    ASSERT_TRUE(cupsd_->stop());
    click(child<QPushButton>("print"));
    EXPECT_TRUE(status().startsWith("Not printed:")) << status().toStdString();
    EXPECT_GT(status().size(), QString("Not printed: ").size()) << "CUPS's reason is shown";
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(child<QSpinBox>("copies")->value(), 3);
    EXPECT_EQ(child<QComboBox>("sides")->currentText(), "Short-edge binding");
}

} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    qz::platform::ui::QtToolkit kit;
    qz::platform::ui::setApplicationToolkit(&kit);
    const int status = RUN_ALL_TESTS();
    qz::platform::ui::setApplicationToolkit(nullptr);
    return status;
}
