// The application seams the panes read: the text encoding from the locale's first preferred
// language, the replaceable clock, and the login name of the real user.
#include <app_environment.h>
#include <identity.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace qz::platform {
namespace {

// The three locale fields are set as they stand, so an empty string gives a variable that is set
// but empty. The cases therefore also require that an empty variable is passed over.
struct EncodingCase {
    const char *name;
    const char *lcAll;
    const char *lcMessages;
    const char *lang;
    int encoding;
    friend void PrintTo(const EncodingCase &c, std::ostream *os) { *os << c.name; }
};

class ApplicationEncoding : public ::testing::TestWithParam<EncodingCase> {
  protected:
    void TearDown() override {
        // The variables and the override belong to the whole process. A forced encoding left
        // behind would answer for the next case whatever its locale says.
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            unsetenv(name);
        setApplicationTextEncoding(std::nullopt);
    }
};

TEST_P(ApplicationEncoding, FirstPreferredLanguageDecides) {
    const EncodingCase &c = GetParam();
    setenv("LC_ALL", c.lcAll, 1);
    setenv("LC_MESSAGES", c.lcMessages, 1);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(GetApplicationTextEncoding(), c.encoding);
    // For an integer, 1 - encoding differs from encoding, so the second check cannot pass on the
    // locale's answer: the override has to win over the variables still set.
    setApplicationTextEncoding(1 - c.encoding);
    EXPECT_EQ(GetApplicationTextEncoding(), 1 - c.encoding);
}

// The jv case guards against a test of the first letter alone, and ja_JP.eucJP shows that the
// character set part has no say in the result.
const EncodingCase kEncodingCases[] = {
    {"JapaneseLocale", "ja_JP.UTF-8", "", "", kTextEncodingMacJapanese},
    {"BareJapanese", "", "", "ja", kTextEncodingMacJapanese},
    {"MessagesBeforeLang", "", "en_US.UTF-8", "ja_JP.UTF-8", kTextEncodingMacRoman},
    {"LcAllBeforeMessages", "ja_JP.eucJP", "en_GB", "", kTextEncodingMacJapanese},
    {"CLocale", "C", "", "", kTextEncodingMacRoman},
    {"NothingSet", "", "", "", kTextEncodingMacRoman},
    {"JavaneseIsNotJapanese", "jv_ID.UTF-8", "", "", kTextEncodingMacRoman},
};

INSTANTIATE_TEST_SUITE_P(Locales, ApplicationEncoding, ::testing::ValuesIn(kEncodingCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ApplicationClock, ReplaceableAndLocalToTZ) {
    // Tokyo is nine hours ahead of UTC, so 09:30 becomes 18:30 on the same day: hour 18, day 31.
    setClockSource([] { return std::time_t(1706693400); }); // 2024-01-31 09:30 UTC
    EXPECT_EQ(currentTime(), std::time_t(1706693400));
    setenv("TZ", "Asia/Tokyo", 1);
    std::tm local{};
    ASSERT_TRUE(localCalendar(currentTime(), local));
    EXPECT_EQ(local.tm_hour, 18);
    EXPECT_EQ(local.tm_mday, 31);
    // An empty function brings the system clock back. The check allows five seconds because the
    // two times are read one after the other.
    setClockSource({});
    unsetenv("TZ");
    EXPECT_NEAR(double(currentTime()), double(std::time(nullptr)), 5.0);
}

TEST(RealUserName, FromTheUserDatabaseNotTheEnvironment) {
    setenv("USER", "somebody-else", 1);
    setenv("LOGNAME", "somebody-else", 1);
    const std::optional<UserRecord> me = lookupUser(getuid());
    // The expected name is taken from the database as well, so the test also holds for a user id
    // without an entry, where both sides are none.
    EXPECT_EQ(realUserName(), me ? std::optional<std::string>(me->name) : std::nullopt);
    setRealUserName("hanako");
    EXPECT_EQ(realUserName(), "hanako");
    setRealUserName(std::nullopt);
    EXPECT_NE(realUserName(), "hanako");
}

} // namespace
} // namespace qz::platform
