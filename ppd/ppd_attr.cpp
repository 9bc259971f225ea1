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
        if (startsWith(attr->name, name) && startsWith(attr->spec, spec))
            return ppd->attrs[i];
    }
    return nullptr;
}
