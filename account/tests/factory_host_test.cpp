// The built bundle through the print dialog host: which panes the factory offers for a PPD, in
// which order, and the product type and list length the Print Type pane is stamped with.
#include "account_fixture.h"

namespace qz::account::test {
namespace {

// Both must equal what panelKind() returns. kPT repeats the string that PrintTypePane searches for
// in the fixture, so a changed kind has to be changed in both places.
constexpr const char *kJBA = "com.tamsolin.qd.pdf15.qz.pde.AccountKind";
constexpr const char *kPT = "com.tamsolin.qd.pdf15.qz.pde.PrintTypeKind";

struct OfferCase {
    const char *name;
    const char *sample; // a sample PPD, or none for the case's lines on the base
    const char *lines;
    std::vector<std::string> kinds;
    const char *productType; // written by the Print Type pane; none without it
    int items;               // length of the print type list
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the struct's raw bytes.
void PrintTo(const OfferCase &c, std::ostream *out) {
    *out << c.name;
}

// With the model Vermoll, "False" for the print type alone leaves neither pane, although both
// settings attributes are present; "false" and "No" disable nothing. An attribute whose name
// merely begins with the settings name counts too, and the first one wins: Default02 in the longer
// name gives type 2, not the 3 of the Default03 after it. Default04 has no row in the Print Type
// table, yet the pane is offered with type 0, while "default02" brings no pane.
const OfferCase kOfferCases[] = {
    {"BaseSample", "qz-account-c40.ppd", "", {kJBA, kPT}, "0", 5},
    {"JapaneseSample", "qz-account-c40j.ppd", "", {kJBA, kPT}, "2", 4},
    {"VermollSample", "qz-account-vermoll.ppd", "", {kJBA, kPT}, "4", 3},
    {"Default04Sample", "qz-account-c50.ppd", "", {kJBA, kPT}, "0", 3},
    {"VermollPrintTypeDisabled",
     nullptr,
     "*QZDeviceModel: \"Vermoll\"\n*QZXEnablePrintType: \"False\"\n"
     "*QZXAccountingSettings: \"Default00-US\"\n*QZXPrintTypeSettings: \"Default00-US\"\n",
     {},
     nullptr,
     0},
    {"VermollAccountingDisabled",
     nullptr,
     "*QZDeviceModel: \"Vermoll\"\n*QZXEnableAccounting: \"False\"\n"
     "*QZXPrintTypeSettings: \"Default00-US\"\n",
     {},
     nullptr,
     0},
    {"VermollLowerCaseFalseEnables",
     nullptr,
     "*QZDeviceModel: \"Vermoll\"\n*QZXEnableAccounting: \"false\"\n*QZXEnablePrintType: "
     "\"No\"\n*QZXAccountingSettings: \"Vermoll00-EU\"\n*QZXPrintTypeSettings: \"Vermoll00-EU\"\n",
     {kJBA, kPT},
     "4",
     3},
    {"OtherModelIgnoresEnableAttributes",
     nullptr,
     "*QZDeviceModel: \"C40\"\n*QZXEnableAccounting: \"False\"\n*QZXEnablePrintType: "
     "\"False\"\n*QZXAccountingSettings: \"Default00-US\"\n*QZXPrintTypeSettings: "
     "\"Default00-US\"\n*QZXMailBoxSettings: \"1\"\n",
     {kJBA, kPT},
     "0",
     5},
    {"ModelMustBeExactlyVermoll",
     nullptr,
     "*QZDeviceModel: \"vermoll\"\n*QZXEnablePrintType: \"False\"\n"
     "*QZXPrintTypeSettings: \"Vermoll00-EU\"\n*QZXMailBoxSettings: \"1\"\n",
     {kPT},
     "4",
     5},
    {"OnlyPrintType", nullptr, "*QZXPrintTypeSettings: \"Default03-US\"\n", {kPT}, "3", 4},
    {"OnlyAccounting", nullptr, "*QZXAccountingSettings: \"Default01-JP\"\n", {kJBA}, nullptr, 0},
    {"Default02", nullptr, "*QZXPrintTypeSettings: \"Default02-US\"\n", {kPT}, "2", 4},
    {"PrefixedAttributeFirstWins",
     nullptr,
     "*QZXPrintTypeSettingsExtra: \"Default02-US\"\n*QZXPrintTypeSettings: \"Default03-US\"\n",
     {kPT},
     "2",
     4},
    {"KeyNotInTableGivesTypeZero",
     nullptr,
     "*QZXPrintTypeSettings: \"Default04-JP\"\n",
     {kPT},
     "0",
     3},
    {"KeyLookupIsCaseSensitive",
     nullptr,
     "*QZXPrintTypeSettings: \"default02-US\"\n",
     {},
     nullptr,
     0},
    {"MissingHelpPage", nullptr, "*QZXPrintTypeSettings: \"Default00-XX\"\n", {}, nullptr, 0},
    {"NoHyphen", nullptr, "*QZXPrintTypeSettings: \"Default00\"\n", {}, nullptr, 0},
    {"EmptyValue", nullptr, "*QZXPrintTypeSettings: \"\"\n", {}, nullptr, 0},
    {"SlashInProductKey",
     nullptr,
     "*QZXPrintTypeSettings: \"../QZPrintType_Default00-US\"\n",
     {},
     nullptr,
     0},
    {"SlashInHelpKey",
     nullptr,
     "*QZXPrintTypeSettings: \"Default00-../Help/SelectJobType_US\"\n",
     {},
     nullptr,
     0},
    {"NoSettingsAttributes", nullptr, "*QZDeviceModel: \"C40\"\n", {}, nullptr, 0},
};

// AccountEnvironment already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class OfferedPanes : public AccountEnvironment, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferedPanes, MatchTheRules) {
    const OfferCase &c = GetParam();
    const std::filesystem::path ppd =
        c.sample != nullptr ? kSamplePPDs / c.sample : WritePPD(c.name, c.lines);
    auto dialog = OpenDialog(ppd);
    ASSERT_TRUE(dialog);
    std::vector<std::string> kinds;
    for (auto &panel : dialog->panels())
        kinds.push_back(panel->panelKind());
    // Comparing whole vectors checks the order of the panes as well as their presence, and an
    // empty list demands that none is offered.
    EXPECT_EQ(kinds, c.kinds);
    platform::PDEPanel *pane = PrintTypePane(*dialog);
    // A null productType means the pane must be absent. The assertion also guarantees that
    // productType is not null further down, where it is compared with a string.
    ASSERT_EQ(pane != nullptr, c.productType != nullptr);
    if (pane == nullptr)
        return;
    auto *list = WidgetWithTag<platform::ui::PopUpButton>(pane->panelView(), 101);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemCount(), c.items);
    EXPECT_TRUE(pane->shouldPrint());
    // Ticket answers "<absent>" or "<not text>" when there is no string to read, so a value the
    // pane failed to write cannot match a type number.
    EXPECT_EQ(Ticket(*dialog, "PrintTypeProductTypeTicketKey"), c.productType);
}

// The case name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores; WritePPD also uses it as the file name.
INSTANTIATE_TEST_SUITE_P(Factory, OfferedPanes, ::testing::ValuesIn(kOfferCases),
                         [](const auto &info) { return std::string(info.param.name); });

using FactoryThroughHost = AccountEnvironment;

TEST_F(FactoryThroughHost, NoPPDOffersNothing) {
    auto dialog = OpenDialog({});
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->panels().empty());
}

// Both dialogs are open before either list is read, so entries shared between panes would show up
// as a wrong count: 3 for the first and 5 for the second.
TEST_F(FactoryThroughHost, TwoDialogsKeepTheirListsApart) {
    auto vermoll = OpenDialog(kSamplePPDs / "qz-account-vermoll.ppd", "Vermoll_Queue");
    auto base = OpenDialog(kSamplePPDs / "qz-account-c40.ppd");
    ASSERT_TRUE(vermoll && base);
    platform::PDEPanel *first = PrintTypePane(*vermoll);
    platform::PDEPanel *second = PrintTypePane(*base);
    ASSERT_TRUE(first && second);
    auto *firstList = WidgetWithTag<platform::ui::PopUpButton>(first->panelView(), 101);
    auto *secondList = WidgetWithTag<platform::ui::PopUpButton>(second->panelView(), 101);
    ASSERT_TRUE(firstList && secondList);
    EXPECT_EQ(firstList->itemCount(), 3);
    EXPECT_EQ(secondList->itemCount(), 5);
}

} // namespace
} // namespace qz::account::test
