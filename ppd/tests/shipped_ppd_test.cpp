// Every PPD the package installs, read by libcups as a print dialog reads it: the secure print
// and accounting options with their custom entry fields, the IPP support keywords, and the
// printer's own passcode setting among the installable options.
#include "constraints.h"
#include "ppd_test_support.h"
#include "quick_xppd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ppdtest::OpenPPD;
using ppdtest::PPDHandle;

constexpr const char *kSecureGroup = "SecurePrintAccounting";
constexpr const char *kInstallableGroup = "InstallableOptions";

std::vector<fs::path> ShippedPPDs() {
    std::vector<fs::path> paths;
    for (const auto &entry : fs::directory_iterator(QZ_SHIPPED_PPD_DIR))
        if (entry.path().extension() == ".ppd")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string Name(const fs::path &path) {
    std::string name = path.stem().string();
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The group an option sits in, searched the way libcups builds them.
const ppd_group_t *GroupOf(ppd_file_t *ppd, const char *keyword) {
    for (int g = 0; g < ppd->num_groups; ++g) {
        const ppd_group_t &group = ppd->groups[g];
        for (int o = 0; o < group.num_options; ++o)
            if (std::strcmp(group.options[o].keyword, keyword) == 0)
                return &group;
    }
    return nullptr;
}

// The digits of the default choice ("6Digits" gives 6), or of the Vermoll family's attribute.
int DeclaredMinimum(ppd_file_t *ppd) {
    if (ppd_attr_t *limit = ppdFindAttr(ppd, "QZPTPasswdLimit", nullptr);
        limit != nullptr && limit->value != nullptr)
        return std::atoi(limit->value);
    ppd_option_t *option = ppdFindOption(ppd, "QZMinDigitPasscode");
    return option != nullptr ? std::atoi(option->defchoice) : -1;
}

struct CustomField {
    const char *option;
    ppd_cptype_t type;
    int minimum; // -1: the model's passcode minimum
    int maximum;
};

const CustomField kFields[] = {
    {"QZJobPassword", PPD_CUSTOM_PASSCODE, -1, 12},
    {"QZJobAccountId", PPD_CUSTOM_STRING, 1, 32},
    {"QZJobAccountingUserId", PPD_CUSTOM_STRING, 1, 63},
};

class ShippedPPD : public testing::TestWithParam<fs::path> {};

TEST_P(ShippedPPD, OffersSecurePrintAndAccountingAsCustomFields) {
    PPDHandle ppd = OpenPPD(GetParam().string());
    const int declared = DeclaredMinimum(ppd.get());
    ASSERT_GE(declared, 1) << "no passcode minimum declared";
    for (const CustomField &field : kFields) {
        SCOPED_TRACE(field.option);
        ppd_option_t *option = ppdFindOption(ppd.get(), field.option);
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->ui, PPD_UI_PICKONE);
        EXPECT_STREQ(option->defchoice, "None");
        ASSERT_NE(ppdFindChoice(option, "None"), nullptr);
        // libcups adds the "Custom" choice only for a custom option declared after its
        // CloseUI; dialogs offer the entry field only with it.
        EXPECT_NE(ppdFindChoice(option, "Custom"), nullptr);
        const ppd_group_t *group = GroupOf(ppd.get(), field.option);
        ASSERT_NE(group, nullptr);
        EXPECT_STREQ(group->name, kSecureGroup);

        ppd_coption_t *custom = ppdFindCustomOption(ppd.get(), field.option);
        ASSERT_NE(custom, nullptr);
        // One parameter: the dialogs show a single entry field only then.
        ASSERT_EQ(cupsArrayCount(custom->params), 1);
        auto *param = static_cast<ppd_cparam_t *>(cupsArrayFirst(custom->params));
        EXPECT_EQ(param->type, field.type);
        const int minimum = field.minimum == -1 ? declared : field.minimum;
        if (field.type == PPD_CUSTOM_PASSCODE) {
            EXPECT_EQ(param->minimum.custom_passcode, minimum);
            EXPECT_EQ(param->maximum.custom_passcode, field.maximum);
        } else {
            EXPECT_EQ(param->minimum.custom_string, minimum);
            EXPECT_EQ(param->maximum.custom_string, field.maximum);
        }
    }
}

TEST_P(ShippedPPD, AdvertisesTheIppJobAttributes) {
    PPDHandle ppd = OpenPPD(GetParam().string());
    ppd_attr_t *password = ppdFindAttr(ppd.get(), "cupsJobPassword", nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_STREQ(password->value, "111111111111");
    for (const char *name : {"cupsJobAccountId", "cupsJobAccountingUserId"}) {
        ppd_attr_t *attr = ppdFindAttr(ppd.get(), name, nullptr);
        ASSERT_NE(attr, nullptr) << name;
        EXPECT_STREQ(attr->value, "True") << name;
    }
}

TEST_P(ShippedPPD, PasscodeSettingIsAnInstallableOption) {
    PPDHandle ppd = OpenPPD(GetParam().string());
    bool any = false;
    for (const char *keyword : {"QZMinDigitPasscode", "QZPTPasswdLimit"}) {
        if (ppdFindOption(ppd.get(), keyword) == nullptr)
            continue;
        any = true;
        const ppd_group_t *group = GroupOf(ppd.get(), keyword);
        ASSERT_NE(group, nullptr) << keyword;
        EXPECT_STREQ(group->name, kInstallableGroup) << keyword;
    }
    EXPECT_TRUE(any);
}

TEST_P(ShippedPPD, SecureGroupIsTranslatedWithTheFile) {
    PPDHandle ppd = OpenPPD(GetParam().string());
    const ppd_group_t *group = GroupOf(ppd.get(), "QZJobPassword");
    ASSERT_NE(group, nullptr);
    const bool japanese = std::strcmp(ppd->lang_version, "Japanese") == 0;
    if (japanese)
        EXPECT_STRNE(group->text, "Secure Print and Accounting");
    else
        EXPECT_STREQ(group->text, "Secure Print and Accounting");
}

// cupstestppd, with the filter not required: the filter is installed only by the package.
TEST_P(ShippedPPD, CupsTestPpdPasses) {
    const std::string path = GetParam().string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
        }
        execlp("cupstestppd", "cupstestppd", "-q", "-I", "filters", path.c_str(),
               static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "cupstestppd -I filters " << path;
}

// The names CUPS and printer set-up tools offer the model by, and the one it is matched with.
TEST_P(ShippedPPD, NamesItsModel) {
    PPDHandle ppd = OpenPPD(GetParam().string());
    ASSERT_NE(ppd->modelname, nullptr);
    ASSERT_NE(ppd->nickname, nullptr);
    const std::string model = ppd->modelname;
    EXPECT_TRUE(model.starts_with("QZ ")) << model;
    EXPECT_EQ(std::string(ppd->nickname), model + " PDF");
    ppd_attr_t *id = ppdFindAttr(ppd.get(), "1284DeviceID", nullptr);
    ASSERT_NE(id, nullptr);
    ASSERT_NE(id->value, nullptr);
    const std::string deviceId = id->value;
    EXPECT_NE(deviceId.find("MFG:QZ;"), std::string::npos) << deviceId;
    EXPECT_NE(deviceId.find("MDL:" + model.substr(3) + ";"), std::string::npos) << deviceId;
}

// A model with a constraint cache names it by the path it is installed at, beside the PPD.
TEST_P(ShippedPPD, NamesItsCacheByTheInstalledPath) {
    PPDHandle ppd = OpenPPD(GetParam().string());
    ppd_attr_t *cache = ppdFindAttr(ppd.get(), "QZXCDFSetting", nullptr);
    if (cache == nullptr)
        return;
    ASSERT_NE(cache->value, nullptr);
    EXPECT_EQ(std::string(cache->value),
              std::string(QZ_INSTALL_FULL_PPDDIR) + "/" + GetParam().stem().string() + ".cdf");
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedPPD, testing::ValuesIn(ShippedPPDs()),
                         [](const testing::TestParamInfo<fs::path> &info) {
                             return Name(info.param);
                         });

// The cache file the build makes for the C75F (and installs beside it) holds what the PPD's
// constraints give for every option, and GetXPPD reads it back as the pane does.
TEST(ShippedPPDs, BuiltCacheMatchesTheConstraints) {
    const fs::path model = fs::path(QZ_SHIPPED_PPD_DIR) / "qz-office-c75f.ppd";
    const fs::path cache = fs::path(QZ_MODEL_CACHE_DIR) / "qz-office-c75f.cdf";
    ASSERT_TRUE(fs::exists(cache)) << cache;
    ppdtest::TempDir dir;
    std::string text = ppdtest::ReadFile(model);
    const std::string attr = "*QZXCDFSetting: \"";
    const std::size_t at = text.find(attr);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = text.find('"', at + attr.size());
    text.replace(at + attr.size(), end - at - attr.size(), cache.string());
    ppdtest::WriteFile(dir / "model.ppd", text);
    PPDHandle ppd = OpenPPD((dir / "model.ppd").string());

    ConstraintTable read(100);
    ASSERT_EQ(GetXPPD(ppd.get(), &read, "PrintFeaturePDE", "QZXCDFSetting", 0x10F0), 0);
    std::vector<std::string> keywords;
    for (int g = 0; g < ppd->num_groups; ++g)
        for (int o = 0; o < ppd->groups[g].num_options; ++o)
            keywords.emplace_back(ppd->groups[g].options[o].keyword);
    ConstraintTable made(100);
    AddConstraintsForKeywords(ppd.get(), &made, keywords);
    ASSERT_GT(made.size(), 0U);
    auto entries = [](const ConstraintTable &table) {
        std::vector<std::string> out;
        table.forEachEntry([&out](std::string_view key, x_constraints value) {
            out.push_back(std::string(key) + "@" + std::to_string(value.group) + "@" +
                          std::to_string(value.option) + "@" + std::to_string(value.choice));
        });
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(entries(read), entries(made));
}

TEST(ShippedPPDs, AreThere) {
    EXPECT_GE(ShippedPPDs().size(), 7U);
}

} // namespace
