// The print path: a PDF job becomes the job stream of the filter program, run as a child
// process per job with the environment and arguments CUPS gives it. One process per job keeps
// the jobs of different printers apart (the filter's pipeline keeps process-wide state), and
// makes the stream the one the filter makes under CUPS for the same settings.
#pragma once

#include <pappl/pappl.h>

namespace qzapp {

// The printfile_cb of every driver.
bool PrintFile(pappl_job_t *job, pappl_pr_options_t *options, pappl_device_t *device);

} // namespace qzapp
