// Filling the constraint table from a PPD's UIConstraints/NonUIConstraints, and the conflict
// queries the choice controls ask of it.
#pragma once

#include "constraint_table.h"

#include <cups/ppd.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The four builders, one per constraint shape (which of its two choices are empty). Each adds
// the entries of constraint `index` of the PPD; an index outside the list adds nothing. Keys
// name the forbidden (option 2) side, values the forbidding (option 1) choice.
void xConst2Hash_O1O2(ppd_file_t *ppd, ConstraintTable *table, int index);
void xConst2Hash_O1C1O2(ppd_file_t *ppd, ConstraintTable *table, int index);
void xConst2Hash_O1O2C2(ppd_file_t *ppd, ConstraintTable *table, int index);
void xConst2Hash_O1C1O2C2(ppd_file_t *ppd, ConstraintTable *table, int index);

// Adds every constraint whose option 1 or option 2 equals one of `keywords` (exact), each with
// the builder of its shape, in constraint order. Nothing without PPD, table or constraints.
// This is the body of CQuickXPPD::SetXppd, for callers that keep their own keyword list.
void AddConstraintsForKeywords(ppd_file_t *ppd, ConstraintTable *table,
                               std::span<const std::string> keywords);

// The choice at a table position; nullptr when the PPD has no such group, option or choice.
[[nodiscard]] ppd_choice_t *ChoiceAtConstraintPosition(const ppd_file_t *ppd, x_constraints pos);

// True when a choice that forbids option:choice (letter case as given) is marked.
[[nodiscard]] bool IsPPDChoiceConflicted(ppd_file_t *ppd, const ConstraintTable *table,
                                         std::string_view option, std::string_view choice);

// The choice controls' query: true when an entry under `key` points at the choice `choice` of
// the option `option` (exact keywords); false without PPD or table or when none does.
[[nodiscard]] bool ConstraintEntryNamesChoice(ppd_file_t *ppd, const ConstraintTable *table,
                                              std::string_view key, std::string_view option,
                                              std::string_view choice);

// One choice entry: option keyword, choice keyword, choice text, "ConflictTrue"/"ConflictFalse".
using ChoiceEntry = std::vector<std::string>;

inline constexpr std::string_view kConflictTrue = "ConflictTrue";
inline constexpr std::string_view kConflictFalse = "ConflictFalse";

// Appends one entry per choice of the option to `list` and adds one to `count` per entry.
// Nothing when the list is none or the option does not exist or has no choices. 0.
int GetUIListFromPPD(ppd_file_t *ppd, const ConstraintTable *table, const char *keyword,
                     std::vector<ChoiceEntry> *list, int &count);

// GetUIListFromPPD with a count of its own when the option exists; always true.
bool InitializeValueFromPPD(ppd_file_t *ppd, const ConstraintTable *table,
                            std::vector<ChoiceEntry> *list, const char *keyword);
