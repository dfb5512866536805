#pragma once

#include "about/CheckLatestVersion.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace quillmarsh::test {

// A port on 127.0.0.1 that is bound but not listening: connecting to it is refused at once, as when
// there is no network.
class RefusingPort {
  public:
    RefusingPort() : fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            throw std::runtime_error("cannot reserve a port");
        }
        port = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    UpdateServer endpoint(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        return {"127.0.0.1", port, timeout};
    }

  private:
    int fd;
    std::uint16_t port = 0;
};

} // namespace quillmarsh::test
