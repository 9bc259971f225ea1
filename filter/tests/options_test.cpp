// Gathering of the job options record from the PPD and the job's option string.
#include "options.h"
#include "ticket_readers.h"

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Rows with this prefix are ticket keys; the rows without it use the plain names of PPD and CUPS
// options.
const std::string kPrefix = "com.tamsolin.qd.jt.printsettings.pdf.jp.";
const std::string kGrin = "\xf0\x9f\x98\x80"; // outside the BMP: the UTF-8 reader drops it
// Has to stay above the two paths built from it, since these constants are initialised in the
// order they are written.
const std::string kPPDDir = std::string(QZ_SOURCE_DIR) + "/resources/tests/ppd/";
// The PPD most tests run with. Its encoding is "SJIS", so the names are read with the plain text
// reader.
const std::string kShiftJISPPD = kPPDDir + "qz-office-c30.ppd";
// The counterpart with the encoding "UTF-8", which switches the name fields to the other reader.
const std::string kUTF8PPD = kPPDDir + "qz-office-c30u.ppd";

using TextField = std::function<qz::TextBuffer &(PrintOptionsRecord &)>;
using IntField = std::function<int32_t &(PrintOptionsRecord &)>;

enum class Reader { Text, Name }; // Name: UTF-8 text reader on UTF-8 printers

// Ties an option to the field it must fill, so that one loop can check all text fields for a rule.
// A new text field needs a row here to be covered by those loops.
struct TextRow {
    std::string option;
    // A function rather than a pointer, because the fields lie in different groups of the record.
    TextField field;
    // Size of the buffer with its closing zero: 33 means that at most 32 bytes are stored.
    std::size_t capacity;
    Reader reader;
};

// The return type is written out because a lambda would otherwise return a copy of the buffer. The
// same holds for the other field macros.
#define PT(f) [](PrintOptionsRecord &r) -> qz::TextBuffer & { return r.PrintTypeOption.f; }
#define JBA(f) [](PrintOptionsRecord &r) -> qz::TextBuffer & { return r.JBAOption.f; }
#define FEAT(f) [](PrintOptionsRecord &r) -> qz::TextBuffer & { return r.FeaturesOption.f; }

// Built once and returned by reference, so a row keeps its index for the whole run; the tests
// number their values by that index.
const std::vector<TextRow> &textRows() {
    static const std::vector<TextRow> rows = {
        {kPrefix + "PrintTypeUserNameTicketKey", PT(userName), 73, Reader::Name},
        {kPrefix + "PrintTypePasswordTicketKey", PT(password), 2048, Reader::Text},
        {kPrefix + "DocumentNameTicketKey", PT(documentName), 193, Reader::Name},
        {kPrefix + "DelayPrintTicketKey", PT(delayPrintTime), 1024, Reader::Text},
        {kPrefix + "JBAMacHostNameStringTicket", JBA(hostName), 33, Reader::Text},
        {kPrefix + "JBAUserIDTextEditTicket", JBA(userId), 253, Reader::Name},
        {kPrefix + "JBADomainNameTextEditTicket", JBA(domainName), 65, Reader::Text},
        {kPrefix + "JBAAccountIDTextEditTicket", JBA(accountId), 33, Reader::Text},
        {kPrefix + "JBAStorageIDTextEditTicket", JBA(storageId), 73, Reader::Name},
        {kPrefix + "JBAInputStorageIDTextEditTicket", JBA(inputStorageId), 73, Reader::Name},
        {kPrefix + "JBAInputUserIDTextEditTicket", JBA(inputUserId), 253, Reader::Name},
        {kPrefix + "JBAInputAccountIDTextEditTicket", JBA(inputAccountId), 33, Reader::Text},
        {kPrefix + "JBAInputDomainNameTextEditTicket", JBA(inputDomainName), 65, Reader::Text},
        {kPrefix + "JBALoginTextEditTicket", JBA(loginName), 64, Reader::Text},
        {kPrefix + "JBAAdminDomainNameTextEditTicket", JBA(adminDomainName), 65, Reader::Text},
        {kPrefix + "JBAAdminAccountIDTextEditTicket", JBA(adminAccountId), 33, Reader::Text},
        {kPrefix + "JBAAdminStorageIDTextEditTicket", JBA(adminStorageId), 73, Reader::Name},
        {"Collate", FEAT(collate), 64, Reader::Text},
        {"media", FEAT(media), 64, Reader::Text},
        {"InputSlot", FEAT(inputSlot), 64, Reader::Text},
        {"MediaType", FEAT(mediaType), 64, Reader::Text},
        {"QZColorMode", FEAT(colorMode), 64, Reader::Text},
        {"QZOutputMode", FEAT(outputMode), 64, Reader::Text},
        {"QZStaple", FEAT(staple), 64, Reader::Text},
        {"QZPunch", FEAT(punch), 64, Reader::Text},
        {"QZNumPunchHoles", FEAT(numPunchHoles), 64, Reader::Text},
        {"Jog", FEAT(jog), 64, Reader::Text},
        {"QZIntCoverSheet", FEAT(frontCover), 64, Reader::Text},
        {"QZIntBackCoverSheet", FEAT(backCover), 64, Reader::Text},
        {"QZSignature", FEAT(signature), 64, Reader::Text},
        {"QZSigVol", FEAT(signatureVolume), 64, Reader::Text},
        {kPrefix + "BookletMarginSwitchTicket", FEAT(bookletMarginSwitch), 64, Reader::Text},
        {kPrefix + "BookletMarginMMShiftTicket", FEAT(bookletMarginShift), 64, Reader::Text},
    };
    return rows;
}

