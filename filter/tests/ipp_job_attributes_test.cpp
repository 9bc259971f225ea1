// The IPP job attributes for secure and accounted printing: which of them the filter takes,
// how they are checked and cut, and that a job with the panes' keys keeps the panes' values.
#include "ipp_job_attributes.h"
#include "options.h"
#include "stream_capture.h"
#include "ticket_readers.h"

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Used by the tests at the end that go through the whole gathering, where a key with this prefix
// stands for a value set in the panes. The table cases need no such key, as they state the panes'
// part with two flags.
const std::string kPrefix = "com.tamsolin.qd.jt.printsettings.pdf.jp.";
// Four bytes in UTF-8 but two units in UTF-16, so a cut that counts either way can fall inside it;
// the user ID cases expect it whole or not at all.
const std::string kGrin = "\xf0\x9f\x98\x80"; // outside the BMP
// Two bytes for one character, so a limit of 32 bytes holds 16 of them.
const std::string kYen = "\xc2\xa5";

// Appends the text as a whole, so a character of several bytes stays intact, which
// std::string(count, char) cannot do. A count of zero gives an empty string.
std::string repeat(const std::string &text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// One name=value option of a CUPS option string, every special character escaped.
std::string option(const std::string &name, const std::string &value) {
    std::string out = name + "=";
    for (const char c : value) {
        // The casts matter where plain char is signed: a UTF-8 byte would be negative, would pass
        // as below 0x80 and would be an invalid argument for isalnum. Bytes from 0x80 up go
        // through unescaped, while "Custom.4321" becomes "Custom\.4321" and a tab or a space
        // cannot end the value early.
        if (static_cast<unsigned char>(c) < 0x80 && !std::isalnum(static_cast<unsigned char>(c)))
            out += '\\';
        out += c;
    }
    // The closing space lets options be joined with a plain +, as in kPin + kAccount.
    return out + " ";
}

// What the record must hold afterwards. Left at its defaults it describes a record no value was
// written to, so a refused row with {} also demands that the refusal changed nothing.
struct Expected {
    int32_t printType = -1;
    std::string password;
    std::string userName;
    int32_t manageType = -1;
    int32_t userIdSource = -1;
    int32_t userInput = -1;
    std::string userId;
    std::string accountId;
};

// One row of either table. The rows are filled by position, so a new field belongs at the end with
// a default, or the existing rows shift their values into the wrong fields.
struct Case {
    std::string name;
    std::string options;
    IppJobResult result = IppJobResult::Applied;
    Expected expected;
    // This flag and the next go straight into the context. Each tells the code under test that the
    // panes already own that group of fields, so the job's own values for the group are neither
    // checked nor taken.
    bool printTypeFromPanes = false;
    bool accountingFromPanes = false;
    bool utf8Printer = false;
    // Becomes the owner of a secure job; the same default stands in secure(), and the two must
    // stay equal.
    std::string jobUser = "taro";
    // Lowest number of passcode digits for the row. The upper bound of 12 is the same for each row
    // and so has no field.
    int minimum = 4;
    // GoogleTest finds this through the argument's type and prints the row's name instead of a
    // dump of its bytes.
    friend void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
};

// A secure job sets the type, the passcode and the owner together. The accounting fields stay at
// -1 and empty, so a row built with this also fails if a passcode touches them.
Expected secure(std::string passcode, std::string user = "taro") {
    Expected e;
    e.printType = 2;
    e.password = std::move(passcode);
    e.userName = std::move(user);
    return e;
}

// The three integers are the same whether the job names a user, an account or both. An ID the job
// did not give stays empty, as in accounted("", "acc7"), and the print type group stays unset.
Expected accounted(std::string userId, std::string accountId) {
    Expected e;
    e.manageType = 2;
    e.userIdSource = 2;
    // Zero is a written value here; a field nobody set would still be -1.
    e.userInput = 0;
    e.userId = std::move(userId);
    e.accountId = std::move(accountId);
    return e;
}

// Shared by the rows and by the tests of the whole gathering. Four digits are just enough for the
// usual minimum of 4, so this passcode is accepted unless a row adds something to refuse.
const std::string kPin = option("job-password", "4321");
const std::string kAccount = option("job-account-id", "acc7");
const std::string kUser = option("job-accounting-user-id", "bob");

std::vector<Case> cases() {
    // Starts from the secure job and adds the accounting group, for the row in which one job asks
    // for both.
    Expected both = secure("4321");
    both.manageType = 2;
    both.userIdSource = 2;
    both.userInput = 0;
    both.userId = "bob";
    both.accountId = "acc7";
    // Accepted values are cut, bad ones refused. 62 letters and kGrin make 64 UTF-16 units, one
    // above 63, so the character goes whole and 62 letters stay; 32 yen signs are 64 bytes, of
    // which 16 signs fit in 32. The full-width digits take nine bytes, so a byte count alone would
    // let them pass. A passcode of "1" is accepted when the panes own the print type, because it
    // is not looked at. A refused account ID must also keep a good passcode out of the record, so
    // the checks have to come before the first write.
    return {
        {"NothingAsked", "", IppJobResult::Applied, {}},
        {"PasscodeMakesASecureJobOwnedByTheJobUser", kPin, IppJobResult::Applied, secure("4321")},
        {"EncryptionNone", kPin + option("job-password-encryption", "none"), IppJobResult::Applied,
         secure("4321")},
        {"TwelveDigits", option("job-password", "123456789012"), IppJobResult::Applied,
         secure("123456789012")},
        {"ModelMinimumOfOne", option("job-password", "7"), IppJobResult::Applied, secure("7"),
         false, false, false, "taro", 1},
        {"ShorterThanTheModelMinimum",
         option("job-password", "123"),
         IppJobResult::PasscodeRefused,
         {}},
        {"ThirteenDigits",
         option("job-password", "1234567890123"),
         IppJobResult::PasscodeRefused,
         {}},
        {"EmptyPasscode", option("job-password", ""), IppJobResult::PasscodeRefused, {}},
        {"Letter", option("job-password", "12a4"), IppJobResult::PasscodeRefused, {}},
        {"FullWidthDigits",
         option("job-password", "\xef\xbc\x91\xef\xbc\x92\xef\xbc\x93"),
         IppJobResult::PasscodeRefused,
         {}},
        {"HashedPasscode",
         kPin + option("job-password-encryption", "md5"),
         IppJobResult::PasscodeEncrypted,
         {}},
        {"PanesPrintTypeWins", option("job-password", "1"), IppJobResult::Applied, {}, true},
        {"AccountAndUser", kAccount + kUser, IppJobResult::Applied, accounted("bob", "acc7")},
        {"AccountOnlyKeepsTheJobUserAsOwner", kAccount, IppJobResult::Applied,
         accounted("", "acc7")},
        {"UserOnly", kUser, IppJobResult::Applied, accounted("bob", "")},
        {"EmptyValuesAskNothing",
         option("job-account-id", "") + option("job-accounting-user-id", ""),
         IppJobResult::Applied,
         {}},
        {"UserIdCutAt63", option("job-accounting-user-id", std::string(70, 'u')),
         IppJobResult::Applied, accounted(std::string(63, 'u'), "")},
        {"UserIdCutBeforeAPairItWouldSplit",
         option("job-accounting-user-id", std::string(62, 'u') + kGrin), IppJobResult::Applied,
         accounted(std::string(62, 'u'), "")},
        {"UserIdOutsideTheBMPOnAUTF8Printer", option("job-accounting-user-id", "a" + kGrin),
         IppJobResult::Applied, accounted("a", ""), false, false, true},
        {"AccountIdCutAt32", option("job-account-id", std::string(40, 'a')), IppJobResult::Applied,
         accounted("", std::string(32, 'a'))},
        {"AccountIdCutAtAWholeYenSign", option("job-account-id", repeat(kYen, 32)),
         IppJobResult::Applied, accounted("", repeat(kYen, 16))},
        {"AccountIdWithKanji",
         option("job-account-id", "\xe6\xbc\xa2"),
         IppJobResult::AccountIdRefused,
         {}},
        {"UserIdWithAControlCharacter",
         option("job-accounting-user-id", "bo\tb"),
         IppJobResult::AccountingUserIdRefused,
         {}},
        {"UserIdNotUTF8",
         option("job-accounting-user-id", "b\xff"),
         IppJobResult::AccountingUserIdRefused,
         {}},
        {"PanesAccountingWins",
         option("job-account-id", "\xe6\xbc\xa2"),
         IppJobResult::Applied,
         {},
         false,
         true},
        {"BothGroups", kPin + kAccount + kUser, IppJobResult::Applied, both},
        {"RefusedAccountTakesNoPasscodeEither",
         kPin + option("job-account-id", "\xe6\xbc\xa2"),
         IppJobResult::AccountIdRefused,
         {}},
        {"JobUserCutAt32", kPin, IppJobResult::Applied, secure("4321", std::string(32, 'j')), false,
         false, false, std::string(40, 'j')},
        {"JobUserWithAControlCharacter", kPin, IppJobResult::Applied, secure("4321", "UnknownUser"),
         false, false, false, "a\x01"},
        {"JobUserOutsideTheBMPOnAUTF8Printer", kPin, IppJobResult::Applied, secure("4321", "ab"),
         false, false, true, "a" + kGrin + "b"},
    };
}

// The PPD options that stand in for the attributes: both value forms, "None", the same checks,
// the panes' keys first, and the attribute over the option when a job carries both.
std::vector<Case> optionCases() {
    // The same record as for the attributes: where a value came from must not show in the result.
    Expected both = secure("4321");
    both.manageType = 2;
    both.userIdSource = 2;
    both.userInput = 0;
    both.userId = "bob";
    both.accountId = "acc7";
    // "Custom." is taken off before the check, so "Custom.4321" gives 4321 and "Custom.None1" is
    // the bad passcode None1, while a bare "None" asks nothing. "Custom." with nothing after it
    // also asks nothing, unlike an empty job-password, which is refused. The choice between
    // attribute and option is made for each value: an account ID from one and a user ID from the
    // other end up in the same record. Only the source chosen is checked, so a bad option under a
    // good attribute does no harm, but a bad attribute is not rescued by a good option.
    return {
        {"CustomPasscode", option("QZJobPassword", "Custom.4321"), IppJobResult::Applied,
         secure("4321")},
        {"BarePasscode", option("QZJobPassword", "4321"), IppJobResult::Applied, secure("4321")},
        {"NoneAsksNothing",
         option("QZJobPassword", "None") + option("QZJobAccountId", "None") +
             option("QZJobAccountingUserId", "None"),
         IppJobResult::Applied,
         {}},
        {"EmptyCustomAsksNothing", option("QZJobPassword", "Custom."), IppJobResult::Applied, {}},
        {"CustomNoneIsAPasscodeWithLetters",
         option("QZJobPassword", "Custom.None1"),
         IppJobResult::OptionPasscodeRefused,
         {}},
        {"OptionPasscodeWithALetter",
         option("QZJobPassword", "Custom.12a4"),
         IppJobResult::OptionPasscodeRefused,
         {}},
        {"OptionPasscodeTooShort",
         option("QZJobPassword", "Custom.123"),
         IppJobResult::OptionPasscodeRefused,
         {}},
        {"OptionPasscodeTooLong",
         option("QZJobPassword", "1234567890123"),
         IppJobResult::OptionPasscodeRefused,
         {}},
        {"OptionsForAccountAndUser",
         option("QZJobAccountId", "Custom.acc7") + option("QZJobAccountingUserId", "bob"),
         IppJobResult::Applied, accounted("bob", "acc7")},
        {"OptionAccountIdWithKanji",
         option("QZJobAccountId", "Custom.\xe6\xbc\xa2"),
         IppJobResult::OptionAccountIdRefused,
         {}},
        {"OptionUserIdWithAControlCharacter",
         option("QZJobAccountingUserId", "Custom.bo\tb"),
         IppJobResult::OptionAccountingUserIdRefused,
         {}},
        {"OptionUserIdCutAt63", option("QZJobAccountingUserId", "Custom." + std::string(70, 'u')),
         IppJobResult::Applied, accounted(std::string(63, 'u'), "")},
        {"AllThreeOptions",
         option("QZJobPassword", "Custom.4321") + option("QZJobAccountId", "Custom.acc7") +
             option("QZJobAccountingUserId", "Custom.bob"),
         IppJobResult::Applied, both},
        {"PanesPrintTypeWinsOverTheOption",
         option("QZJobPassword", "Custom.1"),
         IppJobResult::Applied,
         {},
         true},
        {"PanesAccountingWinsOverTheOption",
         option("QZJobAccountId", "Custom.\xe6\xbc\xa2"),
         IppJobResult::Applied,
         {},
         false,
         true},
        // Both present: the attribute is what the client sent for this job.
        {"AttributeWinsOverADifferentPasscode", option("QZJobPassword", "Custom.9999") + kPin,
         IppJobResult::Applied, secure("4321")},
        {"AttributeWinsOverTheSamePasscode", option("QZJobPassword", "4321") + kPin,
         IppJobResult::Applied, secure("4321")},
        {"BadOptionUnderAGoodAttributeIsNotRead", option("QZJobPassword", "Custom.12a4") + kPin,
         IppJobResult::Applied, secure("4321")},
        {"BadAttributeOverAGoodOptionIsRefused",
         option("QZJobPassword", "Custom.4321") + option("job-password", "12a4"),
         IppJobResult::PasscodeRefused,
         {}},
        {"AttributesWinOverAccountOptions",
         option("QZJobAccountId", "Custom.other") + option("QZJobAccountingUserId", "eve") +
             kAccount + kUser,
         IppJobResult::Applied, accounted("bob", "acc7")},
        {"AttributeAccountAndOptionUser", kAccount + option("QZJobAccountingUserId", "Custom.bob"),
         IppJobResult::Applied, accounted("bob", "acc7")},
        {"AttributePasscodeAndOptionAccount",
         kPin + option("QZJobAccountId", "Custom.acc7") +
             option("QZJobAccountingUserId", "Custom.bob"),
         IppJobResult::Applied, both},
        {"OptionPasscodeHasNoEncryptionToRefuse",
         option("QZJobPassword", "Custom.4321") + option("job-password-encryption", "md5"),
         IppJobResult::Applied, secure("4321")},
    };
}

// Both tables run through this one suite, so a row for a PPD option meets the same comparisons as
// a row for an attribute.
class IppJobAttributes : public testing::TestWithParam<Case> {};

TEST_P(IppJobAttributes, TakesChecksAndCuts) {
    const Case &c = GetParam();
    cups_option_t *list = nullptr;
    // Parsing takes the escapes off again, so the code under test sees the values as the rows
    // wrote them. The list is allocated by libcups and has to be given back with the same count.
    const int count = cupsParseOptions(c.options.c_str(), 0, &list);
    PrintOptionsRecord record;
    // Sets the state of a job without any ticket key, which the defaults of Expected describe. A
    // row that applies nothing passes only if this state survives the call.
    qztest::MarkKeysAbsent(record);
    IppJobContext context;
    context.jobUser = c.jobUser;
    context.passcodeMinimum = c.minimum;
    context.utf8Printer = c.utf8Printer;
    context.printTypeFromPanes = c.printTypeFromPanes;
    context.accountingFromPanes = c.accountingFromPanes;

    // EXPECT rather than ASSERT: a wrong result must still reach the freeing of the list and the
    // comparison of the record.
    EXPECT_EQ(ApplyIppJobAttributes(count, list, context, record), c.result);
    // The list goes before the record is read, so the texts compared below have to be the record's
    // own copies.
    cupsFreeOptions(count, list);

    // All the fields are compared for each row, including those of the group the row does not
    // mention, so a stray write shows up.
    const Expected &e = c.expected;
    EXPECT_EQ(record.PrintTypeOption.printType, e.printType);
    EXPECT_EQ(record.PrintTypeOption.password.view(), e.password);
    EXPECT_EQ(record.PrintTypeOption.userName.view(), e.userName);
    EXPECT_EQ(record.JBAOption.manageType, e.manageType);
    EXPECT_EQ(record.JBAOption.userIdSource, e.userIdSource);
    EXPECT_EQ(record.JBAOption.userInput, e.userInput);
    EXPECT_EQ(record.JBAOption.userId.view(), e.userId);
    EXPECT_EQ(record.JBAOption.accountId.view(), e.accountId);
}

// The row names become test names, so they must be unique within a table and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Cases, IppJobAttributes, testing::ValuesIn(cases()),
                         [](const auto &info) { return info.param.name; });
