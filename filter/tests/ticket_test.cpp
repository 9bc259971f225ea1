// The XML print job ticket: its frame, every value mapping, and escaping of job values.
#include "stream_capture.h"
#include "text_units.h"
#include "ticket.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

using qztest::Lines;
using qztest::ReadFixture;
using qztest::StreamCapture;

// JobOffset and JobHoldUntilTime are indented with sixteen spaces, whereas the other expected
// elements use tabs. The cases compare exact bytes, so swapping one kind of indent for the other
// fails them.
const std::string sp16(16, ' ');

// Builds one complete value line, newline included, so expectations can be joined with + in the
// order the writer emits them. The value is inserted as given: a case whose input holds markup has
// to pass the escaped form, such as "R&amp;D".
std::string Value(const std::string &indent, const std::string &element, const std::string &value) {
    return indent + "<" + element + ">" + value + "</" + element + ">\n";
}

// A job with known arguments and options for one test. The prepared document names are globals
// rather than members, so constructing another Job resets them for the Jobs that already exist
// too.
struct Job : qztest::FilterArgs {
    PrintOptionsRecord options;

    Job() {
        title = "Quarterly report";
        copies = "2";
        qztest::MarkKeysAbsent(options);
        // Clears the globals left by an earlier test. It has to come before the title is assigned
        // on the next line, which it would otherwise wipe.
        qztest::ClearPreparedNames();
        PTStdDocumentNameForUTF8 = "Quarterly report";
    }
    // Runs the whole ticket step on a fresh stream, so repeated calls do not accumulate text.
    // Argv() is rebuilt here, which means changes to owner, title or copies made after
    // construction are picked up. A return value other than 1 is recorded as a failure, but the
    // text is still returned for the caller's own checks.
    std::string Ticket() {
        StreamCapture out;
        EXPECT_EQ(OutputPrintTicketCommand(Argv(), options, out.stream()), 1);
        return out.text();
    }
};

// Compares a complete ticket byte for byte, whitespace included. Title and copies come from the
// Job constructor and the owner from the FilterArgs default, so changing any of those defaults can
// break this fixture. A fixture that cannot be opened reads as an empty string and shows up as a
// mismatch.
TEST(Ticket, WorkedExample) {
    Job job;
    job.options.PrintTypeOption.printType = 1;
    job.options.FeaturesOption.collate = "true";
    job.options.FeaturesOption.duplexing = 2;
    job.options.FeaturesOption.colorMode = "Color";
    job.options.FeaturesOption.numberUp = "N2";
    EXPECT_EQ(job.Ticket(), ReadFixture("worked_example_ticket.xml"));
}

// One writer, options set by `setup`, the exact bytes it writes.
struct WriterCase {
    const char *name;
    std::function<void(Job &)> setup;
    std::function<void(Job &, FILE *)> writer;
    std::string expected;
};

// googletest finds this overload through the parameter's type and prints the case name in its
// messages; without it, it would fall back on dumping the raw bytes of the struct.
void PrintTo(const WriterCase &c, std::ostream *os) {
    *os << c.name;
}

// Shared by all the writer tables below. Each table is a separate instantiation with its own
// prefix, so a case name has to be unique only within its table.
class WriterTest : public testing::TestWithParam<WriterCase> {};

// The setup has to run before the writer, which reads the job at the moment it is called.
// Comparing the full output also catches extra elements, a wrong order and wrong indentation, and
// an expected "" means that the writer must stay silent.
TEST_P(WriterTest, WritesExactly) {
    Job job;
    GetParam().setup(job);
    StreamCapture out;
    GetParam().writer(job, out.stream());
    EXPECT_EQ(out.text(), GetParam().expected);
}

// Puts the case name into the test name in place of an index. googletest accepts only letters,
// digits and underscores there, so names in the tables cannot contain spaces or hyphens.
std::string CaseName(const testing::TestParamInfo<WriterCase> &info) {
    return info.param.name;
}

// Adapts a writer to the common signature used by WriterCase. Argv() is called here, after the
// setup, so a case that changes job.owner gets pointers to the new string.
const auto kDescription = [](Job &job, FILE *out) {
    JTOutPutJobDescription(job.Argv(), job.options, out);
};
const auto kProcessing = [](Job &job, FILE *out) { JTOutPutJobProcessing(job.options, out); };

// Fills in all the names at once, whatever the print type, so the output shows which of them the
// writer picks. The user name "bob" differs from the job owner "alice" to tell the two sources
// apart, and the document name contains markup to prove that it is escaped.
void PrintType(Job &job, int printType, int nameType) {
    job.options.PrintTypeOption.printType = printType;
    job.options.PrintTypeOption.documentNameType = nameType;
    job.options.PrintTypeOption.userName = "bob";
    job.options.PrintTypeOption.password = "1234";
    job.options.PrintTypeOption.documentName = "R&D <plan>";
}

