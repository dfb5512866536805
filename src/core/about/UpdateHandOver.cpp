#include "about/UpdateHandOver.h"

#include <utility>

namespace quillmarsh {

UpdateHandOver::UpdateHandOver(Notify onDelivery) : notify(std::move(onDelivery)) {}

void UpdateHandOver::deliver(UpdateResult result) {
    std::lock_guard delivery(deliveryMutex);
    {
        std::lock_guard state(stateMutex);
        if (finished) {
            return;
        }
        finished = true;
        if (attached) {
            current = std::move(result);
        }
    }
    finishedChanged.notify_all();
    if (attached && notify) {
        notify();
    }
}

void UpdateHandOver::detach() {
    Notify released;
    {
        std::lock_guard delivery(deliveryMutex);
        attached = false;
        released = std::move(notify);
        notify = nullptr;
    }
}

UpdateResult UpdateHandOver::result() const {
    std::lock_guard state(stateMutex);
    return current;
}

bool UpdateHandOver::waitUntilFinished(std::chrono::milliseconds limit) const {
    std::unique_lock state(stateMutex);
    return finishedChanged.wait_for(state, limit, [this] { return finished; });
}

} // namespace quillmarsh
