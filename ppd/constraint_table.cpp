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
    const auto it = std::lower_bound(kPrimes.begin(), kPrimes.end(), wanted);
    return static_cast<std::size_t>(it == kPrimes.end() ? kPrimes.back() : *it);
}

} // namespace

std::uint64_t constraintHash(std::string_view key) {
    std::uint64_t h = 0;
    for (char c : key)
        h = h * 5 +
            static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(c)));
    return h;
}

ConstraintTable::ConstraintTable(std::size_t requestedBuckets)
    : buckets_(nextPrime(requestedBuckets), kNone) {}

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
            const std::uint32_t n = head;
            head = nodes_[n].next;
            const std::size_t b = bucketOf(nodes_[n].entry.key, count);
            nodes_[n].next = fresh[b];
            fresh[b] = n;
        }
    }
    buckets_.swap(fresh);
}

void ConstraintTable::insert(std::string_view key, x_constraints value) {
    growFor(nodes_.size() + 1);
    const auto n = static_cast<std::uint32_t>(nodes_.size());
    std::uint32_t &head = buckets_[bucketOf(key, buckets_.size())];
    for (std::uint32_t cur = head; cur != kNone; cur = nodes_[cur].next) {
        if (nodes_[cur].entry.key == key) {
            nodes_.push_back(Node{Entry{std::string(key), value}, nodes_[cur].next});
            nodes_[cur].next = n;
            return;
        }
    }
    nodes_.push_back(Node{Entry{std::string(key), value}, head});
    head = n;
}

void ConstraintTable::clear() {
    nodes_.clear();
    std::fill(buckets_.begin(), buckets_.end(), kNone);
}

std::vector<x_constraints> ConstraintTable::values(std::string_view key) const {
    std::vector<x_constraints> out;
    forEachValue(key, [&](x_constraints v) { out.push_back(v); });
    return out;
}
