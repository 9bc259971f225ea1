// Conversion to the printer character set, name validation and the prepared names.
#include "encoding.h"
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kA = "\xe3\x81\x82";          // U+3042, Shift_JIS 82 a0
const std::string kKa = "\xe3\x81\x8b";         // U+304B, may combine with a following mark
const std::string kHalfA = "\xef\xbd\xb1";      // U+FF71, half-width katakana b1
const std::string kSemiVoiced = "\xe3\x82\x9a"; // U+309A, only a combining mark
const std::string kGrin = "\xf0\x9f\x98\x80";   // U+1F600, outside the BMP
const std::string kTicketPrefix = "com.tamsolin.qd.jt.printsettings.pdf.jp.";

std::string repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct ConversionCase {
    std::string input;
    std::string printer; // bytes in the printer character set
    std::string utf8;    // bytes re-encoded in UTF-8
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, EncodesEachUnitOnItsOwn) {
    const auto &c = GetParam();
    qz::FixedText<64> printer;
    qz::FixedText<64> utf8;
    EXPECT_EQ(ConvertUTF8ToEncoding(c.input, printer), c.printer.size());
    EXPECT_EQ(printer.view(), c.printer);
    EXPECT_EQ(ConvertUTF8ToEncodingForUTF8(c.input, utf8), c.utf8.size());
    EXPECT_EQ(utf8.view(), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Conversion,
    testing::Values(ConversionCase{"", "", ""}, ConversionCase{"abc", "abc", "abc"},
                    ConversionCase{"~\\", "~\\", "~\\"}, ConversionCase{kA, "\x82\xa0", kA},
                    ConversionCase{kHalfA, "\xb1", kHalfA},
                    // A character held back for a combining mark still comes out, in order.
                    ConversionCase{kKa, "\x82\xa9", kKa},
                    ConversionCase{kKa + "a",
                                   "\x82\xa9"
                                   "a",
                                   kKa + "a"},
                    // A mark that has no character of its own vanishes.
                    ConversionCase{"a" + kSemiVoiced + "b", "ab", "a" + kSemiVoiced + "b"},
                    // Surrogate halves cannot be encoded one by one.
                    ConversionCase{"a" + kGrin + "b", "ab", "ab"}));

class InvalidUTF8 : public testing::TestWithParam<std::string> {};

TEST_P(InvalidUTF8, GivesEmptyTextAndMessage) {
    qz::FixedText<64> printer("old");
    qz::FixedText<64> utf8("old");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ConvertUTF8ToEncoding(GetParam(), printer), 0u);
    EXPECT_EQ(ConvertUTF8ToEncodingForUTF8(GetParam(), utf8), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CFStringCreateWithCString fail\nCFStringCreateWithCString fail\n");
    EXPECT_TRUE(printer.empty());
    EXPECT_TRUE(utf8.empty());
}

INSTANTIATE_TEST_SUITE_P(Bytes, InvalidUTF8,
                         testing::Values("\xff", "ab\xc0\xaf", "\xed\xa0\x80", "x\xe3\x81",
                                         "\xf4\x90\x80\x80", "\x80"));

TEST(Conversion, CutsAtCapacityLikeStrlcat) {
    qz::FixedText<4> printer;
    EXPECT_EQ(ConvertUTF8ToEncoding(kA + kA, printer), 3u);
    EXPECT_EQ(printer.view(), "\x82\xa0\x82");
    qz::FixedText<5> utf8;
    EXPECT_EQ(ConvertUTF8ToEncodingForUTF8(kA + kA, utf8), 4u);
    EXPECT_EQ(utf8.view(), kA + "\xe3");
}

TEST(Conversion, LongTextIsCutNotOverrun) {
    qz::FixedText<255> printer;
    EXPECT_EQ(ConvertUTF8ToEncoding(repeat(kA, 40000), printer), 254u);
    qz::FixedText<255> utf8;
    EXPECT_EQ(ConvertUTF8ToEncodingForUTF8(repeat("x", 100000), utf8), 254u);
}

struct ScaleCase {
    std::string text;
    const ValidateDataScale *scale;
    int valid;
};

class Validation : public testing::TestWithParam<ScaleCase> {};

TEST_P(Validation, FollowsTheScale) {
    EXPECT_EQ(ValidateDada(GetParam().text, *GetParam().scale), GetParam().valid)
        << testing::PrintToString(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, Validation,
    testing::Values(ScaleCase{"", &docuNameValidateDataScale, 1},
                    ScaleCase{"Report 7", &docuNameValidateDataScale, 1},
                    ScaleCase{"\xb1\xb2", &docuNameValidateDataScale, 1},
                    ScaleCase{"\x82\xa0", &docuNameValidateDataScale, 1},
                    ScaleCase{"\x82\xa0", &docuNameValidateDataScaleForProduct02, 0},
                    ScaleCase{"\x82\xa0", &docuNameValidateDataScaleForProduct03, 1},
                    ScaleCase{"\x81\x60", &docuNameValidateDataScaleForProduct02, 1},
                    ScaleCase{"a\x7f", &docuNameValidateDataScale, 0},
                    ScaleCase{"a\tb", &docuNameValidateDataScale, 0},
                    // A lead byte of 0x81 with the terminator after it is no word.
                    ScaleCase{"a\x81", &docuNameValidateDataScale, 0},
                    // 0x82 0x00 lies in a word range, so a final 0x82 passes.
                    ScaleCase{"a\x82", &docuNameValidateDataScale, 1},
                    // With the UTF-8 scales every non-empty text passes.
                    ScaleCase{"\x01", &userNameValidateDataScaleForUTF8, 1},
                    ScaleCase{"\xe3\x81\x82\x7f", &docuNameValidateDataScaleForProduct03UTF8, 1}));

TEST(IsAllSpace, AcceptsOnlySpaces) {
    EXPECT_EQ(IsAllSpace(""), 1);
    EXPECT_EQ(IsAllSpace("   "), 1);
    EXPECT_EQ(IsAllSpace(" \x81\x40 \x81\x40"), 1);
    EXPECT_EQ(IsAllSpace(" a "), 0);
    EXPECT_EQ(IsAllSpace("\x81"), 0);
    EXPECT_EQ(IsAllSpace("\x81\x41"), 0);
    EXPECT_EQ(IsAllSpace("\t"), 0);
}

struct OwnerCase {
    std::string owner;
    std::string expected;
};

class OwnerName : public testing::TestWithParam<OwnerCase> {};

TEST_P(OwnerName, PreparedForPrinterThatIsNotUTF8) {
    StdJBAUserName.assign(GetParam().owner);
    InvalidateStdUserName();
    EXPECT_EQ(StdJBAUserName.view(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, OwnerName,
    testing::Values(OwnerCase{"", "UnknownUser"}, OwnerCase{"   ", "UnknownUser"},
                    OwnerCase{"\xff\xfe", "UnknownUser"}, OwnerCase{"taro", "taro"},
                    OwnerCase{kA + kA, kA + kA}, OwnerCase{repeat("a", 63), repeat("a", 63)},
                    OwnerCase{repeat("a", 70), repeat("a", 63)},
                    // 63 units end inside a surrogate pair: the half is not written.
                    OwnerCase{repeat(kGrin, 40), repeat(kGrin, 31)}));

// Runs the name preparation of a job with the given title and option string.
class JobNames : public testing::Test {
  protected:
    void prepare(const std::string &owner, const std::string &title, const std::string &options,
                 bool utf8Printer) {
        owner_ = owner;
        title_ = title;
        options_ = options;
        argv_ = {program_.data(), job_.data(),     owner_.data(), title_.data(),
                 copies_.data(),  options_.data(), nullptr};
        PrepareJobNames(argv_.data(), utf8Printer);
    }
    static std::string productType(int type) {
        return kTicketPrefix + "PrintTypeProductTypeTicketKey=" + std::to_string(type);
    }

    std::string program_ = "QZACMMCFilter", job_ = "1", owner_, title_, copies_ = "1", options_;
    std::vector<char *> argv_;
};

struct DocumentCase {
    std::string title;
    int productType; // 0: no product type key
    std::string std, pt, ptUTF8;
};

class DocumentNames : public JobNames, public testing::WithParamInterface<DocumentCase> {};

TEST_P(DocumentNames, CutAndValidatedForPrinterThatIsNotUTF8) {
    const auto &c = GetParam();
    prepare("taro", c.title, c.productType != 0 ? productType(c.productType) : "", false);
    EXPECT_EQ(StdDocumentName.view(), c.std);
    EXPECT_EQ(PTStdDocumentName.view(), c.pt);
    EXPECT_EQ(PTStdDocumentNameForUTF8.view(), c.ptUTF8);
}

const std::string kSjisA = "\x82\xa0";

INSTANTIATE_TEST_SUITE_P(
    Titles, DocumentNames,
    testing::Values(
        DocumentCase{repeat("x", 40), 2, repeat("x", 12), repeat("x", 12), repeat("x", 12)},
        DocumentCase{repeat("x", 40), 0, repeat("x", 40), "", ""},
        DocumentCase{repeat("x", 40), 7, repeat("x", 32), repeat("x", 32), repeat("x", 32)},
        DocumentCase{repeat("x", 70), 3, repeat("x", 64), repeat("x", 64), repeat("x", 64)},
        DocumentCase{"a\nb", 2, "", "", ""}, DocumentCase{"a\rb", 0, "", "", ""},
        DocumentCase{kA, 2, kSjisA, "", kA}, DocumentCase{kA, 3, kSjisA, kSjisA, kA},
        DocumentCase{"~\\", 1, "~\\", "~\\", "~\\"},
        // The title itself keeps the character the printer name drops.
        DocumentCase{"a" + kGrin + "b", 1, "ab", "ab", "a" + kGrin + "b"},
        // Double-byte characters count 2 towards the limit of 32.
        DocumentCase{repeat(kA, 20), 1, repeat(kSjisA, 16), repeat(kSjisA, 16), repeat(kA, 16)},
        // One byte more than the limit: cut before the character that crosses it.
        DocumentCase{"a" + repeat(kA, 20), 1, "a" + repeat(kSjisA, 15), "a" + repeat(kSjisA, 15),
                     "a" + repeat(kA, 15)},
        // Invalid UTF-8: the device names stay empty, the UTF-8 name gets the raw title.
        DocumentCase{"\xff", 1, "", "", "\xff"}, DocumentCase{"\xff", 0, "", "", ""}));

TEST_F(JobNames, TitleOfInvalidUTF8WritesTheMessage) {
    testing::internal::CaptureStderr();
    prepare("taro", "bad\xff", "", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CFStringCreateWithCString fail\n");
}

TEST_F(JobNames, UTF8PrinterKeepsOwnerWithoutDefault) {
    prepare("a" + kGrin + "b", "t", "", true);
    EXPECT_EQ(StdUserName.view(), "ab");
    EXPECT_EQ(StdJBAUserName.view(), "ab");

    prepare("", "t", "", true);
    EXPECT_EQ(StdJBAUserName.view(), "");

    testing::internal::CaptureStderr();
    prepare("\xff", "t", "", true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CFStringCreateWithCString fail\n");
    EXPECT_EQ(StdJBAUserName.view(), "");

    prepare(repeat(kA, 300), "t", "", true);
    EXPECT_EQ(StdUserName.size(), 765u);
    EXPECT_EQ(StdJBAUserName.view(), repeat(kA, 84));
}

TEST_F(JobNames, NotUTF8PrinterOwner) {
    prepare(repeat("b", 300), "t", "", false);
    EXPECT_EQ(StdJBAUserName.view(), repeat("b", 63));
    EXPECT_EQ(StdUserName.view(), "");
}

struct UTF8DocumentCase {
    std::string title;
    int productType;
    std::string pt, ptUTF8;
};

class UTF8DocumentNames : public JobNames, public testing::WithParamInterface<UTF8DocumentCase> {};

TEST_P(UTF8DocumentNames, CountedInUnits) {
    const auto &c = GetParam();
    prepare("taro", c.title, c.productType != 0 ? productType(c.productType) : "", true);
    EXPECT_EQ(PTStdDocumentName.view(), c.pt);
    EXPECT_EQ(PTStdDocumentNameForUTF8.view(), c.ptUTF8);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, UTF8DocumentNames,
    testing::Values(UTF8DocumentCase{repeat("x", 40), 2, repeat("x", 12), repeat("x", 12)},
                    UTF8DocumentCase{repeat("x", 40), 1, repeat("x", 32), repeat("x", 32)},
                    // No product type: the whole title, checked with the general scale.
                    UTF8DocumentCase{repeat("x", 40), 0, repeat("x", 40), ""},
                    UTF8DocumentCase{"a\x7f", 0, "", ""},
                    // The re-encoded title drops what the title itself keeps.
                    UTF8DocumentCase{"a" + kGrin, 1, "a", "a" + kGrin}));

struct UnitLimitCase {
    std::string name;
    int productType;
    std::string expected;
};

class PrintTypeDocumentName : public JobNames, public testing::WithParamInterface<UnitLimitCase> {};

TEST_P(PrintTypeDocumentName, LimitedAndValidated) {
    const auto &c = GetParam();
    title_ = "t";
    options_ = c.productType != 0 ? productType(c.productType) : "";
    argv_ = {program_.data(), job_.data(),     owner_.data(), title_.data(),
             copies_.data(),  options_.data(), nullptr};
    PTStdDocumentName.assign(c.name);
    InvalidatePrintTypeDocumentNameForProductType(argv_.data());
    EXPECT_EQ(PTStdDocumentName.view(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, PrintTypeDocumentName,
                         testing::Values(UnitLimitCase{repeat(kA, 70), 3, repeat(kA, 64)},
                                         UnitLimitCase{repeat(kA, 70), 5, repeat(kA, 32)},
                                         UnitLimitCase{repeat(kA, 20), 2, repeat(kA, 12)},
                                         UnitLimitCase{"a\x7f", 3, "a\x7f"},
                                         UnitLimitCase{"a\x7f", 0, ""},
                                         UnitLimitCase{repeat("x", 40), 0, repeat("x", 40)}));

} // namespace
