// Bundles: a plug-in's folder with its information dictionary and resources.
//
//   <name>.plugin/
//     Info.json                      identifier, version, factory entry, help book name,
//                                    "PMPPDKeysSupported", product-mode lists, ...
//     <module>.so                    named by "CFBundleExecutable"
//     Resources/<file>               interface files (.ui), other resources
//     Resources/Help/<page>          help pages
//     Resources/<lang>.lproj/<table>.strings, and localized copies of any resource
//
// A resource is looked up by name, extension and subfolder of Resources/, first outside the
// language folders, then in the folder of each preferred language, then in en.lproj. Interface
// files are asked for with the extension "nib" as well as "ui": both find the .ui file.
// Strings come from the table of the first preferred language that has it, else from en; a
// key the table lacks answers the fallback, "no translation" unless the caller gives another.
// Bundles are used on the UI thread only; the identifier registry is safe anywhere.
#pragma once

#include "platform_export.h"
#include "strings_table.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {

class QZ_PLATFORM_API Bundle {
  public:
    static constexpr std::string_view kDefaultTable = "Localizable";
    // Names of the information dictionary keys this layer reads itself.
    static constexpr std::string_view kIdentifierKey = "CFBundleIdentifier";
    static constexpr std::string_view kExecutableKey = "CFBundleExecutable";
    static constexpr std::string_view kHelpBookKey = "CFBundleHelpBookName";
    static constexpr std::string_view kFactoryKey = "QZPlugInFactory";

    // The bundle in the folder; none (with the reason in `error`) when the folder or its
    // Info.json is missing or Info.json is not a JSON object.
    [[nodiscard]] static std::shared_ptr<Bundle> open(const std::filesystem::path &folder,
                                                      std::string *error = nullptr);
    Bundle(const Bundle &) = delete;
    Bundle &operator=(const Bundle &) = delete;
    ~Bundle();

    [[nodiscard]] const std::filesystem::path &bundlePath() const;
    [[nodiscard]] std::filesystem::path resourcesPath() const;
    // "CFBundleIdentifier", or "" when the dictionary has none.
    [[nodiscard]] std::string identifier() const;
    // The C entry point that makes the plug-in's factory ("QZPlugInFactory").
    [[nodiscard]] std::optional<std::string> factoryEntry() const;
    // The module file named by "CFBundleExecutable", when it names a file of the bundle folder.
    [[nodiscard]] std::optional<std::filesystem::path> executablePath() const;
    [[nodiscard]] std::optional<std::string> helpBookName() const;

    // Information dictionary entries by type; none when the key is absent or of another type.
    [[nodiscard]] bool hasInfoKey(std::string_view key) const;
    [[nodiscard]] std::optional<std::string> infoString(std::string_view key) const;
    [[nodiscard]] std::optional<std::vector<std::string>>
    infoStringArray(std::string_view key) const;
    // An array of arrays of strings (the product-mode entries hold one such inner array).
    [[nodiscard]] std::optional<std::vector<std::vector<std::string>>>
    infoStringArrays(std::string_view key) const;

    // The resource's path, or none when it does not exist or the name, extension or subfolder
    // would leave the resources folder (a "/" in the name, a ".." part, an absolute folder).
    // An empty extension takes the name as the whole file name.
    [[nodiscard]] std::optional<std::filesystem::path>
    pathForResource(std::string_view name, std::string_view extension,
                    std::string_view subfolder = {}) const;
    [[nodiscard]] bool resourceExists(std::string_view name, std::string_view extension,
                                      std::string_view subfolder = {}) const {
        return pathForResource(name, extension, subfolder).has_value();
    }

    // The localized string of the key in the table ("" selects "Localizable").
    [[nodiscard]] std::string localizedString(std::string_view key, std::string_view table = {},
                                              std::string_view fallback = kNoTranslation) const;
    // The language folder (without ".lproj") the table is read from, or "" when none has it.
    [[nodiscard]] std::string localizationForTable(std::string_view table = {}) const;

    // Preferred languages, best first; taken from the locale when the bundle is opened.
    [[nodiscard]] const std::vector<std::string> &preferredLanguages() const;
    void setPreferredLanguages(std::vector<std::string> languages);

    // Process-wide registry, so code can find its own bundle by identifier. Registering an
    // identifier again replaces the earlier bundle; a bundle without identifier is refused.
    static bool registerBundle(std::shared_ptr<Bundle> bundle);
    static void unregisterBundle(std::string_view identifier);
    [[nodiscard]] static std::shared_ptr<Bundle> withIdentifier(std::string_view identifier);

    struct Impl;

  private:
    explicit Bundle(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Preferred languages from locale names, taken in POSIX order (LC_ALL, then LC_MESSAGES, then
// LANG; the first non-empty decides): "ja_JP.UTF-8" gives ja_JP then ja; "C", "POSIX" or
// nothing give none (the bundle then falls back to en).
[[nodiscard]] QZ_PLATFORM_API std::vector<std::string>
languagesFromLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);
// The same from this process's environment.
[[nodiscard]] QZ_PLATFORM_API std::vector<std::string> languagesFromEnvironment();

} // namespace qz::platform
