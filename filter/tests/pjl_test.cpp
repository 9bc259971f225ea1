// The PJL header, job attributes and trailer, written byte for byte.
#include "document_fixture.h"
#include "pjl.h"
#include "pjl_private.h"
#include "stream_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qztest::Lines;
using qztest::ReadFixture;
using qztest::StreamCapture;

// SHA-256 of a few texts, upper-case hex (from sha256sum).
const std::string kDigestEmpty = "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";
// The check attributes send a readable text, a TAB and one of these digests, so the constants are
// compared as part of a whole line.
const std::string kDigestMacbook =
    "26B47209413E5776B8A32B9EF89BB47312A75875BF475D39A78E5AE4DCC095F3";
const std::string kDigestAlice = "2BD806C97F0E00AF1A1FC3328FA763A9269723C8DB8FAC4F93AF71DB186D6E90";
// Belongs to the fixed name that is sent as the owner when only a storage box is given on the
// input sheet.
const std::string kDigestUnknownUser =
    "FB7DE14286EA5E0BF738F1CFDEAEF024B2F4B2888C9CF39C552CEA7FAD40DE14";
const std::string kDigestReport =
    "A6C06336A71F7D255DF7BDDF4942EC1817CBCEE447D1E18AF39F7A88E0B37996";
const std::string kDigestJdoe = "D30A5F57532A603697CCBB51558FA02CCADD74A0C499FCF9D45B33863EE1582F";

// What FakeHostName reports next. It is shared by the tests in this process, so SetUp resets it;
// "<fail>" makes the call fail.
std::string gFakeHost;

// Follows the convention of gethostname: 0 on success, -1 on failure. strncpy writes no
// terminating null when the name has size bytes or more, so the caller must not count on one for a
// long name.
int FakeHostName(char *name, std::size_t size) {
    if (gFakeHost == "<fail>")
        return -1;
    std::strncpy(name, gFakeHost.c_str(), size);
    return 0;
}

// @PJL SET JOBATTR="@XXXX=value": one quoted value, no quote or control byte but the TAB of a
// check text inside it.
bool IsOneAttribute(const std::string &line) {
    const std::string prefix = "@PJL SET JOBATTR=\"@";
    // The shortest line accepted has four letters, '=' and the closing quote after the prefix,
    // hence the 6. The length is tested before the fixed position is read, so a short line cannot
    // cause an access past its end.
    if (!line.starts_with(prefix) || line.size() < prefix.size() + 6 || line.back() != '"' ||
        line[prefix.size() + 4] != '=')
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + 4; ++i)
        if (line[i] < 'A' || line[i] > 'Z')
            return false;
    // Starts behind the '=' and stops before the last character, so the closing quote is not taken
    // for a quote inside the value.
    for (std::size_t i = prefix.size() + 5; i + 1 < line.size(); ++i) {
        // Unsigned, so that bytes of UTF-8 text from 0x80 upwards are not negative and mistaken
        // for control bytes.
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte == '"' || byte == 0x7f || (byte < 0x20 && byte != '\t'))
            return false;
    }
    return true;
}

// Has no newline, since the results are compared with lines that are already split.
std::string Attr(const std::string &name, const std::string &value) {
    return "@PJL SET JOBATTR=\"@" + name + "=" + value + "\"";
}

// Calls the PJL writers directly with a hand-filled options record, without running the option
// reader. The names prepared for the job and the host name source are globals, so they are reset
// before each test.
class PJLTest : public testing::Test, protected qztest::FilterArgs {
  protected:
    // The current source has to be saved before it is replaced; the other way round, TearDown
    // would put the fake back and later tests would keep it.
    void SetUp() override {
        qztest::MarkKeysAbsent(options);
        qztest::ClearPreparedNames();
        savedSource = gHostNameSource;
        gHostNameSource = FakeHostName;
        gFakeHost = "localbox";
    }
    void TearDown() override { gHostNameSource = savedSource; }

    // The job of the worked example: "Quarterly report" by alice from macbook, two copies
    // collated, long-edge duplex, colour, two pages per sheet.
    void UseWorkedExample() {
        title = "Quarterly report";
        copies = "2";
        owner = "alice";
        // These globals are filled by hand because nothing here prepares them. The device name
        // goes out in ACNA, the UTF-8 name in the text of UACN.
        StdJBAUserName = "alice";
        PTStdDocumentName = "Quarterly report";
        PTStdDocumentNameForUTF8 = "Quarterly report";
        options.PrintTypeOption.printType = 1;
        options.JBAOption.hostName = "macbook";
        options.FeaturesOption.collate = "true";
        options.FeaturesOption.duplexing = 2;
        options.FeaturesOption.colorMode = "Color";
        options.FeaturesOption.numberUp = "N2";
    }

