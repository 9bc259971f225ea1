// A printer model as the application serves it: what one PPD offers, in IPP terms, and how each
// IPP value maps back onto the PPD choices the filter reads. Read once at start, then shared
// read-only by every printer and job thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qzapp {

// An IPP keyword and the PPD choice it stands for.
struct Choice {
    std::string keyword;
    std::string ppdChoice;
};

struct PpdSetting {
    std::string option;
    std::string choice;
};

// A `finishing-template` value and the PPD choices that make it.
struct FinishingTemplate {
    std::string name;
    std::vector<PpdSetting> settings;
};

// A PPD option without a standard attribute, offered as `qz-…`.
struct VendorOption {
    std::string attribute;
    std::string ppdOption;
    std::string defaultKeyword;
    std::vector<Choice> values;
};

// An option of the printer's set-up (the PPD's installable options): chosen by an administrator
// for each printer, read by the filter as the PPD's default.
struct SetupOption {
    std::string keyword; // the PPD option
    std::string text;
    std::vector<PpdSetting> choices; // option: the choice's text, choice: its name
    std::string defaultChoice;
    bool passcodeMinimum = false; // the shortest PIN the printer accepts

    [[nodiscard]] bool hasChoice(std::string_view choice) const;
};

struct MediaSize {
    std::string pwgName;
    std::string ppdChoice;
    int width = 0;  // hundredths of a millimetre
    int length = 0; // hundredths of a millimetre
};

struct Model {
    std::string driverName;   // from the model name: lower case, words joined by '-'
    std::string description;  // the PPD's nick name
    std::string makeAndModel; // the PPD's model name
    std::string ppdPath;
    bool colorDevice = false;
    bool colorOption = false;   // QZColorMode: Color / Black
    bool collateOption = false; // Collate: True / False
    std::vector<MediaSize> media;
    std::size_t mediaDefault = 0;
    // The custom size range (custom_min_… / custom_max_… names), empty without one.
    std::string customMin, customMax;
    std::vector<Choice> sources; // media-source and InputSlot
    std::string sourceDefault;
    std::vector<Choice> types; // media-type and MediaType
    std::string typeDefault;
    std::vector<Choice> bins; // output-bin and OutputBin
    std::string binDefault;
    std::vector<Choice> sides; // sides and Duplex; empty when the model prints one side only
    std::vector<FinishingTemplate> templates;
    std::vector<VendorOption> vendor;
    std::vector<SetupOption> setup; // the PPD's InstallableOptions group
    int passcodeMinimum = 1;
    int passcodeMaximum = 12;

    [[nodiscard]] const MediaSize *findMedia(std::string_view pwgName) const;
    [[nodiscard]] const FinishingTemplate *findTemplate(std::string_view name) const;
    [[nodiscard]] const VendorOption *findVendor(std::string_view attribute) const;
    [[nodiscard]] const SetupOption *findSetup(std::string_view keyword) const;
};

// The PPD choice for `keyword` in `choices`, null when the model has none.
[[nodiscard]] const Choice *FindChoice(const std::vector<Choice> &choices,
                                       std::string_view keyword);

// Reads one PPD; false (and `error`) when libcups cannot read it or it has no page size.
[[nodiscard]] bool ReadModel(const std::string &ppdPath, Model &model, std::string &error);

// Every model of the PPDs in `folder` (*.ppd), in name order, one per driver name.
[[nodiscard]] std::vector<Model> ReadModels(const std::string &folder);

// An IPP keyword made from a PPD name: "UpperLeft" -> "upper-left", "QZOutputMode" ->
// "output-mode" (without the vendor prefix), "2Holes" -> "2-holes", "1stTray" -> "1st-tray".
[[nodiscard]] std::string KeywordFromPpdName(std::string_view name);

// A finishing-template value as a client sends it: CUPS 2.4 `everywhere` queues name the
// choices of their finishing template option "StapleTopLeft" for staple-top-left, and send
// that name.
[[nodiscard]] std::string TemplateKeyword(std::string_view value);

} // namespace qzapp
