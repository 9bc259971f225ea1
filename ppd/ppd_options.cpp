/*
 * Finds an option by keyword and answers from its choices: a count, a keyword, an index, a title
 * or a list of wrappers. Index searches share one exact comparison, but each function turns a miss
 * into its own value: -1, 0 or the choice count. A caller must therefore know which one it uses
 * before indexing with the result. The results that are strings in optionals pass through a UTF-8
 * check, so a present option can still give none.
 */
#include "ppd_options.h"

#include "ppd_private.h"

#include <cstring>

namespace {

// The default choice keyword as UTF-8; none when it is not valid UTF-8.
std::optional<std::string> defaultChoice(const ppd_option_t *option) {
    return qz::ppd_detail::translatedText(option->defchoice);
}

// Case-sensitive, and the first of equal keywords wins. The -1 lets each caller pick its own
// answer for a miss.
int choiceIndex(const ppd_option_t *option, const char *choice) {
    for (int i = 0; i < option->num_choices; ++i)
        if (std::strcmp(option->choices[i].choice, choice) == 0)
            return i;
    return -1;
}

} // namespace

bool CheckPPDKeyIsExist(ppd_file_t *ppd, const char *keyword) {
    return ppd != nullptr && keyword != nullptr && ppdFindOption(ppd, keyword) != nullptr;
}

int GetPPDKeyOptionCount(ppd_file_t *ppd, const char *keyword) {
    if (ppd == nullptr || keyword == nullptr)
        return 0;
    const ppd_option_t *option = ppdFindOption(ppd, keyword);
    return option == nullptr ? 0 : option->num_choices;
}

void GetValueFromPPDByIndex(ppd_file_t *ppd, const char *keyword, qz::TextBuffer *out, int index) {
    if (ppd == nullptr || keyword == nullptr || out == nullptr || index < 0)
        return;
    const ppd_option_t *option = ppdFindOption(ppd, keyword);
    // Checked before any write, so a bad index keeps the caller's old text.
    if (option == nullptr || index >= option->num_choices)
        return;
    out->assign(std::string_view(option->choices[index].choice).substr(0, 40));
}

int GetIndexFromPPDByKeyword(ppd_option_t *option, const char *choice) {
    if (option == nullptr || choice == nullptr)
        return 0;
    const int index = choiceIndex(option, choice);
    return index < 0 ? 0 : index;
}

int GetChoiceIndex(ppd_file_t *ppd, const char *keyword, const char *choice) {
    if (ppd == nullptr || keyword == nullptr || choice == nullptr)
        return 0;
    const ppd_option_t *option = ppdFindOption(ppd, keyword);
    if (option == nullptr || option->num_choices == 0)
        return 0;
    const int index = choiceIndex(option, choice);
    // With three choices an unknown keyword gives 3, one past the last index, so callers must
    // compare with the count before using it. This differs from GetIndexFromPPDByKeyword, which
    // falls back to the first choice.
    return index < 0 ? option->num_choices : index;
}

int GetIndexOfMarkedOptionWithKey(ppd_option_t *option, ppd_file_t *ppd, const char *keyword) {
    if (option == nullptr || ppd == nullptr || keyword == nullptr)
        return -1;
    const ppd_choice_t *chosen = ppdFindMarkedChoice(ppd, keyword);
    // The default stands in only when nothing is marked. It may itself name no choice; chosen then
    // stays null, the loop does not run and the result is -1.
    if (chosen == nullptr)
        chosen = ppdFindChoice(option, option->defchoice);
    // Located by address rather than pointer difference: a caller passing another option than
    // the keyword's would otherwise get an index outside it.
    for (int i = 0; chosen != nullptr && i < option->num_choices; ++i)
        if (&option->choices[i] == chosen)
            return i;
    return -1;
}

int GetValueFromPPD(ppd_file_t *ppd, const char *keyword, std::span<const std::string> candidates) {
    if (ppd == nullptr || keyword == nullptr)
        return -1;
    const ppd_option_t *option = ppdFindOption(ppd, keyword);
    if (option == nullptr)
        return -1;
    const std::optional<std::string> def = defaultChoice(option);
    // A default that is not valid UTF-8 cannot equal a candidate and is answered like a missing
    // option.
    if (!def)
        return -1;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i] == *def)
            return static_cast<int>(i);
    return -1;
}

int GetUIDefaultFromPPD(ppd_file_t *ppd, const char *keyword, std::optional<std::string> &out) {
    // Cleared before the checks, so an early return cannot leave a previous option's value. The
    // return value is 0 on each path; callers learn the outcome from out.
    out.reset();
    if (ppd == nullptr || keyword == nullptr)
        return 0;
    if (const ppd_option_t *option = ppdFindOption(ppd, keyword))
        out = defaultChoice(option);
    return 0;
}

int GetUIDefaultValueFromPPD(ppd_file_t *ppd, const char *keyword) {
    if (ppd == nullptr || keyword == nullptr)
        return -1;
    const ppd_option_t *option = ppdFindOption(ppd, keyword);
    // Also -1 when the default names none of the listed choices, which can happen although the
    // option exists.
    return option == nullptr ? -1 : choiceIndex(option, option->defchoice);
}

int GetUITitleFromPPD(ppd_file_t *ppd, const char *keyword, std::optional<std::string> &out) {
    out.reset();
    if (ppd == nullptr || keyword == nullptr)
        return 0;
    if (const ppd_option_t *option = ppdFindOption(ppd, keyword))
        out = qz::ppd_detail::translatedText(option->text);
    return 0;
}

std::optional<std::vector<PDEChoice>> ArrayFromPPDOption(ppd_option_t *option) {
    if (option == nullptr)
        return std::nullopt;
    std::vector<PDEChoice> choices;
    choices.reserve(static_cast<std::size_t>(option->num_choices));
    // Each wrapper points into the option's own choice array, so the list must not outlive the
    // open PPD. An option without choices gives an empty list, while none means there was no
    // option.
    for (int i = 0; i < option->num_choices; ++i)
        choices.push_back(PDEChoice::choiceWithChoice(&option->choices[i]));
    return choices;
}

int FindPPDKeyPairsMatch(std::span<const std::vector<std::string>> pairs, std::string_view key,
                         std::string_view value) {
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].size() >= 2 && pairs[i][0] == key && pairs[i][1] == value)
            return static_cast<int>(i);
    return -1;
}

int GetPPDRefFromSession(const void * /*printSession*/, ppd_file_t **ppd) {
    if (ppd != nullptr)
        *ppd = nullptr;
    return kPPDRefNotInSession;
}