    // Gives the complete header, and also expects the success value 1.
    std::string Header() {
        StreamCapture out;
        EXPECT_EQ(OutputXPJLCommand(Argv(), options, out.stream()), 1);
        return out.text();
    }
    std::string Trailer() {
        StreamCapture out;
        OutputXPJLTrailer(Argv(), options, out.stream());
        return out.text();
    }
    // Gives the JOBATTR lines alone, without the lines around them, so tests can address them by
    // position: client name and its check at 0 and 1, owner at 2 and 3, document at 4 and 5 when
    // there is a title.
    std::vector<std::string> Attributes() {
        StreamCapture out;
        PutJACommand(Argv(), options, out.stream());
        return Lines(out.text());
    }
    PrintOptionsRecord options;
    HostNameSource savedSource = nullptr;
};

// Compares the whole text with the stored files, so a changed order, space or line end fails too.
TEST_F(PJLTest, WorkedExampleHeaderAndTrailer) {
    UseWorkedExample();
    EXPECT_EQ(Header(), ReadFixture("worked_example_header.pjl"));
    EXPECT_EQ(Trailer(), ReadFixture("worked_example_trailer.pjl"));
}

// Pins the order of a full set of attributes. With userIdSource 2 the owner is userId, and the
// domain line stands between the document and the password.
TEST_F(PJLTest, AccountingModeTwoFromTheUserIdList) {
    UseWorkedExample();
    JBAOptions &jba = options.JBAOption;
    jba.manageType = 2;
    jba.userInput = 0;
    jba.userIdSource = 2;
    jba.userId = "jdoe";
    jba.userPassword = "UFdE";
    jba.domainName = "CORP";
    jba.accountId = "4711";
    jba.storageId = "alice";
    jba.storagePassword = "U1RS";
    // The passwords are passed on as they are and get no check line, unlike the names and the
    // storage ID.
    const std::vector<std::string> expected = {
        Attr("CNAM", "macbook"),
        Attr("UCNA", "macbook\t" + kDigestMacbook),
        Attr("JOAU", "jdoe"),
        Attr("UJAU", "jdoe\t" + kDigestJdoe),
        Attr("ACNA", "Quarterly report"),
        Attr("UACN", "Quarterly report\t" + kDigestReport),
        Attr("JOAD", "CORP"),
        Attr("JOEP", "UFdE"),
        Attr("DAID", "4711"),
        Attr("ACID", "alice"),
        Attr("UACI", "alice\t" + kDigestAlice),
        Attr("ACEP", "U1RS"),
        Attr("NLPP", "N2"),
    };
    EXPECT_EQ(Attributes(), expected);
}

// With a storage box on the input sheet the job has no user: the owner becomes the fixed unknown
// name, and the box ID and its password take the account fields.
TEST_F(PJLTest, InputSheetStorageOnly) {
    UseWorkedExample();
    JBAOptions &jba = options.JBAOption;
    jba.manageType = 2;
    jba.userInput = 1;
    jba.inputStorage = 1;
    jba.inputStorageId = "jdoe";
    jba.inputStoragePassword = "SU5Q";
    // Set although it must not be used; the last loop makes sure that it is not sent.
    jba.inputDomainName = "CORP";
    const std::vector<std::string> lines = Attributes();
    const std::vector<std::string> tail(lines.begin() + 2, lines.begin() + 4);
    EXPECT_EQ(tail, (std::vector<std::string>{Attr("JOAU", "UnknownUser"),
                                              Attr("UJAU", "UnknownUser\t" + kDigestUnknownUser)}));
    // Password and account ID are sent as empty values here, while an empty domain leaves out its
    // line altogether.
    const std::vector<std::string> account(lines.end() - 6, lines.end());
    EXPECT_EQ(account,
              (std::vector<std::string>{Attr("JOEP", ""), Attr("DAID", ""), Attr("ACID", "jdoe"),
                                        Attr("UACI", "jdoe\t" + kDigestJdoe), Attr("ACEP", "SU5Q"),
                                        Attr("NLPP", "N2")}));
    for (const std::string &line : lines)
        EXPECT_EQ(line.find("@JOAD="), std::string::npos);
}

