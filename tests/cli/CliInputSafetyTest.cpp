// What the command line is given that is not what it asks for: empty option values, a password
// "file" that is a folder, a device or a pipe nobody writes to, a damaged settings file, a pattern
// that does not compile. Each is refused with its reason and exit status 2, touches nothing, and
// never makes the program wait for ever; a stop signal keeps its own exit status while it waits.
#include "CliRunner.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Writes a line into a named pipe as soon as anyone opens it for reading, until stopped: a program
// that wrongly waits on the pipe is released after a while instead of hanging the test.
class PipeReleaser {
  public:
    explicit PipeReleaser(const fs::path& pipe)
        : worker([this, pipe] {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
              while (!stop && std::chrono::steady_clock::now() < deadline) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
              while (!stop) {
                  const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      (void)!::write(fd, "released\n", 9);
                      ::close(fd);
                      released = true;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          }) {}
    ~PipeReleaser() {
        stop = true;
        worker.join();
    }

    std::atomic<bool> stop{false};
    std::atomic<bool> released{false};

  private:
    std::thread worker;
};

// How many descriptors of the process name the pipe (its standard input, and the copy it reads).
int descriptorsOnPipe(int pid, const fs::path& pipeLink) {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkError;
        if (fs::read_symlink(entry.path(), linkError) == pipeLink) {
            ++count;
        }
    }
    return count;
}

} // namespace

TEST(CliInputSafetyTest, EmptyOptionValuesAreUsageErrors) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"--password-file", "", "-m", "encrypt", "a.txt"},
         "--password-file needs a file name; it was given an empty one"},
        {{"--password-file=", "-m", "encrypt", "a.txt"}, "--password-file needs a file name"},
        {{"--password-env", "", "-m", "encrypt", "a.txt"},
         "--password-env needs the name of an environment variable; it was given an empty one"},
        {{"--settings", "", "-m", "digest", "a.txt"},
         "--settings needs a file name; it was given an empty one"},
    };
    const auto before = snapshotTree(box.root());
    for (const Case& c : cases) {
        RunOptions options{.folder = box.data(), .sandboxArguments = false};
        CliResult result = box.run(c.arguments, "Secret-1", options);
        EXPECT_EQ(result.status, 2) << ::testing::PrintToString(c.arguments);
        EXPECT_THAT(result.err, HasSubstr("quillmarsh-cli: " + c.message)) << result.err;
        EXPECT_THAT(result.err, HasSubstr("Try 'quillmarsh-cli --help'."));
        EXPECT_EQ(snapshotTree(box.root()), before);
    }
}

TEST(CliInputSafetyTest, APasswordFileThatIsNoFileIsRefusedForWhatItIs) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    fs::create_directory(box.root() / "folder");
    const fs::path pipe = box.root() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    PipeReleaser releaser(pipe);
    struct Case {
        std::string file;
        std::string message;
    };
    const std::vector<Case> cases{
        {(box.root() / "folder").string(), "is a folder, not a file"},
        {pipe.string(), "is a named pipe that quillmarsh-cli was not given open"},
        {"/dev/null", "is a device, not a file"},
        {(box.root() / "missing").string(), "does not exist"},
        {(box.data() / "a.txt" / "deeper").string(), "does not exist (a part of its path is not a folder)"},
    };
    const auto before = snapshotTree(box.data());
    for (const Case& c : cases) {
        RunOptions options{.sandboxArguments = false};
        CliResult result =
            box.run({"--password-file", c.file, "-m", "encrypt", (box.data() / "a.txt").string()}, "Secret-1",
                    options);
        EXPECT_EQ(result.status, 2) << c.file << ": " << result.err;
        EXPECT_THAT(result.err, HasSubstr("the password file " + c.file + " " + c.message)) << result.err;
        EXPECT_THAT(result.err, ::testing::Not(HasSubstr("Passwords are empty")));
        EXPECT_EQ(snapshotTree(box.data()), before);
    }
    EXPECT_FALSE(releaser.released) << "the program opened the pipe nobody writes to";

    if (runningAsRoot()) {
        // A file the ordinary user may not read says so.
        writeText(box.root() / "secret.txt", "Secret-1\n");
        box.giveToOrdinaryUser();
        ASSERT_EQ(::chown((box.root() / "secret.txt").c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod((box.root() / "secret.txt").c_str(), 0600), 0);
        RunOptions asUser{.ordinaryUser = true, .sandboxArguments = false, .giveSandbox = false};
        CliResult result = box.run({"--password-file", (box.root() / "secret.txt").string(), "-m", "encrypt",
                                    (box.data() / "a.txt").string()},
                                   "Secret-1", asUser);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_THAT(result.err, HasSubstr("secret.txt cannot be read (Permission denied)"));
    }
}

TEST(CliInputSafetyTest, APipeTheCallerOpensIsReadAsThePasswordFile) {
    Sandbox box;
    writeText(box.data() / "a.txt", "the text");
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::write(ends[1], "Secret-9\nthe rest is not read\n", 30), 30);
    ::close(ends[1]);
    RunOptions own{.sandboxArguments = false, .standardInput = ends[0]};
    std::vector<std::string> arguments = box.settingsArguments();
    arguments.insert(arguments.end(), {"--password-file", "/dev/stdin", "-q", "-m", "encrypt",
                                       (box.data() / "a.txt").string()});
    CliResult encrypted = box.run(arguments, "", own);
    ::close(ends[0]);
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    ASSERT_TRUE(fs::exists(box.data() / "a.txt.aes"));

    CliResult wrong = box.run({"-q", "-m", "decrypt", (box.data() / "a.txt.aes").string()}, "Secret-1");
    EXPECT_EQ(wrong.status, 1) << "the password was the pipe's first line, not the environment's";
    CliResult right = box.run({"-q", "-m", "decrypt", (box.data() / "a.txt.aes").string()}, "Secret-9");
    EXPECT_EQ(right.status, 0) << right.err;
    EXPECT_EQ(readText(box.data() / "a.txt"), "the text");
}

