/*
 * Translates a job's settings into the filter's options. FilterOptions looks each keyword up in
 * the model and adds the matching PPD choice; a setting that is empty or unknown to the model adds
 * nothing. All options go through Add, which keeps a name once, so a later step overrides an
 * earlier one. EncodeOptions then writes the list as one string.
 */
#include "job_options.h"

#include <options_input.h>

namespace qzapp {

namespace {

// A repeated name keeps its first place and takes the newest value.
void Add(OptionList &out, std::string name, std::string value) {
    for (auto &[n, v] : out)
        if (n == name) {
            v = std::move(value);
            return;
        }
    out.emplace_back(std::move(name), std::move(value));
}

void AddChoice(OptionList &out, const char *option, const std::vector<Choice> &choices,
               const std::string &keyword) {
    if (keyword.empty())
        return;
    if (const Choice *choice = FindChoice(choices, keyword))
        Add(out, option, choice->ppdChoice);
}

} // namespace

OptionList FilterOptions(const Model &model, const JobSettings &settings) {
    OptionList out;
    // A size the model lists goes by its PPD name. Otherwise the PPD must allow custom sizes, and
    // hundredths of a millimetre become whole points, rounded down: 10000 by 20000 gives 283.4 and
    // 566.9, so "Custom.283x566".
    if (const MediaSize *size = model.findMedia(settings.mediaSize))
        Add(out, "media", size->ppdChoice);
    else if (!model.customMin.empty() && settings.mediaWidth > 0 && settings.mediaLength > 0)
        // A size of the custom range, in points as the PPD's custom page size takes it.
        Add(out, "media",
            "Custom." + std::to_string(settings.mediaWidth * 72 / 2540) + "x" +
                std::to_string(settings.mediaLength * 72 / 2540));
    AddChoice(out, "InputSlot", model.sources, settings.mediaSource);
    AddChoice(out, "MediaType", model.types, settings.mediaType);
    AddChoice(out, "OutputBin", model.bins, settings.outputBin);

    // A one-sided job gets the Duplex choice alone; a model without a matching choice gets neither
    // option.
    if (const Choice *side = FindChoice(model.sides, settings.sides)) {
        Add(out, "Duplex", side->ppdChoice);
        // The filter takes the sides from the print settings' duplex mode.
        if (settings.sides == "two-sided-long-edge")
            Add(out, "com.apple.print.PrintSettings.PMDuplexing..n.", "2");
        else if (settings.sides == "two-sided-short-edge")
            Add(out, "com.apple.print.PrintSettings.PMDuplexing..n.", "3");
    }
    // "auto" adds nothing and leaves the mode to the filter.
    if (model.colorOption) {
        if (settings.colorMode == "monochrome")
            Add(out, "QZColorMode", "Black");
        else if (settings.colorMode == "color")
            Add(out, "QZColorMode", "Color");
    }
    if (model.collateOption) {
        if (settings.documentHandling == "separate-documents-collated-copies")
            Add(out, "Collate", "True");
        else if (settings.documentHandling == "separate-documents-uncollated-copies")
            Add(out, "Collate", "False");
    }
    // Templates apply in the job's order. After punch-dual-left and then punch-triple-top, QZPunch
    // is Top and QZNumPunchHoles is 3Holes, because the second template replaces both values.
    for (const std::string &name : settings.templates)
        if (const FinishingTemplate *t = model.findTemplate(name))
            for (const PpdSetting &s : t->settings)
                Add(out, s.option, s.choice);
    for (const auto &[attribute, keyword] : settings.vendor)
        if (const VendorOption *v = model.findVendor(attribute))
            if (const Choice *choice = FindChoice(v->values, keyword))
                Add(out, v->ppdOption, choice->ppdChoice);

    // "none" says that the password is given as plain text. The list now holds a secret, which the
    // caller has to wipe.
    if (!settings.password.empty()) {
        Add(out, "job-password", settings.password);
        Add(out, "job-password-encryption", "none");
    }
    if (!settings.accountId.empty())
        Add(out, "job-account-id", settings.accountId);
    if (!settings.accountingUserId.empty())
        Add(out, "job-accounting-user-id", settings.accountingUserId);
    return out;
}

// The string contains the password when there is one, so it needs the same care as the list.
std::string EncodeOptions(const OptionList &options) {
    std::string text;
    for (const auto &[name, value] : options)
        AppendOption(text, name, value);
    return text;
}

} // namespace qzapp
