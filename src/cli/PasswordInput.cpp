#include "PasswordInput.h"

#include "StopSignals.h"
#include "platform/PosixFile.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

namespace quillmarsh::cli {

namespace {

void stripLineEnd(std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
}

PasswordPair same(const std::string& utf8) {
    std::wstring wide = widen(utf8);
    return {wide, wide};
}

// Waits until the terminal has input; false when a stop signal came first (or the terminal is gone).
// The stop signals are blocked except while waiting, so one that arrives is never missed.
bool waitForInput(int tty) {
    const sigset_t stopSignals = stopSignalSet();
    sigset_t waitMask;
    pthread_sigmask(SIG_BLOCK, &stopSignals, &waitMask);
    bool ready = false;
    while (stopSignal() == 0) {
        pollfd terminal{tty, POLLIN, 0};
        int result = ::ppoll(&terminal, 1, nullptr, &waitMask);
        if (result < 0 && errno == EINTR) {
            continue; // a stop signal ends the loop above; any other one waits again
        }
        ready = result > 0 && (terminal.revents & POLLIN) != 0;
        break;
    }
    pthread_sigmask(SIG_SETMASK, &waitMask, nullptr);
    return ready;
}

// Reads one line from the terminal with echo off; the terminal's settings are restored afterwards,
// also when a stop signal ends the prompt (PasswordInterrupted).
std::string readHidden(int tty, const char* prompt) {
    (void)!::write(tty, prompt, std::char_traits<char>::length(prompt));
    termios saved{};
    bool restore = ::tcgetattr(tty, &saved) == 0;
    if (restore) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    std::string line;
    char c = 0;
    while (waitForInput(tty) && ::read(tty, &c, 1) == 1 && c != '\n') {
        line.push_back(c);
    }
    if (restore) {
        ::tcsetattr(tty, TCSAFLUSH, &saved);
    }
    if (stopSignal() != 0) {
        // The shell's prompt starts on a line of its own.
        (void)!::write(tty, "\n", 1);
        std::fill(line.begin(), line.end(), '\0');
        throw PasswordInterrupted{};
    }
    stripLineEnd(line);
    return line;
}

} // namespace

PasswordPair passwordFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw PasswordError{"cannot read the password file '" + path + "'"};
    }
    std::string line;
    std::getline(in, line);
    stripLineEnd(line);
    return same(line);
}

PasswordPair passwordFromEnvironment(const std::string& variable) {
    const char* value = std::getenv(variable.c_str());
    if (value == nullptr) {
        throw PasswordError{"environment variable '" + variable + "' is not set"};
    }
    return same(value);
}

PasswordPair passwordFromTerminal(bool askTwice) {
    std::optional<FileHandle> tty;
    try {
        tty.emplace("/dev/tty", O_RDWR);
    } catch (const std::filesystem::filesystem_error&) {
        throw PasswordError{"no terminal to ask the password on; use --password-file or --password-env"};
    }
    std::string first = readHidden(tty->fd(), "Password: ");
    std::string second = askTwice ? readHidden(tty->fd(), "Re-type password: ") : first;
    return {widen(first), widen(second)};
}

} // namespace quillmarsh::cli
