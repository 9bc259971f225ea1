/*
 * Reads PPD files into Model objects, the description of a printer that the rest of the program
 * works from. ReadModels lists a folder and calls ReadModel for each file, which maps the PPD's
 * options to IPP keywords through the tables below, or builds a keyword from the PPD name where no
 * table has one. Each keyword is stored beside the PPD choice it came from, so that a job's values
 * can be translated back later. Options fall into standard choices, finishing templates, vendor
 * options and the administrator's setup options.
 */
#include "model.h"

#include "ipp_job_attributes.h"

#include <algorithm>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <dirent.h>
#include <memory>
#include <span>

namespace qzapp {

namespace {

// Both views point at string literals, so rows can be kept and returned without copying.
struct Row {
    std::string_view ppd;
    std::string_view ipp;
};

// The match is exact, including case. An empty result means that the name is not in the table,
// which is also what an empty table gives for every name.
std::string_view Lookup(std::span<const Row> table, std::string_view ppd) {
    for (const Row &row : table)
        if (row.ppd == ppd)
            return row.ipp;
    return {};
}

// Both naming families of the sample PPDs: the panes' names and the plain ones.
constexpr Row kSources[] = {
    {"Auto", "auto"},
    {"Tray1", "tray-1"},
    {"1stTray", "tray-1"},
    {"Tray2", "tray-2"},
    {"2ndTray", "tray-2"},
    {"Tray3", "tray-3"},
    {"3rdTray", "tray-3"},
    {"Tray4", "tray-4"},
    {"4thTray", "tray-4"},
    {"ManualFeed", "by-pass-tray"},
    {"BypassTray", "by-pass-tray"},
    {"MSI", "by-pass-tray"},
};
// Several PPD names may share a keyword, as "Plain" and "Stationary" do. ReadChoices keeps the one
// that comes first in the PPD.
constexpr Row kTypes[] = {
    {"Default", "auto"},
    {"Plain", "stationery"},
    {"Stationary", "stationery"},
    {"StationaryBack", "stationery-preprinted"},
    {"Recycled", "stationery-recycled"},
    {"RecyclePaper", "stationery-recycled"},
    {"Thick", "stationery-heavyweight"},
    {"ThickPaper", "stationery-heavyweight"},
    {"CoatingPaper", "stationery-coated"},
    {"TabbedPaper", "tab-stock"},
};
constexpr Row kBins[] = {
    {"Auto", "auto"},
    {"MainTray", "face-down"},
    {"FinisherTray", "stacker-1"},
};
// These are the keywords SidesKeyword gives for a job; the two must agree or Duplex is never set.
constexpr Row kSides[] = {
    {"None", "one-sided"},
    {"DuplexNoTumble", "two-sided-long-edge"},
    {"DuplexTumble", "two-sided-short-edge"},
};
constexpr Row kStaples[] = {
    {"UpperLeft", "staple-top-left"},
    {"UpperLeftSinglePort", "staple-top-left"},
    {"UpperRight", "staple-top-right"},
    {"UpperRightSinglePort", "staple-top-right"},
    {"BottomLeftSinglePort", "staple-bottom-left"},
    {"BottomRightSinglePort", "staple-bottom-right"},
    {"DualLeft", "staple-dual-left"},
    {"LeftDoublePort", "staple-dual-left"},
    {"TopDoublePort", "staple-dual-top"},
    {"RightDoublePort", "staple-dual-right"},
    {"BottomDoublePort", "staple-dual-bottom"},
};
// Edge and hole count are separate PPD options but one IPP template. ReadFinishings joins the
// words of these two tables into names such as "punch-dual-left".
constexpr Row kPunchEdges[] = {
    {"Left", "left"}, {"Top", "top"}, {"Right", "right"}, {"Bottom", "bottom"}};
constexpr Row kPunchHoles[] = {{"2Holes", "dual"}, {"3Holes", "triple"}, {"4Holes", "quad"}};
// "fold-half" is also in the fold table. QZSignature is read before QZFold, so a PPD that offers
// both folds through its signature option.
constexpr Row kSignatures[] = {
    {"LeftSigCenterStaple", "booklet-maker"},
    {"RightSigCenterStaple", "booklet-maker"},
    {"Left", "bind-left"},
    {"LeftSig", "bind-left"},
    {"Right", "bind-right"},
    {"RightSig", "bind-right"},
    {"LeftSigFold", "fold-half"},
    {"RightSigFold", "fold-half"},
};
constexpr Row kFolds[] = {{"HalfFold", "fold-half"}, {"ZFold", "fold-z"}};
constexpr Row kTrims[] = {{"Fore", "trim"}};

// Options that are set up by the administrator, carry secrets, or are served otherwise.
constexpr std::string_view kNotVendor[] = {
    "PageSize",  "PageRegion", "InputSlot",          "MediaType",
    "OutputBin", "Duplex",     "QZColorMode",        "Collate",
    "QZStaple",  "QZPunch",    "QZNumPunchHoles",    "QZSignature",
    "QZFold",    "QZTrimming", "QZMinDigitPasscode", "QZPTPasswdLimit",
};
// Neither group is offered as vendor options. ReadSetupOptions serves InstallableOptions;
// PrintType is only left out here.
constexpr std::string_view kSetupGroups[] = {"InstallableOptions", "PrintType"};

// Points to hundredths of a millimetre, rounded to the nearest: 612 points are 21590, and 595
// points are 20990.28, so 20990. The added half rounds correctly for positive sizes only.
int Hundredths(float points) {
    return static_cast<int>(points * 2540.0f / 72.0f + 0.5f);
}

// Finds these words anywhere in the keyword, with case counting. A match keeps the option from
// being published as a printer attribute.
bool IsSecretOption(std::string_view keyword) {
    for (std::string_view word : {"Password", "Passcode", "Passwd", "Account", "UserID", "PIN"})
        if (keyword.find(word) != std::string_view::npos)
            return true;
    return false;
}

// The choices of `option` as IPP keywords, through `table` or made from the choice name.
void ReadChoices(ppd_option_t *option, std::span<const Row> table, std::vector<Choice> &out,
                 std::string &defaultKeyword) {
    // The PPD does not have the option: the list and the default stay as they were.
    if (option == nullptr)
        return;
    for (int i = 0; i < option->num_choices; ++i) {
        const std::string_view name = option->choices[i].choice;
        std::string keyword(Lookup(table, name));
        if (keyword.empty())
            keyword = KeywordFromPpdName(name);
        // A keyword must lead back to exactly one PPD choice, so later choices with the same
        // keyword are dropped.
        if (FindChoice(out, keyword) != nullptr)
            continue;
        out.push_back({keyword, std::string(name)});
        if (name == option->defchoice)
            defaultKeyword = keyword;
    }
    // When none of the kept choices was the PPD's default, the first one takes its place, so a
    // list with entries has a default too.
    if (defaultKeyword.empty() && !out.empty())
        defaultKeyword = out.front().keyword;
}

// An empty name stands for a choice no table knows, such as "None", and is ignored. A name already
// present keeps its first settings, which makes the order of the calls in ReadFinishings matter.
void AddTemplate(Model &model, std::string_view name, std::vector<PpdSetting> settings) {
    if (name.empty() || model.findTemplate(name) != nullptr)
        return;
    model.templates.push_back({std::string(name), std::move(settings)});
}

// Builds the finishing templates. Each one remembers the PPD options and choices to set, and
// FilterOptions later copies those to the filter as they are.
void ReadFinishings(ppd_file_t *ppd, Model &model) {
    auto each = [&](const char *optionName, std::span<const Row> table) {
        if (ppd_option_t *option = ppdFindOption(ppd, optionName))
            for (int i = 0; i < option->num_choices; ++i)
                AddTemplate(model, Lookup(table, option->choices[i].choice),
                            {{optionName, option->choices[i].choice}});
    };
    each("QZStaple", kStaples);
    if (ppd_option_t *punch = ppdFindOption(ppd, "QZPunch")) {
        ppd_option_t *holes = ppdFindOption(ppd, "QZNumPunchHoles");
        for (int i = 0; i < punch->num_choices; ++i) {
            const std::string_view edge = Lookup(kPunchEdges, punch->choices[i].choice);
            if (edge.empty())
                continue;
            // Without an option for the number of holes there is one template per edge, named as
            // two holes, and it sets QZPunch alone.
            if (holes == nullptr) {
                AddTemplate(model, "punch-dual-" + std::string(edge),
                            {{"QZPunch", punch->choices[i].choice}});
                continue;
            }
            // One template for each known pair of edge and count: "Left" with "3Holes" gives
            // "punch-triple-left", which sets both QZPunch and QZNumPunchHoles.
            for (int h = 0; h < holes->num_choices; ++h) {
                const std::string_view count = Lookup(kPunchHoles, holes->choices[h].choice);
                if (!count.empty())
                    AddTemplate(model, "punch-" + std::string(count) + "-" + std::string(edge),
                                {{"QZPunch", punch->choices[i].choice},
                                 {"QZNumPunchHoles", holes->choices[h].choice}});
            }
        }
    }
    each("QZSignature", kSignatures);
    each("QZFold", kFolds);
    each("QZTrimming", kTrims);
}

// Offers the remaining PPD options as "qz-" attributes. What is served elsewhere, set up by the
// administrator or may carry a secret is passed over.
void ReadVendorOptions(ppd_file_t *ppd, Model &model) {
    for (int g = 0; g < ppd->num_groups; ++g) {
        const ppd_group_t &group = ppd->groups[g];
        if (std::ranges::find(kSetupGroups, std::string_view(group.name)) != std::end(kSetupGroups))
            continue;
        for (int o = 0; o < group.num_options; ++o) {
            ppd_option_t *option = &group.options[o];
            const std::string_view keyword = option->keyword;
            // A vendor option holds a single keyword, so an option that allows several choices at
            // once cannot be expressed and is skipped, as is one with no choices.
            if (option->ui == PPD_UI_PICKMANY || option->num_choices == 0 ||
                IsSecretOption(keyword) ||
                std::ranges::find(kNotVendor, keyword) != std::end(kNotVendor))
                continue;
            // PAPPL keeps at most 32 vendor attributes.
            if (model.vendor.size() >= 32)
                return;
            VendorOption vendor;
            // The keyword loses its own "QZ" before the prefix is added: "QZGlossyMode" becomes
            // "qz-glossy-mode".
            vendor.attribute = "qz-" + KeywordFromPpdName(keyword);
            vendor.ppdOption = keyword;
            // With no table, every keyword is made from the choice's name.
            ReadChoices(option, {}, vendor.values, vendor.defaultKeyword);
            // Two PPD keywords can end up as the same attribute; the first one stays, because
            // findVendor has to give one answer.
            if (model.findVendor(vendor.attribute) == nullptr)
                model.vendor.push_back(std::move(vendor));
        }
    }
}

// Collects the options that describe the installed hardware. They go to the administrator's
// settings and are not offered with a job.
void ReadSetupOptions(ppd_file_t *ppd, Model &model) {
    for (int g = 0; g < ppd->num_groups; ++g) {
        const ppd_group_t &group = ppd->groups[g];
        if (std::string_view(group.name) != "InstallableOptions")
            continue;
        for (int o = 0; o < group.num_options; ++o) {
            const ppd_option_t &option = group.options[o];
            if (option.ui == PPD_UI_PICKMANY || option.num_choices == 0)
                continue;
            SetupOption setup;
            setup.keyword = option.keyword;
            // The PPD's readable text is optional, so the keyword stands in when it is empty; the
            // choices below do the same with their names.
            setup.text = option.text[0] != '\0' ? option.text : option.keyword;
            setup.defaultChoice = option.defchoice;
            // Marks the two options whose choice sets the shortest passcode.
            setup.passcodeMinimum =
                setup.keyword == "QZMinDigitPasscode" || setup.keyword == "QZPTPasswdLimit";
            // Here the first field of a PpdSetting holds the text to show, not an option's name.
            // The second is the PPD choice, the one hasChoice compares.
            for (int c = 0; c < option.num_choices; ++c)
                setup.choices.push_back({option.choices[c].text[0] != '\0'
                                             ? option.choices[c].text
                                             : option.choices[c].choice,
                                         option.choices[c].choice});
            model.setup.push_back(std::move(setup));
        }
    }
}

// Lower-cases ASCII letters, keeps digits and turns each run of other characters into one hyphen,
// with none at either end: "MX 300 (PS)" becomes "mx-300-ps". A name without letters or digits
// gives an empty string, which ReadModel refuses.
std::string DriverName(std::string_view modelName) {
    std::string name;
    for (const char c : modelName) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            name.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
        else if (!name.empty() && name.back() != '-')
            name.push_back('-');
    }
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    return name;
}

} // namespace

