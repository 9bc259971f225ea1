// The constraint table: a hash multimap from "option:choice" keys to the PPD positions of the
// choices that forbid that choice. Its bucket layout is fixed (hash, prime bucket counts, growth,
// chain order) because cache files list the records in bucket order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Position of one choice: top-level group, option within the group, choice within the option.
struct x_constraints {
    std::uint16_t group = 0;
    std::uint16_t option = 0;
    std::uint16_t choice = 0;

    friend bool operator==(const x_constraints &, const x_constraints &) = default;
};

// h = h * 5 + byte over the key, bytes taken as signed 8-bit values, 64-bit wrapping.
[[nodiscard]] std::uint64_t constraintHash(std::string_view key);

// Chains keep the classic hash_multimap order: a key not yet in its bucket goes to the head of
// the chain, a repeated key right after the first entry with that key; growing moves entries
// bucket by bucket, each to the head of its new chain.
class ConstraintTable {
  public:
    struct Entry {
        std::string key;
        x_constraints value;
    };

    // Bucket count: the first of 53, 97, 193, 389, ... not below the request (100 gives 193).
    explicit ConstraintTable(std::size_t requestedBuckets = 100);

    // Grows first when the element count plus one exceeds the bucket count.
    void insert(std::string_view key, x_constraints value);

    // Removes every entry; the bucket count stays.
    void clear();

    [[nodiscard]] std::size_t size() const { return nodes_.size(); }
    [[nodiscard]] bool empty() const { return nodes_.empty(); }
    [[nodiscard]] std::size_t bucketCount() const { return buckets_.size(); }

    // Calls fn(value) for every entry under the key, in chain order.
    template <class Fn> void forEachValue(std::string_view key, Fn &&fn) const {
        std::uint32_t n = buckets_[bucketOf(key, buckets_.size())];
        while (n != kNone && nodes_[n].entry.key != key)
            n = nodes_[n].next;
        for (; n != kNone && nodes_[n].entry.key == key; n = nodes_[n].next)
            fn(nodes_[n].entry.value);
    }

    // True when pred(value) holds for an entry under the key; stops at the first.
    template <class Pred> [[nodiscard]] bool anyValue(std::string_view key, Pred &&pred) const {
        std::uint32_t n = buckets_[bucketOf(key, buckets_.size())];
        while (n != kNone && nodes_[n].entry.key != key)
            n = nodes_[n].next;
        for (; n != kNone && nodes_[n].entry.key == key; n = nodes_[n].next)
            if (pred(nodes_[n].entry.value))
                return true;
        return false;
    }

    // Calls fn(entry) for every entry, buckets first to last, each chain in order.
    template <class Fn> void forEachEntry(Fn &&fn) const {
        for (std::uint32_t head : buckets_)
            for (std::uint32_t n = head; n != kNone; n = nodes_[n].next)
                fn(nodes_[n].entry);
    }

    // All values under the key, in chain order.
    [[nodiscard]] std::vector<x_constraints> values(std::string_view key) const;

  private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Node {
        Entry entry;
        std::uint32_t next;
    };

    [[nodiscard]] static std::size_t bucketOf(std::string_view key, std::size_t count) {
        return static_cast<std::size_t>(constraintHash(key) % count);
    }
    void growFor(std::size_t wanted);

    std::vector<std::uint32_t> buckets_;
    std::vector<Node> nodes_;
};
