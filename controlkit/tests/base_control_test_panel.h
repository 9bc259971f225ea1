// A small panel for the control tests: owns its controls, finds them by tag, holds the job
// context, and a host that marks PPD choices with libcups and refuses unknown or conflicting
// ones (or any choice a test names). Also a driver settings file with test key material, and
// a way to run a step as another user.
#pragma once

#include <base_control.h>
#include <constraint_table.h>
#include <constraints.h>
#include <identity.h>
#include <pde_interfaces.h>
#include <print_settings.h>
#include <ui_headless.h>

#include <gtest/gtest.h>

#include <cups/ppd.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qz::controlkit::test {

class TestPanel final : public PanelInterface {
  public:
    template <class T, class... Args> T &Add(Args &&...args) {
        auto control = std::make_unique<T>(std::forward<Args>(args)...);
        T &ref = *control;
        ref.SetParenetPanel(this);
        controls_.push_back(std::move(control));
        return ref;
    }

    BaseControl *GetPanelControl(ControlID id) override {
        for (const auto &control : controls_)
            if (control->GetControlPtr() != nullptr && control->GetControlPtr()->tag() == id)
                return control.get();
        return nullptr;
    }
    platform::PrintSettings *GetCurrentPMPrintSettings() override { return settings; }
    ppd_file_t *GetCurrentPPD() override { return ppd; }
    platform::PDEPlugInCallback *GetCurrentPDECallbackObj() override { return host; }
    const ConstraintTable *Getxppd() override { return table; }
    std::string_view GetCurrentPrinterString() override { return printer; }
    int UpdateConflictsPanelControlFromPPD(ppd_file_t *file) override {
        ++conflictRefreshes;
        for (const auto &control : controls_)
            control->UpdateConflictsPanelControlFromPPD(file);
        return 0;
    }

    // What a pane does after building its controls: initialise, connect, defaults, show.
    void Initialize() {
        for (const auto &control : controls_)
            control->InitializeCtrl(nullptr, ppd);
        for (const auto &control : controls_)
            control->setTargetandAction();
        for (const auto &control : controls_)
            control->SetUIValueToIniData();
        for (const auto &control : controls_)
            control->SetControlValueToDefault();
        for (const auto &control : controls_)
            control->SetControlValueToUI();
        for (const auto &control : controls_)
            control->SimulationUIEventHandler();
    }

    platform::PrintSettings *settings = nullptr;
    ppd_file_t *ppd = nullptr;
    platform::PDEPlugInCallback *host = nullptr;
    const ConstraintTable *table = nullptr;
    std::string printer = "TestPrinter";
    int conflictRefreshes = 0;

  private:
    std::vector<std::unique_ptr<BaseControl>> controls_;
};

// The host's rule: unknown choices and choices that raise a conflict are refused (the marks
// are put back); `refused` names "Option:Choice" pairs it refuses outright.
class TestHost final : public platform::PDEPlugInCallback {
  public:
    explicit TestHost(ppd_file_t *file) : ppd_(file) {}
    platform::PrintSession *printSession() override { return nullptr; }
    platform::PrintSettings *printSettings() override { return nullptr; }
    ppd_file_t *ppdFile() override { return ppd_; }
    platform::PageFormat *pageFormat() override { return nullptr; }
    bool willChangePPDOptionKeyValue(std::string_view keyword, std::string_view choice) override {
        const std::string key(keyword), value(choice);
        requests.push_back(key + ":" + value);
        if (refused.count(key + ":" + value) != 0 ||
            ppdFindChoice(ppdFindOption(ppd_, key.c_str()), value.c_str()) == nullptr)
            return false;
        const ppd_choice_t *before = ppdFindMarkedChoice(ppd_, key.c_str());
        const std::string previous = before ? before->choice : "";
        const int conflictsBefore = ppdConflicts(ppd_);
        ppdMarkOption(ppd_, key.c_str(), value.c_str());
        if (ppdConflicts(ppd_) > conflictsBefore) {
            ppdMarkOption(ppd_, key.c_str(), previous.c_str());
            return false;
        }
        return true;
    }
    std::vector<std::string> requests;
    std::set<std::string> refused;

