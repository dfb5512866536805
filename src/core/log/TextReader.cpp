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

bool openInTextReader(const std::string& readerPath, const std::string& filePath) {
    if (readerPath.empty()) {
        return false;
    }
    std::string program = readerPath;
    std::string argument = filePath;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    // The reader inherits none of our open files (the log, temporaries), only the standard streams.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    pid_t child = 0;
    int failure = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (failure == 0) {
        failure = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        return false;
    }
    // Reap the reader whenever it ends, so that it never lingers as a zombie while we run.
    try {
        std::thread([child] {
            int status = 0;
            retryOnInterrupt([&] { return ::waitpid(child, &status, 0); });
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the reader still runs; it is reaped when this program ends.
    }
    return true;
}

} // namespace quillmarsh
