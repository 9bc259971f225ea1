/*
 * Checks how FixedText cuts, appends and copies, at capacities small enough for a few bytes to
 * reach the limit.
 */
#include "fixed_text.h"

#include <gtest/gtest.h>

using qz::FixedText;

TEST(FixedText, CutsAtCapacityLessOne) {
    FixedText<5> t;
    EXPECT_EQ(t.assign("abcdefg"), 7u);
    EXPECT_EQ(t.view(), "abcd");
    EXPECT_EQ(t.c_str()[4], '\0');
    t.assign("xy");
    EXPECT_EQ(t.view(), "xy");
    EXPECT_EQ(t.c_str()[2], '\0'); // no stale bytes after a shorter text
}

TEST(FixedText, AppendFollowsStrlcat) {
    FixedText<6> t("abc");
    // 3 + 4 = 7 is the uncut length; capacity 6 leaves room for two more bytes, "de".
    EXPECT_EQ(t.append("defg"), 7u);
    EXPECT_EQ(t.view(), "abcde");
    t.append("z");
    EXPECT_EQ(t.view(), "abcde");
    t.truncate(2);
    t.push_back('!');
    EXPECT_EQ(t.view(), "ab!");
}

TEST(FixedText, KeepsEmbeddedBytesAndSingleByteCapacity) {
    // The single byte is taken by the NUL, so nothing fits.
    FixedText<1> none("abc");
    EXPECT_TRUE(none.empty());
    FixedText<8> t(std::string_view("\x81\x40z", 3));
    EXPECT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], '\x81');
    EXPECT_EQ(t[7], '\0');
    FixedText<8> copy = t;
    t.assign("x");
    EXPECT_EQ(copy.size(), 3u); // a copy owns its bytes
    qz::TextBuffer &any = copy;
    EXPECT_EQ(any.capacity(), 8u);
}
