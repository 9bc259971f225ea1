// Bundle folders: Info.json, resource lookup and strings tables.
#include "bundle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

namespace qz::platform {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// State behind a Bundle: the parsed Info.json, which is an object because open refuses anything
// else, the language order, and a cache of strings tables. Const lookups fill the cache, hence
// mutable, and no lock guards it.
struct Bundle::Impl {
    fs::path folder;
    Json info;
    std::vector<std::string> languages;
    // Table name -> (language, table); a table that failed to parse is kept empty.
    mutable std::map<std::string, std::pair<std::string, StringsTable>, std::less<>> tables;

    // The pointer leads into info and must not outlive the Impl. A key whose value is JSON null
    // still counts as present.
    const Json *infoEntry(std::string_view key) const {
        const auto it = info.find(std::string(key));
        return it == info.end() ? nullptr : &*it;
    }

    // Preferred languages followed by en, each once.
    std::vector<std::string> searchLanguages() const {
        // Preferred ja_JP and ja give ja_JP, ja, en; preferred en_US and en give en_US, en,
        // because the appended en is dropped as a repeat.
        std::vector<std::string> all = languages;
        all.emplace_back("en");
        std::vector<std::string> unique;
        for (std::string &lang : all) {
            if (std::find(unique.begin(), unique.end(), lang) == unique.end())
                unique.push_back(std::move(lang));
        }
        return unique;
    }
};

namespace {

// The error_code overload turns a failed check, such as a folder that may not be searched, into
// false instead of an exception.
bool pathExists(const fs::path &path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// One path component that stays where it is put.
bool isPlainComponent(std::string_view part) {
    // The length 2 is explicit because a view built from the literal alone would end at the NUL
    // and search for the slash only.
    return !part.empty() && part != "." && part != ".." &&
           part.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Checks a relative folder part by part. Empty parts pass, so "Help//en/" is accepted, while
// "Help/../x" fails at its second part. A leading slash fails at once, because joining an absolute
// path would discard the resources folder in front of it.
bool isSafeSubfolder(std::string_view folder) {
    if (folder.empty())
        return true;
    if (folder.front() == '/')
        return false;
    while (!folder.empty()) {
        const std::size_t slash = folder.find('/');
        const std::string_view part = folder.substr(0, slash);
        if (!part.empty() && !isPlainComponent(part))
            return false;
        if (slash == std::string_view::npos)
            break;
        folder.remove_prefix(slash + 1);
    }
    return true;
}

// All or nothing: one item that is not a string makes the whole array count as absent, while an
// empty array gives an empty list.
std::optional<std::vector<std::string>> stringsOf(const Json &array) {
    if (!array.is_array())
        return std::nullopt;
    std::vector<std::string> out;
    for (const Json &item : array) {
        if (!item.is_string())
            return std::nullopt;
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Guards the map behind registry(); registerBundle, unregisterBundle and withIdentifier take it
// before they touch the map.
std::mutex registryMutex;

// Built on first use, so the map exists even when a static initialiser elsewhere registers a
// bundle.
std::map<std::string, std::shared_ptr<Bundle>, std::less<>> &registry() {
    static std::map<std::string, std::shared_ptr<Bundle>, std::less<>> bundles;
    return bundles;
}

} // namespace

Bundle::Bundle(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Bundle::~Bundle() = default;

// Fills the Impl completely before a Bundle is made, so the caller gets either a bundle with a
// usable dictionary or null. The error string is written on failure only and keeps its old text on
// success.
std::shared_ptr<Bundle> Bundle::open(const fs::path &folder, std::string *error) {
    const auto fail = [error](std::string why) -> std::shared_ptr<Bundle> {
        if (error != nullptr)
            *error = std::move(why);
        return nullptr;
    };
    const fs::path infoFile = folder / "Info.json";
    std::ifstream in(infoFile, std::ios::binary);
    if (!in)
        return fail("no information dictionary " + infoFile.string());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto impl = std::make_unique<Impl>();
    try {
        // The last argument turns parse exceptions off: a syntax error comes back as a discarded
        // value, which the check after the try block catches.
        impl->info = Json::parse(text, nullptr, false);
    } catch (const std::exception &e) {
        return fail(infoFile.string() + ": " + e.what());
    }
    if (impl->info.is_discarded() || !impl->info.is_object())
        return fail(infoFile.string() + ": not a JSON object");
    impl->folder = folder;
    impl->languages = languagesFromEnvironment();
    // The constructor is private, so make_shared could not call it.
    return std::shared_ptr<Bundle>(new Bundle(std::move(impl)));
}

const fs::path &Bundle::bundlePath() const {
    return impl_->folder;
}

fs::path Bundle::resourcesPath() const {
    return impl_->folder / "Resources";
}

std::string Bundle::identifier() const {
    return infoString(kIdentifierKey).value_or("");
}

std::optional<std::string> Bundle::factoryEntry() const {
    return infoString(kFactoryKey);
}

std::optional<fs::path> Bundle::executablePath() const {
    const auto name = infoString(kExecutableKey);
    // The name must be a single component, so a value such as "../x.so" gives none instead of a
    // path outside the bundle folder.
    if (!name || !isPlainComponent(*name))
        return std::nullopt;
    fs::path path = impl_->folder / *name;
    if (!pathExists(path))
        return std::nullopt;
    return path;
}

std::optional<std::string> Bundle::helpBookName() const {
    return infoString(kHelpBookKey);
}

bool Bundle::hasInfoKey(std::string_view key) const {
    return impl_->infoEntry(key) != nullptr;
}

std::optional<std::string> Bundle::infoString(std::string_view key) const {
    const Json *entry = impl_->infoEntry(key);
    if (entry == nullptr || !entry->is_string())
        return std::nullopt;
    return entry->get<std::string>();
}

std::optional<std::vector<std::string>> Bundle::infoStringArray(std::string_view key) const {
    const Json *entry = impl_->infoEntry(key);
    if (entry == nullptr)
        return std::nullopt;
    return stringsOf(*entry);
}

std::optional<std::vector<std::vector<std::string>>>
Bundle::infoStringArrays(std::string_view key) const {
    const Json *entry = impl_->infoEntry(key);
    if (entry == nullptr || !entry->is_array())
        return std::nullopt;
    std::vector<std::vector<std::string>> out;
    // One inner entry that is not an array of strings voids the whole result, not just that entry.
    for (const Json &inner : *entry) {
        auto strings = stringsOf(inner);
        if (!strings)
            return std::nullopt;
        out.push_back(std::move(*strings));
    }
    return out;
}

// Lists the candidates in search order and returns the first that exists. For page, html and Help
// with ja preferred these are Resources/Help/page.html, Resources/ja.lproj/Help/page.html and
// Resources/en.lproj/Help/page.html.
std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view extension,
                                                std::string_view subfolder) const {
    // Both ".ui" and "ui" are accepted; the leading dot goes because the file name gets its own
    // below.
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    if (!isPlainComponent(name) || !isSafeSubfolder(subfolder) ||
        (!extension.empty() && !isPlainComponent(extension)))
        return std::nullopt;
    // Interface files are Qt Designer files here.
    if (extension == "nib")
        extension = "ui";
    std::string file(name);
    if (!extension.empty())
        file.append(".").append(extension);

    const fs::path resources = resourcesPath();
    std::vector<fs::path> candidates{resources / subfolder / file};
    for (const std::string &lang : impl_->searchLanguages()) {
        // Language names come from the environment or a caller, so one that holds a slash is
        // skipped rather than joined into the path.
        if (isPlainComponent(lang))
            candidates.push_back(resources / (lang + ".lproj") / subfolder / file);
    }
    for (fs::path &candidate : candidates) {
        if (pathExists(candidate))
            return candidate.lexically_normal();
    }
    return std::nullopt;
}

// Tests only that the file exists, so a table that is present but does not parse still selects its
// language, and localizedString then answers fallbacks without trying the next one.
std::string Bundle::localizationForTable(std::string_view table) const {
    if (table.empty())
        table = kDefaultTable;
    if (!isPlainComponent(table))
        return {};
    for (const std::string &lang : impl_->searchLanguages()) {
        if (isPlainComponent(lang) &&
            pathExists(resourcesPath() / (lang + ".lproj") / (std::string(table) + ".strings")))
            return lang;
    }
    return {};
}

std::string Bundle::localizedString(std::string_view key, std::string_view table,
                                    std::string_view fallback) const {
    // The default name is filled in before the cache lookup, so "" and "Localizable" share one
    // entry.
    if (table.empty())
        table = kDefaultTable;
    auto cached = impl_->tables.find(table);
    if (cached == impl_->tables.end()) {
        const std::string lang = localizationForTable(table);
        StringsTable strings;
        if (!lang.empty()) {
            std::string why;
            auto parsed = StringsTable::load(
                resourcesPath() / (lang + ".lproj") / (std::string(table) + ".strings"), &why);
            if (parsed)
                strings = std::move(*parsed);
            else
                std::fprintf(stderr, "strings table not read: %s\n", why.c_str());
        }
        // An empty table is cached too, when no language has the file or it failed to load, so the
        // search and the message on stderr happen once per table until the languages change.
        cached =
            impl_->tables.emplace(std::string(table), std::pair(lang, std::move(strings))).first;
    }
    const std::string *value = cached->second.second.find(key);
    return value != nullptr ? *value : std::string(fallback);
}

const std::vector<std::string> &Bundle::preferredLanguages() const {
    return impl_->languages;
}

void Bundle::setPreferredLanguages(std::vector<std::string> languages) {
    impl_->languages = std::move(languages);
    // The cached tables were chosen by the old language order; the next lookup loads them afresh.
    impl_->tables.clear();
}

bool Bundle::registerBundle(std::shared_ptr<Bundle> bundle) {
    if (!bundle)
        return false;
    // The identifier is read before the bundle is moved into the map.
    std::string id = bundle->identifier();
    if (id.empty())
        return false;
    const std::lock_guard lock(registryMutex);
    registry().insert_or_assign(std::move(id), std::move(bundle));
    return true;
}

// Drops the registry's share only: a caller that still holds the shared_ptr keeps the bundle
// alive. An unknown identifier changes nothing.
void Bundle::unregisterBundle(std::string_view identifier) {
    const std::lock_guard lock(registryMutex);
    auto &bundles = registry();
    if (const auto it = bundles.find(identifier); it != bundles.end())
        bundles.erase(it);
}

// The shared_ptr is copied while the lock is held, so the result stays valid if another thread
// unregisters the bundle right after.
std::shared_ptr<Bundle> Bundle::withIdentifier(std::string_view identifier) {
    const std::lock_guard lock(registryMutex);
    auto &bundles = registry();
    const auto it = bundles.find(identifier);
    return it == bundles.end() ? nullptr : it->second;
}

// The first non-empty name decides even when it yields no language: LC_ALL=C gives an empty list
// although LANG is ja_JP.UTF-8.
std::vector<std::string> languagesFromLocale(std::string_view lcAll, std::string_view lcMessages,
                                             std::string_view lang) {
    std::string_view name = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
    // language[_territory][.codeset][@modifier]
    name = name.substr(0, name.find_first_of(".@"));
    // Tested after the codeset is cut off, so C.UTF-8 counts as C.
    if (name.empty() || name == "C" || name == "POSIX")
        return {};
    std::vector<std::string> out{std::string(name)};
    // The full name comes first and the bare language second, so the more specific folder wins. A
    // name that begins with a separator has no language part to add.
    if (const std::size_t sep = name.find_first_of("_-"); sep != std::string_view::npos && sep > 0)
        out.emplace_back(name.substr(0, sep));
    return out;
}

std::vector<std::string> languagesFromEnvironment() {
    // An unset variable reads as empty and is passed over like a blank one. The views point into
    // the environment, and languagesFromLocale copies what it keeps.
    const auto env = [](const char *name) {
        const char *value = std::getenv(name);
        return std::string_view(value != nullptr ? value : "");
    };
    return languagesFromLocale(env("LC_ALL"), env("LC_MESSAGES"), env("LANG"));
}

} // namespace qz::platform
