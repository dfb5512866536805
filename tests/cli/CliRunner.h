#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillmarsh::clitest {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// How one run differs from a plain one.
struct RunOptions {
    // Run as the unprivileged user (nobody) through setpriv when the tests run as root, so that
    // permissions are real; the sandbox must have been handed to that user (Sandbox::giveToOrdinaryUser).
    bool asOrdinaryUser = false;
    // NAME=value entries added to the program's environment, replacing an inherited one of that name.
    std::vector<std::string> environment;
    // False: no aes.logFilename override, so the program uses its default log.
    bool sandboxLog = true;
};

// A job's sandbox: a temporary folder with a home (no settings file: factory defaults), a folder for
// temporaries and a log file of its own, so tests never touch the user's files or each other's.
class Sandbox {
  public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& root() const { return rootPath; }
    std::filesystem::path data() const { return rootPath / "data"; }
    std::filesystem::path temporaries() const { return rootPath / "tmp"; }
    std::filesystem::path logFile() const { return rootPath / "log.txt"; }

    // Runs quillmarsh-cli with the password in an environment variable and the sandbox's settings
    // overrides in front of the given arguments.
    CliResult run(const std::vector<std::string>& arguments, const std::string& password = "Secret-1") const;

    // Starts the program without waiting; returns its process id.
    int start(const std::vector<std::string>& arguments, const std::string& password = "Secret-1") const;
    // Waits for a started program; returns its exit status.
    static int wait(int pid);

    CliResult run(const std::vector<std::string>& arguments, const RunOptions& options,
                  const std::string& password = "Secret-1") const;
    int start(const std::vector<std::string>& arguments, const RunOptions& options,
              const std::string& password = "Secret-1") const;

    // Gives everything in the sandbox to the unprivileged user when the tests run as root (else they
    // already run as an ordinary user and nothing changes).
    void giveToOrdinaryUser() const;

    std::vector<std::string> commonArguments(bool sandboxLog = true) const;

  private:
    std::filesystem::path rootPath;
};

std::string readText(const std::filesystem::path& path);
void writeText(const std::filesystem::path& path, const std::string& text);
// Deterministic content: half pseudo-random bytes, half repeated text, so compression has work to do.
void writeMixedFile(const std::filesystem::path& path, std::uint64_t size, std::uint32_t seed = 7);
bool sameContent(const std::filesystem::path& a, const std::filesystem::path& b);
// The names of the regular files under a folder, relative to it, sorted.
std::vector<std::string> listFiles(const std::filesystem::path& folder);

} // namespace quillmarsh::clitest
