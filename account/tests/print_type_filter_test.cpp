// The Print Type pane's tickets through the real filter program: the pane prints in the host,
// the host's marked choices and ticket keys become the CUPS option string, and the filter runs
// with the same PPD.
#include "account_fixture.h"

#include <document_fixture.h>
#include <filter_program.h>
#include <job_options.h>

#include <app_environment.h>
#include <base_control_services.h>

#include <sstream>

namespace qz::account::test {
namespace {

// The tests set this to preselect a print type without opening a sheet. The stored number is one
// more than the list index: sample print is list item 2 and stored "3", delayed print is item 3
// and stored "4".
constexpr const char *kPrintTypeReference =
    "com.tamsolin.qd.jt.printsettings.pdf.jp.PrintTypeReference";
// Used only as a suffix: the tests put "Office_C40" directly in front of it, with no separator, to
// form the full settings key.
constexpr const char *kUserNameReference =
    "com.tamsolin.qd.jt.printsettings.pdf.jp.PrintTypeUserNameReference";

// Each test makes two runs in a row. PaneOptions lets the pane turn dialog state into an option
// string, and RunFilter feeds that string to the filter program. TicketElement and JobAttribute
// then pick single values out of the returned stream. The PPD passed to both runs must be the
// same.
class ThroughTheFilter : public AccountEnvironment {
  protected:
    // The clock source and TZ outlive a single test, so they are reset here, which also covers a
    // delayed test that stopped at a failed ASSERT. The tzset call makes the C library notice that
    // TZ is gone.
    void TearDown() override {
        platform::setClockSource({});
        unsetenv("TZ");
        tzset();
        AccountEnvironment::TearDown();
    }

    // Runs `inSheet` while the sheet of the list item runs.
    void ChooseInSheet(host::PrintDialog &dialog, int item, std::function<void()> inSheet) {
        platform::PDEPanel *pane = PrintTypePane(dialog);
        ASSERT_NE(pane, nullptr);
        auto *list = WidgetWithTag<platform::ui::PopUpButton>(pane->panelView(), 101);
        ASSERT_NE(list, nullptr);
        // Queued before the selection because the sheet runs modally inside userSelectItem. Queued
        // afterwards, the callback would come too late to fill it in.
        toolkit_.enqueue("sheet", std::move(inSheet));
        EXPECT_TRUE(list->userSelectItem(item));
        EXPECT_EQ(list->selectedIndex(), item);
    }
    // Works only while a sheet is modal, so call it from the callback given to ChooseInSheet. Null
    // means no modal window, no widget with that tag, or a widget of another type.
    template <class T> T *InSheet(int tag) {
        platform::ui::Window *window = toolkit_.modalWindow();
        return window != nullptr ? platform::ui::widget_cast<T>(window->findByTag(tag)) : nullptr;
    }
    void Paste(int tag, std::string_view text) {
        auto *field = InSheet<platform::ui::TextField>(tag);
        ASSERT_NE(field, nullptr) << tag;
        EXPECT_TRUE(field->replaceText(text));
    }
    void Click(int tag) {
        auto *button = InSheet<platform::ui::Button>(tag);
        ASSERT_NE(button, nullptr) << tag;
        EXPECT_TRUE(button->click());
    }
    // The value of an element of the job ticket, or none.
    static std::optional<std::string> TicketElement(const std::string &stream,
                                                    const std::string &name) {
        // Matches only a bare start tag, without prefix or attributes, and takes the first one.
        // For "JobName", the text "<JobName>Report</JobName>" gives "Report". The value comes back
        // as written, with XML escapes left in place.
        const std::string open = "<" + name + ">";
        const auto at = stream.find(open);
        if (at == std::string::npos)
            return std::nullopt;
        const auto end = stream.find("</" + name + ">", at);
        return stream.substr(at + open.size(), end - at - open.size());
    }
    // The fallback text cannot equal a passcode the tests expect, so a value that fails to open
    // shows up as a readable mismatch.
    static std::string Opened(const std::string &sealed) {
        int error = 0;
        return controlkit::detail::OpenText(sealed, error).value_or("<does not open>");
    }

    // Lets the Print Type pane print in a dialog for the PPD, after `prepare` saw the dialog.
    std::string PaneOptions(const std::filesystem::path &ppd,
                            const std::function<void(host::PrintDialog &)> &prepare) {
        auto dialog = OpenDialog(ppd);
        if (!dialog)
            return {};
        prepare(*dialog);
        platform::PDEPanel *pane = PrintTypePane(*dialog);
        // A fatal ASSERT cannot be used in a function that returns a value, hence the EXPECT
        // followed by an early return.
        EXPECT_NE(pane, nullptr);
        if (pane == nullptr)
            return {};
        // Must come before the option string is built, so that the string reflects the print
        // settings as the pane leaves them when printing starts.
        EXPECT_TRUE(pane->shouldPrint());
        return host::JobOptionString(dialog->host().ppdFile(), *dialog->host().printSettings());
    }

