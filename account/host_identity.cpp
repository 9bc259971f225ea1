/*
 * Writes the sending computer's names and address into the print settings, each brought into the
 * form its ticket key takes. SetInformationToTicket sets the order: the computer name passes the
 * byte filter, the host name is cut to whole characters, and the primary address, when there is
 * one, is encoded by GetClientIPAddress. A failed write ends the sequence and leaves the later
 * keys unwritten. The address parsers fill their output as they go, so it counts only when they
 * return true.
 */
#include "host_identity.h"

#include "utilities.h"

#include <utf8.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qz::account {

namespace {

// The device takes at most this many bytes of the computer name.
constexpr std::size_t kComputerNameBytes = 32;
// Longest host name the job carries.
constexpr std::size_t kHostNameBytes = 64;
// Largest text SetCStringToTicket passes on (a 256-byte buffer with its zero).
constexpr std::size_t kCStringBytes = 255;
constexpr std::string_view kRightSingleQuote = "\xE2\x80\x99";

// The longest leading part of valid UTF-8 `text` of at most `limit` bytes that ends on a
// character boundary: a cut inside a character would leave text the settings writer refuses.
std::string_view cutWhole(std::string_view text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        // The step is at least 1, so the loop advances even if the length comes back as 0. With a
        // limit of 4, "abc" followed by a two-byte character stops at 3, because 3 + 2 is over the
        // limit.
        const std::size_t n = std::max<std::size_t>(utf8::sequenceLength(text, end), 1);
        if (end + n > limit)
            break;
        end += n;
    }
    return text.substr(0, end);
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        // For the last part `at` is npos, and substr trims the oversized count to the rest of the
        // text. "1..2" gives "1", "" and "2", and empty text gives one empty part, so the callers
        // have to reject empty parts themselves.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

// "I" and the four octets as upper-case hex pairs; false for anything but four decimal octets.
bool ipv4DeviceForm(std::string_view text, std::string &out) {
    const std::vector<std::string_view> octets = split(text, '.');
    if (octets.size() != 4)
        return false;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out = "I";
    for (std::string_view octet : octets) {
        // Three digits at most keep the value at 999 or below, so the sum cannot overflow. Leading
        // zeros are accepted and read as decimal: "010" is 10.
        if (octet.empty() || octet.size() > 3 ||
            !std::all_of(octet.begin(), octet.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        int value = 0;
        for (char c : octet)
            value = value * 10 + (c - '0');
        if (value >= 256)
            return false;
        out += kDigits[value >> 4];
        out += kDigits[value & 0xF];
    }
    return true;
}

// Appends the groups of `text` (colon-separated, 1 to 4 hex digits each) padded to four digits.
bool appendGroups(std::string_view text, std::vector<std::string> &groups) {
    // One side of "::" may be empty and then adds no groups, which lets "::1" and "::" parse.
    // Without this test, split would return one empty group and the address would be refused.
    if (text.empty())
        return true;
    for (std::string_view group : split(text, ':')) {
        if (group.empty() || group.size() > 4 || !std::all_of(group.begin(), group.end(), isHex))
            return false;
        groups.push_back(std::string(4 - group.size(), '0') + std::string(group));
    }
    return true;
}

// "6" and the 32 digits of the eight groups, "::" filled with zero groups in its place; the
// digits keep their letter case.
bool ipv6DeviceForm(std::string_view text, std::string &out) {
    // A zone suffix is dropped before parsing: "fe80::1%en0" is read as "fe80::1".
    text = text.substr(0, text.find('%'));
    const std::size_t gap = text.find("::");
    std::vector<std::string> head, tail;
    if (gap == std::string_view::npos) {
        if (!appendGroups(text, head) || head.size() != 8)
            return false;
    } else {
        // A second "::" would leave the length of each zero run open, so it is refused. At most 7
        // written groups are allowed, so "::" stands for at least one zero group.
        const std::string_view after = text.substr(gap + 2);
        if (after.find("::") != std::string_view::npos ||
            !appendGroups(text.substr(0, gap), head) || !appendGroups(after, tail) ||
            head.size() + tail.size() > 7)
            return false;
        // For "fe80::1" the head and the tail have one group each: the head grows to 7 with six
        // zero groups, and the tail then brings it to 8.
        head.resize(8 - tail.size(), "0000");
        head.insert(head.end(), tail.begin(), tail.end());
    }
    out = "6";
    for (const std::string &group : head)
        out += group;
    return true;
}

} // namespace

HostIdentitySource HostIdentitySource::fromPlatform() {
    HostIdentitySource source;
    source.computerName = platform::computerName();
    source.hostName = platform::hostName();
    source.network = platform::currentNetworkSnapshot();
    return source;
}

bool SetInformationToTicket(platform::PrintSettings *settings, bool locked) {
    return SetInformationToTicket(settings, locked, HostIdentitySource::fromPlatform());
}

bool SetInformationToTicket(platform::PrintSettings *settings, bool locked,
                            const HostIdentitySource &source) {
    // The 64 given here is lowered to kComputerNameBytes inside the filter. Control bytes below
    // 0x20 become "_", while the bytes of multi-byte UTF-8 characters lie within the range and
    // pass unchanged.
    if (!SetCFStringToTicketWithByteFilter(settings, source.computerName.value_or(""),
                                           kJBAMacHostNameStringTicket, locked, 0x20, 0xFE, 64))
        return false;

    // cutWhole returns a view into the temporary made by value_or, which ends with this statement,
    // so the text has to be copied into a string here.
    const std::string hostName(cutWhole(source.hostName.value_or(""), kHostNameBytes));

    const std::optional<std::string> address = getHostIPv4Address(source.network);
    DeviceAddress deviceAddress{};
    if (address)
        GetClientIPAddress(address->c_str(), deviceAddress);

    if (!SetCStringToTicket(settings, hostName.c_str(), kJBAHostNameStringTicket, locked))
        return false;
    // Having no address is not a failure; the key is just left unwritten. An address that could
    // not be encoded leaves the array zeroed, and an empty string is written for it.
    if (!address)
        return true;
    return SetCStringToTicket(settings, deviceAddress.data(), kJBAIPAddressStringTicket, locked);
}

std::optional<std::string> getHostIPv4Address() {
    return getHostIPv4Address(platform::currentNetworkSnapshot());
}

std::optional<std::string> getHostIPv4Address(const platform::NetworkSnapshot &snapshot) {
    return platform::primaryAddress(snapshot);
}

void GetClientIPAddress(const char *address, DeviceAddress &out) {
    out.fill('\0');
    if (address == nullptr)
        return;
    const std::string_view text(address);
    std::string form;
    bool ok = false;
    if (text.find('.') != std::string_view::npos)
        ok = ipv4DeviceForm(text, form);
    else if (text.find(':') != std::string_view::npos)
        ok = ipv6DeviceForm(text, form);
    // The strict comparison leaves at least one byte of the zero fill behind the text, so `out`
    // stays a terminated string. The longest form, 33 characters for IPv6, fits in the 40 bytes.
    if (ok && form.size() < out.size())
        std::memcpy(out.data(), form.data(), form.size());
}

bool SetCFStringToTicketWithByteFilter(platform::PrintSettings *settings, std::string_view text,
                                       const char *key, bool locked, std::uint8_t lowest,
                                       std::uint8_t highest, int maximum) {
    // A caller can only lower the limit: 64, 256 and 0 all end as 32, while 10 stays 10.
    const std::size_t limit = std::min<std::size_t>(
        maximum <= 0 ? 256 : static_cast<std::size_t>(maximum), kComputerNameBytes);
    // Validity is checked on the full text before the cut, because cutWhole relies on well-formed
    // sequences.
    const std::string_view value = utf8::isValid(text) ? cutWhole(text, limit) : std::string_view{};

    std::string filtered;
    if (value.find_first_not_of(' ') != std::string_view::npos) {
        filtered.reserve(value.size());
        for (std::size_t pos = 0; pos < value.size();) {
            // The quote's three bytes are replaced by three underscores, so filtering never makes
            // the text longer than the cut value.
            if (value.substr(pos).starts_with(kRightSingleQuote)) {
                filtered += "___";
                pos += kRightSingleQuote.size();
                continue;
            }
            const auto byte = static_cast<std::uint8_t>(value[pos++]);
            // The filter works on bytes, not characters: with a highest value of 0x7E, one
            // two-byte character would become two underscores.
            filtered += (byte < lowest || byte > highest) ? '_' : static_cast<char>(byte);
        }
    }
    return controlkit::SetValueToSettingsWithTicketKeyAndLock(filtered.c_str(), settings, key,
                                                              locked) == controlkit::kNoErr;
}

bool SetCStringToTicket(platform::PrintSettings *settings, const char *text, const char *key,
                        bool locked) {
    std::string value;
    // Text that is too long is dropped whole, not cut: 255 bytes are written as they are, 256 are
    // written as empty text.
    if (text != nullptr && std::strlen(text) <= kCStringBytes && utf8::isValid(text))
        value = text;
    // Null settings or a null key skip only this direct write; the call below still runs and
    // supplies the result.
    if (settings != nullptr && key != nullptr) {
        const platform::SettingValue setting = value;
        // The framework's writer below stores the same value again; its status is the answer.
        (void)platform::PMPrintSettingsSetValue(settings, key, &setting, locked);
    }
    return controlkit::SetValueToSettingsWithTicketKeyAndLock(value.c_str(), settings, key,
                                                              locked) == controlkit::kNoErr;
}

} // namespace qz::account
