#pragma once

#include "platform/InstanceRequest.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace quillmarsh {

// Where the window program keeps its lock and socket: $XDG_RUNTIME_DIR/quillmarsh when that variable
// names an absolute folder, else quillmarsh-UID in the system's temporary folder.
std::filesystem::path instanceFolder();

// One window program per user. The first start takes an exclusive lock on "window.lock" in the folder
// and listens on "window.socket" beside it; a later start finds the lock taken and hands its request to
// the running program over the socket. The kernel drops the lock when its holder ends in any way
// (SIGKILL included), so a socket that a killed program left behind is replaced by the next start.
// The folder must be the user's own and closed to everyone else (it is made so when missing); the
// socket is the owner's only, and each side checks the other's user id (SO_PEERCRED) before it trusts a
// byte.
class SingleInstance {
  public:
    enum class Role {
        First,  // holds the lock and listens: this process runs the window
        Second, // another process holds the lock: hand the request over to it
        Alone,  // no private folder, lock or socket to be had: run without the one-window rule
    };

    enum class HandOverResult {
        Delivered, // the running window has the request
        TookOver,  // the holder ended meanwhile and this process has its place (role First, or Alone)
        Failed,    // nobody took it: problem() says why
    };

    explicit SingleInstance(std::filesystem::path folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Role role() const { return currentRole; }
    // Why the role is Alone, or why a hand-over failed.
    const std::string& problem() const { return problemText; }

    // Second: sends the request to the running program and waits, at most for patience, until it has
    // taken it. A program that is still starting, or ending, is waited for; when the lock comes free
    // meanwhile this process takes the first place instead.
    HandOverResult handOver(const InstanceRequest& request, std::chrono::milliseconds patience);

    // First: from now on answers requests on a thread of its own until this object goes. Every valid
    // request of the same user goes to accept (on that thread); accept returns false when the program
    // cannot take requests any more (it is ending), and the sender then waits for the next program.
    void serve(std::function<bool(InstanceRequest)> accept);

  private:
    bool tryLock();
    bool listenOnSocket();
    void becomeAlone(const std::string& why);
    void answerRequests();
    void answerOne(int connection);

    std::filesystem::path folder;
    std::filesystem::path socketPath;
    Role currentRole = Role::Alone;
    std::string problemText;
    int lockFd = -1;
    int listenFd = -1;
    int wakeFd = -1; // an eventfd that tells the answering thread to stop
    std::function<bool(InstanceRequest)> acceptRequest;
    std::thread answering;
};

} // namespace quillmarsh
