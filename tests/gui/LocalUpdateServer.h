#pragma once

#include "about/CheckLatestVersion.h"
#include "common/RefusingPort.h"

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quillmarsh::testing {

// An update server on 127.0.0.1 for one connection. It reads the request, then either answers at once
// or, when silent, says nothing and keeps the connection open until it is released (or destroyed).
class LocalUpdateServer {
  public:
    // Answers with the given text; without one, stays silent.
    explicit LocalUpdateServer(std::optional<std::string> answerText)
        : listener(Poco::Net::SocketAddress("127.0.0.1", 0)), answer(std::move(answerText)),
          requestSeen(requestPromise.get_future()), releaseSeen(releasePromise.get_future()) {
        worker = std::thread([this] { serve(); });
    }
    LocalUpdateServer(LocalUpdateServer&&) = delete;
    ~LocalUpdateServer() {
        release();
        worker.join();
    }

    UpdateServer endpoint(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        return {"127.0.0.1", listener.address().port(), timeout};
    }

    // Whether a client's request arrived within the limit.
    bool requestArrived(std::chrono::milliseconds limit) const {
        return requestSeen.wait_for(limit) == std::future_status::ready;
    }

    // A silent server closes the connection without a word.
    void release() {
        if (!released) {
            released = true;
            releasePromise.set_value();
        }
    }

  private:
    void serve() {
        try {
            if (!listener.poll(Poco::Timespan(20, 0), Poco::Net::Socket::SELECT_READ)) {
                return;
            }
            Poco::Net::StreamSocket connection = listener.acceptConnection();
            connection.setReceiveTimeout(Poco::Timespan(5, 0));
            std::string request;
            char chunk[256];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const int n = connection.receiveBytes(chunk, sizeof chunk);
                if (n <= 0) {
                    break;
                }
                request.append(chunk, static_cast<std::size_t>(n));
            }
            requestPromise.set_value();
            if (answer) {
                connection.sendBytes(answer->data(), static_cast<int>(answer->size()), MSG_NOSIGNAL);
            } else {
                releaseSeen.wait();
            }
            connection.close();
        } catch (const Poco::Exception&) {
        }
    }

    Poco::Net::ServerSocket listener;
    std::optional<std::string> answer;
    std::promise<void> requestPromise;
    std::future<void> requestSeen;
    std::promise<void> releasePromise;
    std::future<void> releaseSeen;
    bool released = false;
    std::thread worker;
};

using test::RefusingPort;

} // namespace quillmarsh::testing