// A second prefix for the same suite keeps the names of the two tables apart.
INSTANTIATE_TEST_SUITE_P(PPDOptions, IppJobAttributes, testing::ValuesIn(optionCases()),
                         [](const auto &info) { return info.param.name; });

// The model's passcode minimum, from PPDs made for each case.
struct MinimumCase {
    std::string name;
    // PPD text placed after the header line; empty for a model that declares nothing.
    std::string lines;
    int minimum;
    friend void PrintTo(const MinimumCase &c, std::ostream *os) { *os << c.name; }
};

// Declares an option whose single choice is also its default, so the result does not depend on
// which of the two is read. "6Digits" has to come out as 6.
std::string passcodeOption(const std::string &keyword, const std::string &choice) {
    return "*OpenUI *" + keyword + "/Passcode: PickOne\n*Default" + keyword + ": " + choice +
           "\n*" + keyword + " " + choice + "/Choice: \"\"\n*CloseUI: *" + keyword + "\n";
}

class PasscodeMinimum : public testing::TestWithParam<MinimumCase> {};

TEST_P(PasscodeMinimum, ComesFromTheModelsDeclaration) {
    // libcups refuses a file that does not begin with this line, so it is added here for all rows.
    const std::string text = "*PPD-Adobe: \"4.3\"\n" + GetParam().lines;
    // mkstemp replaces the six X's in place, which is why the path is a string of its own that can
    // be written to.
    std::string path = (std::filesystem::temp_directory_path() / "qzppd-XXXXXX").string();
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    ppd_file_t *ppd = ppdOpenFile(path.c_str());
    // Removed as soon as libcups has read it, ahead of the assertion, so a PPD that does not open
    // leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_NE(ppd, nullptr);
    // EXPECT, so that the PPD is closed even when the number is wrong.
    EXPECT_EQ(SecurePasscodeMinimum(ppd), GetParam().minimum);
    ppdClose(ppd);
}

