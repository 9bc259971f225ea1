// CQuickXPPD builds the constraint table for a keyword list and reads and writes the constraint
// cache file; GetXPPD reads the cache file a PPD names into a table.
//
// Cache file: for each section a line with its name, then one line of records
// "key@group@option@choice@" in the table's bucket order; after the last section the stamp
// piece of the PPD file. Lines end with a line feed.
#pragma once

#include "constraint_table.h"

#include <cups/ppd.h>

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view strPrintFeaturePDETiger = "PrintFeaturePDETiger";
inline constexpr std::string_view strPrintFeaturePDEPanther = "PrintFeaturePDEPanther";
inline constexpr std::string_view strImageOptionPDETiger = "ImageOptionPDETiger";
inline constexpr std::string_view strImageOptionPDEPanther = "ImageOptionPDEPanther";
inline constexpr std::string_view STRPPDSTAMP = "*% Last Edit Date:";

// One section to write. An array of them ends with an entry whose keyword list is none.
struct x_PDEConstr {
    const std::string *sectionName = nullptr;
    const std::vector<std::string> *keywords = nullptr;
};

class CQuickXPPD {
  public:
    static constexpr std::size_t kSectionSlots = 10;

    CQuickXPPD() = default;
    // Reader: fills `table` from the section named `sectionName`.
    CQuickXPPD(ConstraintTable *table, std::string_view sectionName);
    // Writer: up to nine sections of `sections` (up to its terminator); the stamp comes from
    // the PPD file at `ppdFilePath`.
    CQuickXPPD(ppd_file_t *ppd, ConstraintTable *table, std::span<const x_PDEConstr> sections,
               std::string_view ppdFilePath);

    // Adds the constraints that name an option of the keyword list. 0.
    int SetXppd(ppd_file_t *ppd, ConstraintTable *table);

    void xConst2Hash_O1O2(ppd_file_t *ppd, ConstraintTable *table, int index);
    void xConst2Hash_O1C1O2(ppd_file_t *ppd, ConstraintTable *table, int index);
    void xConst2Hash_O1O2C2(ppd_file_t *ppd, ConstraintTable *table, int index);
    void xConst2Hash_O1C1O2C2(ppd_file_t *ppd, ConstraintTable *table, int index);

    // Writes nothing. 0.
    int SetFileHead(std::ostream &out, ppd_file_t *ppd);
    // Writes the first CR-delimited piece of the PPD file holding STRPPDSTAMP. 0.
    int SetFileStamp(std::ostream &out);

    // Moves the text before the first `delimiter` of `line` to the end of `field` and drops it
    // and the delimiter from `line`; changes nothing when `line` has no delimiter.
    static void getoneline(std::string &line, std::string &field, std::string_view delimiter);

    [[nodiscard]] const std::vector<std::string> &keywords() const { return keywords_; }
    std::vector<std::string> &keywords() { return keywords_; }

    friend std::istream &operator>>(std::istream &in, CQuickXPPD &reader);
    friend std::ostream &operator<<(std::ostream &out, CQuickXPPD &writer);

  private:
    ConstraintTable *table_ = nullptr;
    ppd_file_t *ppd_ = nullptr;
    std::string sectionName_;
    std::string ppdFilePath_;
    std::vector<std::string> keywords_;
    std::array<x_PDEConstr, kSectionSlots> sections_{};
};

// Writes the cache file of `ppd` (read from `ppdPath`): the table its constraints give for every
// option, in the Features pane's section.
void WriteFeaturesCache(ppd_file_t *ppd, const std::string &ppdPath, std::ostream &out);

// Where GetXPPD gets the packed system version from (0x1030 is 10.3). The platform layer sets
// it when the plug-in loads; until then it answers 0x10F0, the Linux default of the platform.
using SystemVersionSource = std::uint32_t (*)();
void SetSystemVersionSource(SystemVersionSource source);

// The largest cache file read. A PPD names its cache file, and a PPD can come from any print
// server: anything larger is not read (the cache of every option of a PPD with 10,000 choices
// and 100,000 constraints is under 9 MB).
inline constexpr std::int64_t kMaxCacheFileBytes = std::int64_t{32} << 20;

// A descriptor of the cache file at `path` opened for reading (non-blocking, close-on-exec); -1
// when it cannot be opened, is not a regular file (a FIFO would hold up the dialog, a device
// never end) or is larger than kMaxCacheFileBytes.
[[nodiscard]] int OpenCacheFile(const char *path);

// Reads the cache file named by the PPD attribute `attrName` into `table`, section `baseName`
// + "Panther" on system 10.3.x, + "Tiger" otherwise. 0 when the file was opened and read, 1 when
// there is no such attribute, OpenCacheFile refuses the path, or a name is longer than 19 bytes.
int GetXPPD(ppd_file_t *ppd, ConstraintTable *table, std::string_view baseName,
            std::string_view attrName);
// As above with the packed system version given.
int GetXPPD(ppd_file_t *ppd, ConstraintTable *table, std::string_view baseName,
            std::string_view attrName, std::uint32_t systemVersion);