// Kept apart from the text rows because a plain value is not stored for these keys as it stands.
// PrintTypePasswordTicketKey is not among them: it is read as ordinary text.
const std::vector<std::pair<std::string, TextField>> &passwordRows() {
    static const std::vector<std::pair<std::string, TextField>> rows = {
        {kPrefix + "JBAUserPasswordTextEditTicket", JBA(userPassword)},
        {kPrefix + "JBAStoragePasswordTextEditTicket", JBA(storagePassword)},
        {kPrefix + "JBAInputStoragePasswordTextEditTicket", JBA(inputStoragePassword)},
        {kPrefix + "JBAInputUserPasswordTextEditTicket", JBA(inputUserPassword)},
        {kPrefix + "JBAAdminUserPasswordTextEditTicket", JBA(adminUserPassword)},
        {kPrefix + "JBAAdminStoragePasswordTextEditTicket", JBA(adminStoragePassword)},
    };
    return rows;
}

// An absent integer is -1, not empty, so these fields need a table and checks of their own.
const std::vector<std::pair<std::string, IntField>> &integerRows() {
// Takes the group as well as the field, since the rows span three groups. It is undefined again
// after the table.
#define INT(g, f) [](PrintOptionsRecord &r) -> int32_t & { return r.g.f; }
    static const std::vector<std::pair<std::string, IntField>> rows = {
        {kPrefix + "PrintTypeTicketKey", INT(PrintTypeOption, printType)},
        {kPrefix + "DocumentNameTypeTicketKey", INT(PrintTypeOption, documentNameType)},
        {kPrefix + "JBAManageTypeListTicketKey", INT(JBAOption, manageType)},
        {kPrefix + "JBAUserIDListCtrlTicket", INT(JBAOption, userIdSource)},
        {kPrefix + "JBAUserInputRadioBtnTicket", INT(JBAOption, userInput)},
        {kPrefix + "JBAInputStrgRadioBtnTicketKey", INT(JBAOption, inputStorage)},
        {"com.apple.print.PrintSettings.PMDuplexing..n.", INT(FeaturesOption, duplexing)},
    };
#undef INT
    return rows;
}

// One name=value option of a CUPS option string, every special character escaped.
std::string option(const std::string &name, const std::string &value) {
    std::string out = name + "=";
    for (const char c : value) {
        // Without the casts a UTF-8 byte could be negative where char is signed, and isalnum would
        // get an invalid argument. The value a,b\c'd goes out as a\,b\\c\'d, so the comma, the
        // backslash and the quote reach the reader as part of the value.
        if (static_cast<unsigned char>(c) < 0x80 && !std::isalnum(static_cast<unsigned char>(c)))
            out += '\\';
        out += c;
    }
    // The space ends the option, so the loops can append one after the other.
    return out + " ";
}