// The device model decides which keyword counts, and the other one is ignored, leaving 1. For the
// model with its own keyword, a plain attribute goes before the option: "at least 8" gives 8
// although the option says 5, so the number is also found behind words. No declaration and
// "0Digits" both give 1, so the minimum never falls to zero in these cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasscodeMinimum,
    testing::ValuesIn(std::vector<MinimumCase>{
        {"Undeclared", "", 1},
        {"SixDigits", passcodeOption("QZMinDigitPasscode", "6Digits"), 6},
        {"ZeroCountsAsOne", passcodeOption("QZMinDigitPasscode", "0Digits"), 1},
        {"VermollOption",
         "*QZDeviceModel: \"Vermoll\"\n" + passcodeOption("QZPTPasswdLimit", "5Digits"), 5},
        {"VermollAttributeOverridesItsOption",
         "*QZDeviceModel: \"Vermoll\"\n*QZPTPasswdLimit: \"at least 8\"\n" +
             passcodeOption("QZPTPasswdLimit", "5Digits"),
         8},
        {"VermollIgnoresTheOtherKeyword",
         "*QZDeviceModel: \"Vermoll\"\n" + passcodeOption("QZMinDigitPasscode", "6Digits"), 1},
        {"OtherModelsIgnoreTheVermollKeyword",
         "*QZDeviceModel: \"C30\"\n" + passcodeOption("QZPTPasswdLimit", "6Digits"), 1},
    }),
    [](const auto &info) { return info.param.name; });