// Print type 1 writes nothing even with names present. Types 2 and 3 take the entered user name,
// type 4 the job owner, and the passcode appears for type 2 alone, and not when it is empty. Name
// type 1 selects the prepared title, 2 the entered name, and 0 leaves JobName out. An entered name
// that is empty still gives an empty JobName, unlike an empty passcode. Long values stop at 254
// bytes: 300 owner bytes and 600 passcode bytes both come out as 254.
INSTANTIATE_TEST_SUITE_P(
    JobDescription, WriterTest,
    testing::Values(
        WriterCase{"Normal", [](Job &j) { PrintType(j, 1, 2); }, kDescription, ""},
        WriterCase{"TypeAbsentNoNames", [](Job &) {}, kDescription,
                   Value("\t\t", "RequestingUserName", "")},
        WriterCase{"SecureWithTitle", [](Job &j) { PrintType(j, 2, 1); }, kDescription,
                   Value("\t\t", "JobName", "Quarterly report") +
                       Value("\t\t", "RequestingUserName", "bob") +
                       Value("\t\t", "JobPassword", "1234")},
        WriterCase{"SecureWithoutPasscode",
                   [](Job &j) {
                       PrintType(j, 2, 0);
                       j.options.PrintTypeOption.password.clear();
                   },
                   kDescription, Value("\t\t", "RequestingUserName", "bob")},
        WriterCase{"SampleWithEnteredName", [](Job &j) { PrintType(j, 3, 2); }, kDescription,
                   Value("\t\t", "JobName", "R&amp;D &lt;plan&gt;") +
                       Value("\t\t", "RequestingUserName", "bob")},
        WriterCase{"EnteredNameEmpty",
                   [](Job &j) {
                       PrintType(j, 3, 2);
                       j.options.PrintTypeOption.documentName.clear();
                   },
                   kDescription,
                   Value("\t\t", "JobName", "") + Value("\t\t", "RequestingUserName", "bob")},
        WriterCase{"DelayedUsesJobOwner", [](Job &j) { PrintType(j, 4, 1); }, kDescription,
                   Value("\t\t", "JobName", "Quarterly report") +
                       Value("\t\t", "RequestingUserName", "alice")},
        WriterCase{"LongOwnerLimited",
                   [](Job &j) {
                       PrintType(j, 4, 0);
                       j.owner = std::string(300, 'o');
                   },
                   kDescription, Value("\t\t", "RequestingUserName", std::string(254, 'o'))},
        WriterCase{"LongPasscodeLimited",
                   [](Job &j) {
                       PrintType(j, 2, 0);
                       j.options.PrintTypeOption.password = std::string(600, 'p');
                   },
                   kDescription,
                   Value("\t\t", "RequestingUserName", "bob") +
                       Value("\t\t", "JobPassword", std::string(254, 'p'))}),
    CaseName);

// Print type 4 is what makes the hold time count; the ProofPrint case below sets a time with type
// 3 and expects no JobHoldUntilTime.
void Delayed(Job &job, const char *time) {
    job.options.PrintTypeOption.printType = 4;
    job.options.PrintTypeOption.delayPrintTime = time;
}

// Incomplete hold times are filled up with zeros: "2024-03-07T09:05:" gains "00" and
// "2024-03-07T09:" gains "00:00", while a complete time is left as it is and an empty one drops
// the element. When both are present, the offset comes before the hold time.
INSTANTIATE_TEST_SUITE_P(
    JobProcessing, WriterTest,
    testing::Values(
        WriterCase{"OffsetPerSet", [](Job &j) { j.options.FeaturesOption.jog = "EndOfSet"; },
                   kProcessing, Value(sp16, "JobOffset", "OffsetSet")},
        WriterCase{"OffsetPerJob",
                   [](Job &j) { j.options.FeaturesOption.jog = "DeviceDeactivation"; }, kProcessing,
                   Value(sp16, "JobOffset", "OffsetJob")},
        WriterCase{"NoOffset", [](Job &j) { j.options.FeaturesOption.jog = "None"; }, kProcessing,
                   ""},
        WriterCase{"HoldUntilComplete", [](Job &j) { Delayed(j, "2024-03-07T09:05:00"); },
                   kProcessing, Value(sp16, "JobHoldUntilTime", "2024-03-07T09:05:00")},
        WriterCase{"HoldUntilGainsSeconds", [](Job &j) { Delayed(j, "2024-03-07T09:05:"); },
                   kProcessing, Value(sp16, "JobHoldUntilTime", "2024-03-07T09:05:00")},
        WriterCase{"HoldUntilGainsMinutes", [](Job &j) { Delayed(j, "2024-03-07T09:"); },
                   kProcessing, Value(sp16, "JobHoldUntilTime", "2024-03-07T09:00:00")},
        WriterCase{"HoldUntilEmpty", [](Job &j) { Delayed(j, ""); }, kProcessing, ""},
        WriterCase{"OffsetThenHold",
                   [](Job &j) {
                       Delayed(j, "09:05:00");
                       j.options.FeaturesOption.jog = "EndOfSet";
                   },
                   kProcessing,
                   Value(sp16, "JobOffset", "OffsetSet") +
                       Value(sp16, "JobHoldUntilTime", "09:05:00")},
        WriterCase{"ProofPrint",
                   [](Job &j) {
                       j.options.PrintTypeOption.printType = 3;
                       j.options.PrintTypeOption.delayPrintTime = "09:05";
                   },
                   kProcessing,
                   "\t\t<ProofPrint>\n" + Value("\t\t\t", "ProofPrintCopies", "1") +
                       "\t\t</ProofPrint>\n"}),
    CaseName);

// A writer of the document processing part, given one option field and its value.
template <typename Field> std::function<void(Job &)> Set(Field field, const char *value) {
    // Captures the pointer and not the text, so value has to outlive the stored function; the
    // string literals passed by the tables do. The field is resolved when the setup runs, against
    // the Job of that test.
    return [field, value](Job &j) { field(j.options.FeaturesOption).assign(value); };
}
// The explicit reference return type matters: with a deduced one the lambda would return a copy,
// and assign would change that copy and leave the job untouched.
#define FEATURE(member) [](FeaturesOptions &f) -> qz::TextBuffer & { return f.member; }

const auto kColour = [](Job &j, FILE *out) { JTOutPutColorMode(j.options, out); };
const auto kQuality = [](Job &j, FILE *out) { JTOutPutOutputMode(j.options, out); };
const auto kCollate = [](Job &j, FILE *out) { JTOutPutCollate(j.options, out); };

