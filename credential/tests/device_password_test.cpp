// XSPEncrypt and the password reader that turns a stored form into the device form.
#include "device_password.h"
#include "stale_key.h"
#include "stored_form.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace qz::test;

// Must stay the same four letters as the xspkey that PasswordReader::SetUp writes, because
// deviceForm computes the expected field with this key.
const std::array<std::uint8_t, 4> kKey{'Q', 'z', 'K', 'y'};

// Result 0 means all input was written, -3 that the output was too short for it, and -2 that the
// input or the capacity was zero.
struct ScrambleCase {
    const char *name;
    std::size_t inputLength;
    std::size_t capacity;
    int result;
    std::int32_t outLength; // -7: left untouched
    friend void PrintTo(const ScrambleCase &c, std::ostream *os) { *os << c.name; }
};

class Scramble : public testing::TestWithParam<ScrambleCase> {};

// The output is checked in two parts: the bytes up to the reported length must be scrambled input,
// and everything behind them must be untouched.
TEST_P(Scramble, WritesWholeGroupsThatFit) {
    const ScrambleCase &c = GetParam();
    // Both buffers are real (a present but empty input is not a missing one); the output has
    // one guard byte past the capacity.
    const Bytes input = patternBytes(c.inputLength + 1);
    // The 0xee filling makes any write past the reported length visible, including one into the
    // guard byte.
    Bytes output(c.capacity + 1, 0xee);
    // A value the function does not report as a length, so the -2 cases can show that the variable
    // was not written.
    std::int32_t outLength = -7;
    EXPECT_EQ(XSPEncrypt(std::span(input).first(c.inputLength), std::span(output).first(c.capacity),
                         &outLength, kKey),
              c.result);
    EXPECT_EQ(outLength, c.outLength);
    // An untouched -7 counts as nothing written, so after such a refusal the whole output is
    // compared with the filling.
    const std::size_t written = outLength > 0 ? static_cast<std::size_t>(outLength) : 0;
    // The key repeats every four bytes: byte 5 is combined with kKey[1], the 'z'.
    for (std::size_t i = 0; i < written; ++i)
        EXPECT_EQ(output[i], input[i] ^ kKey[i % 4]) << i;
    for (std::size_t i = written; i < output.size(); ++i)
        EXPECT_EQ(output[i], 0xee) << i;
}

// When the output is short, only whole groups of four are written. Six bytes into five give the
// first four and -3, since the remaining two do not fit in the one byte left; four into three give
// none. With enough room a partial last group is written too, as for seven bytes.
INSTANTIATE_TEST_SUITE_P(XSPEncrypt, Scramble,
                         testing::Values(ScrambleCase{"One", 1, 1, 0, 1},
                                         ScrambleCase{"Three", 3, 3, 0, 3},
                                         ScrambleCase{"SevenRoomy", 7, 20, 0, 7},
                                         ScrambleCase{"SixIntoFive", 6, 5, -3, 4},
                                         ScrambleCase{"EightIntoSeven", 8, 7, -3, 4},
                                         ScrambleCase{"FourIntoThree", 4, 3, -3, 0},
                                         ScrambleCase{"NoCapacity", 3, 0, -2, -7},
                                         ScrambleCase{"NoInput", 0, 8, -2, -7}),
                         [](const auto &info) { return std::string(info.param.name); });

// XOR with zero shows the key itself, with the fifth byte wrapping round to 'Q', and a second pass
// with the same key undoes the first.
TEST(XSPEncrypt, ZerosGiveTheKeyAndTwiceGivesTheInput) {
    const Bytes zeros(5, 0);
    Bytes once(5);
    Bytes twice(5);
    std::int32_t length = 0;
    ASSERT_EQ(XSPEncrypt(zeros, once, &length, kKey), 0);
    EXPECT_EQ(once, (Bytes{'Q', 'z', 'K', 'y', 'Q'}));
    ASSERT_EQ(XSPEncrypt(once, twice, &length, kKey), 0);
    EXPECT_EQ(twice, zeros);
}

// An empty span made from {} has a null pointer and counts as missing (-1), unlike the NoInput
// case above, whose pointer is real and whose length is zero (-2).
TEST(XSPEncrypt, MissingArgumentsGiveMinusOne) {
    Bytes input(4);
    Bytes output(4);
    std::int32_t length = -7;
    EXPECT_EQ(XSPEncrypt({}, output, &length, kKey), -1);
    EXPECT_EQ(XSPEncrypt(input, {}, &length, kKey), -1);
    EXPECT_EQ(XSPEncrypt(input, output, nullptr, kKey), -1);
    EXPECT_EQ(length, -7);
}

const char kOption[] = "com.tamsolin.qd.jt.printsettings.pdf.jp.JBAUserPasswordTextEditTicket";

