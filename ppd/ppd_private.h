// Helpers shared by the ppd library's sources; not part of what the library offers.
#pragma once

#include "constraint_table.h"

#include <cups/ppd.h>

#include <climits>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qz::ppd_detail {

// atoi as glibc does it ((int) strtol): leading blanks, one sign, digits; saturates at the long
// range, then keeps the low bits. Written out because atoi itself is undefined on overflow.
[[nodiscard]] inline int atoiRules(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    unsigned long long magnitude = 0;
    const unsigned long long limit =
        negative ? static_cast<unsigned long long>(LONG_MAX) + 1 : LONG_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    const long value = negative ? (magnitude == limit ? LONG_MIN : -static_cast<long>(magnitude))
                                : static_cast<long>(magnitude);
    return static_cast<int>(value);
}

[[nodiscard]] inline char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// The libcups choice at a table position, or nullptr when the PPD has no such group, option or
// choice (cache files may come from another PPD).
[[nodiscard]] ppd_choice_t *choiceAt(const ppd_file_t *ppd, x_constraints pos);

// Where an option sits among the top-level groups.
struct OptionPosition {
    int group;
    int option;
};

// Finds options by keyword ignoring letter case, in group and option order, top-level groups only.
// Indexed for a whole table build; scanning when used for a single constraint.
class OptionLocator {
  public:
    OptionLocator(ppd_file_t *ppd, bool indexed);

    // Every matching option, in group and option order.
    [[nodiscard]] std::span<const OptionPosition> matches(std::string_view keyword);

    [[nodiscard]] ppd_option_t *option(OptionPosition pos) const {
        return &ppd_->groups[pos.group].options[pos.option];
    }

  private:
    ppd_file_t *ppd_;
    bool indexed_;
    std::unordered_map<std::string, std::vector<OptionPosition>> index_;
    std::vector<OptionPosition> scratch_;
    std::string folded_;
};

// The four builders over a shared locator; the public builders make a scanning one per call.
void addO1O2(OptionLocator &locator, ConstraintTable &table, const ppd_const_t &constraint);
void addO1C1O2(OptionLocator &locator, ConstraintTable &table, const ppd_const_t &constraint);
void addO1O2C2(OptionLocator &locator, ConstraintTable &table, const ppd_const_t &constraint);
void addO1C1O2C2(OptionLocator &locator, ConstraintTable &table, const ppd_const_t &constraint);
void addConstraint(OptionLocator &locator, ConstraintTable &table, const ppd_const_t &constraint);

// Translated texts as libcups hands them out (already UTF-8, see ppd_encoding.cpp).
[[nodiscard]] std::optional<std::string> translatedText(const char *text);

} // namespace qz::ppd_detail
