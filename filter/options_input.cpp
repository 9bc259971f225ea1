/*
 * Reads the job's option string from an inherited descriptor, and re-writes an option string
 * without its secrets. The two steps share no state and can be used apart. WithoutSecretOptions
 * parses with libcups, drops entries by name and rebuilds the rest through AppendOption, whose
 * quoting keeps each value in one piece.
 */
#include "options_input.h"

#include <algorithm>
#include <cerrno>
#include <cups/cups.h>
#include <string_view>
#include <unistd.h>

namespace {

// Lower-cases ASCII letters itself, so the locale has no say; the word may stand anywhere in the
// name.
bool IsSecretName(std::string_view name) {
    std::string lower(name);
    std::ranges::transform(lower, lower.begin(), [](char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lower.find("password") != std::string::npos ||
           lower.find("passcode") != std::string::npos;
}

} // namespace

bool ReadOptionsDescriptor(const char *descriptor, std::string &options) {
    options.clear();
    if (descriptor == nullptr || *descriptor == '\0')
        return false;
    long fd = 0;
    for (const char *p = descriptor; *p != '\0'; ++p) {
        // Testing the bound before each step keeps `fd` small however many digits come; "70000"
        // passes the loop and is refused after it.
        if (*p < '0' || *p > '9' || fd > 65535)
            return false;
        fd = fd * 10 + (*p - '0');
    }
    // Standard input, output and error are never the options.
    if (fd < 3 || fd > 65535)
        return false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(static_cast<int>(fd), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            close(static_cast<int>(fd));
            return false;
        }
        if (got == 0)
            break;
        // Checked before appending, so the string never grows past the limit; exactly the limit is
        // still accepted.
        if (options.size() + static_cast<std::size_t>(got) > kOptionsDescriptorLimit) {
            close(static_cast<int>(fd));
            options.clear();
            return false;
        }
        options.append(buffer, static_cast<std::size_t>(got));
    }
    close(static_cast<int>(fd));
    return true;
}

std::string WithoutSecretOptions(const char *options) {
    cups_option_t *list = nullptr;
    const int count = cupsParseOptions(options != nullptr ? options : "", 0, &list);
    // Without secrets the string goes on exactly as it came.
    if (std::none_of(list, list + count,
                     [](const cups_option_t &option) { return IsSecretName(option.name); })) {
        cupsFreeOptions(count, list);
        return options != nullptr ? options : "";
    }
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (!IsSecretName(list[i].name))
            AppendOption(text, list[i].name, list[i].value);
    }
    cupsFreeOptions(count, list);
    return text;
}

void AppendOption(std::string &text, std::string_view name, std::string_view value) {
    if (!text.empty())
        text.push_back(' ');
    text.append(name);
    text.push_back('=');
    // A value with a blank, such as a b, is written as "a b"; inside the quotes only the double
    // quote and the backslash are escaped, so a"b becomes "a\"b".
    if (!value.empty() && value.find_first_of(" \t\n\"'\\{}") == std::string_view::npos) {
        text.append(value);
        return;
    }
    text.push_back('"');
    for (const char c : value) {
        if (c == '"' || c == '\\')
            text.push_back('\\');
        text.push_back(c);
    }
    text.push_back('"');
}
