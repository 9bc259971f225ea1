/*
 * Implements the table as bucket heads that index into one vector of runs, linked through `next`.
 * Inserting grows the buckets first, then extends the key's run or starts a new one at the head of
 * its chain. Links are indices, so they survive reallocation of the vector, and growth relinks
 * runs without moving them.
 */
#include "constraint_table.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::uint64_t, 28> kPrimes = {
    53ULL,        97ULL,         193ULL,        389ULL,       769ULL,       1543ULL,
    3079ULL,      6151ULL,       12289ULL,      24593ULL,     49157ULL,     98317ULL,
    196613ULL,    393241ULL,     786433ULL,     1572869ULL,   3145739ULL,   6291469ULL,
    12582917ULL,  25165843ULL,   50331653ULL,   100663319ULL, 201326611ULL, 402653189ULL,
    805306457ULL, 1610612741ULL, 3221225473ULL, 4294967291ULL};

std::size_t nextPrime(std::size_t wanted) {
    // The list must stay ascending for this search. A request of 0 gives 53, so there is always a
    // bucket to take the modulo by; requests past the end get the last prime.
    const auto it = std::lower_bound(kPrimes.begin(), kPrimes.end(), wanted);
    return static_cast<std::size_t>(it == kPrimes.end() ? kPrimes.back() : *it);
}

} // namespace

std::uint64_t constraintHash(std::string_view key) {
    std::uint64_t h = 0;
    // The cast to signed char gives the same hash whether plain char is signed or not: byte 0xFF
    // adds -1. For "a:b" the steps are 97, 97*5+58=543, 543*5+98=2813.
    for (char c : key)
        h = h * 5 +
            static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(c)));
    return h;
}

ConstraintTable::ConstraintTable(std::size_t requestedBuckets)
    : buckets_(nextPrime(requestedBuckets), kNone) {}

// Moving entries one by one to the head of a chain turns each run around.
void ConstraintTable::Run::reverse() {
    if (rest.empty())
        return;
    // Chain order is first, rest[n-1], ..., rest[0]; reversed it is rest[0], ..., rest[n-1],
    // first.
    std::vector<x_constraints> turned;
    // Inserting A, B, C gives first A, rest [B, C] and chain A, C, B. Turned around, first is B
    // and rest [A, C], which reads B, C, A.
    turned.reserve(rest.size());
    turned.push_back(first);
    for (std::size_t i = rest.size() - 1; i >= 1; --i)
        turned.push_back(rest[i]);
    first = rest[0];
    rest.swap(turned);
}

void ConstraintTable::growFor(std::size_t wanted) {
    const std::size_t old = buckets_.size();
    if (wanted <= old)
        return;
    const std::size_t count = nextPrime(wanted);
    if (count <= old)
        return;
    std::vector<std::uint32_t> fresh(count, kNone);
    for (std::uint32_t &head : buckets_) {
        while (head != kNone) {
            const std::uint32_t r = head;
            // The old link must be read before `next` is overwritten below, or the remainder of
            // the chain would be lost.
            head = runs_[r].next;
            runs_[r].reverse();
            const std::size_t b = static_cast<std::size_t>(runs_[r].hash % count);
            runs_[r].next = fresh[b];
            fresh[b] = r;
        }
    }
    buckets_.swap(fresh);
}

const ConstraintTable::Run *ConstraintTable::find(std::string_view key) const {
    const std::uint64_t hash = constraintHash(key);
    for (std::uint32_t r = buckets_[hash % buckets_.size()]; r != kNone; r = runs_[r].next)
        if (runs_[r].hash == hash && runs_[r].key == key)
            return &runs_[r];
    return nullptr;
}

void ConstraintTable::insert(std::string_view key, x_constraints value) {
    growFor(size_ + 1);
    ++size_;
    const std::uint64_t hash = constraintHash(key);
    // Taken after growFor, which replaces the buckets and changes the modulus.
    std::uint32_t &head = buckets_[hash % buckets_.size()];
    for (std::uint32_t r = head; r != kNone; r = runs_[r].next)
        if (runs_[r].hash == hash && runs_[r].key == key) {
            runs_[r].rest.push_back(value);
            return;
        }
    // The new run takes the old head as its `next` before the head is pointed at it.
    runs_.push_back(Run{std::string(key), hash, value, {}, head});
    head = static_cast<std::uint32_t>(runs_.size() - 1);
}

void ConstraintTable::clear() {
    runs_.clear();
    size_ = 0;
    std::fill(buckets_.begin(), buckets_.end(), kNone);
}

std::vector<x_constraints> ConstraintTable::values(std::string_view key) const {
    std::vector<x_constraints> out;
    (void)anyValue(key, [&](x_constraints v) {
        // Returning false keeps the walk going through the whole run.
        out.push_back(v);
        return false;
    });
    return out;
}
