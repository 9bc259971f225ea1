/*
 * Copies a keyword into the binding, treating null as empty, so the caller's string may go.
 */
#include "ppd_option_binding.h"

#include "popup_control.h"

namespace qz::controlkit {

void PPDOptionBinding::OwnKeyword(const char *keyword) {
    keywordCopy_.assign(keyword != nullptr ? CutUTF8(keyword, 254) : std::string_view{});
    keyword_ = keywordCopy_.c_str();
}

} // namespace qz::controlkit