// The whole gathering on the sample PPD (passcode minimum 4), with the panes' real keys.
class IppJobOptions : public testing::Test {
  protected:
    // The gathering finds the queue's PPD through this variable, as a CUPS filter does, so it has
    // to be set before gather is called.
    void SetUp() override {
        setenv("PPD",
               (std::string(QZ_SOURCE_DIR) + "/resources/tests/ppd/qz-office-c30.ppd").c_str(), 1);
    }
    void TearDown() override { unsetenv("PPD"); }

    // Calls the gathering with the arguments of a CUPS filter: program, job, user, title, copies,
    // options and a closing null. Returns 1 for a job that may print and 0 for a refused one.
    int gather(const std::string &options) {
        // Kept in a member because argv points into it and needs characters that can be written
        // to.
        options_ = options;
        std::vector<char *> argv = {program_.data(), job_.data(),     owner_.data(), title_.data(),
                                    copies_.data(),  options_.data(), nullptr};
        // The record is shared by the tests, so it is emptied first; otherwise values of an
        // earlier job could pass for results of this one.
        printoptions = PrintOptionsRecord{};
        return GetPrintOptions(argv.data(), printoptions);
    }

    // The owner is also the user name expected on a secure job.
    std::string program_ = "QZACMMCFilter", job_ = "7", owner_ = "taro", title_ = "doc",
                copies_ = "1", options_;
};

