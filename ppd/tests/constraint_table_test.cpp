/*
 * Pins down the hash, the bucket growth and the entry order of ConstraintTable, the order in which
 * the cache file's records are written. The order tests read the table through forEachEntry, which
 * walks the buckets from first to last and each chain from its head. The last test gives the same
 * inserts to the table and to a plain node-based reference and compares the two walks, so a change
 * to growth or chain placement shows up there even when lookups by key still work.
 */
#include "constraint_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <forward_list>
#include <random>
#include <string>

namespace {

using Entry = std::pair<std::string, x_constraints>;

TEST(ConstraintHash, FivefoldSumOfSignedBytes) {
    EXPECT_EQ(constraintHash(""), 0u);
    EXPECT_EQ(constraintHash("A"), 65u);
    EXPECT_EQ(constraintHash("AB"), 65u * 5 + 66);
    // Bytes above 0x7F count as negative.
    EXPECT_EQ(constraintHash("\xe9"), static_cast<std::uint64_t>(-23));
    EXPECT_EQ(constraintHash("QZPunch:A5"), 201857953u);
    // The keys differ only in their last two bytes, and 'A' * 5 + '5' = 65 * 5 + 53 = 378 equals
    // 'B' * 5 + '0' = 66 * 5 + 48. ChainOrderOfCollidingKeys relies on this collision.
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
    // Brings the table to 98 entries, one more than 97 buckets allow, hence the step to 193.
    for (int i = 54; i < 98; ++i)
        table.insert("k" + std::to_string(i), {});
    EXPECT_EQ(table.bucketCount(), 193u);
    EXPECT_EQ(table.size(), 98u);

    // clear() keeps the grown bucket array, so the order of later entries still depends on how
    // large the table once was.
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
    // Marks group numbers instead of comparing sequences, because growth turns runs around; 200
    // marks from 200 values also rule out duplicates.
    std::vector<bool> seen(200);
    for (x_constraints v : same)
        seen[v.group] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 200);

    // Walking all entries passes each key's entries in one run, buckets in order.
    std::string previous;
    std::uint64_t previousBucket = 0;
    std::vector<std::string> runs;
    table.forEachEntry([&](std::string_view key, x_constraints) {
        const std::uint64_t bucket = constraintHash(key) % table.bucketCount();
        EXPECT_GE(bucket, previousBucket);
        previousBucket = bucket;
        // A key split over two places would start a second run. Seven QZOpt keys and "same" must
        // give exactly 8.
        if (key != previous)
            runs.emplace_back(key);
        previous = key;
    });
    EXPECT_EQ(runs.size(), 8u);
    EXPECT_EQ(table.values("absent").size(), 0u);
}

TEST(ConstraintTable, ChainOrderOfCollidingKeys) {
    // "QZPunch:A5" and "QZPunch:B0" share a bucket: a new key goes to the head of the chain,
    // a repeated key right after the first entry with that key.
    ConstraintTable table;
    // The chain, head first: A5/1; then B0/1 A5/1; then B0/1 A5/1 A5/2; then B0/1 B0/2 A5/1 A5/2;
    // and last B0/1 B0/3 B0/2 A5/1 A5/2.
    table.insert("QZPunch:A5", {0, 0, 1});
    table.insert("QZPunch:B0", {0, 0, 1});
    table.insert("QZPunch:A5", {0, 0, 2});
    table.insert("QZPunch:B0", {0, 0, 2});
    table.insert("QZPunch:B0", {0, 0, 3});
    std::vector<std::pair<std::string, std::uint16_t>> order;
    table.forEachEntry(
        [&](std::string_view key, x_constraints value) { order.emplace_back(key, value.choice); });
    const std::vector<std::pair<std::string, std::uint16_t>> expected = {{"QZPunch:B0", 1},
                                                                         {"QZPunch:B0", 3},
                                                                         {"QZPunch:B0", 2},
                                                                         {"QZPunch:A5", 1},
                                                                         {"QZPunch:A5", 2}};
    EXPECT_EQ(order, expected);
}

// The classic node-based hash_multimap, written the plain way, as the reference for the order
// of entries.
class NodeMultimap {
  public:
    void insert(const std::string &key, x_constraints value) {
        // Growth comes before the new entry is placed, so that entry is not turned around by it.
        // Taking from the front of the old chain and pushing to the front of the new one reverses
        // entries that land together, while equal keys stay adjacent.
        if (size_ + 1 > buckets_.size()) {
            const std::size_t count = nextPrime(size_ + 1);
            std::vector<std::forward_list<Entry>> fresh(count);
            for (auto &chain : buckets_)
                while (!chain.empty()) {
                    fresh[constraintHash(chain.front().first) % count].push_front(chain.front());
                    chain.pop_front();
                }
            buckets_.swap(fresh);
        }
        ++size_;
        auto &chain = buckets_[constraintHash(key) % buckets_.size()];
        for (auto it = chain.begin(); it != chain.end(); ++it)
            if (it->first == key) {
                chain.insert_after(it, {key, value});
                return;
            }
        chain.push_front({key, value});
    }
    [[nodiscard]] std::vector<Entry> entries() const {
        std::vector<Entry> out;
        for (const auto &chain : buckets_)
            out.insert(out.end(), chain.begin(), chain.end());
        return out;
    }

  private:
    static std::size_t nextPrime(std::size_t n) {
        // The list has to reach past the number of entries inserted: 5000 entries need 6151.
        for (std::size_t p : {53, 97, 193, 389, 769, 1543, 3079, 6151, 12289})
            if (p >= n)
                return p;
        return 0;
    }
    // Starts with 193 buckets like a default ConstraintTable; another start would move the growth
    // points and with them the order.
    std::vector<std::forward_list<Entry>> buckets_ = std::vector<std::forward_list<Entry>>(193);
    std::size_t size_ = 0;
};

TEST(ConstraintTable, SameOrderAsTheNodeBasedMultimapThroughGrowth) {
    std::mt19937 random(7);
    ConstraintTable table;
    NodeMultimap reference;
    for (std::uint16_t i = 0; i < 5000; ++i) {
        // Few keys, so runs get long and are turned around by several growth steps.
        const std::string key = "QZOpt" + std::to_string(random() % 40) + ":C";
        // The running number in `group` makes each entry distinct, so two swapped values under one
        // key are noticed.
        table.insert(key, {i, 0, 0});
        reference.insert(key, {i, 0, 0});
        // Compares at 1, 998, 1995, 2992, 3989, 4986 and 5000 entries; growth happens in between,
        // when entries 194, 390, 770, 1544 and 3080 arrive.
        if (i % 997 == 0 || i == 4999) {
            std::vector<Entry> got;
            table.forEachEntry(
                [&](std::string_view k, x_constraints v) { got.emplace_back(k, v); });
            ASSERT_EQ(got, reference.entries()) << "after " << i + 1 << " entries";
        }
    }
    EXPECT_EQ(table.bucketCount(), 6151u);
}

} // namespace
