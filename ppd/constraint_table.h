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

// Entries keep the order of the classic node-based hash_multimap: a key not yet in its bucket
// goes to the head of the chain, a repeated key right after the first entry with that key, and
// growing moves the entries bucket by bucket, each to the head of its new chain. Entries with one
// key are always neighbours, so they are held together as one run, which keeps lookups in
// contiguous memory.
class ConstraintTable {
  public:
    // Bucket count: the first of 53, 97, 193, 389, ... not below the request (100 gives 193).
    explicit ConstraintTable(std::size_t requestedBuckets = 100);

    // Grows first when the element count plus one exceeds the bucket count.
    void insert(std::string_view key, x_constraints value);

    // Removes every entry; the bucket count stays.
    void clear();

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::size_t bucketCount() const { return buckets_.size(); }

    // True when pred(value) holds for an entry under the key; stops at the first.
    template <class Pred> [[nodiscard]] bool anyValue(std::string_view key, Pred &&pred) const {
        const Run *run = find(key);
        return run != nullptr && run->any(pred);
    }

    // All values under the key, in chain order.
    [[nodiscard]] std::vector<x_constraints> values(std::string_view key) const;

    // Calls fn(key, value) for every entry, buckets first to last, each chain in order.
    template <class Fn> void forEachEntry(Fn &&fn) const {
        for (std::uint32_t head : buckets_)
            for (std::uint32_t r = head; r != kNone; r = runs_[r].next)
                runs_[r].any([&](x_constraints v) {
                    fn(std::string_view(runs_[r].key), v);
                    return false;
                });
    }

  private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // The entries of one key in chain order: `first`, then `rest` from its back to its front,
    // so that a repeated key (which goes right after the first entry) is a push_back.
    struct Run {
        std::string key;
        std::uint64_t hash;
        x_constraints first;
        std::vector<x_constraints> rest;
        std::uint32_t next;

        template <class Pred> bool any(Pred &&pred) const {
            if (pred(first))
                return true;
            for (auto it = rest.rbegin(); it != rest.rend(); ++it)
                if (pred(*it))
                    return true;
            return false;
        }
        void reverse();
    };

    [[nodiscard]] const Run *find(std::string_view key) const;
    void growFor(std::size_t wanted);

    std::vector<std::uint32_t> buckets_;
    std::vector<Run> runs_;
    std::size_t size_ = 0;
};
