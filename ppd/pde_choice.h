// PDEChoice: a thin wrapper of one libcups choice that choice controls keep in lists.
#pragma once

#include <cups/ppd.h>

#include <optional>
#include <string>

class PDEChoice {
  public:
    // A wrapper of `choice` (not owned; valid while its PPD stays open).
    [[nodiscard]] static PDEChoice choiceWithChoice(ppd_choice_t *choice);

    PDEChoice() = default;

    // Points the wrapper at `choice` and forgets both titles.
    PDEChoice &initWithChoice(ppd_choice_t *choice);

    // The choice's translated text as ASCII; none when it has a non-ASCII byte. Made once.
    [[nodiscard]] const std::optional<std::string> &userTitle() const;
    // The choice keyword as ASCII; none when it has a non-ASCII byte. Made once.
    [[nodiscard]] const std::optional<std::string> &ppdTitle() const;
    [[nodiscard]] ppd_choice_t *choice() const { return choice_; }
    [[nodiscard]] std::optional<std::string> description() const { return std::nullopt; }

  private:
    ppd_choice_t *choice_ = nullptr;
    mutable bool userTitleMade_ = false;
    mutable bool ppdTitleMade_ = false;
    mutable std::optional<std::string> userTitle_;
    mutable std::optional<std::string> ppdTitle_;
};
