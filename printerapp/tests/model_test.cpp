// The models read from our PPDs, the names made from PPD names, the filter options of a job's
// settings, and the checks of a request, without a running application.
#include "job_options.h"
#include "model.h"
#include "validate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cups/cups.h>

using namespace qzapp;

namespace {

const std::string kPpds = std::string(QZ_SOURCE_DIR) + "/resources/tests/ppd";

// ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is recorded with
// its error and the test goes on with whatever the model holds.
Model Read(const std::string &file) {
    Model model;
    std::string error;
    EXPECT_TRUE(ReadModel(kPpds + "/" + file, model, error)) << error;
    return model;
}

// The order of the choices is kept, so the comparisons in the tests also check the order in which
// a client sees them.
std::vector<std::string> Keywords(const std::vector<Choice> &choices) {
    std::vector<std::string> out;
    for (const Choice &c : choices)
        out.push_back(c.keyword);
    return out;
}

TEST(Models, OnePerShippedPpdNamedAfterTheModel) {
    const std::vector<Model> models = ReadModels(kPpds);
    std::vector<std::string> names;
    for (const Model &m : models)
        names.push_back(m.driverName);
    // Driver names are not file names: the tests below read qz-account-vermoll.ppd and
    // qz-account-c40.ppd, yet no name here starts with qz-account. The order of the list is
    // checked as well.
    EXPECT_EQ(names, (std::vector<std::string>{"qz-office-c40", "qz-office-c40j", "qz-office-c50",
                                               "qz-vermoll-00", "qz-office-c30", "qz-office-c30u",
                                               "qz-office-c75f"}));
    for (const Model &m : models) {
        SCOPED_TRACE(m.driverName);
        // PAPPL's driver data has room for 32 vendor attributes, so a model with more could not be
        // passed on whole.
        EXPECT_LE(m.vendor.size(), 32u);
        // mediaDefault is an index into this list, so an empty list would leave it pointing at
        // nothing.
        EXPECT_FALSE(m.media.empty());
        for (const VendorOption &v : m.vendor) {
            EXPECT_TRUE(v.attribute.starts_with("qz-"));
            EXPECT_EQ(v.attribute.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"),
                      std::string::npos);
            // Nothing set up by the administrator or secret is a job attribute.
            EXPECT_EQ(v.attribute.find("passcode"), std::string::npos);
            EXPECT_EQ(v.attribute.find("passwd"), std::string::npos);
            EXPECT_EQ(v.attribute.find("hard-disk"), std::string::npos);
        }
    }
}

TEST(Models, SettingsOfTheC30) {
    const Model m = Read("qz-office-c30.ppd");
    EXPECT_EQ(m.makeAndModel, "QZ Office C30");
    EXPECT_EQ(m.media.size(), 3u);
    EXPECT_EQ(m.media[m.mediaDefault].pwgName, "iso_a4_210x297mm");
    // Sizes are in hundredths of a millimetre: 21000 is the 210 mm width of A4.
    EXPECT_EQ(m.media[m.mediaDefault].width, 21000);
    // Trays do not follow KeywordFromPpdName, which turns Tray1 into tray1. Here the number is set
    // off by a hyphen, and FilterOptions has to find the way back from tray-2 to Tray2.
    EXPECT_EQ(Keywords(m.sources),
              (std::vector<std::string>{"auto", "tray-1", "tray-2", "by-pass-tray"}));
    EXPECT_EQ(Keywords(m.types), (std::vector<std::string>{"stationery", "stationery-recycled",
                                                           "stationery-heavyweight"}));
    // A model without bin choices has an empty list, which is not the same as refusing every
    // output-bin: the running c30 accepts face-down and refuses stacker-1.
    EXPECT_TRUE(m.bins.empty());
    EXPECT_EQ(Keywords(m.sides), (std::vector<std::string>{"one-sided", "two-sided-long-edge",
                                                           "two-sided-short-edge"}));
    EXPECT_TRUE(m.colorOption);
    EXPECT_EQ(m.passcodeMinimum, 4);
    // ASSERT stops the test on null, before the next line follows the pointer. The two settings of
    // a punch template are the edge and the number of holes, as in QZPunch=Top
    // QZNumPunchHoles=3Holes further down.
    ASSERT_NE(m.findTemplate("punch-quad-top"), nullptr);
    EXPECT_EQ(m.findTemplate("punch-quad-top")->settings.size(), 2u);
    ASSERT_NE(m.findVendor("qz-jog"), nullptr);
    EXPECT_EQ(m.findVendor("qz-jog")->ppdOption, "Jog");
    EXPECT_EQ(m.findVendor("qz-jog")->defaultKeyword, "none");
    // The shortest passcode is kept in passcodeMinimum and is not offered to clients as an
    // attribute.
    EXPECT_EQ(m.findVendor("qz-min-digit-passcode"), nullptr);
    // Empty means no custom sizes, which is why a custom size yields no option for this model in
    // the FilterOptions test.
    EXPECT_TRUE(m.customMin.empty());
}

TEST(Models, CustomRangeAndPasscodeRule) {
    const Model c75 = Read("qz-office-c75f.ppd");
    // PPD sizes are in points and these names in millimetres: 283 points x 25.4 / 72 is 99.836,
    // written as 99.84. Trailing zeros are dropped, so 3401 points, 1199.797 mm, becomes 1199.8
    // and not 1199.80.
    EXPECT_EQ(c75.customMin, "custom_min_99.84x148.17mm");
    EXPECT_EQ(c75.customMax, "custom_max_458.61x1199.8mm");
    EXPECT_EQ(Keywords(c75.bins), (std::vector<std::string>{"auto", "face-down", "stacker-1"}));
    const Model vermoll = Read("qz-account-vermoll.ppd");
    EXPECT_EQ(vermoll.passcodeMinimum, 6);
}

TEST(Models, UnreadablePpdIsNoModel) {
    Model model;
    std::string error;
    EXPECT_FALSE(ReadModel(kPpds + "/missing.ppd", model, error));
    EXPECT_FALSE(error.empty());
}

TEST(Keywords, MadeFromPpdNames) {
    // A hyphen goes before a capital that starts a word, also after a digit (2Holes) and at the
    // end of a run of capitals (PDFRasterized), but not between a letter and a digit (Tray1, A4).
    // A leading QZ is dropped unless it is the whole name. Underscores and spaces become hyphens.
    const std::pair<const char *, const char *> cases[] = {
        {"UpperLeft", "upper-left"},
        {"QZOutputMode", "output-mode"},
        {"2Holes", "2-holes"},
        {"1stTray", "1st-tray"},
        {"PDFRasterizedMode", "pdf-rasterized-mode"},
        {"Tray1", "tray1"},
        {"EndOfSet", "end-of-set"},
        {"A4", "a4"},
        {"Jog", "jog"},
        {"QZ", "qz"},
        {"Sig_Tray 4", "sig-tray-4"},
    };
    for (const auto &[ppd, keyword] : cases)
        EXPECT_EQ(KeywordFromPpdName(ppd), keyword) << ppd;
    EXPECT_EQ(TemplateKeyword("StapleTopLeft"), "staple-top-left");
    EXPECT_EQ(TemplateKeyword("FoldZ"), "fold-z");
    // A name that is already a keyword comes back unchanged, so either spelling can be passed in.
    EXPECT_EQ(TemplateKeyword("punch-dual-left"), "punch-dual-left");
}

// Builds one settings value inside a table row, starting from the defaults. The parameter is a
// plain function pointer, so only lambdas without captures fit.
JobSettings Set(void (*fill)(JobSettings &)) {
    JobSettings settings;
    fill(settings);
    return settings;
}

TEST(FilterOptions, SettingsBecomeThePpdChoicesTheFilterReads) {
    const Model c30 = Read("qz-office-c30.ppd");
    struct Case {
        const char *name;
        JobSettings settings;
        const char *expected;
    };
    // Settings left at their defaults add nothing, so each row shows just the options its own
    // fields cause. A value the model does not offer is left out without an error, and the
    // expected text is then empty or lacks that option.
    const Case cases[] = {
        {"size only", Set([](JobSettings &s) { s.mediaSize = "iso_a3_297x420mm"; }), "media=A3"},
        {"unknown size left out", Set([](JobSettings &s) { s.mediaSize = "iso_a0_841x1189mm"; }),
         ""},
        {"tray and type", Set([](JobSettings &s) {
             s.mediaSource = "tray-2";
             s.mediaType = "stationery-recycled";
         }),
         "InputSlot=Tray2 MediaType=Recycled"},
        {"short edge", Set([](JobSettings &s) { s.sides = "two-sided-short-edge"; }),
         "Duplex=DuplexTumble com.apple.print.PrintSettings.PMDuplexing..n.=3"},
        {"one side", Set([](JobSettings &s) { s.sides = "one-sided"; }), "Duplex=None"},
        {"colour", Set([](JobSettings &s) { s.colorMode = "monochrome"; }), "QZColorMode=Black"},
        {"auto colour", Set([](JobSettings &s) { s.colorMode = "auto"; }), ""},
        {"collation",
         Set([](JobSettings &s) { s.documentHandling = "separate-documents-uncollated-copies"; }),
         "Collate=False"},
        {"punch", Set([](JobSettings &s) { s.templates = {"punch-triple-top"}; }),
         "QZPunch=Top QZNumPunchHoles=3Holes"},
        {"unknown template left out", Set([](JobSettings &s) { s.templates = {"fold-z"}; }), ""},
        {"vendor", Set([](JobSettings &s) {
             // Both halves are translated back to the PPD's spelling: qz-jog to Jog and end-of-job
             // to EndOfJob.
             s.vendor = {{"qz-jog", "end-of-job"}};
         }),
         "Jog=EndOfJob"},
        {"vendor value not offered", Set([](JobSettings &s) {
             s.vendor = {{"qz-jog", "sideways"}};
         }),
         ""},
        {"secure and accounted", Set([](JobSettings &s) {
             // The passcode brings job-password-encryption=none with it although no field here
             // asks for it. The space in the account id is what makes the encoder add quotes.
             s.accountId = "sales dept";
             s.accountingUserId = "bob";
             s.password = "1234";
         }),
         "job-password=1234 job-password-encryption=none job-account-id=\"sales dept\" "
         "job-accounting-user-id=bob"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EncodeOptions(FilterOptions(c30, c.settings)), c.expected) << c.name;

    const Model c75 = Read("qz-office-c75f.ppd");
    const JobSettings custom = Set([](JobSettings &s) {
        s.mediaSize = "custom_150x200mm";
        s.mediaWidth = 15000;
        s.mediaLength = 20000;
    });
    // The size is converted to whole points by cutting off the fraction: 15000 x 72 / 2540 is
    // 425.2 and gives 425, while 20000 x 72 / 2540 is 566.9 and gives 566, not 567.
    EXPECT_EQ(EncodeOptions(FilterOptions(c75, custom)), "media=Custom.425x566");
    EXPECT_EQ(EncodeOptions(FilterOptions(c30, custom)), "");
}

TEST(FilterOptions, EncodedValuesParseBack) {
    // The values hold what cupsParseOptions treats specially: spaces, both kinds of quote,
    // backslashes and braces, and also nothing at all.
    const OptionList list = {{"a", "plain"},       {"b", "two words"}, {"c", "quote\"d"},
                             {"d", "back\\slash"}, {"e", ""},          {"f", "{braced}"},
                             {"g", "it's"}};
    cups_option_t *parsed = nullptr;
    const int count = cupsParseOptions(EncodeOptions(list).c_str(), 0, &parsed);
    // The count shows that no value was split: an unquoted space in "two words" would make words
    // an option of its own.
    ASSERT_EQ(count, static_cast<int>(list.size()));
    for (const auto &[name, value] : list) {
        const char *got = cupsGetOption(name.c_str(), count, parsed);
        ASSERT_NE(got, nullptr) << name;
        EXPECT_EQ(got, value) << name;
    }
    cupsFreeOptions(count, parsed);
}

// The checks on an IPP message as a client builds it.
TEST(Validate, NamesEachAttributeTheModelCannotHonour) {
    const Model c75 = Read("qz-office-c75f.ppd");
    const Model c40 = Read("qz-account-c40.ppd");
    struct Case {
        // A reference, so the models read above must outlive the table.
        const Model &model;
        const char *options;
        std::vector<std::string> refused;
    };
    // The refused names are compared in order, and good attributes beside a bad one must not be
    // named: qz-jog passes while qz-sig-vol is refused. A collection is refused for an extra
    // member even if its template is offered, as with stitching-locations.
    const Case cases[] = {
        {c75, "finishings-col={finishing-template=staple-top-left} output-bin=stacker-1", {}},
        {c75, "finishings-col={finishing-template=saddle-stitch}", {"finishings-col"}},
        {c75,
         "finishings-col={finishing-template=staple-top-left stitching-locations=10}",
         {"finishings-col"}},
        {c75, "finishings=3", {}},
        {c75, "finishings=4", {"finishings"}},
        {c40, "output-bin=face-down", {}},
        {c40,
         "output-bin=stacker-1 media-col={media-type=stationery}",
         {"output-bin", "media-col"}},
        {c40, "media-col={media-source=auto}", {}},
        {c75, "media-col={media-source=tray-1}", {"media-col"}},
        {c75, "qz-jog=per-copy qz-sig-vol=7-sheets", {"qz-sig-vol"}},
        {c75,
         "job-hold-until-time=2030-01-01T00:00:00Z job-hold-until=indefinite",
         {"job-hold-until-time"}},
        {c75, "job-password-encryption=sha2-256", {"job-password-encryption"}},
        {c75, "job-password-encryption=none", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        ipp_t *request = ippNewRequest(IPP_OP_VALIDATE_JOB);
        cups_option_t *list = nullptr;
        const int count = cupsParseOptions(c.options, 0, &list);
        // cupsEncodeOptions2 adds only the options that belong to the given group, so it takes two
        // passes to place them all. The operation group goes first because IPP wants it ahead of
        // the job group.
        cupsEncodeOptions2(request, count, list, IPP_TAG_OPERATION);
        cupsEncodeOptions2(request, count, list, IPP_TAG_JOB);
        // The request has its own copies of the values by now, so the parsed list can go before
        // the check runs.
        cupsFreeOptions(count, list);
        std::vector<std::string> refused;
        // The names are copied into strings here because ippDelete below frees the request and the
        // attributes in it.
        for (ipp_attribute_t *attr : UnsupportedAttributes(c.model, LookupIn(request)))
            refused.push_back(ippGetName(attr));
        EXPECT_EQ(refused, c.refused);
        ippDelete(request);
    }
}

} // namespace
