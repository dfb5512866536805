#pragma once

#include <csignal>

namespace quillmarsh::cli {

// Ctrl-C (SIGINT), SIGTERM, SIGHUP (the terminal closed) and SIGQUIT (Ctrl-\) ask the program to stop
// instead of killing it: the job stops after its current step and cleans up, so no temporary outlives it,
// and a password prompt gives the terminal back as it was. A signal that was ignored when the program
// started stays ignored.
void installStopSignals();

// The first stop signal received, or 0.
int stopSignal();

// The set of the stop signals, for blocking them around a wait.
sigset_t stopSignalSet();

// The exit status after a stop: 128 plus the signal, as the shell reports a signal.
int exitStatusForStop();

} // namespace quillmarsh::cli