// Unknown or empty keywords fall back to a default here instead of dropping the element: an empty
// colour gives Color and the quality "Photo" gives Normal. Collation is also forced by a staple
// other than "None", by a booklet signature and by print types 2 and 3, even though those cases
// leave the collate option unset. Type 4 does not force it.
INSTANTIATE_TEST_SUITE_P(
    ColourQualityCollation, WriterTest,
    testing::Values(
        WriterCase{"Black", Set(FEATURE(colorMode), "Black"), kColour,
                   Value("\t\t", "ColorEffectsType", "MonochromeGrayscale")},
        WriterCase{"Colour", Set(FEATURE(colorMode), "Color"), kColour,
                   Value("\t\t", "ColorEffectsType", "Color")},
        WriterCase{"ColourEmpty", Set(FEATURE(colorMode), ""), kColour,
                   Value("\t\t", "ColorEffectsType", "Color")},
        WriterCase{"Standard", Set(FEATURE(outputMode), "Standard"), kQuality,
                   Value("\t\t", "PrintQuality", "Normal")},
        WriterCase{"HighSpeed", Set(FEATURE(outputMode), "HighSpeed"), kQuality,
                   Value("\t\t", "PrintQuality", "Draft")},
        WriterCase{"HighQuality", Set(FEATURE(outputMode), "HighQuality"), kQuality,
                   Value("\t\t", "PrintQuality", "High")},
        WriterCase{"OtherQuality", Set(FEATURE(outputMode), "Photo"), kQuality,
                   Value("\t\t", "PrintQuality", "Normal")},
        WriterCase{"Uncollated", Set(FEATURE(collate), "false"), kCollate,
                   Value("\t\t", "SheetCollate", "Uncollated")},
        WriterCase{"Collated", Set(FEATURE(collate), "true"), kCollate,
                   Value("\t\t", "SheetCollate", "Collated")},
        WriterCase{"StapledCollates", Set(FEATURE(staple), "LeftDoublePort"), kCollate,
                   Value("\t\t", "SheetCollate", "Collated")},
        WriterCase{"StapleNone", Set(FEATURE(staple), "None"), kCollate,
                   Value("\t\t", "SheetCollate", "Uncollated")},
        WriterCase{"BookletCollates", Set(FEATURE(signature), "LeftSig"), kCollate,
                   Value("\t\t", "SheetCollate", "Collated")},
        WriterCase{"SecureCollates", [](Job &j) { j.options.PrintTypeOption.printType = 2; },
                   kCollate, Value("\t\t", "SheetCollate", "Collated")},
        WriterCase{"SampleCollates", [](Job &j) { j.options.PrintTypeOption.printType = 3; },
                   kCollate, Value("\t\t", "SheetCollate", "Collated")},
        WriterCase{"DelayedDoesNot", [](Job &j) { j.options.PrintTypeOption.printType = 4; },
                   kCollate, Value("\t\t", "SheetCollate", "Uncollated")}),
    CaseName);

const auto kSides = [](Job &j, FILE *out) { JTOutPutSides(j.options, out); };
// Follows Sides in the non-booklet cases only. The booklet expectations leave it out, so a writer
// that emitted both would fail them.
const std::string kScaling = "\t\t<ScalingFactor>\n"
                             "\t\t\t<ScalingFactorX>100</ScalingFactorX>\n"
                             "\t\t\t<ScalingFactorY>100</ScalingFactorY>\n"
                             "\t\t</ScalingFactor>\n";
const std::string kBookletStart = Value("\t\t", "Sides", "TwoSidedShortEdge") +
                                  Value("\t\t", "NumberUp", "2") +
                                  Value("\t\t", "ImpositionTemplate", "BookletSignature");

// The booklet elements: the gutter creep when given, then the sheets per subset.
std::string BookletTicket(const std::string &sheets, const std::string &creep = {}) {
    // An empty creep means that the element is missing, which is not the same as a creep of zero:
    // BookletCreepEmpty passes "0" because an enabled margin with no shift still writes the
    // element.
    return kBookletStart + (creep.empty() ? "" : Value("\t\t", "ImpositionGutterCreepX", creep)) +
           Value("\t\t", "SheetsPerSubset", sheets);
}

// The returned function keeps the three pointers, not copies of the text, so callers have to pass
// strings that live until the test runs, such as literals.
std::function<void(Job &)> Booklet(const char *volume, const char *marginSwitch = "",
                                   const char *shift = "") {
    return [=](Job &j) {
        FeaturesOptions &f = j.options.FeaturesOption;
        f.signature = "LeftSigCenterStaple";
        f.signatureVolume = volume;
        f.bookletMarginSwitch = marginSwitch;
        f.bookletMarginShift = shift;
        // Duplexing 2 on its own gives TwoSidedLongEdge. Setting it here while kBookletStart
        // expects TwoSidedShortEdge proves that the booklet overrides the duplex choice.
        f.duplexing = 2;
    };
}

// The signature defaults to empty, and the "None" case shows that both values count as no booklet.
// Duplexing -1 stands for an absent key and gives OneSided.
std::function<void(Job &)> Duplex(int duplexing, const char *signature = "") {
    return [=](Job &j) {
        j.options.FeaturesOption.duplexing = duplexing;
        j.options.FeaturesOption.signature = signature;
    };
}

