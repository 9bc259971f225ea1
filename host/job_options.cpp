/*
 * Turns the dialog's state into one line of name="value" options separated by spaces. The PPD's
 * marked choices come first, then the ticket settings held as text, and for a dialog job the
 * general choices such as copies, sides and layout follow. Values pass through the same quoting
 * step before being appended. The PPD is only read, but its internal array cursors move during the
 * walk, so it must not be walked elsewhere at the same time.
 */
#include "job_options.h"

#include <cups/cups.h>

#include <cstdio>
#include <cstring>

namespace qz::host {

namespace {

constexpr std::string_view kReferenceSuffix = "Reference";

// The space goes in only when something is already there, so the line has no leading blank.
void append(std::string &out, std::string_view option) {
    if (!out.empty())
        out += ' ';
    out += option;
}

// With %g trailing zeros are dropped and six significant digits kept: 612.0 becomes 612 and
// 595.276 stays 595.276.
std::string number(const char *format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string paramValue(const ppd_cparam_t &param) {
    switch (param.type) {
    case PPD_CUSTOM_INT:
        return std::to_string(param.current.custom_int);
    // These four kinds are all float members of the same libcups union, so custom_real reads any
    // of them.
    case PPD_CUSTOM_CURVE:
    case PPD_CUSTOM_INVCURVE:
    case PPD_CUSTOM_POINTS:
    case PPD_CUSTOM_REAL:
        return number("%g", param.current.custom_real);
    case PPD_CUSTOM_PASSCODE:
    case PPD_CUSTOM_PASSWORD:
    case PPD_CUSTOM_STRING:
        return param.current.custom_string ? param.current.custom_string : "";
    default:
        return {};
    }
}

// The value a marked "Custom" choice stands for, as the host was asked to mark it.
std::string customValue(ppd_file_t *ppd, const ppd_option_t &option) {
    // Page size is handled apart from the other custom options: its numbers come from the PPD's
    // size entry named Custom. A width of 300 and a length of 500 give Custom.300x500.
    if (std::strcmp(option.keyword, "PageSize") == 0) {
        for (int i = 0; i < ppd->num_sizes; ++i) {
            const ppd_size_t &size = ppd->sizes[i];
            if (std::strcmp(size.name, "Custom") == 0)
                return "Custom." + number("%g", size.width) + "x" + number("%g", size.length);
        }
        return "Custom";
    }
    ppd_coption_t *custom = ppdFindCustomOption(ppd, option.keyword);
    if (custom == nullptr)
        return "Custom";
    ppd_cparam_t *first = ppdFirstCustomParam(custom);
    if (first == nullptr)
        return "Custom";
    // Asking for the next parameter right after the first tells whether there is just one. A
    // single value of 5 is then written as Custom.5, without its name.
    if (ppdNextCustomParam(custom) == nullptr)
        return "Custom." + paramValue(*first);
    std::string all = "{";
    // The check above moved the array's cursor, so the walk starts again from the first parameter.
    // Two parameters A=3 and B=4 give {A=3 B=4}.
    for (ppd_cparam_t *p = ppdFirstCustomParam(custom); p; p = ppdNextCustomParam(custom)) {
        // A size above 1 means something already follows the opening brace.
        if (all.size() > 1)
            all += ' ';
        all += p->name;
        all += '=';
        all += paramValue(*p);
    }
    return all + "}";
}

} // namespace

std::string QuoteJobOption(std::string_view name, std::string_view value) {
    std::string out(name);
    out += "=\"";
    // Quotes and backslashes get a backslash in front, so a"b becomes a\"b and cannot end the
    // value early. The name is copied unchanged.
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string JobOptionString(ppd_file_t *ppd, const platform::PrintSettings &settings) {
    std::string out;
    if (ppd != nullptr) {
        // The loop relies on the current position in the marked array, so nothing called inside it
        // may walk that array or mark choices.
        for (auto *c = static_cast<ppd_choice_t *>(cupsArrayFirst(ppd->marked)); c;
             c = static_cast<ppd_choice_t *>(cupsArrayNext(ppd->marked))) {
            if (c->option == nullptr)
                continue;
            const std::string value =
                std::strcmp(c->choice, "Custom") == 0 ? customValue(ppd, *c->option) : c->choice;
            append(out, QuoteJobOption(c->option->keyword, value));
        }
    }
    // Keys ending in the reference suffix are left out, as are those for which no text is
    // returned. This part also runs without a PPD.
    for (const std::string &key : settings.keys()) {
        if (!key.starts_with(kTicketKeyPrefix) || key.ends_with(kReferenceSuffix))
            continue;
        if (const std::string *text = settings.text(key))
            append(out, QuoteJobOption(key, *text));
    }
    return out;
}

// Counts without a case, such as 0 or 3, fall back to one page per sheet.
Layout LayoutForNumberUp(int numberUp) {
    switch (numberUp) {
    case 2:
        return {1, 2};
    case 4:
        return {2, 2};
    case 6:
        return {2, 3};
    case 9:
        return {3, 3};
    case 16:
        return {4, 4};
    default:
        return {1, 1};
    }
}

std::string DialogJobOptionString(ppd_file_t *ppd, const platform::PrintSettings &settings,
                                  const DialogJobChoices &choices) {
    std::string out = JobOptionString(ppd, settings);
    const int copies = choices.copies < 1 ? 1 : choices.copies;
    const Layout layout = LayoutForNumberUp(choices.numberUp);
    // Recomputed from the layout so that number-up agrees with the rows and columns: a requested 3
    // is written as 1, and 6 as 2 rows by 3 columns.
    const int numberUp = layout.rows * layout.columns;
    append(out, QuoteJobOption(kPMCopiesKey, std::to_string(copies)));
    append(out, QuoteJobOption(kPMDuplexingKey, std::to_string(static_cast<int>(choices.sides))));
    append(out, QuoteJobOption(kPMLayoutRowsKey, std::to_string(layout.rows)));
    append(out, QuoteJobOption(kPMLayoutColumnsKey, std::to_string(layout.columns)));
    // Widening before the multiplication avoids int overflow: 100000 pages in 30000 copies make
    // 3000000000 sides, beyond a 32-bit int. An unknown or non-positive page count writes no
    // total.
    if (choices.documentPages && *choices.documentPages > 0)
        append(out, QuoteJobOption(kPMTotalSidesImagedKey,
                                   std::to_string(std::int64_t{*choices.documentPages} * copies)));
    if (choices.media.starts_with("Custom."))
        append(out, QuoteJobOption(kPageToPaperMappingMediaNameKey, choices.media));

    // From here the same choices are repeated under the plain CUPS option names.
    append(out, QuoteJobOption("copies", std::to_string(copies)));
    const char *sides = choices.sides == Sides::TwoSidedLongEdge    ? "two-sided-long-edge"
                        : choices.sides == Sides::TwoSidedShortEdge ? "two-sided-short-edge"
                                                                    : "one-sided";
    append(out, QuoteJobOption("sides", sides));
    append(out, QuoteJobOption("number-up", std::to_string(numberUp)));
    if (!choices.media.empty())
        append(out, QuoteJobOption("media", choices.media));
    // When the PPD has its own Collate option, JobOptionString writes its marked choice under that
    // name, and a second entry here could contradict it.
    if (ppd == nullptr || ppdFindOption(ppd, "Collate") == nullptr)
        append(out, QuoteJobOption("Collate", choices.collate ? "true" : "false"));
    return out;
}

} // namespace qz::host
