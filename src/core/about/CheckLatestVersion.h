#pragma once

#include "ProductInfo.h"
#include "about/UpdateHandOver.h"
#include "about/UpdateState.h"

#include <Poco/Runnable.h>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace quillmarsh {

// Connecting and receiving give up after this long, so a silent server cannot hold the check.
inline constexpr std::chrono::milliseconds kUpdateTimeout{10'000};

// Where the check asks, and how long it waits. Tests point it at a server of their own.
struct UpdateServer {
    std::string host = kUpdateHost;
    std::uint16_t port = kUpdatePort;
    std::chrono::milliseconds timeout = kUpdateTimeout;
};

// Asks the update server once for the latest release number and compares it with the running
// version: one request, one receive of at most 2000 bytes. Network failures give Failed; any answer
// without a newer version gives UpToDate. The result goes to the hand-over, which drops it when its
// receiver has gone.
class CheckLatestVersion : public Poco::Runnable {
  public:
    explicit CheckLatestVersion(std::shared_ptr<UpdateHandOver> receiver, UpdateServer server = {});

    void run() override;

  private:
    std::shared_ptr<UpdateHandOver> receiver;
    UpdateServer server;
};

// Runs a CheckLatestVersion on a thread of its own at the system's lowest priority. The thread owns
// the check alone (a detached thread) and ends by itself: the caller never waits for it or joins it.
// A receiver that goes away before the check ends only calls receiver->detach().
void startUpdateCheck(std::shared_ptr<UpdateHandOver> receiver, UpdateServer server = {});

} // namespace quillmarsh
