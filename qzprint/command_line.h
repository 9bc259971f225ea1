// The command line of qzprint, read before any window system is touched, so that --help and
// --version answer anywhere and a wrong option is told without a display.
#pragma once

#include "print_window.h"

#include <cstdio>
#include <string>

namespace qz::qzprint {

inline constexpr const char *kVersion = QZ_VERSION;

struct CommandLine {
    PrintWindowSetup setup; // a document with an empty file stands for standard input ("-")
    bool standardInput = false;
    std::string user; // -U
};

// 0 to go on with `line`; -1 after --help or --version (written to `out`: exit 0); otherwise
// the exit status of a usage error (2, the usage written to `err`).
[[nodiscard]] int ParseCommandLine(int argc, const char *const *argv, CommandLine &line,
                                   std::FILE *out, std::FILE *err);

} // namespace qz::qzprint
