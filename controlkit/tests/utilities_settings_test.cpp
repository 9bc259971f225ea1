/*
 * Checks the functions that write values into print settings and read them from a print session.
 * The writers validate first and store afterwards, so a failed call must leave the settings empty.
 * The readers must leave the caller's output alone when they fail. Each test builds its own
 * settings or session, so nothing carries over between tests.
 */
#include "utilities.h"

#include <gtest/gtest.h>

namespace qz::controlkit {
namespace {

using platform::PrintSettings;

TEST(SettingsWriters, ValueToSettingsWithTicketKeyAndLock) {
    struct Case {
        const char *value;
        bool withSettings;
        const char *key;
        int status;
        const char *stored; // nullptr: nothing stored
    };
    // U+FFE4, the bytes EF BF A4, is stored as "|". The first literal is split because "B" would
    // otherwise be read as one more hex digit of the escape. An empty value is valid and gets
    // stored, unlike a null one.
    const Case cases[] = {
        {"A\xEF\xBF\xA4"
         "B",
         true, "k", 0, "A|B"},
        {"\xEF\xBF\xA4\xEF\xBF\xA4", true, "k", 0, "||"},
        {"", true, "k", 0, ""},
        {"plain", true, nullptr, kParamErr, nullptr},
        {nullptr, true, "k", kParamErr, nullptr},
        {"plain", false, "k", kParamErr, nullptr},
        {"bad \xC3", true, "k", kNotUTF8Err, nullptr},
        {"\xED\xA0\x80", true, "k", kNotUTF8Err, nullptr}, // a surrogate
        {"\xC0\xAF", true, "k", kNotUTF8Err, nullptr},     // overlong "/"
    };
    for (const Case &c : cases) {
        // New settings for each row, so that a size of 0 proves this very call stored nothing.
        PrintSettings settings;
        EXPECT_EQ(SetValueToSettingsWithTicketKeyAndLock(
                      c.value, c.withSettings ? &settings : nullptr, c.key, true),
                  c.status)
            << (c.value ? c.value : "(null)");
        if (c.stored) {
            // Must stop the test on null, because the next line dereferences the pointer.
            ASSERT_NE(settings.text("k"), nullptr);
            EXPECT_EQ(*settings.text("k"), c.stored);
            EXPECT_TRUE(settings.isLocked("k"));
        } else {
            EXPECT_EQ(settings.size(), 0u);
        }
    }
}

TEST(SettingsWriters, IntegerAsDecimalText) {
    PrintSettings settings;
    ASSERT_EQ(SetIntegerValueToSettings(-42, &settings, "n", false), 0);
    EXPECT_EQ(*settings.text("n"), "-42");
    EXPECT_FALSE(settings.isLocked("n"));
    EXPECT_EQ(SetIntegerValueToSettings(1, &settings, nullptr, false), kParamErr);
}

TEST(SessionReaders, TicketFromSession) {
    platform::PrintSession session;
    session.setData("count", std::int64_t{-3});
    session.setData("name", std::string("x"));
    // 77 is a marker: it must survive both failed reads.
    std::int32_t out = 77;
    EXPECT_EQ(GetTicketFromSession(&session, "absent", &out), kNoSessionData);
    // A value of the wrong type is reported just like a missing one.
    EXPECT_EQ(GetTicketFromSession(&session, "name", &out), kNoSessionData);
    EXPECT_EQ(out, 77);
    ASSERT_EQ(GetTicketFromSession(&session, "count", &out), 0);
    EXPECT_EQ(out, -3);
    EXPECT_EQ(GetTicketFromSession(nullptr, "count", &out), kNoSessionData);
}

TEST(SessionReaders, PrinterStringAndPreferenceKey) {
    platform::PrintSession session;
    std::string out = "pre:";
    // Without a current printer the status is 1, even when the output is null as well.
    EXPECT_EQ(SetPrinterString(&session, &out), 1);
    EXPECT_EQ(SetPrinterString(&session, nullptr), 1);
    session.setCurrentPrinter("Office");
    ASSERT_EQ(SetPrinterString(&session, &out), 0);
    // The printer name is appended, so text already in the output stays in front.
    EXPECT_EQ(out, "pre:Office");

    std::string key;
    // The second argument goes in front, so "K" and "P" give "PK". The key is made from these two
    // texts alone.
    ASSERT_TRUE(CreateKeyWithCurrentPrinter("K", "P", &key));
    EXPECT_EQ(key, "PK");
    EXPECT_FALSE(CreateKeyWithCurrentPrinter(nullptr, "P", &key));
    EXPECT_FALSE(CreateKeyWithCurrentPrinter("K", nullptr, &key));
    EXPECT_FALSE(CreateKeyWithCurrentPrinter("K", "P", nullptr));
    // The refused calls must not have touched the earlier key.
    EXPECT_EQ(key, "PK");
}

} // namespace
} // namespace qz::controlkit
