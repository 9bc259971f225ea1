/*
 * Gates each edit of a text field: the proposed text must pass both the character filter and the
 * length limit set through initWithFilter before it reaches getObjectValue.
 */
#include "text_edit_formatter.h"

#include "text_validation.h"
#include "utilities.h"

namespace qz::controlkit {

void TextEditFormatter::initWithFilter(const TextEditFilterData *filter, std::uint32_t maxLength) {
    filter_ = filter;
    maxLength_ = maxLength;
}

bool TextEditFormatter::getObjectValue(std::string *out, std::string_view text) {
    if (out != nullptr)
        out->assign(text);
    return true;
}

std::optional<std::string> TextEditFormatter::stringForObjectValue(const std::string *object) {
    if (object == nullptr)
        return std::nullopt;
    return *object;
}

bool TextEditFormatter::isPartialStringValid(platform::ui::TextField &field,
                                             std::string_view proposed, TextBuffer &error) {
    const int length = GetStringLength(proposed);
    // Empty text passes even with a null filter, so a field can be cleared. The sign test must
    // precede the cast, which would turn -1 into a huge length.
    if (validateInput(proposed, filter_) && length >= 0 && std::uint32_t(length) <= maxLength_) {
        // The result is dropped; the call is made for overrides.
        std::string object;
        (void)getObjectValue(&object, proposed);
        return true;
    }
    error.assign(kRefusedEdit);
    field.toolkit().beep();
    return false;
}

} // namespace qz::controlkit
