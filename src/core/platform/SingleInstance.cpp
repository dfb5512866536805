#include "platform/SingleInstance.h"

#include "platform/PosixFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillmarsh {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::string_view kDelivered = "OK\n";
constexpr std::string_view kBusy = "BUSY\n";
constexpr std::string_view kRefused = "REFUSED\n";
// How long one connection may take to send its request; a stuck sender must not hold up the next.
constexpr auto kConnectionPatience = std::chrono::seconds(10);
constexpr auto kRetryPause = std::chrono::milliseconds(50);

void closeQuietly(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

std::string errorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// The folder exists (made owner-only when missing), is a real folder, belongs to this user and is
// closed to everyone else; otherwise the reason.
std::optional<std::string> privateFolderProblem(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return "cannot create " + folder.string() + " (" + errorText(errno) + ")";
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return "cannot look at " + folder.string() + " (" + errorText(errno) + ")";
    }
    if (!S_ISDIR(info.st_mode)) {
        return folder.string() + " is not a folder";
    }
    if (info.st_uid != ::geteuid()) {
        return folder.string() + " belongs to another user";
    }
    if ((info.st_mode & 077) != 0) {
        return folder.string() + " is open to other users";
    }
    return std::nullopt;
}

bool fillAddress(const fs::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    return true;
}

bool sameUserAtOtherEnd(int socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the socket is ready for events or the deadline passes.
bool waitFor(int socket, short events, Clock::time_point deadline) {
    pollfd entry{socket, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

bool sendAll(int socket, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        if (!waitFor(socket, POLLOUT, deadline)) {
            return false;
        }
        const ssize_t sent =
            retryOnInterrupt([&] { return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL); });
        if (sent < 0) {
            if (errno == EAGAIN) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Reads until the other end stops sending; nothing when it sends more than limit bytes, fails, or takes
// longer than the deadline.
std::optional<std::string> receiveAll(int socket, std::size_t limit, Clock::time_point deadline) {
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        if (!waitFor(socket, POLLIN, deadline)) {
            return std::nullopt;
        }
        const ssize_t got = retryOnInterrupt([&] { return ::recv(socket, buffer, sizeof buffer, 0); });
        if (got == 0) {
            return bytes;
        }
        if (got < 0) {
            if (errno == EAGAIN) {
                continue;
            }
            return std::nullopt;
        }
        if (bytes.size() + static_cast<std::size_t>(got) > limit) {
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

fs::path instanceFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && fs::path(runtime).is_absolute()) {
        return fs::path(runtime) / "quillmarsh";
    }
    return fs::temp_directory_path() / ("quillmarsh-" + std::to_string(::geteuid()));
}

SingleInstance::SingleInstance(fs::path instanceFolderPath)
    : folder(std::move(instanceFolderPath)), socketPath(folder / "window.socket") {
    if (const auto problem = privateFolderProblem(folder)) {
        becomeAlone(*problem);
        return;
    }
    sockaddr_un address{};
    if (!fillAddress(socketPath, address)) {
        becomeAlone("the path " + socketPath.string() + " is too long for a socket");
        return;
    }
    const fs::path lockPath = folder / "window.lock";
    lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) {
        becomeAlone("cannot open " + lockPath.string() + " (" + errorText(errno) + ")");
        return;
    }
    if (tryLock()) {
        if (listenOnSocket()) {
            currentRole = Role::First;
        }
    } else if (errno == EWOULDBLOCK) {
        currentRole = Role::Second;
    } else {
        becomeAlone("cannot lock " + lockPath.string() + " (" + errorText(errno) + ")");
    }
}

SingleInstance::~SingleInstance() {
    if (answering.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
        answering.join();
    }
    if (listenFd >= 0) {
        // The socket goes before the lock, so that the next holder never loses a socket of its own.
        ::unlink(socketPath.c_str());
    }
    closeQuietly(listenFd);
    closeQuietly(wakeFd);
    closeQuietly(lockFd);
}

bool SingleInstance::tryLock() {
    return retryOnInterrupt([&] { return ::flock(lockFd, LOCK_EX | LOCK_NB); }) == 0;
}

bool SingleInstance::listenOnSocket() {
    sockaddr_un address{};
    fillAddress(socketPath, address);
    // Whatever is at the socket's name belongs to a holder of the lock that has ended.
    if (::unlink(socketPath.c_str()) != 0 && errno != ENOENT) {
        becomeAlone("cannot remove the old socket " + socketPath.string() + " (" + errorText(errno) + ")");
        return false;
    }
    listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(listenFd, 16) != 0) {
        const int error = errno;
        if (listenFd >= 0) {
            ::unlink(socketPath.c_str());
        }
        closeQuietly(listenFd);
        becomeAlone("cannot listen on " + socketPath.string() + " (" + errorText(error) + ")");
        return false;
    }
    return true;
}

void SingleInstance::becomeAlone(const std::string& why) {
    currentRole = Role::Alone;
    problemText = why;
    closeQuietly(listenFd);
    closeQuietly(lockFd);
}

SingleInstance::HandOverResult SingleInstance::handOver(const InstanceRequest& request,
                                                        std::chrono::milliseconds patience) {
    if (currentRole != Role::Second) {
        problemText = "no other window to hand the request to";
        return HandOverResult::Failed;
    }
    const std::string bytes = encodeInstanceRequest(request);
    const auto deadline = Clock::now() + patience;
    sockaddr_un address{};
    fillAddress(socketPath, address);
    do {
        int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connection < 0) {
            problemText = "cannot make a socket (" + errorText(errno) + ")";
            return HandOverResult::Failed;
        }
        const bool connected =
            retryOnInterrupt([&] {
                return ::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            }) == 0;
        if (connected) {
            if (!sameUserAtOtherEnd(connection)) {
                closeQuietly(connection);
                problemText = "the socket " + socketPath.string() + " is held by another user's program";
                return HandOverResult::Failed;
            }
            std::optional<std::string> answer;
            if (sendAll(connection, bytes, deadline) && ::shutdown(connection, SHUT_WR) == 0) {
                answer = receiveAll(connection, 64, deadline);
            }
            closeQuietly(connection);
            if (answer == kDelivered) {
                return HandOverResult::Delivered;
            }
            if (answer == kRefused) {
                problemText = "the running window refused the request";
                return HandOverResult::Failed;
            }
            // Busy (ending), or gone while answering: wait for the next holder.
        } else {
            closeQuietly(connection);
        }
        if (tryLock()) {
            // The holder has ended: this process takes its place.
            if (listenOnSocket()) {
                currentRole = Role::First;
            }
            return HandOverResult::TookOver;
        }
        std::this_thread::sleep_for(kRetryPause);
    } while (Clock::now() < deadline);
    problemText = "the running window did not answer within " +
                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(patience).count()) +
                  " seconds";
    return HandOverResult::Failed;
}