TEST_F(IppJobOptions, PanesKeysKeepThePanesValues) {
    // The panes ask for 1 in both groups and the attributes would give 2, so the numbers tell who
    // won. ASSERT, because the fields mean little after a failed gathering.
    ASSERT_EQ(gather(option(kPrefix + "PrintTypeTicketKey", "1") +
                     option(kPrefix + "JBAManageTypeListTicketKey", "1") + kPin + kAccount + kUser),
              1);
    EXPECT_EQ(printoptions.PrintTypeOption.printType, 1);
    // The group is kept or taken as a whole: the job's passcode must not slip in beside the panes'
    // print type.
    EXPECT_TRUE(printoptions.PrintTypeOption.password.empty());
    EXPECT_EQ(printoptions.JBAOption.manageType, 1);
    EXPECT_TRUE(printoptions.JBAOption.accountId.empty());
    EXPECT_TRUE(printoptions.JBAOption.userId.empty());
}

TEST_F(IppJobOptions, AnyKeyOfAGroupCountsAsThePanes) {
    // Neither key sets the type fields themselves; they only belong to the same groups. That is
    // enough to shut out the attributes, so both types stay at -1.
    ASSERT_EQ(gather(option(kPrefix + "DocumentNameTicketKey", "x") +
                     option(kPrefix + "JBAMacHostNameStringTicket", "mac") + kPin + kAccount),
              1);
    EXPECT_EQ(printoptions.PrintTypeOption.printType, -1);
    EXPECT_EQ(printoptions.JBAOption.manageType, -1);
}

