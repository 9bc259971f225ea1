// Conversion to the printer character set, name validation and the prepared names.
#include "encoding.h"
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how UTF-8 text becomes printer bytes or re-encoded UTF-8, which texts a validation scale
// accepts, and how owner and title end up in the names sent with a job. The early suites call the
// converters and validators directly on small FixedText buffers. The later ones build an argument
// vector, run the preparation step and compare global names such as StdJBAUserName and
// PTStdDocumentName. Those globals outlive a test, so tests assign or prepare them before reading
// the result. Tables of named cases drive most suites, with a lambda turning the case name into
// the test name.
const std::string kA = "\xe3\x81\x82";          // U+3042, Shift_JIS 82 a0
const std::string kKa = "\xe3\x81\x8b";         // U+304B, may combine with a following mark
const std::string kHalfA = "\xef\xbd\xb1";      // U+FF71, half-width katakana b1
const std::string kSemiVoiced = "\xe3\x82\x9a"; // U+309A, only a combining mark
const std::string kGrin = "\xf0\x9f\x98\x80";   // U+1F600, outside the BMP
const std::string kTicketPrefix = "com.tamsolin.qd.jt.printsettings.pdf.jp.";

// Returns s written n times, or an empty string when n is zero or less. The count is in copies,
// not bytes: repeat(kA, 20) is 60 bytes of UTF-8.
std::string repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// One input with the result expected from each converter. GoogleTest finds PrintTo through the
// argument type and prints the short name in a failure, not the raw bytes.
struct ConversionCase {
    const char *name;
    std::string input;
    std::string printer; // bytes in the printer character set
    std::string utf8;    // bytes re-encoded in UTF-8
    friend void PrintTo(const ConversionCase &c, std::ostream *os) { *os << c.name; }
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

// The returned count has to equal the length of the stored text in both conversions. The 64-byte
// buffers are larger than any result in the table, so no cut takes part here.
TEST_P(Conversion, EncodesEachUnitOnItsOwn) {
    const auto &c = GetParam();
    qz::FixedText<64> printer;
    qz::FixedText<64> utf8;
    EXPECT_EQ(ConvertUTF8ToEncoding(c.input, printer), c.printer.size());
    EXPECT_EQ(printer.view(), c.printer);
    EXPECT_EQ(ConvertUTF8ToEncodingForUTF8(c.input, utf8), c.utf8.size());
    EXPECT_EQ(utf8.view(), c.utf8);
}

// The two expected columns differ where the printer set lacks a character: the lone mark U+309A is
// dropped for the printer but kept in UTF-8, while U+1F600 is lost in both because its two halves
// are encoded separately. The literal after "\x82\xa9" is split because a hex escape takes in
// every hex digit that follows, so a directly attached "a" would become part of the number. Case
// names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, Conversion,
    testing::Values(ConversionCase{"Empty", "", "", ""},
                    ConversionCase{"Ascii", "abc", "abc", "abc"},
                    ConversionCase{"TildeBackslash", "~\\", "~\\", "~\\"},
                    ConversionCase{"Hiragana", kA, "\x82\xa0", kA},
                    ConversionCase{"HalfWidthKatakana", kHalfA, "\xb1", kHalfA},
                    // A character held back for a combining mark still comes out, in order.
                    ConversionCase{"HeldBackForAMark", kKa, "\x82\xa9", kKa},
                    ConversionCase{"HeldBackThenAscii", kKa + "a",
                                   "\x82\xa9"
                                   "a",
                                   kKa + "a"},
                    // A mark that has no character of its own vanishes.
                    ConversionCase{"LoneSemiVoicedMark", "a" + kSemiVoiced + "b", "ab",
                                   "a" + kSemiVoiced + "b"},
                    // Surrogate halves cannot be encoded one by one.
                    ConversionCase{"SurrogatePair", "a" + kGrin + "b", "ab", "ab"}),
    [](const auto &info) { return std::string(info.param.name); });

struct InvalidCase {
    const char *name;
    std::string bytes;
    friend void PrintTo(const InvalidCase &c, std::ostream *os) { *os << c.name; }
};