// Base of the fixtures below that gather options. Each test gets the Shift_JIS PPD unless it sets
// the variable again before calling gather.
class PrintOptions : public testing::Test {
  protected:
    void SetUp() override { setenv("PPD", kShiftJISPPD.c_str(), 1); }
    // Leaves no PPD behind for a test that expects none.
    void TearDown() override { unsetenv("PPD"); }

    // Gathers the options of a job with the given option string.
    PrintOptionsRecord &gather(const std::string &options, const std::string &title = "doc") {
        // Members hold the strings because argv points into them and needs writable characters.
        options_ = options;
        title_ = title;
        // The order of a CUPS filter's arguments, closed by a null pointer. No file name follows
        // the options.
        std::vector<char *> argv = {program_.data(), job_.data(),     owner_.data(), title_.data(),
                                    copies_.data(),  options_.data(), nullptr};
        // The record is shared, so the values of the last job are dropped first. The reference
        // returned is to this same record: a second call changes what an earlier reference shows.
        printoptions = PrintOptionsRecord{};
        // Success is demanded for each job gathered here, so unreadable passwords, odd numbers and
        // a missing PPD must not make the gathering fail.
        EXPECT_EQ(GetPrintOptions(argv.data(), printoptions), 1);
        return printoptions;
    }

    std::string program_ = "QZACMMCFilter", job_ = "7", owner_ = "taro", title_, copies_ = "1",
                options_;
};

TEST_F(PrintOptions, WithoutTicketKeysFieldsAreEmptyAndIntegersMinusOne) {
    // No options at all, so whatever is in the record comes from the PPD or from a default.
    PrintOptionsRecord &r = gather("");
    for (const auto &row : textRows())
        EXPECT_TRUE(row.field(r).empty()) << row.option;
    for (const auto &[name, field] : passwordRows())
        EXPECT_TRUE(field(r).empty()) << name;
    for (const auto &[name, field] : integerRows())
        EXPECT_EQ(field(r), -1) << name;
    // The one text that is not empty without an option: one page per sheet is stored as "1". That
    // is why numberUp has no row in the table.
    EXPECT_EQ(r.FeaturesOption.numberUp.view(), "1");
    EXPECT_EQ(r.PPDOption.languageEncoding.view(), "SJIS");
    EXPECT_EQ(r.PPDOption.emitPageSizeDefault.view(), "True");
}

TEST_F(PrintOptions, EveryRowLandsInItsField) {
    // All options go into one job, each with a value of its own: "v0", "v1" and so on for texts,
    // 100 upward for integers. Two swapped fields would therefore show, which a common value would
    // hide.
    std::string options;
    for (std::size_t i = 0; i < textRows().size(); ++i)
        options += option(textRows()[i].option, "v" + std::to_string(i));
    for (std::size_t i = 0; i < integerRows().size(); ++i)
        options += option(integerRows()[i].first, std::to_string(100 + i));
    PrintOptionsRecord &r = gather(options);
    for (std::size_t i = 0; i < textRows().size(); ++i)
        EXPECT_EQ(textRows()[i].field(r).view(), "v" + std::to_string(i)) << textRows()[i].option;
    for (std::size_t i = 0; i < integerRows().size(); ++i)
        EXPECT_EQ(integerRows()[i].second(r), static_cast<int32_t>(100 + i))
            << integerRows()[i].first;
}

