/*
 * Turns one PDF job into the printer's data stream. PrintFile takes the job's password out of the
 * store, checks the job against the printer's model once more, and collects the settings from
 * PAPPL's options and the job's own attributes. FilterOptions maps those settings onto PPD
 * options, and RunFilter runs the filter program with them, its output going straight to the
 * device. The password is wiped on each early return and again as soon as it has been passed on,
 * so a new return path must wipe it too.
 */
#include "job.h"

#include "app.h"
#include "driver_settings.h"
#include "filter_run.h"
#include "job_options.h"
#include "job_secrets.h"
#include "printer_settings.h"
#include "validate.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace qzapp {

namespace {

// Reads the first value only. A missing attribute and one that holds no string both give an empty
// string, which the callers take as "not asked for".
std::string Text(ipp_attribute_t *attr) {
    const char *value = attr != nullptr ? ippGetString(attr, 0, nullptr) : nullptr;
    return value != nullptr ? value : "";
}

// Looks in the first collection value only. An absent attribute, another value type or a missing
// member gives an empty string.
std::string MemberText(ipp_attribute_t *collection, const char *member) {
    if (collection == nullptr || ippGetValueTag(collection) != IPP_TAG_BEGIN_COLLECTION)
        return {};
    return Text(ippFindAttribute(ippGetCollection(collection, 0), member, IPP_TAG_ZERO));
}

// Any value other than the two duplex modes, PAPPL's automatic one included, prints one-sided.
const char *SidesKeyword(pappl_sides_t sides) {
    switch (sides) {
    case PAPPL_SIDES_TWO_SIDED_LONG_EDGE:
        return "two-sided-long-edge";
    case PAPPL_SIDES_TWO_SIDED_SHORT_EDGE:
        return "two-sided-short-edge";
    default:
        return "one-sided";
    }
}

// Modes other than color and monochrome become "auto", for which FilterOptions adds no color
// option at all.
const char *ColorKeyword(pappl_color_mode_t mode) {
    switch (mode) {
    case PAPPL_COLOR_MODE_COLOR:
        return "color";
    case PAPPL_COLOR_MODE_MONOCHROME:
        return "monochrome";
    default:
        return "auto";
    }
}

// The vendor value of the job, else the printer's default when an administrator changed it
// from the PPD's (PAPPL does not apply vendor defaults to jobs).
std::string VendorValue(pappl_printer_t *printer, const pappl_pr_options_t &options,
                        const VendorOption &vendor) {
    // A value sent with the job wins, even when it equals the PPD's default.
    if (const char *value =
            cupsGetOption(vendor.attribute.c_str(), options.num_vendor, options.vendor))
        return value;
    // PAPPL hands out a copy of the attributes that the caller must delete. Text has copied the
    // value into its own string by then, so the delete has to stay after it.
    ipp_t *attrs = papplPrinterGetDriverAttributes(printer);
    const std::string chosen =
        Text(ippFindAttribute(attrs, (vendor.attribute + "-default").c_str(), IPP_TAG_ZERO));
    ippDelete(attrs);
    // An unchanged default gives an empty string, so the option is left out and the PPD's own
    // default applies.
    return chosen != vendor.defaultKeyword ? chosen : std::string();
}

// Size, sides and color come from `options`, where PAPPL has already filled in the printer's
// defaults. The rest is read from the job's attributes and stays empty when the client sent
// nothing.
JobSettings ReadSettings(pappl_job_t *job, const Model &model, const pappl_pr_options_t &options) {
    JobSettings s;
    s.mediaSize = options.media.size_name;
    s.mediaWidth = options.media.size_width;
    s.mediaLength = options.media.size_length;
    ipp_attribute_t *mediaCol = papplJobGetAttribute(job, "media-col");
    s.mediaSource = MemberText(mediaCol, "media-source");
    // "auto" counts as not asked for: no InputSlot is passed, rather than the PPD's Auto choice.
    if (s.mediaSource == "auto")
        s.mediaSource.clear();
    s.mediaType = MemberText(mediaCol, "media-type");
    s.outputBin = Text(papplJobGetAttribute(job, "output-bin"));
    s.sides = SidesKeyword(options.sides);
    s.colorMode = ColorKeyword(options.print_color_mode);
    s.documentHandling = Text(papplJobGetAttribute(job, "multiple-document-handling"));
    // Each finishings-col value can name one template. The names are brought to keyword form
    // because the model stores them that way: "StapleTopLeft" becomes "staple-top-left".
    if (ipp_attribute_t *fin = papplJobGetAttribute(job, "finishings-col"))
        for (int i = 0; i < ippGetCount(fin); ++i) {
            const std::string name = TemplateKeyword(Text(
                ippFindAttribute(ippGetCollection(fin, i), "finishing-template", IPP_TAG_ZERO)));
            if (!name.empty() && name != "none")
                s.templates.push_back(name);
        }
    // Walks the model's options rather than the job's, so a vendor option the model does not have
    // never reaches the settings.
    for (const VendorOption &v : model.vendor) {
        const std::string value = VendorValue(papplJobGetPrinter(job), options, v);
        if (!value.empty())
            s.vendor.emplace_back(v.attribute, value);
    }
    s.accountId = Text(papplJobGetAttribute(job, "job-account-id"));
    s.accountingUserId = Text(papplJobGetAttribute(job, "job-accounting-user-id"));
    return s;
}

// A folder of the spool directory for the filter's temporary files, owner-only.
std::string FilterTempFolder() {
    // From the second job on the folder exists already; mkdir then fails and changes nothing.
    std::string folder = Settings().spoolFolder + "/filter";
    mkdir(folder.c_str(), 0700);
    return folder;
}

// The PPD and the driver settings file are the printer's own when `files` names them, else the
// model's PPD and the system-wide settings.
std::vector<std::string> FilterEnvironment(pappl_job_t *job, const Model &model,
                                           const FilterFiles &files) {
    std::vector<std::string> env{
        "PPD=" + (files.ppd.empty() ? model.ppdPath : files.ppd),
        "CONTENT_TYPE=application/pdf",
        "FINAL_CONTENT_TYPE=application/vnd.cups-raw",
        "PRINTER=" + std::string(papplPrinterGetName(papplJobGetPrinter(job))),
        "TMPDIR=" + FilterTempFolder(),
        "CHARSET=utf-8",
        "LANG=C.UTF-8",
        "PATH=/usr/bin:/bin",
    };
    // The printer's driver settings file, else the system's; the sanitizers' settings of a
    // test run.
    env.push_back("QZ_DRIVER_CONF=" + (files.driverSettings.empty() ? qz::DriverSettings::path()
                                                                    : files.driverSettings));
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char *value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    return env;
}

} // namespace

