/*
 * Exercises the preference store against real files under a temporary directory named after the
 * process id. Values go in through setPreference and come back through copyPreference, while
 * preferenceFile gives the path whose permissions are checked. The store's root is shared state,
 * so the fixture sets it before each test and resets it afterwards. The scope name test touches no
 * file and needs no fixture.
 */
#include "preferences.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sys/stat.h>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

class Preferences : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("qz-prefs-" + std::to_string(getpid()));
        // Files left by an earlier process with the same id would otherwise be read as stored
        // values.
        fs::remove_all(root_);
        setPreferenceRoot(root_);
    }
    void TearDown() override {
        setPreferenceRoot({});
        fs::remove_all(root_);
    }
    fs::path root_;
};

TEST_F(Preferences, ScopesAreSeparateAndSurviveAsFiles) {
    const std::string key = printerPreferenceKey("Office", "com.example.CopiesReference");
    EXPECT_EQ(key, "Officecom.example.CopiesReference");
    ASSERT_TRUE(setPreference(PreferenceScope::CurrentUser, key, "3"));
    ASSERT_TRUE(setPreference(PreferenceScope::AnyUser, key, "7"));
    EXPECT_EQ(copyPreference(PreferenceScope::CurrentUser, key), "3");
    EXPECT_EQ(copyPreference(PreferenceScope::AnyUser, key), "7");
    // "Office" has six characters, so substr(6) leaves the bare name and the key asked for is
    // "Othercom.example.CopiesReference".
    EXPECT_EQ(copyPreference(PreferenceScope::CurrentUser, "Other" + key.substr(6)), std::nullopt);

    struct stat st {};
    ASSERT_EQ(stat(preferenceFile(PreferenceScope::CurrentUser).c_str(), &st), 0);
    // The mask drops the file type bits. The current user's file is for its owner alone, while the
    // file for any user can be read by everyone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(preferenceFile(PreferenceScope::AnyUser).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(Preferences, ValuesWithAnyBytesRoundTripAndRemovalWorks) {
    const std::string odd = "tab\there\nline\\back\rslash \xE2\x80\x99";
    ASSERT_TRUE(setPreference(PreferenceScope::CurrentUser, "k\tey", odd));
    ASSERT_TRUE(setPreference(PreferenceScope::CurrentUser, "other", ""));
    EXPECT_EQ(copyPreference(PreferenceScope::CurrentUser, "k\tey"), odd);
    EXPECT_EQ(copyPreference(PreferenceScope::CurrentUser, "other"), "");
    // nullopt removes the key, unlike the empty string, which is a stored value of its own.
    ASSERT_TRUE(setPreference(PreferenceScope::CurrentUser, "k\tey", std::nullopt));
    EXPECT_EQ(copyPreference(PreferenceScope::CurrentUser, "k\tey"), std::nullopt);
    EXPECT_EQ(copyPreference(PreferenceScope::CurrentUser, "other"), "");
    EXPECT_FALSE(setPreference(PreferenceScope::CurrentUser, "", "x"));
}

TEST_F(Preferences, UnwritableStoreFails) {
    fs::create_directories(root_);
    // A directory where the file should be cannot be replaced by the atomic rename.
    fs::create_directories(preferenceFile(PreferenceScope::CurrentUser));
    EXPECT_FALSE(setPreference(PreferenceScope::CurrentUser, "k", "v"));
}

TEST(PreferenceScopes, UserNames) {
    EXPECT_EQ(preferenceScopeForUser(kPreferencesCurrentUser), PreferenceScope::CurrentUser);
    EXPECT_EQ(preferenceScopeForUser(kPreferencesAnyUser), PreferenceScope::AnyUser);
    EXPECT_EQ(preferenceScopeForUser("root"), std::nullopt);
}

} // namespace
} // namespace qz::platform