TEST_F(PrintOptions, LongValuesAreCutAtTheFieldOrTheReaderLimit) {
    // 100 KiB, far above the largest field, so the limit and not the value decides the length.
    const std::string huge(100 * 1024, 'a');
    std::string options;
    for (const auto &row : textRows())
        options += option(row.option, huge);
    options += option("number-up", huge);
    // The title is just as long, so an oversized title must not break the gathering either.
    PrintOptionsRecord &r = gather(options, huge);
    // Two limits apply and the smaller wins: a field of 33 keeps 32 bytes, while the field of 2048
    // stops at the reader's 1023.
    for (const auto &row : textRows())
        EXPECT_EQ(row.field(r).size(), std::min<std::size_t>(row.capacity - 1, 1023)) << row.option;
    // The added "N" counts toward the field: one letter and 62 characters make 63, which leaves
    // room for the closing zero in 64.
    EXPECT_EQ(r.FeaturesOption.numberUp.view(), "N" + std::string(62, 'a'));
}

TEST_F(PrintOptions, UTF8PrinterReadsNamesWithTheUTF8Reader) {
    // The same values on both printers, so a difference can come only from the encoding in the
    // PPD.
    for (const std::string &ppd : {kShiftJISPPD, kUTF8PPD}) {
        // Replaces the path from SetUp; the variable is read anew for each job.
        setenv("PPD", ppd.c_str(), 1);
        std::string options;
        for (const auto &row : textRows())
            options += option(row.option, "a" + kGrin + "b");
        PrintOptionsRecord &r = gather(options);
        const bool utf8 = ppd == kUTF8PPD;
        // Makes sure the PPD really is of the kind the loop takes it for before the rows are
        // judged by it.
        EXPECT_EQ(r.PPDOption.languageEncoding == "UTF-8", utf8);
        for (const auto &row : textRows()) {
            // Both conditions are needed. On the UTF-8 printer a name loses the character and
            // becomes "ab", but an ordinary text keeps it; on the other printer all rows keep it.
            const bool reencoded = utf8 && row.reader == Reader::Name;
            EXPECT_EQ(row.field(r).view(), reencoded ? "ab" : "a" + kGrin + "b")
                << row.option << " on " << ppd;
        }
    }
}

TEST_F(PrintOptions, PasswordThatCannotBeOpenedLeavesFieldEmpty) {
    std::string options;
    // The space and the exclamation mark are not in the base64 alphabet, so decoding cannot
    // succeed.
    for (const auto &[name, field] : passwordRows())
        options += option(name, "not base64!");
    // Keeps messages about the bad values out of the test output. The captured text is dropped, so
    // its wording is not checked here.
    testing::internal::CaptureStderr();
    PrintOptionsRecord &r = gather(options);
    testing::internal::GetCapturedStderr();
    // Empty and not the raw text: a value that could not be opened must not be used as a password.
    for (const auto &[name, field] : passwordRows())
        EXPECT_TRUE(field(r).empty()) << name;
}

// The value is written as the option carries it, before escaping; stored is what the field holds
// after decoding.
struct NumericFormCase {
    const char *name;
    std::string value;
    std::string stored;
    friend void PrintTo(const NumericFormCase &c, std::ostream *os) { *os << c.name; }
};

// Uses the parameter interface alone, since TestWithParam would bring in testing::Test a second
// time beside the base fixture.
class NumericForm : public PrintOptions, public testing::WithParamInterface<NumericFormCase> {};

TEST_P(NumericForm, IsDecoded) {
    PrintOptionsRecord &r =
        gather(option(kPrefix + "PrintTypeUserNameTicketKey", GetParam().value));
    EXPECT_EQ(r.PrintTypeOption.userName.view(), GetParam().stored);
}