// An empty title removes both document lines. With a title but an empty device name both remain,
// since the title alone decides.
TEST_F(PJLTest, DocumentAttributesFollowTheTitle) {
    UseWorkedExample();
    title = "";
    for (const std::string &line : Attributes()) {
        EXPECT_EQ(line.find("@ACNA="), std::string::npos);
        EXPECT_EQ(line.find("@UACN="), std::string::npos);
    }

    // Validation emptied the device name: the check text carries the digest of nothing.
    title = "Quarterly report";
    PTStdDocumentName.clear();
    const std::vector<std::string> lines = Attributes();
    // The two lines use different names: UACN still shows the UTF-8 name, but its digest covers
    // the device name sent in ACNA, which is now empty.
    EXPECT_EQ(lines[4], Attr("ACNA", ""));
    EXPECT_EQ(lines[5], Attr("UACN", "Quarterly report\t" + kDigestEmpty));
}

struct HostCase {
    const char *name;
    // What the fake source returns; "<fail>" stands for a failed call.
    std::string system;
    bool utf8Printer;
    std::string expected;
};

void PrintTo(const HostCase &c, std::ostream *os) {
    *os << c.name;
}

class HostNameTest : public PJLTest, public testing::WithParamInterface<HostCase> {};

// Covers the fallback: the stored host name is emptied, so the name has to come from the system
// source.
TEST_P(HostNameTest, ClientNameFromTheSystem) {
    UseWorkedExample();
    options.JBAOption.hostName.clear();
    gFakeHost = GetParam().system;
    if (GetParam().utf8Printer)
        options.PPDOption.languageEncoding = "UTF-8";
    EXPECT_EQ(Attributes()[0], Attr("CNAM", GetParam().expected));
}

// Three times eleven characters and seven more make 40, over the 32 allowed on UTF-8 printers and
// under the general limit of 96 bytes.
const std::string k40 = "abcdefghij-abcdefghij-abcdefghij-abcdefg";
const std::string kPlane1 = "\xF0\x9F\x98\x80"; // outside the BMP: two UTF-16 units

// The limit for UTF-8 printers counts UTF-16 units: 31 letters and a character of two units make
// 33, one too many, so the character is dropped whole and 31 letters remain. A failed call gives
// an empty name, not an error.
INSTANTIATE_TEST_SUITE_P(
    Hosts, HostNameTest,
    testing::Values(HostCase{"Plain", "localbox", false, "localbox"},
                    HostCase{"LongKeptOnOtherPrinters", k40, false, k40},
                    HostCase{"LongCutOnUTF8Printers", k40, true, k40.substr(0, 32)},
                    HostCase{"WideCharacterNotSplit", std::string(31, 'a') + kPlane1, true,
                             std::string(31, 'a')},
                    HostCase{"Unknown", "<fail>", false, ""},
                    HostCase{"CappedAt96Bytes", std::string(200, 'h'), false,
                             std::string(96, 'h')}),
    [](const auto &info) { return std::string(info.param.name); });

struct OwnerCase {
    const char *name;
    // The case rows give these in the same order. A value of -1 stands for a choice that was not
    // made.
    int manageType, userInput, inputStorage, userIdSource;
    // owner user, owner password, account ID, domain, storage ID, storage password
    std::vector<std::string> expected;
    bool emptySources = false; // input user ID and storage IDs empty
};

void PrintTo(const OwnerCase &c, std::ostream *os) {
    *os << c.name;
}

class OwnerInfoTest : public PJLTest, public testing::WithParamInterface<OwnerCase> {};