// Stored form of `password` under kSeed2/kSeed3 and the given HMAC key.
std::string storedForm(const Bytes &password, const std::string &seed1 = kSeed1) {
    // Takes two digits a step, so the text must have an even number of hex digits.
    const auto bytes = [](const std::string &hexText) {
        Bytes out;
        for (std::size_t i = 0; i < hexText.size(); i += 2)
            out.push_back(static_cast<std::uint8_t>(std::stoi(hexText.substr(i, 2), nullptr, 16)));
        return out;
    };
    // Enough for passwords up to 255 bytes, which padding brings to 256.
    Bytes ciphertext(256);
    std::int32_t length = 256;
    // A non-fatal check, because the fatal ASSERT forms can only be used in functions returning
    // void.
    EXPECT_EQ(
        Encode_Storage(password, bytes(seed1), bytes(kSeed2), bytes(kSeed3), ciphertext, length),
        0);
    qz::FixedText<1024> text;
    EXPECT_GT(SecBlobEnc_Base64_Encode(std::span(ciphertext).first(length), text), 0);
    return text.str();
}

// Device form computed here: Base64 of password XOR the key.
std::string deviceForm(const Bytes &password) {
    // Repeats the scrambling without calling XSPEncrypt, so an error there cannot cancel itself
    // out in the comparison.
    Bytes scrambled = password;
    for (std::size_t i = 0; i < scrambled.size(); ++i)
        scrambled[i] ^= kKey[i % 4];
    // EVP_EncodeBlock also writes a terminating NUL, hence the extra byte: 11 bytes need (11 + 2)
    // / 3 * 4 = 16 characters and 17 bytes of room. The resize below drops the NUL again.
    std::string text((scrambled.size() + 2) / 3 * 4 + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(text.data()), scrambled.data(),
                                  static_cast<int>(scrambled.size()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// Gives each test its own settings file and leads the reader to it through QZ_DRIVER_CONF. The
// variable belongs to the whole process, so TearDown has to remove it for the tests that follow.
class PasswordReader : public testing::Test {
  protected:
    void SetUp() override {
        // The seeds are the ones storedForm seals with by default; a test that wants the reader to
        // fail changes one side only.
        writeFile(settings_, settingsText(kSeed1, kSeed2, kSeed3, "QzKy"));
        setenv("QZ_DRIVER_CONF", settings_.c_str(), 1);
    }
    void TearDown() override { unsetenv("QZ_DRIVER_CONF"); }

    // Runs the reader on an option string; returns its result, the field and standard error.
    int read(const std::string &optionString, std::string &field, std::string &errors) {
        // cupsParseOptions allocates the array, and cupsFreeOptions releases it once the reader
        // has returned.
        cups_option_t *options = nullptr;
        const int count = cupsParseOptions(optionString.c_str(), 0, &options);
        // Starts with old text, so an empty field afterwards means that the reader cleared it.
        qz::FixedText<2048> dest("stale");
        // Only the reader call is captured. Google Test allows one capture of standard error at a
        // time, so no caller may have one open here.
        testing::internal::CaptureStderr();
        const int result =
            GetTicketPasswordStringConvertedToEncryption(kOption, count, options, dest);
        errors = testing::internal::GetCapturedStderr();
        cupsFreeOptions(count, options);
        field = dest.str();
        return result;
    }

    // Must be declared before settings_, whose initialiser uses it; members are initialised in the
    // order of their declaration.
    ScratchDir dir_;
    std::string settings_ = dir_.file("qzdriver.conf");
};

// Covers each Base64 padding length, a space, multi-byte UTF-8 text and 239 bytes, the longest
// password whose ciphertext (240 bytes) stays below the next step to 256.
TEST_F(PasswordReader, SealedPasswordBecomesTheDeviceForm) {
    for (const std::string &password :
         std::vector<std::string>{"a", "ab", "abc", "s3cret pass", std::string(239, 'p'),
                                  "\xEF\xBD\xB1\xEF\xBE\x9F\xC2\xA5pw"}) {
        std::string field;
        std::string errors;
        EXPECT_EQ(read(std::string(kOption) + "=" + storedForm(bytesOf(password)), field, errors),
                  1);
        EXPECT_EQ(field, deviceForm(bytesOf(password)));
        EXPECT_EQ(errors, "");
    }
    std::string field;
    std::string errors;
    read(std::string(kOption) + "=" + storedForm(bytesOf("a")), field, errors);
    // One password byte gives two characters and "=="; two bytes give three characters and "=".
    // The field length therefore follows the password length, not the padded cipher block.
    EXPECT_EQ(field.size(), 4u);
    EXPECT_EQ(field.substr(2), "==");
    read(std::string(kOption) + "=" + storedForm(bytesOf("ab")), field, errors);
    EXPECT_EQ(field.substr(3), "=");
}

struct RefusedCase {
    const char *name;
    std::string value; // the option value; "<absent>": no option
    // Separates the refusals by stage: a value stopped before the cipher, or one that opens to
    // nothing, is silent, while a failed opening writes its two lines.
    bool decryptLines; // the two cipher lines are expected on standard error
    friend void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }
};

class RefusedPassword : public PasswordReader, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPassword, LeavesTheFieldEmpty) {
    const RefusedCase &c = GetParam();
    std::string field = "x";
    std::string errors;
    // The absent case still passes an unrelated option, so the reader has a list to search.
    const std::string options =
        c.value == "<absent>" ? "other=1" : std::string(kOption) + "=" + c.value;
    EXPECT_EQ(read(options, field, errors), 0);
    EXPECT_EQ(field, "");
    if (c.decryptLines) {
        EXPECT_TRUE(isDecryptFailure(errors)) << errors;
    } else {
        EXPECT_EQ(errors, "");
    }
}

const std::string kSealed = storedForm(bytesOf("s3cret pass"));

// The 11-byte password seals to 16 bytes, or 24 characters. Without the last character the text is
// no Base64 and is refused silently. Without the last four it is valid Base64 of 15 bytes, which
// the cipher refuses because that is not a multiple of 16. The empty password opens without error
// but still gives result 0 and an empty field.
INSTANTIATE_TEST_SUITE_P(
    PasswordReader, RefusedPassword,
    testing::Values(RefusedCase{"Absent", "<absent>", false}, RefusedCase{"Empty", "", false},
                    RefusedCase{"NotBase64", "s3cret*pass!", false},
                    RefusedCase{"CutMidGroup", kSealed.substr(0, kSealed.size() - 1), false},
                    RefusedCase{"CutWholeGroup", kSealed.substr(0, kSealed.size() - 4), true},
                    RefusedCase{"OtherSeeds", storedForm(bytesOf("s3cret pass"), kOtherSeed1),
                                true},
                    // 240 bytes seal to 256: more than the opened password's 255 bytes.
                    RefusedCase{"Password240", storedForm(patternBytes(240)), true},
                    RefusedCase{"EmptyPassword", storedForm({}), false},
                    // Only the first 1023 characters are taken, which is no whole Base64 text.
                    RefusedCase{"Over1023", std::string(1028, 'A'), false}),
    [](const auto &info) { return std::string(info.param.name); });

// The seed search and the test must use the same password, because whether a wrong key still
// strips the padding depends on the sealed bytes.
const Bytes kStalePassword = bytesOf("s3cret pass");

// The search may take thousands of tries, so it runs once, on first use, and its result is kept.
// It captures standard error itself and must be called while no other capture is open, as the test
// below does before read.
const UnpaddingSeed &unpaddingSeed() {
    static const UnpaddingSeed found =
        findUnpaddingSeed(kStalePassword, kSeed1, kOtherSeed1, kSeed2, kSeed3);
    return found;
}

struct StaleKeyCase {
    const char *name;
    bool unpads;
    friend void PrintTo(const StaleKeyCase &c, std::ostream *os) { *os << c.name; }
};

class StaleKeys : public PasswordReader, public testing::WithParamInterface<StaleKeyCase> {};

// Both ways in which a changed seed1 can show must look the same to the user: padding that fails,
// and padding that strips but leaves noise. The settings file keeps kSeed1 while the value is
// sealed under another seed.
TEST_P(StaleKeys, LeaveTheFieldEmptyWithTheCipherLines) {
    const Bytes &password = kStalePassword;
    std::string seed1 = kOtherSeed1;
    if (GetParam().unpads) {
        const UnpaddingSeed &found = unpaddingSeed();
        ASSERT_FALSE(found.seed1.empty()) << "no seed that unpads";
        // Makes sure the seed found really yields other bytes, as otherwise the refusal below
        // would have nothing to refuse.
        EXPECT_NE(found.noise, password);
        seed1 = found.seed1;
    }
    std::string field = "x";
    std::string errors;
    EXPECT_EQ(read(std::string(kOption) + "=" + storedForm(password, seed1), field, errors), 0);
    EXPECT_EQ(field, "");
    EXPECT_TRUE(isDecryptFailure(errors)) << errors;
}

INSTANTIATE_TEST_SUITE_P(PasswordReader, StaleKeys,
                         testing::Values(StaleKeyCase{"PaddingFails", false},
                                         StaleKeyCase{"PaddingStillStrips", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The digit in "QzK1" makes the file invalid although the stored password is good. The first read
// reports the fault, and the second fails in the same way without repeating the line.
TEST_F(PasswordReader, SettingsFaultIsReportedOnceAndFieldsStayEmpty) {
    writeFile(settings_, settingsText(kSeed1, kSeed2, kSeed3, "QzK1"));
    const std::string options = std::string(kOption) + "=" + kSealed;
    std::string field;
    std::string errors;
    EXPECT_EQ(read(options, field, errors), 0);
    EXPECT_EQ(field, "");
    EXPECT_EQ(errors, "ERROR: driver settings file " + settings_ +
                          ": xspkey must be 4 ASCII letters; passwords are left empty\n");
    EXPECT_EQ(read(options, field, errors), 0);
    EXPECT_EQ(errors, "");
}

} // namespace
