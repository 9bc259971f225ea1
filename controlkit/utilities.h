// Free functions both plug-ins share: writing print settings, per-printer preference keys,
// device-length text measurement, number and text conversions, the system version, the
// administrator test, time-zone texts, resource names, the help book and image conversion.
// Results and status codes are those the controls and panes expect of them.
#pragma once

#include "fixed_text.h"
#include "print_session.h"
#include "print_settings.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {
class Bundle;
}

namespace qz::controlkit {

// Status codes (0 is success).
inline constexpr int kNoErr = 0;
inline constexpr int kFnfErr = -43;      // bundle, bundle location or help book not found
inline constexpr int kParamErr = -50;    // argument missing or out of range
inline constexpr int kNotUTF8Err = -108; // no string can be made from the bytes
inline constexpr int kNoSessionData = -30891;
inline constexpr int kImageErr = 1001; // image cannot be read, converted or written

// --- Print settings and session -------------------------------------------------------------

// Stores the UTF-8 value under the key (every U+FFE4 becomes "|"): the status of
// PMPrintSettingsSetValue, -50 for a missing value, settings or key, -108 for invalid UTF-8.
[[nodiscard]] int SetValueToSettingsWithTicketKeyAndLock(const char *value,
                                                         platform::PrintSettings *settings,
                                                         const char *key, bool locked);
[[nodiscard]] int SetIntegerValueToSettings(int number, platform::PrintSettings *settings,
                                            const char *key, bool locked);
// The session's integer data under the key into `out`: 0, or -30891 when there is none.
[[nodiscard]] int GetTicketFromSession(const platform::PrintSession *session, const char *key,
                                       std::int32_t *out);
// Appends the current printer's identifier: 0, or 1 without a string or a current printer.
[[nodiscard]] int SetPrinterString(const platform::PrintSession *session, std::string *out);
// Appends printer identifier then key; false when any argument is missing.
[[nodiscard]] bool CreateKeyWithCurrentPrinter(const char *key, const char *printerId,
                                               std::string *out);

// --- Text measurement -----------------------------------------------------------------------

// Device length: per UTF-16 unit 1 for ASCII, else 2.
[[nodiscard]] int GetStringLength(std::string_view text);
// Device length of UTF-8 bytes: per UTF-16 unit 1 below 256, else 2; 0 for invalid UTF-8.
[[nodiscard]] int GetUTF8StringLength(const char *text);
// Longest leading part whose GetStringLength is at most `limit` (never half a character).
[[nodiscard]] std::string GetShortenString(std::string_view text, int limit);
[[nodiscard]] int GetIntegerLength(int number);
// Copies the UTF-16 units other than U+0020 and a 0 unit; returns how many were copied. Never
// writes past `out` (what does not fit is dropped).
int RemoveAllSpaces(std::string_view text, std::span<char16_t> out);
[[nodiscard]] int GetStringPointCount(std::string_view text);
// 1-based position (UTF-16 units) of the first "."; length + 1 without one.
[[nodiscard]] int GetStringPointIndex(std::string_view text);
[[nodiscard]] bool ExistNumericString(std::string_view text);
// The text when it has at most 255 UTF-8 bytes, else empty.
[[nodiscard]] std::string NSStringCreateWithCFString(std::string_view text);
void ReleaseCFString(std::optional<std::string> &text);

// --- Number and text conversions ------------------------------------------------------------

// Right-aligns the decimal digits of a positive number so the terminator is the buffer's last
// byte; returns the index of the first digit. 0 and negative numbers give an empty text.
int itoa(int number, std::span<char> buffer);
// Decodes "/a/b/..." in place (a number of 256 or more gives byte 0, which ends the text);
// looks at no more than `limit` bytes. Other texts stay as they are.
void numstrtochar(TextBuffer &text, std::size_t limit);
// Tenths as decimal text with one decimal: 7 gives "0.7", 125 "12.5", -15 "-1.5".
void ConvertIntToFloatStr(int tenths, TextBuffer &out);
[[nodiscard]] int ConvertFloatStrToInt(std::string_view text);
[[nodiscard]] int GetMillimetreFromStr(std::string_view text);
// Millimetres to inches text "%d.%d%d" (12.5 gives "0.49").
[[nodiscard]] std::string TransformMillimetreToInchs(std::string_view millimetres);
// Points to inches (type 0) or millimetres (type 1) scaled by 10^decimals; -1 for another type.
// `out` (may be null) gets the digits with a point before the last `decimals` of them.
int TransformPointByType(TextBuffer *out, double points, int decimals, int type);
void filterHeadZero(TextBuffer &text);
void getStringBySeparator(std::vector<std::string> &array, std::string_view text, char separator);
void AddNoRepeatStrToArray(std::vector<std::string> &array, std::string_view text);
[[nodiscard]] int numCompare(std::string_view a, std::string_view b);
[[nodiscard]] int pageNumCompare(const std::vector<std::string> &a,
                                 const std::vector<std::string> &b);
[[nodiscard]] int pageNumCompareDict(const std::map<std::string, std::string, std::less<>> &a,
                                     const std::map<std::string, std::string, std::less<>> &b,
                                     std::string_view key);

// --- System ---------------------------------------------------------------------------------

inline constexpr std::uint32_t kGestaltSystemVersion = 0x73797376;       // 'sysv'
inline constexpr std::uint32_t kGestaltSystemVersionMajor = 0x73797331;  // 'sys1'
inline constexpr std::uint32_t kGestaltSystemVersionMinor = 0x73797332;  // 'sys2'
inline constexpr std::uint32_t kGestaltSystemVersionBugFix = 0x73797333; // 'sys3'
// Packed version of a release text "D.m.p"; 0x1000 when it cannot be read.
[[nodiscard]] std::uint32_t PackSystemRelease(std::string_view release);
// 0 with the selector's answer in `out`; -1 (and a line on stderr) for another selector.
int Gestalt_ALT(std::uint32_t selector, std::int32_t *out);

// The group that administers printers: the driver settings file's `admin-group` when it names
// one, else platform::administratorGroup() ("lpadmin" unless the program set another).
[[nodiscard]] std::string AdministratorGroupName();
// The real user (IsUserAdmin) or the named one is root or a member of that group.
[[nodiscard]] bool IsUserAdmin();
[[nodiscard]] bool checkIfAdminUser(const char *user);
[[nodiscard]] bool CheckUserGroups(const char *user, const char *group);

// Daylight saving shift of the local zone in seconds (2005 summer against winter).
[[nodiscard]] int GetActualDSTSecondOffset();
// Standard-time offset of the local zone at `now` as "+hhmm" / "-hhmm".
[[nodiscard]] std::string GetActualTimeZoneString(std::time_t now);
[[nodiscard]] std::string GetActualTimeZoneString();

// --- Resources and help ---------------------------------------------------------------------

enum class PlugInKind { Features, Account };
// Chosen once by the plug-in's entry point; each module has its own copy of this library.
void SelectAppPlugIn(PlugInKind kind);
[[nodiscard]] std::string_view GetAppClientID();
[[nodiscard]] std::string_view GetAppBundleID();

// The plug-in's own bundle, found by its identifier in the bundle registry; none when absent.
[[nodiscard]] std::shared_ptr<platform::Bundle> GetAppBundleRef();

// Part 0: before the first "-"; part 1: after it; other parts give "".
[[nodiscard]] std::string GetAppResourceName(std::string_view text, int part);
[[nodiscard]] std::string GetAppResourceNameNS(std::string_view text, int part);
[[nodiscard]] std::string GetAppFullResourceName(std::string_view name, int mode,
                                                 std::string_view prefix0,
                                                 std::string_view prefix1);
// Registers the help book of the plug-in's own bundle: the help system's status, or -43 when
// the bundle or its location is missing.
int RegisterMyHelpBook();
void RegisterHelpBook(const platform::Bundle *bundle);
// Opens a help page of the book titled by the bundle's localized string for `titleKey` ("no
// translation" when the table lacks it): the status of AHGotoPage, -43 without a bundle or title.
int GotoHelpPage(const platform::Bundle *bundle, std::string_view page, std::string_view anchor,
                 std::string_view titleKey);
// The same with the book named by the bundle's "CFBundleHelpBookName".
void GotoHelpPage(const platform::Bundle *bundle, std::string_view page, std::string_view anchor);
// Removes a help book registration from the help system's preference file. This platform keeps
// no such file, so there is never anything to remove.
void RemoveHelpCacheForBundleID(const char *bookId);

// --- Images ---------------------------------------------------------------------------------

enum ImageType { kImageTIFF = 0, kImageBMP, kImageGIF, kImageJPEG, kImagePNG, kImageJPEG2000 };
// Reads a PNG or BMP file and writes it atomically in `type`'s format: 0, -50, or 1001 (also
// for formats this platform has no encoder for: TIFF, GIF, JPEG, JPEG 2000).
[[nodiscard]] int ConvertImgType(const char *source, const char *destination, int type,
                                 bool addExtension);
// Normalises BMP bytes to bottom-up rows, 72 dpi and at most 24 bits: 0, -50 without data, 1001.
[[nodiscard]] int VerticalReverse(std::vector<std::uint8_t> *bmp);
void WriteDword(std::span<std::uint8_t> buffer, std::uint32_t number);
void WriteWord(std::span<std::uint8_t> buffer, std::uint16_t number);

} // namespace qz::controlkit