void SingleInstance::serve(std::function<bool(InstanceRequest)> accept) {
    if (currentRole != Role::First || answering.joinable()) {
        return;
    }
    wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (wakeFd < 0) {
        return;
    }
    acceptRequest = std::move(accept);
    answering = std::thread([this] { answerRequests(); });
}

void SingleInstance::answerRequests() {
    for (;;) {
        pollfd entries[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if ((entries[1].revents & POLLIN) != 0) {
            return;
        }
        if ((entries[0].revents & POLLIN) == 0) {
            continue;
        }
        int connection = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            continue;
        }
        answerOne(connection);
        closeQuietly(connection);
    }
}

void SingleInstance::answerOne(int connection) {
    // Another user cannot reach the owner-only socket in an owner-only folder; should one get here all
    // the same, nothing it sent is looked at.
    if (!sameUserAtOtherEnd(connection)) {
        return;
    }
    const auto deadline = Clock::now() + kConnectionPatience;
    const std::optional<std::string> bytes = receiveAll(connection, kMaxInstanceRequestBytes, deadline);
    if (!bytes) {
        return;
    }
    std::optional<InstanceRequest> request = decodeInstanceRequest(*bytes);
    if (!request) {
        sendAll(connection, kRefused, deadline);
        return;
    }
    sendAll(connection, acceptRequest(std::move(*request)) ? kDelivered : kBusy, deadline);
}

} // namespace quillmarsh
