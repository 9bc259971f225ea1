// Bundles: the information dictionary, resource lookup by name, extension and subfolder,
// strings by language, and the identifier registry.
#include <bundle.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

// The fixture is located through QZ_SOURCE_DIR, a macro that the build has to define for this
// test.
const fs::path kBundle = fs::path(QZ_SOURCE_DIR) / "platform/tests/data/TestPane.plugin";

// The languages are set even when the list is empty, because opening a bundle takes them from the
// environment and the results would then vary with the locale of the machine. If opening fails,
// the failure is recorded and null is returned, so callers assert on the pointer before they use
// it.
std::shared_ptr<Bundle> openFixture(std::vector<std::string> languages = {}) {
    std::string error;
    auto bundle = Bundle::open(kBundle, &error);
    EXPECT_NE(bundle, nullptr) << error;
    if (bundle)
        bundle->setPreferredLanguages(std::move(languages));
    return bundle;
}

// A scratch bundle folder holding one Info.json.
class ScratchBundle {
  public:
    explicit ScratchBundle(const std::string &info) {
        // mkdtemp writes the generated name over the six X characters in place, so the pattern has
        // to be a modifiable string and holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "qzbundle.XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            folder_ = pattern;
        // The stream is a temporary that closes at the end of the statement, so the whole text is
        // on disk before a test opens the bundle.
        std::ofstream(folder_ / "Info.json") << info;
    }
    ~ScratchBundle() {
        // With the error code overload a failed removal is ignored and not thrown out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    const fs::path &folder() const { return folder_; }

  private:
    fs::path folder_;
};

TEST(Bundle, ReadsTheInformationDictionary) {
    auto bundle = openFixture();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->identifier(), "com.tamsolin.qd.test.pde.TestPane");
    EXPECT_EQ(bundle->factoryEntry(), "qzTestPaneFactory");
    EXPECT_EQ(bundle->helpBookName(), "Test Pane Help");
    EXPECT_EQ(bundle->infoString("CFBundleVersion"), "1.0 Build 3");
    EXPECT_EQ(bundle->infoStringArray("PMPPDKeysSupported"),
              (std::vector<std::string>{"QZStaple", "QZPunch", "QZFold"}));
    EXPECT_FALSE(bundle->executablePath().has_value()) << "the fixture has no module file";
}

// Product-mode entries hold one array of keywords; the readers never fail on another shape.
struct InfoCase {
    const char *key;
    // One expectation for each of the three readers. None means that the reader does not answer
    // for this entry, which is different from an empty list.
    std::optional<std::vector<std::vector<std::string>>> arrays;
    std::optional<std::vector<std::string>> strings;
    std::optional<std::string> text;
    friend void PrintTo(const InfoCase &c, std::ostream *os) { *os << c.key; }
};

class BundleInfo : public testing::TestWithParam<InfoCase> {};

TEST_P(BundleInfo, AnswersByType) {
    auto bundle = openFixture();
    ASSERT_NE(bundle, nullptr);
    const InfoCase &c = GetParam();
    EXPECT_EQ(bundle->infoStringArrays(c.key), c.arrays);
    EXPECT_EQ(bundle->infoStringArray(c.key), c.strings);
    EXPECT_EQ(bundle->infoString(c.key), c.text);
}

using Arrays = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;

// Nested and flat arrays are kept apart: Default00 answers only as an array of arrays, Default02
// only as an array of strings. Default01 answers both with an empty list, since an empty list fits
// either shape. The keys double as test names, so a new key must be unique and made of characters
// that GoogleTest accepts in a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleInfo,
    testing::Values(InfoCase{"Default00", Arrays{{"QZFold"}}, std::nullopt, std::nullopt},
                    InfoCase{"Default01", Arrays{}, Strings{}, std::nullopt},
                    InfoCase{"Default02", std::nullopt, Strings{"QZFold"}, std::nullopt},
                    InfoCase{"Default03", std::nullopt, std::nullopt, std::nullopt},
                    InfoCase{"Default07", std::nullopt, std::nullopt, std::nullopt},
                    InfoCase{"CFBundleIdentifier", std::nullopt, std::nullopt,
                             "com.tamsolin.qd.test.pde.TestPane"}),
    [](const auto &info) { return std::string(info.param.key); });

// The label is separate from the resource name because GoogleTest does not accept dots or slashes
// in test names.
struct ResourceCase {
    const char *label;
    const char *name;
    const char *extension;
    const char *subfolder;
    std::vector<std::string> languages;
    const char *expected; // relative to the bundle folder; nullptr: not found
    friend void PrintTo(const ResourceCase &c, std::ostream *os) {
        *os << c.subfolder << "/" << c.name << "." << c.extension;
    }
};