// The sources hold different texts, so an expected value tells which field it was taken from, and
// a swap between user, admin and input values shows.
TEST_P(OwnerInfoTest, SelectsTheAccountingValues) {
    const OwnerCase &c = GetParam();
    JBAOptions &jba = options.JBAOption;
    jba.manageType = c.manageType;
    jba.userInput = c.userInput;
    jba.inputStorage = c.inputStorage;
    jba.userIdSource = c.userIdSource;
    jba.userId = "userId";
    jba.loginName = "login";
    jba.userPassword = "userPw";
    jba.accountId = "account";
    jba.domainName = "domain";
    jba.storageId = "storage";
    jba.storagePassword = "storagePw";
    jba.adminUserPassword = "adminPw";
    jba.adminAccountId = "adminAccount";
    jba.adminDomainName = "adminDomain";
    jba.adminStorageId = "adminStorage";
    jba.adminStoragePassword = "adminStoragePw";
    jba.inputUserId = "inputUser";
    jba.inputUserPassword = "inputPw";
    jba.inputAccountId = "inputAccount";
    jba.inputDomainName = "inputDomain";
    jba.inputStorageId = "inputStorage";
    jba.inputStoragePassword = "inputStoragePw";
    // loginName is left filled, so a case that takes the owner from it still has an owner while
    // the storage ID is missing.
    if (c.emptySources) {
        jba.inputUserId.clear();
        jba.inputStorageId.clear();
        jba.storageId.clear();
        jba.adminStorageId.clear();
        jba.userId.clear();
    }
    JobOwnerInfo owner;
    GetJobOwnerInfo(options, owner);
    EXPECT_EQ((std::vector<std::string>{owner.ownerUser.str(), owner.ownerPassword.str(),
                                        owner.accountId.str(), owner.domain.str(),
                                        owner.storageId.str(), owner.storagePassword.str()}),
              c.expected);
}

using V = std::vector<std::string>;
// Input storage wins in modes 1 and 2, but only with userInput 1: the row with userInput -1
// ignores it. An empty storage ID always drops the storage password. An empty owner drops the
// password too, except in UserNoListChoice, where mode 2 without input keeps "userPw". In mode 1
// userIdSource 2 replaces the input user by userId, while 0 keeps it. Modes -1 and 3 leave
// everything empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, OwnerInfoTest,
    testing::Values(
        OwnerCase{"AdminInputStorage", 1, 1, 1, 2,
                  V{"UnknownUser", "", "", "", "inputStorage", "inputStoragePw"}},
        OwnerCase{"UserInputStorage", 2, 1, 5, 2,
                  V{"UnknownUser", "", "", "", "inputStorage", "inputStoragePw"}},
        OwnerCase{"InputStorageEmpty", 2, 1, 1, 2, V{"UnknownUser", "", "", "", "", ""}, true},
        OwnerCase{"UserInputSheet", 2, 1, 0, 2,
                  V{"inputUser", "inputPw", "inputAccount", "inputDomain", "", ""}},
        OwnerCase{"UserInputSheetNoUser", 2, 1, 0, 2,
                  V{"", "", "inputAccount", "inputDomain", "", ""}, true},
        OwnerCase{"UserEnteredId", 2, 0, 0, 2,
                  V{"userId", "userPw", "account", "domain", "storage", "storagePw"}},
        OwnerCase{"UserLoginName", 2, -1, 1, 1,
                  V{"login", "userPw", "account", "domain", "storage", "storagePw"}},
        OwnerCase{"UserNoListChoice", 2, 0, 0, 0,
                  V{"", "userPw", "account", "domain", "storage", "storagePw"}},
        OwnerCase{"UserNoStorage", 2, 0, 0, 1, V{"login", "userPw", "account", "domain", "", ""},
                  true},
        OwnerCase{"AdminOverInputSheet", 1, 1, 0, 2,
                  V{"userId", "adminPw", "adminAccount", "adminDomain", "adminStorage",
                    "adminStoragePw"}},
        OwnerCase{"AdminKeepsInputUser", 1, 1, 0, 0,
                  V{"inputUser", "adminPw", "adminAccount", "adminDomain", "adminStorage",
                    "adminStoragePw"}},
        OwnerCase{"AdminInputSheetNoUser", 1, 1, 0, 0,
                  V{"", "", "adminAccount", "adminDomain", "", ""}, true},
        OwnerCase{
            "AdminLoginName", 1, 0, 0, 1,
            V{"login", "adminPw", "adminAccount", "adminDomain", "adminStorage", "adminStoragePw"}},
        OwnerCase{"AdminNoOwner", 1, 0, 1, 0,
                  V{"", "", "adminAccount", "adminDomain", "adminStorage", "adminStoragePw"}},
        OwnerCase{"NoAccounting", -1, 1, 1, 2, V{"", "", "", "", "", ""}},
        OwnerCase{"UnknownMode", 3, 0, 0, 2, V{"", "", "", "", "", ""}}),
    [](const auto &info) { return std::string(info.param.name); });