// The password is taken before anything can fail, so it leaves the store whatever happens next.
// Each refusal sets a job message and returns false before the filter is started.
bool PrintFile(pappl_job_t *job, pappl_pr_options_t *options, pappl_device_t *device) {
    std::string password = TakeJobPassword(job);
    const Model *model = ModelOf(papplJobGetPrinter(job));
    if (model == nullptr || options == nullptr) {
        Wipe(password);
        papplJobSetMessage(job, "The printer's model is not known.");
        return false;
    }
    // Jobs that came in another way than a checked request (and a refused Print-Job, whose
    // document PAPPL still takes) stop here.
    const auto refused = UnsupportedAttributes(
        *model, [job](const char *name) { return papplJobGetAttribute(job, name); });
    // The message names only the first refused attribute, even when there are several.
    if (!refused.empty()) {
        Wipe(password);
        papplJobSetMessage(job, "Unsupported value of %s.", ippGetName(refused.front()));
        return false;
    }

    const int printerId = papplPrinterGetID(papplJobGetPrinter(job));
    // The passcode is what holds the job at the printer. Without storage the job is refused, since
    // printing it anyway would put the pages out unheld.
    if (!password.empty() && !HasJobStorage(printerId, *model)) {
        Wipe(password);
        papplJobSetMessage(job, "The printer is set up without storage for secure print jobs.");
        return false;
    }
    const FilterFiles files = FilterFilesFor(printerId, *model);
    if (!files.ok) {
        Wipe(password);
        papplJobSetMessage(job, "The printer's driver settings could not be written.");
        return false;
    }

    // The swap hands the password to the settings and leaves the local string empty. FilterOptions
    // copies it into the list, so the settings' copy can be wiped right after that call, but not
    // before.
    JobSettings settings = ReadSettings(job, *model, *options);
    settings.password.swap(password);
    OptionList list = FilterOptions(*model, settings);
    Wipe(settings.password);

    FilterRun run;
    run.program = Settings().filterProgram;
    const char *user = papplJobGetUsername(job);
    const char *title = papplJobGetName(job);
    const char *file = papplJobGetFilename(job);
    // The places are those of a CUPS filter's command line. The empty fifth argument stands where
    // the options would be and must stay, or the file name would move out of the sixth place.
    run.arguments = {std::to_string(papplJobGetID(job)),
                     user != nullptr ? user : "guest",
                     title != nullptr ? title : "Untitled",
                     std::to_string(options->copies),
                     "",
                     file != nullptr ? file : ""};
    run.environment = FilterEnvironment(job, *model, files);
    run.options = EncodeOptions(list);
    // The encoded string now carries the options, so every value in the list is wiped without
    // picking out the password.
    for (auto &[name, value] : list)
        Wipe(value);
    // PAPPL returns the number of bytes written, or -1 on an error. A short write counts as a
    // failure as well.
    run.write = [device](const char *data, std::size_t size) {
        return papplDeviceWrite(device, data, size) == static_cast<ssize_t>(size);
    };
    // The level is ignored, so each message replaces the job's message. The "%s" keeps percent
    // signs in the filter's text from being read as a format.
    run.message = [job](const std::string &, const std::string &text) {
        papplJobSetMessage(job, "%s", text.c_str());
    };
    run.canceled = [job] { return papplJobIsCanceled(job); };

    // The callbacks hold plain pointers to the job and the device, so `run` must not outlive this
    // call. The flush comes before the result is looked at, so output still buffered is sent after
    // a failed run too.
    const FilterResult result = RunFilter(run);
    papplDeviceFlush(device);
    if (!result.ok) {
        papplJobSetMessage(job, "%s", result.error.c_str());
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", result.error.c_str());
        return false;
    }
    return true;
}

} // namespace qzapp
