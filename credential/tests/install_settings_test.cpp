// scripts/install-settings.sh on a scratch path: a valid file once, never overwritten.
#include "key_material.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace qz::test;

const std::string kScript = std::string(QZ_SOURCE_DIR) + "/scripts/install-settings.sh";

// Runs the script with `arguments` (fixed test text and scratch paths only); returns its exit
// status and what it printed.
int install(const std::string &arguments, std::string &printed) {
    const ScratchDir dir;
    const std::string command =
        "bash '" + kScript + "' " + arguments + " >'" + dir.file("out") + "' 2>&1";
    const int status = std::system(command.c_str());
    printed = readFile(dir.file("out"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstallSettings, CreatesAValidFileWithFreshSeeds) {
    const ScratchDir dir;
    const std::string first = dir.file("etc/qz/qzdriver.conf");
    const std::string second = dir.file("other.conf");
    std::string printed;
    std::string printedSecond;
    ASSERT_EQ(install("--device-key Abcd --file '" + first + "'", printed), 0) << printed;
    ASSERT_EQ(install("--file '" + second + "' --device-key WXyz", printedSecond), 0);

    struct stat info {};
    ASSERT_EQ(stat(first.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);

    std::string error;
    const auto keys = qz::LoadCredentialKeys(first, error);
    const auto otherKeys = qz::LoadCredentialKeys(second, error);
    ASSERT_TRUE(keys && otherKeys) << error;
    EXPECT_EQ(std::string(keys->xspkey.begin(), keys->xspkey.end()), "Abcd");
    EXPECT_NE(keys->seed1, otherKeys->seed1);
    EXPECT_NE(keys->seed2, otherKeys->seed2);
    EXPECT_NE(keys->seed3, otherKeys->seed3);
    EXPECT_NE(keys->seed1, keys->seed2);
    // Nothing secret on the installer's output.
    const std::string text = readFile(first);
    const std::string seed1 = text.substr(text.find("seed1 = ") + 8, 64);
    EXPECT_EQ(printed.find(seed1.substr(0, 16)), std::string::npos);
}

TEST(InstallSettings, NeverOverwritesAnExistingFile) {
    const ScratchDir dir;
    const std::string path = dir.file("qzdriver.conf");
    writeFile(path, "# kept\n");
    std::string printed;
    EXPECT_EQ(install("--device-key Abcd --file '" + path + "'", printed), 0);
    EXPECT_EQ(readFile(path), "# kept\n");
    EXPECT_NE(printed.find("left unchanged"), std::string::npos);
}

TEST(InstallSettings, RefusesABadDeviceKeyOrArguments) {
    const ScratchDir dir;
    const std::string path = dir.file("qzdriver.conf");
    std::string printed;
    for (const std::string arguments :
         {"--device-key Ab1d", "--device-key Abcde", "--device-key ''", "", "--device-key",
          "--device-key Abcd --color red"}) {
        EXPECT_NE(install(arguments + " --file '" + path + "'", printed), 0) << arguments;
        struct stat info {};
        EXPECT_NE(stat(path.c_str(), &info), 0) << arguments;
    }
}

} // namespace
