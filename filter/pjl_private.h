// Details of the PJL writer that its own files and its tests share.
#pragma once

#include "fixed_text.h"

#include <cstddef>
#include <string_view>

// Where the local host name comes from: gethostname, unless a test puts its own in.
using HostNameSource = int (*)(char *name, std::size_t size);
extern HostNameSource gHostNameSource;

// One PJL line, at most 2047 bytes.
using PJLLine = qz::FixedText<2048>;

// Forms @PJL SET JOBATTR="@<attribute>=<value>" and a line feed. A value too long for the line
// is cut so that the closing quote and the line feed are always there.
void MakePJLCommand(PJLLine &line, std::string_view attribute, std::string_view value);

// Copies `text` into `out` without the bytes that could end a quoted PJL value or its line:
// the double quote, the C0 control bytes and DEL. Multi-byte characters of UTF-8 and
// Shift_JIS never use those bytes, so they pass whole.
void RemovePJLBreakers(std::string_view text, qz::TextBuffer &out);

// SHA-256 of the bytes, as 64 upper-case hexadecimal digits.
[[nodiscard]] qz::FixedText<65> CheckDigest(std::string_view bytes);
