/*
 * Turns PPD constraints into table entries that say which choices of option 1 forbid a given
 * choice of option 2. A locator finds options by keyword, ignoring letter case, and yields their
 * positions; a builder picked by which of the two choices are empty combines them into
 * "option:choice" keys and forbidding positions. The exported functions either run one named
 * builder on one constraint, scanning the PPD for each lookup, or walk the whole constraint list
 * with an index built once. Nothing here looks for existing entries, so adding the same constraint
 * twice stores its entries twice.
 */
#include "constraints.h"
#include "ppd_private.h"

#include <unordered_set>

namespace qz::ppd_detail {

namespace {

// A choice that an empty side of a constraint stands for: never the first, never a "none".
bool qualifies(const ppd_option_t *option, int index) {
    // Index 0 is rejected whatever its keyword, so of the choices None, A, Off, B only A and B
    // (indices 1 and 3) qualify.
    if (index < 1)
        return false;
    const std::string_view keyword = option->choices[index].choice;
    return !equalsIgnoringCase(keyword, "None") && !equalsIgnoringCase(keyword, "Off") &&
           !equalsIgnoringCase(keyword, "False");
}

x_constraints positionOf(OptionPosition pos, int choice) {
    return {static_cast<std::uint16_t>(pos.group), static_cast<std::uint16_t>(pos.option),
            static_cast<std::uint16_t>(choice)};
}

// Builds "option:choice" in `key`, reusing its storage across insertions.
std::string_view keyOf(std::string &key, std::string_view option, std::string_view choice) {
    // The returned view points into `key`, so it holds only until the next call with the same
    // string; the table makes its own copy when it stores a new key.
    key.assign(option).append(1, ':').append(choice);
    return key;
}

struct ChoiceMatch {
    OptionPosition option;
    int choice;
};

// First option matching `keyword` that has a choice matching `choice` (both ignoring case).
std::optional<ChoiceMatch> findChoice(OptionLocator &locator, std::string_view keyword,
                                      std::string_view choice) {
    // An option that matches the keyword but lacks the choice is passed over, so a later option
    // with the same keyword can still supply the match.
    for (OptionPosition pos : locator.matches(keyword)) {
        const ppd_option_t *option = locator.option(pos);
        for (int i = 0; i < option->num_choices; ++i)
            if (equalsIgnoringCase(option->choices[i].choice, choice))
                return ChoiceMatch{pos, i};
    }
    return std::nullopt;
}

} // namespace

OptionLocator::OptionLocator(ppd_file_t *ppd, bool indexed) : ppd_(ppd), indexed_(indexed) {
    if (!indexed_)
        return;
    // Groups and options are visited in ascending order, so the positions under one folded keyword
    // have the same order as in the unindexed scan, and front() means the same option in both
    // modes.
    for (int g = 0; g < ppd_->num_groups; ++g) {
        const ppd_group_t &group = ppd_->groups[g];
        for (int o = 0; o < group.num_options; ++o) {
            std::string folded = group.options[o].keyword;
            for (char &c : folded)
                c = asciiLower(c);
            index_[std::move(folded)].push_back({g, o});
        }
    }
}

std::span<const OptionPosition> OptionLocator::matches(std::string_view keyword) {
    if (indexed_) {
        folded_.assign(keyword);
        for (char &c : folded_)
            c = asciiLower(c);
        const auto it = index_.find(folded_);
        return it == index_.end() ? std::span<const OptionPosition>{} : it->second;
    }
    // Without an index the result lives in scratch_, so the next call overwrites what an earlier
    // span points at.
    scratch_.clear();
    for (int g = 0; g < ppd_->num_groups; ++g) {
        const ppd_group_t &group = ppd_->groups[g];
        for (int o = 0; o < group.num_options; ++o)
            if (equalsIgnoringCase(group.options[o].keyword, keyword))
                scratch_.push_back({g, o});
    }
    return scratch_;
}

void addO1O2(OptionLocator &locator, ConstraintTable &table, const ppd_const_t &constraint) {
    const std::span<const OptionPosition> found1 = locator.matches(constraint.option1);
    // Copied because the lookup of option 2 may reuse the storage behind found1.
    const std::vector<OptionPosition> firsts(found1.begin(), found1.end());
    const std::span<const OptionPosition> seconds = locator.matches(constraint.option2);
    std::string key;
    // With choices None, A, B on option 1 and Off, X, Y on option 2, the keys for X and Y each
    // receive the positions of A and B, four entries in all.
    for (OptionPosition pos1 : firsts) {
        const ppd_option_t *option1 = locator.option(pos1);
        for (int c1 = 0; c1 < option1->num_choices; ++c1) {
            if (!qualifies(option1, c1))
                continue;
            for (OptionPosition pos2 : seconds) {
                const ppd_option_t *option2 = locator.option(pos2);
                for (int c2 = 0; c2 < option2->num_choices; ++c2)
                    if (qualifies(option2, c2))
                        table.insert(keyOf(key, option2->keyword, option2->choices[c2].choice),
                                     positionOf(pos1, c1));
            }
        }
    }
}

void addO1C1O2(OptionLocator &locator, ConstraintTable &table, const ppd_const_t &constraint) {
    // The match holds its position by value, so the later lookup of option 2 cannot disturb it.
    const std::optional<ChoiceMatch> forbidding =
        findChoice(locator, constraint.option1, constraint.choice1);
    if (!forbidding)
        return;
    const std::span<const OptionPosition> seconds = locator.matches(constraint.option2);
    if (seconds.empty())
        return;
    // Only the first matching option is used here, whereas addO1O2 covers every match.
    const ppd_option_t *option2 = locator.option(seconds.front());
    std::string key;
    for (int c2 = 0; c2 < option2->num_choices; ++c2)
        if (qualifies(option2, c2))
            table.insert(keyOf(key, option2->keyword, option2->choices[c2].choice),
                         positionOf(forbidding->option, forbidding->choice));
}

void addO1O2C2(OptionLocator &locator, ConstraintTable &table, const ppd_const_t &constraint) {
    // The key keeps the letter case the constraint was written in.
    std::string buffer;
    // Option 2 is not looked up, so entries are added even when the PPD has no such option or
    // choice.
    const std::string_view key = keyOf(buffer, constraint.option2, constraint.choice2);
    const std::span<const OptionPosition> firsts = locator.matches(constraint.option1);
    if (firsts.empty())
        return;
    const ppd_option_t *option1 = locator.option(firsts.front());
    for (int c1 = 0; c1 < option1->num_choices; ++c1)
        if (qualifies(option1, c1))
            table.insert(key, positionOf(firsts.front(), c1));
}

void addO1C1O2C2(OptionLocator &locator, ConstraintTable &table, const ppd_const_t &constraint) {
    const std::optional<ChoiceMatch> forbidding =
        findChoice(locator, constraint.option1, constraint.choice1);
    std::string key;
    if (forbidding)
        table.insert(keyOf(key, constraint.option2, constraint.choice2),
                     positionOf(forbidding->option, forbidding->choice));
}

void addConstraint(OptionLocator &locator, ConstraintTable &table, const ppd_const_t &constraint) {
    const bool choice1 = constraint.choice1[0] != '\0';
    const bool choice2 = constraint.choice2[0] != '\0';
    if (!choice1 && !choice2)
        addO1O2(locator, table, constraint);
    else if (choice1 && !choice2)
        addO1C1O2(locator, table, constraint);
    else if (!choice1)
        addO1O2C2(locator, table, constraint);
    else
        addO1C1O2C2(locator, table, constraint);
}

} // namespace qz::ppd_detail

