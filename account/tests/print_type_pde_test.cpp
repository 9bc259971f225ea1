// The plug-in's library on its own: the factory's stamps on both panes, the pane's block reads
// from remembered values, and the ticket form of its texts.
#include "account_fixture.h"

#include <account_plugin.h>
#include <jba_pde.h>
#include <pde_panel_adapter.h>
#include <print_type_pde.h>
#include <utilities.h>

#include <tuple>

namespace qz::account::test {
namespace {

// The factory of the library linked into this program, with the built bundle registered.
class AccountLibrary : public AccountEnvironment {
  protected:
    // The base sets up first, then the plug-in kind is chosen and the bundle registered before the
    // factory is given it. A failed assertion here keeps the test body from running.
    void SetUp() override {
        AccountEnvironment::SetUp();
        controlkit::SelectAppPlugIn(controlkit::PlugInKind::Account);
        bundle_ = platform::Bundle::open(QZ_ACCOUNT_BUNDLE);
        ASSERT_TRUE(bundle_);
        ASSERT_TRUE(platform::Bundle::registerBundle(bundle_));
        ASSERT_TRUE(factory_.initWithBundle(bundle_.get()));
    }

    // The panes offered for the PPD made of the case's lines.
    std::optional<platform::PDEPanelList> Offer(std::string_view name, std::string_view lines,
                                                std::string_view queue = "Office_C40") {
        std::string error;
        // The host is kept in the fixture because the factory gets just a plain pointer to it.
        // Another call replaces it, so panes from the previous call must be gone by then.
        host_ = host::PrintDialogHost::create(queue, WritePPD(name, lines), error);
        // On failure host_ is null and the factory offers no panes, which stops the caller at its
        // own assertion.
        EXPECT_TRUE(host_) << error;
        return factory_.PDEPanelsForType(platform::kPDEPrintDialogType, host_.get());
    }
    // Returns null when the panel holds the other kind of pane. The pointer belongs to the panel
    // and is good only as long as the pane list lives.
    template <class Pane> static Pane *As(platform::PDEPanel &panel) {
        auto *adapter = dynamic_cast<controlkit::PDEPanelAdapter<Pane> *>(&panel);
        return adapter != nullptr ? &adapter->pane() : nullptr;
    }

