/*
 * Holds the dialog's current printer and keyed data, and offers them through status-code calls.
 * Those calls check their pointers first, then read from the session or page format. Pointers
 * handed out refer to the session's own storage, so they must not outlive it or the entry they
 * point to.
 */
#include "print_session.h"

namespace qz::platform {

void PrintSession::setCurrentPrinter(std::string_view queue) {
    if (queue.empty())
        printer_.reset();
    else
        printer_.emplace(queue);
}

const Printer *PrintSession::currentPrinter() const {
    return printer_ ? &*printer_ : nullptr;
}

// Looks up by view first, so a key string is built only for a new entry; an existing one is
// overwritten in place.
void PrintSession::setData(std::string_view key, SessionData data) {
    auto it = data_.find(key);
    if (it == data_.end())
        data_.emplace(std::string(key), std::move(data));
    else
        it->second = std::move(data);
}

bool PrintSession::eraseData(std::string_view key) {
    const auto it = data_.find(key);
    if (it == data_.end())
        return false;
    data_.erase(it);
    return true;
}

const SessionData *PrintSession::data(std::string_view key) const {
    const auto it = data_.find(key);
    return it == data_.end() ? nullptr : &it->second;
}

// Without a current printer the output is still written, as null, along with kPMNoValue.
int PMSessionGetCurrentPrinter(const PrintSession *session, const Printer **printer) {
    if (session == nullptr || printer == nullptr)
        return kPMInvalidParameter;
    *printer = session->currentPrinter();
    return *printer ? kPMNoError : kPMNoValue;
}

// The view points into the printer's own string; copy it if it must survive a change of printer.
std::string_view PMPrinterGetID(const Printer *printer) {
    return printer ? printer->id() : std::string_view{};
}

int PMSessionGetDataFromSession(const PrintSession *session, std::string_view key,
                                SessionData *data) {
    if (session == nullptr || key.empty() || data == nullptr)
        return kPMInvalidParameter;
    const SessionData *found = session->data(key);
    if (found == nullptr)
        return kPMNoValue;
    *data = *found;
    return kPMNoError;
}

// The settings must be given but are not read; the answer comes from the session.
int PMSessionGetDestinationType(const PrintSession *session, const PrintSettings *settings,
                                PMDestinationType *type) {
    if (session == nullptr || settings == nullptr || type == nullptr)
        return kPMInvalidParameter;
    *type = session->destinationType();
    return kPMNoError;
}

int PMGetUnadjustedPaperRect(const PageFormat *format, PMRect *paper) {
    if (format == nullptr || paper == nullptr)
        return kPMInvalidParameter;
    *paper = format->unadjustedPaperRect();
    return kPMNoError;
}

} // namespace qz::platform
