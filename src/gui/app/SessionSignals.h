#pragma once

#include <functional>

namespace quillmarsh {

// The signals that end a desktop session's programs (SIGTERM at logout or shutdown, SIGHUP when the
// terminal or session goes, SIGINT for Ctrl-C in a terminal) call handler on the GUI thread, from the
// event loop, instead of killing the program at once. Until stopWatchingSessionSignals, at most once
// installed.
void watchSessionSignals(std::function<void()> handler);
void stopWatchingSessionSignals();

} // namespace quillmarsh
