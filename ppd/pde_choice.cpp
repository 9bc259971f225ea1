/*
 * Converts a choice's text and keyword to ASCII strings on first request and keeps the results
 * until the wrapper is pointed at another choice.
 */
#include "pde_choice.h"

#include <string_view>

namespace {

std::optional<std::string> asciiText(const char *text) {
    if (text == nullptr)
        return std::nullopt;
    const std::string_view view(text);
    // Read as unsigned: where plain char is signed, a byte such as 0xE9 would be negative and pass
    // the test.
    for (unsigned char c : view)
        if (c > 0x7F)
            return std::nullopt;
    return std::string(view);
}

} // namespace

PDEChoice PDEChoice::choiceWithChoice(ppd_choice_t *choice) {
    PDEChoice wrapper;
    wrapper.initWithChoice(choice);
    return wrapper;
}

PDEChoice &PDEChoice::initWithChoice(ppd_choice_t *choice) {
    choice_ = choice;
    userTitleMade_ = ppdTitleMade_ = false;
    userTitle_.reset();
    ppdTitle_.reset();
    return *this;
}

const std::optional<std::string> &PDEChoice::userTitle() const {
    // The flag is kept apart from the optional because none is also a finished result, which needs
    // no second scan.
    if (!userTitleMade_) {
        userTitle_ = asciiText(choice_ != nullptr ? choice_->text : nullptr);
        userTitleMade_ = true;
    }
    return userTitle_;
}

const std::optional<std::string> &PDEChoice::ppdTitle() const {
    if (!ppdTitleMade_) {
        ppdTitle_ = asciiText(choice_ != nullptr ? choice_->choice : nullptr);
        ppdTitleMade_ = true;
    }
    return ppdTitle_;
}
