#include "ChildProcess.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quillmarsh::e2e {

namespace {

int statusFrom(int raw) {
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

std::vector<std::string> environmentFor(const ChildProcess::Options& options) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool dropped = false;
        for (const std::string& unset : options.unsetVariables) {
            dropped = dropped || name == unset;
        }
        for (const std::string& set : options.setVariables) {
            dropped = dropped || name == set.substr(0, set.find('='));
        }
        if (!dropped) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), options.setVariables.begin(), options.setVariables.end());
    return env;
}

} // namespace

ChildProcess::ChildProcess(const Options& options) {
    std::vector<std::string> arguments = options.arguments;
    std::vector<std::string> env = environmentFor(options);
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const int parent = ::getpid();
    processId = ::fork();
    if (processId < 0) {
        throw std::runtime_error("cannot start " + options.arguments.front());
    }
    if (processId == 0) {
        // Only async-signal-safe calls from here on.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(options.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) {
            ::_exit(127);
        }
        if (options.passedDescriptor >= 0) {
            ::dup2(options.passedDescriptor, 3);
        }
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) {
            ::_exit(127);
        }
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::running() {
    return !waitForExit(std::chrono::milliseconds(0)).has_value();
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status) {
        int raw = 0;
        const int done = ::waitpid(processId, &raw, WNOHANG);
        if (done == processId) {
            status = statusFrom(raw);
        } else if (done < 0) {
            status = -1;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return status;
}

void ChildProcess::stop() {
    if (processId <= 0 || status) {
        return;
    }
    ::kill(processId, SIGTERM);
    if (!waitForExit(std::chrono::seconds(2))) {
        ::kill(processId, SIGKILL);
        waitForExit(std::chrono::seconds(10));
    }
}

ToolResult runTool(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout,
                   const std::vector<std::string>& setVariables) {
    std::string outName = (std::filesystem::temp_directory_path() / "tool-out-XXXXXX").string();
    std::string errName = (std::filesystem::temp_directory_path() / "tool-err-XXXXXX").string();
    const int outFd = ::mkstemp(outName.data());
    const int errFd = ::mkstemp(errName.data());
    if (outFd < 0 || errFd < 0) {
        throw std::runtime_error("cannot create the files for " + arguments.front() + "'s output");
    }
    ::close(outFd);
    ::close(errFd);
    ToolResult result;
    {
        ChildProcess::Options options;
        options.arguments = arguments;
        options.outputFile = outName;
        options.errorFile = errName;
        options.setVariables = setVariables;
        ChildProcess tool(options);
        const auto status = tool.waitForExit(timeout);
        result.status = status.value_or(-1);
    }
    result.output = readFile(outName);
    result.errors = readFile(errName);
    ::unlink(outName.c_str());
    ::unlink(errName.c_str());
    return result;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::string upperSha1(const std::filesystem::path& file) {
    const ToolResult result = runTool({"sha1sum", file.string()});
    std::string digest = result.output.substr(0, result.output.find(' '));
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return digest;
}

} // namespace quillmarsh::e2e
