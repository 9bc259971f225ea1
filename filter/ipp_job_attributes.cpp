#include "ipp_job_attributes.h"

#include "encoding.h"
#include "ppd_attr.h"
#include "ppd_numbers.h"
#include "text_units.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// Field lengths of the panes, in UTF-16 units.
constexpr std::size_t kLoginNameUnits = 32;
constexpr std::size_t kUserIdUnits = 63;
constexpr std::size_t kAccountIdUnits = 32;

constexpr std::string_view kUnknownUser = "UnknownUser";

std::string_view option(const char *name, int num_options, cups_option_t *options) {
    const char *value = cupsGetOption(name, num_options, options);
    return value != nullptr ? value : std::string_view();
}

// One of the three values, from its attribute or else from its PPD option.
struct JobValue {
    bool present = false; // the job asks for it
    bool fromOption = false;
    std::string_view text; // the value itself, without the custom prefix
};

JobValue jobValue(const char *attribute, const char *ppdOption, int num_options,
                  cups_option_t *options) {
    if (const char *value = cupsGetOption(attribute, num_options, options); value != nullptr)
        return {true, false, value};
    const char *value = cupsGetOption(ppdOption, num_options, options);
    if (value == nullptr)
        return {};
    std::string_view text = value;
    // What a dialog sends once it has read the PPD's custom option; bare values come from
    // dialogs that have not, or from `lp -o`.
    if (text.starts_with("Custom."))
        text.remove_prefix(7);
    if (text.empty() || text == "None")
        return {};
    return {true, true, text};
}

// The first `limit` units, never ending inside a surrogate pair.
std::u16string cutUnits(std::u16string units, std::size_t limit) {
    if (units.size() > limit) {
        units.resize(limit);
        if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF)
            units.pop_back();
    }
    return units;
}

// Copies UTF-8 text, cut at the last whole character that fits.
void assignWhole(qz::TextBuffer &dest, std::string_view utf8) {
    std::size_t end = std::min(utf8.size(), dest.capacity() - 1);
    if (end < utf8.size())
        while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
    dest.assign(utf8.substr(0, end));
}

// A name as the readers of the panes' name keys store it: re-encoded on UTF-8 printers.
void assignName(qz::TextBuffer &dest, std::u16string_view units, bool utf8Printer) {
    qz::FixedText<1024> utf8;
    EncodeUnitsToUTF8(units, utf8);
    if (utf8Printer) {
        qz::FixedText<1024> reencoded;
        ConvertUTF8ToEncodingForUTF8(utf8.view(), reencoded);
        assignWhole(dest, reencoded.view());
    } else {
        assignWhole(dest, utf8.view());
    }
}

bool allUnits(std::u16string_view units, bool (*allowed)(char16_t)) {
    return std::all_of(units.begin(), units.end(), allowed);
}

bool isDigit(char16_t u) {
    return u >= u'0' && u <= u'9';
}
// The "any" character set of the user ID and login name fields.
bool isAnyCharacter(char16_t u) {
    return u >= 0x0020;
}
// The account ID field: printable ASCII and the yen sign.
bool isAccountCharacter(char16_t u) {
    return (u >= 0x0020 && u <= 0x007E) || u == 0x00A5;
}

// The print-type user name of a secure job: the job's user, as the Secure sheet's login name
// field takes the login name (cut to its length, "UnknownUser" when it does not pass).
std::u16string secureJobUser(std::string_view jobUser) {
    const std::optional<std::u16string> units = DecodeUTF8ToUnits(jobUser);
    if (!units || units->empty() || !allUnits(*units, isAnyCharacter))
        return std::u16string(kUnknownUser.begin(), kUnknownUser.end());
    return cutUnits(*units, kLoginNameUnits);
}

} // namespace

int SecurePasscodeMinimum(ppd_file_t *ppd) {
    if (ppd == nullptr)
        return 1;
    const ppd_attr_t *model = ppdFindAttr_ALT(ppd, "QZDeviceModel", nullptr);
    const bool vermoll =
        model != nullptr && model->value != nullptr && std::string_view(model->value) == "Vermoll";
    int minimum = 1;
    if (const int declared =
            GetPWMiniIntValueFromPPD(ppd, vermoll ? "QZPTPasswdLimit" : "QZMinDigitPasscode");
        declared != -1)
        minimum = declared;
    if (vermoll) {
        if (const int limit = GetVermollPWMiniIntValueFromPPD(ppd, "QZPTPasswdLimit"); limit != -1)
            minimum = limit;
    }
    // An empty passcode would make a secure job that anyone can release.
    return std::max(minimum, 1);
}

