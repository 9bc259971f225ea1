// Local identity service on the POSIX user and group databases: user and group records, group
// membership, and the administrator test: root, or a member of the administrator group, the
// group that administers printers (CUPS's system group, "lpadmin" on Debian) unless the
// program names another, since distributions name that group differently.
#pragma once

#include "platform_export.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {

struct UserRecord {
    std::string name;
    uid_t uid = 0;
    gid_t primaryGroup = 0;
};

struct GroupRecord {
    std::string name;
    gid_t gid = 0;
    std::vector<std::string> members; // listed members; primary members are not listed
};

[[nodiscard]] QZ_PLATFORM_API std::optional<UserRecord> lookupUser(std::string_view name);
[[nodiscard]] QZ_PLATFORM_API std::optional<UserRecord> lookupUser(uid_t uid);
[[nodiscard]] QZ_PLATFORM_API std::optional<GroupRecord> lookupGroup(std::string_view name);
[[nodiscard]] QZ_PLATFORM_API std::optional<GroupRecord> lookupGroup(gid_t gid);

// Login name of the process's real user from the user database (never from USER or LOGNAME);
// nullopt when the database does not know it.
[[nodiscard]] QZ_PLATFORM_API std::optional<std::string> realUserName();
// A fixed answer for realUserName (tests); none goes back to the user database.
QZ_PLATFORM_API void setRealUserName(std::optional<std::string> name);

// True when the user's primary or supplementary groups (getgrouplist) include the group.
[[nodiscard]] QZ_PLATFORM_API bool userIsMemberOfGroup(std::string_view user,
                                                       std::string_view group);

inline constexpr std::string_view kDefaultAdministratorGroup = "lpadmin";
QZ_PLATFORM_API void setAdministratorGroup(std::string_view group); // empty: the default
[[nodiscard]] QZ_PLATFORM_API std::string administratorGroup();
// Root, or a member of `group` (of administratorGroup() in the first form). An unknown user is
// none.
[[nodiscard]] QZ_PLATFORM_API bool userIsAdministrator(std::string_view user);
[[nodiscard]] QZ_PLATFORM_API bool userIsAdministrator(std::string_view user,
                                                       std::string_view group);

} // namespace qz::platform
