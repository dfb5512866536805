// A job ended at any one of its file-system steps, with no clean-up at all (as a kill or a power cut ends
// it), loses no file and leaves no decrypted content outside a complete result: afterwards every file is
// whole at its own path or complete as its result at its destination, and nothing else holds its
// plaintext. Each job runs in a process of its own (tools/CrashAtStep.cpp) that ends itself at step k, for
// every k until the job gets to its end.
#include "TestFolder.h"
#include "crypto/HeaderCodec.h"
#include "crypto/KeyDerivation.h"
#include "settings/Parameters.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace quillmarsh;
using namespace quillmarsh::test;
namespace fs = std::filesystem;

namespace {

constexpr int kCrashed = 86;
constexpr std::size_t kBlock = 128 * 1024; // the helper's block length for partitioned files
constexpr std::size_t kPrefix = 64;

struct Scenario {
    bool encrypting;
    bool inPlace;
    bool partitioned;

    std::string name() const {
        return std::string(encrypting ? "encryption" : "decryption") + (inPlace ? ", in place" : ", beside") +
               (partitioned ? ", partitioned" : "");
    }
};

// A file system in memory where there is one: the jobs flush the disk twice each, and a test of hundreds
// of jobs would otherwise wait on the disk (and on whatever else the machine writes) most of its time.
fs::path fastFolder() {
    if (::access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    return fs::temp_directory_path();
}

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) {
        byte = static_cast<char>(generator() >> 24);
    }
    return bytes;
}

