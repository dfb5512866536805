#include "app/SessionSignals.h"

#include <csignal>
#include <glib-unix.h>
#include <vector>

namespace quillmarsh {

namespace {

std::function<void()>& installedHandler() {
    static std::function<void()> handler;
    return handler;
}

std::vector<guint>& sources() {
    static std::vector<guint> ids;
    return ids;
}

gboolean onSignal(gpointer) {
    if (installedHandler()) {
        installedHandler()();
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

void watchSessionSignals(std::function<void()> handler) {
    stopWatchingSessionSignals();
    installedHandler() = std::move(handler);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        sources().push_back(g_unix_signal_add(signal, onSignal, nullptr));
    }
}

void stopWatchingSessionSignals() {
    for (guint id : sources()) {
        g_source_remove(id);
    }
    sources().clear();
    installedHandler() = nullptr;
}

} // namespace quillmarsh