TEST(CliInputSafetyTest, StopSignalsWhileWaitingForAPipeKeepTheirExitStatus) {
    for (int signal : {SIGINT, SIGTERM}) {
        Sandbox box;
        writeText(box.data() / "a.txt", "a");
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        const fs::path pipeLink = fs::read_symlink("/proc/self/fd/" + std::to_string(ends[0]));
        std::vector<std::string> arguments = box.settingsArguments();
        arguments.insert(arguments.end(), {"--password-file", "/dev/stdin", "-q", "-m", "encrypt",
                                           (box.data() / "a.txt").string()});
        const int pid =
            box.start(arguments, "", RunOptions{.sandboxArguments = false, .standardInput = ends[0]});
        ::close(ends[0]);
        // The program waits on its copy of the pipe, which nobody writes to (the test holds the other end).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (descriptorsOnPipe(pid, pipeLink) < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(pid, signal);
        EXPECT_EQ(Sandbox::wait(pid), 128 + signal) << "signal " << signal;
        ::close(ends[1]);
        EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"a.txt"});
    }
}

TEST(CliInputSafetyTest, SettingsFilesThatCannotBeUsedAreRefusedWithWhatToDo) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    fs::create_directory(box.root() / "folder");
    const fs::path pipe = box.root() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    PipeReleaser releaser(pipe);
    const fs::path damaged = box.root() / "damaged.xml";
    fs::copy_file(fs::path(QUILLMARSH_TEST_DATA_DIR) / "settings" / "missing_element.xml", damaged);
    const fs::path own = box.home() / "Documents" / "Quillmarsh Professional" / "x64" / "quillmarsh.xml";
    writeText(
        own,
        "<?xml version=\"1.0\"?>\n<boost_serialization signature=\"serialization::archive\" version=\"20\">"
        "</boost_serialization" +
            std::string(600000, 'x') + ">\n");
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases{
        {{"--settings", (box.root() / "folder").string()},
         {"the settings file", "folder is a folder, not a file"}},
        {{"--settings", pipe.string()}, {"pipe is a named pipe, not a file"}},
        {{"--settings", (box.root() / "missing.xml").string()}, {"missing.xml does not exist"}},
        {{"--settings", damaged.string()},
         {"Errors while parsing " + damaged.string() + " (configuration file).",
          "(goto Settings|Miscellaneus|Restore factory settings). From a terminal: correct the line named "
          "below in "
          "a text editor, or leave out --settings to run with your own settings file.",
          "Error Msg = 'line 11: <aes.recursiveSubdirectory> where <aes.wipingPassCounter> belongs"}},
        {{},
         {"Errors while parsing " + own.string(),
          "From a terminal: correct the line named below in a text editor, or move the file aside to run "
          "with the "
          "factory settings (the window writes a new one when it closes), or name another settings file with "
          "--settings FILE.",
          "Error Msg = 'line 2, column ", "mismatched tag: </boost_serialization" + std::string(40, 'x'),
          "(600019 characters)> does not close <boost_serialization>' (Code=1)"}},
    };
    const auto before = snapshotTree(box.data());
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"-m", "digest", (box.data() / "a.txt").string()});
        CliResult result = box.run(arguments);
        EXPECT_EQ(result.status, 2) << result.err;
        for (const auto& message : c.messages) {
            EXPECT_THAT(result.err, HasSubstr(message));
        }
        EXPECT_TRUE(result.out.empty());
        EXPECT_EQ(snapshotTree(box.data()), before);
    }
    EXPECT_FALSE(releaser.released) << "the program opened the pipe nobody writes to";
}

TEST(CliInputSafetyTest, PatternsThatDoNotCompileAreRefusedNamingTheSetting) {
    Sandbox box;
    writeText(box.data() / "a.txt", "a");
    std::string deep;
    for (int i = 0; i < 20000; ++i) {
        deep += "\\(";
    }
    struct Case {
        std::string setting;
        std::string message;
    };
    const std::vector<Case> cases{
        {"aes.includeSearchPattern=\\(a",
         "The include search pattern '\\(a' (setting aes.includeSearchPattern) is not "
         "a valid regular expression: the group opened at character 1 is not closed"},
        {"aes.excludeSearchPattern=" + deep,
         "(setting aes.excludeSearchPattern) is not a valid regular expression: "
         "groups and repetitions are nested more than 150 levels deep"},
        {"aes.encryptWithoutCompressionList=.+(zip",
         "The no-compression pattern '.+(zip' (setting "
         "aes.encryptWithoutCompressionList) is not a valid regular "
         "expression"},
        {"aes.includeSearchPattern=" + std::string(120000, 'a'),
         "is not a valid regular expression: the pattern is "
         "too complex"},
    };
    for (const Case& c : cases) {
        // Digest mode too: the patterns are refused when the settings are read, whatever the job.
        for (const char* mode : {"digest", "encrypt"}) {
            CliResult result = box.run({"--set", c.setting, "-m", mode, box.data().string()});
            EXPECT_EQ(result.status, 2) << result.err.substr(0, 300);
            EXPECT_THAT(result.err, HasSubstr(c.message));
            EXPECT_LT(result.err.size(), 600u) << "a long pattern is cut in the message";
            EXPECT_EQ(listFiles(box.data()), std::vector<std::string>{"a.txt"});
        }
    }
}
