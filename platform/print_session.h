// The print session of one dialog: the current printer (a CUPS queue name is its identifier),
// data the dialog attaches under string keys (the PPD handle under kPMPPDReference), the
// destination of the job, and the page format with its paper rectangle.
#pragma once

#include "platform_export.h"
#include "print_settings.h"

#include <cups/ppd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qz::platform {

// Session data key under which the dialog keeps the selected printer's PPD handle.
inline constexpr std::string_view kPMPPDReference = "kPMPPDReference";

enum PMDestinationType : std::uint16_t {
    kPMDestinationInvalid = 0,
    kPMDestinationPrinter = 1,
    kPMDestinationFile = 2,
    kPMDestinationFax = 3,
    kPMDestinationPreview = 4,
    kPMDestinationProcessPDF = 5,
};

// Paper rectangle in points.
struct PMRect {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
};

class QZ_PLATFORM_API PageFormat {
  public:
    PageFormat() = default;
    explicit PageFormat(PMRect paper) : paper_(paper) {}
    [[nodiscard]] const PMRect &unadjustedPaperRect() const { return paper_; }
    void setUnadjustedPaperRect(const PMRect &paper) { paper_ = paper; }

  private:
    PMRect paper_{};
};

class QZ_PLATFORM_API Printer {
  public:
    explicit Printer(std::string_view id) : id_(id) {}
    [[nodiscard]] std::string_view id() const { return id_; }

  private:
    std::string id_;
};

// Borrowed PPD handle, an integer or a text, as the dialog attaches them.
using SessionData = std::variant<std::int64_t, std::string, ppd_file_t *>;

class QZ_PLATFORM_API PrintSession {
  public:
    // An empty queue name leaves the session without a current printer.
    void setCurrentPrinter(std::string_view queue);
    [[nodiscard]] const Printer *currentPrinter() const;

    void setData(std::string_view key, SessionData data);
    bool eraseData(std::string_view key);
    [[nodiscard]] const SessionData *data(std::string_view key) const;

    void setDestinationType(PMDestinationType type) { destination_ = type; }
    [[nodiscard]] PMDestinationType destinationType() const { return destination_; }

  private:
    std::optional<Printer> printer_;
    std::map<std::string, SessionData, std::less<>> data_;
    PMDestinationType destination_ = kPMDestinationPrinter;
};

// kPMNoError with the current printer, kPMNoValue without one, kPMInvalidParameter for a
// missing argument.
[[nodiscard]] QZ_PLATFORM_API int PMSessionGetCurrentPrinter(const PrintSession *session,
                                                             const Printer **printer);
// The printer's identifier (its queue name); empty for no printer.
[[nodiscard]] QZ_PLATFORM_API std::string_view PMPrinterGetID(const Printer *printer);
// Copies the session's data under `key`: kPMNoError, kPMNoValue, kPMInvalidParameter.
[[nodiscard]] QZ_PLATFORM_API int
PMSessionGetDataFromSession(const PrintSession *session, std::string_view key, SessionData *data);
[[nodiscard]] QZ_PLATFORM_API int PMSessionGetDestinationType(const PrintSession *session,
                                                              const PrintSettings *settings,
                                                              PMDestinationType *type);
[[nodiscard]] QZ_PLATFORM_API int PMGetUnadjustedPaperRect(const PageFormat *format, PMRect *paper);

} // namespace qz::platform