// The pointer leads into the model's own vector, so it must not be kept across a change to that
// vector. The same goes for the other find methods; all return null when nothing matches.
const MediaSize *Model::findMedia(std::string_view pwgName) const {
    for (const MediaSize &size : media)
        if (size.pwgName == pwgName)
            return &size;
    return nullptr;
}

const FinishingTemplate *Model::findTemplate(std::string_view name) const {
    for (const FinishingTemplate &t : templates)
        if (t.name == name)
            return &t;
    return nullptr;
}

const SetupOption *Model::findSetup(std::string_view keyword) const {
    for (const SetupOption &s : setup)
        if (s.keyword == keyword)
            return &s;
    return nullptr;
}

// Compares the PPD choice, not the text shown for it.
bool SetupOption::hasChoice(std::string_view choice) const {
    return std::ranges::any_of(choices, [&](const PpdSetting &c) { return c.choice == choice; });
}

const VendorOption *Model::findVendor(std::string_view attribute) const {
    for (const VendorOption &v : vendor)
        if (v.attribute == attribute)
            return &v;
    return nullptr;
}

// ReadChoices keeps keywords unique within a list, so the first match is the only one.
const Choice *FindChoice(const std::vector<Choice> &choices, std::string_view keyword) {
    for (const Choice &c : choices)
        if (c.keyword == keyword)
            return &c;
    return nullptr;
}

