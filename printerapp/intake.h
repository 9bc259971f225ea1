// Where a job request is seen before PAPPL creates the job. PAPPL 1.3.1 has no hook for job
// validation; its authorization callback is the one callback that runs, on the client's
// thread, before Validate-Job, Create-Job and Print-Job check and create anything. There the
// request is checked against the model (an unsupported value is answered with
// client-error-attributes-or-values-not-supported and the attribute in the unsupported group),
// and its job-password is kept for the job the request creates.
//
// Installing the callback changes PAPPL's access rules: PAPPL asks remote (not loopback)
// clients to upgrade to TLS before it calls it. The callback itself keeps PAPPL's rules
// without an authentication service: local clients may do anything, remote clients may
// print and look at jobs but not administer.
#pragma once

#include <pappl/pappl.h>

namespace qzapp {

http_status_t IntakeAuthCallback(pappl_client_t *client, const char *group, gid_t groupid,
                                 void *data);

// PAPPL_EVENT_JOB_CREATED attaches the request's password to the job (or has the job of a
// refused request canceled); a job that ends drops what was kept for it. PAPPL calls this with
// its system lock held, at job completion also with the printer and job locked: only calls
// that take none of those locks belong here.
void IntakeEventCallback(pappl_system_t *system, pappl_printer_t *printer, pappl_job_t *job,
                         pappl_event_t event, void *data);

} // namespace qzapp
