// The PJL job header with its job-attribute commands, and the PJL trailer.
#pragma once

#include "options.h"

// Writes the header: universal exit, job start, attributes, render mode, PDF language. 1/0.
[[nodiscard]] int OutputXPJLCommand(char **argv, PrintOptionsRecord &options);

// Writes the universal exit, the job information comments and the end of job.
void OutputXPJLTrailer(char **argv, PrintOptionsRecord &options);
