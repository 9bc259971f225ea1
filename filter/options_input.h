// Where the job's option string comes from, and the form of it that other programs get.
//
// CUPS gives the options as the fifth argument. A caller that must not put secrets on a
// command line (the printer application) leaves that argument empty and names an inherited
// descriptor in QZ_JOB_OPTIONS_FD; the filter reads the options from it to its end. The
// conversion filter the filter starts gets the options without passwords and passcodes
// either way: it has no use for them, and its command line is visible to every user.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char *kOptionsDescriptorVariable = "QZ_JOB_OPTIONS_FD";
// More than any real option string; a writer that sends more is cut off.
inline constexpr std::size_t kOptionsDescriptorLimit = 1 << 20;

// Reads the options from the descriptor `descriptor` names (digits, 3 or more) and closes it.
// False when the name is not a descriptor number, or reading fails or goes past the limit.
[[nodiscard]] bool ReadOptionsDescriptor(const char *descriptor, std::string &options);

// Appends `name=value` (a space first when `text` is not empty) as libcups reads it back: the
// value quoted when it is empty or holds white space, a quote, a backslash or a brace.
void AppendOption(std::string &text, std::string_view name, std::string_view value);

// `options` without the options whose names hold "password" or "passcode" (any case); the
// string unchanged when it has none (else re-written in libcups's name order).
[[nodiscard]] std::string WithoutSecretOptions(const char *options);
