/*
 * Checks the keyed store of print settings, where an entry is a string, integer or list together
 * with a locked flag. Values are written and read through the PM functions, whose status codes
 * tell a missing key from a bad argument. The object's own accessors then confirm the kind, the
 * flag and the number of entries.
 */
#include "print_settings.h"

#include <gtest/gtest.h>

namespace qz::platform {
namespace {

TEST(PrintSettings, KeepsEachKindOfValueWithItsLockedFlag) {
    PrintSettings settings;
    const SettingValue text = std::string("A|B");
    const SettingValue number = std::int64_t{-7};
    const SettingValue list = SettingList{"A4", "Letter"};
    ASSERT_EQ(PMPrintSettingsSetValue(&settings, "t", &text, false), kPMNoError);
    ASSERT_EQ(PMPrintSettingsSetValue(&settings, "n", &number, true), kPMNoError);
    ASSERT_EQ(PMPrintSettingsSetValue(&settings, "pageSizeArrayTicket", &list, false), kPMNoError);

    SettingValue out;
    ASSERT_EQ(PMPrintSettingsGetValue(&settings, "t", &out), kPMNoError);
    EXPECT_EQ(std::get<std::string>(out), "A|B");
    ASSERT_EQ(PMPrintSettingsGetValue(&settings, "n", &out), kPMNoError);
    EXPECT_EQ(std::get<std::int64_t>(out), -7);
    EXPECT_EQ(*settings.list("pageSizeArrayTicket"), (SettingList{"A4", "Letter"}));
    EXPECT_TRUE(settings.isLocked("n"));
    EXPECT_FALSE(settings.isLocked("t"));
    // The typed accessor gives null for a value of another kind and does not convert -7 to text.
    EXPECT_EQ(settings.text("n"), nullptr); // another kind of value

    // Setting again replaces value and flag.
    ASSERT_EQ(PMPrintSettingsSetValue(&settings, "n", &text, false), kPMNoError);
    EXPECT_FALSE(settings.isLocked("n"));
    EXPECT_EQ(*settings.text("n"), "A|B");
}

TEST(PrintSettings, StatusCodes) {
    PrintSettings settings;
    const SettingValue text = std::string("x");
    // Starting from a known text shows that a failed read leaves the output alone.
    SettingValue out = std::string("untouched");
    EXPECT_EQ(PMPrintSettingsGetValue(&settings, "absent", &out), kPMNoValue);
    EXPECT_EQ(std::get<std::string>(out), "untouched");
    EXPECT_EQ(PMPrintSettingsGetValue(nullptr, "k", &out), kPMInvalidParameter);
    EXPECT_EQ(PMPrintSettingsGetValue(&settings, "", &out), kPMInvalidParameter);
    EXPECT_EQ(PMPrintSettingsGetValue(&settings, "k", nullptr), kPMInvalidParameter);
    EXPECT_EQ(PMPrintSettingsSetValue(nullptr, "k", &text, false), kPMInvalidParameter);
    EXPECT_EQ(PMPrintSettingsSetValue(&settings, "", &text, false), kPMInvalidParameter);
    // The refused calls above stored nothing, not even under the empty key.
    EXPECT_EQ(settings.size(), 0u);

    // A null value removes the key.
    ASSERT_EQ(PMPrintSettingsSetValue(&settings, "k", &text, true), kPMNoError);
    // Removal works although the entry was stored as locked.
    ASSERT_EQ(PMPrintSettingsSetValue(&settings, "k", nullptr, false), kPMNoError);
    EXPECT_EQ(PMPrintSettingsGetValue(&settings, "k", &out), kPMNoValue);
}

} // namespace
} // namespace qz::platform
