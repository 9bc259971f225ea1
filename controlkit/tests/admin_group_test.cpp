// Who administers printers: root, and the members of the group the driver settings file names
// (`admin-group`, lpadmin when it names none). Runs with a group and users made for the test
// and removed after, which needs root; skipped otherwise.
#include "base_control_test_panel.h"

#include <check_box.h>
#include <utilities.h>

#include <identity.h>
#include <preferences.h>

namespace qz::controlkit {
namespace {

// A group and three users: one in that group, one in lpadmin, one in neither.
class TestAccounts {
  public:
    // Stops at the first command that fails and leaves ready false. The object still counts as
    // constructed, so the destructor runs and removes whatever was made up to then.
    TestAccounts() {
        // The process id in each name keeps two test runs on one machine from using the same
        // accounts.
        const std::string id = std::to_string(getpid());
        group = "qzadm" + id;
        member = "qzmem" + id;
        printerAdmin = "qzlpa" + id;
        outsider = "qzout" + id;
        if (!Run("groupadd " + group))
            return;
        // The undo command is recorded only after its step has succeeded, so the destructor does
        // not try to delete a group that could not be made.
        made_.push_back("groupdel " + group);
        for (const auto &[user, groups] :
             {std::pair{member, group}, std::pair{printerAdmin, std::string("lpadmin")},
              std::pair{outsider, std::string()}}) {
            // The outsider has an empty group name and gets no -G option at all, since useradd
            // would take the next word as its argument.
            const std::string extra = groups.empty() ? "" : " -G " + groups;
            if (!Run("useradd -M -N -s /usr/sbin/nologin" + extra + " " + user))
                return;
            // Inserting at the front undoes the steps in reverse: the outsider, the printer
            // administrator and the member are deleted first, and the group last.
            made_.insert(made_.begin(), "userdel " + user);
        }
        ready = true;
    }
    ~TestAccounts() {
        for (const std::string &command : made_)
            Run(command);
    }
    // A copy would run the same delete commands a second time when it is destroyed.
    TestAccounts(const TestAccounts &) = delete;
    TestAccounts &operator=(const TestAccounts &) = delete;

    std::string group, member, printerAdmin, outsider;
    bool ready = false;

  private:
    static bool Run(const std::string &command) {
        // Output is discarded, so the exit status is the only sign of failure; anything but 0
        // counts as one.
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }
    std::vector<std::string> made_;
};

// A driver settings file selected through QZ_DRIVER_CONF for the life of the object.
class SettingsFile {
  public:
    explicit SettingsFile(const std::string &text) {
        path_ = std::filesystem::temp_directory_path() /
                ("qz-admin-group-" + std::to_string(getpid()) + ".conf");
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before anything reads it.
        std::ofstream(path_) << text;
        // Read permission for everyone is set explicitly, because the umask could withhold it and
        // the store test runs its work as another user.
        std::filesystem::permissions(
            path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                       std::filesystem::perms::group_read | std::filesystem::perms::others_read);
        setenv("QZ_DRIVER_CONF", path_.c_str(), 1);
    }
    ~SettingsFile() {
        unsetenv("QZ_DRIVER_CONF");
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

  private:
    std::filesystem::path path_;
};

enum class Who { Member, PrinterAdmin, Outsider, Root };

// One row of the table: the form of the settings file, the account that asks, and the answer
// expected for it.
struct AdminCase {
    const char *name;
    bool fileNamesTheTestGroup; // else the file names no group: lpadmin
    Who who;
    bool administrator;
    friend void PrintTo(const AdminCase &c, std::ostream *os) { *os << c.name; }
};

class AdministratorGroup : public testing::TestWithParam<AdminCase> {
  protected:
    // The accounts are made once for the whole suite, as each one costs a system command. Without
    // root the pointer stays null, and SetUp skips every case on that.
    static void SetUpTestSuite() {
        if (geteuid() == 0)
            accounts_ = new TestAccounts();
    }
    static void TearDownTestSuite() {
        delete accounts_;
        accounts_ = nullptr;
    }
    void SetUp() override {
        if (accounts_ == nullptr)
            GTEST_SKIP() << "making test users and groups needs root";
        // A fatal failure in SetUp keeps the test body from running, so no case uses accounts that
        // are only partly made.
        ASSERT_TRUE(accounts_->ready) << "could not make the test group and users";
        // The administrator group is process-wide, so it is emptied before each case to let the
        // settings file decide.
        platform::setAdministratorGroup({});
    }
    static std::string UserFor(Who who) {
        switch (who) {
        case Who::Member:
            return accounts_->member;
        case Who::PrinterAdmin:
            return accounts_->printerAdmin;
        case Who::Outsider:
            return accounts_->outsider;
        case Who::Root:
            // Root needs no account of its own and leaves the switch for the fixed name below.
            break;
        }
        return "root";
    }
    // When no group is named the file still exists and holds just its comment line, so the lpadmin
    // default is tested with a readable file.
    static std::string FileText(bool namesTheTestGroup) {
        return std::string("# driver settings\n") +
               (namesTheTestGroup ? "admin-group = " + accounts_->group + "\n" : "");
    }

