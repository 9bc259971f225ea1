/*
 * Records SIGTERM and SIGPIPE in two flags of volatile sig_atomic_t, a type a handler can store to
 * without the interrupted code seeing a half-written value; nothing here clears them again.
 */
#include "signals.h"

volatile std::sig_atomic_t CancelJobForPipe = 0;

namespace {
volatile std::sig_atomic_t terminationRequested = 0;

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}
} // namespace

extern "C" void SignalHandler(int) {
    terminationRequested = 1;
}

extern "C" void SignalPipeHandler(int) {
    CancelJobForPipe = 1;
}

void InstallSignalHandlers() {
    install(SIGTERM, SignalHandler);
    install(SIGPIPE, SignalPipeHandler);
}
