/*
 * Marks one PPD choice on request, or refuses it and undoes what the attempt changed.
 * markPPDChoice first turns away requests that lookups alone can rule out. It then takes a
 * MarkingSnapshot, lets libcups mark the choice, and judges the outcome by the mark that is really
 * set and by the conflict count before and after. The snapshot has to be taken before
 * ppdMarkOption, and a refusal after that call has to go through restore().
 */
#include "ppd_marking.h"

#include <cups/array.h>
#include <strings.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qz::host {

namespace {

constexpr std::string_view kCustomPrefix = "Custom.";

bool isTextParam(ppd_cptype_t type) {
    return type == PPD_CUSTOM_STRING || type == PPD_CUSTOM_PASSWORD || type == PPD_CUSTOM_PASSCODE;
}

// Everything ppdMarkOption may change: the marked choices (flags and the marked array, in
// order), the current values of custom parameters, and the custom page size record.
class MarkingSnapshot {
  public:
    // The pointers collected here belong to ppd, which must outlive the snapshot. The walks move
    // the arrays' built-in cursors.
    explicit MarkingSnapshot(ppd_file_t *ppd) : ppd_(ppd) {
        for (auto *c = static_cast<ppd_choice_t *>(cupsArrayFirst(ppd->marked)); c;
             c = static_cast<ppd_choice_t *>(cupsArrayNext(ppd->marked)))
            marked_.push_back(c);
        for (auto *o = static_cast<ppd_coption_t *>(cupsArrayFirst(ppd->coptions)); o;
             o = static_cast<ppd_coption_t *>(cupsArrayNext(ppd->coptions)))
            for (ppd_cparam_t *p = ppdFirstCustomParam(o); p; p = ppdNextCustomParam(o)) {
                // For a text parameter this copies only the pointer, which marking may free, so
                // the characters are saved separately. A null text stays an empty optional,
                // distinct from "".
                Param saved{p, p->current, {}};
                if (isTextParam(p->type) && p->current.custom_string)
                    saved.text = p->current.custom_string;
                params_.push_back(std::move(saved));
            }
        for (int i = 0; i < ppd->num_sizes; ++i)
            if (std::strcmp(ppd->sizes[i].name, "Custom") == 0) {
                customSize_ = &ppd->sizes[i];
                customSizeValue_ = ppd->sizes[i];
            }
    }

    void restore() {
        // Clears the flags of what is marked now, before the array is emptied; a choice marked by
        // the refused attempt would otherwise keep marked = 1 with no entry in the array.
        for (auto *c = static_cast<ppd_choice_t *>(cupsArrayFirst(ppd_->marked)); c;
             c = static_cast<ppd_choice_t *>(cupsArrayNext(ppd_->marked)))
            c->marked = 0;
        cupsArrayClear(ppd_->marked);
        for (ppd_choice_t *c : marked_) {
            c->marked = 1;
            cupsArrayAdd(ppd_->marked, c);
        }
        for (const Param &saved : params_) {
            if (!isTextParam(saved.param->type)) {
                saved.param->current = saved.value;
                continue;
            }
            // Marking may have freed the old text (and reused its address); put a copy back.
            std::free(saved.param->current.custom_string);
            saved.param->current.custom_string = saved.text ? strdup(saved.text->c_str()) : nullptr;
        }
        if (customSize_)
            *customSize_ = customSizeValue_;
        ppdConflicts(ppd_); // refresh the options' conflicted flags
    }