    static TestAccounts *accounts_;
};

TestAccounts *AdministratorGroup::accounts_ = nullptr;

TEST_P(AdministratorGroup, FollowsTheSettingsFile) {
    const SettingsFile file(FileText(GetParam().fileNamesTheTestGroup));
    // The name is checked apart from the membership, so a failure shows whether the file or the
    // group lookup is at fault.
    EXPECT_EQ(AdministratorGroupName(),
              GetParam().fileNamesTheTestGroup ? accounts_->group : "lpadmin");
    EXPECT_EQ(checkIfAdminUser(UserFor(GetParam().who).c_str()), GetParam().administrator);
}

// An any-user preference is stored only for an administrator; the store runs as the user.
TEST_P(AdministratorGroup, StoresAnAnyUserPreferenceOnlyForAnAdministrator) {
    const SettingsFile file(FileText(GetParam().fileNamesTheTestGroup));
    static constexpr const char *kKey = "com.tamsolin.qd.jt.printsettings.pdf.jp.TestReference";
    static constexpr AccessInfo kAccess{kValueTypeNumber, kValueTypeNumber, nullptr, kKey};
    static constexpr CheckBoxIniData kIni{0, 0, -1, nullptr};
    test::Widgets widgets;
    platform::PrintSettings settings;
    test::TestPanel panel;
    panel.settings = &settings;
    auto &box = panel.Add<CheckBox>(&widgets.Make<ui::CheckBox>(1), &kIni, nullptr, &kAccess,
                                    platform::kPreferencesAnyUser);
    panel.Initialize();
    box.GetControlBlkPtr()->setNumber(1);
    // Gives 1 when the value was stored, 0 when the call succeeded but stored nothing, and 2 when
    // the call failed. The settings are inspected inside the lambda, so the answer comes from
    // where the store ran.
    const auto store = [&] {
        if (!box.SetValueToPreferenceWithPrinterSettings())
            return 2;
        return settings.text(kKey) != nullptr && *settings.text(kKey) == "1" ? 1 : 0;
    };
    // A user who is no administrator must give 0 and not 2: the refusal is silent and the call
    // still answers true.
    EXPECT_EQ(test::RunAsUser(UserFor(GetParam().who), store), GetParam().administrator ? 1 : 0);
}

// Each of the four accounts meets both forms of the file. The lpadmin member and the test group's
// member swap answers between them, which shows that naming a group replaces lpadmin and does not
// add to it; root and the outsider keep theirs.
INSTANTIATE_TEST_SUITE_P(
    Users, AdministratorGroup,
    testing::Values(AdminCase{"NamedGroupMember", true, Who::Member, true},
                    AdminCase{"NamedGroupLpadminMember", true, Who::PrinterAdmin, false},
                    AdminCase{"NamedGroupOutsider", true, Who::Outsider, false},
                    AdminCase{"NamedGroupRoot", true, Who::Root, true},
                    AdminCase{"DefaultGroupLpadminMember", false, Who::PrinterAdmin, true},
                    AdminCase{"DefaultGroupOtherGroupMember", false, Who::Member, false},
                    AdminCase{"DefaultGroupOutsider", false, Who::Outsider, false},
                    AdminCase{"DefaultGroupRoot", false, Who::Root, true}),
    [](const testing::TestParamInfo<AdminCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace qz::controlkit