TEST_F(IppJobOptions, WithoutPanesKeysTheIppValuesApply) {
    // The same three attributes as in the test with the panes' keys, so the missing keys alone
    // make the difference.
    ASSERT_EQ(gather(kPin + kAccount + kUser), 1);
    EXPECT_EQ(printoptions.PrintTypeOption.printType, 2);
    EXPECT_EQ(printoptions.PrintTypeOption.password.view(), "4321");
    EXPECT_EQ(printoptions.PrintTypeOption.userName.view(), "taro");
    EXPECT_EQ(printoptions.JBAOption.manageType, 2);
    EXPECT_EQ(printoptions.JBAOption.userId.view(), "bob");
    EXPECT_EQ(printoptions.JBAOption.accountId.view(), "acc7");
}

TEST_F(IppJobOptions, RefusalFailsWithTheRuleAndNoValue) {
    // Has to start before the gathering, which writes the message itself.
    testing::internal::CaptureStderr();
    // Three digits against the sample PPD's minimum of 4, the number that appears in the message.
    EXPECT_EQ(gather(option("job-password", "987")), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "ERROR: The secure print passcode (job-password) must be 4 to 12 digits; the "
                   "job was not printed.\n");
    // The refused passcode must not reach the log.
    EXPECT_EQ(err.find("987"), std::string::npos);
}