    // Declared before the factory, which holds a plain pointer to it, and therefore destroyed
    // after it.
    std::shared_ptr<platform::Bundle> bundle_;
    PrintAccountPDEPlugIn factory_;
    std::unique_ptr<host::PrintDialogHost> host_;
};

// --- Factory stamps --------------------------------------------------------------------------

struct StampCase {
    const char *name;
    const char *lines;
    // Expected row of the accounting table.
    int jbaType; // -1: no accounting pane
    // Expected row of the Print Type table, also used to look up the expected interface file.
    int ptType;  // -1: no Print Type pane
    bool vermoll;
    const char *jbaNib;
};

void PrintTo(const StampCase &c, std::ostream *out) {
    *out << c.name;
}

// The part of a setting before the hyphen picks the row: "Vermoll00-EU" gives row 3 in the
// accounting table and row 4 in the Print Type table. A key not in the table falls back to row 0.
// The flag is expected only when the model is "Vermoll" and the setting picks a Vermoll row;
// either one by itself leaves it false.
const StampCase kStampCases[] = {
    {"VermollFamily",
     "*QZDeviceModel: \"Vermoll\"\n*QZXAccountingSettings: \"Vermoll00-EU\"\n"
     "*QZXPrintTypeSettings: \"Vermoll00-EU\"\n",
     3, 4, true, "QZPrintJBA_Vermoll00"},
    {"VermollKeysOtherModel",
     "*QZDeviceModel: \"C40\"\n*QZXAccountingSettings: \"Vermoll00-EU\"\n"
     "*QZXPrintTypeSettings: \"Vermoll00-EU\"\n",
     3, 4, false, "QZPrintJBA_Vermoll00"},
    {"Printer00", "*QZXAccountingSettings: \"Printer00-US\"\n", 4, -1, false,
     "QZPrintJBA_Printer00"},
    {"Default03", "*QZXAccountingSettings: \"Default03-US\"\n", 5, -1, false,
     "QZPrintJBA_Default03"},
    {"Default04", "*QZXAccountingSettings: \"Default04-US\"\n", 6, -1, false,
     "QZPrintJBA_Default04"},
    {"Default05NotInTable", "*QZXAccountingSettings: \"Default05-US\"\n", 0, -1, false,
     "QZPrintJBA_Default00"},
    {"UnknownRowKeepsFlagFalse",
     "*QZDeviceModel: \"Vermoll\"\n*QZXAccountingSettings: \"Default05-US\"\n"
     "*QZXPrintTypeSettings: \"Default04-US\"\n",
     0, 0, false, "QZPrintJBA_Default00"},
};

class FactoryStamps : public AccountLibrary, public ::testing::WithParamInterface<StampCase> {};

TEST_P(FactoryStamps, TypeFlagAndInterfaceFile) {
    const StampCase &c = GetParam();
    auto panes = Offer(c.name, c.lines);
    ASSERT_TRUE(panes);
    // Position of the next pane to check. The accounting pane comes first when both are offered,
    // and a missing one takes up no place.
    std::size_t next = 0;
    if (c.jbaType >= 0) {
        // Guards the indexing on the next line.
        ASSERT_GT(panes->size(), next);
        JBAPDE *jba = As<JBAPDE>(*(*panes)[next++]);
        ASSERT_NE(jba, nullptr);
        EXPECT_EQ(jba->getPDEType(), c.jbaType);
        EXPECT_EQ(jba->getOPSPDFDriver(), c.vermoll);
        EXPECT_EQ(jba->getPDENibFileNamePrintType(), c.jbaNib);
        // No view has been asked for yet, so the pane still counts as not initialized.
        EXPECT_TRUE(jba->IsFirstInitialize());
    }
    if (c.ptType >= 0) {
        ASSERT_GT(panes->size(), next);
        PrintTypePDE *pt = As<PrintTypePDE>(*(*panes)[next++]);
        ASSERT_NE(pt, nullptr);
        EXPECT_EQ(pt->getPDEType(), c.ptType);
        EXPECT_EQ(pt->getOPSPDFDriver(), c.vermoll);
        EXPECT_EQ(pt->getPDENibFileNamePrintType(), getPTProductInfoPtr()[c.ptType].nibFileName);
    }
    // Catches a pane the case did not expect, since each expected one has moved the position on by
    // one.
    EXPECT_EQ(panes->size(), next);
}

INSTANTIATE_TEST_SUITE_P(Account, FactoryStamps, ::testing::ValuesIn(kStampCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AccountLibrary, OnlyThePrintDialogTypeGetsPanes) {
    std::string error;
    host_ = host::PrintDialogHost::create("q", kSamplePPDs / "qz-account-c40.ppd", error);
    ASSERT_TRUE(host_);
    // An unknown type and a missing host are each refused. The last call uses the same factory and
    // host with the right type, which shows that the refusals come from the arguments.
    EXPECT_FALSE(factory_.PDEPanelsForType("00000000-0000-0000-0000-000000000000", host_.get()));
    EXPECT_FALSE(factory_.PDEPanelsForType(platform::kPDEPrintDialogType, nullptr));
    EXPECT_TRUE(factory_.PDEPanelsForType(platform::kPDEPrintDialogType, host_.get()));
}

TEST(AccountProductTables, RowsAndTypeRanges) {
    // The counts are asserted first because the lines below index the tables directly.
    ASSERT_EQ(getPTProductInfoCont(), 5);
    ASSERT_EQ(getJBAProductInfoCont(), 7);
    EXPECT_STREQ(getPTProductInfoPtr()[4].productKey, "Vermoll00");
    EXPECT_EQ(getPTProductInfoPtr()[4].productType, 4);
    EXPECT_STREQ(getJBAProductInfoPtr()[3].productKey, "Vermoll00");
    EXPECT_EQ(getJBAProductInfoPtr()[3].productType, 3);
    EXPECT_STREQ(getJBAProductInfoPtr()[5].productKey, "Default03");

    // A pane without a host is enough here, as setting the type needs no dialog.
    PrintTypePDE pt(nullptr);
    JBAPDE jba(nullptr);
    // A type outside the table, 0 to 4 here, becomes 0. Since 5 follows 4, the case also shows
    // that a bad type does not leave the previous one in place.
    const std::pair<int, int> ptTypes[] = {{-1, 0}, {0, 0}, {4, 4}, {5, 0}, {1 << 30, 0}};
    for (const auto &[given, kept] : ptTypes) {
        pt.setPDEType(given);
        EXPECT_EQ(pt.getPDEType(), kept) << given;
    }
    // The accounting table has seven rows, so 6 is kept and 7 becomes 0. The pair for 3 has to
    // stay last, because the check after the loop uses the type it leaves.
    const std::pair<int, int> jbaTypes[] = {{-7, 0}, {6, 6}, {7, 0}, {3, 3}};
    for (const auto &[given, kept] : jbaTypes) {
        jba.setPDEType(given);
        EXPECT_EQ(jba.getPDEType(), kept) << given;
    }
    // Setting the type also decides the interface file: row 3 is the Vermoll one.
    EXPECT_EQ(jba.getPDENibFileNamePrintType(), "QZPrintJBA_Vermoll00");
}

struct ConditionCase {
    const char *name;
    const char *lines;
    bool load;    // CheckLoadCondition(QZXEnablePrintType)
    bool vermoll; // CheckDeviceModelFromPPD(QZDeviceModel)
};

void PrintTo(const ConditionCase &c, std::ostream *out) {
    *out << c.name;
}

// Loading is refused for exactly "False"; no line, "false" or "No" allows it. The model must match
// "Vermoll" to the letter, so a trailing space fails. An attribute whose name merely begins with
// the key counts too, and the first in the file wins: in PrefixedFirst the "Old" line is read
// before the real one.
const ConditionCase kConditionCases[] = {
    {"Absent", "", true, false},
    {"False", "*QZXEnablePrintType: \"False\"\n*QZDeviceModel: \"Vermoll\"\n", false, true},
    {"LowerCase", "*QZXEnablePrintType: \"false\"\n*QZDeviceModel: \"VERMOLL\"\n", true, false},
    {"No", "*QZXEnablePrintType: \"No\"\n*QZDeviceModel: \"Vermoll \"\n", true, false},
    {"PrefixedFirst", "*QZXEnablePrintTypeOld: \"False\"\n*QZXEnablePrintType: \"True\"\n", false,
     false},
    {"ModelPrefixOnly", "*QZDeviceModelFamily: \"Vermoll\"\n", true, true},
};

// Both checks are static and read the PPD directly, so neither the bundle nor a factory is needed.
class LoadConditions : public AccountEnvironment,
                       public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(LoadConditions, ReadExactValues) {
    const ConditionCase &c = GetParam();
    ppd_file_t *ppd = ppdOpenFile(WritePPD(c.name, c.lines).c_str());
    ASSERT_NE(ppd, nullptr);
    EXPECT_EQ(PrintAccountPDEPlugIn::CheckLoadCondition(ppd, kEnablePrintTypeKey), c.load);
    EXPECT_EQ(PrintAccountPDEPlugIn::CheckDeviceModelFromPPD(ppd, kDeviceModelKey), c.vermoll);
    // The PPD was opened by this test and is released by it. The checks above do not end the test
    // early, so this line is reached even when they fail.
    ppdClose(ppd);
}

INSTANTIATE_TEST_SUITE_P(Account, LoadConditions, ::testing::ValuesIn(kConditionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AccountLibrary, JobStatusHoldsUntilThePrintCheckLetsThePrintGo) {
    auto panes = Offer("status", "*QZXPrintTypeSettings: \"Default00-US\"\n");
    ASSERT_TRUE(panes);
    // The PPD has no accounting line, and the Print Type pane is last in any case.
    PrintTypePDE *pane = As<PrintTypePDE>(*panes->back());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->getJobStatus(), kJobStatusHold);
    ASSERT_TRUE(pane->restoreValuesAndReturnError());
    // Restoring values must not release the job; just the print command below does that.
    EXPECT_EQ(pane->getJobStatus(), kJobStatusHold);
    // The PPD has no passcode option, so the print command has no passcode to ask for.
    EXPECT_FALSE(pane->IsPPDkeyPassCodeExist());
    EXPECT_TRUE(pane->OnClickPrintCommand());
    EXPECT_EQ(pane->getJobStatus(), kJobStatusPrint);
    EXPECT_TRUE(pane->ValidateUserPane());
}

TEST_F(AccountLibrary, PassCodeOptionFollowsTheFamily) {
    // Each family looks for its own option: QZPTPasswdLimit on the Vermoll model,
    // QZMinDigitPasscode on the other. The Print Type row is the same in all four cases, so the
    // model alone makes the difference.
    for (const auto &[model, option, expected] : {std::tuple{"C40", "QZMinDigitPasscode", true},
                                                  {"C40", "QZPTPasswdLimit", false},
                                                  {"Vermoll", "QZPTPasswdLimit", true},
                                                  {"Vermoll", "QZMinDigitPasscode", false}}) {
        const std::string lines = std::string("*QZDeviceModel: \"") + model +
                                  "\"\n*QZXPrintTypeSettings: \"Vermoll00-EU\"\n*OpenUI *" +
                                  option + ": PickOne\n*Default" + option + ": 4Digits\n*" +
                                  option + " 4Digits/4: \"\"\n*CloseUI: *" + option + "\n";
        // Model and option together give each PPD its own name.
        auto panes = Offer(std::string(model) + option, lines);
        ASSERT_TRUE(panes);
        PrintTypePDE *pane = As<PrintTypePDE>(*panes->back());
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->restoreValuesAndReturnError());
        EXPECT_EQ(pane->IsPPDkeyPassCodeExist(), expected) << model << " " << option;
    }
}

// --- Blocks from remembered values -----------------------------------------------------------

struct BlockCase {
    const char *name;
    // Empty for the print settings path, "10.6.0" for the preference store.
    const char *release;
    // No value means that the key is never written, which differs from an empty text.
    std::optional<std::string> stored;
    int kind;
    std::int32_t held; // the integer block before the read
    // Compared as text for both kinds of block, so a number appears here in decimal.
    std::string expected;
    bool result;
};

void PrintTo(const BlockCase &c, std::ostream *out) {
    *out << c.name;
}

// A missing value puts the default 1 in the block on both paths, but the settings path reports
// false and the store path true. A number that cannot be used leaves the block as it was and still
// succeeds: "7" keeps 1, "-1" keeps 2. Text is taken up to 255 bytes; a longer one, or one that is
// not valid UTF-8, leaves the block empty and fails.
const BlockCase kBlockCases[] = {
    {"MissingFromSettings", "", std::nullopt, kPrintTypeIntegerBlock, 2, "1", false},
    {"MissingFromStore", "10.6.0", std::nullopt, kPrintTypeIntegerBlock, 2, "1", true},
    {"Two", "", "2", kPrintTypeIntegerBlock, 1, "2", true},
    {"ZeroKeepsOne", "", "0", kPrintTypeIntegerBlock, 1, "1", true},
    {"ZeroKeepsTwo", "", "0", kPrintTypeIntegerBlock, 2, "2", true},
    {"NotANumberKeepsTwo", "10.6.0", "abc", kPrintTypeIntegerBlock, 2, "2", true},
    {"OutsideTheListKeepsOne", "", "7", kPrintTypeIntegerBlock, 1, "1", true},
    {"NegativeKeepsTwo", "", "-1", kPrintTypeIntegerBlock, 2, "2", true},
    {"Name", "", "Smith", kPrintTypeStringBlock, 0, "Smith", true},
    {"NameFromStore", "10.6.0", "山田", kPrintTypeStringBlock, 0, "山田", true},
    {"LongestName", "", std::string(255, 'a'), kPrintTypeStringBlock, 0, std::string(255, 'a'),
     true},
    {"OverlongName", "", std::string(256, 'a'), kPrintTypeStringBlock, 0, "", false},
    {"InvalidUTF8", "", "ab\xff", kPrintTypeStringBlock, 0, "", false},
    {"CutCharacter", "10.6.0", "ab\xe5\xb1", kPrintTypeStringBlock, 0, "", false},
};

class BlockRead : public AccountLibrary, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockRead, FollowsTheRemembered) {
    const BlockCase &c = GetParam();
    // Set before the panes are offered, since the release decides where the remembered value is
    // looked for.
    platform::setSystemReleaseText(c.release);
    auto panes = Offer(c.name, "*QZXPrintTypeSettings: \"Default00-US\"\n");
    ASSERT_TRUE(panes);
    PrintTypePDE *pane = As<PrintTypePDE>(*panes->back());
    ASSERT_NE(pane, nullptr);
    // Done before the value is stored, so that the read under test is the first to meet it.
    ASSERT_TRUE(pane->restoreValuesAndReturnError());
    // Values are stored under the queue name followed by the reference. The read below gets the
    // two parts separately and must arrive at the same key.
    const std::string key = std::string("Office_C40") + kDocumentNameReference;
    if (c.stored) {
        if (std::string_view(c.release).empty()) {
            const platform::SettingValue value(*c.stored);
            ASSERT_EQ(platform::PMPrintSettingsSetValue(host_->printSettings(), key, &value, false),
                      0);
        } else {
            ASSERT_TRUE(
                platform::setPreference(platform::PreferenceScope::CurrentUser, key, *c.stored));
        }
    }
    controlkit::DataBlock block(c.kind == kPrintTypeIntegerBlock ? controlkit::kNumberBlockSize
                                                                 : controlkit::kTextBlockSize);
    // Gives the block an earlier number, to tell a value that was kept from a default of 1 that
    // was filled in.
    block.setNumber(c.held);
    // The default handed to the read, passed by address and size. For text the default is an empty
    // string, whose size of 1 counts the terminator.
    const std::int32_t one = 1;
    const bool result =
        c.kind == kPrintTypeIntegerBlock
            ? pane->SetPreferenceToPrintTypeDataBlk(&one, sizeof one, kDocumentNameReference,
                                                    "Office_C40", block, c.kind)
            : pane->SetPreferenceToPrintTypeDataBlk("", 1, kDocumentNameReference, "Office_C40",
                                                    block, c.kind);
    EXPECT_EQ(result, c.result);
    if (c.kind == kPrintTypeIntegerBlock)
        EXPECT_EQ(std::to_string(block.number()), c.expected);
    else
        EXPECT_EQ(block.text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(PrintType, BlockRead, ::testing::ValuesIn(kBlockCases),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Ticket form -----------------------------------------------------------------------------

struct TicketCase {
    const char *name;
    const char *text;
    const char *ticket;
};

void PrintTo(const TicketCase &c, std::ostream *out) {
    *out << c.name;
}

// An apostrophe, a comma, a backslash or a leading slash turns the whole text into a slash and a
// decimal number for each byte: "a,b" becomes /97/44/98. A slash further in does no harm, because
// only a leading one looks like the number form. Japanese text stays as it is.
const TicketCase kTicketCases[] = {
    {"Plain", "Smith", "Smith"},
    {"Apostrophe", "O'Neil", "/79/39/78/101/105/108"},
    {"LeadingSlash", "/x", "/47/120"},
    {"Comma", "a,b", "/97/44/98"},
    {"Backslash", "a\\b", "/97/92/98"},
    {"SlashInside", "a/b", "a/b"},
    {"Empty", "", ""},
    {"Japanese", "山田", "山田"},
};

class TicketForm : public AccountLibrary, public ::testing::WithParamInterface<TicketCase> {};

TEST_P(TicketForm, NumericWhenTheFilterCouldMisreadIt) {
    const TicketCase &c = GetParam();
    // The conversion works on the block and the settings passed to it, so no host is needed.
    PrintTypePDE pane(nullptr);
    platform::PrintSettings settings;
    controlkit::DataBlock block(controlkit::kTextBlockSize);
    block.setText(c.text);
    ASSERT_TRUE(pane.SetPrintTypeDataBlkToTicket(kPrintTypeUserNameTicketKey, &settings, false,
                                                 block, kPrintTypeStringBlock));
    platform::SettingValue value;
    ASSERT_EQ(platform::PMPrintSettingsGetValue(&settings, kPrintTypeUserNameTicketKey, &value), 0);
    // Throws, and so fails the test, if the ticket holds anything other than a string.
    EXPECT_EQ(std::get<std::string>(value), c.ticket);
}

INSTANTIATE_TEST_SUITE_P(PrintType, TicketForm, ::testing::ValuesIn(kTicketCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace qz::account::test
