/*
 * Checks which text encoding a PPD's LanguageEncoding line selects, how text is converted between
 * that encoding and UTF-8, and that option titles are readable UTF-8. The first two parts are
 * tables of cases. The title test joins them with libcups, which has already converted translated
 * text by the time it is read.
 */
#include "ppd_encoding.h"
#include "ppd_options.h"
#include "ppd_test_support.h"

#include <gtest/gtest.h>

using namespace ppdtest;

namespace {

struct EncodingCase {
    const char *name;
    // Goes into the PPD text as written, after the keyword and a space.
    const char *line; // LanguageEncoding line, nullptr for none
    PPDTextEncoding expected;
    friend void PrintTo(const EncodingCase &c, std::ostream *os) { *os << c.name; }
};

class EncodingFromPPD : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingFromPPD, FollowsTheDeclaredLanguageEncoding) {
    const EncodingCase &c = GetParam();
    TempDir dir;
    const std::string body =
        c.line == nullptr ? std::string() : "*LanguageEncoding: " + std::string(c.line) + "\n";
    PPDHandle ppd = PPDFromBody(dir, body);
    // Starts with a value other than the MacRoman fallback, so the fallback has to be written and
    // not just left alone.
    PPDTextEncoding encoding = PPDTextEncoding::UTF8;
    GetCFStringEncodingFromPPD(ppd.get(), encoding);
    EXPECT_EQ(encoding, c.expected);
}

// The declared name is compared in exact case: "utf-8" and "isolatin1" fall back to MacRoman, the
// same answer as for no line at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodingFromPPD,
    ::testing::Values(EncodingCase{"ISOLatin1", "ISOLatin1", PPDTextEncoding::ISOLatin1},
                      EncodingCase{"WindowsANSI", "WindowsANSI", PPDTextEncoding::WindowsANSI},
                      EncodingCase{"JIS83RKSJ", "JIS83-RKSJ", PPDTextEncoding::ShiftJIS},
                      EncodingCase{"UTF8WithDash", "UTF-8", PPDTextEncoding::UTF8},
                      EncodingCase{"UTF8", "UTF8", PPDTextEncoding::UTF8},
                      EncodingCase{"LowerCaseUTF8", "utf-8", PPDTextEncoding::MacRoman},
                      EncodingCase{"LowerCaseLatin1", "isolatin1", PPDTextEncoding::MacRoman},
                      EncodingCase{"MacStandard", "MacStandard", PPDTextEncoding::MacRoman},
                      EncodingCase{"NoLine", nullptr, PPDTextEncoding::MacRoman}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Encoding, NoPPDIsMacRoman) {
    PPDTextEncoding encoding = PPDTextEncoding::UTF8;
    GetCFStringEncodingFromPPD(nullptr, encoding);
    EXPECT_EQ(encoding, PPDTextEncoding::MacRoman);
}

// `bytes` and `utf8` must convert into each other exactly, as the test runs both directions. In a
// new case, end the literal after a \x escape if a hex digit follows, since the escape would take
// that digit in.
struct DecodeCase {
    const char *name;
    PPDTextEncoding encoding;
    std::string bytes;
    std::string utf8;
    friend void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, ConvertsBothWays) {
    const DecodeCase &c = GetParam();
    EXPECT_EQ(DecodePPDText(c.bytes, c.encoding), c.utf8);
    EXPECT_EQ(EncodePPDText(c.utf8, c.encoding), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, Decode,
    ::testing::Values(DecodeCase{"ISOLatin1", PPDTextEncoding::ISOLatin1, "Caf\xe9", "Caf\xc3\xa9"},
                      DecodeCase{"WindowsANSIEuro", PPDTextEncoding::WindowsANSI, "5\x80",
                                 "5\xe2\x82\xac"},
                      DecodeCase{"ShiftJIS", PPDTextEncoding::ShiftJIS, "\x82\xa0", "\xe3\x81\x82"},
                      DecodeCase{"MacRoman", PPDTextEncoding::MacRoman, "Caf\x8e", "Caf\xc3\xa9"},
                      DecodeCase{"UTF8", PPDTextEncoding::UTF8, "Caf\xc3\xa9", "Caf\xc3\xa9"},
                      DecodeCase{"EmptyText", PPDTextEncoding::MacRoman, "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// None is different from an empty string, which converts to an empty string. In UTF-8, 0xE9 opens
// a three-byte sequence that the text cuts short; 0x82 is the first half of a two-byte Shift JIS
// character.
TEST(Encoding, UndecodableTextIsNone) {
    EXPECT_EQ(DecodePPDText("Caf\xe9", PPDTextEncoding::UTF8), std::nullopt);
    EXPECT_EQ(DecodePPDText("\x82", PPDTextEncoding::ShiftJIS), std::nullopt);
    // A character Latin-1 does not have.
    EXPECT_EQ(EncodePPDText("\xe3\x81\x82", PPDTextEncoding::ISOLatin1), std::nullopt);
    // 0xFF cannot occur in UTF-8, so here the input is invalid and not merely missing from
    // Latin-1.
    EXPECT_EQ(EncodePPDText("\xff", PPDTextEncoding::ISOLatin1), std::nullopt);
}

TEST(Encoding, TranslatedTitlesComeOutReadableWhateverTheDeclaredCharset) {
    // libcups converts translations from the declared charset to UTF-8 when it loads the PPD.
    const char *const charsets[][2] = {
        {"ISOLatin1", "Caf\xe9"}, {"WindowsANSI", "Caf\xe9"}, {"UTF-8", "Caf\xc3\xa9"}};
    // Each pair spells the same word in the bytes of its declared charset, so all three must give
    // the same title.
    for (const auto &[charset, word] : charsets) {
        TempDir dir;
        PPDHandle ppd =
            PPDFromBody(dir, "*LanguageEncoding: " + std::string(charset) + "\n*OpenUI *QZOpt/" +
                                 word + ": PickOne\n*DefaultQZOpt: A\n*QZOpt A/" + word +
                                 ": \"\"\n*CloseUI: *QZOpt\n");
        std::optional<std::string> title;
        EXPECT_EQ(GetUITitleFromPPD(ppd.get(), "QZOpt", title), 0);
        // Decoding the title again from the declared charset would break it: read as Latin-1, the
        // bytes C3 A9 become two characters instead of one.
        EXPECT_EQ(title, "Caf\xc3\xa9") << charset;
    }
}

} // namespace
