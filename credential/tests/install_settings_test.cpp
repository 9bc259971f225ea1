// scripts/install-settings.sh and the installed qz-driver-settings on scratch paths: a valid
// file once, never overwritten; the device key set later without touching the seeds.
#include "key_material.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace qz::test;

// QZ_SOURCE_DIR is set by the build, so the tests run the scripts of the source tree and not an
// installed copy.
const std::string kScript = std::string(QZ_SOURCE_DIR) + "/scripts/install-settings.sh";
const std::string kTool = std::string(QZ_SOURCE_DIR) + "/packaging/qz-driver-settings";

// Runs `script` with `arguments` (fixed test text and scratch paths only); returns its exit
// status and what it printed.
int run(const std::string &script, const std::string &arguments, std::string &printed) {
    // The output goes to a directory of its own, so it cannot disturb the paths a test looks at.
    const ScratchDir dir;
    // The paths are quoted for the shell, but the arguments are not: they hold several words and
    // may contain '' to pass an empty one. Both output streams end up in the same file.
    const std::string command =
        "bash '" + script + "' " + arguments + " >'" + dir.file("out") + "' 2>&1";
    const int status = std::system(command.c_str());
    printed = readFile(dir.file("out"));
    // std::system returns a wait status, which has to be unpacked. -1, which no exit status can
    // equal, marks a run that did not end by exiting.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int install(const std::string &arguments, std::string &printed) {
    return run(kScript, arguments, printed);
}

int settingsTool(const std::string &arguments, std::string &printed) {
    return run(kTool, arguments, printed);
}

// The seed lines of settings text, in order.
std::string seedLines(const std::string &text) {
    std::istringstream lines(text);
    std::string seeds;
    // Only lines with "seed" at the very start count; rfind with position 0 cannot match further
    // in. Each line gets its newline back, so callers can count seeds by counting newlines.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("seed", 0) == 0)
            seeds += line + "\n";
    return seeds;
}

// Installs twice, with the options in either order, so that the seeds of two runs can be compared.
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
    // The mask drops the file type but keeps the set-id and sticky bits, so one of those being set
    // would fail the check as well.
    EXPECT_EQ(info.st_mode & 07777, 0644u);

    std::string error;
    // The driver's own loader decides whether the file is valid; it gives keys only when all four
    // are present and well formed.
    const auto keys = qz::LoadCredentialKeys(first, error);
    const auto otherKeys = qz::LoadCredentialKeys(second, error);
    ASSERT_TRUE(keys && otherKeys) << error;
    EXPECT_EQ(std::string(keys->xspkey.begin(), keys->xspkey.end()), "Abcd");
    // Equal seeds would mean that they are fixed rather than made for each installation. seed1 and
    // seed2 have the same length, so they are also compared within one file.
    EXPECT_NE(keys->seed1, otherKeys->seed1);
    EXPECT_NE(keys->seed2, otherKeys->seed2);
    EXPECT_NE(keys->seed3, otherKeys->seed3);
    EXPECT_NE(keys->seed1, keys->seed2);
    // Nothing secret on the installer's output.
    const std::string text = readFile(first);
    // "seed1 = " has 8 characters and 64 digits follow. Searching for the first 16 also catches
    // output that shows only part of the seed.
    const std::string seed1 = text.substr(text.find("seed1 = ") + 8, 64);
    EXPECT_EQ(printed.find(seed1.substr(0, 16)), std::string::npos);
}

// The existing text is not even valid settings, and still it stays. The exit status is 0, so
// running the installer again counts as success.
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
    // Covers a digit in the key, a fifth letter, an empty key, no key option, the option without a
    // value and an unknown option. Each must fail before any file is made, as the stat call below
    // checks.
    for (const std::string arguments :
         {"--device-key Ab1d", "--device-key Abcde", "--device-key ''", "", "--device-key",
          "--device-key Abcd --color red"}) {
        EXPECT_NE(install(arguments + " --file '" + path + "'", printed), 0) << arguments;
        struct stat info {};
        EXPECT_NE(stat(path.c_str(), &info), 0) << arguments;
    }
}

