// Running the filter program for one job. The option string goes through a pipe the child
// inherits (its descriptor number in QZ_JOB_OPTIONS_FD, the options argument left empty), so
// a passcode never appears on a command line; the output goes to `write`, the messages of the
// CUPS filter convention ("ERROR: …", "INFO: …") to `message`.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qzapp {

struct FilterRun {
    std::string program;
    std::vector<std::string> arguments;   // job-id, user, title, copies, file
    std::vector<std::string> environment; // NAME=value
    std::string options;                  // a secret: handed over through the pipe only
    std::function<bool(const char *, std::size_t)> write;
    std::function<void(const std::string &level, const std::string &text)> message;
    std::function<bool()> canceled;
};

struct FilterResult {
    bool ok = false;
    std::string error; // the last ERROR: message, or why the program did not run
};

[[nodiscard]] FilterResult RunFilter(FilterRun &run);

} // namespace qzapp