// The sheet count is the leading number of the volume, or 0 if there is none: "5Sheets" gives 5
// and "Sheet" gives 0. The creep values match the shift's integer part halved towards zero, then
// times 100: 3 gives 1 and 100, 10 gives 5 and 500, "-3.5mm" gives -1 and -100. The huge shift is
// held at 2147483647, whose half 1073741823 gives 107374182300, a result that needs more than 32
// bits. A margin switch of "0" drops the creep even with a shift of 10.
INSTANTIATE_TEST_SUITE_P(
    SidesAndBooklet, WriterTest,
    testing::Values(
        WriterCase{"OneSided", Duplex(1), kSides, Value("\t\t", "Sides", "OneSided") + kScaling},
        WriterCase{"DuplexAbsent", Duplex(-1), kSides,
                   Value("\t\t", "Sides", "OneSided") + kScaling},
        WriterCase{"LongEdge", Duplex(2), kSides,
                   Value("\t\t", "Sides", "TwoSidedLongEdge") + kScaling},
        WriterCase{"ShortEdge", Duplex(3), kSides,
                   Value("\t\t", "Sides", "TwoSidedShortEdge") + kScaling},
        WriterCase{"SignatureNoneIsNoBooklet", Duplex(2, "None"), kSides,
                   Value("\t\t", "Sides", "TwoSidedLongEdge") + kScaling},
        WriterCase{"BookletVolumeNone", Booklet("None"), kSides, BookletTicket("0")},
        WriterCase{"BookletVolumeEmpty", Booklet(""), kSides, BookletTicket("0")},
        WriterCase{"BookletFiveSheets", Booklet("5Sheets"), kSides, BookletTicket("5")},
        WriterCase{"BookletOnlyWord", Booklet("Sheet"), kSides, BookletTicket("0")},
        WriterCase{"BookletCreepThree", Booklet("15Sheets", "1", "3"), kSides,
                   BookletTicket("15", "100")},
        WriterCase{"BookletCreepTen", Booklet("None", "1", "10"), kSides,
                   BookletTicket("0", "500")},
        WriterCase{"BookletCreepEmpty", Booklet("None", "1", ""), kSides, BookletTicket("0", "0")},
        WriterCase{"BookletCreepNegative", Booklet("None", "1", "-3.5mm"), kSides,
                   BookletTicket("0", "-100")},
        WriterCase{"BookletCreepHuge", Booklet("None", "1", "99999999999"), kSides,
                   BookletTicket("0", "107374182300")},
        WriterCase{"BookletCreepOff", Booklet("None", "0", "10"), kSides, BookletTicket("0")}),
    CaseName);

const auto kCovers = [](Job &j, FILE *out) { JTOutPutCoverFrontAndCoverBack(j.options, out); };

// The expected text for one cover, with its MediaCol and MediaLocations lines deliberately at the
// same indent, as the writer emits them. An empty location leaves out the MediaLocation line but
// keeps the frame around it, which is what an unknown tray keyword has to produce.
std::string Cover(const std::string &element, const std::string &location) {
    return "\t\t<" + element + ">\n\t\t\t<CoverCol>\n" +
           Value("\t\t\t\t", "CoverType", "PrintNone") +
           "\t\t\t\t<MediaCol>\n\t\t\t\t<MediaLocations>\n" +
           (location.empty() ? "" : Value("\t\t\t\t\t\t", "MediaLocation", location)) +
           "\t\t\t\t</MediaLocations>\n\t\t\t\t</MediaCol>\n\t\t\t</CoverCol>\n\t\t</" + element +
           ">\n";
}

std::function<void(Job &)> Covers(const char *front, const char *back) {
    return [=](Job &j) {
        j.options.FeaturesOption.frontCover = front;
        j.options.FeaturesOption.backCover = back;
    };
}

// "None" and an empty keyword both suppress a cover, and the front and back are judged separately.
// The manual tray is called "MSI" for covers, while "BypassTray" counts as unknown here; the input
// slot table further down expects the reverse.
INSTANTIATE_TEST_SUITE_P(
    Covers, WriterTest,
    testing::Values(
        WriterCase{"None", Covers("None", ""), kCovers, ""},
        WriterCase{"FrontTray1", Covers("1stTray", "None"), kCovers, Cover("CoverFront", "Tray1")},
        WriterCase{"BackTray2", Covers("", "2ndTray"), kCovers, Cover("CoverBack", "Tray2")},
        WriterCase{"BothTrays34", Covers("3rdTray", "4thTray"), kCovers,
                   Cover("CoverFront", "Tray3") + Cover("CoverBack", "Tray4")},
        WriterCase{"ManualAndAuto", Covers("MSI", "Auto"), kCovers,
                   Cover("CoverFront", "ManualTray") + Cover("CoverBack", "AutoSelect")},
        WriterCase{"UnknownTray", Covers("BypassTray", ""), kCovers, Cover("CoverFront", "")}),
    CaseName);

const auto kMedia = [](Job &j, FILE *out) { JTMedia(j.options, out); };

// The paper size is written only if emitPageSizeDefault asks for it, so the default "True" lets
// most cases name just the medium. NotAskedFor passes "False" with a known size to show that the
// switch wins.
std::function<void(Job &)> Paper(const char *media, const char *emit = "True") {
    return [=](Job &j) {
        j.options.FeaturesOption.media = media;
        j.options.PPDOption.emitPageSizeDefault = emit;
    };
}

// An empty x stands for a size that could not be split into two fields, and y is then ignored: the
// MediaSize element remains but has no dimensions.
std::string Custom(const std::string &x, const std::string &y) {
    return "\t\t\t<MediaSize>\n" +
           (x.empty() ? ""
                      : Value("\t\t\t\t", "XDimension", x) + Value("\t\t\t\t", "YDimension", y)) +
           "\t\t\t</MediaSize>\n";
}