// Runs the helper; returns its exit status.
int runAtStep(long step, const std::string& mode, const Scenario& s, const fs::path& root,
              const std::vector<fs::path>& paths) {
    std::vector<std::string> arguments{QUILLMARSH_CRASH_AT_STEP_PATH,
                                       std::to_string(step),
                                       mode,
                                       s.inPlace ? "inplace" : "beside",
                                       s.partitioned ? "partitioned" : "whole",
                                       (root / "tmp").string()};
    for (const auto& path : paths) {
        arguments.push_back(path.string());
    }
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One file of the job: the bytes it starts with at its source, and where its result goes.
struct JobFile {
    std::string plain;
    fs::path source;
    std::string sourceBytes;
    fs::path destination;
    std::uint64_t resultSize = 0; // an encryption's complete result, as a job without a crash makes it
    EncryptedFileHeader resultHeader;
};

class CrashRun {
  public:
    explicit CrashRun(const Scenario& scenario) : s(scenario) {
        const std::vector<std::pair<std::string, std::size_t>> files =
            s.partitioned
                ? std::vector<std::pair<std::string, std::size_t>>{{"big.bin", 300 * 1024}}
                : std::vector<std::pair<std::string, std::size_t>>{{"a.txt", 200 * 1024}, {"b.txt", 3000}};
        fs::create_directories(data());
        fs::create_directories(root / "tmp");
        unsigned seed = 1;
        for (const auto& [name, size] : files) {
            JobFile file;
            file.plain = randomBytes(size, seed++);
            writeTextFile(data() / name, file.plain);
            const fs::path encrypted = data() / (s.inPlace ? name : name + ".aes");
            file.source = s.encrypting ? data() / name : encrypted;
            file.destination = s.encrypting ? encrypted : data() / name;
            jobFiles.push_back(std::move(file));
        }
        if (!s.encrypting) {
            std::vector<fs::path> plain;
            for (const auto& file : jobFiles) {
                plain.push_back(file.destination);
            }
            EXPECT_EQ(runAtStep(0, "encrypt", s, root.path(), plain), 0);
        }
        for (auto& file : jobFiles) {
            file.sourceBytes = readTextFile(file.source);
            sources.push_back(file.source);
        }
        fs::copy(data(), root / "pristine", fs::copy_options::recursive);
        settings.resolve();
        key = KeyDerivation(L"pw", settings.keyLengthBytes, false);
    }

    // The job without a crash: what its complete results look like.
    void runToTheEnd() {
        restore();
        ASSERT_EQ(runAtStep(0, mode(), s, root.path(), sources), 0);
        for (auto& file : jobFiles) {
            if (s.encrypting) {
                file.resultSize = fs::file_size(file.destination);
                ASSERT_EQ(probeHeader(file.destination, 0, settings.cipherId, settings.modeId, key,
                                      file.resultHeader),
                          kVersionCurrent);
            } else {
                ASSERT_TRUE(readTextFile(file.destination) == file.plain);
            }
        }
    }

    // Ends the job at step k; false when the job ended before it had a k-th step.
    bool crashAt(long k) {
        restore();
        const int status = runAtStep(k, mode(), s, root.path(), sources);
        EXPECT_TRUE(status == kCrashed || status == 0) << "step " << k << ": status " << status;
        return status == kCrashed;
    }

    void checkNothingIsLost(long k) {
        std::set<fs::path> accounted;
        for (const auto& file : jobFiles) {
            const bool sourceWhole = isRegular(file.source) && readTextFile(file.source) == file.sourceBytes;
            const bool resultWhole = isRegular(file.destination) && completeResult(file);
            EXPECT_TRUE(sourceWhole || resultWhole) << "step " << k << ": " << file.source << " is lost";
            accounted.insert(file.source); // the source at its own path, in whatever state
            if (resultWhole) {
                accounted.insert(file.destination);
            }
        }
        for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file() || path.parent_path() == root / "pristine" ||
                accounted.count(path) != 0) {
                continue;
            }
            if (setAsideSource(path)) {
                continue;
            }
            const std::string bytes = readTextFile(path);
            EXPECT_FALSE(holdsPlaintext(bytes) && !placingWindow(path, bytes))
                << "step " << k << ": " << path << " holds plaintext";
        }
    }

  private:
    std::string mode() const { return s.encrypting ? "encrypt" : "decrypt"; }
    fs::path data() const { return root / "data"; }

    void restore() {
        fs::remove_all(data());
        fs::remove_all(root / "tmp");
        fs::copy(root / "pristine", data(), fs::copy_options::recursive);
        fs::create_directories(root / "tmp");
    }

    static bool isRegular(const fs::path& path) {
        std::error_code ignored;
        return fs::is_regular_file(fs::symlink_status(path, ignored));
    }

    bool completeResult(const JobFile& file) const {
        if (!s.encrypting) {
            return readTextFile(file.destination) == file.plain;
        }
        EncryptedFileHeader header;
        return fs::file_size(file.destination) == file.resultSize &&
               probeHeader(file.destination, 0, settings.cipherId, settings.modeId, key, header) ==
                   kVersionCurrent &&
               header.originalSize() == file.resultHeader.originalSize() &&
               header.blockCount() == file.resultHeader.blockCount() &&
               header.digest() == file.resultHeader.digest();
    }

    // A source under the other name a result over its own path gives it: the source itself, which the
    // job disposes of once its result is on disk.
    bool setAsideSource(const fs::path& path) const {
        for (const auto& file : jobFiles) {
            if (s.inPlace && path == file.source.string() + ".original") {
                return true;
            }
        }
        return false;
    }

    // Plaintext starts a file that holds a piece of it: at the start of the content, or of a block.
    bool holdsPlaintext(const std::string& bytes) const {
        for (const auto& file : jobFiles) {
            for (std::size_t offset = 0; offset + kPrefix <= file.plain.size(); offset += kBlock) {
                if (bytes.size() >= kPrefix && bytes.compare(0, kPrefix, file.plain, offset, kPrefix) == 0) {
                    return true;
                }
            }
        }
        return false;
    }

    // The one instant the design leaves: a decrypted result over its own encrypted source (in place) is
    // linked under a generated name beside it, then renamed over the path at once, since a link cannot
    // replace a name. Ended between the two, the complete result stays under that name in the same folder.
    bool placingWindow(const fs::path& path, const std::string& bytes) const {
        if (s.encrypting || !s.inPlace || path.parent_path() != data() ||
            path.filename().string().size() != 36) {
            return false;
        }
        for (const auto& file : jobFiles) {
            if (bytes == file.plain && readTextFile(file.source) == file.sourceBytes) {
                return true;
            }
        }
        return false;
    }

    const Scenario s;
    TestFolder root{fastFolder()};
    std::vector<JobFile> jobFiles;
    std::vector<fs::path> sources;
    Parameters settings;
    CryptoPP::SecByteBlock key;
};

void crashAtEveryStep(const Scenario& scenario) {
    SCOPED_TRACE(scenario.name());
    CrashRun run(scenario);
    run.runToTheEnd();
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    long k = 1;
    for (; run.crashAt(k); ++k) {
        run.checkNothingIsLost(k);
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    EXPECT_GT(k, 10) << "the job took fewer steps than it has";
}

} // namespace

TEST(CrashSafetyTest, SmallFilesSurviveAnEndAtEveryStep) {
    for (bool encrypting : {true, false}) {
        for (bool inPlace : {false, true}) {
            crashAtEveryStep({encrypting, inPlace, false});
        }
    }
}

TEST(CrashSafetyTest, APartitionedFileSurvivesAnEndAtEveryStep) {
    for (bool encrypting : {true, false}) {
        for (bool inPlace : {false, true}) {
            crashAtEveryStep({encrypting, inPlace, true});
        }
    }
}