// What the package does: postinst makes the file without a key, the administrator sets it
// later, and sets it again when the printer's key changes.
TEST(DriverSettingsTool, SetsTheDeviceKeyAndKeepsEverythingElse) {
    const ScratchDir dir;
    const std::string path = dir.file("etc/qz/qzdriver.conf");
    const std::string file = " --file '" + path + "'";
    std::string printed;
    ASSERT_EQ(settingsTool("--create" + file, printed), 0) << printed;
    std::string error;
    // After --create the file has seeds but no device key, so the loader must still refuse it and
    // say which key is missing.
    EXPECT_FALSE(qz::LoadCredentialKeys(path, error));
    EXPECT_NE(error.find("xspkey is missing"), std::string::npos) << error;
    const std::string created = readFile(path);
    const std::string seeds = seedLines(created);
    // Without this count an empty seed text would make the later comparisons pass without showing
    // anything.
    ASSERT_EQ(std::count(seeds.begin(), seeds.end(), '\n'), 3) << created;

    ASSERT_EQ(settingsTool("--device-key Abcd" + file, printed), 0) << printed;
    auto keys = qz::LoadCredentialKeys(path, error);
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(std::string(keys->xspkey.begin(), keys->xspkey.end()), "Abcd");
    // Passwords sealed earlier open only with the same seeds, so setting a device key must not
    // renew them.
    EXPECT_EQ(seedLines(readFile(path)), seeds);
    EXPECT_EQ(printed.find("Abcd"), std::string::npos) << printed;

    // An extra setting shows that the tool changes the key line and carries the rest of the file
    // over.
    writeFile(path, readFile(path) + "admin-group = lp\n");
    ASSERT_EQ(settingsTool("--device-key WXyz" + file, printed), 0) << printed;
    const std::string changed = readFile(path);
    keys = qz::LoadCredentialKeys(path, error);
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(std::string(keys->xspkey.begin(), keys->xspkey.end()), "WXyz");
    // The old key has to be gone, not merely followed by a second xspkey line.
    EXPECT_EQ(changed.find("Abcd"), std::string::npos);
    EXPECT_EQ(seedLines(changed), seeds);
    EXPECT_NE(changed.find("admin-group = lp\n"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);

    // Refused keys and a second --create leave the file as it is.
    for (const std::string arguments : {"--device-key Ab1d", "--device-key ''",
                                        "--device-key WXyz --color red", "", "--create"}) {
        settingsTool(arguments + file, printed);
        EXPECT_EQ(readFile(path), changed) << arguments;
    }
    EXPECT_EQ(settingsTool("--device-key Ab1d" + file, printed), 2);
}

// Loading succeeds only with all three seeds and the key, so this single call must have made the
// seeds as well.
TEST(DriverSettingsTool, MakesAMissingFileWithTheKey) {
    const ScratchDir dir;
    const std::string path = dir.file("qzdriver.conf");
    std::string printed;
    ASSERT_EQ(settingsTool("--device-key Abcd --file '" + path + "'", printed), 0) << printed;
    std::string error;
    const auto keys = qz::LoadCredentialKeys(path, error);
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(std::string(keys->xspkey.begin(), keys->xspkey.end()), "Abcd");
}

TEST(DriverSettingsTool, LeavesALinkAlone) {
    const ScratchDir dir;
    const std::string target = dir.file("elsewhere.conf");
    const std::string link = dir.file("qzdriver.conf");
    // The target holds valid settings, so the refusal is due to the link and not to the contents
    // behind it.
    writeFile(target, settingsText(kSeed1, kSeed2, kSeed3, kXspKey));
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    std::string printed;
    EXPECT_NE(settingsTool("--device-key Abcd --file '" + link + "'", printed), 0);
    EXPECT_EQ(readFile(target), settingsText(kSeed1, kSeed2, kSeed3, kXspKey));
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it. Together with the unchanged
    // target this rules out both writing through the link and replacing it with a regular file.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

} // namespace
