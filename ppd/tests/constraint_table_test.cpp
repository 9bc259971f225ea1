#include "constraint_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(ConstraintHash, FivefoldSumOfSignedBytes) {
    EXPECT_EQ(constraintHash(""), 0u);
    EXPECT_EQ(constraintHash("A"), 65u);
    EXPECT_EQ(constraintHash("AB"), 65u * 5 + 66);
    // Bytes above 0x7F count as negative.
    EXPECT_EQ(constraintHash("\xe9"), static_cast<std::uint64_t>(-23));
    EXPECT_EQ(constraintHash("QZPunch:A5"), 201857953u);
    EXPECT_EQ(constraintHash("QZPunch:A5"), constraintHash("QZPunch:B0"));
}

TEST(ConstraintTable, BucketCountsFollowThePrimes) {
    EXPECT_EQ(ConstraintTable().bucketCount(), 193u); // 100 asked, 97 is below
    EXPECT_EQ(ConstraintTable(53).bucketCount(), 53u);
    EXPECT_EQ(ConstraintTable(0).bucketCount(), 53u);

    ConstraintTable table(53);
    for (int i = 0; i < 53; ++i)
        table.insert("k" + std::to_string(i), {});
    EXPECT_EQ(table.bucketCount(), 53u);
    table.insert("k53", {}); // 54 entries need more than 53 buckets
    EXPECT_EQ(table.bucketCount(), 97u);
    for (int i = 54; i < 98; ++i)
        table.insert("k" + std::to_string(i), {});
    EXPECT_EQ(table.bucketCount(), 193u);
    EXPECT_EQ(table.size(), 98u);

    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.bucketCount(), 193u);
}

TEST(ConstraintTable, EqualKeysStayTogetherInInsertionOrderAcrossGrowth) {
    ConstraintTable table(53);
    for (std::uint16_t i = 0; i < 200; ++i) {
        table.insert("QZOpt:" + std::to_string(i % 7), {i, 0, 0});
        table.insert("same", {i, 1, 2});
    }
    // Every value survives the growth steps (53, 97, 193, 389, 769 buckets).
    const std::vector<x_constraints> same = table.values("same");
    ASSERT_EQ(same.size(), 200u);
    std::vector<bool> seen(200);
    for (x_constraints v : same)
        seen[v.group] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 200);

    // Walking all entries passes each key's entries in one run, buckets in order.
    std::string previous;
    std::uint64_t previousBucket = 0;
    std::vector<std::string> runs;
    table.forEachEntry([&](const ConstraintTable::Entry &e) {
        const std::uint64_t bucket = constraintHash(e.key) % table.bucketCount();
        EXPECT_GE(bucket, previousBucket);
        previousBucket = bucket;
        if (e.key != previous)
            runs.push_back(e.key);
        previous = e.key;
    });
    EXPECT_EQ(runs.size(), 8u);
    EXPECT_EQ(table.values("absent").size(), 0u);
}

TEST(ConstraintTable, ChainOrderOfCollidingKeys) {
    // "QZPunch:A5" and "QZPunch:B0" share a bucket: a new key goes to the head of the chain,
    // a repeated key right after the first entry with that key.
    ConstraintTable table;
    table.insert("QZPunch:A5", {0, 0, 1});
    table.insert("QZPunch:B0", {0, 0, 1});
    table.insert("QZPunch:A5", {0, 0, 2});
    table.insert("QZPunch:B0", {0, 0, 2});
    table.insert("QZPunch:B0", {0, 0, 3});
    std::vector<std::pair<std::string, std::uint16_t>> order;
    table.forEachEntry(
        [&](const ConstraintTable::Entry &e) { order.emplace_back(e.key, e.value.choice); });
    const std::vector<std::pair<std::string, std::uint16_t>> expected = {{"QZPunch:B0", 1},
                                                                         {"QZPunch:B0", 3},
                                                                         {"QZPunch:B0", 2},
                                                                         {"QZPunch:A5", 1},
                                                                         {"QZPunch:A5", 2}};
    EXPECT_EQ(order, expected);
}

} // namespace
