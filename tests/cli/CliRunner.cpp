#include "CliRunner.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillmarsh::clitest {

namespace fs = std::filesystem;

namespace {

constexpr uid_t kOrdinaryUser = 65534; // nobody

bool runningAsRoot() {
    return ::geteuid() == 0;
}

std::vector<std::string> environmentFor(const Sandbox& sandbox, const std::string& password,
                                        const RunOptions& options) {
    std::vector<std::string> added{"HOME=" + (sandbox.root() / "home").string(),
                                   "QM_TEST_PASSWORD=" + password};
    added.insert(added.end(), options.environment.begin(), options.environment.end());
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        const bool replaced = std::any_of(added.begin(), added.end(),
                                          [&](const std::string& a) { return nameOf(a) == nameOf(entry); });
        if (!replaced && entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("XDG_STATE_HOME=", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), added.begin(), added.end());
    return env;
}

int spawn(const Sandbox& sandbox, const std::vector<std::string>& arguments, const std::string& password,
          const RunOptions& options, int outFd, int errFd) {
    std::vector<std::string> argv;
    if (options.asOrdinaryUser && runningAsRoot()) {
        const std::string id = std::to_string(kOrdinaryUser);
        argv = {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
    }
    argv.push_back(QUILLMARSH_CLI_PATH);
    for (const auto& a : sandbox.commonArguments(options.sandboxLog)) {
        argv.push_back(a);
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    std::vector<std::string> env = environmentFor(sandbox, password, options);
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start quillmarsh-cli");
    }
    return pid;
}

} // namespace

Sandbox::Sandbox() {
    std::random_device random;
    rootPath =
        fs::temp_directory_path() / ("qm-cli-" + std::to_string(random()) + std::to_string(::getpid()));
    fs::create_directories(rootPath / "home");
    fs::create_directories(data());
    fs::create_directories(temporaries());
}

Sandbox::~Sandbox() {
    std::error_code ec;
    fs::remove_all(rootPath, ec);
}

std::vector<std::string> Sandbox::commonArguments(bool sandboxLog) const {
    std::vector<std::string> arguments{"--password-env", "QM_TEST_PASSWORD",
                                       "--set",          "aes.tempPath=" + temporaries().string() + "/",
                                       "--set",          "aes.automaticOpenLogOnError=0"};
    if (sandboxLog) {
        arguments.insert(arguments.end(), {"--set", "aes.logFilename=" + logFile().string()});
    }
    return arguments;
}

CliResult Sandbox::run(const std::vector<std::string>& arguments, const std::string& password) const {
    return run(arguments, RunOptions{}, password);
}

int Sandbox::start(const std::vector<std::string>& arguments, const std::string& password) const {
    return start(arguments, RunOptions{}, password);
}

void Sandbox::giveToOrdinaryUser() const {
    if (!runningAsRoot()) {
        return;
    }
    for (const auto& entry : fs::recursive_directory_iterator(rootPath)) {
        ::lchown(entry.path().c_str(), kOrdinaryUser, kOrdinaryUser);
    }
    ::lchown(rootPath.c_str(), kOrdinaryUser, kOrdinaryUser);
}

CliResult Sandbox::run(const std::vector<std::string>& arguments, const RunOptions& options,
                       const std::string& password) const {
    // Output goes to files, not pipes, so a large output never blocks the child.
    fs::path outPath = rootPath / "stdout.txt";
    fs::path errPath = rootPath / "stderr.txt";
    int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int pid = spawn(*this, arguments, password, options, outFd, errFd);
    ::close(outFd);
    ::close(errFd);
    CliResult result;
    result.status = wait(pid);
    result.out = readText(outPath);
    result.err = readText(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
}

int Sandbox::start(const std::vector<std::string>& arguments, const RunOptions& options,
                   const std::string& password) const {
    int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    int pid = spawn(*this, arguments, password, options, devNull, devNull);
    ::close(devNull);
    return pid;
}

int Sandbox::wait(int pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void writeMixedFile(const fs::path& path, std::uint64_t size, std::uint32_t seed) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::mt19937 generator(seed);
    const std::string text = "The quick brown fox jumps over the lazy dog. 0123456789\n";
    std::vector<char> chunk(1 << 20);
    std::uint64_t written = 0;
    while (written < size) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - written));
        bool random = (written / chunk.size()) % 2 == 0;
        for (std::size_t i = 0; i < n; ++i) {
            chunk[i] = random ? static_cast<char>(generator()) : text[(written + i) % text.size()];
        }
        out.write(chunk.data(), static_cast<std::streamsize>(n));
        written += n;
    }
}

bool sameContent(const fs::path& a, const fs::path& b) {
    if (fs::file_size(a) != fs::file_size(b)) {
        return false;
    }
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    std::vector<char> ba(1 << 20);
    std::vector<char> bb(1 << 20);
    while (fa && fb) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> listFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            names.push_back(fs::relative(entry.path(), folder).string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace quillmarsh::clitest
