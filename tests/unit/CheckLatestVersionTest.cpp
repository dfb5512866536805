#include "about/CheckLatestVersion.h"

#include "common/RefusingPort.h"

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <arpa/inet.h>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quillmarsh;
using namespace std::chrono_literals;

namespace {

// The check thread runs at the lowest priority the system has, so on a machine busy with other tests it
// may wait many seconds for the processor. Waits for it end as soon as it is done; this only bounds them.
constexpr auto idleThreadAllowance = 120s;

// A server on 127.0.0.1 for one connection: it reads the request up to its empty line, then answers
// at once, answers only when released, or says nothing until released.
class OneShotServer {
  public:
    enum class Reply { Now, WhenReleased, Never };

    explicit OneShotServer(std::string answerText, Reply replyWhen = Reply::Now)
        : listener(Poco::Net::SocketAddress("127.0.0.1", 0)), answer(std::move(answerText)), reply(replyWhen),
          requestSeen(requestPromise.get_future().share()), released(releasePromise.get_future().share()) {
        worker = std::thread([this] { serve(); });
    }

    ~OneShotServer() {
        release();
        worker.join();
    }

    UpdateServer endpoint(std::chrono::milliseconds timeout = 5s) const {
        return {"127.0.0.1", listener.address().port(), timeout};
    }

    // The bytes the client sent (empty when no client came).
    std::string request() const { return requestSeen.get(); }

    void release() {
        if (!releaseSent.exchange(true)) {
            releasePromise.set_value();
        }
    }

  private:
    void serve() {
        std::string received;
        try {
            if (listener.poll(Poco::Timespan(idleThreadAllowance.count(), 0),
                              Poco::Net::Socket::SELECT_READ)) {
                Poco::Net::StreamSocket connection = listener.acceptConnection();
                connection.setReceiveTimeout(Poco::Timespan(idleThreadAllowance.count(), 0));
                char chunk[256];
                while (received.find("\r\n\r\n") == std::string::npos) {
                    const int n = connection.receiveBytes(chunk, sizeof chunk);
                    if (n <= 0) {
                        break;
                    }
                    received.append(chunk, static_cast<std::size_t>(n));
                }
                requestPromise.set_value(received);
                if (reply != Reply::Now) {
                    released.wait();
                }
                if (reply != Reply::Never && !answer.empty()) {
                    connection.sendBytes(answer.data(), static_cast<int>(answer.size()), MSG_NOSIGNAL);
                }
                connection.close();
                return;
            }
        } catch (const Poco::Exception&) {
        }
        requestPromise.set_value(received);
    }

    Poco::Net::ServerSocket listener;
    std::string answer;
    Reply reply;
    std::promise<std::string> requestPromise;
    std::shared_future<std::string> requestSeen;
    std::promise<void> releasePromise;
    std::shared_future<void> released;
    std::atomic<bool> releaseSent{false};
    std::thread worker;
};

UpdateResult checkOnce(const UpdateServer& server) {
    auto handOver = std::make_shared<UpdateHandOver>();
    CheckLatestVersion(handOver, server).run();
    EXPECT_TRUE(handOver->waitUntilFinished(0ms));
    return handOver->result();
}

} // namespace

TEST(CheckLatestVersionTest, AnswersFromTheServer) {
    const std::string header = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    struct Case {
        std::string answer;
        UpdateState state;
        std::string remote;
    };
    const std::vector<Case> cases = {
        {header + "<version>1.2.0</version>\r\n", UpdateState::NewerAvailable, "1.2.0"},
        {header + "<version>1.1.2</version>\r\n", UpdateState::UpToDate, ""},
        {header + "<version>1.1.10</version>\r\n", UpdateState::UpToDate, ""},
        {header + "<VERSION>1.2.0</VERSION>\r\n", UpdateState::NewerAvailable, "1.2.0"},
        {header + "1.2.0\r\n", UpdateState::UpToDate, ""},
        {"", UpdateState::UpToDate, ""}, // the server closes without a word
        // The receive stops at 2000 bytes: a tag ending on byte 2000 is seen, one byte later it is not.
        {std::string(1976, 'x') + "<version>1.2.0</version>", UpdateState::NewerAvailable, "1.2.0"},
        {std::string(1977, 'x') + "<version>1.2.0</version>", UpdateState::UpToDate, ""},
        {std::string(2000, 'x') + "<version>1.2.0</version>", UpdateState::UpToDate, ""},
    };
    for (const auto& c : cases) {
        OneShotServer server(c.answer);
        const UpdateResult result = checkOnce(server.endpoint());
        EXPECT_EQ(result.state, c.state) << c.answer.substr(0, 80);
        EXPECT_EQ(result.remoteVersion, c.remote) << c.answer.substr(0, 80);
    }
}

