/*
 * Checks what is derived from the system: its release number, the user's groups and the time zone.
 * The release text, the administrator group and the TZ variable all belong to the whole process,
 * so tests that change them put them back. Group checks use the real account running the tests,
 * because its name and primary group are sure to exist. Messages on standard error are captured
 * and compared word for word.
 */
#include "utilities.h"

#include "identity.h"
#include "system_version.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

namespace qz::controlkit {
namespace {

class SystemRelease : public ::testing::Test {
  protected:
    // An empty text brings back the default release, which the default test relies on.
    void TearDown() override { platform::setSystemReleaseText(""); }
};

TEST_F(SystemRelease, PackedVersionAndSelectors) {
    struct Case {
        const char *release;
        std::int32_t sysv, sys1, sys2, sys3;
    };
    // The packed value is 0x1000 plus 16 times the minor version plus the bug-fix number. The
    // minor version is the first release number less 4, never below 0, and the bug-fix number is
    // the second: "17.7.0" gives 13 and 7, so 0x10D7. Missing or unreadable numbers count as 0,
    // and a third number is ignored.
    const Case cases[] = {
        {"19.0.0", 0x10F0, 10, 15, 0}, {"10.8.0", 0x1068, 10, 6, 8},  {"17.7.0", 0x10D7, 10, 13, 7},
        {"7.3", 0x1033, 10, 3, 3},     {"garbage", 0x1000, 10, 0, 0}, {"0.5.1", 0x1005, 10, 0, 5},
        {"11", 0x1070, 10, 7, 0},
    };
    for (const Case &c : cases) {
        platform::setSystemReleaseText(c.release);
        std::int32_t out = -1;
        ASSERT_EQ(Gestalt_ALT(kGestaltSystemVersion, &out), 0);
        EXPECT_EQ(out, c.sysv) << c.release;
        ASSERT_EQ(Gestalt_ALT(kGestaltSystemVersionMajor, &out), 0);
        EXPECT_EQ(out, c.sys1) << c.release;
        ASSERT_EQ(Gestalt_ALT(kGestaltSystemVersionMinor, &out), 0);
        EXPECT_EQ(out, c.sys2) << c.release;
        ASSERT_EQ(Gestalt_ALT(kGestaltSystemVersionBugFix, &out), 0);
        EXPECT_EQ(out, c.sys3) << c.release;
    }
}

TEST_F(SystemRelease, DefaultAndUnsupportedSelector) {
    std::int32_t out = 0;
    ASSERT_EQ(Gestalt_ALT(kGestaltSystemVersion, &out), 0);
    EXPECT_EQ(out, 0x10F0); // "19.0.0": above 0x106F, so preferences live in the settings
    // A new marker, to show that an unsupported selector does not write to the output.
    out = 1234;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Gestalt_ALT(0x61626364, &out), -1); // 'abcd'
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Gestalt_ALT : selector '61626364' not supported.\n");
    EXPECT_EQ(out, 1234);
}

TEST(Identity, AdministratorAndGroupChecks) {
    const auto name = platform::realUserName();
    ASSERT_TRUE(name);
    const auto user = platform::lookupUser(*name);
    // The primary group is a group the account surely belongs to, whichever machine runs the test.
    const auto primary = platform::lookupGroup(user->primaryGroup);
    ASSERT_TRUE(primary);

    EXPECT_TRUE(CheckUserGroups(name->c_str(), primary->name.c_str()));
    EXPECT_FALSE(CheckUserGroups(name->c_str(), "qz-no-such-group-xyz"));
    // Only an unknown user prints a message, so capturing starts just before that call.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CheckUserGroups("qz-no-such-user-xyz", primary->name.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "groups: no such user.\n");

    EXPECT_FALSE(checkIfAdminUser(nullptr));
    EXPECT_FALSE(checkIfAdminUser(""));
    // Without a settings file naming a group, the process's group decides.
    setenv("QZ_DRIVER_CONF", "/nonexistent/qz/qzdriver.conf", 1);
    // With no file and no override, this built-in name applies.
    EXPECT_EQ(AdministratorGroupName(), "lpadmin");
    // Naming the user's own primary group makes the current account an administrator without
    // changing the system.
    platform::setAdministratorGroup(primary->name);
    EXPECT_TRUE(checkIfAdminUser(name->c_str()));
    EXPECT_TRUE(IsUserAdmin());
    platform::setAdministratorGroup("qz-no-such-group-xyz");
    EXPECT_EQ(IsUserAdmin(), getuid() == 0) << "root counts whatever the group";
    // Clears the override and the variable so that later tests see neither.
    platform::setAdministratorGroup("");
    unsetenv("QZ_DRIVER_CONF");
}

// Runs the time-zone readers under a POSIX TZ rule.
class TimeZone : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *tz = std::getenv("TZ");
        // The text is copied because the pointer from getenv may become invalid once setenv
        // changes the variable.
        saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    }
    void TearDown() override {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps its own parsed copy of the zone, so it must be told to read TZ
        // again.
        tzset();
    }
    static void use(const char *rule) {
        setenv("TZ", rule, 1);
        tzset();
    }
    std::optional<std::string> saved_;
};

TEST_F(TimeZone, StandardOffsetTexts) {
    constexpr std::time_t kJanuary2024 = 1704110400; // 2024-01-01 12:00 UTC
    constexpr std::time_t kJuly2024 = 1719835200;    // 2024-07-01 12:00 UTC
    struct Case {
        const char *rule;
        int dst;
        const char *winter;
        const char *summer;
    };
    // POSIX rules count hours west of Greenwich, so "JST-9" is +0900. Both dates expect the same
    // text because only the standard offset is reported; daylight saving shows in the separate
    // value, 3600 seconds where the rule has it. The southern rules have daylight saving in
    // January, which covers the opposite half of the year.
    const Case cases[] = {
        {"JST-9", 0, "+0900", "+0900"},
        {"EST5EDT,M3.2.0,M11.1.0", 3600, "-0500", "-0500"},
        {"<+0545>-5:45", 0, "+0545", "+0545"},
        {"UTC0", 0, "+0000", "+0000"},
        {"<-0330>3:30", 0, "-0330", "-0330"},
        {"ACST-9:30ACDT,M10.1.0,M4.1.0/3", 3600, "+0930", "+0930"},
        {"<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45", 3600, "+1245", "+1245"},
        {"<-10>10", 0, "-1000", "-1000"},
        {"<+0030>-0:30", 0, "+0030", "+0030"},
    };
    for (const Case &c : cases) {
        use(c.rule);
        EXPECT_EQ(GetActualDSTSecondOffset(), c.dst) << c.rule;
        EXPECT_EQ(GetActualTimeZoneString(kJanuary2024), c.winter) << c.rule;
        EXPECT_EQ(GetActualTimeZoneString(kJuly2024), c.summer) << c.rule;
    }
}

} // namespace
} // namespace qz::controlkit
