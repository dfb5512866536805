#include "about/CheckLatestVersion.h"

#include "about/VersionAnswer.h"

#include <Poco/Exception.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>
#include <array>
#include <exception>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <utility>

namespace quillmarsh {

namespace {

constexpr int kReceiveLimit = 2000;

Poco::Timespan timespanOf(std::chrono::milliseconds duration) {
    return Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(duration.count()) * 1000);
}

// Resolve, connect, send the request in one call, receive once. Throws on any network failure.
std::string fetchAnswer(const UpdateServer& server) {
    const Poco::Net::SocketAddress address(server.host, server.port);
    Poco::Net::StreamSocket socket;
    socket.connect(address, timespanOf(server.timeout));
    socket.setReceiveTimeout(timespanOf(server.timeout));

    const std::string request = updateRequest(server.host);
    socket.sendBytes(request.data(), static_cast<int>(request.size()), MSG_NOSIGNAL);

    std::array<char, kReceiveLimit> buffer{};
    const int received = socket.receiveBytes(buffer.data(), kReceiveLimit);
    socket.close();
    return std::string(buffer.data(), received > 0 ? static_cast<std::size_t>(received) : 0);
}

// The thread lowers itself before it does anything: a priority set from outside after the start
// could come too late for a check that ends at once.
void lowerOwnPriority() {
    sched_param lowest{};
    lowest.sched_priority = sched_get_priority_min(SCHED_IDLE);
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest); // a refusal leaves the default
}

} // namespace

CheckLatestVersion::CheckLatestVersion(std::shared_ptr<UpdateHandOver> handOver, UpdateServer asked)
    : receiver(std::move(handOver)), server(std::move(asked)) {}

void CheckLatestVersion::run() {
    std::string answer;
    try {
        answer = fetchAnswer(server);
    } catch (const Poco::Exception&) {
        receiver->deliver({UpdateState::Failed, {}});
        return;
    } catch (const std::exception&) {
        receiver->deliver({UpdateState::Failed, {}});
        return;
    }
    receiver->deliver(judgeAnswer(answer, kVersion));
}

void startUpdateCheck(std::shared_ptr<UpdateHandOver> receiver, UpdateServer server) {
    // The check is moved into the thread, which alone owns it from then on: it is destroyed on that
    // thread when the function returns. The starter detaches at once and never touches it again, so no
    // state is shared between the two threads but the hand-over, which orders itself.
    CheckLatestVersion check(receiver, std::move(server));
    try {
        std::thread([owned = std::move(check)]() mutable {
            lowerOwnPriority();
            owned.run();
        }).detach();
    } catch (const std::system_error&) {
        receiver->deliver({UpdateState::Failed, {}});
    }
}

} // namespace quillmarsh
