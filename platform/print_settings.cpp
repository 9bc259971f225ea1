/*
 * Stores typed values with a locked flag under string keys and gives panes checked access to them.
 * The typed readers and PMPrintSettingsGetValue go through find, while PMPrintSettingsSetValue
 * ends in set or erase. The flag is only recorded: neither set nor erase consults it.
 */
#include "print_settings.h"

namespace qz::platform {

const SettingValue *PrintSettings::find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.value;
}

// Replaces value and flag together, so storing again with locked false clears an earlier lock.
void PrintSettings::set(std::string_view key, SettingValue value, bool locked) {
    auto it = entries_.find(key);
    if (it == entries_.end())
        it = entries_.emplace(std::string(key), Entry{}).first;
    it->second.value = std::move(value);
    it->second.locked = locked;
}

bool PrintSettings::erase(std::string_view key) {
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    return true;
}

bool PrintSettings::isLocked(std::string_view key) const {
    const auto it = entries_.find(key);
    return it != entries_.end() && it->second.locked;
}

// Copies in the map's sorted order, so the list stays valid when settings change later.
std::vector<std::string> PrintSettings::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto &[key, entry] : entries_)
        out.push_back(key);
    return out;
}

// get_if gives nullptr for another kind, without conversion: an integer 2 is null here, while
// integer() points to it.
const std::string *PrintSettings::text(std::string_view key) const {
    const SettingValue *v = find(key);
    return v ? std::get_if<std::string>(v) : nullptr;
}

const std::int64_t *PrintSettings::integer(std::string_view key) const {
    const SettingValue *v = find(key);
    return v ? std::get_if<std::int64_t>(v) : nullptr;
}

const SettingList *PrintSettings::list(std::string_view key) const {
    const SettingValue *v = find(key);
    return v ? std::get_if<SettingList>(v) : nullptr;
}

int PMPrintSettingsGetValue(const PrintSettings *settings, std::string_view key,
                            SettingValue *value) {
    if (settings == nullptr || key.empty() || value == nullptr)
        return kPMInvalidParameter;
    // When the key holds nothing, the caller's value is left untouched.
    const SettingValue *found = settings->find(key);
    if (found == nullptr)
        return kPMNoValue;
    *value = *found;
    return kPMNoError;
}

int PMPrintSettingsSetValue(PrintSettings *settings, std::string_view key,
                            const SettingValue *value, bool locked) {
    if (settings == nullptr || key.empty())
        return kPMInvalidParameter;
    // Removing an absent key also reports kPMNoError, and locked has no effect on a removal.
    if (value == nullptr)
        settings->erase(key);
    else
        settings->set(key, *value, locked);
    return kPMNoError;
}

} // namespace qz::platform