    // The filter's job stream for a one-page PDF; exit status 0 expected.
    std::string RunFilter(const std::filesystem::path &ppd, const std::string &title,
                          const std::string &options) {
        const std::filesystem::path input = root_ / "input.pdf";
        qztest::writePdf(input.string(), {qztest::kA4});
        const std::filesystem::path spool = root_ / "spool";
        std::filesystem::create_directories(spool);
        // Append mode keeps what the fixture already put in keys.conf. The temporary stream closes
        // at the end of this statement, so the line is on disk before the filter starts.
        std::ofstream(root_ / "keys.conf", std::ios::app)
            << "jobcopy-marker = " << (root_ / "no-job-copy").string() << "\n";
        const std::filesystem::path out = root_ / "stream";
        // The arguments follow the CUPS filter order: job id, user, title, copies, options, file.
        // The user "taro" differs in case from the "Taro" typed in the sheets, so a test can tell
        // which of the two reached the ticket.
        const int status = qztest::RunFilter(
            QZ_FILTER_PROGRAM, {"QZACMMCFilter", "42", "taro", title, "1", options, input.string()},
            {"PPD", "TMPDIR"}, {"PPD=" + ppd.string(), "TMPDIR=" + spool.string()}, out,
            root_ / "stderr");
        EXPECT_EQ(status, 0);
        std::stringstream text;
        text << std::ifstream(out, std::ios::binary).rdbuf();
        return text.str();
    }

