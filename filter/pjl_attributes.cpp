// The job-attribute commands of the PJL header: who sends the job, who owns it, under which
// document name and account, with a SHA-256 check text beside each name.
#include "pjl.h"

#include "encoding.h"
#include "output.h"
#include "pjl_private.h"
#include "text_units.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <string_view>

// Where getHostName gets the name. A replacement must return 0 on success and leave the name in
// the buffer; with a null source the name is empty.
HostNameSource gHostNameSource = [](char *name, std::size_t size) {
    return gethostname(name, size);
};

namespace {

// The value of a check attribute: the plain name, a TAB and the digest of the sent bytes.
void MakeCheckText(qz::TextBuffer &text, std::string_view plain, std::string_view sent) {
    // The digest covers the sent bytes, while the readable part is the plain name, so the two can
    // differ in encoding.
    const auto digest = CheckDigest(sent);
    // Keep room for the TAB and the digest, so a long name never loses its check.
    const std::size_t room = text.capacity() - 1 - 1 - digest.size();
    text.assign(plain.substr(0, room));
    text.append("\t");
    text.append(digest.view());
}

// Takes a value that is already filtered. It cannot filter here, because the TAB in a check text
// is a control byte and would be removed.
void PutAttribute(FILE *out, std::string_view attribute, std::string_view value) {
    PJLLine line;
    MakePJLCommand(line, attribute, value);
    Utlfputs(line.c_str(), out);
}

// A name sent converted, then its check attribute.
template <std::size_t N>
void PutCheckedName(FILE *out, std::string_view attribute, std::string_view checkAttribute,
                    std::string_view name) {
    FixedText<N> plain;
    RemovePJLBreakers(name, plain);
    FixedText<N> converted;
    ConvertUTF8ToEncoding(plain.view(), converted);
    FixedText<N> sent;
    // Filtered a second time because these converted bytes are what goes between the quotes. The
    // digest below is made from this same buffer, after the filter, so that it matches the
    // attribute.
    RemovePJLBreakers(converted.view(), sent);
    PutAttribute(out, attribute, sent.view());

    PJLLine check;
    MakeCheckText(check, plain.view(), sent.view());
    PutAttribute(out, checkAttribute, check.view());
}

void PutSafeAttribute(FILE *out, std::string_view attribute, std::string_view value) {
    PJLLine safe;
    RemovePJLBreakers(value, safe);
    PutAttribute(out, attribute, safe.view());
}

// The owner user from the user-ID list: the entered user ID or the login name.
void OwnerFromList(const JBAOptions &jba, JobOwnerInfo &owner) {
    // Any other source leaves ownerUser as it was, which matters when TakeInputSheet has set it
    // before.
    if (jba.userIdSource == 2)
        owner.ownerUser = jba.userId.view();
    else if (jba.userIdSource == 1)
        owner.ownerUser = jba.loginName.view();
}

// The values typed into the print-time input sheet.
void TakeInputSheet(const JBAOptions &jba, JobOwnerInfo &owner) {
    owner.ownerUser = jba.inputUserId.view();
    if (!owner.ownerUser.empty())
        owner.ownerPassword = jba.inputUserPassword.view();
    owner.accountId = jba.inputAccountId.view();
    owner.domain = jba.inputDomainName.view();
}

// The values an administrator set.
void TakeAdminValues(const JBAOptions &jba, JobOwnerInfo &owner) {
    // Used alone or on top of TakeInputSheet. On top, the sheet's user stays only when the list
    // picks none, while account ID and domain are replaced even by empty values.
    OwnerFromList(jba, owner);
    if (!owner.ownerUser.empty())
        owner.ownerPassword = jba.adminUserPassword.view();
    owner.accountId = jba.adminAccountId.view();
    owner.domain = jba.adminDomainName.view();
    owner.storageId = jba.adminStorageId.view();
    if (!owner.storageId.empty())
        owner.storagePassword = jba.adminStoragePassword.view();
}

// The values the user set on the pane.
void TakeUserValues(const JBAOptions &jba, JobOwnerInfo &owner) {
    OwnerFromList(jba, owner);
    // Taken even when the list picked no user; PutJACommand then sends StdJBAUserName as the
    // owner.
    owner.ownerPassword = jba.userPassword.view();
    owner.accountId = jba.accountId.view();
    owner.domain = jba.domainName.view();
    owner.storageId = jba.storageId.view();
    if (!owner.storageId.empty())
        owner.storagePassword = jba.storagePassword.view();
}

bool IsUTF8Printer(const PrintOptionsRecord &options) {
    return options.PPDOption.languageEncoding == "UTF-8";
}

} // namespace

