/*
 * Runs the choice of the primary address on hand-made snapshots, each with an address list and the
 * text of the kernel's IPv4 and IPv6 route tables, so the results do not depend on the machine. A
 * further test takes the live snapshot and can only require that the answer is among its
 * addresses. The last one writes machine-info files and checks the computer name against the
 * pretty name or, without one, the host name.
 */
#include "network.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qz::platform {
namespace {

// The kernel's IPv4 table starts with this heading line. The IPv6 table has none, so its entries
// stand alone.
const char *kRoutes4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
const std::string kZero32(32, '0');

std::string route4(const char *iface, const char *dest, const char *flags, int metric,
                   const char *mask) {
    return std::string(iface) + "\t" + dest + "\t010200C0\t" + flags + "\t0\t0\t" +
           std::to_string(metric) + "\t" + mask + "\t0\t0\t0\n";
}

// A destination of zeros with prefix length 00 is the default route. The metric is hexadecimal in
// this table, so 00000400 means 1024.
std::string defaultRoute6(const char *iface, const char *metric, const char *flags) {
    return kZero32 + " 00 " + kZero32 + " 00 " + kZero32 + " " + metric + " 00000001 00000000 " +
           flags + " " + iface + "\n";
}

InterfaceAddress addr(const char *iface, const char *address, bool active = true) {
    // A colon appears in IPv6 addresses but not in dotted IPv4 ones, so it is enough to tell the
    // family.
    const bool v6 = std::string_view(address).find(':') != std::string_view::npos;
    return InterfaceAddress{iface, v6, address, true, active};
}

TEST(PrimaryAddress, FromTheDefaultRouteInterface) {
    struct Case {
        const char *name;
        NetworkSnapshot snapshot;
        std::optional<std::string> expected;
    };
    // eth0 wins with metric 100 against 600. eth1 has metric 0 but leads to one network only, so
    // it must not take part in the comparison.
    const std::string twoDefaults = std::string(kRoutes4Header) +
                                    route4("wlan0", "00000000", "0003", 600, "00000000") +
                                    route4("eth0", "00000000", "0003", 100, "00000000") +
                                    route4("eth1", "000200C0", "0001", 0, "00FFFFFF");
    // In the case of several IPv6 addresses the last one is FE80::2 in capitals, so link-local
    // addresses have to be recognized in either case; otherwise it would win as the last global
    // one. The IPv4 case lists the IPv6 address first to show that the family decides and not the
    // position.
    const std::vector<Case> cases = {
        {"lowest metric wins",
         {{addr("lo", "127.0.0.1"), addr("wlan0", "10.0.0.5"), addr("eth0", "192.168.1.10")},
          twoDefaults,
          ""},
         "192.168.1.10"},
        {"inactive link gives nothing",
         {{addr("eth0", "192.168.1.10", false), addr("wlan0", "10.0.0.5", false)},
          std::string(kRoutes4Header) + route4("eth0", "00000000", "0003", 0, "00000000"),
          ""},
         std::nullopt},
        {"no default route",
         {{addr("eth1", "192.0.2.7")},
          std::string(kRoutes4Header) + route4("eth1", "000200C0", "0001", 0, "00FFFFFF"),
          ""},
         std::nullopt},
        {"IPv6 global beats link-local, last global wins",
         {{addr("eth0", "fe80::1"), addr("eth0", "2001:db8::1"), addr("eth0", "2001:db8::2"),
           addr("eth0", "FE80::2")},
          kRoutes4Header,
          defaultRoute6("lo", "ffffffff", "00200200") +
              defaultRoute6("eth0", "00000400", "00000003")},
         "2001:db8::2"},
        {"only link-local: the last one",
         {{addr("eth0", "fe80::1"), addr("eth0", "fe80::2")},
          "",
          defaultRoute6("eth0", "00000400", "00000003")},
         "fe80::2"},
        {"IPv4 first",
         {{addr("eth0", "2001:db8::1"), addr("eth0", "192.168.1.10")},
          std::string(kRoutes4Header) + route4("eth0", "00000000", "0003", 0, "00000000"),
          defaultRoute6("eth0", "00000400", "00000003")},
         "192.168.1.10"},
        {"rejecting default on lo only",
         {{addr("lo", "::1")}, "", defaultRoute6("lo", "ffffffff", "00200200")},
         std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(primaryAddress(c.snapshot), c.expected) << c.name;
}

TEST(PrimaryAddress, LiveSnapshotIsReadable) {
    const NetworkSnapshot snapshot = currentNetworkSnapshot();
    // Whatever the machine has, the answer is one of its own addresses.
    if (const auto address = primaryAddress(snapshot)) {
        bool found = false;
        for (const auto &a : snapshot.addresses)
            found = found || a.address == *address;
        EXPECT_TRUE(found);
    }
}

TEST(ComputerName, PrettyNameElseHostName) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("qz-net-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char *content;
        std::optional<std::string> pretty;
    };
    // The first file holds a double-quoted value with escaped quotes inside, and the backslashes
    // must be gone from the result. An empty value counts as no pretty name, like a missing line.
    const Case cases[] = {
        {"PRETTY_HOSTNAME=\"Alice's \\\"Mac\\\"\"\nCHASSIS=laptop\n", "Alice's \"Mac\""},
        {"CHASSIS=laptop\nPRETTY_HOSTNAME='Front desk'\n", "Front desk"},
        {"PRETTY_HOSTNAME=plain\n", "plain"},
        {"PRETTY_HOSTNAME=\n", std::nullopt},
        {"ICON_NAME=computer\n", std::nullopt},
    };
    for (const auto &c : cases) {
        // Opening the stream empties the file, so each case replaces the one before, and the
        // temporary closes it before the next line reads it.
        std::ofstream(dir / "machine-info") << c.content;
        EXPECT_EQ(prettyHostName(dir / "machine-info"), c.pretty) << c.content;
        EXPECT_EQ(computerName(dir / "machine-info"), c.pretty ? *c.pretty : hostName());
    }
    EXPECT_EQ(computerName(dir / "absent"), hostName());
    EXPECT_FALSE(hostName().empty());
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace qz::platform