class BundleResources : public testing::TestWithParam<ResourceCase> {};

TEST_P(BundleResources, AreFoundInsideTheBundleOnly) {
    const ResourceCase &c = GetParam();
    auto bundle = openFixture(c.languages);
    ASSERT_NE(bundle, nullptr);
    const auto path = bundle->pathForResource(c.name, c.extension, c.subfolder);
    if (c.expected == nullptr) {
        EXPECT_FALSE(path.has_value()) << *path;
        // Both calls get the same three arguments, so the existence check is held to the same
        // answer as the path lookup, in this branch and in the other.
        EXPECT_FALSE(bundle->resourceExists(c.name, c.extension, c.subfolder));
    } else {
        ASSERT_TRUE(path.has_value());
        // Paths are compared element by element and dots are not resolved, so the expected path is
        // normalized in case QZ_SOURCE_DIR contains a part such as "..".
        EXPECT_EQ(*path, (kBundle / c.expected).lexically_normal());
        EXPECT_TRUE(bundle->resourceExists(c.name, c.extension, c.subfolder));
    }
}

// The refusals concern the form of a name, not where it leads: Help/../Help comes back to the
// folder that holds Pane.htm and still finds nothing. An absolute subfolder needs its own refusal
// because joining a path with /etc drops everything before it. The extension may come with a dot,
// without one, or as part of the name, and nib is answered with the ui file. Localized.htm lies
// below a language folder, so the language comes before the subfolder in the result.
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleResources,
    testing::Values(
        ResourceCase{"UiFile", "TestPane", "ui", "", {}, "Resources/TestPane.ui"},
        ResourceCase{"NibAskedForGivesUi", "TestPane", "nib", "", {}, "Resources/TestPane.ui"},
        ResourceCase{"DottedExtension", "TestPane", ".ui", "", {}, "Resources/TestPane.ui"},
        ResourceCase{"OtherExtension", "TestPane", "htm", "", {}, nullptr},
        ResourceCase{"InSubfolder", "Pane", "htm", "Help", {}, "Resources/Help/Pane.htm"},
        ResourceCase{"NameWithExtension", "Pane.htm", "", "Help", {}, "Resources/Help/Pane.htm"},
        ResourceCase{"SubfolderWithSlash", "Pane", "htm", "Help/", {}, "Resources/Help/Pane.htm"},
        ResourceCase{"NotInTheTopFolder", "Pane", "htm", "", {}, nullptr},
        ResourceCase{"MissingFile", "Missing", "htm", "Help", {}, nullptr},
        ResourceCase{"JapaneseCopy",
                     "Localized",
                     "htm",
                     "Help",
                     {"ja"},
                     "Resources/ja.lproj/Help/Localized.htm"},
        ResourceCase{"FrenchFallsBackToEnglish",
                     "Localized",
                     "htm",
                     "Help",
                     {"fr"},
                     "Resources/en.lproj/Help/Localized.htm"},
        ResourceCase{"NoLanguageGivesEnglish",
                     "Localized",
                     "htm",
                     "Help",
                     {},
                     "Resources/en.lproj/Help/Localized.htm"},
        // Names made from outside text must not leave the resources folder.
        ResourceCase{"ParentInName", "../Info", "json", "", {}, nullptr},
        ResourceCase{"ParentSubfolder", "Info", "json", "..", {}, nullptr},
        ResourceCase{"ParentInsideSubfolder", "Pane", "htm", "Help/../Help", {}, nullptr},
        ResourceCase{"AbsoluteSubfolder", "passwd", "", "/etc", {}, nullptr},
        ResourceCase{"SlashInExtension", "Pane", "/htm", "Help", {}, nullptr},
        ResourceCase{"NameIsParent", "..", "", "", {}, nullptr},
        ResourceCase{"EmptyName", "", "ui", "", {}, nullptr},
        // A language name that is not a plain folder name is passed over.
        ResourceCase{"LanguageThatIsNoFolderName",
                     "Localized",
                     "htm",
                     "Help",
                     {"../ja.lproj"},
                     "Resources/en.lproj/Help/Localized.htm"}),
    [](const auto &info) { return std::string(info.param.label); });

// An empty table name asks for the default table, and expected is the exact text, including the
// fallback for a missing entry.
struct StringCase {
    const char *name;
    std::vector<std::string> languages;
    const char *key;
    const char *table;
    const char *expected;
    friend void PrintTo(const StringCase &c, std::ostream *os) { *os << c.table << ":" << c.key; }
};

class BundleStrings : public testing::TestWithParam<StringCase> {};