// Gives 64 upper-case hex digits, which with the NUL fill the 65 bytes, or an empty text when the
// digest fails.
qz::FixedText<65> CheckDigest(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned int length = 0;
    qz::FixedText<65> hex;
    if (EVP_Digest(bytes.data(), bytes.size(), md.data(), &length, EVP_sha256(), nullptr) != 1)
        return hex;
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xAF gives index 10, "A", then 15, "F".
        hex.push_back(kDigits[md[i] >> 4]);
        hex.push_back(kDigits[md[i] & 0x0f]);
    }
    return hex;
}

// Fills only what the chosen branch covers, so `owner` must come in empty. A manageType other than
// 1 or 2 leaves it all empty.
void GetJobOwnerInfo(const PrintOptionsRecord &options, JobOwnerInfo &owner) {
    const JBAOptions &jba = options.JBAOption;
    const int m = jba.manageType;
    const int c = jba.userInput;
    const int s = jba.inputStorage;

    // Must be tested first, since the branches below would also match. With manageType 2,
    // userInput 1 and inputStorage 1 the owner is "UnknownUser" with the sheet's storage; with
    // inputStorage 0 the sheet's user is taken instead.
    if ((m == 1 || m == 2) && c == 1 && s != 0) {
        owner.ownerUser = "UnknownUser";
        owner.storageId = jba.inputStorageId.view();
        if (!owner.storageId.empty())
            owner.storagePassword = jba.inputStoragePassword.view();
    } else if (m == 2 && c == 1) {
        TakeInputSheet(jba, owner);
    } else if (m == 2) {
        TakeUserValues(jba, owner);
    } else if (m == 1 && c == 1) {
        TakeInputSheet(jba, owner);
        TakeAdminValues(jba, owner);
    } else if (m == 1) {
        TakeAdminValues(jba, owner);
    }
}

void getHostName(FixedText<97> &name, const PrintOptionsRecord &options) {
    name.clear();
    std::array<char, 256> host{};
    // One byte less than the zeroed array is offered, so the name ends in a NUL even when the
    // source fills all it was given.
    if (gHostNameSource == nullptr || gHostNameSource(host.data(), host.size() - 1) != 0)
        return;
    const std::string_view text(host.data());
    if (IsUTF8Printer(options)) {
        constexpr std::size_t kUnits = 32;
        // The cut counts UTF-16 units, not bytes, so it cannot fall inside a UTF-8 sequence of one
        // unit. 32 units need at most 96 bytes, which with the NUL is the 97 of `name`. Text that
        // does not decode skips this cut.
        const auto units = DecodeUTF8ToUnits(text);
        if (units && units->size() > kUnits) {
            FixedText<256> cut;
            EncodeUnitsToUTF8(std::u16string_view(*units).substr(0, kUnits), cut);
            name.assign(cut.view());
            return;
        }
    }
    name.assign(text);
}

void PutJACommand(char **argv, const PrintOptionsRecord &options, FILE *out) {
    JobOwnerInfo owner;
    GetJobOwnerInfo(options, owner);

    FixedText<97> host;
    if (!options.JBAOption.hostName.empty())
        host = options.JBAOption.hostName.view();
    else
        getHostName(host, options);
    PutCheckedName<255>(out, "CNAM", "UCNA", host.view());

    const std::string_view ownerName =
        owner.ownerUser.empty() ? StdJBAUserName.view() : owner.ownerUser.view();
    PutCheckedName<378>(out, "JOAU", "UJAU", ownerName);

    // Without a job title neither ACNA nor its check is sent. The name is already prepared in two
    // forms, so the steps of PutCheckedName are done here without its conversion.
    if (argv != nullptr && argv[3] != nullptr && argv[3][0] != '\0') {
        FixedText<255> document;
        RemovePJLBreakers(PTStdDocumentName.view(), document);
        PutAttribute(out, "ACNA", document.view());
        FixedText<255> plain;
        RemovePJLBreakers(PTStdDocumentNameForUTF8.view(), plain);
        PJLLine check;
        MakeCheckText(check, plain.view(), document.view());
        PutAttribute(out, "UACN", check.view());
    }

    FixedText<65> domain;
    RemovePJLBreakers(owner.domain.view(), domain);
    // Tested after filtering, so a domain made only of removed characters is not sent either.
    if (!domain.empty())
        PutAttribute(out, "JOAD", domain.view());

    // JOEP and DAID are sent even when empty, unlike the domain above and the storage pair below.
    PutSafeAttribute(out, "JOEP", owner.ownerPassword.view());
    PutSafeAttribute(out, "DAID", owner.accountId.view());

    FixedText<73> storage;
    RemovePJLBreakers(owner.storageId.view(), storage);
    if (!storage.empty()) {
        PutCheckedName<255>(out, "ACID", "UACI", storage.view());
        PutSafeAttribute(out, "ACEP", owner.storagePassword.view());
    }

    const auto &numberUp = options.FeaturesOption.numberUp;
    PutSafeAttribute(out, "NLPP", numberUp.empty() ? std::string_view("1") : numberUp.view());
}
