// The dialog as a user drives it: real Qt events (QTest) on the offscreen platform, a private
// cupsd with queues on our PPD and without one, the real Features bundle and the real filter,
// the captured job stream read back. Needs root (CUPS runs filters as lp from root-owned
// folders) and the CUPS scheduler.
#include "command_line.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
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

// A free TCP port on 127.0.0.1 for the scheduler to listen on beside its socket.
int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// What the scheduler holds of a job: its attribute `name` (first value as text).
std::string jobAttribute(int job, const char *name) {
    char uri[256];
    std::snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", job);
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::string value;
    if (ipp_attribute_t *a = response ? ippFindAttribute(response, name, IPP_TAG_ZERO) : nullptr) {
        char text[256];
        ippAttributeString(a, text, sizeof text);
        value = text;
    }
    ippDelete(response);
    return value;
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

        // Also on a loopback port: a queue there stands for an IPP printer, and the dialog
        // can be pointed at the scheduler as at another server.
        port_ = freeLoopbackPort();
        setenv("QZ_CUPSD_CONF", ("Listen 127.0.0.1:" + std::to_string(port_)).c_str(), 1);
        const bool started = cupsd_->start(QZ_FILTER_PROGRAM);
        unsetenv("QZ_CUPSD_CONF");
        if (!started) {
            skipReason_ = "private cupsd did not start";
            return;
        }
        ASSERT_TRUE(cupsd_->addQueue("c75f", kSource + "/resources/tests/ppd/qz-office-c75f.ppd"));
        ASSERT_EQ(runProgram({"lpadmin", "-h", cupsd_->socket(), "-p", "plain", "-E", "-v",
                              "file://" + cupsd_->output("plain")}),
                  0);
        // Queues named after "plain", which the printer list has right after c75f: a raw queue
        // passing jobs to c75f over IPP (no PPD: its page comes from the printer behind it),
        // one stopped, one refusing jobs, one whose PPD libcups refuses.
        const std::string sock = cupsd_->socket();
        const std::string ipp = "ipp://127.0.0.1:" + std::to_string(port_) + "/printers/c75f";
        ASSERT_EQ(runProgram({"lpadmin", "-h", sock, "-p", "shared", "-E", "-v", ipp}), 0);
        for (const char *queue : {"stopped", "rejecting"})
            ASSERT_EQ(
                runProgram({"lpadmin", "-h", sock, "-p", queue, "-E", "-v", "file:/dev/null"}), 0);
        ASSERT_EQ(runProgram({"cupsdisable", "-h", sock, "-r", "Out of <b>toner</b>", "stopped"}),
                  0);
        ASSERT_EQ(runProgram({"cupsreject", "-h", sock, "-r", "Closed for repairs", "rejecting"}),
                  0);
        // lpadmin takes only PPDs libcups reads; a server can hand out any file, as this one
        // then does.
        ASSERT_TRUE(
            cupsd_->addQueue("unreadable", kSource + "/resources/tests/ppd/qz-office-c75f.ppd"));
        writeFile(*cupsd_ / "etc/ppd/unreadable.ppd", "*PPD-Adobe: \"4.3\"\nnot a PPD line\n");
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
    void TearDown() override {
        window_.reset();
        // Back to the private scheduler's socket and CUPS's own port.
        cupsSetServer(cupsd_ ? cupsd_->socket().c_str() : nullptr);
        ippSetPort(631);
    }

    // Opens the dialog on `queue` with the given bundles for three.pdf and shows it.
    qp::PrintWindow &open(const std::string &queue, std::vector<std::filesystem::path> bundles) {
        qp::PrintWindowSetup setup;
        setup.documents.push_back({*cupsd_ / "three.pdf", "three.pdf"});
        return open(queue, std::move(bundles), std::move(setup));
    }
    qp::PrintWindow &open(const std::string &queue, std::vector<std::filesystem::path> bundles,
                          qp::PrintWindowSetup setup) {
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

    QString notices() { return child<QLabel>("notices")->text(); }

    static inline std::unique_ptr<PrivateCupsd> cupsd_;
    static inline int port_ = 0;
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
    friend void PrintTo(const ConflictCase &c, std::ostream *os) { *os << c.name; }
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
    friend void PrintTo(const CustomSizeCase &c, std::ostream *os) { *os << c.name; }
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

// What the window says as soon as it opens, before anything is printed, and whether Print is
// offered at all.
struct OpeningCase {
    const char *name;
    const char *server; // null: the private scheduler's socket; "port": its loopback port
    const char *queue;
    std::vector<const char *> said; // in the notices, in order of the list
    bool printEnabled;
    const char *chosen; // the queue the window settles on
    friend void PrintTo(const OpeningCase &c, std::ostream *os) { *os << c.name; }
};

class WhatTheWindowSays : public QzprintTest, public testing::WithParamInterface<OpeningCase> {};

TEST_P(WhatTheWindowSays, WhenItOpens) {
    const OpeningCase &c = GetParam();
    std::string server = c.server ? c.server : cupsd_->socket();
    if (server == "port")
        server = "127.0.0.1:" + std::to_string(port_);
    cupsSetServer(server.c_str());
    open(c.queue, {});
    const QString said = notices();
    for (const char *text : c.said)
        EXPECT_TRUE(said.contains(QString::fromUtf8(text).replace("PORT", QString::number(port_))))
            << "missing \"" << text << "\" in: " << said.toStdString();
    // What a server says is shown as it stands, never as markup.
    EXPECT_EQ(child<QLabel>("notices")->textFormat(), Qt::PlainText);
    EXPECT_EQ(child<QPushButton>("print")->isEnabled(), c.printEnabled);
    EXPECT_EQ(window_->currentQueue().toStdString(), c.chosen);
    if (!c.printEnabled) {
        click(child<QPushButton>("print"));
        EXPECT_TRUE(status().isEmpty()) << "a disabled button does nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, WhatTheWindowSays,
    testing::Values(
        OpeningCase{"ServerSocketMissing",
                    "/nonexistent/qzprint.sock",
                    "c75f",
                    {"The print server /nonexistent/qzprint.sock cannot be reached: No such file"},
                    false,
                    ""},
        OpeningCase{"ServerRefusesConnections",
                    "127.0.0.1:1",
                    "",
                    {"The print server 127.0.0.1:1 cannot be reached: Connection refused."},
                    false,
                    ""},
        OpeningCase{"UnknownQueue",
                    nullptr,
                    "no-such-queue",
                    {"There is no printer named no-such-queue; c75f is chosen instead."},
                    true,
                    "c75f"},
        OpeningCase{"StoppedQueue",
                    nullptr,
                    "stopped",
                    {"stopped is stopped: Out of <b>toner</b>"},
                    true,
                    "stopped"},
        OpeningCase{"RejectingQueue",
                    nullptr,
                    "rejecting",
                    {"rejecting does not accept jobs now: Closed for repairs"},
                    true,
                    "rejecting"},
        OpeningCase{"PPDFromAnotherServer",
                    "port",
                    "c75f",
                    {"The PPD of c75f comes from the print server 127.0.0.1:PORT."},
                    true,
                    "c75f"},
        OpeningCase{"RefusedPPDFromAnotherServer",
                    "port",
                    "unreadable",
                    {"The PPD of unreadable comes from the print server 127.0.0.1:PORT.",
                     "The PPD of unreadable cannot be read (",
                     "only the general settings are offered"},
                    true,
                    "unreadable"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(QzprintTest, ASchedulerWithoutPrintersSaysToAddOne) {
    PrivateCupsd empty;
    ASSERT_TRUE(empty.start(QZ_FILTER_PROGRAM));
    cupsSetServer(empty.socket().c_str());
    open("", {});
    EXPECT_TRUE(notices().contains("The print server " + QString::fromStdString(empty.socket()) +
                                   " has no printer. Add one"))
        << notices().toStdString();
    EXPECT_FALSE(child<QPushButton>("print")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("saveDefaults")->isEnabled());
    EXPECT_EQ(child<QComboBox>("printer")->count(), 0);
}

TEST_F(QzprintTest, ARefusedPPDGivesTheGeneralPageAndPrints) {
    open("unreadable", {QZ_FEATURES_BUNDLE});
    EXPECT_TRUE(notices().contains("The PPD of unreadable cannot be read (Missing asterisk in "
                                   "column 1, line 2); only the general settings are offered."))
        << notices().toStdString();
    EXPECT_FALSE(notices().contains("/tmp/")) << "not the name of the temporary copy";
    EXPECT_FALSE(notices().contains("comes from")) << "this machine's scheduler";
    EXPECT_FALSE(notices().contains("has no PPD")) << notices().toStdString();
    EXPECT_EQ(window_->printDialog()->host().ppdFile(), nullptr);
    EXPECT_GT(child<QComboBox>("paperSize")->count(), 0);
    click(child<QPushButton>("print"));
    EXPECT_TRUE(status().contains("unreadable-")) << status().toStdString();
}

// A raw queue in front of an IPP printer: the sizes, sides and colour modes the printer gives,
// chosen here, are the job's attributes.
TEST_F(QzprintTest, AQueueWithoutPPDOffersWhatThePrinterBehindItTakes) {
    open("shared", {});
    EXPECT_EQ(window_->printDialog()->host().ppdFile(), nullptr);
    auto *paper = child<QComboBox>("paperSize");
    EXPECT_EQ(paper->itemText(paper->findData("iso_a5_148x210mm")), "A5");
    EXPECT_EQ(paper->itemText(paper->findData("na_letter_8.5x11in")), "Letter");
    EXPECT_TRUE(notices().contains("shared has no PPD: the paper sizes, sides and colours are "
                                   "those the printer reports."))
        << notices().toStdString();
    auto *color = child<QComboBox>("colorMode");
    ASSERT_TRUE(color->isVisible()) << "the printer offers colour and black and white";
    choose(paper, "iso_a5_148x210mm");
    choose(color, "color"); // the queue's default is monochrome
    QList<int> jobs;
    QObject::connect(window_.get(), &qp::PrintWindow::printed,
                     [&jobs](const QList<int> &ids) { jobs = ids; });
    click(child<QPushButton>("print"));
    ASSERT_EQ(jobs.size(), 1) << status().toStdString();
    EXPECT_EQ(jobAttribute(jobs[0], "media"), "iso_a5_148x210mm");
    EXPECT_EQ(jobAttribute(jobs[0], "print-color-mode"), "color");
    EXPECT_EQ(jobAttribute(jobs[0], "sides"), "one-sided");
    EXPECT_TRUE(cupsd_->waitIdle("shared"));
    EXPECT_TRUE(cupsd_->waitIdle("c75f"));
}

// The printing preferences: Save stores the choices as the user's defaults and closes the
// window, a plain lp job carries them, and the next window starts from them; Cancel leaves
// them as they were.
TEST_F(QzprintTest, PreferencesSaveForEveryApplicationAndCancelLeavesThem) {
    const std::string lpoptions = *cupsd_ / "home/.cups/lpoptions";
    std::filesystem::remove(lpoptions);
    qp::PrintWindowSetup preferences;
    preferences.preferences = true;
    open("c75f", {QZ_FEATURES_BUNDLE}, preferences);
    EXPECT_EQ(window_->windowTitle(), "Printing Preferences");
    EXPECT_EQ(child<QPushButton>("print")->text(), "Save");
    EXPECT_FALSE(child<QPushButton>("saveDefaults")->isVisible());
    showPane("Printer Features");
    choose(paneCombo("Thick"), "Thick");
    click(child<QPushButton>("print"));
    EXPECT_EQ(window_->result(), QDialog::Accepted);
    EXPECT_FALSE(window_->isVisible());
    const std::string saved = readFile(lpoptions);
    EXPECT_NE(saved.find("MediaType=ThickPaper"), std::string::npos) << "[" << saved << "]";

    // Opened again: it starts from the saved choice; a change then cancelled is not stored.
    open("c75f", {}, preferences);
    const ppd_choice_t *marked =
        ppdFindMarkedChoice(window_->printDialog()->host().ppdFile(), "MediaType");
    ASSERT_NE(marked, nullptr);
    EXPECT_STREQ(marked->choice, "ThickPaper");
    choose(child<QComboBox>("ppd:MediaType"), "Plain");
    click(child<QPushButton>("cancel"));
    EXPECT_EQ(window_->result(), QDialog::Rejected);
    EXPECT_EQ(readFile(lpoptions), saved);
    window_.reset();

    std::filesystem::remove(cupsd_->output("c75f"));
    ASSERT_EQ(runProgram({"lp", "-d", "c75f", *cupsd_ / "three.pdf"}, *cupsd_ / "lp.out"), 0);
    EXPECT_NE(jobStream("c75f").find("Thick1"), std::string::npos) << "the saved paper type";
    std::filesystem::remove(lpoptions);
}

TEST_F(QzprintTest, PreferencesOfAQueueWithoutPPDSaveItsOwnChoices) {
    const std::string lpoptions = *cupsd_ / "home/.cups/lpoptions";
    std::filesystem::remove(lpoptions);
    qp::PrintWindowSetup preferences;
    preferences.preferences = true;
    open("shared", {}, preferences);
    choose(child<QComboBox>("paperSize"), "iso_a5_148x210mm");
    choose(child<QComboBox>("colorMode"), "color");
    click(child<QPushButton>("print"));
    // CUPS leaves out of lpoptions what equals the queue's own default.
    const std::string saved = readFile(lpoptions);
    EXPECT_NE(saved.find("media=iso_a5_148x210mm"), std::string::npos) << saved;
    EXPECT_NE(saved.find("print-color-mode=color"), std::string::npos) << saved;
    open("shared", {}, preferences);
    EXPECT_EQ(child<QComboBox>("paperSize")->currentData().toString(), "iso_a5_148x210mm");
    EXPECT_EQ(child<QComboBox>("colorMode")->currentData().toString(), "color");
    std::filesystem::remove(lpoptions);
}

// A document of several megabytes: the bar shows while it is sent, and Cancel stops it with
// no job left behind, not even a cancelled one.
TEST_F(QzprintTest, ALargeDocumentShowsProgressAndCancelLeavesNoJob) {
    const std::string large = *cupsd_ / "large.txt";
    writeFile(large, std::string(8 << 20, 'x'));
    qp::PrintWindowSetup setup;
    setup.documents.push_back({large, "large.txt"});
    open("plain", {}, setup);
    const std::string before = jobList("plain");
    int calls = 0;
    bool barShown = false;
    qint64 total = 0;
    QObject::connect(window_.get(), &qp::PrintWindow::uploadProgress,
                     [&](qint64 sent, qint64 size) {
                         if (++calls != 2)
                             return;
                         barShown = child<QProgressBar>("progress")->isVisible();
                         total = size;
                         EXPECT_LT(sent, size);
                         EXPECT_FALSE(child<QPushButton>("print")->isEnabled());
                         click(child<QPushButton>("cancel"));
                     });
    click(child<QPushButton>("print"));
    EXPECT_EQ(calls, 2) << "the upload stopped at the cancel";
    EXPECT_TRUE(barShown);
    EXPECT_EQ(total, 8 << 20);
    EXPECT_TRUE(status().startsWith("Cancelled")) << status().toStdString();
    EXPECT_TRUE(window_->isVisible()) << "Cancel stopped the upload, not the window";
    EXPECT_FALSE(child<QProgressBar>("progress")->isVisible());
    EXPECT_TRUE(child<QPushButton>("print")->isEnabled());
    EXPECT_EQ(jobList("plain"), before) << "no job, not even a cancelled one";
}

// -U and several files on the command line: one job per file, each the user's.
TEST_F(QzprintTest, SeveralFilesAsAnotherUserAreOneJobEach) {
    writePdf(*cupsd_ / "one.pdf", {kA4});
    const std::string three = *cupsd_ / "three.pdf", one = *cupsd_ / "one.pdf";
    const char *argv[] = {"qzprint", "-U", "kim", "-Pplain", three.c_str(), one.c_str()};
    qp::CommandLine line;
    ASSERT_EQ(qp::ParseCommandLine(6, argv, line, stdout, stderr), 0);
    ASSERT_EQ(line.user, "kim");
    cupsSetUser(line.user.c_str());
    open(line.setup.queue, {}, line.setup);
    QList<int> jobs;
    QObject::connect(window_.get(), &qp::PrintWindow::printed,
                     [&jobs](const QList<int> &ids) { jobs = ids; });
    click(child<QPushButton>("print"));
    cupsSetUser(nullptr);
    ASSERT_EQ(jobs.size(), 2) << status().toStdString();
    EXPECT_TRUE(status().contains(QString("plain-%1, plain-%2").arg(jobs[0]).arg(jobs[1])))
        << status().toStdString();
    for (const int job : jobs)
        EXPECT_EQ(jobAttribute(job, "job-originating-user-name"), "kim");
    EXPECT_EQ(jobAttribute(jobs[0], "job-name"), "three.pdf");
    EXPECT_EQ(jobAttribute(jobs[1], "job-name"), "one.pdf");
    EXPECT_TRUE(cupsd_->waitIdle("plain"));
}

TEST_F(QzprintTest, ASecurePrintJobSaysItWaitsForThePIN) {
    open("plain", {});
    window_->printDialog()->host().printSettings()->set(kTicketPrefix + "PrintTypeTicketKey",
                                                        std::string("2"), false);
    click(child<QPushButton>("print"));
    EXPECT_TRUE(status().contains("plain-")) << status().toStdString();
    EXPECT_TRUE(status().contains("waits at the printer until you type your PIN"))
        << status().toStdString();
    EXPECT_TRUE(cupsd_->waitIdle("plain"));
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
