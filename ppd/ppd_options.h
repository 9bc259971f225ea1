// Option and choice lookups over the PPD the print dialog opened. Nothing here opens, closes or
// marks a PPD. Keywords are option keywords without the leading asterisk; a nullptr argument is
// "missing".
#pragma once

#include "fixed_text.h"
#include "pde_choice.h"

#include <cups/ppd.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

[[nodiscard]] bool CheckPPDKeyIsExist(ppd_file_t *ppd, const char *keyword);

// Number of choices; 0 without PPD, keyword or option.
[[nodiscard]] int GetPPDKeyOptionCount(ppd_file_t *ppd, const char *keyword);

// Copies the choice keyword at `index` (at most 40 bytes) into `out`; leaves `out` as it was
// when an argument is missing, the option does not exist or the index is out of range.
void GetValueFromPPDByIndex(ppd_file_t *ppd, const char *keyword, qz::TextBuffer *out, int index);

// Index of the first choice whose keyword equals `choice`; 0 when none does (as for the first).
[[nodiscard]] int GetIndexFromPPDByKeyword(ppd_option_t *option, const char *choice);

// Index of the first choice whose keyword equals `choice`; the choice count when none does; 0
// when the option does not exist.
[[nodiscard]] int GetChoiceIndex(ppd_file_t *ppd, const char *keyword, const char *choice);

// Index in `option` of the marked choice of `keyword`, else of the option's default; -1 when
// neither exists. `option` must be the option named by `keyword`.
[[nodiscard]] int GetIndexOfMarkedOptionWithKey(ppd_option_t *option, ppd_file_t *ppd,
                                                const char *keyword);

// Index of the first candidate equal to the option's default choice keyword; -1 when the option
// does not exist or none is equal.
[[nodiscard]] int GetValueFromPPD(ppd_file_t *ppd, const char *keyword,
                                  std::span<const std::string> candidates);

// Sets `out` to the default choice keyword, or to none when the option does not exist. 0.
int GetUIDefaultFromPPD(ppd_file_t *ppd, const char *keyword, std::optional<std::string> &out);

// Index of the choice whose keyword is the default choice keyword; -1 when there is none.
[[nodiscard]] int GetUIDefaultValueFromPPD(ppd_file_t *ppd, const char *keyword);

// Sets `out` to the option's translated title, or to none when the option does not exist or
// the title cannot be decoded. 0.
int GetUITitleFromPPD(ppd_file_t *ppd, const char *keyword, std::optional<std::string> &out);

// One PDEChoice per choice of `option`, in PPD order; none without option.
[[nodiscard]] std::optional<std::vector<PDEChoice>> ArrayFromPPDOption(ppd_option_t *option);

// Index of the first element whose item 0 equals `key` and item 1 equals `value`; -1 when none.
[[nodiscard]] int FindPPDKeyPairsMatch(std::span<const std::vector<std::string>> pairs,
                                       std::string_view key, std::string_view value);

// Status the platform answers when the print session holds no value under a key.
inline constexpr int kPPDRefNotInSession = -30891;

// Sets `ppd` to none and answers the platform's status. The session carries no PPD here: the
// panes take theirs from the host, so this always answers kPPDRefNotInSession.
int GetPPDRefFromSession(const void *printSession, ppd_file_t **ppd);
