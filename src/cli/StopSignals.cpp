#include "StopSignals.h"

#include <atomic>

namespace quillmarsh::cli {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<int> receivedSignal{0};

extern "C" void onStopSignal(int signal) {
    int none = 0;
    receivedSignal.compare_exchange_strong(none, signal);
}

} // namespace

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read from the terminal returns at once, so the prompt can give up.
    action.sa_flags = 0;
    for (int signal : kStopSignals) {
        // A signal the starting shell ignores (a background job's Ctrl-C) stays ignored.
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
}

int stopSignal() {
    return receivedSignal.load();
}

sigset_t stopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kStopSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

int exitStatusForStop() {
    const int signal = stopSignal();
    return 128 + (signal != 0 ? signal : SIGINT);
}

} // namespace quillmarsh::cli