  private:
    ppd_file_t *ppd_;
};

// The fixture PPD, opened with its defaults marked.
struct OpenPPD {
    OpenPPD() : file(ppdOpenFile(QZ_SOURCE_DIR "/controlkit/tests/data/choices.ppd")) {
        if (file != nullptr)
            ppdMarkDefaults(file);
    }
    ~OpenPPD() {
        if (file != nullptr)
            ppdClose(file);
    }
    OpenPPD(const OpenPPD &) = delete;
    OpenPPD &operator=(const OpenPPD &) = delete;
    ppd_file_t *file;
};

// A driver settings file with fixed test key material, selected through QZ_DRIVER_CONF for
// the life of the object.
class TestKeyMaterial {
  public:
    TestKeyMaterial() {
        path_ = std::filesystem::temp_directory_path() /
                ("qz-controlkit-keys-" + std::to_string(getpid()) + ".conf");
        std::ofstream out(path_);
        out << "seed1 = " << std::string(64, 'a') << "\n"
            << "seed2 = 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n"
            << "seed3 = 00112233445566778899aabbccddeeff\n"
            << "xspkey = ABCD\n";
        out.close();
        setenv("QZ_DRIVER_CONF", path_.c_str(), 1);
    }
    ~TestKeyMaterial() {
        unsetenv("QZ_DRIVER_CONF");
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    TestKeyMaterial(const TestKeyMaterial &) = delete;
    TestKeyMaterial &operator=(const TestKeyMaterial &) = delete;

  private:
    std::filesystem::path path_;
};

// Runs `step` in a child process that has become `user` (needs root) and answers its result,
// or -1 when the user is unknown, the child could not become the user or did not end normally.
// The administrator test asks for the process's real user, so it can only be taken this way.
inline int RunAsUser(const std::string &user, const std::function<int()> &step) {
    const std::optional<platform::UserRecord> record = platform::lookupUser(user);
    if (!record)
        return -1;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (initgroups(record->name.c_str(), record->primaryGroup) != 0 ||
            setgid(record->primaryGroup) != 0 || setuid(record->uid) != 0)
            _exit(125);
        _exit(step());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 125)
        return -1;
    return WEXITSTATUS(status);
}

// Widgets of the headless toolkit with a tag, kept alive by a container view.
class Widgets {
  public:
    template <class T> T &Make(int tag) {
        std::unique_ptr<T> widget = toolkit_.make<T>(ui::Rect{0, 0, 100, 20});
        widget->setTag(tag);
        T &ref = *widget;
        view_->addChild(std::move(widget));
        return ref;
    }
    ui::HeadlessToolkit &toolkit() { return toolkit_; }
    ui::View &view() { return *view_; }

  private:
    ui::HeadlessToolkit toolkit_;
    std::unique_ptr<ui::View> view_ = toolkit_.make<ui::View>(ui::Rect{0, 0, 600, 400});
};

// A panel on the sample PPD, with the constraint table of its bound options, a host that marks
// choices with libcups, and print settings.
class PPDPanelTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(ppd_.file, nullptr);
        const std::string keywords[] = {"Duplex", "QZStaple", "QZPunch", "QZFold"};
        AddConstraintsForKeywords(ppd_.file, &table_, keywords);
        panel_.ppd = ppd_.file;
        panel_.table = &table_;
        panel_.host = &host_;
        panel_.settings = &settings_;
    }
    // The choice libcups has marked for the option, or "".
    std::string Marked(const char *keyword) {
        const ppd_choice_t *choice = ppdFindMarkedChoice(ppd_.file, keyword);
        return choice ? choice->choice : "";
    }

    OpenPPD ppd_;
    ConstraintTable table_;
    TestHost host_{ppd_.file};
    platform::PrintSettings settings_;
    Widgets widgets_;
    TestPanel panel_;
};

} // namespace qz::controlkit::test