    // The value of a PJL job attribute line, or none.
    static std::optional<std::string> JobAttribute(const std::string &stream,
                                                   const std::string &name) {
        const std::string start = "@PJL SET JOBATTR=\"@" + name + "=";
        const auto at = stream.find(start);
        if (at == std::string::npos)
            return std::nullopt;
        // The quote is first looked for together with the line end, so a quote inside the value
        // does not cut it short. A plain quote is the fallback.
        const auto end = stream.find("\"\r\n", at + start.size());
        const auto stop = end != std::string::npos ? end : stream.find('"', at + start.size());
        return stream.substr(at + start.size(), stop - at - start.size());
    }
};

TEST_F(ThroughTheFilter, ProductTypeTwoCutsTheDocumentNameToTwelveBytes) {
    const std::filesystem::path ppd = kSamplePPDs / "qz-account-c40j.ppd";
    const std::string options = PaneOptions(ppd, [](host::PrintDialog &) {});
    EXPECT_NE(options.find("PrintTypeProductTypeTicketKey=\"2\""), std::string::npos) << options;
    const std::string title = "Quarterly report for the regional office";
    // Guards the test itself: the title must be longer than 12 bytes for the cut to be visible.
    // The expected value is "Quarterly re".
    ASSERT_EQ(title.size(), 40u);
    const std::string stream = RunFilter(ppd, title, options);
    const auto acna = JobAttribute(stream, "ACNA");
    ASSERT_TRUE(acna) << stream.substr(0, 2000);
    EXPECT_EQ(acna->size(), 12u);
    EXPECT_EQ(*acna, title.substr(0, 12));
}

TEST_F(ThroughTheFilter, RememberedSamplePrintWithAnApostropheInTheUserName) {
    const std::filesystem::path ppd = kSamplePPDs / "qz-account-c40.ppd";
    const std::string options = PaneOptions(ppd, [this](host::PrintDialog &dialog) {
        SetSetting(dialog, kPrintTypeReference, "3");
        SetSetting(dialog, std::string("Office_C40") + kUserNameReference, "O'Neil");
    });
    // The name travels as decimal byte values: O is 79, the apostrophe 39, N 78, e 101, i 105 and
    // l 108. In the ticket the same apostrophe appears as an XML escape.
    EXPECT_NE(options.find("/79/39/78/101/105/108"), std::string::npos) << options;
    const std::string stream = RunFilter(ppd, "Report", options);
    EXPECT_NE(stream.find("<ProofPrint>"), std::string::npos);
    EXPECT_NE(stream.find("RequestingUserName>O&apos;Neil<"), std::string::npos)
        << stream.substr(0, 4000);
    EXPECT_NE(stream.find("JobName>Report<"), std::string::npos);
}

TEST_F(ThroughTheFilter, NormalPrintingSendsNoJobNameOrUserName) {
    const std::filesystem::path ppd = kSamplePPDs / "qz-account-c40.ppd";
    const std::string options = PaneOptions(ppd, [this](host::PrintDialog &dialog) {
        SetSetting(dialog, std::string("Office_C40") + kUserNameReference, "Smith");
    });
    EXPECT_NE(options.find("PrintTypeTicketKey=\"1\""), std::string::npos) << options;
    const std::string stream = RunFilter(ppd, "Report", options);
    // Shows that the document arrived, since the absence checks below would also pass on an empty
    // stream.
    EXPECT_NE(stream.find("%PDF"), std::string::npos);
    EXPECT_EQ(stream.find("JobName"), std::string::npos);
    EXPECT_EQ(stream.find("RequestingUserName"), std::string::npos);
    EXPECT_EQ(stream.find("Smith"), std::string::npos);
}

TEST_F(ThroughTheFilter, SecurePrintSendsTheDigitsAndTheEnteredName) {
    const std::filesystem::path ppd = kSamplePPDs / "qz-account-c40.ppd";
    const std::string options = PaneOptions(ppd, [this](host::PrintDialog &dialog) {
        ChooseInSheet(dialog, 1, [this] {
            Paste(1022, "Taro");
            Paste(1026, "246810");
            // With item 1 chosen here, the pasted "Minutes" names the job instead of the title
            // "Report". The Vermoll test leaves this list alone and gets the title.
            EXPECT_TRUE(InSheet<platform::ui::PopUpButton>(1024)->userSelectItem(1));
            Paste(1025, "Minutes");
            Click(1027);
        });
    });
    const std::string stream = RunFilter(ppd, "Report", options);
    // A missing element compares unequal to the text, so it fails the check without an ASSERT on
    // the optional.
    EXPECT_EQ(TicketElement(stream, "JobPassword"), "246810") << stream.substr(0, 3000);
    EXPECT_EQ(TicketElement(stream, "JobName"), "Minutes");
    EXPECT_EQ(TicketElement(stream, "RequestingUserName"), "Taro");
}

TEST_F(ThroughTheFilter, VermollSecurePrintSendsTheSealedPasscode) {
    const std::filesystem::path ppd = kSamplePPDs / "qz-account-vermoll.ppd";
    const std::string options = PaneOptions(ppd, [this](host::PrintDialog &dialog) {
        ChooseInSheet(dialog, 1, [this] {
            Paste(1022, "Muller");
            Paste(1026, "135790");
            Click(1027);
        });
    });
    // The plain digits must not show in the option string either, not just in the ticket.
    EXPECT_EQ(options.find("135790"), std::string::npos) << options;
    const std::string stream = RunFilter(ppd, "Report", options);
    const auto password = TicketElement(stream, "JobPassword");
    ASSERT_TRUE(password) << stream.substr(0, 3000);
    EXPECT_NE(*password, "135790");
    EXPECT_EQ(Opened(*password), "135790");
    // The title names the job in automatic mode.
    EXPECT_EQ(TicketElement(stream, "JobName"), "Report");
}

TEST_F(ThroughTheFilter, SamplePrintIsAProofPrintNamedAfterTheTitle) {
    const std::filesystem::path ppd = kSamplePPDs / "qz-account-c40.ppd";
    const std::string options = PaneOptions(ppd, [this](host::PrintDialog &dialog) {
        ChooseInSheet(dialog, 2, [this] {
            Paste(1012, "Taro");
            Click(1017);
        });
    });
    const std::string stream = RunFilter(ppd, "Quarterly", options);
    EXPECT_NE(stream.find("<ProofPrint>"), std::string::npos);
    EXPECT_EQ(TicketElement(stream, "JobName"), "Quarterly");
    EXPECT_EQ(stream.find("JobPassword"), std::string::npos);
}

// Only an hour and a minute are entered; the date in holdUntil has to be derived from now.
struct DelayCase {
    const char *name;
    const char *now; // local time the clock shows, "YYYY-MM-DD HH:MM"
    int hour, minute;
    const char *holdUntil;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DelayCase &c, std::ostream *out) {
    *out << c.name;
}

// A time before the current minute means tomorrow; the same minute or a later one means today. At
// 23:59 on 31 December, 00:05 is earlier in the day, so the job is held until 1 January 2025.
const DelayCase kDelayCases[] = {
    {"EarlierTimeIsTomorrow", "2024-03-07 09:30", 8, 0, "2024-03-08T08:00:00"},
    {"LaterTimeIsToday", "2024-03-07 09:30", 10, 0, "2024-03-07T10:00:00"},
    {"TomorrowAcrossAMonthEnd", "2024-01-31 09:30", 8, 0, "2024-02-01T08:00:00"},
    {"TomorrowAcrossAYearEnd", "2024-12-31 23:59", 0, 5, "2025-01-01T00:05:00"},
    {"SameMinuteIsToday", "2024-02-29 09:30", 9, 30, "2024-02-29T09:30:00"},
};

// Adds only the parameter interface, because the fixture already brings in the GoogleTest base
// class and TestWithParam would add a second one.
class DelayedThroughTheFilter : public ThroughTheFilter,
                                public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedThroughTheFilter, HoldUntilTimeAsTheSheetWroteIt) {
    const DelayCase &c = GetParam();
    // Set before mktime, which reads the zone. At 09:30 in Tokyo it is 00:30 UTC, so comparing
    // 08:00 with UTC would choose today and fail the first case.
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    // Zeroed because strptime fills only the fields in its format, which leaves out the seconds.
    std::tm local{};
    ASSERT_NE(strptime(c.now, "%Y-%m-%d %H:%M", &local), nullptr);
    // A negative value lets mktime work out daylight saving time itself.
    local.tm_isdst = -1;
    const std::time_t moment = mktime(&local);
    platform::setClockSource([moment] { return moment; });
    const std::filesystem::path ppd = kSamplePPDs / "qz-account-c40.ppd";
    const std::string options = PaneOptions(ppd, [this, &c](host::PrintDialog &dialog) {
        ChooseInSheet(dialog, 3, [this, &c] {
            auto *picker = InSheet<platform::ui::DatePicker>(1033);
            ASSERT_NE(picker, nullptr);
            // The date in 2000 is a decoy: only the hour and minute may reach the hold time.
            EXPECT_TRUE(picker->userSetDateTime({2000, 1, 1, c.hour, c.minute, 0}));
            Click(1037);
        });
    });
    EXPECT_NE(options.find("DelayPrintTicketKey"), std::string::npos) << options;
    const std::string stream = RunFilter(ppd, "Report", options);
    EXPECT_EQ(TicketElement(stream, "JobHoldUntilTime"), c.holdUntil);
}

// The case name becomes the test name suffix, so names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Delayed, DelayedThroughTheFilter, ::testing::ValuesIn(kDelayCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ThroughTheFilter, RememberedDelayedPrintNeverReadTakesTheCurrentDate) {
    setenv("TZ", "UTC", 1);
    tzset();
    std::tm local{};
    ASSERT_NE(strptime("2024-05-10 12:00", "%Y-%m-%d %H:%M", &local), nullptr);
    const std::time_t moment = timegm(&local);
    platform::setClockSource([moment] { return moment; });
    const std::filesystem::path ppd = kSamplePPDs / "qz-account-c40.ppd";
    const std::string options = PaneOptions(ppd, [this](host::PrintDialog &dialog) {
        SetSetting(dialog, kPrintTypeReference, "4");
        // The stored time has no date and no sheet is opened, so the day in the expected result
        // can only come from the clock set above.
        SetSetting(dialog, std::string(kTicketPrefix) + "DelayPrintReference", "13:15");
    });
    const std::string stream = RunFilter(ppd, "Report", options);
    EXPECT_EQ(TicketElement(stream, "JobHoldUntilTime"), "2024-05-10T13:15:00");
}

