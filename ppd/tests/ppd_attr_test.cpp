/*
 * Checks the attribute lookups, which match by the beginning of a name or value, and the rewriting
 * of a keyword's vendor prefix. The lookup tests share one PPD file whose attribute order matters,
 * since the first match wins. The keyword tests build a small PPD for each case, because the
 * result depends on its Manufacturer line.
 */
#include "ppd_attr.h"
#include "ppd_test_support.h"

#include <gtest/gtest.h>

using namespace ppdtest;

namespace {

class LookupsPPD : public ::testing::Test {
  protected:
    PPDHandle ppd = OpenPPD(DataPath("ppdtest-lookups.ppd"));
};

TEST_F(LookupsPPD, PrefixLookupTakesTheFirstAttributeInFileOrder) {
    // *QZXCDFSettingX comes before *QZXCDFSetting and starts with the wanted name.
    const ppd_attr_t *attr = ppdFindAttr_ALT(ppd.get(), "QZXCDFSetting", nullptr);
    // Stops the test here on a null result, since the next lines read through the pointer.
    ASSERT_NE(attr, nullptr);
    EXPECT_STREQ(attr->name, "QZXCDFSettingX");
    EXPECT_STREQ(attr->value, "/nonexistent/first");

    // An empty name agrees with every attribute; the specifier is not looked at.
    EXPECT_STREQ(ppdFindAttr_ALT(ppd.get(), "", "ignored")->name, "FormatVersion");
    // The wanted name must be a prefix of the attribute's name, not the reverse, and letter case
    // counts.
    EXPECT_EQ(ppdFindAttr_ALT(ppd.get(), "QZXCDFSettingY", nullptr), nullptr);
    EXPECT_EQ(ppdFindAttr_ALT(ppd.get(), "qzxcdfsetting", nullptr), nullptr);
    EXPECT_EQ(ppdFindAttr_ALT(nullptr, "QZ", nullptr), nullptr);
}

TEST_F(LookupsPPD, PrefixLookupWithSpecifier) {
    const ppd_attr_t *user = ppdFindAttr_ALT_SPEC(ppd.get(), "QZXAccounting", "Us");
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->value, "Off");
    // The same name leads to different attributes: "Us" to the one with the value Off, an empty
    // specifier to one with On. A specifier that agrees with none gives nullptr even though the
    // name exists.
    EXPECT_STREQ(ppdFindAttr_ALT_SPEC(ppd.get(), "QZXAccounting", "")->value, "On");
    EXPECT_EQ(ppdFindAttr_ALT_SPEC(ppd.get(), "QZXAccounting", "Guest"), nullptr);
}

TEST_F(LookupsPPD, KeywordSupportedWhenTheValueStartsWithThePrefix) {
    EXPECT_TRUE(CheckIfPPDKeywordSupported(ppd.get(), "QZXPrintTypeSettings", "Default04"));
    EXPECT_FALSE(CheckIfPPDKeywordSupported(ppd.get(), "QZXPrintTypeSettings", "Default05"));
    EXPECT_FALSE(CheckIfPPDKeywordSupported(ppd.get(), "QZXPrintTypeSettings", "default04"));
    // An empty prefix agrees with any value, even an empty one, but the attribute itself must
    // exist.
    EXPECT_FALSE(CheckIfPPDKeywordSupported(ppd.get(), "QZXMissing", ""));
    EXPECT_TRUE(CheckIfPPDKeywordSupported(ppd.get(), "QZEmptyValue", ""));
}

TEST_F(LookupsPPD, CDFKeyExistTakesNamesOfUpTo19Bytes) {
    EXPECT_TRUE(CDFKeyExist(ppd.get(), "QZXCDFSetting"));
    EXPECT_FALSE(CDFKeyExist(ppd.get(), "QZXNoSuchSetting"));
    EXPECT_TRUE(CDFKeyExist(ppd.get(), "QZXPrintTypeSetting")); // 19 bytes, a prefix
    // 20 bytes do not fit the name field; cut to 19 they would match the line above.
    EXPECT_FALSE(CDFKeyExist(ppd.get(), "QZXPrintTypeSettings"));
}

// `name` becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. A null `manufacturer` leaves the Manufacturer line out of the PPD.
struct FixCase {
    const char *name;
    const char *manufacturer;
    const char *keyword;
    const char *expected;
    friend void PrintTo(const FixCase &c, std::ostream *os) { *os << c.name; }
};

class FixKeyword : public ::testing::TestWithParam<FixCase> {};

TEST_P(FixKeyword, NormalisesTheVendorPrefixOfVendorPPDs) {
    const FixCase &c = GetParam();
    TempDir dir;
    const std::string body = c.manufacturer == nullptr
                                 ? std::string()
                                 : "*Manufacturer: \"" + std::string(c.manufacturer) + "\"\n";
    PPDHandle ppd = PPDFromBody(dir, body);
    // Starts filled so that a result that is appended, or not written when the keyword stays as it
    // is, fails.
    qz::FixedText<64> out("stale text that must go");
    FixPPDKeywordAccordingToType(ppd.get(), c.keyword, out);
    EXPECT_EQ(out, c.expected);
}

// Only the manufacturer "QZ", in exactly that spelling, turns on the change. Then the first two
// letters are matched in any case and become "QZ", while the rest keeps its case: "Qzstaple" gives
// "QZstaple". A keyword shorter than the prefix is copied as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixKeyword,
    ::testing::Values(FixCase{"LowerCasePrefix", "QZ", "qzXFeaturesSettings",
                              "QZXFeaturesSettings"},
                      FixCase{"MixedCasePrefix", "QZ", "Qzstaple", "QZstaple"},
                      FixCase{"AlreadyUpperCase", "QZ", "QZPunch", "QZPunch"},
                      FixCase{"OtherPrefix", "QZ", "XYFold", "XYFold"},
                      FixCase{"ShorterThanPrefix", "QZ", "q", "q"},
                      FixCase{"LowerCaseManufacturer", "qz", "qzPunch", "qzPunch"},
                      FixCase{"OtherManufacturer", "QZ Corp", "qzPunch", "qzPunch"},
                      FixCase{"NoManufacturer", nullptr, "qzPunch", "qzPunch"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