// Custom sizes are read as points and written in hundredths of a millimetre, that is times
// 2540/72: 612 gives 21590 and 792 gives 27940. Results are rounded, not cut off: 1.275 gives
// about 44.98 and so 45. Unit letters do not change the scale, so "100mm" is still 100 points, or
// 3528. Text without a number and values as large as 1e39 give 0. A standard name outside the
// known set, such as Executive, writes nothing.
INSTANTIATE_TEST_SUITE_P(
    PaperSize, WriterTest,
    testing::Values(
        WriterCase{"NotAskedFor", Paper("A4", "False"), kMedia, ""},
        WriterCase{"NoMedia", Paper(""), kMedia, ""},
        WriterCase{"A3", Paper("A3"), kMedia, Value("\t\t\t", "MediaSizeName", "a3")},
        WriterCase{"A4", Paper("A4"), kMedia, Value("\t\t\t", "MediaSizeName", "a4")},
        WriterCase{"A5", Paper("A5"), kMedia, Value("\t\t\t", "MediaSizeName", "a5")},
        WriterCase{"B4", Paper("B4"), kMedia, Value("\t\t\t", "MediaSizeName", "b4")},
        WriterCase{"B5", Paper("B5"), kMedia, Value("\t\t\t", "MediaSizeName", "b5")},
        WriterCase{"Tabloid", Paper("Tabloid"), kMedia, Value("\t\t\t", "MediaSizeName", "ledger")},
        WriterCase{"Postcard", Paper("DoublePostcardRotated"), kMedia,
                   Value("\t\t\t", "MediaSizeName", "hagaki")},
        WriterCase{"Letter", Paper("Letter"), kMedia, Value("\t\t\t", "MediaSizeName", "letter")},
        WriterCase{"Legal", Paper("Legal"), kMedia, Value("\t\t\t", "MediaSizeName", "legal")},
        WriterCase{"OtherName", Paper("Executive"), kMedia, ""},
        WriterCase{"CustomLetter", Paper("Custom.612x792"), kMedia, Custom("21590", "27940")},
        WriterCase{"CustomA4", Paper("Custom.595.28x841.89"), kMedia, Custom("21000", "29700")},
        WriterCase{"CustomHalfUp", Paper("Custom.1.275x1"), kMedia, Custom("45", "35")},
        WriterCase{"CustomUnitIgnored", Paper("Custom.100mmx200mm"), kMedia,
                   Custom("3528", "7056")},
        WriterCase{"CustomOneField", Paper("Custom.612"), kMedia, Custom("", "")},
        WriterCase{"CustomNoNumbers", Paper("Custom.axb"), kMedia, Custom("0", "0")},
        WriterCase{"CustomHuge", Paper("Custom.1e300x1e39"), kMedia, Custom("0", "0")}),
    CaseName);

const auto kTray = [](Job &j, FILE *out) { JTOutPutMediaLocation(j.options, out); };
const auto kType = [](Job &j, FILE *out) { JTOutPutMediaType(j.options, out); };

// An empty input slot falls back to AutoSelect, but an unknown one writes nothing; "MSI" is in
// that second group because it is a cover keyword. Media types split over two elements:
// "Stationary" goes into MediaType, while used, recycled and thick paper go into MediaKey.
INSTANTIATE_TEST_SUITE_P(
    TraysAndTypes, WriterTest,
    testing::Values(WriterCase{"TrayEmpty", Set(FEATURE(inputSlot), ""), kTray,
                               Value("\t\t\t\t", "MediaLocation", "AutoSelect")},
                    WriterCase{"Tray1", Set(FEATURE(inputSlot), "1stTray"), kTray,
                               Value("\t\t\t\t", "MediaLocation", "Tray1")},
                    WriterCase{"Tray2", Set(FEATURE(inputSlot), "2ndTray"), kTray,
                               Value("\t\t\t\t", "MediaLocation", "Tray2")},
                    WriterCase{"Tray3", Set(FEATURE(inputSlot), "3rdTray"), kTray,
                               Value("\t\t\t\t", "MediaLocation", "Tray3")},
                    WriterCase{"Tray4", Set(FEATURE(inputSlot), "4thTray"), kTray,
                               Value("\t\t\t\t", "MediaLocation", "Tray4")},
                    WriterCase{"Bypass", Set(FEATURE(inputSlot), "BypassTray"), kTray,
                               Value("\t\t\t\t", "MediaLocation", "ManualTray")},
                    WriterCase{"Auto", Set(FEATURE(inputSlot), "Auto"), kTray,
                               Value("\t\t\t\t", "MediaLocation", "AutoSelect")},
                    WriterCase{"MSIOnlyForCovers", Set(FEATURE(inputSlot), "MSI"), kTray, ""},
                    WriterCase{"TypeDefault", Set(FEATURE(mediaType), "Default"), kType, ""},
                    WriterCase{"Stationery", Set(FEATURE(mediaType), "Stationary"), kType,
                               Value("\t\t\t", "MediaType", "stationery")},
                    WriterCase{"Used", Set(FEATURE(mediaType), "StationaryBack"), kType,
                               Value("\t\t\t", "MediaKey", "Used")},
                    WriterCase{"Recycled", Set(FEATURE(mediaType), "RecyclePaper"), kType,
                               Value("\t\t\t", "MediaKey", "Recycled")},
                    WriterCase{"Thick", Set(FEATURE(mediaType), "ThickPaper"), kType,
                               Value("\t\t\t", "MediaKey", "Thick1")},
                    WriterCase{"OtherType", Set(FEATURE(mediaType), "Glossy"), kType, ""}),
    CaseName);

const auto kFinishing = [](Job &j, FILE *out) { JTOutPutFinishing(j.options, out); };

