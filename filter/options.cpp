/*
 * Fills the options record from the PPD, the job arguments and the option string, and refuses the
 * job when its IPP attributes cannot be applied. GetPrintOptions drives it: the PPD comes first
 * because the printer's encoding and passcode minimum steer the later steps, then three groups of
 * fields are read, each through a GroupReader of its own. The found flags of the first two groups
 * tell ApplyIppJobAttributes what the panes already settled. That call must come last, since it
 * works with the filled record and both flags.
 */
#include "options.h"
#include "device_password.h"
#include "encoding.h"
#include "ipp_job_attributes.h"
#include "output.h"
#include "ppd_attr.h"
#include "ticket_readers.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// atoi's reading (leading blanks, sign, digits, 0 when none) without its overflow: values
// past the 32-bit range are clamped.
int32_t leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    // The cap is one past INT32_MAX so that a negative reading can still reach INT32_MIN, and it
    // applies at each digit, so a long run of digits stays within 64 bits. For example
    // "-2147483648" gives 2147483648 here and comes out exact, while "2147483648" is cut to
    // 2147483647 below.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
    if (negative)
        return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

// The value of a text option, limited and decoded from its numeric form.
const char *readTicketText(const char *name, int num_options, cups_option_t *options,
                           qz::FixedText<kTicketValueLimit + 1> &work) {
    const char *value = cupsGetOption(name, num_options, options);
    if (value == nullptr)
        return nullptr;
    // The limit counts the raw value, before decoding, so a text in numeric form has room for
    // fewer bytes: "/65/66" takes six characters for two.
    work.assign(value);
    DecodeTicketNumericForm(work);
    // The pointer only tells the callers that the option was there; the text to use is in `work`.
    return value;
}

// Also gives the model's shortest secure print passcode.
void readPPDOptions(PPDOptions &ppdOptions, int &passcodeMinimum) {
    // Cleared first, so that every early return leaves empty texts and the passcode minimum for no
    // PPD.
    ppdOptions.languageEncoding.clear();
    ppdOptions.emitPageSizeDefault.clear();
    passcodeMinimum = SecurePasscodeMinimum(nullptr);
    const char *path = std::getenv("PPD");
    if (path == nullptr || *path == '\0')
        return;
    ppd_file_t *ppd = ppdOpenFile(path);
    if (ppd == nullptr)
        return;
    passcodeMinimum = SecurePasscodeMinimum(ppd);
    if (const ppd_attr_t *attr = ppdFindAttr_ALT(ppd, "QZPrinterLanguageEncoding", nullptr);
        attr != nullptr && attr->value != nullptr)
        ppdOptions.languageEncoding.assign(attr->value);
    // defchoice is the PPD's own default, not what the job chose.
    if (const ppd_option_t *option = ppdFindOption(ppd, "QZEmitPageSizeCommand"))
        ppdOptions.emitPageSizeDefault.assign(option->defchoice);
    // Closed last: `attr` and `option` point into the memory this frees.
    ppdClose(ppd);
}

// Reads the rows of one group from its own parse of the option string.
class GroupReader {
  public:
    GroupReader(const char *optionText, bool utf8Printer)
        : options_(optionText), utf8Printer_(utf8Printer) {}

    void integer(std::string_view setting, int32_t &dest) {
        // The |= runs the read whatever found_ already is, so a missing key still resets its
        // field, here to -1.
        found_ |= GetTicketInteger(key(setting), options_.count(), options_.list(), dest) != 0;
    }
    // Text read the same way for every printer.
    void text(std::string_view setting, qz::TextBuffer &dest) {
        found_ |= GetTicketStringConvertedToPrtLang(key(setting), options_.count(), options_.list(),
                                                    dest) != 0;
    }
    // Text re-encoded in UTF-8 on UTF-8 printers.
    void name(std::string_view setting, qz::TextBuffer &dest) {
        if (utf8Printer_)
            found_ |= GetTicketStringConvertedToPrtLangForUTF8(key(setting), options_.count(),
                                                               options_.list(), dest) != 0;
        else
            text(setting, dest);
    }
    void password(std::string_view setting, qz::TextBuffer &dest) {
        found_ |= GetTicketPasswordStringConvertedToEncryption(key(setting), options_.count(),
                                                               options_.list(), dest) != 0;
    }
    // A CUPS option under its own name.
    void option(const char *optionName, qz::TextBuffer &dest) {
        // Leaves found_ alone, as numberUp and optionInteger do, so foundTicketKey answers for
        // prefixed keys only.
        GetTicketStringConvertedToPrtLang(optionName, options_.count(), options_.list(), dest);
    }
    void numberUp(qz::TextBuffer &dest) {
        GetNumberUpTicketString("number-up", options_.count(), options_.list(), dest);
    }
    void optionInteger(const char *optionName, int32_t &dest) {
        GetTicketInteger(optionName, options_.count(), options_.list(), dest);
    }
    // Whether any ticket key of the group was in the job.
    [[nodiscard]] bool foundTicketKey() const { return found_; }

