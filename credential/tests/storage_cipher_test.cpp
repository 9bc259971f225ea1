// Encode_Storage / Decode_Storage against the openssl command line, capacities and failures.
#include "stored_form.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <openssl/evperr.h>
#include <openssl/proverr.h>

#include <array>

namespace {

using namespace qz::test;

// Takes two hex digits for each byte and ignores a single digit left at the end.
Bytes fromHex(const std::string &text) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// seed1 is the HMAC key, seed2 the message it is applied to and seed3 the IV. The openssl helpers
// below use the same seeds in the same roles, so both sides have to change together.
const Bytes kKey = fromHex(kSeed1);
const Bytes kMessage = fromHex(kSeed2);
const Bytes kIv = fromHex(kSeed3);

// Serves both directions: after open, the ciphertext member holds the opened value. It stays empty
// when the call failed.
struct Sealed {
    int result = -1;
    Bytes ciphertext;
    std::string stderrText;
};

// The output gets exactly the given capacity, so the capacity tests can set the limit to the byte.
Sealed seal(const Bytes &value, std::size_t capacity, const Bytes &key = kKey) {
    Sealed sealed;
    Bytes out(capacity);
    std::int32_t length = static_cast<std::int32_t>(capacity);
    testing::internal::CaptureStderr();
    sealed.result = Encode_Storage(value, key, kMessage, kIv, out, length);
    sealed.stderrText = testing::internal::GetCapturedStderr();
    if (sealed.result == 0)
        sealed.ciphertext.assign(out.begin(), out.begin() + length);
    return sealed;
}

// Mirrors seal; passing another key simulates a reader whose seed1 differs from the one used for
// sealing.
Sealed open(const Bytes &ciphertext, std::size_t capacity, const Bytes &key = kKey) {
    Sealed opened;
    Bytes out(capacity);
    std::int32_t length = static_cast<std::int32_t>(capacity);
    testing::internal::CaptureStderr();
    opened.result = Decode_Storage(ciphertext, key, kMessage, kIv, out, length);
    opened.stderrText = testing::internal::GetCapturedStderr();
    if (opened.result == 0)
        opened.ciphertext.assign(out.begin(), out.begin() + length);
    return opened;
}

// The AES key as the openssl command line derives it: HMAC-SHA-256(seed1, seed2).
std::string cliAesKeyHex() {
    // Deriving the key with the command line keeps the comparison independent of the derivation
    // inside Encode_Storage.
    bool ok = false;
    const Bytes key = runOpenssl("mac -digest SHA256 -macopt hexkey:" + kSeed1 +
                                     " -binary -in {in} -out {out} HMAC",
                                 kMessage, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(key.size(), 32u);
    return hex(key);
}

// Giving -K and -iv directly keeps openssl from deriving a key from a passphrase and from adding a
// salt header, so its output is the bare ciphertext.
std::string cliCipher(bool encrypt, const std::string &extra = "") {
    return std::string("enc ") + (encrypt ? "-e" : "-d") + " -aes-256-cbc -K " + cliAesKeyHex() +
           " -iv " + kSeed3 + " " + extra + " -in {in} -out {out}";
}

class EdgeLength : public testing::TestWithParam<std::size_t> {};

// Checks the path from value to text against openssl: seal, encode, then let the command line undo
// both steps.
TEST_P(EdgeLength, SealedFormOpensWithOpensslCommandLine) {
    const Bytes value = patternBytes(GetParam());
    const Sealed sealed = seal(value, 256);
    ASSERT_EQ(sealed.result, 0);
    // Padding adds 1 to 16 bytes: 15 become 16, 16 become 32 and 255 become 256.
    EXPECT_EQ(sealed.ciphertext.size(), (value.size() / 16 + 1) * 16);
    EXPECT_EQ(sealed.stderrText, "");

    qz::FixedText<1024> text;
    const int characters = SecBlobEnc_Base64_Encode(sealed.ciphertext, text);
    EXPECT_EQ(characters, static_cast<int>((sealed.ciphertext.size() + 2) / 3 * 4));
    EXPECT_EQ(text.size(), static_cast<std::size_t>(characters));

    bool ok = false;
    // -A makes openssl read the Base64 as a single line, which is how the encoder writes it.
    const Bytes ciphertext =
        runOpenssl("base64 -d -A -in {in} -out {out}", bytesOf(text.str()), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ciphertext, sealed.ciphertext);
    const Bytes opened = runOpenssl(cliCipher(false), ciphertext, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(opened, value);
}

// The opposite direction: openssl seals and encodes in one step, and the functions here decode and
// open.
TEST_P(EdgeLength, OpensslSealedFormOpensHere) {
    const Bytes value = patternBytes(GetParam(), 5);
    bool ok = false;
    const Bytes text = runOpenssl(cliCipher(true, "-a -A"), value, ok);
    ASSERT_TRUE(ok);

    std::array<std::uint8_t, 2000> ciphertext{};
    const int length = SecBlobEnc_Base64_Decode(std::string(text.begin(), text.end()), ciphertext);
    ASSERT_GT(length, 0);
    const Sealed opened = open(Bytes(ciphertext.begin(), ciphertext.begin() + length), 256);
    ASSERT_EQ(opened.result, 0);
    EXPECT_EQ(opened.ciphertext, value);
    // No salt and no random IV: the openssl text is exactly what this side seals.
    EXPECT_EQ(seal(value, 256).ciphertext, Bytes(ciphertext.begin(), ciphertext.begin() + length));
}

// The lengths sit at the edges of the padding: nothing but padding, one padding byte, a whole
// extra block, and the longest values that fit into 240 and 256 bytes of ciphertext.
INSTANTIATE_TEST_SUITE_P(StoredForm, EdgeLength, testing::Values(0u, 15u, 16u, 239u, 255u),
                         [](const auto &info) { return std::to_string(info.param) + "Bytes"; });

// An empty value is still one block of padding, 16 bytes or 24 characters. The 256 bytes made from
// 255 take (256 + 2) / 3 * 4 = 344 characters.
TEST(StoredForm, SizesOfTheEdgeValues) {
    qz::FixedText<1024> text;
    EXPECT_EQ(SecBlobEnc_Base64_Encode(seal({}, 256).ciphertext, text), 24);
    EXPECT_EQ(seal(patternBytes(16), 256).ciphertext.size(), 32u);
    EXPECT_EQ(SecBlobEnc_Base64_Encode(seal(patternBytes(255), 256).ciphertext, text), 344);
    EXPECT_EQ(open(seal({}, 256).ciphertext, 256).ciphertext.size(), 0u);
}

// The IV is fixed, so sealing is repeatable; readers and tests can compare stored forms directly.
TEST(StoredForm, EqualValuesGiveEqualTexts) {
    EXPECT_EQ(seal(bytesOf("pass word"), 256).ciphertext,
              seal(bytesOf("pass word"), 256).ciphertext);
    EXPECT_NE(seal(bytesOf("pass word"), 256).ciphertext,
              seal(bytesOf("pass wore"), 256).ciphertext);
}

struct CapacityCase {
    const char *name;
    bool sealing;
    std::size_t valueLength;
    std::size_t capacity;
    bool fits;
    friend void PrintTo(const CapacityCase &c, std::ostream *os) { *os << c.name; }
};

class Capacity : public testing::TestWithParam<CapacityCase> {};

TEST_P(Capacity, MustCoverThePaddedOrCipheredLength) {
    const CapacityCase &c = GetParam();
    // Cases that open seal with ample room first, so the small capacity limits only the call under
    // test.
    const Sealed sealed = seal(patternBytes(c.valueLength), c.sealing ? c.capacity : 256);
    const Sealed result = c.sealing ? sealed : open(sealed.ciphertext, c.capacity);
    if (c.fits) {
        EXPECT_EQ(result.result, 0);
        EXPECT_EQ(result.stderrText, "");
        return;
    }
    EXPECT_EQ(result.result, 99);
    // The number in the line is OpenSSL's reason code. Taking it by name keeps the test from
    // depending on its value.
    const std::string status = std::to_string(EVP_R_BUFFER_TOO_SMALL);
    EXPECT_EQ(result.stderrText,
              c.sealing ? "AES Error[" + status + "]\nERROR[52]: AES Encrypt failed[99].\n"
                        : "AES Error[" + status + "]\nERROR[97]: AES Decrypt failed[99].\n");
}

// Sealing needs room for the padded length: 255 grows to 256 and fits, 256 grows to 272 and does
// not, 239 needs 240 of the 255 bytes, 240 needs 256, and even an empty value needs 16.
INSTANTIATE_TEST_SUITE_P(
    StoredForm, Capacity,
    testing::Values(CapacityCase{"seal255into256", true, 255, 256, true},
                    CapacityCase{"seal256into256", true, 256, 256, false},
                    CapacityCase{"seal239into255", true, 239, 255, true},
                    CapacityCase{"seal240into255", true, 240, 255, false},
                    CapacityCase{"seal0into15", true, 0, 15, false},
                    // The opened value would fit, but the ciphertext length is what counts.
                    CapacityCase{"open256into255", false, 240, 255, false},
                    CapacityCase{"open256into256", false, 240, 256, true},
                    CapacityCase{"open240into240", false, 239, 240, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StoredForm, CorruptedPaddingIsRefused) {
    // Blocks whose last byte is no PKCS#7 count, sealed without padding by openssl.
    for (const std::uint8_t last : {0x00, 0x11, 0xff}) {
        Bytes block = patternBytes(32);
        block.back() = last;
        bool ok = false;
        // With -nopad openssl encrypts the 32 bytes as they stand, which works because they are
        // two whole blocks. The chosen last byte is then read as the padding count when the value
        // is opened.
        const Bytes ciphertext = runOpenssl(cliCipher(true, "-nopad"), block, ok);
        ASSERT_TRUE(ok);
        const Sealed opened = open(ciphertext, 256);
        EXPECT_EQ(opened.result, 99) << int(last);
        EXPECT_EQ(opened.stderrText, "AES Error[" + std::to_string(PROV_R_BAD_DECRYPT) +
                                         "]\nERROR[97]: AES Decrypt failed[99].\n");
    }
}

TEST(StoredForm, OtherKeyMaterialOrTruncationIsRefused) {
    // The secret's 14 bytes seal to 16, so the truncated form has 15 and is no whole block. All
    // inputs are fixed, so the other key fails its padding check in every run.
    const Bytes secret = bytesOf("my-very-secret");
    const Sealed sealed = seal(secret, 256);
    const Bytes truncated(sealed.ciphertext.begin(), sealed.ciphertext.end() - 1);
    for (const Sealed &opened : {open(sealed.ciphertext, 256, fromHex(kOtherSeed1)),
                                 open(truncated, 256), open({}, 256)}) {
        EXPECT_EQ(opened.result, 99);
        EXPECT_TRUE(isDecryptFailure(opened.stderrText)) << opened.stderrText;
        // The lines may carry status numbers only, so no part of the value may show up in them.
        EXPECT_EQ(opened.stderrText.find("secret"), std::string::npos);
    }
}

// AES-CBC needs a 16-byte IV. Eight bytes must be refused with OpenSSL's own reason code rather
// than filled up or read past their end.
TEST(StoredForm, ShortInitialisationVectorIsRefused) {
    Bytes out(256);
    std::int32_t length = 256;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Encode_Storage(bytesOf("x"), kKey, kMessage, Bytes(8), out, length), 99);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "AES Error[" + std::to_string(EVP_R_INVALID_IV_LENGTH) +
                  "]\nERROR[52]: AES Encrypt failed[99].\n");
}

} // namespace

namespace {

// Decode_StorageText on values sealed under the right key: password text opens as it was
// sealed; bytes no password can be (what other key material makes of a value whose padding
// still strips) count as not opened, reported like a failed padding check, output wiped.
struct TextCase {
    // value is a std::string so that it can hold a NUL; opens tells whether the text rule accepts
    // the bytes, since the key is right in every case.
    const char *name;
    std::string value;
    bool opens;
    friend void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }
};

class TextOpening : public testing::TestWithParam<TextCase> {};

TEST_P(TextOpening, OpensOnlyPasswordText) {
    const TextCase &c = GetParam();
    const Sealed sealed = seal(bytesOf(c.value), 256);
    ASSERT_EQ(sealed.result, 0);
    // The filling and the -7 are there to be changed or kept: a refusal must wipe the first and
    // leave the second alone.
    Bytes out(256, 0xee);
    std::int32_t length = -7;
    testing::internal::CaptureStderr();
    const int result = Decode_StorageText(sealed.ciphertext, kKey, kMessage, kIv, out, length);
    const std::string errors = testing::internal::GetCapturedStderr();
    if (c.opens) {
        EXPECT_EQ(result, 0);
        ASSERT_EQ(length, static_cast<std::int32_t>(c.value.size()));
        EXPECT_EQ(std::string(out.begin(), out.begin() + length), c.value);
        EXPECT_EQ(errors, "");
    } else {
        EXPECT_EQ(result, 99);
        EXPECT_EQ(length, -7);
        // The whole buffer is wiped, not just the part that held the opened bytes.
        EXPECT_EQ(out, Bytes(256, 0));
        // The same lines as for a real padding failure, so a caller cannot tell from them which of
        // the two checks refused the value.
        EXPECT_EQ(errors, "AES Error[" + std::to_string(PROV_R_BAD_DECRYPT) +
                              "]\nERROR[97]: AES Decrypt failed[99].\n");
    }
}

// The Nul case needs its explicit length, as the literal would otherwise end at the NUL. Overlong
// spells "/" in two bytes, C1Control is U+0085, Surrogate is U+D800, CutCharacter lacks its third
// byte, and F4 90 80 80 would be U+110000, one past the last code point. An empty value opens
// because it has no byte to object to.
INSTANTIATE_TEST_SUITE_P(
    StoredForm, TextOpening,
    testing::Values(
        TextCase{"Ascii", "Ab3$ pw~", true}, TextCase{"Empty", "", true},
        TextCase{"HalfWidthKatakanaAndYen", "\xEF\xBD\xB1\xEF\xBE\x9F\xC2\xA5pw", true},
        TextCase{"Kanji", "\xE6\xBC\xA2\xE5\xAD\x97", true},
        TextCase{"FourByteCharacter", "pw\xF0\x9F\x94\x91", true},
        TextCase{"Nul", std::string("pw\0x", 4), false}, TextCase{"Tab", "pw\tx", false},
        TextCase{"Delete", "pw\x7f", false}, TextCase{"C1Control", "pw\xC2\x85", false},
        TextCase{"LoneContinuation", "pw\x80", false}, TextCase{"Overlong", "\xC0\xAF", false},
        TextCase{"Surrogate", "\xED\xA0\x80", false}, TextCase{"CutCharacter", "pw\xE3\x81", false},
        TextCase{"PastU10FFFF", "\xF4\x90\x80\x80", false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
