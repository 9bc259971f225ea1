/*
 * Checks three layers of the host identity: the device form of an address, the setters that put
 * names into print settings, and the function that writes names and address together. The address
 * cases compare the text left in a fixed buffer, and the setter cases use names at the edges of
 * length and encoding. SetInformationToTicket gets a HostIdentitySource with fixed names,
 * interfaces and route tables, and the keys it wrote are read back. The last test omits the source
 * and uses the real machine, so it can only check that a key is present.
 */
#include "host_identity.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::account {
namespace {

// Filling the buffer with 'x' makes leftovers visible: refused text must give "" and not a run of
// x. The last byte must be NUL for any input, which puts a terminator inside the array before the
// text is read as a C string.
std::string deviceForm(const char *address) {
    DeviceAddress out;
    out.fill('x'); // must be cleared
    GetClientIPAddress(address, out);
    EXPECT_EQ(out.back(), '\0');
    return std::string(out.data());
}

struct AddressCase {
    const char *address;
    // Empty for text that must be refused.
    const char *expected;
    // GoogleTest finds this by argument-dependent lookup and shows the address of a failing case;
    // otherwise it would print the raw bytes of the struct.
    friend void PrintTo(const AddressCase &c, std::ostream *os) { *os << c.address; }
};

class DeviceAddressForm : public ::testing::TestWithParam<AddressCase> {};

TEST_P(DeviceAddressForm, Converts) {
    EXPECT_EQ(deviceForm(GetParam().address), GetParam().expected);
}

// An IPv4 address becomes 'I' and two upper-case hex digits per octet: 192 is C0, 168 is A8, 10 is
// 0A. Octets are decimal even with a leading zero, so 010 gives 0A, not the octal 08. An IPv6
// address becomes '6' and eight groups padded to four digits, 33 characters in all; letters keep
// their case, "::" expands to zero groups and a '%' zone is dropped. Refused are octets above 255,
// wrong counts, a second "::", a single colon at either end, five-digit groups, and "::" beside
// eight full groups.
INSTANTIATE_TEST_SUITE_P(
    Addresses, DeviceAddressForm,
    ::testing::Values(
        AddressCase{"192.168.1.10", "IC0A8010A"}, AddressCase{"0.0.0.0", "I00000000"},
        AddressCase{"255.255.255.255", "IFFFFFFFF"}, AddressCase{"010.1.2.3", "I0A010203"},
        AddressCase{"192.168.1.256", ""}, AddressCase{"1.2.3.1000", ""},
        AddressCase{"fe80::1", "6"
                               "fe80"
                               "0000"
                               "0000"
                               "0000"
                               "0000"
                               "0000"
                               "0000"
                               "0001"},
        AddressCase{"2001:0:1::5", "6"
                                   "2001"
                                   "0000"
                                   "0001"
                                   "0000"
                                   "0000"
                                   "0000"
                                   "0000"
                                   "0005"},
        AddressCase{"::", "600000000000000000000000000000000"},
        AddressCase{"::1", "600000000000000000000000000000001"},
        AddressCase{"fe80::", "6fe800000000000000000000000000000"},
        AddressCase{"1:2:3:4:5:6:7:8", "600010002000300040005000600070008"},
        AddressCase{"FE80::aBcD%eth0", "6"
                                       "FE80"
                                       "0000"
                                       "0000"
                                       "0000"
                                       "0000"
                                       "0000"
                                       "0000"
                                       "aBcD"},
        AddressCase{"2001:db8::7%wlp2s0", "6"
                                          "2001"
                                          "0db8"
                                          "0000"
                                          "0000"
                                          "0000"
                                          "0000"
                                          "0000"
                                          "0007"},
        AddressCase{"", ""}, AddressCase{"localhost", ""}, AddressCase{"1.2.3", ""},
        AddressCase{"1.2.3.4.5", ""}, AddressCase{"1..3.4", ""}, AddressCase{"1.2.3.-4", ""},
        AddressCase{"1.2.3.4a", ""}, AddressCase{"1:2:3:4:5:6:7", ""},
        AddressCase{"1:2:3:4:5:6:7:8:9", ""}, AddressCase{"1::2::3", ""},
        AddressCase{"12345::1", ""}, AddressCase{"fe80::g", ""}, AddressCase{":1:2:3:4:5:6:7", ""},
        AddressCase{"1:2:3:4:5:6:7:", ""}, AddressCase{"1:2:3:4::5:6:7:8", ""},
        AddressCase{"1:::2", ""},
        AddressCase{"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", ""}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, and must be unique. The index
        // settles uniqueness, because replacing punctuation can make different addresses alike;
        // the first case becomes "0_192_168_1_10" and the empty address is just its index and "_".
        std::string name = std::to_string(info.index) + "_";
        for (const char *p = info.param.address; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A null pointer counts as no address: the call must still overwrite the first 'x' with a
// terminator.
TEST(DeviceAddressForm, NullTextLeavesTheBufferEmpty) {
    DeviceAddress out;
    out.fill('x');
    GetClientIPAddress(nullptr, out);
    EXPECT_EQ(std::string(out.data()), "");
}

// --- Byte filter -----------------------------------------------------------------------------

struct FilterCase {
    const char *name;
    // Owned strings, because several cases pass temporaries from kanji() and std::string(n, c)
    // that are gone once the table is built.
    std::string text;
    std::string expected;
    friend void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }
};

class ComputerNameFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ComputerNameFilter, WritesTheFilteredName) {
    platform::PrintSettings settings;
    // The fourth argument is the lock flag, and 0x20 to 0xFE is the byte range: a tab (0x09) falls
    // below it and becomes '_', while 0x7F lies inside and stays. The ASSERT on the key comes
    // before it is dereferenced.
    ASSERT_TRUE(SetCFStringToTicketWithByteFilter(&settings, GetParam().text, "key", false, 0x20,
                                                  0xFE, 64));
    ASSERT_NE(settings.text("key"), nullptr);
    EXPECT_EQ(*settings.text("key"), GetParam().expected);
    EXPECT_FALSE(settings.isLocked("key"));
}

// `count` is in characters, and this one takes three bytes in UTF-8, so kanji(11) is 33 bytes and
// kanji(10) is 30.
std::string kanji(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\xE6\xBC\xA2"; // U+6F22
    return text;
}

// The stored name has at most 32 bytes although the calls pass 64, and a character that does not
// fit is dropped whole: eleven kanji (33 bytes) leave ten, and 31 letters plus a kanji (34 bytes)
// leave the letters. The curly quote gives one '_' for each of its three bytes, while kanji bytes
// pass unchanged. A name of spaces alone becomes empty, but leading spaces before text stay.
// Invalid or cut-off UTF-8 empties the whole name, even its valid start.
INSTANTIATE_TEST_SUITE_P(
    Names, ComputerNameFilter,
    ::testing::Values(FilterCase{"Plain", "office-mac", "office-mac"},
                      FilterCase{"FortyAsciiCutTo32", std::string(40, 'a'), std::string(32, 'a')},
                      FilterCase{"SeventyAsciiCutTo32", std::string(70, 'b'), std::string(32, 'b')},
                      FilterCase{"RightSingleQuote", "Ann\xE2\x80\x99s Mac", "Ann___s Mac"},
                      FilterCase{"Tab", "a\tb", "a_b"},
                      FilterCase{"ControlByte", "a\x01z\x7F", "a_z\x7F"},
                      FilterCase{"AllSpaces", "     ", ""}, FilterCase{"Empty", "", ""},
                      FilterCase{"LeadingSpacesKept", "  x", "  x"},
                      FilterCase{"ElevenKanjiGiveTen", kanji(11), kanji(10)},
                      FilterCase{"ThirtyOneAsciiAndAKanji", std::string(31, 'c') + kanji(1),
                                 std::string(31, 'c')},
                      FilterCase{"InvalidUtf8", "caf\xE9", ""},
                      FilterCase{"CutSequence", "ab\xE6\xBC", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Null settings are reported through the return value; in the cases above, unusable text still
// returns true and writes an empty value.
TEST(ComputerNameFilter, WithoutSettingsFails) {
    EXPECT_FALSE(SetCFStringToTicketWithByteFilter(nullptr, "name", "key", false, 0x20, 0xFE, 64));
}

TEST(ComputerNameFilter, LockFlagAsGiven) {
    platform::PrintSettings settings;
    ASSERT_TRUE(SetCFStringToTicketWithByteFilter(&settings, "n", "key", true, 0x20, 0xFE, 0));
    EXPECT_TRUE(settings.isLocked("key"));
}

// This setter does not shorten: 255 bytes are stored whole, but 256 give an empty value, as
// invalid UTF-8 does. Both count as success, and only null settings return false.
TEST(CStringToTicket, WritesTextOrEmpty) {
    platform::PrintSettings settings;
    EXPECT_TRUE(SetCStringToTicket(&settings, "host.example", "a", true));
    EXPECT_EQ(*settings.text("a"), "host.example");
    EXPECT_TRUE(settings.isLocked("a"));
    EXPECT_TRUE(SetCStringToTicket(&settings, "bad\xFF", "b", false));
    EXPECT_EQ(*settings.text("b"), "");
    EXPECT_TRUE(SetCStringToTicket(&settings, std::string(256, 'h').c_str(), "c", false));
    EXPECT_EQ(*settings.text("c"), "");
    EXPECT_TRUE(SetCStringToTicket(&settings, std::string(255, 'h').c_str(), "d", false));
    EXPECT_EQ(*settings.text("d"), std::string(255, 'h'));
    EXPECT_FALSE(SetCStringToTicket(nullptr, "x", "e", false));
}

// --- The whole identity ----------------------------------------------------------------------

const char *kRoutes4 = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\t"
                       "Window\tIRTT\n"
                       "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
// A default route in the layout of Linux's IPv6 route table: an all-zero destination with prefix
// length 00. It names eth0, as the IPv4 table above and ifaddr() do, so the addresses in the cases
// belong to the interface that carries the default routes.
const std::string kRoute6 = std::string(32, '0') + " 00 " + std::string(32, '0') + " 00 " +
                            std::string(32, '0') + " 00000400 00000001 00000000 00000003 eth0\n";

// The colon decides the family, since dotted IPv4 text has none. Only the address and the running
// state vary between cases.
platform::InterfaceAddress ifaddr(const char *address, bool running = true) {
    const bool v6 = std::string_view(address).find(':') != std::string_view::npos;
    return {"eth0", v6, address, true, running};
}

struct IdentityCase {
    const char *name;
    std::vector<platform::InterfaceAddress> addresses;
    std::optional<std::string> expectedAddress; // nullopt: no key
    friend void PrintTo(const IdentityCase &c, std::ostream *os) { *os << c.name; }
};

class HostIdentity : public ::testing::TestWithParam<IdentityCase> {};

// The names and route tables are the same for all cases, so only the address list decides the
// outcome. The computer name goes through the byte filter, hence "Ann___s".
TEST_P(HostIdentity, WritesNamesAndPrimaryAddress) {
    HostIdentitySource source{
        "Ann\xE2\x80\x99s Mac", "ann-mac", {GetParam().addresses, kRoutes4, kRoute6}};
    platform::PrintSettings settings;
    ASSERT_TRUE(SetInformationToTicket(&settings, false, source));
    EXPECT_EQ(*settings.text(kJBAMacHostNameStringTicket), "Ann___s Mac");
    EXPECT_EQ(*settings.text(kJBAHostNameStringTicket), "ann-mac");
    const std::string *address = settings.text(kJBAIPAddressStringTicket);
    if (GetParam().expectedAddress) {
        ASSERT_NE(address, nullptr);
        EXPECT_EQ(*address, *GetParam().expectedAddress);
    } else {
        EXPECT_EQ(address, nullptr);
    }
    // Counts the entries to catch extra keys: two names, plus the address when one is expected.
    EXPECT_EQ(settings.size(), GetParam().expectedAddress ? 3u : 2u); // no preference copies
}

// IPv4 wins even when listed last. A global IPv6 address wins over link-local ones placed before
// and after it, so list position does not decide. A link-local address is used when it is the only
// one, and an interface that is not running counts as having no address.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, HostIdentity,
    ::testing::Values(IdentityCase{"IPv4First",
                                   {ifaddr("fe80::1"), ifaddr("2001:db8::9"),
                                    ifaddr("192.168.1.10")},
                                   "IC0A8010A"},
                      IdentityCase{"GlobalIPv6OverLinkLocal",
                                   {ifaddr("fe80::1"), ifaddr("2001:db8::9"), ifaddr("fe80::2")},
                                   "6"
                                   "2001"
                                   "0db8"
                                   "0000"
                                   "0000"
                                   "0000"
                                   "0000"
                                   "0000"
                                   "0009"},
                      IdentityCase{"LinkLocalAlone",
                                   {ifaddr("fe80::1")},
                                   "6"
                                   "fe80"
                                   "0000"
                                   "0000"
                                   "0000"
                                   "0000"
                                   "0000"
                                   "0000"
                                   "0001"},
                      IdentityCase{"LinkDown", {ifaddr("192.168.1.10", false)}, std::nullopt},
                      IdentityCase{"NoAddress", {}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Names and address differ when missing: a name that could not be read still gets its key, with an
// empty value, while the address key is left out.
TEST(HostIdentity, UnreadableNamesAreWrittenEmpty) {
    HostIdentitySource source{std::nullopt, std::nullopt, {}};
    platform::PrintSettings settings;
    ASSERT_TRUE(SetInformationToTicket(&settings, false, source));
    EXPECT_EQ(*settings.text(kJBAMacHostNameStringTicket), "");
    EXPECT_EQ(*settings.text(kJBAHostNameStringTicket), "");
    EXPECT_EQ(settings.text(kJBAIPAddressStringTicket), nullptr);
}

// A name whose 32-byte cut falls inside a character still reaches the job, and so do the host
// name and address after it.
TEST(HostIdentity, CutInsideACharacterDoesNotStopTheRest) {
    // The name has 30 + 2 + 2 = 34 bytes. The first 32 hold the letters and one whole accented
    // character, and the second one is dropped. The empty IPv6 table shows that the IPv4 route is
    // enough to find the address.
    HostIdentitySource source{
        std::string(30, 'm') + "\xC3\xA9\xC3\xA9", "h", {{ifaddr("10.0.0.1")}, kRoutes4, ""}};
    platform::PrintSettings settings;
    ASSERT_TRUE(SetInformationToTicket(&settings, false, source));
    EXPECT_EQ(*settings.text(kJBAMacHostNameStringTicket), std::string(30, 'm') + "\xC3\xA9");
    EXPECT_EQ(*settings.text(kJBAHostNameStringTicket), "h");
    EXPECT_EQ(*settings.text(kJBAIPAddressStringTicket), "I0A000001");
}

// The host name has its own limit of 64 bytes, unlike the 32 of the computer name. The lock flag
// given to SetInformationToTicket must reach the key it writes.
TEST(HostIdentity, HostNameLimitedTo64Bytes) {
    HostIdentitySource source{"c", std::string(80, 'h'), {}};
    platform::PrintSettings settings;
    ASSERT_TRUE(SetInformationToTicket(&settings, true, source));
    EXPECT_EQ(*settings.text(kJBAHostNameStringTicket), std::string(64, 'h'));
    EXPECT_TRUE(settings.isLocked(kJBAHostNameStringTicket));
}

TEST(HostIdentity, WithoutSettingsFails) {
    EXPECT_FALSE(SetInformationToTicket(nullptr, false, HostIdentitySource{"c", "h", {}}));
}

// The real names and addresses differ from machine to machine, so no value is compared.
TEST(HostIdentity, FromThisMachine) {
    platform::PrintSettings settings;
    EXPECT_TRUE(SetInformationToTicket(&settings, false));
    EXPECT_NE(settings.text(kJBAHostNameStringTicket), nullptr);
}

} // namespace
} // namespace qz::account