// All four options are set together because they share one Finishings block. The returned function
// keeps only the pointers, so the arguments have to be literals or live equally long.
std::function<void(Job &)> Finish(const char *staple, const char *punch, const char *holes,
                                  const char *signature) {
    return [=](Job &j) {
        FeaturesOptions &f = j.options.FeaturesOption;
        f.staple = staple;
        f.punch = punch;
        f.numPunchHoles = holes;
        f.signature = signature;
    };
}

// The order of the values is the order expected in the output. An empty list gives an opened and
// closed block with nothing inside, which differs from expecting no block at all.
std::string Finishings(std::initializer_list<const char *> values) {
    std::string text = "\t\t<Finishings>\n";
    for (const char *value : values)
        text += Value("\t\t\t", "Finishing", value);
    return text + "\t\t</Finishings>\n";
}

// "None" and empty options give no block, and a hole count alone does not open one. Any other
// keyword opens it even if it is unknown, which explains the empty blocks for "Center", "Centre"
// and "Saddle". A missing hole count means two holes. The order is staple, punch, booklet step,
// then binding edge: "RightSigFold" with a four-hole top punch gives Punch4HoleTop, BookletFold,
// BindRightPortrait.
INSTANTIATE_TEST_SUITE_P(
    Finishing, WriterTest,
    testing::Values(
        WriterCase{"Nothing", Finish("None", "None", "2Holes", "None"), kFinishing, ""},
        WriterCase{"AllEmpty", Finish("", "", "", ""), kFinishing, ""},
        WriterCase{"TopLeft", Finish("UpperLeftSinglePort", "None", "", ""), kFinishing,
                   Finishings({"StapleTopLeft"})},
        WriterCase{"TopRight", Finish("UpperRightSinglePort", "", "", ""), kFinishing,
                   Finishings({"StapleTopRight"})},
        WriterCase{"BottomRight", Finish("BottomRightSinglePort", "", "", ""), kFinishing,
                   Finishings({"StapleBottomRight"})},
        WriterCase{"BottomLeft", Finish("BottomLeftSinglePort", "", "", ""), kFinishing,
                   Finishings({"StapleBottomLeft"})},
        WriterCase{"DualLeft", Finish("LeftDoublePort", "", "", ""), kFinishing,
                   Finishings({"StapleDualLeft"})},
        WriterCase{"DualTop", Finish("TopDoublePort", "", "", ""), kFinishing,
                   Finishings({"StapleDualTop"})},
        WriterCase{"DualRight", Finish("RightDoublePort", "", "", ""), kFinishing,
                   Finishings({"StapleDualRight"})},
        WriterCase{"DualBottom", Finish("BottomDoublePort", "", "", ""), kFinishing,
                   Finishings({"StapleDualBottom"})},
        WriterCase{"UnknownStapleKeepsBlock", Finish("Center", "", "", ""), kFinishing,
                   Finishings({})},
        WriterCase{"PunchLeftDefaultHoles", Finish("", "Left", "", ""), kFinishing,
                   Finishings({"Punch2HoleLeft"})},
        WriterCase{"PunchTopThree", Finish("None", "Top", "3Holes", ""), kFinishing,
                   Finishings({"Punch3HoleTop"})},
        WriterCase{"PunchRightFour", Finish("", "Right", "4Holes", ""), kFinishing,
                   Finishings({"Punch4HoleRight"})},
        WriterCase{"PunchBottomTwo", Finish("", "Bottom", "2Holes", ""), kFinishing,
                   Finishings({"Punch2HoleBottom"})},
        WriterCase{"PunchOtherEdge", Finish("", "Centre", "3Holes", ""), kFinishing,
                   Finishings({})},
        WriterCase{"StapleThenPunch", Finish("LeftDoublePort", "Left", "2Holes", ""), kFinishing,
                   Finishings({"StapleDualLeft", "Punch2HoleLeft"})},
        WriterCase{"LeftSig", Finish("", "", "", "LeftSig"), kFinishing,
                   Finishings({"BindLeftPortrait"})},
        WriterCase{"RightSig", Finish("", "", "", "RightSig"), kFinishing,
                   Finishings({"BindRightPortrait"})},
        WriterCase{"LeftSigCenterStaple", Finish("", "", "", "LeftSigCenterStaple"), kFinishing,
                   Finishings({"BookletMaker", "BindLeftPortrait"})},
        WriterCase{"RightSigCenterStaple", Finish("", "", "", "RightSigCenterStaple"), kFinishing,
                   Finishings({"BookletMaker", "BindRightPortrait"})},
        WriterCase{"LeftSigFold", Finish("", "", "", "LeftSigFold"), kFinishing,
                   Finishings({"BookletFold", "BindLeftPortrait"})},
        WriterCase{"RightSigFoldAfterPunch", Finish("", "Top", "4Holes", "RightSigFold"),
                   kFinishing, Finishings({"Punch4HoleTop", "BookletFold", "BindRightPortrait"})},
        WriterCase{"OtherSignature", Finish("", "", "", "Saddle"), kFinishing, Finishings({})}),
    CaseName);

// The name of the one element a ticket line holds: "Name" for an open or value line, "/Name"
// for a close line, "" when the line is anything else.
std::string ElementOf(const std::string &line) {
    const std::size_t open = line.find_first_not_of(" \t");
    if (open == std::string::npos || line[open] != '<')
        return {};
    const std::size_t close = line.find('>', open);
    if (close == std::string::npos)
        return {};
    const std::string name = line.substr(open + 1, close - open - 1);
    const std::string rest = line.substr(close + 1);
    // Nothing after the first tag means that this is an opening or closing line, so the name is
    // returned with its slash if it has one.
    if (rest.empty())
        return name;
    const std::string end = "</" + name + ">";
    // A closing tag followed by more text, or a value line that does not end with its own closing
    // tag, counts as malformed. For example, "<JobName>x</JobName><Evil>1</Evil>" ends with the
    // wrong tag and gives "".
    if (name.starts_with("/") || !rest.ends_with(end))
        return {};
    const std::string value = rest.substr(0, rest.size() - end.size());
    // Catches raw markup inside a value even if the outer tags match: "<JobName>a<b</JobName>" has
    // the value "a<b" and gives "". Escaped text contains neither bracket and passes.
    return value.find_first_of("<>") == std::string::npos ? name : std::string();
}