namespace {

using Builder = void (*)(qz::ppd_detail::OptionLocator &, ConstraintTable &, const ppd_const_t &);

// The builder is not checked against the constraint's shape, so the caller must pick the matching
// one: addO1O2, for example, ignores any choices the constraint names.
void buildOne(ppd_file_t *ppd, ConstraintTable *table, int index, Builder builder) {
    if (ppd == nullptr || table == nullptr || ppd->consts == nullptr || index < 0 ||
        index >= ppd->num_consts)
        return;
    qz::ppd_detail::OptionLocator locator(ppd, false);
    builder(locator, *table, ppd->consts[index]);
}

} // namespace

void xConst2Hash_O1O2(ppd_file_t *ppd, ConstraintTable *table, int index) {
    buildOne(ppd, table, index, qz::ppd_detail::addO1O2);
}
void xConst2Hash_O1C1O2(ppd_file_t *ppd, ConstraintTable *table, int index) {
    buildOne(ppd, table, index, qz::ppd_detail::addO1C1O2);
}
void xConst2Hash_O1O2C2(ppd_file_t *ppd, ConstraintTable *table, int index) {
    buildOne(ppd, table, index, qz::ppd_detail::addO1O2C2);
}
void xConst2Hash_O1C1O2C2(ppd_file_t *ppd, ConstraintTable *table, int index) {
    buildOne(ppd, table, index, qz::ppd_detail::addO1C1O2C2);
}

void AddConstraintsForKeywords(ppd_file_t *ppd, ConstraintTable *table,
                               std::span<const std::string> keywords) {
    if (ppd == nullptr || table == nullptr || ppd->consts == nullptr || ppd->num_consts <= 0)
        return;
    // The views borrow the caller's strings, which must stay unchanged during the call.
    const std::unordered_set<std::string_view> wanted(keywords.begin(), keywords.end());
    qz::ppd_detail::OptionLocator locator(ppd, true);
    // One test covers both options, so a constraint with both keywords wanted is still added once.
    for (int i = 0; i < ppd->num_consts; ++i) {
        const ppd_const_t &constraint = ppd->consts[i];
        if (wanted.contains(constraint.option1) || wanted.contains(constraint.option2))
            qz::ppd_detail::addConstraint(locator, *table, constraint);
    }
}