TEST(CheckLatestVersionTest, SendsExactlyTheRequest) {
    OneShotServer server("<version>1.1.2</version>");
    checkOnce(server.endpoint());
    EXPECT_EQ(server.request(), "GET //bin/pro_latest.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST(CheckLatestVersionTest, NoServerFails) {
    test::RefusingPort refusing;
    const UpdateResult result = checkOnce(refusing.endpoint(5s));
    EXPECT_EQ(result.state, UpdateState::Failed);
    EXPECT_EQ(result.remoteVersion, "");
}

TEST(CheckLatestVersionTest, SilentServerFailsAfterTheTimeOut) {
    OneShotServer server("<version>1.2.0</version>", OneShotServer::Reply::Never);
    const UpdateResult result = checkOnce(server.endpoint(200ms));
    EXPECT_EQ(result.state, UpdateState::Failed);
}

TEST(CheckLatestVersionTest, ThreadDeliversAndNotifiesOnce) {
    OneShotServer server("<version>1.2.0</version>");
    std::atomic<int> notified{0};
    std::atomic<int> policy{-1};
    auto handOver = std::make_shared<UpdateHandOver>([&] {
        policy = sched_getscheduler(0); // notify runs on the check thread
        ++notified;
    });
    startUpdateCheck(handOver, server.endpoint());
    ASSERT_TRUE(handOver->waitUntilFinished(idleThreadAllowance));
    handOver->detach(); // after this nothing of the test is touched any more
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(handOver->result().state, UpdateState::NewerAvailable);
    EXPECT_EQ(handOver->result().remoteVersion, "1.2.0");
    EXPECT_EQ(policy, SCHED_IDLE); // the lowest priority the system offers
}

TEST(CheckLatestVersionTest, ReceiverGoneBeforeTheAnswerGetsNothing) {
    OneShotServer server("<version>1.2.0</version>", OneShotServer::Reply::WhenReleased);
    auto notified = std::make_shared<std::atomic<int>>(0);
    auto handOver = std::make_shared<UpdateHandOver>([notified] { ++*notified; });
    startUpdateCheck(handOver, server.endpoint());

    EXPECT_FALSE(server.request().empty()); // the check is now waiting for the answer
    handOver->detach();                     // the About box closes
    server.release();

    ASSERT_TRUE(handOver->waitUntilFinished(idleThreadAllowance));
    EXPECT_EQ(*notified, 0);
    EXPECT_EQ(handOver->result().state, UpdateState::Checking);
    EXPECT_EQ(notified.use_count(), 1); // detach released the receiver's notify function
}

TEST(CheckLatestVersionTest, FinishedThreadReleasesEverything) {
    test::RefusingPort refusing;
    auto handOver = std::make_shared<UpdateHandOver>();
    const std::weak_ptr<UpdateHandOver> watch = handOver;
    startUpdateCheck(handOver, refusing.endpoint(5s));
    handOver.reset(); // the receiver lets go at once; the thread keeps what it needs

    const auto deadline = std::chrono::steady_clock::now() + idleThreadAllowance;
    while (!watch.expired() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(watch.expired());
}

TEST(UpdateHandOverTest, FirstResultStays) {
    int notified = 0;
    UpdateHandOver handOver([&] { ++notified; });
    EXPECT_EQ(handOver.result().state, UpdateState::Checking);
    EXPECT_FALSE(handOver.waitUntilFinished(0ms));
    handOver.deliver({UpdateState::NewerAvailable, "1.2.0"});
    handOver.deliver({UpdateState::Failed, ""});
    EXPECT_EQ(handOver.result().state, UpdateState::NewerAvailable);
    EXPECT_EQ(handOver.result().remoteVersion, "1.2.0");
    EXPECT_EQ(notified, 1);
}