struct TrailerCase {
    const char *name;
    const char *collate;
    const char *copies;
    int duplexing;
    const char *colorMode;
    const char *numberUp;
    std::vector<std::string> items; // PAGECOPIES .. NUP
    // The line expected in the header, which has to agree with COLORMODE in the trailer.
    const char *renderMode;
};

void PrintTo(const TrailerCase &c, std::ostream *os) {
    *os << c.name;
}

class TrailerTest : public PJLTest, public testing::WithParamInterface<TrailerCase> {};

// Header and trailer are written from the same options, so the test also shows that the two agree
// about colour and pages per sheet.
TEST_P(TrailerTest, JobInformation) {
    const TrailerCase &c = GetParam();
    copies = c.copies;
    options.FeaturesOption.collate = c.collate;
    options.FeaturesOption.duplexing = c.duplexing;
    options.FeaturesOption.colorMode = c.colorMode;
    options.FeaturesOption.numberUp = c.numberUp;

    const std::vector<std::string> lines = Lines(Trailer());
    ASSERT_EQ(lines.size(), 11u);
    std::vector<std::string> items;
    for (std::size_t i = 3; i < 8; ++i)
        items.push_back(lines[i].substr(std::strlen("@PJL COMMENT KVJOBINFO ")));
    EXPECT_EQ(items, c.items);

    // Counted from the end, because the number of attributes before them varies. The last item is
    // the NUP one, and substr(4) removes "NUP=", so "NUP=N4" gives "N4" for NLPP.
    const std::vector<std::string> header = Lines(Header());
    EXPECT_EQ(header[header.size() - 2], c.renderMode);
    EXPECT_EQ(header[header.size() - 3], Attr("NLPP", c.items.back().substr(4)));
}

// Collation decides where the copies go: 3 uncollated give PAGECOPIES=3 and JOBCOPIES=1, 5
// collated give 1 and 5. The comparisons respect case: "TRUE" counts as uncollated and "black" as
// colour. Duplex values 2 and 3 mean long and short edge; 1 and -1 both give simplex. Empty texts
// fall back to colour and one page per sheet.
INSTANTIATE_TEST_SUITE_P(
    Jobs, TrailerTest,
    testing::Values(TrailerCase{"Uncollated", "false", "3", -1, "Color", "1",
                                V{"PAGECOPIES=3", "JOBCOPIES=1", "DUPLEXTYPE=SIMPLEX",
                                  "COLORMODE=COLOR", "NUP=1"},
                                "@PJL SET RENDERMODE=COLOR"},
                    TrailerCase{"CollatedTumbleBlack", "true", "5", 3, "Black", "N4",
                                V{"PAGECOPIES=1", "JOBCOPIES=5", "DUPLEXTYPE=TUMBLE",
                                  "COLORMODE=GRAYSCALE", "NUP=N4"},
                                "@PJL SET RENDERMODE=GRAYSCALE"},
                    TrailerCase{"EmptyValues", "", "1", 1, "", "",
                                V{"PAGECOPIES=1", "JOBCOPIES=1", "DUPLEXTYPE=SIMPLEX",
                                  "COLORMODE=COLOR", "NUP=1"},
                                "@PJL SET RENDERMODE=COLOR"},
                    TrailerCase{"OtherColourWord", "TRUE", "2", 2, "black", "N2",
                                V{"PAGECOPIES=2", "JOBCOPIES=1", "DUPLEXTYPE=DUPLEX",
                                  "COLORMODE=COLOR", "NUP=N2"},
                                "@PJL SET RENDERMODE=COLOR"}),
    [](const auto &info) { return std::string(info.param.name); });

