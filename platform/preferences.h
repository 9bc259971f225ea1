// Preference store of the older-system path: text values under string keys, one file for the
// current user and one for any user (readable by all, writable by administrators). Keys that
// belong to one printer are the printer identifier followed directly by the key.
#pragma once

#include "platform_export.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qz::platform {

enum class PreferenceScope { CurrentUser, AnyUser };

// The user names the panes pass for the two scopes.
inline constexpr std::string_view kPreferencesCurrentUser = "kCurrentUser";
inline constexpr std::string_view kPreferencesAnyUser = "kAnyUser";

// The scope of a user name; nullopt for a name that is neither.
[[nodiscard]] QZ_PLATFORM_API std::optional<PreferenceScope>
preferenceScopeForUser(std::string_view user);

// Files live under `root` (current-user.prefs, any-user.prefs); an empty root restores the
// defaults: $XDG_CONFIG_HOME/qz (else ~/.config/qz) for the current user, /var/lib/qz for any.
QZ_PLATFORM_API void setPreferenceRoot(const std::filesystem::path &root);
[[nodiscard]] QZ_PLATFORM_API std::filesystem::path preferenceFile(PreferenceScope scope);

// The value under `key`, or nullopt when there is none or the file cannot be read.
[[nodiscard]] QZ_PLATFORM_API std::optional<std::string> copyPreference(PreferenceScope scope,
                                                                        std::string_view key);
// Stores (or with nullopt removes) the value and writes the file at once, atomically and under a
// lock, so concurrent dialogs do not lose each other's keys. False when the key is empty or the
// file cannot be written.
[[nodiscard]] QZ_PLATFORM_API bool setPreference(PreferenceScope scope, std::string_view key,
                                                 std::optional<std::string_view> value);

// The per-printer key: printer identifier followed by the key, nothing between.
[[nodiscard]] QZ_PLATFORM_API std::string printerPreferenceKey(std::string_view printerId,
                                                               std::string_view key);

} // namespace qz::platform
