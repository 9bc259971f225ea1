/*
 * Reads numbers out of PPD text in two ways: by gathering scattered digits into one number, or by
 * stopping at the first integer written. The option and attribute readers find their entry first
 * and then apply one of the two. Their answers for a missing entry differ: -1 from two of them, 0
 * from GetMBMaxNumberFromPPD.
 */
#include "ppd_numbers.h"

#include "fixed_text.h"
#include "ppd_attr.h"
#include "ppd_encoding.h"
#include "ppd_private.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

int getIntFromString(std::span<const char> bytes) {
    std::string digits;
    // A minus sign is dropped with the other non-digits, so "-5" gives 5.
    for (char c : bytes.first(std::min<std::size_t>(bytes.size(), 255)))
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    return qz::ppd_detail::atoiRules(digits);
}

int GetPWMiniIntValueFromPPD(ppd_file_t *ppd, const char *keyword) {
    if (ppd == nullptr || keyword == nullptr)
        return -1;
    const ppd_option_t *option = ppdFindOption(ppd, keyword);
    if (option == nullptr)
        return -1;
    const std::size_t length = strnlen(option->defchoice, 40);
    return getIntFromString(std::span<const char>(option->defchoice, length));
}

int GetVermollPWMiniIntValueFromPPD(ppd_file_t *ppd, const char *name) {
    const ppd_attr_t *attr = ppdFindAttr_ALT(ppd, name, nullptr);
    if (attr == nullptr || attr->value == nullptr || attr->value[0] == '\0')
        return -1;
    for (const char *at = attr->value; *at != '\0'; ++at) {
        char *end = nullptr;
        // Unlike the digit gathering, this keeps a sign and stops at the first non-digit: "A-5x7"
        // fails at "A", then gives -5.
        const long value = std::strtol(at, &end, 10);
        if (end != at)
            return static_cast<int>(value);
    }
    return -1;
}

int GetMBMaxNumberFromPPD(ppd_file_t *ppd, const char *name) {
    const ppd_attr_t *attr = ppdFindAttr_ALT(ppd, name, nullptr);
    if (attr == nullptr)
        return 0;
    PPDTextEncoding encoding;
    GetCFStringEncodingFromPPD(ppd, encoding);
    // A 256-byte field: a value that does not fit (with its NUL) leaves it empty.
    qz::FixedText<256> field;
    if (attr->value != nullptr) {
        const std::optional<std::string> utf8 = DecodePPDText(attr->value, PPDTextEncoding::UTF8);
        // The three bytes are counted in the PPD's own encoding, where a character may take fewer
        // bytes than in UTF-8. If either conversion fails, the field stays empty and the result is
        // 0.
        const std::optional<std::string> bytes =
            utf8 ? EncodePPDText(*utf8, encoding) : std::nullopt;
        if (bytes && bytes->size() < field.capacity())
            field.assign(*bytes);
    }
    // The field is zero-filled, so its first three bytes always exist.
    return getIntFromString(std::span<const char>(field.c_str(), 3));
}