  private:
    // The pointer is into key_ and holds until the next call, so use it before building another
    // key.
    const char *key(std::string_view setting) {
        key_.assign(kTicketKeyPrefix);
        key_.append(setting);
        return key_.c_str();
    }

    ParsedJobOptions options_;
    bool utf8Printer_;
    bool found_ = false;
    std::string key_;
};

} // namespace

// Turns "/65/66" into "AB": a slash first, then the decimal value of each byte. A text without the
// leading slash, or a slash alone, stays as it is.
void DecodeTicketNumericForm(qz::TextBuffer &text) {
    const std::string_view value = text.view();
    if (value.size() < 2 || value[0] != '/')
        return;
    // Collected apart, because `value` still views the storage of `text` while the loop reads it.
    std::string bytes;
    std::size_t pos = 1;
    for (;;) {
        const std::size_t next = value.find('/', pos);
        // After a closing slash the part is empty, reads as 0 and ends the loop.
        const int32_t byte = leadingInteger(value.substr(pos, next - pos));
        // Anything outside 1 to 255 stops the decoding; the bytes before it are kept, so
        // "/65/300/66" gives "A".
        if (byte <= 0 || byte >= 256)
            break; // a 0 byte ends the text
        bytes.push_back(static_cast<char>(byte));
        if (next == std::string_view::npos)
            break;
        pos = next + 1;
    }
    text.assign(bytes);
}

// An absent option gives -1 and returns 0; a present one that does not start with a number gives 0
// and returns 1. Only the return value tells a missing option from one set to -1.
int GetTicketInteger(const char *name, int num_options, cups_option_t *options, int32_t &dest) {
    const char *value = cupsGetOption(name, num_options, options);
    if (value == nullptr) {
        dest = -1;
        return 0;
    }
    dest = leadingInteger(value);
    return 1;
}

// The decoded bytes are handed on without a change of character set; the UTF-8 variant below is
// the one that converts. An absent option empties `dest`, so no earlier value survives.
int GetTicketStringConvertedToPrtLang(const char *name, int num_options, cups_option_t *options,
                                      qz::TextBuffer &dest) {
    qz::FixedText<kTicketValueLimit + 1> work;
    if (readTicketText(name, num_options, options, work) == nullptr) {
        dest.clear();
        return 0;
    }
    dest.assign(work.view());
    return 1;
}

int GetTicketStringConvertedToPrtLangForUTF8(const char *name, int num_options,
                                             cups_option_t *options, qz::TextBuffer &dest) {
    qz::FixedText<kTicketValueLimit + 1> work;
    if (readTicketText(name, num_options, options, work) == nullptr) {
        dest.clear();
        return 0;
    }
    ConvertUTF8ToEncodingForUTF8(work.view(), dest);
    return 1;
}

// Forms the pages-per-sheet text: number-up=4 gives "N4"; without that option 2 rows by 3 columns
// give "N6"; with neither it stays "1". number-up wins over the layout keys and is taken as
// written.
int GetNumberUpTicketString(const char *name, int num_options, cups_option_t *options,
                            qz::TextBuffer &dest) {
    qz::FixedText<kTicketValueLimit + 1> text("1");
    const char *numberUp = cupsGetOption(name, num_options, options);
    if (numberUp != nullptr) {
        text.assign("N");
        text.append(numberUp);
    } else {
        const char *rows =
            cupsGetOption("com.apple.print.PrintSettings.PMLayoutRows..n.", num_options, options);
        const char *columns = cupsGetOption("com.apple.print.PrintSettings.PMLayoutColumns..n.",
                                            num_options, options);
        if (rows != nullptr && columns != nullptr) {
            const int64_t product =
                int64_t{leadingInteger(rows)} * int64_t{leadingInteger(columns)};
            // The count has two digits; larger layouts have no text and print one up.
            if (product >= 2 && product <= 99)
                text.assign("N" + std::to_string(product));
        }
    }
    ConvertUTF8ToEncoding(text.view(), dest);
    // Reports number-up alone; a count worked out from rows and columns still returns 0.
    return numberUp != nullptr ? 1 : 0;
}