// Every value from the job that reaches the header, each given the same hostile text: no
// line may be added, and each attribute keeps one quoted value.
TEST_F(PJLTest, HostileValuesStayInsideTheirAttribute) {
    // Tries to close the quote, start a new line and leave PJL with an escape sequence. With
    // quotes, line ends and the escape byte removed, x@PJL SET EVIL=1%-12345X remains as harmless
    // text.
    const std::string hostile = "x\"\r\n@PJL SET EVIL=1\x1b%-12345X\"";
    UseWorkedExample();
    copies = hostile;
    JBAOptions &jba = options.JBAOption;
    jba.manageType = 2;
    jba.userInput = 0;
    jba.userIdSource = 2;
    // The fields have different capacities, so they are reached through the base class they share.
    for (qz::TextBuffer *field : std::initializer_list<qz::TextBuffer *>{
             &jba.hostName, &jba.userId, &jba.userPassword, &jba.domainName, &jba.accountId,
             &jba.storageId, &jba.storagePassword, &options.FeaturesOption.numberUp,
             &StdJBAUserName, &PTStdDocumentName, &PTStdDocumentNameForUTF8})
        field->assign(hostile);

    const std::vector<std::string> header = Lines(Header());
    // Four lines before the attributes, thirteen attributes and two lines after them. An injected
    // line would change the sum.
    ASSERT_EQ(header.size(), 4u + 13u + 2u);
    for (std::size_t i = 4; i < 17; ++i) {
        EXPECT_TRUE(IsOneAttribute(header[i])) << header[i];
        EXPECT_NE(header[i].find("x@PJL SET EVIL=1%-12345X"), std::string::npos) << header[i];
    }

    const std::vector<std::string> trailer = Lines(Trailer());
    ASSERT_EQ(trailer.size(), 11u);
    // The search starts at 1 because an escape byte at the start of a line is legitimate: the PJL
    // exit sequence begins with it.
    for (const std::string &line : trailer)
        EXPECT_EQ(line.find('\x1b', 1), std::string::npos);
    // The job is collated, so the copies text lands in JOBCOPIES and the page count stays 1.
    EXPECT_EQ(trailer[3], "@PJL COMMENT KVJOBINFO PAGECOPIES=1");
    EXPECT_EQ(trailer[4], "@PJL COMMENT KVJOBINFO JOBCOPIES=x@PJL SET EVIL=1%-12345X");
}

// The quote is removed before the digest is taken. A digest of the original text would not match
// the name that the printer receives.
TEST_F(PJLTest, ChecksDigestTheBytesSent) {
    UseWorkedExample();
    options.JBAOption.hostName = "mac\"book";
    const std::vector<std::string> lines = Attributes();
    EXPECT_EQ(lines[0], Attr("CNAM", "macbook"));
    EXPECT_EQ(lines[1], Attr("UCNA", "macbook\t" + kDigestMacbook));
}

// The cut has to shorten the value and not the finished line, or the closing quote would be lost
// and the attribute would run into the next one.
TEST_F(PJLTest, OverlongValuesAreCutInsideTheLine) {
    UseWorkedExample();
    options.JBAOption.manageType = 2;
    options.JBAOption.userInput = 0;
    options.JBAOption.userPassword.assign(std::string(3000, 'P'));
    options.JBAOption.storageId.assign(std::string(100, 'S'));
    options.JBAOption.storagePassword.assign(std::string(3000, 'Q'));
    for (const std::string &line : Attributes()) {
        // The added 1 is the newline that splitting took away; it counts towards the limit of 2047
        // bytes.
        EXPECT_LE(line.size() + 1, 2047u);
        EXPECT_EQ(line.back(), '"');
    }
    const std::vector<std::string> lines = Attributes();
    // The frame of the line takes 26 bytes with its newline, so 2021 of the 3000 characters
    // remain. The password is at position 6 because no domain is set; with one it would be at 7.
    EXPECT_EQ(lines[6],
              Attr("JOEP", std::string(2047 - std::strlen("@PJL SET JOBATTR=\"@JOEP=\"\n"), 'P')));
}

// Checks the digest by itself, so that a failure here separates a wrong hash from a wrong
// attribute line.
TEST(PJLDigest, UpperCaseSHA256) {
    EXPECT_EQ(CheckDigest("").str(), kDigestEmpty);
    EXPECT_EQ(CheckDigest("alice").str(), kDigestAlice);
}

} // namespace

