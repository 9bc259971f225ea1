/*
 * Finds the machine's primary network address and its display name. currentNetworkSnapshot
 * collects the route tables and interface addresses, and primaryAddress decides from that snapshot
 * alone, so a hand-made snapshot gives a repeatable answer. The IPv4 default route is tried first;
 * the IPv6 table is consulted when that yields no address. The naming functions are independent of
 * this and fall back from the machine-info file to the host name.
 */
#include "network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qz::platform {

namespace {

// Bits of the hexadecimal Flags column, the same in both tables: a route is usable with the first
// set and the second clear.
constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

// The whole text must be hexadecimal, so an empty field or a trailing character fails. The header
// word "Destination" stops at its "s" and is refused.
bool readHex(std::string_view text, unsigned long &value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc{} && end == text.data() + text.size();
}

// A file that cannot be opened gives an empty string, which defaultRouteInterface reads as a table
// without a default route.
std::string readFile(const char *path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Interface of the usable default route with the lowest metric, or empty.
// IPv4 lines: Iface Destination Gateway Flags RefCnt Use Metric Mask ...
// IPv6 lines: Destination PrefixLen Source SourceLen NextHop Metric RefCnt Use Flags Iface
std::string defaultRouteInterface(const std::string &table, bool ipv6) {
    std::istringstream in(table);
    std::string line;
    std::string best;
    unsigned long bestMetric = ULONG_MAX;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string word; fields >> word;)
            f.push_back(word);
        std::string iface;
        unsigned long flags = 0, metric = 0, dest = 1, mask = 1;
        if (!ipv6) {
            if (f.size() < 8 || !readHex(f[1], dest) || !readHex(f[3], flags) ||
                !readHex(f[7], mask))
                continue; // the header line too
            // The IPv4 table prints the metric in decimal, the IPv6 table in hexadecimal; hence
            // the different parsers.
            metric = std::strtoul(f[6].c_str(), nullptr, 10);
            iface = f[0];
        } else {
            // The prefix length goes into mask, so one test below serves both families: zero
            // destination and zero mask mean the default route.
            if (f.size() < 10 || f[0] != std::string(32, '0') || !readHex(f[1], mask) ||
                !readHex(f[5], metric) || !readHex(f[8], flags))
                continue;
            dest = 0;
            iface = f[9];
        }
        if (dest != 0 || mask != 0 || !(flags & kRouteUp) || (flags & kRouteReject) ||
            iface == "lo")
            continue;
        // Strictly less, so of equal metrics the earlier line stays: metrics 600, 100, 100 choose
        // the second line.
        if (best.empty() || metric < bestMetric) {
            best = iface;
            bestMetric = metric;
        }
    }
    return best;
}

bool startsWithFE80(std::string_view address) {
    return address.size() >= 4 && (address[0] == 'f' || address[0] == 'F') &&
           (address[1] == 'e' || address[1] == 'E') && address[2] == '8' && address[3] == '0';
}

// Single quotes keep their content literally. Otherwise a backslash is dropped and the character
// after it kept, so "Lab \"A\"" becomes Lab "A"; a lone backslash at the end stays.
std::string unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return std::string(value.substr(1, value.size() - 2));
    std::string_view inner = value;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        inner = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size())
            ++i;
        out += inner[i];
    }
    return out;
}

} // namespace

NetworkSnapshot currentNetworkSnapshot() {
    NetworkSnapshot snapshot;
    snapshot.ipv4Routes = readFile("/proc/net/route");
    snapshot.ipv6Routes = readFile("/proc/net/ipv6_route");
    ifaddrs *list = nullptr;
    // The route tables are still returned here, but without addresses no interface counts as
    // active and primaryAddress gives nullopt.
    if (getifaddrs(&list) != 0)
        return snapshot;
    for (const ifaddrs *a = list; a; a = a->ifa_next) {
        // getifaddrs lists interfaces without an address with a null ifa_addr, which must be
        // skipped before the family is read.
        if (a->ifa_addr == nullptr || a->ifa_name == nullptr)
            continue;
        const int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        // inet_ntop takes the bare address inside the socket structure, whose position differs by
        // family.
        const void *raw =
            family == AF_INET
                ? static_cast<const void *>(
                      &reinterpret_cast<const sockaddr_in *>(a->ifa_addr)->sin_addr)
                : static_cast<const void *>(
                      &reinterpret_cast<const sockaddr_in6 *>(a->ifa_addr)->sin6_addr);
        if (inet_ntop(family, raw, text, sizeof text) == nullptr)
            continue;
        snapshot.addresses.push_back(InterfaceAddress{a->ifa_name, family == AF_INET6, text,
                                                      (a->ifa_flags & IFF_UP) != 0,
                                                      (a->ifa_flags & IFF_RUNNING) != 0});
    }
    freeifaddrs(list);
    return snapshot;
}

std::optional<std::string> primaryAddress(const NetworkSnapshot &snapshot) {
    // The first listed address of the interface decides, as the flags describe the interface and
    // not the address. An interface with no listed address counts as inactive.
    const auto linkActive = [&](const std::string &iface) {
        for (const auto &a : snapshot.addresses)
            if (a.interface == iface)
                return a.up && a.running;
        return false;
    };
    const std::string v4 = defaultRouteInterface(snapshot.ipv4Routes, false);
    if (!v4.empty() && linkActive(v4)) {
        for (const auto &a : snapshot.addresses)
            if (a.interface == v4 && !a.ipv6)
                return a.address;
    }
    // Reached when IPv4 has no default route, its interface is inactive, or that interface holds
    // no IPv4 address.
    const std::string v6 = defaultRouteInterface(snapshot.ipv6Routes, true);
    if (v6.empty() || !linkActive(v6))
        return std::nullopt;
    std::optional<std::string> global, linkLocal;
    for (const auto &a : snapshot.addresses) {
        if (a.interface != v6 || !a.ipv6)
            continue;
        (startsWithFE80(a.address) ? linkLocal : global) = a.address;
    }
    return global ? global : linkLocal;
}

std::optional<std::string> primaryAddress() {
    return primaryAddress(currentNetworkSnapshot());
}

std::optional<std::string> prettyHostName(const std::filesystem::path &machineInfo) {
    std::ifstream in(machineInfo);
    std::string line;
    constexpr std::string_view kKey = "PRETTY_HOSTNAME=";
    while (std::getline(in, line)) {
        if (!line.starts_with(kKey))
            continue;
        // An empty value does not end the search; a later line may still supply the name.
        std::string name = unquote(std::string_view(line).substr(kKey.size()));
        if (!name.empty())
            return name;
    }
    return std::nullopt;
}

std::string hostName() {
    char name[256] = {};
    // One byte is held back from the zeroed buffer, so the name ends in a null even if it fills
    // the rest.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string computerName(const std::filesystem::path &machineInfo) {
    if (auto pretty = prettyHostName(machineInfo))
        return *pretty;
    return hostName();
}

} // namespace qz::platform
