// The strings table reader: format, escapes, comments and the errors it reports.
#include <strings_table.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace qz::platform {
namespace {

// The text is a std::string because the UTF-16 cases contain zero bytes, at which a plain C string
// would end.
struct ParseCase {
    const char *name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> expected;
    friend void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.name; }
};

class StringsTableParse : public testing::TestWithParam<ParseCase> {};

TEST_P(StringsTableParse, GivesTheEntries) {
    const ParseCase &c = GetParam();
    std::string error;
    const auto table = StringsTable::parse(c.text, &error);
    ASSERT_TRUE(table.has_value()) << error;
    // The size is compared besides the lookups, since the loop asks for expected keys only and
    // would not notice an extra entry.
    EXPECT_EQ(table->size(), c.expected.size());
    for (const auto &[key, value] : c.expected) {
        const std::string *found = table->find(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(*found, value) << key;
    }
}

// Worked values: the pair D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is F0
// 9F 98 80 in UTF-8. A surrogate without its partner becomes U+FFFD, EF BF BD, and the x after it
// is kept. Octal 101 is 65, 'A', and 60 is 48, '0'. The UTF-16 texts give their length, 18, which
// is a mark of two bytes and eight units of two; without it the string would end at the first zero
// byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringsTableParse,
    testing::Values(
        ParseCase{"Empty", "", {}}, ParseCase{"OnlyComments", "/* a */\n// b\n  \n", {}},
        ParseCase{"Plain", "\"Alert OK Btn\" = \"OK\";", {{"Alert OK Btn", "OK"}}},
        ParseCase{"SpacingFree", "\"a\"=\"b\";\"c\"\t=\n\"d\" ;", {{"a", "b"}, {"c", "d"}}},
        ParseCase{"Placeholder",
                  "\"Message\" = \"From [n] to [n] mm.\";",
                  {{"Message", "From [n] to [n] mm."}}},
        ParseCase{"Escapes", R"("k" = "q\"b\\n\nt\tr\r";)", {{"k", "q\"b\\n\nt\tr\r"}}},
        ParseCase{"UnicodeEscape", R"("yen" = "\U00A5\u3042";)", {{"yen", "\xC2\xA5\xE3\x81\x82"}}},
        ParseCase{"SurrogatePair", R"("smile" = "\UD83D\UDE00";)", {{"smile", "\xF0\x9F\x98\x80"}}},
        ParseCase{"LoneSurrogate", R"("bad" = "\UD83Dx";)", {{"bad", "\xEF\xBF\xBDx"}}},
        ParseCase{"Octal", R"("o" = "\101\60";)", {{"o", "A0"}}},
        ParseCase{"UnknownEscapeKeepsTheCharacter", R"("e" = "\q\'";)", {{"e", "q'"}}},
        ParseCase{"Utf8Text", "\"Alert OK Btn\" = \"了解\";", {{"Alert OK Btn", "了解"}}},
        ParseCase{"CommentsBetweenTokens",
                  "/* head */ \"a\" /* x */ = // y\n \"b\"; // tail",
                  {{"a", "b"}}},
        ParseCase{"CommentMarkersInsideStrings", "\"a/*b\" = \"c//d\";", {{"a/*b", "c//d"}}},
        ParseCase{"BareTokens", "Key_1 = value.2-x;", {{"Key_1", "value.2-x"}}},
        ParseCase{"KeyAlone", "\"Same\";", {{"Same", "Same"}}},
        ParseCase{"LaterDuplicateWins", "\"a\" = \"1\";\n\"a\" = \"2\";", {{"a", "2"}}},
        ParseCase{"EmptyValue", "\"a\" = \"\";", {{"a", ""}}},
        ParseCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF\"a\" = \"b\";", {{"a", "b"}}},
        ParseCase{"Utf16LittleEndian",
                  std::string("\xFF\xFE\"\0a\0\"\0=\0\"\0\x42\x30\"\0;\0", 18),
                  {{"a", "\xE3\x81\x82"}}},
        ParseCase{"Utf16BigEndian",
                  std::string("\xFE\xFF\0\"\0a\0\"\0=\0\"\0b\0\"\0;", 18),
                  {{"a", "b"}}}),
    [](const testing::TestParamInfo<ParseCase> &info) { return info.param.name; });

// The error is compared as a whole, so a change to the wording or to the line count in the
// parser's messages has to be made here too.
struct ErrorCase {
    const char *name;
    std::string text;
    std::string error;
    friend void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.name; }
};

class StringsTableErrors : public testing::TestWithParam<ErrorCase> {};

// Several texts start with a well-formed entry, yet the result must be none: entries read before
// the error are not handed out as a partial table.
TEST_P(StringsTableErrors, RefuseTheWholeTableNamingTheLine) {
    std::string error;
    EXPECT_FALSE(StringsTable::parse(GetParam().text, &error).has_value());
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringsTableErrors,
    testing::Values(ErrorCase{"MissingSemicolon", "\"a\" = \"b\";\n\"c\" = \"d\"\n\"e\" = \"f\";",
                              "line 3: expected ';'"},
                    ErrorCase{"UnterminatedString", "\"a\" = \"b\";\n\"c\" = \"d;\n",
                              "line 2: unterminated string"},
                    ErrorCase{"UnterminatedComment", "\"a\" = \"b\";\n/* open\n\n",
                              "line 2: unterminated comment"},
                    ErrorCase{"MissingValue", "\"a\" = ;", "line 1: expected a value"},
                    ErrorCase{"MissingKey", "= \"b\";", "line 1: expected a key"},
                    ErrorCase{"TrailingBackslash", "\"a\" = \"b\\", "line 1: unterminated string"}),
    [](const testing::TestParamInfo<ErrorCase> &info) { return info.param.name; });

// A file that cannot be read gives a message with the path and no line number, unlike the errors
// of the parser.
TEST(StringsTableLoad, ReportsAMissingFile) {
    std::string error;
    EXPECT_FALSE(StringsTable::load("/nonexistent/Localizable.strings", &error).has_value());
    EXPECT_EQ(error, "cannot read /nonexistent/Localizable.strings");
}

} // namespace
} // namespace qz::platform
