// Help viewer: help books registered by title with the folder that holds their pages, and
// opening a page (with an anchor) through the desktop's xdg-open. In recording mode nothing is
// launched; the requests are kept for tests and the headless dialog.
#pragma once

#include "platform_export.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {

inline constexpr int kHelpNoError = 0;
inline constexpr int kHelpInvalidParameter = -50; // empty page, or a page outside its book
inline constexpr int kHelpNotFound = -43;         // book not registered, folder or page missing
inline constexpr int kHelpLaunchFailed = -10790;  // the viewer could not be started

// Registers the help book of the bundle folder: its "CFBundleHelpBookName" with the pages in
// Resources/Help. kHelpNotFound when the bundle, the name or the folder is missing.
[[nodiscard]] QZ_PLATFORM_API int AHRegisterHelpBook(const std::filesystem::path &bundleLocation);
// Registers (or re-registers) the book `title` whose pages are in `folder`.
[[nodiscard]] QZ_PLATFORM_API int registerHelpBook(std::string_view title,
                                                   const std::filesystem::path &folder);
QZ_PLATFORM_API void unregisterHelpBooks();
[[nodiscard]] QZ_PLATFORM_API bool helpBookRegistered(std::string_view title);

// Opens `page` (a relative path inside the book) at `anchor` (may be empty).
[[nodiscard]] QZ_PLATFORM_API int AHGotoPage(std::string_view bookTitle, std::string_view page,
                                             std::string_view anchor);

struct HelpRequest {
    std::string book;
    std::string page;
    std::string anchor;
    std::string url; // what the viewer is given
};

QZ_PLATFORM_API void setHelpViewerRecording(bool recording);
[[nodiscard]] QZ_PLATFORM_API std::vector<HelpRequest> recordedHelpRequests();
QZ_PLATFORM_API void clearRecordedHelpRequests();

// The file: URL of a page, percent-encoded, with "#anchor" when an anchor is given.
[[nodiscard]] QZ_PLATFORM_API std::string helpPageURL(const std::filesystem::path &page,
                                                      std::string_view anchor);

} // namespace qz::platform
