// A job's settings, as IPP gives them, turned into the option string the filter reads: the
// standard attributes onto the PPD choices (the same names the PPD queue hands the filter),
// vendor attributes onto their PPD options, the secure print and accounting attributes under
// their IPP names.
#pragma once

#include "model.h"

#include <string>
#include <utility>
#include <vector>

namespace qzapp {

struct JobSettings {
    std::string mediaSize; // PWG name
    int mediaWidth = 0;    // hundredths of a millimetre, for a custom size
    int mediaLength = 0;
    std::string mediaSource;            // media-col's media-source, empty when not asked for
    std::string mediaType;              // media-col's media-type, empty when not asked for
    std::string outputBin;              // empty when not asked for
    std::string sides;                  // sides keyword
    std::string colorMode;              // print-color-mode keyword
    std::string documentHandling;       // multiple-document-handling, may be empty
    std::vector<std::string> templates; // finishing-template values
    std::vector<std::pair<std::string, std::string>> vendor; // qz-… attribute and keyword
    std::string accountId;
    std::string accountingUserId;
    std::string password; // job-password; a secret
};

using OptionList = std::vector<std::pair<std::string, std::string>>;

// The filter's options for `settings` on `model`. Values the model does not have are left out
// (they were refused when the job came in).
[[nodiscard]] OptionList FilterOptions(const Model &model, const JobSettings &settings);

// name=value pairs separated by spaces, quoted where needed, as cupsParseOptions reads them.
[[nodiscard]] std::string EncodeOptions(const OptionList &options);

} // namespace qzapp
