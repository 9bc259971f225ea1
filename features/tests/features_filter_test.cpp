// What the user picks on the Features pane reaches the real filter: the host's option string
// after the pane printed, handed to QZACMMCFilter with the full product's PPD.
#include "document_fixture.h"
#include "filter_program.h"

#include <dialog_host.h>
#include <job_options.h>
#include <pde_interfaces.h>
#include <ui_headless.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace qz::features {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;

const fs::path kFullPPD = fs::path(QZ_SOURCE_DIR) / "resources/tests/ppd/qz-office-c75f.ppd";

// Runs the filter on `input` with the options; its standard output, or "" when it failed.
std::string RunFilter(const fs::path &dir, const std::string &options, const fs::path &input) {
    const fs::path out = dir / "job.out";
    std::ofstream(dir / "qzdriver.conf") << "jobcopy-marker = " << (dir / "none").string() << "\n";
    const std::vector<std::string> env = {"PPD=" + kFullPPD.string(), "TMPDIR=" + dir.string(),
                                          "QZ_DRIVER_CONF=" + (dir / "qzdriver.conf").string()};
    if (qztest::RunFilter(QZ_FILTER_PROGRAM,
                          {"QZACMMCFilter", "7", "taro", "Booklet", "1", options, input.string()},
                          {"PPD", "TMPDIR", "QZ_DRIVER_CONF"}, env, out, dir / "job.err") != 0)
        return {};
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The Features pane on the full PPD through the host and the loaded bundle, a folder for one
// filter run, and the run on the option string the host builds after the pane printed.
class PaneToFilter : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::setApplicationToolkit(&kit_);
        char pattern[] = "/tmp/qz-features-filter-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::string error;
        auto host = host::PrintDialogHost::create("FeaturesQueue", kFullPPD, error);
        ASSERT_TRUE(host) << error;
        dialog_ = std::make_unique<host::PrintDialog>(std::move(host));
        ASSERT_TRUE(dialog_->addBundle(QZ_FEATURES_BUNDLE, error)) << error;
        ASSERT_EQ(dialog_->offerPanels(), 1u);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        ui::setApplicationToolkit(nullptr);
    }

    platform::PDEPanel &pane() { return *dialog_->panels().front(); }
    host::PrintDialogHost &host() { return dialog_->host(); }
    // Opens the pane as the dialog does.
    void Open() {
        (void)pane().supportedPPDOptionKeys();
        ASSERT_TRUE(pane().restoreValuesAndReturnError());
        pane().willShow();
    }
    template <class W> W *find(const char *name) {
        return ui::widget_cast<W>(pane().panelView()->findByName(name));
    }
    ui::PopUpButton *popup(const char *name) { return find<ui::PopUpButton>(name); }
    // The option string after the pane printed; empty when it refused.
    std::string Options() {
        if (!pane().shouldPrint())
            return {};
        return host::JobOptionString(host().ppdFile(), *host().printSettings());
    }
    // The filter's stream for an A4 document of `pages` pages, "" when it failed.
    std::string Job(const std::string &options, int pages) {
        const fs::path input = dir_ / "in.pdf";
        qztest::writePdf(input.string(), std::vector<std::pair<int, int>>(pages, qztest::kA4));
        return RunFilter(dir_, options, input);
    }

    ui::HeadlessToolkit kit_;
    fs::path dir_;
    std::unique_ptr<host::PrintDialog> dialog_;
};

TEST_F(PaneToFilter, BookletCoverAndStapleReachTheJobTicket) {
    Open();
    ui::PopUpButton *pages = popup("printFeatureGroupList");
    ASSERT_TRUE(pages->userSelectItem(2)); // Layout
    ASSERT_TRUE(popup("QZSignature")->userSelectItem(1));
    ASSERT_TRUE(find<ui::CheckBox>("BookletMarginCheckBox")->click());
    ASSERT_TRUE(pages->userSelectItem(1)); // Covers and Separators
    ASSERT_TRUE(popup("QZIntCoverSheet")->userSelectItem(1));
    ASSERT_TRUE(pages->userSelectItem(3)); // Finishing 1
    ASSERT_TRUE(popup("QZStaple")->userSelectItem(2));

    const std::string options = Options();
    EXPECT_NE(options.find("QZSignature=\"LeftSig\""), std::string::npos) << options;
    const std::string job = Job(options, 2);
    ASSERT_FALSE(job.empty()) << options;
    for (const char *line :
         {"<ImpositionTemplate>BookletSignature</ImpositionTemplate>",
          "<ImpositionGutterCreepX>0</ImpositionGutterCreepX>", "<CoverFront>",
          "<MediaLocation>Tray1</MediaLocation>", "<Finishing>StapleTopRight</Finishing>",
          "<Finishing>BindLeftPortrait</Finishing>"})
        EXPECT_NE(job.find(line), std::string::npos) << line;
}

// Thick paper and a staple chosen before the pane opens; saving to a mailbox holds both rows at
// their defaults, so neither reaches the job ticket.
class HeldRowsToFilter : public PaneToFilter, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldRowsToFilter, MailboxPrintsMediaAndStapleAtTheirDefaults) {
    const bool mailbox = GetParam();
    ASSERT_TRUE(host().willChangePPDOptionKeyValue("MediaType", "ThickPaper"));
    ASSERT_TRUE(host().willChangePPDOptionKeyValue("QZStaple", "UpperRightSinglePort"));
    if (mailbox)
        host().printSettings()->set("com.tamsolin.qd.jt.printsettings.pdf.jp.PrintTypeTicketKey",
                                    std::string("5"), false);
    Open();
    const std::string options = Options();
    const std::string job = Job(options, 1);
    ASSERT_FALSE(job.empty()) << options;
    EXPECT_EQ(job.find("MediaKey") == std::string::npos, mailbox) << job;
    EXPECT_EQ(job.find("<MediaKey>Thick1</MediaKey>") != std::string::npos, !mailbox) << job;
    EXPECT_EQ(job.find("<Finishing>StapleTopRight</Finishing>") != std::string::npos, !mailbox)
        << job;
    EXPECT_EQ(job.find("Staple") == std::string::npos, mailbox) << job;
}

