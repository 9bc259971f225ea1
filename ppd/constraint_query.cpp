/*
 * Answers conflict questions by looking up an "option:choice" key and resolving the stored
 * positions back to choices of the PPD. The table holds positions, not marks, so a change of
 * marked choices shows in the next query without refilling it. This works only if the table was
 * filled from the same PPD. The list functions run that query for each choice of one option.
 */
#include "constraints.h"
#include "ppd_encoding.h"
#include "ppd_private.h"

ppd_choice_t *ChoiceAtConstraintPosition(const ppd_file_t *ppd, x_constraints pos) {
    return qz::ppd_detail::choiceAt(ppd, pos);
}

namespace qz::ppd_detail {

// Each level is checked before the next is indexed, so a stale position gives nullptr. The result
// points into the PPD and lives no longer than it does.
ppd_choice_t *choiceAt(const ppd_file_t *ppd, x_constraints pos) {
    if (ppd == nullptr || ppd->groups == nullptr || pos.group >= ppd->num_groups)
        return nullptr;
    const ppd_group_t &group = ppd->groups[pos.group];
    if (group.options == nullptr || pos.option >= group.num_options)
        return nullptr;
    const ppd_option_t &option = group.options[pos.option];
    if (option.choices == nullptr || pos.choice >= option.num_choices)
        return nullptr;
    return &option.choices[pos.choice];
}

} // namespace qz::ppd_detail

bool IsPPDChoiceConflicted(ppd_file_t *ppd, const ConstraintTable *table, std::string_view option,
                           std::string_view choice) {
    if (ppd == nullptr || table == nullptr)
        return false;
    // The key must be joined exactly as the builders join it, because the table compares keys byte
    // by byte.
    std::string key;
    key.reserve(option.size() + 1 + choice.size());
    key.append(option).append(1, ':').append(choice);
    // An entry pointing outside this PPD counts as not marked.
    return table->anyValue(key, [ppd](x_constraints pos) {
        const ppd_choice_t *forbidding = qz::ppd_detail::choiceAt(ppd, pos);
        return forbidding != nullptr && forbidding->marked != 0;
    });
}

bool ConstraintEntryNamesChoice(ppd_file_t *ppd, const ConstraintTable *table, std::string_view key,
                                std::string_view option, std::string_view choice) {
    if (ppd == nullptr || table == nullptr)
        return false;
    // Marks play no part here. The comparisons with string_view compare text, not addresses.
    return table->anyValue(key, [&](x_constraints pos) {
        const ppd_choice_t *named = qz::ppd_detail::choiceAt(ppd, pos);
        return named != nullptr && named->option != nullptr && named->option->keyword == option &&
               named->choice == choice;
    });
}

int GetUIListFromPPD(ppd_file_t *ppd, const ConstraintTable *table, const char *keyword,
                     std::vector<ChoiceEntry> *list, int &count) {
    if (list == nullptr || ppd == nullptr || keyword == nullptr)
        return 0;
    const ppd_option_t *option = ppdFindOption(ppd, keyword);
    if (option == nullptr || option->num_choices <= 0)
        return 0;
    for (int i = 0; i < option->num_choices; ++i) {
        // If the choice keyword cannot be converted either, the text is left empty.
        const ppd_choice_t &choice = option->choices[i];
        // A text that is not valid UTF-8 shows as the choice keyword instead.
        std::string text =
            qz::ppd_detail::translatedText(choice.text)
                .value_or(qz::ppd_detail::translatedText(choice.choice).value_or(""));
        // The PPD's own spelling of the option goes into the key, not the caller's. Without a
        // table the choice counts as not conflicted.
        const bool conflicted = IsPPDChoiceConflicted(ppd, table, option->keyword, choice.choice);
        list->push_back(ChoiceEntry{option->keyword, choice.choice, std::move(text),
                                    std::string(conflicted ? kConflictTrue : kConflictFalse)});
        // Neither `count` nor the list is reset, so repeated calls accumulate.
        ++count;
    }
    return 0;
}

bool InitializeValueFromPPD(ppd_file_t *ppd, const ConstraintTable *table,
                            std::vector<ChoiceEntry> *list, const char *keyword) {
    if (ppd != nullptr && keyword != nullptr && ppdFindOption(ppd, keyword) != nullptr) {
        int count = 0;
        GetUIListFromPPD(ppd, table, keyword, list, count);
    }
    return true;
}