// Reduces a ticket to its sequence of tags so that two tickets can be compared without their
// values. Closing tags are listed as well, so a change in nesting shows up and not just a change
// in the set of elements.
std::vector<std::string> ElementNames(const std::string &ticket) {
    std::vector<std::string> names;
    const std::vector<std::string> lines = Lines(ticket);
    // Starts at the second line, leaving the first one out of the check. An empty ticket yields an
    // empty list.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        names.push_back(ElementOf(lines[i]));
        // Reports the offending line but carries on, so a single malformed line does not hide
        // later ones.
        EXPECT_FALSE(names.back().empty()) << lines[i];
    }
    return names;
}

// Every text value that reaches the ticket gets markup, quotes and line breaks: the tree
// stays the same one, and each value stays on its own line.
TEST(Ticket, HostileValuesAddNoElement) {
    // Combines the five markup characters, both line break characters and a closing tag that
    // matches a real element. If written unescaped it would end JobName early, add an Evil element
    // and split the line.
    const std::string hostile = "a\"b'c&d<e>f\ng\rh</JobName><Evil>1</Evil>";
    auto setUp = [](Job &job, bool hostileValues, const std::string &text) {
        // Chooses between the plain and the hostile value at each place, so both runs go through
        // the same assignments and differ only in the text.
        auto pick = [&](const char *safe) { return hostileValues ? text : std::string(safe); };
        PrintTypeOptions &pt = job.options.PrintTypeOption;
        pt.documentNameType = 2;
        pt.documentName = pick("doc");
        pt.userName = pick("bob");
        pt.password = pick("1234");
        pt.delayPrintTime = pick("09:05:00");
        PTStdDocumentNameForUTF8 = pick("title");
        job.owner = pick("alice");
        job.copies = pick("2");
        FeaturesOptions &f = job.options.FeaturesOption;
        // A booklet signature and an enabled margin are fixed in both runs so that the sheet count
        // and the creep, which are fed from job text, are part of the ticket being compared.
        f.signature = "LeftSig";
        f.signatureVolume = pick("5");
        f.bookletMarginSwitch = "1";
        f.bookletMarginShift = pick("4");
        // Neither "1" nor the hostile text contains an x, so both runs have a single size field,
        // as in CustomOneField, and should give the same empty MediaSize.
        f.media = "Custom." + pick("1");
        job.options.PPDOption.emitPageSizeDefault = "True";
        // Keywords that name nothing known: the hostile run must give the same tree.
        for (qz::TextBuffer *field :
             {&f.collate, &f.inputSlot, &f.mediaType, &f.colorMode, &f.outputMode, &f.staple,
              &f.punch, &f.numPunchHoles, &f.jog, &f.frontCover, &f.backCover})
            field->assign(pick("Other"));
    };
    // These types are the ones that write job names; type 1 writes none, as the Normal case shows.
    // Together they cover the passcode, the proof print block, the hold time and an absent key.
    for (const int printType : {2, 3, 4, -1}) {
        Job safe;
        safe.options.PrintTypeOption.printType = printType;
        setUp(safe, false, hostile);
        Job attacked;
        attacked.options.PrintTypeOption.printType = printType;
        setUp(attacked, true, hostile);
        const std::string ticket = attacked.Ticket();
        // Only the tag sequences have to agree, since the values differ by design. ElementNames
        // also fails on its own for any line that does not hold exactly one element.
        EXPECT_EQ(ElementNames(ticket), ElementNames(safe.Ticket())) << ticket;
        EXPECT_EQ(ticket.find("<Evil>"), std::string::npos);
    }
}

TEST(Ticket, EscapesEveryMarkupCharacter) {
    // Newline and carriage return become numeric references, so a value cannot break its line. A
    // tab stays as it is, and the control character 0x01, which XML 1.0 does not allow, is
    // dropped.
    qz::FixedText<512> out;
    DecodeCupsReservedChar("R&D <plan> \"q\" 'a'\n\r\t\x01z", out);
    EXPECT_EQ(out.str(), "R&amp;D &lt;plan&gt; &quot;q&quot; &apos;a&apos;&#10;&#13;\tz");
}

TEST(Ticket, EscapingStopsBeforeAnEntityWouldBeCut) {
    qz::FixedText<512> out;
    DecodeCupsReservedChar(std::string(254, '"'), out);
    // 254 quotes would need 254 * 6 = 1524 bytes. The result holds 85 whole entities, 510 bytes,
    // and ends with a complete one.
    EXPECT_EQ(out.size(), 510u);
    EXPECT_TRUE(out.view().ends_with("&quot;"));

    DecodeCupsReservedChar(std::string(600, 'a'), out);
    // The sizes in this test fit one rule: a character is added only while fewer than 506 bytes
    // are present, so the longest entity, six bytes, ends at 511 at most. Single letters therefore
    // stop at 506, while quotes go from 504 to 510. The buffer was nearly full before this call,
    // so the result also shows that each call replaces the old contents.
    EXPECT_EQ(out.size(), 506u);
}

const std::string kA = "\xe3\x81\x82"; // HIRAGANA LETTER A, three bytes

