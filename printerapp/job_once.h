// PAPPL 1.3 can start one job on two threads: the check for the next job that a new request
// makes may run after a job's thread was created and before that thread marks the job as
// processing; and a thread that ends clears the printer's job in progress whichever job that
// is, so more jobs start while one prints. They would all write to the same printer at once.
// Here a job prints once, and the jobs of one printer print one at a time.
#pragma once

#include <functional>

namespace qzapp {

// Runs `print` for job `jobId` of printer `printerId` unless that job ran already or is running
// (then waits for that run and returns its result); waits while the printer prints another job.
[[nodiscard]] bool PrintOnce(int printerId, int jobId, const std::function<bool()> &print);

} // namespace qzapp
