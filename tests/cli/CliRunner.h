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

// How a test starts the program, beyond its arguments.
struct RunOptions {
    std::filesystem::path folder{}; // the program's working folder; empty: the test's own
    // When the tests run as root: run as the ordinary user 65534, who is given the whole sandbox first.
    bool ordinaryUser = false;
    // The sandbox's password option and settings overrides in front of the arguments.
    bool sandboxArguments = true;
    // False: the sandbox's overrides leave out the log, so the program uses its default one.
    bool sandboxLog = true;
    // With ordinaryUser: false keeps every file's owner as the test made it (the test hands over what it
    // wants with giveToOrdinaryUser), so that a case can put files of another user in the user's way.
    bool giveSandbox = true;
    // NAME=value entries added to the program's environment, replacing any of the same name.
    std::vector<std::string> environment{};
    // Run the tests' own build of the program with a fault seam (tests/tools/CliWithFaultSeam.cpp),
    // driven by QM_FAULT_* entries of the environment.
    bool faultSeam = false;
    // Above 0: a program still running after this many seconds is killed, and run() gives status -1
    // (kTimedOut), so that a test of something that must never hang fails instead of hanging.
    int timeoutSeconds = 0;
    // Run quillmarsh-cli-fast-kdf: the same program, with the modern format's key derivation made cheap.
    bool fastKeyDerivation = false;
    // A descriptor the program gets as its standard input; -1: /dev/null.
    int standardInput = -1;
};

inline constexpr int kTimedOut = -1;

// A job's sandbox: a temporary folder with a home (no settings file: factory defaults), a system
// temporary folder (TMPDIR), a folder for temporaries and a log file of its own, so tests never touch
// the user's files or each other's.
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
    std::filesystem::path home() const { return rootPath / "home"; }
    std::filesystem::path systemTemporaries() const { return rootPath / "systmp"; }

    // Runs quillmarsh-cli with the password in an environment variable and the sandbox's settings
    // overrides in front of the given arguments.
    CliResult run(const std::vector<std::string>& arguments, const std::string& password = "Secret-1",
                  const RunOptions& options = {}) const;

    // Starts the program without waiting; returns its process id.
    int start(const std::vector<std::string>& arguments, const std::string& password = "Secret-1",
              const RunOptions& options = {}) const;
    // Waits for a started program; returns its exit status.
    static int wait(int pid);
    // The same, but kills the program after the given seconds and then returns kTimedOut.
    static int waitAtMost(int pid, int seconds);

    // The password option and the settings overrides.
    std::vector<std::string> commonArguments(bool withLog = true) const;
    // The settings overrides alone: temporaries, log (unless withLog is false), no log reader.
    std::vector<std::string> settingsArguments(bool withLog = true) const;
    // Gives everything in the sandbox to the ordinary user, when the tests run as root.
    void giveToOrdinaryUser() const;
    // The program's environment: the test's own, with the sandbox's home and system temporary folder,
    // without XDG folders, and the password in QM_TEST_PASSWORD.
    std::vector<std::string> environment(const std::string& password) const;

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
// Every entry under a folder (files, folders, links), relative to it, with its type and size, sorted:
// two snapshots differ when anything was created, removed, or changed in size.
std::vector<std::string> snapshotTree(const std::filesystem::path& folder);

// Whether the tests run as root, and so can run a case as an ordinary user.
bool runningAsRoot();

} // namespace quillmarsh::clitest
