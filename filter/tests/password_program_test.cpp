// Accounting passwords end to end: stored forms in the job's options become the device form in
// the job options record and in the job stream of the real program; anything that cannot be
// opened leaves the field empty, and a faulty driver settings file is reported once.
#include "document_fixture.h"
#include "stale_key.h"
#include "stored_form.h"
#include "ticket_readers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

// Seals plain passwords with the driver's own storage encoder, hands them over as job options, and
// compares what comes out with a device form computed separately here. The first test calls the
// option reader inside the test process; the later ones start the filter executable with a private
// CUPS directory tree and read its output and error log back from files. The fixture's run()
// carries those program tests, and the parameterised suites derived from it vary either the sealed
// value or the settings file. A settings file has to be written before run() is called, because
// the child process finds it through its environment.
extern char **environ;

using namespace qztest;

namespace {

// fromHex turns the 64, 64 and 32 digits of the three seeds into 32, 32 and 16 bytes. The
// constants come first because kSealed further down is computed from them during static
// initialisation, which follows the order of definition.
const std::string kSeed1 = "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe";
const std::string kSeed2 = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
const std::string kSeed3 = "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
// Differs from kSeed1 in the first digit alone, so it is still well formed: a value sealed with it
// fails because the key is wrong, not because the seed is malformed.
const std::string kOtherSeed1 = "3b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe";
// Has to stay four letters long: deviceForm repeats it with i % 4, and the settings reader reports
// another length or a digit as a fault.
const std::string kDeviceKey = "RtSq";

std::string settingsText(const std::string &seed1 = kSeed1, const std::string &seed3 = kSeed3,
                         const std::string &deviceKey = kDeviceKey) {
    // The parameters let a test spoil one line while the others stay valid. The text ends in a
    // newline so that a caller can append a further setting.
    return "seed1 = " + seed1 + "\nseed2 = " + kSeed2 + "\nseed3 = " + seed3 +
           "\nxspkey = " + deviceKey + "\n";
}

// Reads two digits at a time, so "2b7e" gives 0x2b and 0x7e. An odd last digit is dropped, and
// std::stoi throws on a pair that does not start as a number; malformed seeds therefore go into
// settingsText only, never through here.
std::vector<std::uint8_t> fromHex(const std::string &text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// What a pane stores for `password`.
std::string storedForm(const std::string &password, const std::string &seed1 = kSeed1) {
    const std::vector<std::uint8_t> value(password.begin(), password.end());
    // Room for the longest case used: 240 characters pad up to 256 bytes, while 239 pad to 240.
    std::array<std::uint8_t, 256> ciphertext{};
    std::int32_t length = 0;
    // EXPECT rather than ASSERT, because ASSERT needs a void function and this one returns the
    // text.
    EXPECT_EQ(
        Encode_Storage(value, fromHex(seed1), fromHex(kSeed2), fromHex(kSeed3), ciphertext, length),
        0);
    // 256 bytes become 344 Base64 characters, well within the capacity.
    qz::FixedText<1024> text;
    EXPECT_GT(SecBlobEnc_Base64_Encode(std::span(ciphertext).first(length), text), 0);
    return text.str();
}

// What the printer expects: Base64 of the password XOR the device key, worked out here.
std::string deviceForm(const std::string &password) {
    // Kept apart from the driver's encoder, so an error there cannot cancel itself out in the
    // expected value.
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    // "fine" XOR the key gives the bytes 34 1d 3d 14 (hex); the loop below turns them into
    // "NB09FA==".
    for (std::size_t i = 0; i < password.size(); ++i)
        bytes.push_back(static_cast<std::uint8_t>(password[i] ^ kDeviceKey[i % 4]));
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Packs three bytes into 24 bits, with zero for bytes past the end. Four input bytes thus
        // leave a second group of one byte.
        const std::uint32_t group = bytes[i] << 16 |
                                    (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                                    (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += alphabet[group >> 18 & 63];
        text += alphabet[group >> 12 & 63];
        // The third character needs a second byte and the fourth a third one; otherwise '=' takes
        // the place, so a lone last byte ends in "==".
        text += i + 1 < bytes.size() ? alphabet[group >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return text;
}

// Nothing is quoted here, and callers join the results with spaces, so a value must not contain a
// space. Base64 never does, which is why "box pw" can travel once it is sealed.
std::string ticket(const std::string &setting, const std::string &value) {
    return std::string(kTicketKeyPrefix) + setting + "=" + value;
}

// Covers six password fields in one call, so a value that fails is seen not to disturb its
// neighbours. The fields have different contents, apart from the two that test the length limit,
// so a mix-up between fields shows.
TEST(PasswordOptions, EverySealedPasswordFieldGetsTheDeviceForm) {
    TempFolder dir;
    writeFile(dir / "qzdriver.conf", settingsText());
    ScopedEnv conf("QZ_DRIVER_CONF", dir / "qzdriver.conf");
    ScopedEnv ppd("PPD", std::string(QZ_SOURCE_DIR) + "/resources/tests/ppd/qz-office-c30.ppd");

    // The two long values sit on either side of the limit: 239 characters seal to 240 bytes and
    // open, 240 seal to 256 bytes and are refused. The last value has a '*', which is outside the
    // Base64 alphabet.
    const std::string options =
        ticket("JBAUserPasswordTextEditTicket", storedForm("user-pw")) + " " +
        ticket("JBAStoragePasswordTextEditTicket", storedForm("box pw")) + " " +
        ticket("JBAInputStoragePasswordTextEditTicket", storedForm("in-box")) + " " +
        ticket("JBAInputUserPasswordTextEditTicket", storedForm(std::string(239, 'x'))) + " " +
        ticket("JBAAdminUserPasswordTextEditTicket", storedForm(std::string(240, 'x'))) + " " +
        ticket("JBAAdminStoragePasswordTextEditTicket", "not*base64");
    // CUPS order: program, job ID, user, title, copies, options, then the closing null. The
    // pointers refer to the options string, which has to outlive the call.
    std::vector<char *> argv{const_cast<char *>("QZACMMCFilter"),
                             const_cast<char *>("1"),
                             const_cast<char *>("ann"),
                             const_cast<char *>("doc"),
                             const_cast<char *>("1"),
                             const_cast<char *>(options.c_str()),
                             nullptr};
    auto record = std::make_unique<PrintOptionsRecord>();
    testing::internal::CaptureStderr();
    ASSERT_EQ(GetPrintOptions(argv.data(), *record), 1);
    const std::string errors = testing::internal::GetCapturedStderr();

    const JBAOptions &jba = record->JBAOption;
    EXPECT_EQ(jba.userPassword, deviceForm("user-pw"));
    EXPECT_EQ(jba.storagePassword, deviceForm("box pw"));
    EXPECT_EQ(jba.inputStoragePassword, deviceForm("in-box"));
    EXPECT_EQ(jba.inputUserPassword, deviceForm(std::string(239, 'x')));
    EXPECT_EQ(jba.adminUserPassword, ""); // 256-byte ciphertext: not opened
    EXPECT_EQ(jba.adminStoragePassword, "");
    // Only the refused 240-byte password speaks, with status numbers.
    EXPECT_EQ(errors.substr(0, 10), "AES Error[");
    // Together with the check of the first ten characters, this pins the order: the bracketed
    // cipher line comes first, and the ERROR line follows directly after its "]".
    EXPECT_NE(errors.find("]\nERROR[97]: AES Decrypt failed[99].\n"), std::string::npos);
    // A password that was opened must not appear in the log either.
    EXPECT_EQ(errors.find("user-pw"), std::string::npos);
}

// The real program on a one-page PDF, with a conversion filter of its own that passes the
// document through, and the driver settings file of the test.
class PasswordProgram : public testing::Test {
  protected:
    // Builds the tree but writes no settings file; a test does that itself, or leaves it out to
    // get the missing-file case.
    PasswordProgram() {
        for (const char *sub : {"mime", "etc", "filter", "tmp"})
            std::filesystem::create_directories(dir_ / sub);
        // Source type, destination type, cost and filter name, as CUPS conversion files have them.
        writeFile(dir_ / "mime/t.convs", "application/pdf application/vnd.cups-pdf 10 passpdf\n");
        // CUPS filters get the document as the sixth argument or on standard input; the script
        // accepts both and leaves the bytes unchanged.
        writeFile(dir_ / "filter/passpdf",
                  "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; fi\nexec cat\n", true);
        writePdf(dir_ / "in.pdf", {kA4});
        writeFile(dir_ / "marker", "");
    }

    // The status stays -1 if the program could not be started, which no exit code can be confused
    // with.
    struct Run {
        int status = -1;
        std::string stream;
        std::string errors;
    };

    // Starts the program without a shell, so option text needs no quoting. Both outputs go to
    // files, which avoids the deadlock that two unread pipes could cause.
    Run run(const std::string &options) {
        // The child gets this list and nothing from the test's own environment, so the settings of
        // the machine cannot change the result.
        const std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                              "PPD=" + std::string(QZ_SOURCE_DIR) +
                                                  "/resources/tests/ppd/qz-office-c30.ppd",
                                              "TMPDIR=" + dir_ / "tmp",
                                              "CONTENT_TYPE=application/pdf",
                                              "CUPS_DATADIR=" + dir_.path(),
                                              "CUPS_SERVERROOT=" + dir_ / "etc",
                                              "CUPS_SERVERBIN=" + dir_.path(),
                                              "QZ_DRIVER_CONF=" + conf_};
        // These pointers lead into the strings of env, which must not be changed or destroyed
        // before the spawn. The list has to end with a null pointer.
        std::vector<char *> envp;
        for (const std::string &e : env)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        const std::string in = dir_ / "in.pdf";
        std::vector<char *> argv{const_cast<char *>(QZ_FILTER_PROGRAM),
                                 const_cast<char *>("42"),
                                 const_cast<char *>("ann"),
                                 const_cast<char *>("report"),
                                 const_cast<char *>("1"),
                                 const_cast<char *>(options.c_str()),
                                 const_cast<char *>(in.c_str()),
                                 nullptr};
        const std::string out = dir_ / "stream";
        const std::string err = dir_ / "errors";
        // The actions run in the child before the program starts, so the test's own descriptors 1
        // and 2 are untouched. O_TRUNC clears what an earlier run left.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        Run result;
        // posix_spawn returns an error number instead of setting errno; on failure there is no
        // child to wait for.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
            int status = 0;
            // The wait must come before the files are read, or the output could be incomplete.
            waitpid(pid, &status, 0);
            // A signal is reported the way a shell does it: signal 11 gives 139, so a crash fails
            // the checks for status 0.
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        result.stream = readFile(out);
        result.errors = readFile(err);
        return result;
    }

    // Includes the closing quote and the newline, so a search matches the whole value: with an
    // empty value it finds the field only if nothing stands between '=' and the quote.
    static std::string attribute(const std::string &name, const std::string &value) {
        return "@PJL SET JOBATTR=\"@" + name + "=" + value + "\"\n";
    }

    // Accounting with the user's own values: user password as JOEP, storage password as ACEP.
    static std::string accountingJob(const std::string &userPassword,
                                     const std::string &storagePassword) {
        return ticket("JBAManageTypeListTicketKey", "2") + " " +
               ticket("JBAUserPasswordTextEditTicket", userPassword) + " " +
               ticket("JBAStorageIDTextEditTicket", "box7") + " " +
               ticket("JBAStoragePasswordTextEditTicket", storagePassword);
    }

    // Must be declared before conf_, whose initialiser uses it; members are initialised in order
    // of declaration.
    TempFolder dir_;
    std::string conf_ = dir_ / "qzdriver.conf";
};

// Follows two sealed passwords to the printer stream and to the job copy, then makes sure that the
// plain text is in neither of them nor in the log.
TEST_F(PasswordProgram, SealedPasswordsLeaveInTheDeviceForm) {
    // The job copy is on, so its content is checked too.
    writeFile(conf_, settingsText() + "jobcopy-marker = " + dir_ / "marker" + "\n");
    const Run r = run(accountingJob(storedForm("Ab3$pw"), storedForm("storage secret")));
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.stream.find(attribute("JOEP", deviceForm("Ab3$pw"))), std::string::npos);
    EXPECT_NE(r.stream.find(attribute("ACEP", deviceForm("storage secret"))), std::string::npos);
    EXPECT_EQ(r.errors.find("ERROR"), std::string::npos) << r.errors;

    // The copy is found by its .job extension in the TMPDIR given to the child.
    std::string copy;
    for (const auto &entry : std::filesystem::directory_iterator(dir_ / "tmp"))
        if (entry.path().extension() == ".job")
            copy = readFile(entry.path().string());
    // Without this check the searches for plain text below would pass on an empty string.
    ASSERT_FALSE(copy.empty());
    EXPECT_NE(copy.find(attribute("JOEP", deviceForm("Ab3$pw"))), std::string::npos);
    for (const std::string &where : {r.stream, r.errors, copy}) {
        EXPECT_EQ(where.find("Ab3$pw"), std::string::npos);
        EXPECT_EQ(where.find("storage secret"), std::string::npos);
    }
}

struct UnopenableCase {
    const char *name;
    std::string value;
    // True when the value decodes from Base64 and so reaches the cipher, which logs its failure;
    // false when decoding already stops it, without those lines.
    bool decryptLines;
    friend void PrintTo(const UnopenableCase &c, std::ostream *os) { *os << c.name; }
};

class UnopenablePassword : public PasswordProgram,
                           public testing::WithParamInterface<UnopenableCase> {};

// The second password is good and must still arrive, so the failure is confined to its own field
// and the document is still sent.
TEST_P(UnopenablePassword, GivesAnEmptyFieldAndTheJobPrints) {
    writeFile(conf_, settingsText());
    const Run r = run(accountingJob(GetParam().value, storedForm("fine")));
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.stream.find(attribute("JOEP", "")), std::string::npos);
    EXPECT_NE(r.stream.find(attribute("ACEP", deviceForm("fine"))), std::string::npos);
    EXPECT_NE(r.stream.find("%PDF-"), std::string::npos);
    EXPECT_EQ(r.errors.find("AES Decrypt failed") != std::string::npos, GetParam().decryptLines)
        << r.errors;
}

const std::string kSealed = storedForm("s3cret");

// Dropping two characters leaves a length that is no multiple of four, so Base64 decoding fails.
// Twenty characters do decode, but to 15 bytes, less than one 16-byte cipher block, so the failure
// moves to the cipher.
INSTANTIATE_TEST_SUITE_P(
    PasswordProgram, UnopenablePassword,
    testing::Values(UnopenableCase{"OtherSeeds", storedForm("s3cret", kOtherSeed1), true},
                    UnopenableCase{"TruncatedGroup", kSealed.substr(0, kSealed.size() - 2), false},
                    UnopenableCase{"TruncatedBlock", kSealed.substr(0, 20), true},
                    UnopenableCase{"NotBase64", "s3cret!", false},
                    UnopenableCase{"Password240", storedForm(std::string(240, 'k')), true}),
    [](const auto &info) { return std::string(info.param.name); });

// A ticket sealed under key material the filter no longer has (another seed1); the noise a
// still-unpadding one opens to must not reach the printer as the password.
const std::string kStalePassword = "s3cret";

// The search runs once, on the first call, and later callers share the result. Only the case that
// needs it pays for the search.
const qz::test::UnpaddingSeed &unpaddingSeed() {
    static const qz::test::UnpaddingSeed found = qz::test::findUnpaddingSeed(
        {kStalePassword.begin(), kStalePassword.end()}, kSeed1, kOtherSeed1, kSeed2, kSeed3);
    return found;
}

struct StaleKeyCase {
    const char *name;
    // False: the wrong key is noticed by its padding. True: the padding looks right by chance, so
    // the padding check alone would accept the noise.
    bool unpads;
    friend void PrintTo(const StaleKeyCase &c, std::ostream *os) { *os << c.name; }
};

class StaleKeys : public PasswordProgram, public testing::WithParamInterface<StaleKeyCase> {};

TEST_P(StaleKeys, SendAnEmptyPasswordAndTheJobPrints) {
    writeFile(conf_, settingsText());
    std::string seed1 = kOtherSeed1;
    std::string noise;
    if (GetParam().unpads) {
        const qz::test::UnpaddingSeed &found = unpaddingSeed();
        // An empty seed1 means that the search found nothing; sealing with it would test something
        // else.
        ASSERT_FALSE(found.seed1.empty()) << "no seed that unpads";
        noise.assign(found.noise.begin(), found.noise.end());
        // If the noise equalled the password, its absence from the output would prove nothing
        // about stale keys.
        ASSERT_NE(noise, kStalePassword);
        seed1 = found.seed1;
    }
    const std::string stale = storedForm(kStalePassword, seed1);
    const Run r = run(accountingJob(stale, stale));
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.stream.find(attribute("JOEP", "")), std::string::npos);
    EXPECT_NE(r.stream.find(attribute("ACEP", "")), std::string::npos);
    EXPECT_NE(r.stream.find("%PDF-"), std::string::npos);
    // Empty noise has to be skipped: its device form is empty too, and a search for an empty
    // string always succeeds at position 0.
    if (!noise.empty()) {
        EXPECT_EQ(r.stream.find(deviceForm(noise)), std::string::npos);
        EXPECT_EQ(r.errors.find(deviceForm(noise)), std::string::npos);
    }
    // Both passwords fail as other key material does: the cipher's two lines each.
    const std::string line = "ERROR[97]: AES Decrypt failed[99].\n";
    // Must be a real position before it is used below: npos + 1 wraps to 0, and the second search
    // would start over from the beginning.
    const auto first = r.errors.find(line);
    ASSERT_NE(first, std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(line, first + 1), std::string::npos) << r.errors;
}

INSTANTIATE_TEST_SUITE_P(PasswordProgram, StaleKeys,
                         testing::Values(StaleKeyCase{"PaddingFails", false},
                                         StaleKeyCase{"PaddingStillStrips", true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct SettingsFault {
    const char *name;
    std::string text; // empty: no settings file
    // The middle of the expected message, between the file name and the closing remark about empty
    // passwords.
    std::string problem;
    friend void PrintTo(const SettingsFault &c, std::ostream *os) { *os << c.name; }
};

class FaultySettings : public PasswordProgram, public testing::WithParamInterface<SettingsFault> {};

// Sends two sealed passwords that would open under good settings, so a report made per password
// would appear twice and fail the test.
TEST_P(FaultySettings, AreReportedOnceAndPasswordsStayEmpty) {
    // The fixture is built anew for each test, so skipping the write really leaves no file at that
    // path.
    if (!GetParam().text.empty())
        writeFile(conf_, GetParam().text);
    const Run r = run(accountingJob(kSealed, kSealed));
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.stream.find(attribute("JOEP", "")), std::string::npos);
    EXPECT_NE(r.stream.find(attribute("ACEP", "")), std::string::npos);
    const std::string message = "ERROR: driver settings file " + conf_ + ": " + GetParam().problem +
                                "; passwords are left empty\n";
    const auto at = r.errors.find(message);
    EXPECT_NE(at, std::string::npos) << r.errors;
    // Searching from one past the first match finds only a second report.
    EXPECT_EQ(r.errors.find(message, at + 1), std::string::npos) << "reported twice";
    EXPECT_EQ(r.errors.find(kSeed1.substr(0, 16)), std::string::npos);
}

// Each text breaks one rule: substr(2) leaves 62 of 64 digits, "ZZ" keeps the length of 32 but is
// not hexadecimal, "R7Sq" has the right length but holds a digit, and the last text lacks the
// xspkey line.
INSTANTIATE_TEST_SUITE_P(
    PasswordProgram, FaultySettings,
    testing::Values(
        SettingsFault{"Missing", "", "cannot be read (No such file or directory)"},
        SettingsFault{"SeedTooShort", settingsText(kSeed1.substr(2)),
                      "seed1 must be 64 hexadecimal digits"},
        SettingsFault{"SeedNotHex", settingsText(kSeed1, "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeZZ"),
                      "seed3 must be 32 hexadecimal digits"},
        SettingsFault{"DeviceKeyNotLetters", settingsText(kSeed1, kSeed3, "R7Sq"),
                      "xspkey must be 4 ASCII letters"},
        SettingsFault{"DeviceKeyMissing",
                      "seed1 = " + kSeed1 + "\nseed2 = " + kSeed2 + "\nseed3 = " + kSeed3 + "\n",
                      "xspkey is missing"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