std::string KeywordFromPpdName(std::string_view name) {
    // The prefix goes only when a capital follows it: "QZFold" becomes "fold", while "QZ" alone
    // stays and becomes "qz".
    if (name.starts_with("QZ") && name.size() > 2 && name[2] >= 'A' && name[2] <= 'Z')
        name.remove_prefix(2);
    std::string keyword;
    // Plain ASCII tests, so the result does not depend on the locale.
    auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto isLower = [](char c) { return (c >= 'a' && c <= 'z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (!isUpper(c) && !isLower(c) && !isDigit(c)) {
            // A run of other characters becomes a single hyphen, and none is written at the start;
            // one left at the end is removed after the loop.
            if (!keyword.empty() && keyword.back() != '-')
                keyword.push_back('-');
            continue;
        }
        // A word starts at an upper-case letter after a lower-case one or a digit, and at the
        // last capital of a run followed by a lower-case letter ("PDFRaster" -> "pdf-raster");
        // "1stTray" is "1st-tray".
        const bool boundary =
            i > 0 && !keyword.empty() && keyword.back() != '-' &&
            ((isUpper(c) && (isLower(name[i - 1]) || isDigit(name[i - 1]))) ||
             (isUpper(c) && isUpper(name[i - 1]) && i + 1 < name.size() && isLower(name[i + 1])));
        // A digit never starts a word of its own, but a capital after a digit does: "2Holes"
        // becomes "2-holes" and "Tray2" becomes "tray2".
        if (boundary)
            keyword.push_back('-');
        keyword.push_back(isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c);
    }
    while (!keyword.empty() && keyword.back() == '-')
        keyword.pop_back();
    return keyword;
}