IppJobResult ApplyIppJobAttributes(int num_options, cups_option_t *options,
                                   const IppJobContext &context, PrintOptionsRecord &record) {
    // Check everything first: a refused job changes nothing.
    JobValue passcode;
    if (!context.printTypeFromPanes)
        passcode = jobValue("job-password", kJobPasswordOption, num_options, options);
    if (passcode.present) {
        if (!passcode.fromOption) {
            const std::string_view encryption =
                option("job-password-encryption", num_options, options);
            // A hash of the passcode cannot become the passcode the printer asks for.
            if (!encryption.empty() && encryption != "none")
                return IppJobResult::PasscodeEncrypted;
        }
        const std::string_view digits = passcode.text;
        if (digits.size() < static_cast<std::size_t>(context.passcodeMinimum) ||
            digits.size() > kSecurePasscodeMaximum ||
            !std::all_of(digits.begin(), digits.end(),
                         [](char c) { return isDigit(static_cast<unsigned char>(c)); }))
            return passcode.fromOption ? IppJobResult::OptionPasscodeRefused
                                       : IppJobResult::PasscodeRefused;
    }

    std::u16string userId, accountId;
    bool accounting = false;
    if (!context.accountingFromPanes) {
        const JobValue user =
            jobValue("job-accounting-user-id", kJobAccountingUserIdOption, num_options, options);
        const JobValue account =
            jobValue("job-account-id", kJobAccountIdOption, num_options, options);
        if (!user.text.empty()) {
            const std::optional<std::u16string> units = DecodeUTF8ToUnits(user.text);
            if (!units || !allUnits(*units, isAnyCharacter))
                return user.fromOption ? IppJobResult::OptionAccountingUserIdRefused
                                       : IppJobResult::AccountingUserIdRefused;
            userId = cutUnits(*units, kUserIdUnits);
        }
        if (!account.text.empty()) {
            const std::optional<std::u16string> units = DecodeUTF8ToUnits(account.text);
            if (!units || !allUnits(*units, isAccountCharacter))
                return account.fromOption ? IppJobResult::OptionAccountIdRefused
                                          : IppJobResult::AccountIdRefused;
            accountId = cutUnits(*units, kAccountIdUnits);
        }
        accounting = !user.text.empty() || !account.text.empty();
    }

    if (passcode.present) {
        PrintTypeOptions &pt = record.PrintTypeOption;
        pt.printType = 2;
        pt.password.assign(passcode.text);
        assignName(pt.userName, secureJobUser(context.jobUser), context.utf8Printer);
    }
    if (accounting) {
        JBAOptions &jba = record.JBAOption;
        jba.manageType = 2;
        jba.userInput = 0;
        jba.userIdSource = 2;
        // An empty user ID keeps the job's own user as the owner.
        assignName(jba.userId, userId, context.utf8Printer);
        qz::FixedText<1024> account;
        EncodeUnitsToUTF8(accountId, account);
        assignWhole(jba.accountId, account.view());
    }
    return IppJobResult::Applied;
}

std::string IppJobRefusalMessage(IppJobResult result, int passcodeMinimum) {
    const std::string notPrinted = "; the job was not printed.\n";
    switch (result) {
    case IppJobResult::Applied:
        return {};
    case IppJobResult::PasscodeRefused:
    case IppJobResult::OptionPasscodeRefused:
        return std::string("ERROR: The secure print passcode (") +
               (result == IppJobResult::PasscodeRefused ? "job-password" : kJobPasswordOption) +
               ") must be " + std::to_string(passcodeMinimum) + " to " +
               std::to_string(kSecurePasscodeMaximum) + " digits" + notPrinted;
    case IppJobResult::PasscodeEncrypted:
        return "ERROR: The secure print passcode (job-password) must be sent as typed, with "
               "job-password-encryption \"none\", since the printer asks for the digits "
               "themselves" +
               notPrinted;
    case IppJobResult::AccountingUserIdRefused:
    case IppJobResult::OptionAccountingUserIdRefused:
        return std::string("ERROR: The accounting user ID (") +
               (result == IppJobResult::AccountingUserIdRefused ? "job-accounting-user-id"
                                                                : kJobAccountingUserIdOption) +
               ") must be UTF-8 text without control characters" + notPrinted;
    case IppJobResult::AccountIdRefused:
    case IppJobResult::OptionAccountIdRefused:
        return std::string("ERROR: The account ID (") +
               (result == IppJobResult::AccountIdRefused ? "job-account-id" : kJobAccountIdOption) +
               ") may hold only printable ASCII characters and the yen sign" + notPrinted;
    }
    return {};
}
