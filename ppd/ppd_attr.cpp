/*
 * Scans the PPD's attributes in file order and takes the first whose name begins with the wanted
 * text. The value test, the existence test and the keyword rewrite all go through that one lookup,
 * so they share its prefix matching and its null checks. A short name can therefore hit a longer
 * one that stands earlier in the file.
 */
#include "ppd_attr.h"

#include <cstring>

namespace {

bool startsWith(const char *text, const char *prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

ppd_attr_t *ppdFindAttr_ALT(ppd_file_t *ppd, const char *name, const char * /*spec*/) {
    if (ppd == nullptr || name == nullptr)
        return nullptr;
    // ppd->attrs keeps file order; libcups' own lookup uses the sorted copy and whole names.
    for (int i = 0; i < ppd->num_attrs; ++i)
        if (startsWith(ppd->attrs[i]->name, name))
            return ppd->attrs[i];
    return nullptr;
}

ppd_attr_t *ppdFindAttr_ALT_SPEC(ppd_file_t *ppd, const char *name, const char *spec) {
    if (ppd == nullptr || name == nullptr || spec == nullptr)
        return nullptr;
    for (int i = 0; i < ppd->num_attrs; ++i) {
        const ppd_attr_t *attr = ppd->attrs[i];
        // Both prefixes must match on the same attribute; an empty spec matches every specifier.
        if (startsWith(attr->name, name) && startsWith(attr->spec, spec))
            return ppd->attrs[i];
    }
    return nullptr;
}

bool CheckIfPPDKeywordSupported(ppd_file_t *ppd, const char *name, std::string_view prefix) {
    // Only the first attribute found is judged; a later one with a fitting value does not count.
    const ppd_attr_t *attr = ppdFindAttr_ALT(ppd, name, nullptr);
    return attr != nullptr && attr->value != nullptr &&
           std::string_view(attr->value).starts_with(prefix);
}

bool CDFKeyExist(ppd_file_t *ppd, std::string_view name) {
    qz::FixedText<20> utf8;
    // The 20 bytes include the terminating NUL, so a 20-byte name is already refused.
    if (utf8.assign(name) >= utf8.capacity())
        return false;
    return ppdFindAttr_ALT(ppd, utf8.c_str(), nullptr) != nullptr;
}

void FixPPDKeywordAccordingToType(ppd_file_t *ppd, std::string_view keyword, qz::TextBuffer &out) {
    out.assign(keyword);
    // Shorter keywords are left as copied, since both of the first two letters are read below.
    if (keyword.size() < 2)
        return;
    const ppd_attr_t *maker = ppdFindAttr_ALT(ppd, "Manufacturer", nullptr);
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    const bool prefixAgrees = lower(keyword[0]) == lower(KVendorPPDPrefix[0]) &&
                              lower(keyword[1]) == lower(KVendorPPDPrefix[1]);
    if (maker != nullptr && maker->value != nullptr && maker->value == KVendorPPDValue &&
        prefixAgrees) {
        // With a matching Manufacturer, "qzHardDisk" becomes "QZ" plus "HardDisk".
        out.assign(KVendorPPDPrefix);
        out.append(keyword.substr(2));
    }
}
