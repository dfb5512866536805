#include "PasswordInput.h"

#include "GivenFile.h"
#include "OutcomeLines.h"
#include "StopSignals.h"
#include "platform/PosixFile.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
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

// A descriptor of the password's source, closed when it goes out of scope.
class Source {
  public:
    explicit Source(int descriptor) : fd(descriptor) {}
    ~Source() { ::close(fd); }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    const int fd;
};

// The descriptor this process was started with that is the pipe the status describes, duplicated (the
// original stays the caller's); -1 when the caller handed over no such pipe.
int callersPipe(const struct stat& pipe) {
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) {
        return -1;
    }
    std::optional<int> found;
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat status {};
        if (end != entry->d_name && *end == '\0' && fd != ::dirfd(folder) &&
            ::fstat(static_cast<int>(fd), &status) == 0 && S_ISFIFO(status.st_mode) &&
            status.st_dev == pipe.st_dev && status.st_ino == pipe.st_ino) {
            found = static_cast<int>(fd);
            break;
        }
    }
    ::closedir(folder);
    return found ? ::fcntl(*found, F_DUPFD_CLOEXEC, 0) : -1;
}

// The first line of what the descriptor holds, without its line break. Waiting for a pipe ends with a
// stop signal (PasswordInterrupted); a line longer than any password is refused.
std::string firstLine(int fd, const std::string& named) {
    constexpr std::size_t kLongestLine = 64 * 1024;
    std::string line;
    char buffer[4096];
    while (true) {
        if (!waitForInput(fd) && stopSignal() != 0) {
            std::fill(line.begin(), line.end(), '\0');
            throw PasswordInterrupted{};
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw PasswordError{named + " cannot be read (" + std::strerror(errno) + ")"};
        }
        const std::string_view chunk(buffer, static_cast<std::size_t>(got));
        const auto end = chunk.find('\n');
        line.append(chunk.substr(0, end));
        std::fill(std::begin(buffer), std::end(buffer), '\0');
        if (end != std::string_view::npos || got == 0) {
            break;
        }
        if (line.size() > kLongestLine) {
            std::fill(line.begin(), line.end(), '\0');
            throw PasswordError{named + " has a first line longer than " + std::to_string(kLongestLine) +
                                " bytes, which is no password"};
        }
    }
    stripLineEnd(line);
    return line;
}

} // namespace

PasswordPair passwordFromFile(const std::string& path) {
    const std::string named = "the password file " + quotedPath(path);
    const GivenFile given = lookAt(path);
    if (given.problem) {
        throw PasswordError{named + " " + *given.problem};
    }
    int fd = -1;
    if (S_ISFIFO(given.status.st_mode)) {
        // A pipe is read only when the caller handed it over open (/dev/stdin, /dev/fd/N): a named pipe
        // nobody writes to would keep the program waiting for ever.
        fd = callersPipe(given.status);
        if (fd < 0) {
            throw PasswordError{
                named + " is a named pipe that quillmarsh-cli was not given open; give a "
                        "regular file, or the pipe as standard input with --password-file /dev/stdin"};
        }
    } else if (auto kind = notARegularFile(given.status)) {
        throw PasswordError{named + " " + *kind + "; its first line is the password"};
    } else {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            throw PasswordError{named + " cannot be read (" + std::strerror(errno) + ")"};
        }
    }
    const Source source(fd);
    struct stat status {};
    if (::fstat(source.fd, &status) != 0 || (S_ISREG(status.st_mode) != S_ISREG(given.status.st_mode))) {
        throw PasswordError{named + " changed into something else while it was opened"};
    }
    std::string line = firstLine(source.fd, named);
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
