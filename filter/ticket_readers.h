// Readers of one job option each, from an option list parsed with cupsParseOptions. Every
// reader answers 1 when the option was present and 0 when not; an absent option leaves its
// text destination empty (integer: -1).
#pragma once

#include "fixed_text.h"
#include "options.h"

#include <cstdint>
#include <cups/cups.h>

// Print-settings keys are this prefix followed by the setting name.
inline constexpr const char *kTicketKeyPrefix = "com.tamsolin.qd.jt.printsettings.pdf.jp.";

// Longest value a text reader takes from an option; the rest is ignored.
inline constexpr std::size_t kTicketValueLimit = 1023;

// The option list of a CUPS option string, parsed for the length of a scope.
class ParsedJobOptions {
  public:
    explicit ParsedJobOptions(const char *text) : count_(cupsParseOptions(text, 0, &list_)) {}
    ~ParsedJobOptions() { cupsFreeOptions(count_, list_); }
    ParsedJobOptions(const ParsedJobOptions &) = delete;
    ParsedJobOptions &operator=(const ParsedJobOptions &) = delete;

    [[nodiscard]] int count() const { return count_; }
    [[nodiscard]] cups_option_t *list() const { return list_; }

  private:
    cups_option_t *list_ = nullptr;
    int count_;
};

// The decimal value of the option's text by atoi rules (leading number, 0 when none),
// clamped to the 32-bit range.
int GetTicketInteger(const char *name, int num_options, cups_option_t *options, int32_t &dest);

// The value (first 1023 bytes) decoded from its numeric form and copied, cut at the
// destination's capacity.
int GetTicketStringConvertedToPrtLang(const char *name, int num_options, cups_option_t *options,
                                      qz::TextBuffer &dest);

// As GetTicketStringConvertedToPrtLang, re-encoded in UTF-8 one UTF-16 unit at a time.
int GetTicketStringConvertedToPrtLangForUTF8(const char *name, int num_options,
                                             cups_option_t *options, qz::TextBuffer &dest);

// Pages per sheet in the printer character set: "N" and the "number-up" value (`name`), else
// "N" and rows x columns of the dialog's layout when that is 2 to 99, else "1".
int GetNumberUpTicketString(const char *name, int num_options, cups_option_t *options,
                            qz::TextBuffer &dest);

// Decodes the numeric form ("/104/105" stands for "hi") in place; other texts, and "/" alone,
// are left as they are.
void DecodeTicketNumericForm(qz::TextBuffer &text);

// Gathers the PPD values, the prepared names, every ticket key and the IPP job attributes for
// secure and accounted printing into `options`. 1; 0 after an "ERROR:" line when those IPP
// attributes are refused, so the job fails rather than printing unprotected.
[[nodiscard]] int GetPrintOptions(char **argv, PrintOptionsRecord &options);