// A value that begins with a slash is a list of byte values: "/72/105" is 72 and 105, "Hi".
// Decoding ends at the first number that is zero, empty, negative or above 255 and keeps what came
// before, so "/72/0/105" gives "H" and "/300/65" nothing. Letters after the digits are skipped:
// "/65x/66" is "AB". Three numbers can form one UTF-8 character. A lone slash and a value with its
// slash further in stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Values, NumericForm,
    testing::Values(
        NumericFormCase{"TwoBytes", "/72/105", "Hi"}, NumericFormCase{"ByteOver255", "/300/65", ""},
        NumericFormCase{"LoneSlash", "/", "/"}, NumericFormCase{"StopsAtZero", "/72/0/105", "H"},
        NumericFormCase{"TrailingSlash", "/72/", "H"},
        NumericFormCase{"EmptyNumber", "/72//105", "H"}, NumericFormCase{"Negative", "/-1/65", ""},
        NumericFormCase{"DigitsThenLetter", "/65x/66", "AB"},
        NumericFormCase{"Overflow", "/99999999999999/65", ""},
        NumericFormCase{"MultiByteCharacter", "/227/129/130", "\xe3\x81\x82"},
        NumericFormCase{"PlainWithSpecials", "a,b\\c'd", "a,b\\c'd"},
        NumericFormCase{"PlainWithInnerSlash", "x/72", "x/72"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PrintOptions, NumericFormIsCutAfterDecodingToTheField) {
    std::string value;
    // 40 numbers take 120 characters in the option but only 40 bytes once decoded. The field keeps
    // 32 of them; a cut made before decoding would leave just ten whole numbers.
    for (int i = 0; i < 40; ++i)
        value += "/65";
    PrintOptionsRecord &r = gather(option(kPrefix + "JBAMacHostNameStringTicket", value));
    EXPECT_EQ(r.JBAOption.hostName.view(), std::string(32, 'A'));
}

struct IntegerCase {
    const char *name;
    std::string value;
    int32_t stored;
    friend void PrintTo(const IntegerCase &c, std::ostream *os) { *os << c.name; }
};

// Runs on a single key, PrintTypeTicketKey, as an example of the integer keys.
class IntegerReader : public PrintOptions, public testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerReader, FollowsAtoiRules) {
    PrintOptionsRecord &r = gather(option(kPrefix + "PrintTypeTicketKey", GetParam().value));
    EXPECT_EQ(r.PrintTypeOption.printType, GetParam().stored);
}

// Leading space and a sign are accepted, reading stops at the first letter, and no digits give 0.
// An option with an empty value is therefore 0, while an absent one is -1. Numbers outside the
// range end at its limits instead of wrapping around.
INSTANTIATE_TEST_SUITE_P(Values, IntegerReader,
                         testing::Values(IntegerCase{"Digits", "2", 2},
                                         IntegerCase{"DigitsThenLetters", "12abc", 12},
                                         IntegerCase{"Letters", "abc", 0},
                                         IntegerCase{"Empty", "", 0},
                                         IntegerCase{"SpaceAndSign", " -7", -7},
                                         IntegerCase{"AboveMaximum", "99999999999", INT32_MAX},
                                         IntegerCase{"BelowMinimum", "-99999999999", INT32_MIN}),
                         [](const auto &info) { return std::string(info.param.name); });

// Takes a whole option string and not one value, because the result can depend on three options
// together.
struct NumberUpCase {
    const char *name;
    std::string options;
    std::string numberUp;
    friend void PrintTo(const NumberUpCase &c, std::ostream *os) { *os << c.name; }
};

class NumberUp : public PrintOptions, public testing::WithParamInterface<NumberUpCase> {};

TEST_P(NumberUp, FromOptionOrLayout) {
    EXPECT_EQ(gather(GetParam().options).FeaturesOption.numberUp.view(), GetParam().numberUp);
}

// Rows and columns of the layout arrive as two separate keys, and a count comes out only when both
// are there.
const std::string kRows = "com.apple.print.PrintSettings.PMLayoutRows..n.";
const std::string kColumns = "com.apple.print.PrintSettings.PMLayoutColumns..n.";

// The count is rows times columns with an "N" in front: 2 by 2 is "N4" and 4 by 4 is "N16". One
// page stays "1" without the letter, as does a layout with rows only. An explicit number-up goes
// first: 2 beside a layout of 4 by 4 gives "N2".
INSTANTIATE_TEST_SUITE_P(
    Layouts, NumberUp,
    testing::Values(
        NumberUpCase{"Nothing", "", "1"},
        NumberUpCase{"NumberUpOption", option("number-up", "6"), "N6"},
        NumberUpCase{"TwoByTwo", option(kRows, "2") + option(kColumns, "2"), "N4"},
        NumberUpCase{"FourByFour", option(kRows, "4") + option(kColumns, "4"), "N16"},
        NumberUpCase{"OneByOne", option(kRows, "1") + option(kColumns, "1"), "1"},
        NumberUpCase{"RowsOnly", option(kRows, "2"), "1"},
        // No two-digit count: one up.
        NumberUpCase{"TwoDigitCounts", option(kRows, "10") + option(kColumns, "10"), "1"},
        NumberUpCase{"FiveDigitCounts", option(kRows, "99999") + option(kColumns, "99999"), "1"},
        NumberUpCase{"OptionBeforeLayout",
                     option("number-up", "2") + option(kRows, "4") + option(kColumns, "4"), "N2"}),
    [](const auto &info) { return std::string(info.param.name); });

