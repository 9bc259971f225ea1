// Job passwords between the request that carried them and the job that prints them. PAPPL
// drops `job-password` (an operation attribute) before any driver callback sees it, so it is
// read from the request on the client thread and attached to the job that request creates, on
// the same thread (PAPPL_EVENT_JOB_CREATED runs there). It never becomes a job attribute, a
// spool file or a log line, and is wiped when taken or when the job ends.
#pragma once

#include <cups/cups.h>
#include <pappl/pappl.h>
#include <string>

namespace qzapp {

// The state of the request this thread is working on.
struct RequestState {
    std::string password; // job-password of the request, if any
    bool refused = false; // the request was answered with unsupported attributes
    ipp_op_t operation = IPP_OP_PRINT_JOB;
    void clear();
    ~RequestState() { clear(); }
};
RequestState &CurrentRequest();

// Moves the current request's password onto `job` (PAPPL_EVENT_JOB_CREATED).
void AttachRequestPassword(pappl_job_t *job);

// The job's password, removed from the store; empty when it had none.
[[nodiscard]] std::string TakeJobPassword(pappl_job_t *job);

// Drops whatever is kept for `job` (it ended without printing).
void ForgetJob(pappl_job_t *job);

// Overwrites a secret's bytes before it is released.
void Wipe(std::string &secret);

} // namespace qzapp