INSTANTIATE_TEST_SUITE_P(PrintType, HeldRowsToFilter, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "SaveToMailbox" : "Print");
                         });

// The booklet margin typed in either unit on its sheet reaches the filter as the gutter creep
// (half millimetres in the ticket, hundredths of a millimetre in the job ticket).
struct MarginCase {
    const char *name;
    bool marginOn;
    bool inches;
    const char *typed;
    const char *expected; // null: no gutter creep line
    friend void PrintTo(const MarginCase &c, std::ostream *os) { *os << c.name; }
};

class BookletMarginToFilter : public PaneToFilter,
                              public ::testing::WithParamInterface<MarginCase> {};

TEST_P(BookletMarginToFilter, GutterCreep) {
    const MarginCase &c = GetParam();
    Open();
    ASSERT_TRUE(popup("printFeatureGroupList")->userSelectItem(2));
    ASSERT_TRUE(popup("QZSignature")->userSelectItem(1));
    ASSERT_TRUE(find<ui::CheckBox>("BookletMarginCheckBox")->click());
    kit_.enqueue("margin", [&] {
        ui::Window *sheet = kit_.modalWindow();
        ASSERT_NE(sheet, nullptr);
        const auto in = [&](const char *name) { return sheet->findByName(name); };
        if (c.inches) {
            ASSERT_TRUE(ui::widget_cast<ui::RadioButton>(in("BookletMarginEditWndInchesRadioBut"))
                            ->click());
        }
        auto *field = ui::widget_cast<ui::TextField>(
            in(c.inches ? "BookletMarginInchTextEdit" : "BookletMarginMMTextEdit"));
        ASSERT_TRUE(field->replaceText(c.typed));
        ASSERT_TRUE(ui::widget_cast<ui::Button>(in("BookletMarginWndOKPushButton"))->click());
    });
    ASSERT_TRUE(find<ui::Button>("pfBookletMarginSetupButton")->click());
    EXPECT_EQ(kit_.modalWindow(), nullptr);
    if (!c.marginOn) {
        ASSERT_TRUE(find<ui::CheckBox>("BookletMarginCheckBox")->click());
    }
    const std::string options = Options();
    const std::string job = Job(options, 2);
    ASSERT_FALSE(job.empty()) << options;
    if (c.expected != nullptr)
        EXPECT_NE(job.find(c.expected), std::string::npos) << options;
    else
        EXPECT_EQ(job.find("ImpositionGutterCreepX"), std::string::npos) << options;
}

INSTANTIATE_TEST_SUITE_P(
    Sheet, BookletMarginToFilter,
    ::testing::Values(MarginCase{"TwelveMillimetres", true, false, "12",
                                 "<ImpositionGutterCreepX>1200</ImpositionGutterCreepX>"},
                      MarginCase{"HalfAnInch", true, true, "0.5",
                                 "<ImpositionGutterCreepX>1300</ImpositionGutterCreepX>"},
                      MarginCase{"MarginBoxOff", false, false, "12", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// The text between <element> and </element>; empty when the element is missing.
std::string Element(const std::string &job, const std::string &element) {
    const std::size_t open = job.find("<" + element + ">");
    const std::size_t close = job.find("</" + element + ">");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};
    return job.substr(open, close - open);
}

TEST_F(PaneToFilter, CoverTraysAndSeparatorPageList) {
    Open();
    ASSERT_TRUE(popup("printFeatureGroupList")->userSelectItem(1)); // Covers and Separators
    ASSERT_TRUE(popup("QZIntCoverSheet")->userSelectItem(1));       // 1stTray
    ASSERT_TRUE(popup("QZIntBackCoverSheet")->userSelectItem(3));   // MSI
    kit_.enqueue("page list", [&] {
        ui::Window *sheet = kit_.modalWindow();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(ui::widget_cast<ui::TextField>(sheet->findByName("SepWindowPageEtxt"))
                        ->replaceText("10, 5,2"));
        ASSERT_TRUE(ui::widget_cast<ui::Button>(sheet->findByName("SepWndOKPushButton"))->click());
    });
    ASSERT_TRUE(popup("QZIntSheet")->userSelectItem(1));
    ASSERT_EQ(kit_.pendingSteps(), 0u);

    const std::string options = Options();
    for (const char *option :
         {"QZIntCoverSheet=\"1stTray\"", "QZIntBackCoverSheet=\"MSI\"", "QZIntSheet=\"1stTray\"",
          "com.tamsolin.qd.jt.printsettings.pdf.jp.SeparatorPageTicket=\"2 5 10\""})
        EXPECT_NE(options.find(option), std::string::npos) << option << " in " << options;
    const std::string job = Job(options, 2);
    ASSERT_FALSE(job.empty()) << options;
    EXPECT_NE(Element(job, "CoverFront").find("<MediaLocation>Tray1</MediaLocation>"),
              std::string::npos)
        << job;
    EXPECT_NE(Element(job, "CoverBack").find("<MediaLocation>ManualTray</MediaLocation>"),
              std::string::npos)
        << job;
}

} // namespace
} // namespace qz::features