  private:
    struct Param {
        ppd_cparam_t *param;
        ppd_cpvalue_t value;
        std::optional<std::string> text;
    };
    ppd_file_t *ppd_;
    std::vector<ppd_choice_t *> marked_;
    std::vector<Param> params_;
    ppd_size_t *customSize_ = nullptr;
    ppd_size_t customSizeValue_{};
};

// "WxH" with an optional unit (pt, in, ft, cm, mm, m), both lengths within the PPD's limits.
bool customPageSizeReadable(ppd_file_t *ppd, std::string_view size) {
    const auto x = size.find('x');
    if (x == std::string_view::npos)
        return false;
    double width = 0, length = 0;
    const char *begin = size.data();
    const char *end = size.data() + size.size();
    // from_chars must stop exactly at the 'x', so "2inx3in" is refused: one unit at the end serves
    // both lengths.
    auto w = std::from_chars(begin, begin + x, width);
    if (w.ec != std::errc{} || w.ptr != begin + x)
        return false;
    auto l = std::from_chars(begin + x + 1, end, length);
    if (l.ec != std::errc{})
        return false;
    const std::string_view unit(l.ptr, static_cast<std::size_t>(end - l.ptr));
    static constexpr std::pair<std::string_view, double> kUnits[] = {
        {"", 1.0},           {"pt", 1.0},         {"in", 72.0},        {"ft", 864.0},
        {"cm", 72.0 / 2.54}, {"mm", 72.0 / 25.4}, {"m", 72.0 / 0.0254}};
    for (const auto &[name, scale] : kUnits) {
        if (unit != name)
            continue;
        // "2x3in" becomes 144 x 216 points. The half point of slack absorbs rounding in the
        // conversion: 210mm is 595.28 points and still passes a maximum of 595. NaN fails these
        // comparisons and is refused.
        width *= scale;
        length *= scale;
        return width > 0 && length > 0 && width >= ppd->custom_min[0] - 0.5 &&
               width <= ppd->custom_max[0] + 0.5 && length >= ppd->custom_min[1] - 0.5 &&
               length <= ppd->custom_max[1] + 0.5;
    }
    return false;
}

// Expects a choice that starts with kCustomPrefix. Outside PageSize the value is not checked
// against the parameter's type or range; a custom-option declaration is enough here.
bool customValueAllowed(ppd_file_t *ppd, ppd_option_t *option, const std::string &choice) {
    if (choice.size() <= kCustomPrefix.size() || ppdFindChoice(option, "Custom") == nullptr)
        return false;
    if (std::strcmp(option->keyword, "PageSize") == 0)
        return ppd->variable_sizes != 0 &&
               customPageSizeReadable(ppd, std::string_view(choice).substr(kCustomPrefix.size()));
    return ppdFindCustomOption(ppd, option->keyword) != nullptr;
}

} // namespace

MarkResult markPPDChoice(ppd_file_t *ppd, std::string_view keyword, std::string_view choice) {
    if (ppd == nullptr || keyword.empty() || choice.empty())
        return MarkResult::UnknownOption;
    const std::string key(keyword);
    const std::string value(choice);
    // A NUL inside would cut the C string short, and libcups would judge a different name from the
    // one requested.
    if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
        return MarkResult::UnknownChoice;
    ppd_option_t *option = ppdFindOption(ppd, key.c_str());
    if (option == nullptr)
        return MarkResult::UnknownOption;

    const bool custom = value.starts_with(kCustomPrefix);
    if (custom && !customValueAllowed(ppd, option, value))
        return MarkResult::NoCustomValue;
    if (!custom && ppdFindChoice(option, value.c_str()) == nullptr)
        return MarkResult::UnknownChoice;

    MarkingSnapshot snapshot(ppd);
    // A baseline rather than zero, so conflicts that already exist don't block a request: going
    // from 2 to 2 is accepted, from 2 to 3 refused.
    const int conflictsBefore = ppdConflicts(ppd);
    ppdMarkOption(ppd, option->keyword, value.c_str());

    // libcups ignores what it cannot mark; the choice must really be marked now.
    const ppd_choice_t *marked = ppdFindMarkedChoice(ppd, option->keyword);
    // For a custom value libcups marks the choice named "Custom" and keeps the value elsewhere.
    // The comparison ignores case because "plain" finds and marks "Plain".
    const char *expected = custom ? "Custom" : value.c_str();
    if (marked == nullptr || strcasecmp(marked->choice, expected) != 0) {
        snapshot.restore();
        return custom ? MarkResult::NoCustomValue : MarkResult::UnknownChoice;
    }
    if (ppdConflicts(ppd) > conflictsBefore) {
        snapshot.restore();
        return MarkResult::RaisesConflicts;
    }
    return MarkResult::Accepted;
}

} // namespace qz::host