#ifdef QZ_FILTER_PROGRAM
namespace {

using qztest::ScopedEnv;
using qztest::TempFolder;

// Put before the driver's own option names; the general CUPS and system options in the same string
// go without it.
constexpr const char *kKey = "com.tamsolin.qd.jt.printsettings.pdf.jp.";

// The real program on the worked example's job, with a conversion filter that passes the PDF.
class JobStreamTest : public testing::Test {
  protected:
    // The variables are set in the test process, and the program started through the shell
    // inherits them.
    JobStreamTest()
        : data_("CUPS_DATADIR", dir_.path()), root_("CUPS_SERVERROOT", dir_ / "etc"),
          bin_("CUPS_SERVERBIN", dir_.path()),
          ppd_("PPD", std::string(QZ_SOURCE_DIR) + "/resources/tests/ppd/qz-office-c30.ppd"),
          tmp_("TMPDIR", dir_ / "tmp"), content_("CONTENT_TYPE", "application/pdf") {
        for (const char *sub : {"mime", "etc", "filter", "tmp"})
            std::filesystem::create_directories(dir_ / sub);
        qztest::writeFile(dir_ / "mime/t.convs",
                          "application/pdf application/vnd.cups-pdf 10 passpdf\n");
        // Reads the sixth argument only, which is enough because Run always passes the document as
        // a file.
        qztest::writeFile(dir_ / "filter/passpdf", "#!/bin/sh\nexec cat \"$6\"\n", true);
        qztest::writePdf(dir_ / "in.pdf", {qztest::kA4});
    }

    // Runs the filter as CUPS does, with a standard input of its own; returns its standard
    // output.
    std::string Run(const std::string &options) {
        // The shell removes the single quotes, so the options may contain spaces but no single
        // quote. The copies are the fourth argument here, not part of the options.
        const std::string command =
            std::string("'") + QZ_FILTER_PROGRAM + "' 7 alice 'Quarterly report' 2 '" + options +
            "' '" + (dir_ / "in.pdf") + "' < /dev/null > '" + (dir_ / "out") + "' 2>/dev/null";
        // Zero means that the shell ran and the filter ended with status 0; a crash or an error
        // code fails the test.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return qztest::readFile(dir_ / "out");
    }

    // The same job as in the fixture tests above, but as option text: the program has to derive
    // the values that are set by hand there, such as "N2" from number-up=2.
    static std::string WorkedExampleOptions() {
        return std::string("Collate=true com.apple.print.PrintSettings.PMDuplexing..n.=2 "
                           "number-up=2 QZColorMode=Color ") +
               kKey + "PrintTypeTicketKey=1 " + kKey + "PrintTypeProductTypeTicketKey=0 " + kKey +
               "JBAMacHostNameStringTicket=macbook";
    }

    // Declared before the environment members, because their initial values contain its path.
    TempFolder dir_;
    ScopedEnv data_, root_, bin_, ppd_, tmp_, content_;
};

// The stream has to be the PJL header, the XML ticket, the PDF and the trailer, with nothing
// between the ticket and the document.
TEST_F(JobStreamTest, WorkedExampleByTheProgram) {
    const std::string stream = Run(WorkedExampleOptions());
    const std::string head =
        ReadFixture("worked_example_header.pjl") + ReadFixture("worked_example_ticket.xml");
    const std::string tail = ReadFixture("worked_example_trailer.pjl");
    // Strictly greater, so that a document is left between head and tail. It also keeps the
    // subtraction for the tail from wrapping below zero.
    ASSERT_GT(stream.size(), head.size() + tail.size());
    EXPECT_EQ(stream.substr(0, head.size()), head);
    EXPECT_EQ(stream.substr(stream.size() - tail.size()), tail);
    EXPECT_EQ(stream.substr(head.size(), 5), "%PDF-");
}

// A host name stored in numeric form carries a line feed and a quote; the header keeps its
// lines, and the check text still matches what was sent.
TEST_F(JobStreamTest, HostileHostNameByTheProgram) {
    // The numbers are character codes: 109 97 99 is "mac", 10 the line feed, 64 80 74 76 "@PJL",
    // 34 the quote and 98 111 111 107 "book". The key is already in the worked example's options;
    // the later entry is the one that counts.
    const std::string stream =
        Run(WorkedExampleOptions() + " " + kKey +
            "JBAMacHostNameStringTicket=/109/97/99/10/64/80/74/76/34/98/111/111/107");
    // Cuts the stream where the XML ticket begins, so only header lines are counted.
    const std::vector<std::string> lines = Lines(stream.substr(0, stream.find("<?xml")));
    // A line feed that got through would split the client name and raise the count.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[4], Attr("CNAM", "mac@PJLbook"));
    EXPECT_EQ(lines[5], Attr("UCNA", "mac@PJLbook\t" + CheckDigest("mac@PJLbook").str()));
}

} // namespace
#endif