std::string Repeat(const std::string &text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A value taken from the job that is not UTF-8 as it stands; the ticket must still be.
struct TextCase {
    const char *name;
    std::function<void(Job &)> setup;
    std::string element;
    std::string expected; // the element's text in the ticket
};

void PrintTo(const TextCase &c, std::ostream *os) {
    *os << c.name;
}

// Checks whole tickets instead of single writers, because damaged text has to leave the complete
// document decodable and parseable.
class TicketText : public testing::TestWithParam<TextCase> {};

TEST_P(TicketText, TicketStaysWellFormedUTF8) {
    Job job;
    // Set before the case's setup so that the setup can override it, as the owner and hold time
    // cases do with type 4. Type 2 is a useful default because it writes the user name.
    job.options.PrintTypeOption.printType = 2;
    GetParam().setup(job);
    const std::string ticket = job.Ticket();
    // Decoding comes first so that a bad byte is reported as an encoding problem and not left to
    // the XML parser.
    EXPECT_TRUE(DecodeUTF8ToUnits(ticket).has_value()) << ticket;
    pugi::xml_document doc;
    // A fatal check, since looking up elements makes no sense if parsing failed. The same holds
    // for the lookup below, which takes the first element with the wanted name.
    ASSERT_TRUE(doc.load_string(ticket.c_str())) << ticket;
    const pugi::xml_node found =
        doc.find_node([&](pugi::xml_node n) { return n.name() == GetParam().element; });
    ASSERT_TRUE(found) << ticket;
    // The parser has already resolved entities, so the expected text is written unescaped, unlike
    // in the writer tables.
    EXPECT_EQ(found.text().as_string(), GetParam().expected);
}

// Invalid bytes are dropped one by one and valid text around them is kept: in the other-encoding
// case the 0x83 bytes vanish and the ASCII letters between them stay, giving "eXg ok".
INSTANTIATE_TEST_SUITE_P(
    Values, TicketText,
    testing::Values(
        // The user name field holds 72 bytes: the 25th character does not fit whole.
        TextCase{"UserNameCutInsideACharacter",
                 [](Job &j) { j.options.PrintTypeOption.userName = "a" + Repeat(kA, 30); },
                 "RequestingUserName", "a" + Repeat(kA, 23)},
        TextCase{"UserNameInAnotherEncoding",
                 [](Job &j) { j.options.PrintTypeOption.userName = "\x83\x65\x83X\x83g ok"; },
                 "RequestingUserName", "eXg ok"},
        TextCase{"OwnerCutAtTheNameLimit",
                 [](Job &j) {
                     j.options.PrintTypeOption.printType = 4;
                     // 100 characters take 300 bytes. The limit of 254 has room for 84 of them,
                     // 252 bytes; the 85th would end at 255 and is left out whole.
                     j.owner = Repeat(kA, 100);
                 },
                 "RequestingUserName", Repeat(kA, 84)},
        TextCase{"DocumentNameWithOverlongAndSurrogateForms",
                 [](Job &j) {
                     j.options.PrintTypeOption.documentNameType = 2;
                     // Holds an overlong form of a slash, an encoded surrogate, and U+FFFE, which
                     // is valid UTF-8 but not an allowed XML character; all three have to
                     // disappear. The literal is split before "e" because that letter is a hex
                     // digit and would otherwise extend the \xaf escape.
                     j.options.PrintTypeOption.documentName = "r\xc0\xaf"
                                                              "e\xed\xa0\x80p\xef\xbf\xbe" +
                                                              kA;
                 },
                 "JobName", "rep" + kA},
        TextCase{"TitleCutInsideACharacter",
                 [](Job &j) {
                     j.options.PrintTypeOption.documentNameType = 1;
                     // The title ends with two of the three bytes of a character, as if cut at a
                     // fixed length. The incomplete tail is removed and not completed or replaced.
                     PTStdDocumentNameForUTF8 = "x" + kA.substr(0, 2);
                 },
                 "JobName", "x"},
        TextCase{"HoldTimeWithStrayBytes",
                 [](Job &j) {
                     j.options.PrintTypeOption.printType = 4;
                     // Removing the stray bytes leaves "09:30", and the zeros are then appended
                     // directly, without another colon, which gives "09:3000".
                     j.options.PrintTypeOption.delayPrintTime = "09\xff:30\xe3\x81";
                 },
                 "JobHoldUntilTime", "09:3000"},
        TextCase{"SheetsPerSubsetWithStrayBytes",
                 [](Job &j) {
                     j.options.FeaturesOption.signature = "LeftSig";
                     // The literal is split so that the digit 5 is not read as part of the \xf8
                     // escape. With both stray bytes gone, the number 5 remains readable.
                     j.options.FeaturesOption.signatureVolume = "\xf8"
                                                                "5\x80";
                 },
                 "SheetsPerSubset", "5"}),
    [](const testing::TestParamInfo<TextCase> &info) { return info.param.name; });

TEST(Ticket, EscapingNeverCutsACharacter) {
    qz::FixedText<512> out;
    // 170 characters of three bytes fill 510 bytes; the room check stops at 507.
    DecodeCupsReservedChar(Repeat(kA, 200), out);
    // 168 characters are 504 bytes, which still leaves room for one more; at 507 there is no
    // longer room for the longest entity, so 169 characters are kept.
    EXPECT_EQ(out.view(), Repeat(kA, 169));
    DecodeCupsReservedChar("ab" + Repeat("\xf0\x9f\x98\x80", 200), out);
    EXPECT_TRUE(DecodeUTF8ToUnits(out.view()).has_value());
    // The two letters shift the four-byte characters off a multiple of four. 125 of them end at
    // 502, one more brings the total to 506, and there the copy stops with the last character
    // whole.
    EXPECT_EQ(out.size(), 2u + 4 * 126);
}

} // namespace
