// SecBlobEnc_Base64_Encode / SecBlobEnc_Base64_Decode: strict standard Base64.
#include "stored_form.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace qz::test;

// Output sizes follow from the three-to-four grouping: one and two bytes still take a whole
// quartet, filled up with "==" and "=", while three bytes need no padding.
TEST(Base64, EncodesInOneLineWithPadding) {
    // Starts non-empty, so the first comparison also proves that the encoder replaces the text
    // instead of appending to it.
    qz::FixedText<1024> text("leftover");
    EXPECT_EQ(SecBlobEnc_Base64_Encode(bytesOf("a"), text), 4);
    EXPECT_EQ(text, "YQ==");
    EXPECT_EQ(SecBlobEnc_Base64_Encode(bytesOf("ab"), text), 4);
    EXPECT_EQ(text, "YWI=");
    EXPECT_EQ(SecBlobEnc_Base64_Encode(bytesOf("abc"), text), 4);
    EXPECT_EQ(text, "YWJj");
    // The bits 111110 111111 1111(00) are the values 62, 63 and 60, so the two characters that
    // differ from the URL alphabet both appear.
    EXPECT_EQ(SecBlobEnc_Base64_Encode(Bytes{0xfb, 0xff}, text), 4);
    EXPECT_EQ(text, "+/8=");
    // 600 bytes are 200 groups of three, hence 800 characters without padding, long enough to
    // expose an encoder that breaks its lines.
    EXPECT_EQ(SecBlobEnc_Base64_Encode(patternBytes(600), text), 800);
    EXPECT_EQ(text.view().find('\n'), std::string_view::npos);
}

TEST(Base64, NothingOrTooLongGivesZeroAndEmptyText) {
    // Room for one quartet but not for two. The last call shows that the same buffer is usable
    // again after a refusal.
    qz::FixedText<5> text("old");
    EXPECT_EQ(SecBlobEnc_Base64_Encode({}, text), 0);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(SecBlobEnc_Base64_Encode(bytesOf("abcd"), text), 0); // 8 characters
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(SecBlobEnc_Base64_Encode(bytesOf("abc"), text), 4);
}

// The expected length 0 stands for empty text and for refused text alike, because the decoder's
// result does not tell them apart.
struct DecodeCase {
    const char *name;
    const char *text;
    int length;
    friend void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }
};

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, StrictFormOnly) {
    std::array<std::uint8_t, 16> out{};
    EXPECT_EQ(SecBlobEnc_Base64_Decode(GetParam().text, out), GetParam().length) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Base64, Decode,
    testing::Values(DecodeCase{"OneByte", "YQ==", 1}, DecodeCase{"TwoBytes", "YWI=", 2},
                    DecodeCase{"ThreeBytes", "YWJj", 3}, DecodeCase{"PlusAndSlash", "+/8=", 2},
                    DecodeCase{"SixteenBytes", "YWJjZGVmZ2hpamtsbW5vcA==", 16},
                    DecodeCase{"Empty", "", 0}, DecodeCase{"ShortPadding", "YQ=", 0},
                    DecodeCase{"NotAQuartet", "YWJ", 0}, DecodeCase{"InnerPadding", "YW=j", 0},
                    DecodeCase{"OnlyPadding", "====", 0}, DecodeCase{"ThreePads", "Y===", 0},
                    DecodeCase{"InnerSpace", "YW J", 0}, DecodeCase{"TrailingNewline", "YWJj\n", 0},
                    DecodeCase{"UrlAlphabet", "YW-_", 0},
                    DecodeCase{"SpaceBetweenQuartets", "YWJj YWJj", 0},
                    // 17 bytes do not fit the 16-byte output.
                    DecodeCase{"LongerThanTheOutput", "YWJjZGVmZ2hpamtsbW5vcHE=", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// 255 bytes are 85 whole groups, so 340 characters. The output array has exactly 255 bytes, which
// shows that the decoder needs no spare room.
TEST(Base64, DecodesWhatItEncodes) {
    const Bytes bytes = patternBytes(255);
    qz::FixedText<1024> text;
    ASSERT_EQ(SecBlobEnc_Base64_Encode(bytes, text), 340);
    std::array<std::uint8_t, 255> out{};
    ASSERT_EQ(SecBlobEnc_Base64_Decode(text.view(), out), 255);
    EXPECT_EQ(Bytes(out.begin(), out.end()), bytes);
}

} // namespace