// A capital letter marks a name in PPD style, which is converted. A value without capitals is
// taken to be a keyword already and returned unchanged.
std::string TemplateKeyword(std::string_view value) {
    const bool camel = std::ranges::any_of(value, [](char c) { return c >= 'A' && c <= 'Z'; });
    return camel ? KeywordFromPpdName(value) : std::string(value);
}

// On failure `error` holds the reason. The model may already be partly filled by then, so it is
// usable only when this returns true.
bool ReadModel(const std::string &ppdPath, Model &model, std::string &error) {
    // Closes the PPD on every way out, so pointers into it must not be kept beyond this function.
    std::unique_ptr<ppd_file_t, decltype(&ppdClose)> ppd(ppdOpenFile(ppdPath.c_str()), ppdClose);
    if (!ppd) {
        int line = 0;
        error = ppdErrorString(ppdLastError(&line));
        return false;
    }
    model = Model{};
    model.ppdPath = ppdPath;
    model.makeAndModel = ppd->modelname != nullptr ? ppd->modelname : "";
    model.description = ppd->nickname != nullptr ? ppd->nickname : model.makeAndModel;
    model.driverName = DriverName(model.makeAndModel);
    model.colorDevice = ppd->color_device != 0;
    // The driver name is what ReadModels tells models apart by, so a model cannot go without one.
    if (model.driverName.empty()) {
        error = "no model name";
        return false;
    }

    if (ppd_option_t *sizes = ppdFindOption(ppd.get(), "PageSize")) {
        // Stops at 250 sizes, in the PPD's order, so a longer list loses its last ones.
        for (int i = 0; i < sizes->num_choices && model.media.size() < 250; ++i) {
            const char *choice = sizes->choices[i].choice;
            ppd_size_t *size = ppdPageSize(ppd.get(), choice);
            pwg_media_t *pwg = pwgMediaForPPD(choice);
            // A size needs dimensions in the PPD as well as a PWG name. When two PPD sizes share a
            // PWG name, the first is kept, since jobs ask for sizes by that name.
            if (size == nullptr || pwg == nullptr || model.findMedia(pwg->pwg) != nullptr)
                continue;
            // Taken before the size is added, so the current count is the index the new entry
            // gets.
            if (std::string_view(choice) == sizes->defchoice)
                model.mediaDefault = model.media.size();
            // PWG's own dimensions: PAPPL matches ready media by them.
            model.media.push_back({pwg->pwg, choice,
                                   pwg->width > 0 ? pwg->width : Hundredths(size->width),
                                   pwg->length > 0 ? pwg->length : Hundredths(size->length)});
        }
    }
    // A filled customMin is also the sign by which FilterOptions accepts sizes that are not in the
    // list.
    if (ppd->variable_sizes != 0) {
        char name[128];
        if (pwgFormatSizeName(name, sizeof name, "custom", "min", Hundredths(ppd->custom_min[0]),
                              Hundredths(ppd->custom_min[1]), nullptr))
            model.customMin = name;
        if (pwgFormatSizeName(name, sizeof name, "custom", "max", Hundredths(ppd->custom_max[0]),
                              Hundredths(ppd->custom_max[1]), nullptr))
            model.customMax = name;
    }
    // A custom range alone is not enough: at least one named size is required.
    if (model.media.empty()) {
        error = "no page size";
        return false;
    }

    // ReadChoices always reports a default, but the one for Duplex is not kept.
    std::string unused;
    ReadChoices(ppdFindOption(ppd.get(), "InputSlot"), kSources, model.sources,
                model.sourceDefault);
    ReadChoices(ppdFindOption(ppd.get(), "MediaType"), kTypes, model.types, model.typeDefault);
    ReadChoices(ppdFindOption(ppd.get(), "OutputBin"), kBins, model.bins, model.binDefault);
    ReadChoices(ppdFindOption(ppd.get(), "Duplex"), kSides, model.sides, unused);
    // These flags let FilterOptions send the two options only to a model whose PPD has them.
    model.colorOption = ppdFindOption(ppd.get(), "QZColorMode") != nullptr;
    model.collateOption = ppdFindOption(ppd.get(), "Collate") != nullptr;
    ReadFinishings(ppd.get(), model);
    ReadVendorOptions(ppd.get(), model);
    ReadSetupOptions(ppd.get(), model);
    model.passcodeMinimum = SecurePasscodeMinimum(ppd.get());
    model.passcodeMaximum = kSecurePasscodeMaximum;
    return true;
}

// A folder that cannot be opened gives an empty list, not an error.
std::vector<Model> ReadModels(const std::string &folder) {
    std::vector<std::string> files;
    if (DIR *dir = opendir(folder.c_str())) {
        while (const dirent *entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            // The length test leaves out a file named just ".ppd".
            if (name.size() > 4 && name.ends_with(".ppd"))
                files.push_back(folder + "/" + std::string(name));
        }
        closedir(dir);
    }
    // readdir returns names in no fixed order. Sorting makes the list the same on every start, and
    // with it the choice between two PPDs of one driver name.
    std::ranges::sort(files);
    std::vector<Model> models;
    for (const std::string &file : files) {
        Model model;
        std::string error;
        // A PPD that cannot be used is skipped and its error text dropped, so one bad file does
        // not stop the others.
        if (!ReadModel(file, model, error))
            continue;
        // The first file in sorted order keeps the driver name; later ones with the same name are
        // left out.
        const bool taken = std::ranges::any_of(
            models, [&](const Model &m) { return m.driverName == model.driverName; });
        if (!taken)
            models.push_back(std::move(model));
    }
    return models;
}

} // namespace qzapp
