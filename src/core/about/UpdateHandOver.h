#pragma once

#include "about/UpdateState.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace quillmarsh {

// Carries the result of the update check from its thread to a receiver (the About box) that may
// close before the check ends. Both sides hold it through a shared_ptr, so it lives as long as either
// needs it. The receiver reads result() whenever it likes; the check calls deliver() once.
//
// notify is the receiver's "result is here" signal. It runs on the check thread, so it must only post
// work to the receiver's own thread (for instance queue an event) and return at once. It is never
// called after detach() has returned: detach() waits for a notify that is running, which is short.
class UpdateHandOver {
  public:
    using Notify = std::function<void()>;

    explicit UpdateHandOver(Notify notify = {});
    UpdateHandOver(const UpdateHandOver&) = delete;
    UpdateHandOver& operator=(const UpdateHandOver&) = delete;

    // The check's end. The first call stores the result (unless the receiver has detached) and calls
    // notify; later calls change nothing.
    void deliver(UpdateResult result);

    // The receiver goes away: from now on nothing is stored and notify is never called again. The
    // notify function is released here, on the receiver's thread.
    void detach();

    // The state and remote version as one consistent pair.
    UpdateResult result() const;

    // Whether the check has ended (whether or not its result was kept), waiting at most limit.
    bool waitUntilFinished(std::chrono::milliseconds limit) const;

  private:
    // Held while notify runs, so that detach() cannot return in the middle of it.
    std::mutex deliveryMutex;
    Notify notify;
    bool attached = true;

    // Never held while notify runs, so notify may read result() without deadlock.
    mutable std::mutex stateMutex;
    mutable std::condition_variable finishedChanged;
    UpdateResult current;
    bool finished = false;
};

} // namespace quillmarsh
