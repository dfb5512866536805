#include "log/TextReader.h"

#include "platform/PosixFile.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace quillmarsh {

namespace {

std::string errorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

std::string failureOf(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status) == 0 ? std::string()
                                        : "it ended with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "it was ended by signal " + std::to_string(WTERMSIG(status));
    }
    return {};
}

} // namespace

std::optional<std::string> startTextReader(const std::string& readerPath, const std::string& filePath,
                                           std::function<void(const std::string&)> failedEarly) {
    if (readerPath.empty()) {
        return "no reader is set";
    }
    std::string program = readerPath;
    std::string argument = filePath;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    // The reader inherits none of our open files (the log, temporaries, the window's lock), only the
    // standard streams.
    posix_spawn_file_actions_t actions;
    if (int failure = posix_spawn_file_actions_init(&actions); failure != 0) {
        return errorText(failure);
    }
    pid_t child = 0;
    int failure = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (failure == 0) {
        failure = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        return errorText(failure);
    }
    // Reap the reader whenever it ends, so that it never lingers as a zombie while we run.
    try {
        const auto started = std::chrono::steady_clock::now();
        std::thread([child, started, failedEarly = std::move(failedEarly)] {
            int status = 0;
            if (retryOnInterrupt([&] { return ::waitpid(child, &status, 0); }) != child || !failedEarly) {
                return;
            }
            const std::string reason = failureOf(status);
            if (!reason.empty() && std::chrono::steady_clock::now() - started < kReaderFailureWindow) {
                failedEarly(reason);
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the reader still runs; it is reaped when this program ends.
    }
    return std::nullopt;
}

bool openInTextReader(const std::string& readerPath, const std::string& filePath) {
    return !startTextReader(readerPath, filePath).has_value();
}

std::string readerCommandLine(const std::string& readerPath, const std::string& filePath) {
    return readerPath + " " + filePath;
}

} // namespace quillmarsh