TEST_P(BundleStrings, ComeFromThePreferredLanguageWithEnglishFallback) {
    const StringCase &c = GetParam();
    auto bundle = openFixture(c.languages);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->localizedString(c.key, c.table), c.expected);
}

// The lookup first settles on a table, then looks for the key in that one alone. With fr and ja
// preferred the Japanese text is found, so English is tried only after the listed languages. A
// missing key and a missing table give the same fallback text. The last case names a path that
// leads back to the English table by way of the parent folder, and it is refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleStrings,
    testing::Values(
        StringCase{"EnglishDefaultTable", {}, "Alert OK Btn", "", "OK"},
        StringCase{"EnglishNamedTable", {}, "Alert OK Btn", "Localizable", "OK"},
        StringCase{"Japanese", {"ja_JP", "ja"}, "Alert OK Btn", "", "了解"},
        StringCase{"FrenchFallsBackToEnglish", {"fr_FR", "fr"}, "Alert OK Btn", "", "OK"},
        StringCase{"FrenchThenJapanese", {"fr", "ja"}, "Alert OK Btn", "", "了解"},
        // The Japanese table is the one read; it lacks this key.
        StringCase{"JapaneseTableLacksTheKey", {"ja"}, "Only English", "", "no translation"},
        StringCase{
            "MessageWithPlaceholder", {}, "Message22b", "", "Enter a margin from 0 to [n] mm."},
        StringCase{"MissingKey", {}, "Warning69", "", "no translation"},
        StringCase{"EmptyKey", {}, "", "", "no translation"},
        StringCase{"JapaneseNumberedTable", {"ja"}, "Alert OK Btn", "Localizable01", "Okay"},
        StringCase{"MissingTable", {}, "Alert OK Btn", "Localizable99", "no translation"},
        StringCase{"TableOutsideTheLanguage",
                   {},
                   "Alert OK Btn",
                   "../en.lproj/Localizable",
                   "no translation"}),
    [](const auto &info) { return std::string(info.param.name); });

// The third argument takes the place of the standard fallback text. The language query tells the
// two failures apart: the default table is found in en, while a table that no language has gives
// an empty string.
TEST(Bundle, LocalizedStringTakesTheCallersFallback) {
    auto bundle = openFixture();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->localizedString("Warning69", "", "Warning69"), "Warning69");
    EXPECT_EQ(bundle->localizationForTable(), "en");
    EXPECT_EQ(bundle->localizationForTable("Localizable99"), "");
}

TEST(Bundle, ChangingTheLanguageRereadsTheTables) {
    auto bundle = openFixture();
    ASSERT_NE(bundle, nullptr);
    // This lookup has to come before the switch: it makes the bundle use its English table, so a
    // table kept across the change of language would show in the second lookup.
    EXPECT_EQ(bundle->localizedString("Alert OK Btn"), "OK");
    bundle->setPreferredLanguages({"ja"});
    EXPECT_EQ(bundle->localizedString("Alert OK Btn"), "了解");
}

// The three values are passed as arguments and not set in the environment, so these cases leave
// nothing to restore.
struct LocaleCase {
    const char *name;
    const char *lcAll;
    const char *lcMessages;
    const char *lang;
    std::vector<std::string> expected;
    friend void PrintTo(const LocaleCase &c, std::ostream *os) {
        *os << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
    }
};

class BundleLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(BundleLocale, GivesThePreferredLanguages) {
    const LocaleCase &c = GetParam();
    EXPECT_EQ(languagesFromLocale(c.lcAll, c.lcMessages, c.lang), c.expected);
}