// The expected texts are empty for each file that cannot be read as a PPD.
struct PPDCase {
    const char *name;
    std::string ppd; // empty: PPD unset
    std::string languageEncoding;
    std::string emitPageSizeDefault;
    friend void PrintTo(const PPDCase &c, std::ostream *os) { *os << c.name; }
};

class PPDValues : public PrintOptions, public testing::WithParamInterface<PPDCase> {};

TEST_P(PPDValues, ReadFromTheQueuePPD) {
    // An unset variable is a case of its own, different from a path that leads nowhere.
    if (GetParam().ppd.empty())
        unsetenv("PPD");
    else
        setenv("PPD", GetParam().ppd.c_str(), 1);
    // The user name serves as a probe: whether it keeps the character shows which reader the
    // encoding selected.
    PrintOptionsRecord &r = gather(option(kPrefix + "PrintTypeUserNameTicketKey", "a" + kGrin));
    EXPECT_EQ(r.PPDOption.languageEncoding.view(), GetParam().languageEncoding);
    EXPECT_EQ(r.PPDOption.emitPageSizeDefault.view(), GetParam().emitPageSizeDefault);
    // Without the attribute the printer counts as not UTF-8.
    EXPECT_EQ(r.PrintTypeOption.userName.view(),
              GetParam().languageEncoding == "UTF-8" ? "a" : "a" + kGrin);
}

