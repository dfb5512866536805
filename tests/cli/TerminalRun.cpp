#include "TerminalRun.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace quillmarsh::clitest {

TerminalRun::TerminalRun(const Sandbox& sandbox, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{QUILLMARSH_CLI_PATH};
    for (const auto& a : sandbox.settingsArguments()) {
        argv.push_back(a);
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = sandbox.environment("");
    // Everything the child needs is made before the fork: after it only system calls follow.
    std::vector<char*> args;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("cannot fork");
    }
    if (pid == 0) {
        // Ctrl-C and SIGTERM reach the program as at a terminal, whatever the tests were started with.
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        sigset_t noSignals;
        sigemptyset(&noSignals);
        ::sigprocmask(SIG_SETMASK, &noSignals, nullptr);
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::close(master);
        ::close(slave);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
}

TerminalRun::~TerminalRun() {
    if (!ended) {
        ::kill(pid, SIGKILL);
        wait();
    }
    ::close(master);
    ::close(slave);
}

void TerminalRun::readAvailable(int timeoutMs) {
    pollfd terminal{master, POLLIN, 0};
    if (::poll(&terminal, 1, timeoutMs) <= 0 || (terminal.revents & POLLIN) == 0) {
        return;
    }
    char buffer[4096];
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
        written.append(buffer, static_cast<std::size_t>(n));
    }
}

bool TerminalRun::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (written.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        readAvailable(50);
    }
    return true;
}

bool TerminalRun::echoOn() const {
    termios settings{};
    ::tcgetattr(slave, &settings);
    return (settings.c_lflag & ECHO) != 0;
}

bool TerminalRun::waitForEcho(bool on, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (echoOn() != on) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        readAvailable(20);
    }
    return true;
}

void TerminalRun::type(const std::string& keys) {
    (void)!::write(master, keys.data(), keys.size());
}

void TerminalRun::sendSignal(int signal) const {
    ::kill(pid, signal);
}

int TerminalRun::wait() {
    if (!ended) {
        int raw = 0;
        // Whatever the program still writes is read meanwhile, so it never blocks on a full terminal.
        int result = 0;
        while ((result = ::waitpid(pid, &raw, WNOHANG)) == 0 || (result < 0 && errno == EINTR)) {
            readAvailable(20);
        }
        readAvailable(0);
        ended = true;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    return status;
}

} // namespace quillmarsh::clitest
