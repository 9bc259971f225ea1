/*
 * Looks up users and groups in the system databases and decides from them whether a user is an
 * administrator. The four lookups share one path: lookupWith calls a reentrant libc function on a
 * buffer that withBuffer grows, then copies the entry into a record of its own. Group membership
 * builds on these lookups, and the administrator check on membership. The administrator group and
 * the override of the real user name are process-wide globals without a lock.
 */
#include "identity.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <type_traits>
#include <utility>

namespace qz::platform {

namespace {

std::string g_adminGroup(kDefaultAdministratorGroup);
std::optional<std::string> g_realUserName;

// The reentrant lookups want a caller buffer; grow it while they answer ERANGE.
template <typename Call> void withBuffer(Call call) {
    std::vector<char> buffer(1024);
    // Doubles from 1024 bytes and makes the last try at 1 MiB, so an ERANGE that never ends cannot
    // loop forever.
    while (call(buffer.data(), buffer.size()) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
}

UserRecord toUser(const passwd &pw) {
    return UserRecord{pw.pw_name, pw.pw_uid, pw.pw_gid};
}

GroupRecord toGroup(const group &gr) {
    GroupRecord out{gr.gr_name, gr.gr_gid, {}};
    // The member list ends with a null pointer. Names are copied because they point into the
    // lookup buffer.
    for (char **m = gr.gr_mem; m && *m; ++m)
        out.members.emplace_back(*m);
    return out;
}

// One reentrant lookup (getpwnam_r and its kin) of `key`, made into ours by `convert`;
// nothing when there is no such entry or the lookup failed.
template <typename Record, typename Call, typename Key, typename Convert>
auto lookupWith(Call call, Key key, Convert convert) {
    std::optional<std::invoke_result_t<Convert, const Record &>> out;
    withBuffer([&](char *buffer, std::size_t size) {
        Record record{};
        Record *result = nullptr;
        const int rc = call(key, &record, buffer, size, &result);
        // A zero code with a null result means there is no such entry. The conversion has to
        // happen here, since the record's strings lie in a buffer that is gone once withBuffer
        // returns.
        if (rc == 0 && result != nullptr)
            out = convert(record);
        return rc;
    });
    return out;
}

// A name the lookups can take: not empty, no NUL inside.
bool IsLookupName(const std::string &key) {
    // The C functions stop at a NUL, so "root\0x" would otherwise be looked up as root.
    return !key.empty() && key.find('\0') == std::string::npos;
}

} // namespace

std::optional<UserRecord> lookupUser(std::string_view name) {
    const std::string key(name);
    if (!IsLookupName(key))
        return std::nullopt;
    return lookupWith<passwd>(getpwnam_r, key.c_str(), toUser);
}

std::optional<UserRecord> lookupUser(uid_t uid) {
    return lookupWith<passwd>(getpwuid_r, uid, toUser);
}

std::optional<GroupRecord> lookupGroup(std::string_view name) {
    const std::string key(name);
    if (!IsLookupName(key))
        return std::nullopt;
    return lookupWith<group>(getgrnam_r, key.c_str(), toGroup);
}

std::optional<GroupRecord> lookupGroup(gid_t gid) {
    return lookupWith<group>(getgrgid_r, gid, toGroup);
}

std::optional<std::string> realUserName() {
    if (g_realUserName)
        return g_realUserName;
    // getuid gives the real user, not the effective one, so a set-user-ID program still gets the
    // name of whoever started it.
    auto user = lookupUser(getuid());
    if (!user)
        return std::nullopt;
    return user->name;
}

void setRealUserName(std::optional<std::string> name) {
    g_realUserName = std::move(name);
}

// The primary group counts as well, because getgrouplist includes the group it is given. An
// unknown user or group answers false.
bool userIsMemberOfGroup(std::string_view user, std::string_view group) {
    const auto u = lookupUser(user);
    const auto g = lookupGroup(group);
    if (!u || !g)
        return false;
    std::vector<gid_t> groups(64);
    for (;;) {
        int count = static_cast<int>(groups.size());
        // A negative answer means the array was too small, and count then holds the number needed:
        // a user in 100 groups fails with 64 slots and succeeds on the second round with 100.
        if (getgrouplist(u->name.c_str(), u->primaryGroup, groups.data(), &count) >= 0) {
            groups.resize(static_cast<std::size_t>(count));
            break;
        }
        // Without a larger count a retry would fail the same way, so the loop ends here.
        if (count <= static_cast<int>(groups.size()))
            return false;
        groups.resize(static_cast<std::size_t>(count));
    }
    return std::find(groups.begin(), groups.end(), g->gid) != groups.end();
}

void setAdministratorGroup(std::string_view group) {
    g_adminGroup = group.empty() ? std::string(kDefaultAdministratorGroup) : std::string(group);
}

std::string administratorGroup() {
    return g_adminGroup;
}

bool userIsAdministrator(std::string_view user) {
    return userIsAdministrator(user, g_adminGroup);
}

bool userIsAdministrator(std::string_view user, std::string_view group) {
    const std::optional<UserRecord> record = lookupUser(user);
    if (!record)
        return false;
    // User id 0 is enough by itself, even when the group does not exist.
    return record->uid == 0 || userIsMemberOfGroup(user, group);
}

} // namespace qz::platform
