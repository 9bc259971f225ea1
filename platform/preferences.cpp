/*
 * Keeps string preferences in one small text file per scope and rewrites the whole file on each
 * change. preferenceFile chooses the path, parse and serialise convert between file and map, and
 * setPreference does its read, change and write while holding StoreLock. Reads take no lock: they
 * rely on writeAtomically replacing the file by rename, so a reader sees the old or the new
 * content, not a mixture. Nothing is cached, so every lookup reads the file again.
 */
#include "preferences.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

namespace qz::platform {

namespace {

namespace fs = std::filesystem;
using PreferenceMap = std::map<std::string, std::string, std::less<>>;

// Consulted by preferenceFile on each call, so a new root takes effect with the next read or
// write.
fs::path g_root; // empty: system defaults

fs::path defaultCurrentUserFolder() {
    // A relative XDG_CONFIG_HOME is ignored, and HOME is tried instead. With neither usable the
    // path is empty, which copyPreference and setPreference treat as no store.
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / "qz";
    if (const char *home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config" / "qz";
    return {};
}

// One entry per line: key TAB value, with backslash escapes for backslash, tab, line feed and
// carriage return, so any UTF-8 key or value survives.
std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reverses escape. An unknown escape yields the character after the backslash, and a backslash
// ending the text is kept.
std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            out += text[i];
        }
    }
    return out;
}

// The first raw tab separates key and value; escape leaves none inside a key, so the split is
// unambiguous. Lines without a tab or with an empty key are dropped, and the last of duplicate
// keys wins.
PreferenceMap parse(std::istream &in) {
    PreferenceMap map;
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
            continue;
        map[unescape(std::string_view(line).substr(0, tab))] =
            unescape(std::string_view(line).substr(tab + 1));
    }
    return map;
}

std::string serialise(const PreferenceMap &map) {
    std::string out;
    for (const auto &[key, value] : map)
        out += escape(key) + '\t' + escape(value) + '\n';
    return out;
}

// Holds an exclusive lock on the store's lock file for the life of the object.
class StoreLock {
  public:
    explicit StoreLock(const fs::path &file) {
        // The lock sits on a separate file because the rename replaces the store itself: a lock on
        // the old store would not exclude a process opening the new one.
        const fs::path lockFile = fs::path(file).concat(".lock");
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Waits until another holder lets go. A failed call leaves fd_ at -1, which held()
        // reports.
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~StoreLock() {
        // Closing the descriptor releases the lock; the lock file itself stays for the next
        // writer.
        if (fd_ >= 0)
            ::close(fd_);
    }
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;
    [[nodiscard]] bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// Writes a neighbouring ".tmp" file and renames it over the store. The fixed name relies on the
// caller holding the lock, or two writers would share one temporary file.
bool writeAtomically(const fs::path &file, const std::string &content, fs::perms mode) {
    fs::path temp = file;
    temp += ".tmp";
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << content;
        out.flush();
        if (!out)
            return false;
    }
    std::error_code ec;
    fs::permissions(temp, mode, ec);
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace

std::optional<PreferenceScope> preferenceScopeForUser(std::string_view user) {
    if (user == kPreferencesCurrentUser)
        return PreferenceScope::CurrentUser;
    if (user == kPreferencesAnyUser)
        return PreferenceScope::AnyUser;
    return std::nullopt;
}

void setPreferenceRoot(const std::filesystem::path &root) {
    g_root = root;
}

std::filesystem::path preferenceFile(PreferenceScope scope) {
    const bool any = scope == PreferenceScope::AnyUser;
    if (!g_root.empty())
        return g_root / (any ? "any-user.prefs" : "current-user.prefs");
    if (any)
        return fs::path("/var/lib/qz/any-user.prefs");
    const fs::path folder = defaultCurrentUserFolder();
    return folder.empty() ? fs::path{} : folder / "current-user.prefs";
}

std::optional<std::string> copyPreference(PreferenceScope scope, std::string_view key) {
    const fs::path file = preferenceFile(scope);
    if (key.empty() || file.empty())
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const PreferenceMap map = parse(in);
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

bool setPreference(PreferenceScope scope, std::string_view key,
                   std::optional<std::string_view> value) {
    const fs::path file = preferenceFile(scope);
    if (key.empty() || file.empty())
        return false;
    std::error_code ec;
    // The folder must exist before StoreLock can create its file there. An error here is not
    // checked, since the lock then fails and reports it.
    fs::create_directories(file.parent_path(), ec);
    const StoreLock lock(file);
    if (!lock.held())
        return false;
    // Read only after the lock is held: if two dialogs each add a key, the second starts from the
    // first one's result and keeps both.
    PreferenceMap map;
    if (std::ifstream in(file, std::ios::binary); in)
        map = parse(in);
    // Removing a key that is not stored succeeds without rewriting the file.
    if (value)
        map.insert_or_assign(std::string(key), std::string(*value));
    else if (map.erase(std::string(key)) == 0)
        return true;
    // The any-user store is read by every user; each user's own store only by its owner.
    const fs::perms mode = scope == PreferenceScope::AnyUser
                               ? fs::perms(0644)
                               : fs::perms::owner_read | fs::perms::owner_write;
    return writeAtomically(file, serialise(map), mode);
}

// Printer "Lab1" and key "Tray" give "Lab1Tray".
std::string printerPreferenceKey(std::string_view printerId, std::string_view key) {
    std::string out(printerId);
    out += key;
    return out;
}

} // namespace qz::platform
