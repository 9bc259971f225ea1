// Preparation of the owner and document names the job header and ticket carry.
#include "encoding.h"
#include "options.h"
#include "text_units.h"
#include "ticket_readers.h"

#include <optional>
#include <string>

namespace {

constexpr std::string_view kUnknownUser = "UnknownUser";
constexpr std::size_t kOwnerBytes = 252;
constexpr std::size_t kOwnerUnits = 63;

std::string_view argument(char **argv, int index) {
    const char *text = argv[index];
    return text != nullptr ? text : "";
}

// The product type the Print Type pane stored with the job, when it did.
std::optional<int32_t> productType(char **argv) {
    const std::string key = std::string(kTicketKeyPrefix) + "PrintTypeProductTypeTicketKey";
    ParsedJobOptions options(argv[5]);
    int32_t type = -1;
    // Without the key the callers apply no length limit and keep the default scale.
    if (GetTicketInteger(key.c_str(), options.count(), options.list(), type) == 0)
        return std::nullopt;
    return type;
}

// Bytes (units on UTF-8 printers) the device takes of a document name.
std::size_t nameLimit(int32_t productType) {
    if (productType == 3)
        return 64;
    if (productType == 2)
        return 12;
    return 32;
}

} // namespace

void InvalidateStdUserName() {
    const std::string_view name = StdJBAUserName.view();
    const auto units = DecodeUTF8ToUnits(name);
    if (!units || units->empty() || !ValidateDada(name, userNameValidateDataScaleForUTF8) ||
        IsAllSpace(name)) {
        StdJBAUserName.assign(kUnknownUser);
        return;
    }
    // A cut between the halves of a pair leaves a lone one, which EncodeUnitsToUTF8 drops, so the
    // name may end at 62 units. 63 units need at most 189 bytes and fit.
    if (units->size() > kOwnerUnits)
        EncodeUnitsToUTF8(std::u16string_view(*units).substr(0, kOwnerUnits), StdJBAUserName);
}

// Works on the StdDocumentName that PrepareJobNames has just converted. Without a stored product
// type nothing is cut or copied, and only the two checks at the end run.
void InvalidateStdDocumentNameForProductType(char **argv) {
    const std::string_view title = argument(argv, 3);
    const ValidateDataScale *scale = &docuNameValidateDataScale;
    if (const auto type = productType(argv)) {
        const std::size_t limit = nameLimit(*type);

        // Cut the device name where the device's count of the title reaches the limit; the
        // UTF-8 name keeps as many characters.
        std::optional<std::size_t> keptUnits;
        if (StdDocumentName.size() > limit) {
            // If this decodes to nothing, keptUnits stays unset: the UTF-8 name takes the whole
            // title, and the head below still takes at most limit bytes.
            const std::u16string units = DecodeShiftJISX0213ToUnits(StdDocumentName.view());
            std::size_t count = 0;
            for (std::size_t i = 0; i < units.size(); ++i) {
                // A unit with bit 12 or bit 8 set counts two: U+3042 & 0x1100 is 0x1000, so two,
                // while 'A' gives 0, so one.
                count += (units[i] & 0x1100) != 0 ? 2 : 1;
                if (count == limit) {
                    StdDocumentName.truncate(limit);
                    keptUnits = i + 1;
                    break;
                }
                // A unit counting two can jump over the limit: with limit 12, going from 11 to 13
                // drops that unit and keeps 11 bytes.
                if (count == limit + 1) {
                    StdDocumentName.truncate(limit - 1);
                    keptUnits = i;
                    break;
                }
            }
        }
        if (keptUnits) {
            const auto titleUnits = DecodeUTF8ToUnits(title);
            const std::u16string_view all = titleUnits ? *titleUnits : std::u16string_view{};
            // An undecodable title leaves an empty view, and substr from 0 accepts any length, so
            // the name just becomes empty.
            EncodeUnitsToUTF8(all.substr(0, *keptUnits), PTStdDocumentNameForUTF8);
        } else {
            PTStdDocumentNameForUTF8.assign(title);
        }

        const std::string_view head = StdDocumentName.view().substr(0, limit);
        if (*type == 3 || *type == 2) {
            PTStdDocumentName.assign(head);
            scale = *type == 3 ? &docuNameValidateDataScaleForProduct03
                               : &docuNameValidateDataScaleForProduct02;
        } else {
            // The head goes over the start of what is there (a UTF-8 printer's whole title);
            // a head shorter than the limit ends the name, as a padded copy would.
            std::string name(head);
            // With limit 32 and 40 bytes in PTStdDocumentName, a full head replaces bytes 0 to 31
            // and bytes 32 to 39 stay.
            if (head.size() == limit && PTStdDocumentName.size() > limit)
                name.append(PTStdDocumentName.view().substr(limit));
            PTStdDocumentName.assign(name);
        }
    }
    // A failing name is emptied, not repaired; an already empty one passes.
    if (!ValidateDada(PTStdDocumentName.view(), *scale))
        PTStdDocumentName.clear();
    if (!ValidateDada(PTStdDocumentNameForUTF8.view(), docuNameValidateDataScaleForProduct03UTF8))
        PTStdDocumentNameForUTF8.clear();
}

void InvalidatePrintTypeDocumentNameForProductType(char **argv) {
    const ValidateDataScale *scale = &docuNameValidateDataScale;
    if (const auto type = productType(argv)) {
        const std::size_t limit = nameLimit(*type);
        // Here the limit counts UTF-16 units, not bytes. A name that does not decode is left uncut
        // for the check below.
        if (const auto units = DecodeUTF8ToUnits(PTStdDocumentName.view());
            units && units->size() > limit)
            EncodeUnitsToUTF8(std::u16string_view(*units).substr(0, limit), PTStdDocumentName);
        if (*type == 3 || *type == 5)
            scale = &docuNameValidateDataScaleForProduct03UTF8;
    }
    if (!ValidateDada(PTStdDocumentName.view(), *scale))
        PTStdDocumentName.clear();
}

void PrepareJobNames(char **argv, bool utf8Printer) {
    const std::string_view owner = argument(argv, 2);
    StdUserName.clear();
    if (utf8Printer) {
        ConvertUTF8ToEncodingForUTF8(owner, StdUserName);
        // StdUserName has to be filled before this, as the owner is taken from the converted text.
        StdJBAUserName.assign(StdUserName.view().substr(0, kOwnerBytes));
    } else {
        StdJBAUserName.assign(owner.substr(0, kOwnerBytes));
        InvalidateStdUserName();
    }

    const std::string_view title = argument(argv, 3);
    StdDocumentName.clear();
    PTStdDocumentName.clear();
    PTStdDocumentNameForUTF8.clear();
    // The clearing above must come first: a title with a line break leaves all three document
    // names empty.
    if (title.find_first_of("\r\n") != std::string_view::npos)
        return;
    if (utf8Printer) {
        ConvertUTF8ToEncodingForUTF8(title, StdDocumentName);
        PTStdDocumentName.assign(StdDocumentName.view());
    } else {
        ConvertUTF8ToEncoding(title, StdDocumentName);
    }
    // The byte cut runs first, since the second call works on the PTStdDocumentName that this one
    // leaves.
    InvalidateStdDocumentNameForProductType(argv);
    if (utf8Printer)
        InvalidatePrintTypeDocumentNameForProductType(argv);
}
