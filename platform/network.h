// Computer name and primary network address. The computer name is the pretty host name of
// /etc/machine-info, else the host name. The primary interface is the one carrying the default
// route (lowest metric); it counts only while its link is up and running. Its IPv4 address
// wins; otherwise its IPv6 addresses, where a global one (the last listed) beats link-local.
#pragma once

#include "platform_export.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {

struct InterfaceAddress {
    std::string interface;
    bool ipv6 = false;
    std::string address; // numeric text, no zone suffix
    bool up = false;
    bool running = false;
};

// What the primary address is decided from: addresses of all interfaces (getifaddrs order) and
// the kernel's route tables in /proc/net/route and /proc/net/ipv6_route form.
struct NetworkSnapshot {
    std::vector<InterfaceAddress> addresses;
    std::string ipv4Routes;
    std::string ipv6Routes;
};

[[nodiscard]] QZ_PLATFORM_API NetworkSnapshot currentNetworkSnapshot();
[[nodiscard]] QZ_PLATFORM_API std::optional<std::string>
primaryAddress(const NetworkSnapshot &snapshot);
[[nodiscard]] QZ_PLATFORM_API std::optional<std::string> primaryAddress();

// The pretty host name of a machine-info file (PRETTY_HOSTNAME=, shell quoting), else nullopt.
[[nodiscard]] QZ_PLATFORM_API std::optional<std::string>
prettyHostName(const std::filesystem::path &machineInfo);
[[nodiscard]] QZ_PLATFORM_API std::string hostName();
// Pretty host name of /etc/machine-info (or `machineInfo`), else the host name.
[[nodiscard]] QZ_PLATFORM_API std::string
computerName(const std::filesystem::path &machineInfo = "/etc/machine-info");

} // namespace qz::platform
