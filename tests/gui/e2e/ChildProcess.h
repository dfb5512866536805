#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmarsh::e2e {

// A program the test starts: it inherits the test's environment (less the variables named in
// unsetVariables), writes its standard output and error to files, and ends with the test process at
// the latest (it is sent SIGTERM when the test process dies, and when this object goes).
class ChildProcess {
  public:
    struct Options {
        std::vector<std::string> arguments; // the program first
        std::filesystem::path outputFile = "/dev/null";
        std::filesystem::path errorFile = "/dev/null";
        std::vector<std::string> unsetVariables;
        std::vector<std::string> setVariables; // NAME=VALUE
        int passedDescriptor = -1;             // given to the program as its descriptor 3
        std::filesystem::path workingFolder;   // the test's current folder when empty
    };

    explicit ChildProcess(const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return processId; }
    bool running();
    // The exit status (128 + signal for a signal), or nothing when it has not ended within the time.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // SIGTERM, then SIGKILL when it has not ended within two seconds.
    void stop();

  private:
    int processId = -1;
    std::optional<int> status;
};

// Runs a program to its end (at most the timeout, then it is killed); returns its exit status and
// what it wrote on standard output.
struct ToolResult {
    int status = -1;
    std::string output;
    std::string errors;
};
ToolResult runTool(const std::vector<std::string>& arguments,
                   std::chrono::milliseconds timeout = std::chrono::seconds(60),
                   const std::vector<std::string>& setVariables = {});

std::string readFile(const std::filesystem::path& path);
void writeText(const std::filesystem::path& file, const std::string& text);

// The file's SHA-1 as sha1sum computes it, in the upper-case hex the activity log writes.
std::string upperSha1(const std::filesystem::path& file);

} // namespace quillmarsh::e2e
