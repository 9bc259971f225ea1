// System version, administrator test and time-zone texts.
#include "utilities.h"

#include "driver_settings.h"
#include "identity.h"
#include "system_version.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace qz::controlkit {

// Packs a release text into hexadecimal digits that Gestalt_ALT takes apart again. "19.6.0" gives
// 0x10F6, which reads as major 10, minor 15, bug fix 6. Text without a leading number gives the
// base value 0x1000.
std::uint32_t PackSystemRelease(std::string_view release) {
    std::uint32_t packed = 0x1000;
    const char *p = release.data();
    const char *end = release.data() + release.size();
    std::uint32_t major = 0;
    auto [afterMajor, ec] = std::from_chars(p, end, major);
    if (ec != std::errc{})
        return packed;
    // Adding 0xFC0 and masking with 0xFF0 takes 4 off the major number: 19 * 16 is 0x130, the sum
    // 0x10F0, and 0x0F0 remains.
    if (major > 0)
        packed += ((major * 16) + 0xFC0) & 0xFF0;
    if (afterMajor < end && *afterMajor == '.') {
        std::uint32_t minor = 0;
        // The mask keeps the number within the lowest digit, so it cannot carry into the one
        // above.
        if (std::from_chars(afterMajor + 1, end, minor).ec == std::errc{} && minor > 0)
            packed += minor & 0xF;
    }
    return packed;
}

int Gestalt_ALT(std::uint32_t selector, std::int32_t *out) {
    const std::uint32_t packed = PackSystemRelease(platform::systemReleaseText());
    std::int32_t answer = 0;
    switch (selector) {
    case kGestaltSystemVersion:
        answer = static_cast<std::int32_t>(packed);
        break;
    case kGestaltSystemVersionMajor:
        // The top digit counts tens and the next one units, so 0x10F6 gives 10.
        answer = static_cast<std::int32_t>(((packed >> 12) & 0xF) * 10 + ((packed >> 8) & 0xF));
        break;
    case kGestaltSystemVersionMinor:
        answer = static_cast<std::int32_t>((packed >> 4) & 0xF);
        break;
    case kGestaltSystemVersionBugFix:
        answer = static_cast<std::int32_t>(packed & 0xF);
        break;
    default:
        // An unknown selector is reported before the output pointer is tested, so it returns -1
        // even when that pointer is null.
        std::fprintf(stderr, "Gestalt_ALT : selector '%x' not supported.\n", selector);
        return -1;
    }
    if (out == nullptr)
        return kParamErr;
    *out = answer;
    return kNoErr;
}

// A non-empty "admin-group" in the driver settings wins. If the settings cannot be loaded, or the
// entry is missing or empty, the platform's group is used; the load error is dropped.
std::string AdministratorGroupName() {
    std::string error;
    if (const std::optional<DriverSettings> settings =
            DriverSettings::load(DriverSettings::path(), error)) {
        if (std::optional<std::string> group = settings->value("admin-group");
            group && !group->empty())
            return *group;
    }
    return platform::administratorGroup();
}

// Without a known user name the answer is false.
bool IsUserAdmin() {
    const auto user = platform::realUserName();
    return user && checkIfAdminUser(user->c_str());
}

bool checkIfAdminUser(const char *user) {
    if (user == nullptr || *user == '\0')
        return false;
    return platform::userIsAdministrator(user, AdministratorGroupName());
}

// A null user is handled like an unknown one, with a message on stderr. A null or unknown group
// just returns false.
bool CheckUserGroups(const char *user, const char *group) {
    const auto record = user ? platform::lookupUser(user) : std::nullopt;
    if (!record) {
        std::fputs("groups: no such user.\n", stderr);
        return false;
    }
    const auto groupRecord = group ? platform::lookupGroup(group) : std::nullopt;
    if (!groupRecord)
        return false;
    // A group's member list often omits users who have it as their primary group, so the group
    // number is compared first.
    if (record->primaryGroup == groupRecord->gid)
        return true;
    for (const auto &member : groupRecord->members)
        if (member == record->name)
            return true;
    return false;
}

namespace {

// Offset from GMT of the local zone at `when`, in seconds.
long gmtOffsetAt(std::time_t when) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

} // namespace

// The absolute difference serves both hemispheres, as summer time falls in January south of the
// equator. A zone that had the same offset on both dates gives 0.
int GetActualDSTSecondOffset() {
    constexpr std::time_t kJuly2005 = 1120219200;    // 2005-07-01 12:00:00 +0000
    constexpr std::time_t kJanuary2005 = 1104580800; // 2005-01-01 12:00:00 +0000
    const long shift = gmtOffsetAt(kJuly2005) - gmtOffsetAt(kJanuary2005);
    return static_cast<int>(shift < 0 ? -shift : shift);
}

std::string GetActualTimeZoneString(std::time_t now) {
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
        return "+0000";
    long offset = local.tm_gmtoff;
    // Takes summer time out again so that the text shows the standard offset: -14400 seconds in
    // summer less 3600 is -18000, giving "-0500".
    if (local.tm_isdst > 0)
        offset -= GetActualDSTSecondOffset();
    const float hours = static_cast<float>(offset) / 3600.0f;
    const float whole = std::trunc(hours);
    // Builds the digits hhmm as one number: 19800 seconds are 5.5 hours, so 500 + 30 = 530 and
    // "+0530". Truncating toward zero gives hours and minutes the same sign, so -3.5 hours become
    // -330.
    const int v = static_cast<int>(whole * 100.0f + (hours - whole) * 60.0f);
    // Sign and four digits; zones within an hour of GMT keep their leading zeros too.
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return (v < 0 ? "-" : "+") + digits;
}

std::string GetActualTimeZoneString() {
    return GetActualTimeZoneString(std::time(nullptr));
}

} // namespace qz::controlkit
