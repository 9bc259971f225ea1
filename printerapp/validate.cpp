/*
 * Collects the attributes of a job or printer request that a model cannot honour, so that the
 * caller can refuse them by name. `UnsupportedAttributes` fetches attributes through a lookup
 * function, which keeps it independent of where they are stored; `LookupIn` makes such a function
 * for a plain IPP message. Each value goes to a small check by kind (keyword, collection or enum)
 * that compares it with the lists in `Model`. An absent attribute passes, and a value of the wrong
 * type is refused like an unknown one.
 */
#include "validate.h"

#include <algorithm>
#include <string_view>

namespace qzapp {

namespace {

// Exactly one value is accepted, so a list fails even when each of its entries is known. Name
// syntax passes as well as keyword syntax, and the text must then be found in `choices`.
bool IsKeywordIn(ipp_attribute_t *attr, const std::vector<Choice> &choices) {
    if (ippGetCount(attr) != 1)
        return false;
    const ipp_tag_t tag = ippGetValueTag(attr);
    if (tag != IPP_TAG_KEYWORD && tag != IPP_TAG_NAME && tag != IPP_TAG_NAMELANG)
        return false;
    const char *value = ippGetString(attr, 0, nullptr);
    return value != nullptr && FindChoice(choices, value) != nullptr;
}

// finishings-col values: each must name a template of the model and nothing else.
bool FinishingsColSupported(const Model &model, ipp_attribute_t *attr) {
    if (ippGetValueTag(attr) != IPP_TAG_BEGIN_COLLECTION)
        return false;
    for (int i = 0; i < ippGetCount(attr); ++i) {
        ipp_t *col = ippGetCollection(attr, i);
        ipp_attribute_t *member = ippFirstAttribute(col);
        // An empty collection names no template; without this test the member loop would run zero
        // times and let it pass.
        if (member == nullptr)
            return false;
        for (; member != nullptr; member = ippNextAttribute(col)) {
            const char *name = ippGetName(member);
            if (name == nullptr || std::string_view(name) != "finishing-template" ||
                ippGetCount(member) != 1)
                return false;
            // "none" passes without a lookup, as it asks for no finishing and need not be among
            // the model's templates.
            const char *value = ippGetString(member, 0, nullptr);
            if (value == nullptr || (std::string_view(value) != "none" &&
                                     model.findTemplate(TemplateKeyword(value)) == nullptr))
                return false;
        }
    }
    return true;
}

// The finishings enum: PAPPL offers "none" only for this driver.
bool FinishingsSupported(ipp_attribute_t *attr) {
    if (ippGetValueTag(attr) != IPP_TAG_ENUM)
        return false;
    for (int i = 0; i < ippGetCount(attr); ++i)
        if (ippGetInteger(attr, i) != IPP_FINISHINGS_NONE)
            return false;
    return true;
}

// media-col's source and type; its size PAPPL checks itself.
bool MediaColSupported(const Model &model, ipp_attribute_t *attr) {
    if (ippGetValueTag(attr) != IPP_TAG_BEGIN_COLLECTION || ippGetCount(attr) != 1)
        return false;
    ipp_t *col = ippGetCollection(attr, 0);
    // Both members are optional: a collection with neither source nor type passes, and other
    // members are not looked at here.
    if (ipp_attribute_t *source = ippFindAttribute(col, "media-source", IPP_TAG_ZERO)) {
        const char *value = ippGetString(source, 0, nullptr);
        // "auto" leaves the choice of tray open, so it is accepted even when the model's sources
        // do not list it.
        const bool automatic = value != nullptr && std::string_view(value) == "auto";
        if (!automatic && !IsKeywordIn(source, model.sources))
            return false;
    }
    if (ipp_attribute_t *type = ippFindAttribute(col, "media-type", IPP_TAG_ZERO))
        if (!IsKeywordIn(type, model.types))
            return false;
    return true;
}

} // namespace

std::vector<ipp_attribute_t *> UnsupportedAttributes(const Model &model,
                                                     const AttributeLookup &find) {
    std::vector<ipp_attribute_t *> refused;
    auto refuse = [&](ipp_attribute_t *attr) {
        // Takes null so that a lookup can be passed straight in, and drops repeats, so a vendor
        // option that shares its name with an attribute checked earlier is reported once.
        if (attr != nullptr && std::ranges::find(refused, attr) == refused.end())
            refused.push_back(attr);
    };
    if (ipp_attribute_t *attr = find("finishings-col"))
        if (!FinishingsColSupported(model, attr))
            refuse(attr);
    if (ipp_attribute_t *attr = find("finishings"))
        if (!FinishingsSupported(attr))
            refuse(attr);
    // PAPPL offers "face-down" for a model without bins: the one place paper goes.
    static const std::vector<Choice> kOnlyBin{{"face-down", ""}};
    if (ipp_attribute_t *attr = find("output-bin"))
        if (!IsKeywordIn(attr, model.bins.empty() ? kOnlyBin : model.bins))
            refuse(attr);
    if (ipp_attribute_t *attr = find("media-col"))
        if (!MediaColSupported(model, attr))
            refuse(attr);
    for (const VendorOption &v : model.vendor)
        if (ipp_attribute_t *attr = find(v.attribute.c_str()))
            if (!IsKeywordIn(attr, v.values))
                refuse(attr);
    // Refused whatever its value, since `refuse` ignores the null of an absent attribute.
    refuse(find("job-hold-until-time"));
    // Accepted only as the single value "none"; a value that is not a string reads as null and is
    // refused too.
    if (ipp_attribute_t *attr = find("job-password-encryption")) {
        const char *value = ippGetString(attr, 0, nullptr);
        if (ippGetCount(attr) != 1 || value == nullptr || std::string_view(value) != "none")
            refuse(attr);
    }
    return refused;
}

// The function keeps the bare pointer, so `message` must outlive it. `IPP_TAG_ZERO` matches any
// value type, so an attribute sent with the wrong syntax is still found and can be refused.
AttributeLookup LookupIn(ipp_t *message) {
    return [message](const char *name) { return ippFindAttribute(message, name, IPP_TAG_ZERO); };
}

} // namespace qzapp