// The first non-empty value decides alone: C in LC_ALL gives no languages even with a Japanese
// LANG behind it. A character set after the dot and a modifier after @ are dropped, so de_DE@euro
// gives de_DE and then de. The full name comes before the bare language, and a hyphen separates
// the parts just as an underscore does.
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleLocale,
    testing::Values(
        LocaleCase{"LangWithRegion", "", "", "ja_JP.UTF-8", {"ja_JP", "ja"}},
        LocaleCase{"MessagesBeforeLang", "", "fr_CA.UTF-8", "ja_JP.UTF-8", {"fr_CA", "fr"}},
        LocaleCase{"AllBeforeMessages", "de_DE@euro", "fr_CA", "ja_JP", {"de_DE", "de"}},
        LocaleCase{"CLocaleGivesNone", "C", "", "ja_JP.UTF-8", {}},
        LocaleCase{"PosixGivesNone", "", "", "POSIX", {}},
        LocaleCase{"CUTF8GivesNone", "", "", "C.UTF-8", {}},
        LocaleCase{"NothingSet", "", "", "", {}},
        LocaleCase{"LanguageWithoutRegion", "", "", "en", {"en"}},
        LocaleCase{"ScriptSubtag", "", "", "zh-Hans", {"zh-Hans", "zh"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Bundle, TakesItsLanguagesFromTheEnvironment) {
    const char *saved = std::getenv("LC_ALL");
    // The value is copied because the pointer from getenv may no longer hold it after the setenv
    // below.
    const std::string old = saved != nullptr ? saved : "";
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    auto bundle = Bundle::open(kBundle);
    // The variable is restored before the first assertion, which would leave the test early and
    // pass the Japanese locale on to later tests. The checks after it also show that the languages
    // are fixed when the bundle is opened, not read again on use.
    if (saved != nullptr)
        setenv("LC_ALL", old.c_str(), 1);
    else
        unsetenv("LC_ALL");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->preferredLanguages(), (std::vector<std::string>{"ja_JP", "ja"}));
    EXPECT_EQ(bundle->localizedString("Alert OK Btn"), "了解");
}

// The error text is only a part that the message has to contain.
struct OpenErrorCase {
    const char *name;
    const char *info; // nullptr: no Info.json at all
    const char *error;
    friend void PrintTo(const OpenErrorCase &c, std::ostream *os) { *os << c.name; }
};

class BundleOpenErrors : public testing::TestWithParam<OpenErrorCase> {};

TEST_P(BundleOpenErrors, GiveNoBundle) {
    const OpenErrorCase &c = GetParam();
    // The scratch folder is created with an Info.json in it, so the case without one deletes the
    // file again before opening.
    ScratchBundle scratch(c.info != nullptr ? c.info : "");
    if (c.info == nullptr)
        fs::remove(scratch.folder() / "Info.json");
    std::string error;
    EXPECT_EQ(Bundle::open(scratch.folder(), &error), nullptr);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

// The first text breaks off in the middle of an object, the second is valid JSON with an array at
// the top. Both get the same message, as the reader insists on an object.
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleOpenErrors,
    testing::Values(OpenErrorCase{"NoInfo", nullptr, "no information dictionary"},
                    OpenErrorCase{"NotJson", "{\"a\": ", "not a JSON object"},
                    OpenErrorCase{"NotAnObject", "[1, 2]", "not a JSON object"}),
    [](const testing::TestParamInfo<OpenErrorCase> &info) { return info.param.name; });

TEST(Bundle, ExecutableMustBeAFileOfTheBundleFolder) {
    ScratchBundle scratch(R"({"CFBundleExecutable": "Pane.so"})");
    // The file is no loadable module; the path query only needs it to exist and does not load it.
    std::ofstream(scratch.folder() / "Pane.so") << "module";
    auto bundle = Bundle::open(scratch.folder());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->executablePath(), scratch.folder() / "Pane.so");
    // An information dictionary without an identifier does not stop the bundle from opening; the
    // identifier is then empty.
    EXPECT_EQ(bundle->identifier(), "");

    ScratchBundle escaping(R"({"CFBundleExecutable": "../Pane.so"})");
    auto other = Bundle::open(escaping.folder());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->executablePath().has_value());
}

TEST(Bundle, RegistryFindsBundlesByIdentifier) {
    auto bundle = openFixture();
    ASSERT_NE(bundle, nullptr);
    const std::string id = bundle->identifier();
    // Opening a bundle does not register it. The registry is shared by the process, so this check
    // relies on no other test leaving the fixture registered.
    EXPECT_EQ(Bundle::withIdentifier(id), nullptr);
    EXPECT_TRUE(Bundle::registerBundle(bundle));
    EXPECT_EQ(Bundle::withIdentifier(id), bundle);

    auto again = openFixture();
    EXPECT_TRUE(Bundle::registerBundle(again));
    // Both bundles come from the same folder and have the same identifier, so only comparing the
    // pointers shows which of them the registry holds.
    EXPECT_EQ(Bundle::withIdentifier(id), again) << "registering again replaces";

    ScratchBundle anonymous("{}");
    // The empty dictionary opens as a bundle but has no identifier to be filed under, so it is
    // refused just as a null pointer is.
    EXPECT_FALSE(Bundle::registerBundle(Bundle::open(anonymous.folder())));
    EXPECT_FALSE(Bundle::registerBundle(nullptr));

    // Removing the entry leaves the registry as it was found, which lets the test be repeated in
    // one process.
    Bundle::unregisterBundle(id);
    EXPECT_EQ(Bundle::withIdentifier(id), nullptr);
}

} // namespace
} // namespace qz::platform