TEST(IppJobRefusalMessage, NamesTheAttributeNeverAValue) {
    for (const IppJobResult result :
         {IppJobResult::PasscodeRefused, IppJobResult::PasscodeEncrypted,
          IppJobResult::AccountingUserIdRefused, IppJobResult::AccountIdRefused}) {
        // The 6 is the model's minimum, which the message for a refused passcode has to quote.
        const std::string message = IppJobRefusalMessage(result, 6);
        // Searching backwards from position 0 can match only at the start, so this checks a
        // prefix. CUPS takes the message's level from it.
        EXPECT_EQ(message.rfind("ERROR: ", 0), 0u) << message;
        EXPECT_TRUE(message.ends_with(" the job was not printed.\n")) << message;
        EXPECT_NE(message.find("(job-"), std::string::npos) << message;
    }
    EXPECT_NE(IppJobRefusalMessage(IppJobResult::PasscodeRefused, 6).find("6 to 12 digits"),
              std::string::npos);
    // An applied job has nothing to report, so its text is empty rather than a general phrase.
    EXPECT_TRUE(IppJobRefusalMessage(IppJobResult::Applied, 6).empty());
}

TEST(IppJobRefusalMessage, NamesThePPDOptionTheValueCameFrom) {
    // Pairs each refusal of an option's value with the name its message must show in brackets.
    const struct {
        IppJobResult result;
        const char *name;
    } table[] = {{IppJobResult::OptionPasscodeRefused, "(QZJobPassword)"},
                 {IppJobResult::OptionAccountIdRefused, "(QZJobAccountId)"},
                 {IppJobResult::OptionAccountingUserIdRefused, "(QZJobAccountingUserId)"}};
    for (const auto &row : table) {
        const std::string message = IppJobRefusalMessage(row.result, 4);
        EXPECT_EQ(message.rfind("ERROR: ", 0), 0u) << message;
        EXPECT_NE(message.find(row.name), std::string::npos) << message;
        // The message must not blame the attribute when the value came from the PPD option, or the
        // user would look in the wrong place.
        EXPECT_EQ(message.find("(job-"), std::string::npos) << message;
        EXPECT_TRUE(message.ends_with(" the job was not printed.\n")) << message;
    }
    // The minimum is quoted for the option as well, not only for the attribute.
    EXPECT_NE(IppJobRefusalMessage(IppJobResult::OptionPasscodeRefused, 6).find("6 to 12 digits"),
              std::string::npos);
}

} // namespace
