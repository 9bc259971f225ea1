/*
 * Checks user and group lookups, membership and administrator rights against the account database
 * of the machine the tests run on. Expected names are therefore looked up first and not written
 * down, and the real user needs an entry there. The administrator group is a process-wide setting,
 * which its test puts back at the end.
 */
#include "identity.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

namespace qz::platform {
namespace {

TEST(Identity, RecordsOfTheRealUser) {
    const auto name = realUserName();
    ASSERT_TRUE(name.has_value());
    const auto user = lookupUser(*name);
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->uid, getuid());
    EXPECT_EQ(lookupUser(getuid())->name, *name);
    EXPECT_FALSE(lookupUser("qz-no-such-user-xyz").has_value());
    // The view is six bytes long with a zero in the middle. A C lookup would stop at the zero and
    // find root, so such a name has to be refused.
    EXPECT_FALSE(lookupUser(std::string_view("root\0x", 6)).has_value());
    EXPECT_FALSE(lookupGroup("qz-no-such-group-xyz").has_value());
}

TEST(Identity, PrimaryGroupCountsAsMembership) {
    const auto user = lookupUser(*realUserName());
    const auto group = lookupGroup(user->primaryGroup);
    ASSERT_TRUE(group.has_value());
    // The group database usually does not list a user under the primary group, so membership has
    // to take the user's own record into account as well.
    EXPECT_TRUE(userIsMemberOfGroup(user->name, group->name));
    EXPECT_FALSE(userIsMemberOfGroup(user->name, "qz-no-such-group-xyz"));
    EXPECT_FALSE(userIsMemberOfGroup("qz-no-such-user-xyz", group->name));
}

TEST(Identity, ListedMemberCountsAsMembership) {
    // Any group of this machine's database that lists a member will do.
    setgrent();
    std::optional<std::pair<std::string, std::string>> listed;
    while (const group *g = getgrent()) {
        // Members without a user record are passed over, because an unknown user is never counted
        // as a member. The names are copied, since getgrent may reuse its storage.
        if (g->gr_mem && g->gr_mem[0] && lookupUser(g->gr_mem[0])) {
            listed.emplace(g->gr_mem[0], g->gr_name);
            break;
        }
    }
    endgrent();
    if (!listed)
        GTEST_SKIP() << "no group with listed members here";
    EXPECT_TRUE(userIsMemberOfGroup(listed->first, listed->second));
}

TEST(Identity, AdministratorIsRootOrAMemberOfTheSetGroup) {
    const auto user = lookupUser(*realUserName());
    const auto primary = lookupGroup(user->primaryGroup);
    EXPECT_EQ(administratorGroup(), "lpadmin");
    setAdministratorGroup(primary->name);
    EXPECT_TRUE(userIsAdministrator(user->name));
    EXPECT_FALSE(userIsAdministrator(""));
    EXPECT_FALSE(userIsAdministrator("qz-no-such-user-xyz"));
    setAdministratorGroup("qz-no-such-group-xyz");
    EXPECT_TRUE(userIsAdministrator("root")) << "root counts whatever the group";
    EXPECT_TRUE(userIsAdministrator("root", "qz-no-such-group-xyz"));
    // An ordinary user outside the group.
    if (const auto nobody = lookupUser("nobody"); nobody && nobody->uid != 0) {
        const auto own = lookupGroup(nobody->primaryGroup);
        ASSERT_TRUE(own.has_value());
        EXPECT_FALSE(userIsAdministrator(nobody->name));
        // The group passed here counts for this call in place of the one set above, under which
        // the same user was just refused.
        EXPECT_TRUE(userIsAdministrator(nobody->name, own->name));
    }
    setAdministratorGroup("");
    EXPECT_EQ(administratorGroup(), "lpadmin");
}

} // namespace
} // namespace qz::platform
