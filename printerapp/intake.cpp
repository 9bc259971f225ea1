#include "intake.h"

#include "admin.h"
#include "app.h"
#include "job_secrets.h"
#include "printer_settings.h"
#include "validate.h"

#include <string_view>
#include <thread>

namespace qzapp {

namespace {

bool IsJobRequest(ipp_op_t op) {
    return op == IPP_OP_PRINT_JOB || op == IPP_OP_CREATE_JOB || op == IPP_OP_VALIDATE_JOB;
}

// Operations a remote client may make without an authentication service.
bool IsPrintingOperation(ipp_op_t op) {
    switch (op) {
    case IPP_OP_PRINT_JOB:
    case IPP_OP_VALIDATE_JOB:
    case IPP_OP_CREATE_JOB:
    case IPP_OP_SEND_DOCUMENT:
    case IPP_OP_CANCEL_JOB:
    case IPP_OP_CANCEL_MY_JOBS:
    case IPP_OP_CLOSE_JOB:
    case IPP_OP_GET_JOB_ATTRIBUTES:
    case IPP_OP_GET_JOBS:
    case IPP_OP_GET_PRINTER_ATTRIBUTES:
        return true;
    default:
        return false;
    }
}

// Answers a refused request the way PAPPL answers its own checks.
bool CheckRequest(pappl_client_t *client, ipp_t *request) {
    pappl_printer_t *printer = papplClientGetPrinter(client);
    const Model *model = ModelOf(printer);
    if (model == nullptr)
        return true;
    auto refused = UnsupportedAttributes(*model, LookupIn(request));
    // A passcode holds the job on the printer: not without storage for it.
    if (ipp_attribute_t *password = ippFindAttribute(request, "job-password", IPP_TAG_ZERO);
        password != nullptr && !HasJobStorage(papplPrinterGetID(printer), *model))
        refused.push_back(password);
    for (ipp_attribute_t *attr : refused)
        papplClientRespondIPPUnsupported(client, attr);
    return refused.empty();
}

void KeepPassword(ipp_t *request) {
    ipp_attribute_t *attr = ippFindAttribute(request, "job-password", IPP_TAG_ZERO);
    if (attr == nullptr || ippGetCount(attr) != 1)
        return;
    int length = 0;
    const void *value = nullptr;
    if (ippGetValueTag(attr) == IPP_TAG_STRING)
        value = ippGetOctetString(attr, 0, &length);
    else if (const char *text = ippGetString(attr, 0, nullptr)) {
        value = text;
        length = static_cast<int>(std::string_view(text).size());
    }
    if (value == nullptr || length <= 0)
        return;
    CurrentRequest().password.assign(static_cast<const char *>(value),
                                     static_cast<std::size_t>(length));
}

} // namespace

http_status_t IntakeAuthCallback(pappl_client_t *client, const char *, gid_t, void *) {
    ipp_t *request = papplClientGetRequest(client);
    if (request == nullptr)
        return AuthorizeAdministrator(client); // the web pages ask only for administration
    const ipp_op_t op = ippGetOperation(request);
    if (!IsPrintingOperation(op))
        return AuthorizeAdministrator(client);
    if (IsJobRequest(op)) {
        RequestState &state = CurrentRequest();
        state.clear();
        state.operation = op;
        state.refused = !CheckRequest(client, request);
        if (op != IPP_OP_VALIDATE_JOB)
            KeepPassword(request);
    }
    return HTTP_STATUS_CONTINUE;
}

void IntakeEventCallback(pappl_system_t *, pappl_printer_t *printer, pappl_job_t *job,
                         pappl_event_t event, void *) {
    if ((event & PAPPL_EVENT_PRINTER_DELETED) && printer != nullptr)
        ForgetPrinterSettings(papplPrinterGetID(printer));
    if (job == nullptr)
        return;
    if (event & PAPPL_EVENT_JOB_CREATED) {
        RequestState &state = CurrentRequest();
        if (state.refused) {
            // The client was told the request failed, but PAPPL made the job anyway. A refused
            // Print-Job's document is refused again when it would print (PrintFile), so it keeps
            // its password: a passcode refused for want of storage must not print without it.
            // A refused Create-Job would wait for a document forever, so it is canceled. Not
            // here: PAPPL holds its system lock around this callback and canceling adds an event.
            if (state.operation == IPP_OP_CREATE_JOB)
                std::thread(papplJobCancel, job).detach();
            else
                AttachRequestPassword(job);
            state.clear();
            return;
        }
        AttachRequestPassword(job);
        state.clear();
    }
    if (event & PAPPL_EVENT_JOB_COMPLETED)
        ForgetJob(job);
}

} // namespace qzapp
