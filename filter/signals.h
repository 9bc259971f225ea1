// Signal handling of a filter run: both handlers only set a flag, so the run always reaches
// its normal end.
#pragma once

#include <csignal>

// 1 once SIGPIPE arrived: the consumer of the job stream went away.
extern volatile std::sig_atomic_t CancelJobForPipe;

// SIGTERM: recorded, the run goes on.
extern "C" void SignalHandler(int signal);

// SIGPIPE: sets CancelJobForPipe; later writes fail silently.
extern "C" void SignalPipeHandler(int signal);

// Installs both handlers. Interrupted system calls resume.
void InstallSignalHandlers();
