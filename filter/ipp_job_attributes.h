// The standard IPP job attributes for secure and accounted printing from any client:
// `job-password` becomes a secure print job with that passcode, `job-account-id` and
// `job-accounting-user-id` the user-mode accounting identity. A group whose ticket keys the
// panes wrote is left as the panes set it. The values are secrets: nothing here writes them
// anywhere but into the job options record.
//
// The PPD options `QZJobPassword`, `QZJobAccountId` and `QZJobAccountingUserId` (the entry
// fields desktop print dialogs show for a PPD custom option) carry the same three values for
// clients that cannot send the attributes, as "Custom.4321" or a bare "4321"; "None" means
// none. The IPP attribute, when the job carries it, wins over its PPD option: it is what the
// client sent for this job, while the option may come from saved defaults.
#pragma once

#include "options.h"

#include <cstdint>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <string>
#include <string_view>

// Longest secure print passcode, in digits.
inline constexpr int kSecurePasscodeMaximum = 12;

// The model's shortest secure print passcode: the digits of the default choice of
// `QZMinDigitPasscode` (`QZPTPasswdLimit` for the Vermoll family, whose attribute of that name
// overrides the option), at least 1; 1 without a PPD or a declaration.
[[nodiscard]] int SecurePasscodeMinimum(ppd_file_t *ppd);

struct IppJobContext {
    std::string_view jobUser;         // argv[2], the job's own user name
    int passcodeMinimum = 1;          // SecurePasscodeMinimum
    bool utf8Printer = false;         // names are re-encoded as the UTF-8 readers do
    bool printTypeFromPanes = false;  // the job carries print-type ticket keys
    bool accountingFromPanes = false; // the job carries accounting ticket keys
};

// What became of the job's IPP attributes.
enum class IppJobResult {
    Applied,                 // taken into the record where they apply (or none were sent)
    PasscodeRefused,         // not digits, or shorter than the minimum or longer than 12
    PasscodeEncrypted,       // job-password-encryption other than "none"
    AccountingUserIdRefused, // not UTF-8, or with a control character
    AccountIdRefused,        // a character outside printable ASCII and U+00A5
    // The same refusals for a value taken from the PPD option.
    OptionPasscodeRefused,
    OptionAccountingUserIdRefused,
    OptionAccountIdRefused,
};

// The names of the PPD options that stand in for the attributes.
inline constexpr const char *kJobPasswordOption = "QZJobPassword";
inline constexpr const char *kJobAccountIdOption = "QZJobAccountId";
inline constexpr const char *kJobAccountingUserIdOption = "QZJobAccountingUserId";

// Takes the attributes (or their PPD options) from the parsed job options into `record`: with
// `job-password`
// (encryption absent or "none") and no print-type keys, print type 2 with the passcode and the
// job's user name as the print-type user name; with a non-empty `job-account-id` or
// `job-accounting-user-id` and no accounting keys, accounting mode 2 without the input sheet,
// user ID entered, account ID and user ID cut to their fields' lengths. Everything is checked
// before anything is taken, so a refusal leaves `record` unchanged.
[[nodiscard]] IppJobResult ApplyIppJobAttributes(int num_options, cups_option_t *options,
                                                 const IppJobContext &context,
                                                 PrintOptionsRecord &record);

// The "ERROR: " line for a refusal, naming the rule and never the value; empty for Applied.
[[nodiscard]] std::string IppJobRefusalMessage(IppJobResult result, int passcodeMinimum);
