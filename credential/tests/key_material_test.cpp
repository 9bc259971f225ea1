// The key material read from the driver settings file: every malformed file is refused with a
// message naming the file and the key, and never the value.
#include "key_material.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace qz::test;

// The problem is the complete message after the path, compared exactly; badValue is the setting
// whose text must not leak into it.
struct SettingsCase {
    const char *name;
    std::string text; // empty: no file at all
    std::string problem;
    std::string badValue; // must not appear in the message
    friend void PrintTo(const SettingsCase &c, std::ostream *os) { *os << c.name; }
};

class SettingsFile : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, IsRefusedNamingFileAndKey) {
    const SettingsCase &c = GetParam();
    const ScratchDir dir;
    const std::string path = dir.file("qzdriver.conf");
    // Empty text means that no file is written, which is why the case of a file without settings
    // needs a comment line as its content.
    if (!c.text.empty())
        writeFile(path, c.text);
    std::string error;
    EXPECT_FALSE(qz::LoadCredentialKeys(path, error));
    EXPECT_EQ(error, "driver settings file " + path + ": " + c.problem);
    // Searching for an empty string finds it at position 0, so cases without a value have to skip
    // this check.
    if (!c.badValue.empty()) {
        EXPECT_EQ(error.find(c.badValue), std::string::npos);
    }
}

// Has the right length of 64 and a single wrong character, the final g, so only the check of the
// digits can refuse it.
const std::string kBadHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1g";

// Several problems are joined with "; " in the order seed1, seed2, seed3, xspkey, and line numbers
// count from 1 with comment lines included. The non-ASCII key is four bytes long, so its length
// alone does not give it away. Its literal is in two pieces because a hex escape would otherwise
// take the following b and c as further digits.
INSTANTIATE_TEST_SUITE_P(
    KeyMaterial, SettingsFile,
    testing::Values(
        SettingsCase{"NoFile", "", "cannot be read (No such file or directory)", ""},
        SettingsCase{"Empty", "# nothing\n",
                     "seed1 is missing; seed2 is missing; seed3 is missing; xspkey is missing", ""},
        SettingsCase{"Seed1Short", settingsText(kSeed1.substr(1), kSeed2, kSeed3, kXspKey),
                     "seed1 must be 64 hexadecimal digits", kSeed1.substr(1)},
        SettingsCase{"Seed2NotHex", settingsText(kSeed1, kBadHex, kSeed3, kXspKey),
                     "seed2 must be 64 hexadecimal digits", kBadHex},
        SettingsCase{"Seed3Long", settingsText(kSeed1, kSeed2, kSeed3 + "00", kXspKey),
                     "seed3 must be 32 hexadecimal digits", kSeed3},
        SettingsCase{"Seed3Missing",
                     "seed1 = " + kSeed1 + "\nseed2 = " + kSeed2 + "\nxspkey = Abcd\n",
                     "seed3 is missing", ""},
        SettingsCase{"KeyWithDigit", settingsText(kSeed1, kSeed2, kSeed3, "Ab1d"),
                     "xspkey must be 4 ASCII letters", "Ab1d"},
        SettingsCase{"KeyTooLong", settingsText(kSeed1, kSeed2, kSeed3, "Abcde"),
                     "xspkey must be 4 ASCII letters", "Abcde"},
        SettingsCase{"KeyNotAscii",
                     settingsText(kSeed1, kSeed2, kSeed3,
                                  "\xc3\x84"
                                  "bc"),
                     "xspkey must be 4 ASCII letters", ""},
        SettingsCase{"KeyEmpty", settingsText(kSeed1, kSeed2, kSeed3, ""),
                     "xspkey must be 4 ASCII letters", ""},
        SettingsCase{"TwoBadKeys", settingsText("00", kSeed2, kSeed3, "ab"),
                     "seed1 must be 64 hexadecimal digits; xspkey must be 4 ASCII letters", ""},
        SettingsCase{"NotNameValue", "# keys\n" + kSeed1 + "\n", "line 2 is not 'name = value'",
                     kSeed1}),
    [](const auto &info) { return std::string(info.param.name); });

// One file mixes the accepted spellings: indentation, no blanks around "=", a tab, a comment after
// a value, a CR LF line end and a name the loader does not use. None of them may end up in a
// value.
TEST(KeyMaterial, ReadsHexInEitherCaseWithCommentsAndBlanks) {
    const ScratchDir dir;
    const std::string path = dir.file("qzdriver.conf");
    writeFile(path, "# installed\n\n  seed1=" + kSeed1 + "  # HMAC key\nseed2 =\t" + kSeed2 +
                        "\nseed3 = " + kSeed3 + "\r\nxspkey = " + kXspKey +
                        "\njobcopy-marker = /x\n");
    std::string error;
    const auto keys = qz::LoadCredentialKeys(path, error);
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(hex(Bytes(keys->seed1.begin(), keys->seed1.end())), kSeed1);
    // Checks the first and last byte as numbers, so the result does not depend on the letter case
    // of the hex text.
    EXPECT_EQ(keys->seed2.front(), 0xf0);
    EXPECT_EQ(keys->seed2.back(), 0xff);
    EXPECT_EQ(hex(Bytes(keys->seed3.begin(), keys->seed3.end())), kSeed3);
    EXPECT_EQ(std::string(keys->xspkey.begin(), keys->xspkey.end()), kXspKey);
}

// The order matters: the bad file comes first, so the good one also shows that an earlier failure
// is not kept for another path within the same process.
TEST(KeyMaterial, ProcessKeysReportAFaultOncePerFile) {
    const ScratchDir dir;
    const std::string bad = dir.file("bad.conf");
    const std::string good = dir.file("good.conf");
    writeFile(bad, settingsText(kSeed1, kSeed2, "xyz", kXspKey));
    writeFile(good, settingsText(kSeed1, kSeed2, kSeed3, kXspKey));

    setenv("QZ_DRIVER_CONF", bad.c_str(), 1);
    testing::internal::CaptureStderr();
    // Both calls lie within one capture, and the expected text holds a single line, so the second
    // call must fail silently.
    EXPECT_EQ(qz::ProcessCredentialKeys(), nullptr);
    EXPECT_EQ(qz::ProcessCredentialKeys(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: driver settings file " + bad +
                  ": seed3 must be 32 hexadecimal digits; passwords are left empty\n");

    setenv("QZ_DRIVER_CONF", good.c_str(), 1);
    testing::internal::CaptureStderr();
    const qz::CredentialKeys *keys = qz::ProcessCredentialKeys();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(std::string(keys->xspkey.begin(), keys->xspkey.end()), kXspKey);
    // The environment outlives the test, and later tests in this process must not inherit the
    // path.
    unsetenv("QZ_DRIVER_CONF");
}

} // namespace
