/*
 * Checks how identifiers and resource names are put together. The plug-in identifiers depend on
 * the kind chosen last through SelectAppPlugIn, so selection has to come before reading. Resource
 * names are split at a dash or given a prefix, and both operations limit the length in bytes.
 */
#include "utilities.h"

#include <gtest/gtest.h>

namespace qz::controlkit {
namespace {

TEST(Resources, PlugInIdentifiers) {
    SelectAppPlugIn(PlugInKind::Features);
    EXPECT_EQ(GetAppClientID(), "com.tamsolin.qd.pdf15.qz.PrintFeaturesKind");
    EXPECT_EQ(GetAppBundleID(), "com.tamsolin.qd.pdf15.pde.Features");
    SelectAppPlugIn(PlugInKind::Account);
    EXPECT_EQ(GetAppClientID(), "com.tamsolin.qd.pdf15.qz.AccountKind");
    EXPECT_EQ(GetAppBundleID(), "com.tamsolin.qd.pdf15.pde.Account");
}

TEST(Resources, ResourceNames) {
    struct Case {
        std::string text;
        int part;
        std::string expected;
    };
    // The first dash splits: part 0 is before it, part 1 is everything after it, and other parts
    // are empty. The 254-byte cut comes before the search, so a dash beyond it is never found.
    const Case cases[] = {
        {"Default00-Layout", 0, "Default00"},
        {"Default00-Layout", 1, "Layout"},
        {"Default00-Layout", 2, ""},
        {"NoDash", 0, "NoDash"},
        {"NoDash", 1, ""},
        {"a-b-c", 1, "b-c"},
        {"-x", 0, ""},
        {std::string(300, 'n'), 0, std::string(254, 'n')},
        {std::string(260, 'n') + "-late", 1, ""}, // the dash lies past 254 bytes
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetAppResourceName(c.text, c.part), c.expected) << c.text << " " << c.part;
        EXPECT_EQ(GetAppResourceNameNS(c.text, c.part), c.expected);
    }
}

TEST(Resources, FullResourceNames) {
    // The kind picks the prefix: 1 takes the last argument, 0 the third, and another value adds
    // none.
    EXPECT_EQ(GetAppFullResourceName("Layout", 1, "P0_", "Margins"), "MarginsLayout");
    EXPECT_EQ(GetAppFullResourceName("Layout", 0, "P0_", "Margins"), "P0_Layout");
    EXPECT_EQ(GetAppFullResourceName("Layout", 7, "P0_", "Margins"), "Layout");
    EXPECT_EQ(GetAppFullResourceName(std::string(300, 'x'), 1, "", "p"),
              "p" + std::string(254, 'x'));
    // A cut never splits a character.
    std::string accented;
    for (int i = 0; i < 128; ++i)
        accented += "\xC3\xA9";
    // The text is 256 bytes of two-byte characters and the result holds at most 255. "p" leaves
    // room for 254, which is 127 whole characters; "pq" leaves 253, so only 252 fit.
    EXPECT_EQ(GetAppFullResourceName(accented, 1, "", "p").size(), 255u);
    EXPECT_EQ(GetAppFullResourceName(accented, 1, "", "pq").size(), 254u);
    // There is no result to check; both calls, the null one included, just have to return.
    RemoveHelpCacheForBundleID("com.tamsolin.qd.pdf15.pde.Features.help");
    RemoveHelpCacheForBundleID(nullptr);
}

} // namespace
} // namespace qz::controlkit