TEST_F(ThroughTheFilter, MailBoxPrintSendsTheNumberAndASealedPassword) {
    const std::filesystem::path ppd = kSamplePPDs / "qz-account-c40.ppd";
    std::string sealedPassword, storedPassword;
    const std::string options = PaneOptions(ppd, [&, this](host::PrintDialog &dialog) {
        ChooseInSheet(dialog, 4, [this] {
            // The leading zeros are dropped on the way: "007" is expected as "7" in the ticket
            // key.
            Paste(1041, "007");
            Paste(1042, "4321");
            Click(1047);
        });
    });
    EXPECT_NE(options.find("PrintTypeTicketKey=\"5\""), std::string::npos) << options;
    EXPECT_NE(options.find("PrintTypeMBNTicketKey=\"7\""), std::string::npos) << options;
    EXPECT_EQ(options.find("4321"), std::string::npos) << options;
    // The sealed form: the Base64 text after the key (quoted or not).
    const std::string key = "PrintTypeMBNPasswordTicketKey=";
    std::size_t at = options.find(key);
    ASSERT_NE(at, std::string::npos) << options;
    at += key.size();
    if (at < options.size() && options[at] == '"')
        ++at;
    // Stops at the first character outside the Base64 alphabet, such as a closing quote or a
    // space. If the value runs to the end of the options, the rest of the string is taken.
    const std::size_t end = options.find_first_not_of(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=", at);
    const std::string sealed = options.substr(at, end == std::string::npos ? end : end - at);
    ASSERT_FALSE(sealed.empty()) << options;
    EXPECT_EQ(Opened(sealed), "4321");
    const std::string stream = RunFilter(ppd, "Report", options);
    EXPECT_NE(stream.find("%PDF"), std::string::npos);
}

} // namespace
} // namespace qz::account::test