class InvalidUTF8 : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidUTF8, GivesEmptyTextAndMessage) {
    // Both buffers start with old text, so the emptiness checks below prove that a failed
    // conversion clears its target and does not just leave it alone.
    qz::FixedText<64> printer("old");
    qz::FixedText<64> utf8("old");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ConvertUTF8ToEncoding(GetParam().bytes, printer), 0u);
    EXPECT_EQ(ConvertUTF8ToEncodingForUTF8(GetParam().bytes, utf8), 0u);
    // The message is expected twice because each of the two conversions reports the bad input
    // itself.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CFStringCreateWithCString fail\nCFStringCreateWithCString fail\n");
    EXPECT_TRUE(printer.empty());
    EXPECT_TRUE(utf8.empty());
}

// A valid start does not rescue a text: "ab" before the overlong form and "x" before the cut
// sequence are discarded with the rest.
INSTANTIATE_TEST_SUITE_P(Bytes, InvalidUTF8,
                         testing::Values(InvalidCase{"LoneFF", "\xff"},
                                         InvalidCase{"Overlong", "ab\xc0\xaf"},
                                         InvalidCase{"SurrogateHalf", "\xed\xa0\x80"},
                                         InvalidCase{"CutSequence", "x\xe3\x81"},
                                         InvalidCase{"AboveUnicode", "\xf4\x90\x80\x80"},
                                         InvalidCase{"LoneContinuation", "\x80"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Capacity includes the terminator, and the cut falls on a byte, not on a character. Two kA make 4
// printer bytes; FixedText<4> keeps 3, ending in a lone lead byte 0x82. In UTF-8 they make 6
// bytes; FixedText<5> keeps 4, ending in a lone 0xe3. The result is the number of bytes kept, not
// the full length wanted.
TEST(Conversion, CutsAtCapacityLikeStrlcat) {
    qz::FixedText<4> printer;
    EXPECT_EQ(ConvertUTF8ToEncoding(kA + kA, printer), 3u);
    EXPECT_EQ(printer.view(), "\x82\xa0\x82");
    qz::FixedText<5> utf8;
    EXPECT_EQ(ConvertUTF8ToEncodingForUTF8(kA + kA, utf8), 4u);
    EXPECT_EQ(utf8.view(), kA + "\xe3");
}

// The inputs are far larger than the target: 40000 kA would need 80000 printer bytes, and the
// second text has 100000. Both stop at 254, which leaves one byte for the terminator.
TEST(Conversion, LongTextIsCutNotOverrun) {
    qz::FixedText<255> printer;
    EXPECT_EQ(ConvertUTF8ToEncoding(repeat(kA, 40000), printer), 254u);
    qz::FixedText<255> utf8;
    EXPECT_EQ(ConvertUTF8ToEncodingForUTF8(repeat("x", 100000), utf8), 254u);
}

// The text is already in the encoding its scale expects; no conversion runs before validation.
// valid is the exact return value, 1 for accepted and 0 for refused.
struct ScaleCase {
    const char *name;
    std::string text;
    const ValidateDataScale *scale;
    int valid;
    friend void PrintTo(const ScaleCase &c, std::ostream *os) { *os << c.name; }
};

class Validation : public testing::TestWithParam<ScaleCase> {};

TEST_P(Validation, FollowsTheScale) {
    EXPECT_EQ(ValidateDada(GetParam().text, *GetParam().scale), GetParam().valid)
        << testing::PrintToString(GetParam().text);
}

// The same bytes can pass one scale and fail another: 0x82 0xa0 is refused for Product02 but
// accepted by the general and Product03 scales, while 0x81 0x60 passes for Product02 too. Changing
// a range in one scale therefore needs its own case here.
INSTANTIATE_TEST_SUITE_P(
    Scales, Validation,
    testing::Values(
        ScaleCase{"EmptyDocument", "", &docuNameValidateDataScale, 1},
        ScaleCase{"AsciiDocument", "Report 7", &docuNameValidateDataScale, 1},
        ScaleCase{"HalfWidthKana", "\xb1\xb2", &docuNameValidateDataScale, 1},
        ScaleCase{"DoubleByteDocument", "\x82\xa0", &docuNameValidateDataScale, 1},
        ScaleCase{"DoubleByteRefusedForProduct02", "\x82\xa0",
                  &docuNameValidateDataScaleForProduct02, 0},
        ScaleCase{"DoubleByteForProduct03", "\x82\xa0", &docuNameValidateDataScaleForProduct03, 1},
        ScaleCase{"WaveDashForProduct02", "\x81\x60", &docuNameValidateDataScaleForProduct02, 1},
        ScaleCase{"DeleteRefused", "a\x7f", &docuNameValidateDataScale, 0},
        ScaleCase{"TabRefused", "a\tb", &docuNameValidateDataScale, 0},
        // A lead byte of 0x81 with the terminator after it is no word.
        ScaleCase{"LeadByteBeforeTheEnd", "a\x81", &docuNameValidateDataScale, 0},
        // 0x82 0x00 lies in a word range, so a final 0x82 passes.
        ScaleCase{"FinalLeadByteOfAWordRange", "a\x82", &docuNameValidateDataScale, 1},
        // With the UTF-8 scales every non-empty text passes.
        ScaleCase{"ControlByteWithUTF8Scale", "\x01", &userNameValidateDataScaleForUTF8, 1},
        ScaleCase{"DeleteWithProduct03UTF8Scale", "\xe3\x81\x82\x7f",
                  &docuNameValidateDataScaleForProduct03UTF8, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// A space is the byte 0x20 or the pair 0x81 0x40, in any mixture, and an empty text counts as all
// spaces. A lone 0x81, another second byte such as 0x41, or a tab makes the answer 0.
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
    const char *name;
    std::string owner;
    std::string expected;
    friend void PrintTo(const OwnerCase &c, std::ostream *os) { *os << c.name; }
};

class OwnerName : public testing::TestWithParam<OwnerCase> {};

// InvalidateStdUserName works in place: the global holds the raw owner before the call and the
// prepared one after it. Both are UTF-8, so kA stays three bytes long.
TEST_P(OwnerName, PreparedForPrinterThatIsNotUTF8) {
    StdJBAUserName.assign(GetParam().owner);
    InvalidateStdUserName();
    EXPECT_EQ(StdJBAUserName.view(), GetParam().expected);
}

// The limit of 63 counts UTF-16 units, not bytes. Forty kGrin are 80 units; 63 units hold 31 whole
// pairs and one half, the half is left out, and 31 characters of 62 units remain.
INSTANTIATE_TEST_SUITE_P(
    Owners, OwnerName,
    testing::Values(OwnerCase{"Empty", "", "UnknownUser"},
                    OwnerCase{"OnlySpaces", "   ", "UnknownUser"},
                    OwnerCase{"InvalidUTF8", "\xff\xfe", "UnknownUser"},
                    OwnerCase{"Ascii", "taro", "taro"}, OwnerCase{"DoubleByte", kA + kA, kA + kA},
                    OwnerCase{"SixtyThreeBytes", repeat("a", 63), repeat("a", 63)},
                    OwnerCase{"CutToSixtyThree", repeat("a", 70), repeat("a", 63)},
                    // 63 units end inside a surrogate pair: the half is not written.
                    OwnerCase{"SurrogatePairNotHalved", repeat(kGrin, 40), repeat(kGrin, 31)}),
    [](const auto &info) { return std::string(info.param.name); });

// Runs the name preparation of a job with the given title and option string.
class JobNames : public testing::Test {
  protected:
    // Builds the argument vector in the CUPS order, with the owner at index 2, the title at 3 and
    // the options at 5, closed by a null pointer. The strings are stored before their data() is
    // taken, because an assignment may move the buffer and leave an older pointer dangling.
    void prepare(const std::string &owner, const std::string &title, const std::string &options,
                 bool utf8Printer) {
        owner_ = owner;
        title_ = title;
        options_ = options;
        argv_ = {program_.data(), job_.data(),     owner_.data(), title_.data(),
                 copies_.data(),  options_.data(), nullptr};
        PrepareJobNames(argv_.data(), utf8Printer);
    }
    // Gives the single option that selects a product type, in the form key=number. Cases with type
    // 0 pass an empty option string instead, so the key is absent, not zero.
    static std::string productType(int type) {
        return kTicketPrefix + "PrintTypeProductTypeTicketKey=" + std::to_string(type);
    }

    // These strings own the text that argv_ points into. After one of them is reassigned, argv_
    // has to be filled again before use.
    std::string program_ = "QZACMMCFilter", job_ = "1", owner_, title_, copies_ = "1", options_;
    std::vector<char *> argv_;
};

struct DocumentCase {
    const char *name;
    std::string title;
    int productType; // 0: no product type key
    // std and pt are expected in printer bytes, ptUTF8 in UTF-8. A field called std does not hide
    // the namespace, since a name before :: is looked up only among namespaces and types.
    std::string std, pt, ptUTF8;
    friend void PrintTo(const DocumentCase &c, std::ostream *os) { *os << c.name; }
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from JobNames.
class DocumentNames : public JobNames, public testing::WithParamInterface<DocumentCase> {};

TEST_P(DocumentNames, CutAndValidatedForPrinterThatIsNotUTF8) {
    const auto &c = GetParam();
    prepare("taro", c.title, c.productType != 0 ? productType(c.productType) : "", false);
    EXPECT_EQ(StdDocumentName.view(), c.std);
    EXPECT_EQ(PTStdDocumentName.view(), c.pt);
    EXPECT_EQ(PTStdDocumentNameForUTF8.view(), c.ptUTF8);
}

const std::string kSjisA = "\x82\xa0";

// The limit follows the product type: 12 for type 2, 32 for types 1 and 7, 64 for type 3, and no
// cut of 40 characters without a type. It counts printer bytes: twenty kA are 40 bytes, so 16
// characters fit in 32. With a leading "a", 15 of them reach 31 and the next would reach 33, so it
// is left out. The UTF-8 name is cut after the same character. Without a type both PT names must
// be empty, even when an earlier case filled them.
INSTANTIATE_TEST_SUITE_P(
    Titles, DocumentNames,
    testing::Values(
        DocumentCase{"Type2CutTo12", repeat("x", 40), 2, repeat("x", 12), repeat("x", 12),
                     repeat("x", 12)},
        DocumentCase{"NoProductTypeKeptWhole", repeat("x", 40), 0, repeat("x", 40), "", ""},
        DocumentCase{"Type7CutTo32", repeat("x", 40), 7, repeat("x", 32), repeat("x", 32),
                     repeat("x", 32)},
        DocumentCase{"Type3CutTo64", repeat("x", 70), 3, repeat("x", 64), repeat("x", 64),
                     repeat("x", 64)},
        DocumentCase{"NewlineRefused", "a\nb", 2, "", "", ""},
        DocumentCase{"CarriageReturnRefused", "a\rb", 0, "", "", ""},
        DocumentCase{"HiraganaType2", kA, 2, kSjisA, "", kA},
        DocumentCase{"HiraganaType3", kA, 3, kSjisA, kSjisA, kA},
        DocumentCase{"TildeBackslash", "~\\", 1, "~\\", "~\\", "~\\"},
        // The title itself keeps the character the printer name drops.
        DocumentCase{"EmojiDroppedForThePrinter", "a" + kGrin + "b", 1, "ab", "ab",
                     "a" + kGrin + "b"},
        // Double-byte characters count 2 towards the limit of 32.
        DocumentCase{"DoubleByteCountsTwo", repeat(kA, 20), 1, repeat(kSjisA, 16),
                     repeat(kSjisA, 16), repeat(kA, 16)},
        // One byte more than the limit: cut before the character that crosses it.
        DocumentCase{"CutBeforeTheCrossingCharacter", "a" + repeat(kA, 20), 1,
                     "a" + repeat(kSjisA, 15), "a" + repeat(kSjisA, 15), "a" + repeat(kA, 15)},
        // Invalid UTF-8: the device names stay empty, the UTF-8 name gets the raw title.
        DocumentCase{"InvalidUTF8Type1", "\xff", 1, "", "", "\xff"},
        DocumentCase{"InvalidUTF8NoProductType", "\xff", 0, "", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The whole error output is compared, so the message may appear only once for one bad title.
TEST_F(JobNames, TitleOfInvalidUTF8WritesTheMessage) {
    testing::internal::CaptureStderr();
    prepare("taro", "bad\xff", "", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CFStringCreateWithCString fail\n");
}

// With a UTF-8 printer an empty or undecodable owner stays empty; the "UnknownUser" of the other
// path is not put in.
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

    // The two owner names have different limits. StdUserName keeps 255 characters of three bytes,
    // 765 in all. StdJBAUserName keeps 84, which is 252 bytes, and ends on a whole character.
    prepare(repeat(kA, 300), "t", "", true);
    EXPECT_EQ(StdUserName.size(), 765u);
    EXPECT_EQ(StdJBAUserName.view(), repeat(kA, 84));
}

// Without a UTF-8 printer only StdJBAUserName is filled, cut to 63, and StdUserName is left empty.
TEST_F(JobNames, NotUTF8PrinterOwner) {
    prepare(repeat("b", 300), "t", "", false);
    EXPECT_EQ(StdJBAUserName.view(), repeat("b", 63));
    EXPECT_EQ(StdUserName.view(), "");
}

struct UTF8DocumentCase {
    const char *name;
    std::string title;
    int productType;
    std::string pt, ptUTF8;
    friend void PrintTo(const UTF8DocumentCase &c, std::ostream *os) { *os << c.name; }
};

class UTF8DocumentNames : public JobNames, public testing::WithParamInterface<UTF8DocumentCase> {};

TEST_P(UTF8DocumentNames, CountedInUnits) {
    const auto &c = GetParam();
    prepare("taro", c.title, c.productType != 0 ? productType(c.productType) : "", true);
    EXPECT_EQ(PTStdDocumentName.view(), c.pt);
    EXPECT_EQ(PTStdDocumentNameForUTF8.view(), c.ptUTF8);
}

// Without a product type PTStdDocumentName still receives the whole title here, unlike with a
// printer that is not UTF-8, and only the UTF-8 name stays empty. That title is still validated,
// so a delete byte empties it.
INSTANTIATE_TEST_SUITE_P(
    Titles, UTF8DocumentNames,
    testing::Values(
        UTF8DocumentCase{"Type2CutTo12", repeat("x", 40), 2, repeat("x", 12), repeat("x", 12)},
        UTF8DocumentCase{"Type1CutTo32", repeat("x", 40), 1, repeat("x", 32), repeat("x", 32)},
        // No product type: the whole title, checked with the general scale.
        UTF8DocumentCase{"NoProductTypeWholeTitle", repeat("x", 40), 0, repeat("x", 40), ""},
        UTF8DocumentCase{"DeleteRefused", "a\x7f", 0, "", ""},
        // The re-encoded title drops what the title itself keeps.
        UTF8DocumentCase{"EmojiDroppedWhenReencoded", "a" + kGrin, 1, "a", "a" + kGrin}),
    [](const auto &info) { return std::string(info.param.name); });

// label becomes the test name, while name is the document name given to the function under test.
struct UnitLimitCase {
    const char *label;
    std::string name;
    int productType;
    std::string expected;
    friend void PrintTo(const UnitLimitCase &c, std::ostream *os) { *os << c.name; }
};

class PrintTypeDocumentName : public JobNames, public testing::WithParamInterface<UnitLimitCase> {};

TEST_P(PrintTypeDocumentName, LimitedAndValidated) {
    const auto &c = GetParam();
    title_ = "t";
    options_ = c.productType != 0 ? productType(c.productType) : "";
    argv_ = {program_.data(), job_.data(),     owner_.data(), title_.data(),
             copies_.data(),  options_.data(), nullptr};
    // The name is set directly and prepare() is not used, because prepare() would derive it from
    // the title. The arguments serve here to carry the product type option.
    PTStdDocumentName.assign(c.name);
    InvalidatePrintTypeDocumentNameForProductType(argv_.data());
    EXPECT_EQ(PTStdDocumentName.view(), c.expected);
}

// The limits 64, 32 and 12 count units, so a kA counts 1 here and not 2: seventy of them are cut
// to 64 for type 3, which is 192 bytes. A delete byte survives with type 3 but empties the name
// when no type is given.
INSTANTIATE_TEST_SUITE_P(
    Names, PrintTypeDocumentName,
    testing::Values(UnitLimitCase{"Type3CutTo64Units", repeat(kA, 70), 3, repeat(kA, 64)},
                    UnitLimitCase{"Type5CutTo32Units", repeat(kA, 70), 5, repeat(kA, 32)},
                    UnitLimitCase{"Type2CutTo12Units", repeat(kA, 20), 2, repeat(kA, 12)},
                    UnitLimitCase{"Type3KeepsDelete", "a\x7f", 3, "a\x7f"},
                    UnitLimitCase{"NoProductTypeRefusesDelete", "a\x7f", 0, ""},
                    UnitLimitCase{"NoProductTypeKeptWhole", repeat("x", 40), 0, repeat("x", 40)}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