// A missing file, a folder and a text that is no PPD behave like no PPD at all: both values are
// empty and the job is still gathered.
INSTANTIATE_TEST_SUITE_P(
    Files, PPDValues,
    testing::Values(PPDCase{"ShiftJIS", kShiftJISPPD, "SJIS", "True"},
                    PPDCase{"UTF8", kUTF8PPD, "UTF-8", "True"}, PPDCase{"Unset", "", "", ""},
                    PPDCase{"Missing", "/nonexistent/qz.ppd", "", ""},
                    PPDCase{"Folder", kPPDDir, "", ""},
                    PPDCase{"NotAPPD", std::string(QZ_SOURCE_DIR) + "/README.md", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Writes the Shift_JIS sample PPD with `edit` applied into a temporary file.
class EditedPPD : public PrintOptions {
  protected:
    // Has to be called before gather, as it points the PPD variable to the edited copy. The sample
    // itself is only read.
    void write(const std::function<std::string(std::string)> &edit) {
        std::ifstream in(kShiftJISPPD);
        std::stringstream text;
        text << in.rdbuf();
        // The process number keeps test programs that run at the same time from sharing a file.
        path_ =
            fs::temp_directory_path() / ("qz-options-test-" + std::to_string(getpid()) + ".ppd");
        // The stream is a temporary, so the file is complete and closed at the end of this
        // statement, before anything opens it.
        std::ofstream(path_) << edit(text.str());
        setenv("PPD", path_.c_str(), 1);
    }
    // Removes the copy and then lets the base fixture clear the variable that pointed to it.
    void TearDown() override {
        fs::remove(path_);
        PrintOptions::TearDown();
    }
    static std::string replace(std::string text, const std::string &from, const std::string &to) {
        const auto at = text.find(from);
        // Reports a sample that no longer contains the text. Otherwise the test might go on with a
        // PPD that was never edited.
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    }
    fs::path path_;
};

TEST_F(EditedPPD, LanguageEncodingIsTheFirstAttributeWithThePrefix) {
    // Puts a longer keyword with the same beginning ahead of the real attribute. The expected
    // "UTF-8" shows that the search compares the beginning of the name and stops at the first hit.
    write([](std::string text) {
        return replace(text, "*QZPrinterLanguageEncoding: \"SJIS\"",
                       "*QZPrinterLanguageEncodingBefore: \"UTF-8\"\n"
                       "*QZPrinterLanguageEncoding: \"SJIS\"");
    });
    EXPECT_EQ(gather("").PPDOption.languageEncoding.view(), "UTF-8");
}

TEST_F(EditedPPD, MissingAttributeAndOptionLeaveFieldsEmpty) {
    // Takes the attribute out with its line end, then renames the option wherever it occurs. 14 is
    // the length of "QZEmitPageSize"; the new name does not contain the old one, so the search
    // moves on and the loop ends.
    write([](std::string text) {
        text = replace(text, "*QZPrinterLanguageEncoding: \"SJIS\"\n", "");
        // Renamed option: the filter's option is no longer there.
        for (auto at = text.find("QZEmitPageSize"); at != std::string::npos;
             at = text.find("QZEmitPageSize", at))
            text.replace(at, 14, "QZEmitPaperSize");
        return text;
    });
    // A PPD without these two entries is still a usable one: the job is gathered and only the two
    // fields are empty.
    PrintOptionsRecord &r = gather("");
    EXPECT_EQ(r.PPDOption.languageEncoding.view(), "");
    EXPECT_EQ(r.PPDOption.emitPageSizeDefault.view(), "");
}

} // namespace

namespace {

// Opens the files directly with libcups and not through the filter's gathering, so the PPD
// variable plays no part.
class SamplePPD : public testing::TestWithParam<std::string> {};

// The sample PPDs open with libcups and declare every option the filter reads.
TEST_P(SamplePPD, DeclaresTheFilterAndItsOptions) {
    ppd_file_t *ppd = ppdOpenFile(GetParam().c_str());
    // ASSERT, because the checks below read through this pointer; the message adds the reason
    // libcups gives.
    ASSERT_NE(ppd, nullptr) << ppdErrorString(ppdLastError(nullptr));
    // Exactly one filter is required, and it must be known to exist before the next line reads the
    // first entry.
    ASSERT_EQ(ppd->num_filters, 1);
    EXPECT_STREQ(ppd->filters[0], "application/pdf 0 QZACMMCFilter");
    EXPECT_STREQ(ppd->manufacturer, "QZ");
    for (const char *name : {"QZColorMode",      "QZOutputMode",
                             "QZStaple",         "QZPunch",
                             "QZNumPunchHoles",  "Jog",
                             "QZIntCoverSheet",  "QZIntBackCoverSheet",
                             "QZSignature",      "QZSigVol",
                             "InputSlot",        "MediaType",
                             "PageSize",         "PageRegion",
                             "Collate",          "QZEmitPageSizeCommand",
                             "QZTurnPage",       "QZPDFRasterizedMode",
                             "QZMSILeadingEdge", "Duplex"})
        EXPECT_NE(ppdFindOption(ppd, name), nullptr) << name;
    // A size has to be there twice: as a choice of the PageSize option and as an entry in the list
    // of page sizes.
    for (const char *size : {"A4", "A3", "Letter"}) {
        EXPECT_NE(ppdFindChoice(ppdFindOption(ppd, "PageSize"), size), nullptr) << size;
        EXPECT_NE(ppdPageSize(ppd, size), nullptr) << size;
    }
    for (const char *mode : {"Color", "Black"})
        EXPECT_NE(ppdFindChoice(ppdFindOption(ppd, "QZColorMode"), mode), nullptr) << mode;
    ppdClose(ppd);
}

INSTANTIATE_TEST_SUITE_P(Files, SamplePPD, testing::Values(kShiftJISPPD, kUTF8PPD),
                         [](const auto &info) {
                             // The parameter is a path, and its slashes and dots are not allowed
                             // in a test name, so a short name is chosen instead.
                             return info.param == kUTF8PPD ? std::string("UTF8")
                                                           : std::string("ShiftJIS");
                         });

} // namespace
