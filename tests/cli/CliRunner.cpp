#include "CliRunner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quillmarsh::clitest {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kOrdinaryUser = 65534;

// Hands a tree to the ordinary user, links included (never through them).
void giveToOrdinaryUser(const fs::path& root) {
    const auto give = [](const fs::path& path) {
        if (::lchown(path.c_str(), kOrdinaryUser, kOrdinaryUser) != 0) {
            throw std::system_error(errno, std::generic_category(), "lchown " + path.string());
        }
    };
    give(root);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        give(entry.path());
    }
}

int spawn(const Sandbox& sandbox, const std::vector<std::string>& arguments, const std::string& password,
          const RunOptions& options, int outFd, int errFd) {
    std::vector<std::string> argv;
    if (options.ordinaryUser && runningAsRoot()) {
        if (options.giveSandbox) {
            giveToOrdinaryUser(sandbox.root());
        }
        argv = {"setpriv", "--reuid=" + std::to_string(kOrdinaryUser),
                "--regid=" + std::to_string(kOrdinaryUser), "--clear-groups"};
    }
    argv.push_back(options.faultSeam           ? QUILLMARSH_CLI_FAULT_SEAM_PATH
                   : options.fastKeyDerivation ? QUILLMARSH_CLI_FAST_KDF_PATH
                                               : QUILLMARSH_CLI_PATH);
    if (options.sandboxArguments) {
        for (const auto& a : sandbox.commonArguments(options.sandboxLog)) {
            argv.push_back(a);
        }
    }
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    std::vector<std::string> env = sandbox.environment(password);
    for (const auto& entry : options.environment) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.standardInput >= 0) {
        posix_spawn_file_actions_adddup2(&actions, options.standardInput, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    if (!options.folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    }
    // The stop signals reach the program as at a terminal, even when the tests were started with them
    // ignored (a background job of a shell, nohup) or blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&stopSignals, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &stopSignals);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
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
    fs::create_directories(home());
    fs::create_directories(systemTemporaries());
    fs::create_directories(data());
    fs::create_directories(temporaries());
}

Sandbox::~Sandbox() {
    std::error_code ec;
    fs::remove_all(rootPath, ec);
}

std::vector<std::string> Sandbox::commonArguments(bool withLog) const {
    std::vector<std::string> arguments{"--password-env", "QM_TEST_PASSWORD"};
    for (const auto& a : settingsArguments(withLog)) {
        arguments.push_back(a);
    }
    return arguments;
}

std::vector<std::string> Sandbox::settingsArguments(bool withLog) const {
    std::vector<std::string> arguments{"--set", "aes.tempPath=" + temporaries().string() + "/", "--set",
                                       "aes.automaticOpenLogOnError=0"};
    if (withLog) {
        arguments.insert(arguments.end(), {"--set", "aes.logFilename=" + logFile().string()});
    }
    return arguments;
}

void Sandbox::giveToOrdinaryUser() const {
    if (runningAsRoot()) {
        clitest::giveToOrdinaryUser(rootPath);
    }
}

std::vector<std::string> Sandbox::environment(const std::string& password) const {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("TMPDIR=", 0) != 0 && entry.rfind("XDG_", 0) != 0 &&
            entry.rfind("QM_TEST_PASSWORD=", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.push_back("HOME=" + home().string());
    env.push_back("TMPDIR=" + systemTemporaries().string());
    env.push_back("QM_TEST_PASSWORD=" + password);
    return env;
}

CliResult Sandbox::run(const std::vector<std::string>& arguments, const std::string& password,
                       const RunOptions& options) const {
    // Output goes to files, not pipes, so a large output never blocks the child.
    fs::path outPath = rootPath / "stdout.txt";
    fs::path errPath = rootPath / "stderr.txt";
    int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int pid = spawn(*this, arguments, password, options, outFd, errFd);
    ::close(outFd);
    ::close(errFd);
    CliResult result;
    result.status = options.timeoutSeconds > 0 ? waitAtMost(pid, options.timeoutSeconds) : wait(pid);
    result.out = readText(outPath);
    result.err = readText(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
}

int Sandbox::start(const std::vector<std::string>& arguments, const std::string& password,
                   const RunOptions& options) const {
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

int Sandbox::waitAtMost(int pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        const int done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            wait(pid);
            return kTimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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

std::vector<std::string> snapshotTree(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string line = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) {
            line += " link";
        } else if (entry.is_directory()) {
            line += " folder";
        } else {
            line += " file " + std::to_string(entry.file_size());
        }
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool runningAsRoot() {
    return ::geteuid() == 0;
}

} // namespace quillmarsh::clitest