// Returns 1 when the record is ready and 0 when the IPP attributes refuse the job. `argv` is the
// CUPS filter argument list and is read up to argv[5], so it must reach that far.
int GetPrintOptions(char **argv, PrintOptionsRecord &options) {
    int passcodeMinimum = 1;
    readPPDOptions(options.PPDOption, passcodeMinimum);
    const bool utf8Printer = options.PPDOption.languageEncoding == "UTF-8";

    PrepareJobNames(argv, utf8Printer);

    std::setvbuf(stderr, nullptr, _IONBF, 0);

    const char *optionText = argv[5];
    IppJobContext ipp;
    ipp.jobUser = argv[2] != nullptr ? argv[2] : "";
    ipp.passcodeMinimum = passcodeMinimum;
    ipp.utf8Printer = utf8Printer;
    {
        PrintTypeOptions &o = options.PrintTypeOption;
        // A new reader for each group starts with found_ false, so the flag read at the end speaks
        // for this group alone.
        GroupReader read(optionText, utf8Printer);
        read.integer("PrintTypeTicketKey", o.printType);
        read.name("PrintTypeUserNameTicketKey", o.userName);
        read.text("PrintTypePasswordTicketKey", o.password);
        read.integer("DocumentNameTypeTicketKey", o.documentNameType);
        read.name("DocumentNameTicketKey", o.documentName);
        read.text("DelayPrintTicketKey", o.delayPrintTime);
        ipp.printTypeFromPanes = read.foundTicketKey();
    }
    {
        JBAOptions &o = options.JBAOption;
        GroupReader read(optionText, utf8Printer);
        read.text("JBAMacHostNameStringTicket", o.hostName);
        read.integer("JBAManageTypeListTicketKey", o.manageType);
        read.integer("JBAUserIDListCtrlTicket", o.userIdSource);
        read.name("JBAUserIDTextEditTicket", o.userId);
        read.password("JBAUserPasswordTextEditTicket", o.userPassword);
        read.text("JBADomainNameTextEditTicket", o.domainName);
        read.text("JBAAccountIDTextEditTicket", o.accountId);
        read.name("JBAStorageIDTextEditTicket", o.storageId);
        read.password("JBAStoragePasswordTextEditTicket", o.storagePassword);
        read.integer("JBAUserInputRadioBtnTicket", o.userInput);
        read.integer("JBAInputStrgRadioBtnTicketKey", o.inputStorage);
        read.name("JBAInputStorageIDTextEditTicket", o.inputStorageId);
        read.password("JBAInputStoragePasswordTextEditTicket", o.inputStoragePassword);
        read.name("JBAInputUserIDTextEditTicket", o.inputUserId);
        read.password("JBAInputUserPasswordTextEditTicket", o.inputUserPassword);
        read.text("JBAInputAccountIDTextEditTicket", o.inputAccountId);
        read.text("JBAInputDomainNameTextEditTicket", o.inputDomainName);
        read.text("JBALoginTextEditTicket", o.loginName);
        read.text("JBAAdminDomainNameTextEditTicket", o.adminDomainName);
        read.password("JBAAdminUserPasswordTextEditTicket", o.adminUserPassword);
        read.text("JBAAdminAccountIDTextEditTicket", o.adminAccountId);
        read.name("JBAAdminStorageIDTextEditTicket", o.adminStorageId);
        read.password("JBAAdminStoragePasswordTextEditTicket", o.adminStoragePassword);
        ipp.accountingFromPanes = read.foundTicketKey();
    }
    {
        FeaturesOptions &o = options.FeaturesOption;
        GroupReader read(optionText, utf8Printer);
        read.numberUp(o.numberUp);
        // Becomes -1 when the job does not set it, which the PJL trailer writes as SIMPLEX.
        read.optionInteger("com.apple.print.PrintSettings.PMDuplexing..n.", o.duplexing);
        read.option("Collate", o.collate);
        read.option("media", o.media);
        read.option("InputSlot", o.inputSlot);
        read.option("MediaType", o.mediaType);
        read.option("QZColorMode", o.colorMode);
        read.option("QZOutputMode", o.outputMode);
        read.option("QZStaple", o.staple);
        read.option("QZPunch", o.punch);
        read.option("QZNumPunchHoles", o.numPunchHoles);
        read.option("Jog", o.jog);
        read.option("QZIntCoverSheet", o.frontCover);
        read.option("QZIntBackCoverSheet", o.backCover);
        read.option("QZSignature", o.signature);
        read.option("QZSigVol", o.signatureVolume);
        read.text("BookletMarginSwitchTicket", o.bookletMarginSwitch);
        read.text("BookletMarginMMShiftTicket", o.bookletMarginShift);
    }
    {
        // Secure print and accounting asked for by any IPP client, where the panes did not.
        ParsedJobOptions parsed(optionText);
        const IppJobResult result =
            ApplyIppJobAttributes(parsed.count(), parsed.list(), ipp, options);
        if (result != IppJobResult::Applied) {
            // Utlfputs also puts the refusal into the job copy when one is open. The groups above
            // are already filled at this point, so callers must go by the 0.
            Utlfputs(IppJobRefusalMessage(result, passcodeMinimum).c_str(), stderr);
            return 0;
        }
    }
    return 1;
}
