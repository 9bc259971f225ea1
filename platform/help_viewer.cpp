/*
 * Maps help book titles to page folders and turns a request for a page into a file URL for
 * xdg-open. A book has to be registered, directly or through its bundle's Info.json, before
 * AHGotoPage can find it. The page must be a relative path without ".." and an existing file
 * before anything is launched. In recording mode the request goes into a list instead. Books, mode
 * and list are process-wide globals without a lock.
 */
#include "help_viewer.h"

#include "bundle.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <system_error>

namespace qz::platform {

namespace {

namespace fs = std::filesystem;

std::map<std::string, fs::path, std::less<>> g_books;
bool g_recording = false;
std::vector<HelpRequest> g_requests;

// The ranges are spelled out because isalnum depends on the locale.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string percentEncode(std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // A plain char may be negative and would then index outside kHex; as unsigned, byte 0xE3
        // becomes %E3.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || keep.find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

// A page name comes from PPD attributes, so it must stay a plain path inside the book.
bool pageStaysInBook(std::string_view page) {
    if (page.empty() || page.front() == '/' || page.find('\0') != std::string_view::npos)
        return false;
    // Whole components are compared, so "a..b.html" passes while "a/../b.html" does not.
    for (const auto &part : fs::path(page))
        if (part == "..")
            return false;
    return true;
}

// Starts xdg-open with the URL as its only argument; a middle process exits at once so the
// viewer is never our zombie, and no shell ever sees the text.
int launchViewer(const std::string &url) {
    const pid_t child = fork();
    if (child < 0)
        return kHelpLaunchFailed;
    if (child == 0) {
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            char *const argv[] = {const_cast<char *>("xdg-open"), const_cast<char *>(url.c_str()),
                                  nullptr};
            execvp("xdg-open", argv);
            // Reached only when execvp fails. _exit skips the atexit handlers and stdio buffers
            // inherited from the parent, which would otherwise run or be written twice.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // A signal may interrupt the wait; it is repeated so that the middle process is still reaped.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return kHelpLaunchFailed;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kHelpNoError : kHelpLaunchFailed;
}

} // namespace

int registerHelpBook(std::string_view title, const std::filesystem::path &folder) {
    if (title.empty() || folder.empty())
        return kHelpInvalidParameter;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return kHelpNotFound;
    g_books.insert_or_assign(std::string(title), fs::absolute(folder, ec));
    return kHelpNoError;
}

int AHRegisterHelpBook(const std::filesystem::path &bundleLocation) {
    if (bundleLocation.empty())
        return kHelpNotFound;
    const auto bundle = Bundle::open(bundleLocation);
    if (!bundle)
        return kHelpNotFound;
    const auto title = bundle->helpBookName();
    if (!title || title->empty())
        return kHelpNotFound;
    return registerHelpBook(*title, bundle->resourcesPath() / "Help");
}

void unregisterHelpBooks() {
    g_books.clear();
}

bool helpBookRegistered(std::string_view title) {
    return g_books.contains(title);
}

std::string helpPageURL(const std::filesystem::path &page, std::string_view anchor) {
    std::string url = "file://" + percentEncode(page.string(), "/");
    if (!anchor.empty())
        url += "#" + percentEncode(anchor, "");
    return url;
}

int AHGotoPage(std::string_view bookTitle, std::string_view page, std::string_view anchor) {
    if (!pageStaysInBook(page))
        return kHelpInvalidParameter;
    const auto book = g_books.find(bookTitle);
    if (book == g_books.end())
        return kHelpNotFound;
    const fs::path file = book->second / fs::path(page);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return kHelpNotFound;
    // Built before the mode is tested, so a recorded request carries the same URL the viewer would
    // get.
    HelpRequest request{std::string(bookTitle), std::string(page), std::string(anchor),
                        helpPageURL(file, anchor)};
    if (g_recording) {
        g_requests.push_back(std::move(request));
        return kHelpNoError;
    }
    return launchViewer(request.url);
}

void setHelpViewerRecording(bool recording) {
    // Changing the mode leaves earlier requests in the list until clearRecordedHelpRequests
    // empties it.
    g_recording = recording;
}

std::vector<HelpRequest> recordedHelpRequests() {
    return g_requests;
}

void clearRecordedHelpRequests() {
    g_requests.clear();
}

} // namespace qz::platform
