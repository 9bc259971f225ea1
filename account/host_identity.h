// The sending computer's identity that the accounting pane adds to a job: its user-visible name,
// its network host name and its primary address in the device's compact form, each under its
// ticket key. The sources come in a small record so tests can give their own.
#pragma once

#include <network.h>
#include <print_settings.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qz::account {

inline constexpr const char *kJBAMacHostNameStringTicket =
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAMacHostNameStringTicket";
inline constexpr const char *kJBAHostNameStringTicket =
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAHostNameStringTicket";
inline constexpr const char *kJBAIPAddressStringTicket =
    "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAIPAddressStringTicket";

// Where the identity comes from; nullopt stands for a name that could not be read.
struct HostIdentitySource {
    std::optional<std::string> computerName;
    std::optional<std::string> hostName;
    platform::NetworkSnapshot network;

    // The machine's own names and network state, read now.
    [[nodiscard]] static HostIdentitySource fromPlatform();
};

// Device form of an address: at most 33 characters and the terminating zero.
using DeviceAddress = std::array<char, 40>;

// Writes the computer name, the host name and (when there is one) the primary address. False
// when a write fails; a failed computer name stops before the other keys.
[[nodiscard]] bool SetInformationToTicket(platform::PrintSettings *settings, bool locked);
[[nodiscard]] bool SetInformationToTicket(platform::PrintSettings *settings, bool locked,
                                          const HostIdentitySource &source);

// The primary address as numeric text, or nothing.
[[nodiscard]] std::optional<std::string> getHostIPv4Address();
[[nodiscard]] std::optional<std::string>
getHostIPv4Address(const platform::NetworkSnapshot &snapshot);

// "I" and four two-digit hex octets for IPv4, "6" and 32 hex digits for IPv6; `out` is cleared
// first and stays empty for text that is not a well-formed address of either kind.
void GetClientIPAddress(const char *address, DeviceAddress &out);

// Writes `text` cut to 32 bytes (whole characters), with bytes outside [lowest, highest] as "_"
// and U+2019 as "___"; empty, all-space or non-UTF-8 text is written empty. A maximum of 0 or
// less means 256. True when the write succeeded.
[[nodiscard]] bool SetCFStringToTicketWithByteFilter(platform::PrintSettings *settings,
                                                     std::string_view text, const char *key,
                                                     bool locked, std::uint8_t lowest,
                                                     std::uint8_t highest, int maximum);

// Writes `text` (empty when it is not UTF-8 or does not fit 255 bytes) with the print system's
// setter and then with the framework's writer; true when the last write succeeded.
[[nodiscard]] bool SetCStringToTicket(platform::PrintSettings *settings, const char *text,
                                      const char *key, bool locked);

} // namespace qz::account
