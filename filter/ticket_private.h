// Line writers that the ticket's files share.
#pragma once

#include "fixed_text.h"

#include <cstdio>
#include <string_view>

namespace ticket {

constexpr std::string_view kIndent2 = "\t\t";
constexpr std::string_view kIndent3 = "\t\t\t";
constexpr std::string_view kIndent4 = "\t\t\t\t";
constexpr std::string_view kIndent6 = "\t\t\t\t\t\t";
constexpr std::string_view kSpaces16 = "                ";

// A literal line, line feed included.
void WriteLine(FILE *out, std::string_view line);

// indent, <element>value</element>, line feed; the value is written as given.
void WriteValue(FILE *out, std::string_view indent, std::string_view element,
                std::string_view value);

// As WriteValue, with the value XML-escaped first.
void WriteEscapedValue(FILE *out, std::string_view indent, std::string_view element,
                       std::string_view value);

// "neither empty nor None": the option asks for something.
[[nodiscard]] inline bool IsSet(const qz::TextBuffer &option) {
    return !option.empty() && option != "None";
}

} // namespace ticket
