// What qzprint asks of CUPS and of the files it prints, apart from any window: the queues, a
// queue's PPD, the pages of a document, submitting a job, and saving a queue's defaults for
// other applications (the user's lpoptions).
//
// Everything talks to the scheduler libcups is pointed at (CUPS_SERVER, client.conf) as the
// user libcups names (cupsSetUser). Failures are results with CUPS's own reason text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qz::qzprint {

struct Destination {
    std::string name;
    std::string info; // the queue's description, may be empty
    bool isDefault = false;
};

// The scheduler libcups talks to, as a user would name it: a socket path, or a host with the
// port when it is not the standard one.
[[nodiscard]] std::string ServerName();

// Why the scheduler does not answer: the reason a connection to it fails (the system's words),
// or empty when it can be reached. Waits at most a few seconds.
[[nodiscard]] std::string ServerUnreachableReason();

// The queues (no lpoptions instances), the default first. Empty with `error` set when the
// scheduler cannot be asked (`unreachable` set when it does not answer at all); empty without
// an error when it has no queue.
[[nodiscard]] std::vector<Destination> ListDestinations(std::string &error,
                                                        bool *unreachable = nullptr);

// What the scheduler says of a queue before anything is printed.
struct QueueState {
    bool stopped = false;
    bool accepting = true;
    std::string message;   // printer-state-message, may be empty
    std::string ppdSource; // the other server the PPD comes from; empty for this machine's
};
[[nodiscard]] std::optional<QueueState> GetQueueState(const std::string &queue);

// What a queue without a PPD offers, from CUPS's destination API (asking the printer behind the
// queue when the scheduler knows nothing of its media).
struct MediaChoice {
    std::string name; // a PWG media name, e.g. iso_a4_210x297mm
    std::string text; // how CUPS names it in the user's language
};
struct DestinationChoices {
    std::vector<MediaChoice> media;
    std::string defaultMedia;
    std::vector<std::string> sides;      // sides-supported keywords; empty when unknown
    std::vector<std::string> colorModes; // print-color-mode-supported keywords
    std::string defaultColorMode;
    int maxCopies = 999;
};
[[nodiscard]] DestinationChoices GetDestinationChoices(const std::string &queue);

// The user's saved defaults of a queue (~/.cups/lpoptions and the queue's own), as options.
[[nodiscard]] std::vector<std::pair<std::string, std::string>>
SavedDefaults(const std::string &queue);

// A queue's PPD, fetched into a temporary file that deletes itself.
class FetchedPPD {
  public:
    FetchedPPD() = default;
    explicit FetchedPPD(std::filesystem::path path) : path_(std::move(path)) {}
    ~FetchedPPD();
    FetchedPPD(FetchedPPD &&other) noexcept : path_(std::exchange(other.path_, {})) {}
    FetchedPPD &operator=(FetchedPPD &&other) noexcept;
    FetchedPPD(const FetchedPPD &) = delete;
    FetchedPPD &operator=(const FetchedPPD &) = delete;
    [[nodiscard]] const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The queue's PPD; an empty path with `error` set when the queue has none (`none` set then) or
// the scheduler cannot give it.
[[nodiscard]] FetchedPPD FetchPPD(const std::string &queue, std::string &error,
                                  bool *none = nullptr);

// A document about to be printed: readable and not empty, else false with `error` naming it.
[[nodiscard]] bool CheckDocument(const std::filesystem::path &file, std::string &error);

// The pages of a document when its format tells them: PDF (counted with qpdf), PostScript with
// a "%%Pages:" comment, one for an image; none for anything else.
[[nodiscard]] std::optional<int> CountDocumentPages(const std::filesystem::path &file);

// Told how many bytes of a document have gone out of how many; false stops the upload.
using UploadProgress = std::function<bool(std::uint64_t sent, std::uint64_t total)>;

// Creates a job on `queue` with the option string and sends the file auto-typed (CUPS converts
// what is not PDF), on a connection of its own. The job id; 0 with `error` set
// (cupsLastErrorString, or the file's error) or `cancelled` set when `progress` stopped it, and
// then no job is left behind half-made: the unfinished document is never completed and the job
// is cancelled and purged.
[[nodiscard]] int SubmitJob(const std::string &queue, const std::filesystem::path &file,
                            const std::string &title, const std::string &options,
                            std::string &error, const UploadProgress &progress = {},
                            bool *cancelled = nullptr);

// Whether a ticket setting name (without the key prefix) holds a password or passcode.
[[nodiscard]] bool IsPasswordSetting(std::string_view name);
// Whether a ticket value is a password in its stored (sealed) form: it opens with this
// machine's key material. Also takes the numeric form of the value.
[[nodiscard]] bool IsSealedPassword(std::string_view value);

// Options that belong to one job and never become a saved default: the secure print PIN and the
// accounting identity, as the PPD's entry fields and as the IPP attributes.
inline constexpr std::string_view kJobOnlyOptions[] = {
    "QZJobPassword",           "QZJobAccountId", "QZJobAccountingUserId", "job-password",
    "job-password-encryption", "job-account-id", "job-accounting-user-id"};
[[nodiscard]] bool IsJobOnlyOption(std::string_view name);

// What "save as defaults" writes: every option of the option string except passwords that are
// not sealed and the job-only options; the names of those that held a value go to `leftOut`.
[[nodiscard]] std::vector<std::pair<std::string, std::string>>
DefaultsToSave(const std::string &options, std::vector<std::string> &leftOut);

// Stores the options as the queue's defaults for this user (cupsSetDests2: ~/.cups/lpoptions).
// False with `error` set.
[[nodiscard]] bool SaveDefaults(const std::string &queue,
                                const std::vector<std::pair<std::string, std::string>> &options,
                                std::string &error);

} // namespace qz::qzprint
