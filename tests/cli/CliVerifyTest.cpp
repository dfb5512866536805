// Verify mode through the program as a user runs it: every encrypted file is checked end to end, one line
// per file on standard output, and nothing on the disk changes: not a byte, not a time, not an inode.
#include "CliRunner.h"
#include "common/SingleFile.h"
#include "crypto/BlockFinder.h"
#include "crypto/KeyDerivation.h"
#include "platform/TextConversion.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace quillmarsh;
using namespace quillmarsh::clitest;
namespace fs = std::filesystem;

namespace {

const fs::path kGoldenFolder = fs::path(QUILLMARSH_TEST_DATA_DIR) / "golden";
const std::string kPassword = "golden-vectors-1"; // the golden files' password (vectors.txt)

// Golden files that the same settings (aes, 256 bits, cbc) verify: plain, compressed, empty, partitioned
// into two blocks, and a lighter-edition file.
const std::vector<std::string> kGoodFiles = {"mode-cbc.aes",  "compressed-gzip.aes",  "compressed-zstd.aes",
                                             "empty-cbc.aes", "partitioned-pair.aes", "lite-cbc.lit"};

std::vector<std::string> verifyArguments(const std::vector<std::string>& paths) {
    std::vector<std::string> arguments{"-q",
                                       "-m",
                                       "verify",
                                       "--set",
                                       "aes.encryptionAlgorithm=aes",
                                       "--set",
                                       "aes.keyLengthEncryption=256",
                                       "--set",
                                       "aes.operationMode=cbc"};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    return arguments;
}

// Everything about a tree that a write, a rename, a new or removed entry or a change of times would show:
// each entry (the folder itself too) with its inode, type and permissions, size, modification and
// status-change times to the nanosecond, and a file's bytes.
std::vector<std::string> exactState(const fs::path& folder) {
    std::vector<std::string> state;
    auto record = [&](const fs::path& path) {
        struct stat s {};
        if (::lstat(path.c_str(), &s) != 0) {
            state.push_back(path.string() + " unreadable");
            return;
        }
        std::string line = path.string() + " ino " + std::to_string(s.st_ino) + " mode " +
                           std::to_string(s.st_mode) + " size " + std::to_string(s.st_size) + " mtime " +
                           std::to_string(s.st_mtim.tv_sec) + "." + std::to_string(s.st_mtim.tv_nsec) +
                           " ctime " + std::to_string(s.st_ctim.tv_sec) + "." +
                           std::to_string(s.st_ctim.tv_nsec);
        if (S_ISREG(s.st_mode)) {
            line += " bytes " + readText(path);
        }
        state.push_back(line);
    };
    record(folder);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        record(entry.path());
    }
    std::sort(state.begin(), state.end());
    return state;
}

struct DiskState {
    std::vector<std::string> data, temporaries, systemTemporaries;
    bool operator==(const DiskState&) const = default;
    friend void PrintTo(const DiskState& s, std::ostream* os) {
        for (const auto* part : {&s.data, &s.temporaries, &s.systemTemporaries}) {
            for (const std::string& line : *part) {
                *os << "\n  " << line.substr(0, line.find(" bytes "));
            }
        }
    }
};

DiskState diskState(const Sandbox& box) {
    std::vector<std::string> systemTemporaries = exactState(box.systemTemporaries());
#if defined(__SANITIZE_THREAD__)
    // The ThreadSanitizer runtime makes and removes a file of its own in TMPDIR as the program starts,
    // which changes that folder's times; what the folder holds is still compared.
    const std::string folderLine = box.systemTemporaries().string() + " ino ";
    std::erase_if(systemTemporaries, [&](const std::string& line) { return line.rfind(folderLine, 0) == 0; });
#endif
    return {exactState(box.data()), exactState(box.temporaries()), std::move(systemTemporaries)};
}

void copyGolden(const std::string& name, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(kGoldenFolder / name, to);
}

void flipByte(const fs::path& path, std::uintmax_t offset) {
    std::string bytes = readText(path);
    bytes.at(offset) = static_cast<char>(bytes.at(offset) ^ 0x5A);
    writeText(path, bytes);
}

// Where the first block of a partitioned file ends: cutting it there leaves a file of whole blocks.
std::uintmax_t endOfFirstBlock(const fs::path& path) {
    SingleFile file(path);
    CipherCatalogue catalogue;
    auto blocks = findBlocks(file, catalogue.ciphers.lookup("aes"), catalogue.modes.lookup("cbc"),
                             KeyDerivation(widen(kPassword), 32, false));
    return blocks.at(0).length;
}

bool hasLine(const std::string& text, const std::string& start) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(start, 0) == 0) {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    return false;
}

} // namespace

// Good files of every kind, found in a folder given by a relative path: each gets its OK line, the report
// goes to standard error, the log names every file, and the data, the temporary folder and the system's
// temporary folder are exactly as they were.
TEST(CliVerifyTest, GoodFilesVerifyAndNothingOnTheDiskChanges) {
    Sandbox box;
    for (const std::string& name : kGoodFiles) {
        copyGolden(name, box.data() / "backup" / name);
    }
    const DiskState before = diskState(box);

    RunOptions inData;
    inData.folder = box.data();
    CliResult result = box.run(verifyArguments({"backup"}), kPassword, inData);

    EXPECT_EQ(result.status, 0) << result.out << result.err << readText(box.logFile());
    std::size_t lines = 0;
    for (const std::string& name : kGoodFiles) {
        EXPECT_TRUE(hasLine(result.out, "OK  " + (box.data() / "backup" / name).string())) << result.out;
        ++lines;
    }
    EXPECT_EQ(static_cast<std::size_t>(std::count(result.out.begin(), result.out.end(), '\n')), lines)
        << result.out;
    EXPECT_NE(result.err.find("OPERATION COMPLETED!"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Processed 6 file(s)"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("OPERATION COMPLETED!"), std::string::npos);
    const std::string log = readText(box.logFile());
    for (const std::string& name : kGoodFiles) {
        EXPECT_NE(log.find(name), std::string::npos) << name << "\n" << log;
    }
    EXPECT_NE(log.find("# Verify mode"), std::string::npos) << log;
    EXPECT_EQ(diskState(box), before);
}

// Files that do not verify, each beside a good one: the run ends with status 1, the bad file has a FAILED
// line with a reason, the good one its OK line, and again nothing on the disk changes.
TEST(CliVerifyTest, DamagedTruncatedAndWrongPasswordFilesFail) {
    struct Case {
        std::string what;
        std::string golden;
        std::function<void(const fs::path&)> spoil;
        std::string password = kPassword;
    };
    const std::vector<Case> cases = {
        {"a damaged body", "mode-cbc.aes", [](const fs::path& p) { flipByte(p, 3000); }},
        {"a damaged compressed body", "compressed-zstd.aes", [](const fs::path& p) { flipByte(p, 2600); }},
        {"a truncated file", "mode-cbc.aes", [](const fs::path& p) { fs::resize_file(p, 3200); }},
        {"a wrong password", "mode-cbc.aes", [](const fs::path&) {}, "not-the-password"},
        {"a damaged last block", "partitioned-pair.aes",
         [](const fs::path& p) { flipByte(p, fs::file_size(p) - 40); }},
        {"a partitioned file cut inside a block", "partitioned-pair.aes",
         [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) - 100); }},
        {"a partitioned file missing its last block", "partitioned-pair.aes",
         [](const fs::path& p) { fs::resize_file(p, endOfFirstBlock(p)); }},
        {"a damaged lighter-edition file", "lite-cbc.lit", [](const fs::path& p) { flipByte(p, 1500); }},
        {"a truncated lighter-edition file", "lite-cbc.lit",
         [](const fs::path& p) { fs::resize_file(p, 1600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        const fs::path bad = box.data() / ("bad-" + c.golden);
        const fs::path good = box.data() / "good.aes";
        copyGolden(c.golden, bad);
        copyGolden("compressed-gzip.aes", good);
        c.spoil(bad);
        const DiskState before = diskState(box);

        CliResult result = box.run(verifyArguments({box.data().string()}), c.password);

        EXPECT_EQ(result.status, 1) << result.out << result.err;
        EXPECT_TRUE(hasLine(result.out, "FAILED  " + bad.string() + ": ")) << result.out;
        const bool goodVerifies = c.password == kPassword;
        EXPECT_TRUE(hasLine(result.out, (goodVerifies ? "OK  " : "FAILED  ") + good.string())) << result.out;
        EXPECT_NE(result.err.find("With " + std::string(goodVerifies ? "1" : "2") + " error(s)"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(diskState(box), before);
    }
}

// Verification asks nothing of a window's mode: the settings' digest mode does not keep it from asking
// for the password and checking, and a refusal (no password) touches nothing and exits 2.
TEST(CliVerifyTest, RunsWhateverTheSettingsModeAndRefusesAnEmptyPassword) {
    Sandbox box;
    copyGolden("mode-cbc.aes", box.data() / "a.aes");
    CliResult digestSettings =
        box.run({"--set", "aes.mainModality=4", "-q", "-m", "verify", box.data().string()}, kPassword);
    EXPECT_EQ(digestSettings.status, 0) << digestSettings.out << digestSettings.err;
    EXPECT_EQ(digestSettings.out, "OK  " + (box.data() / "a.aes").string() + "\n");

    const DiskState before = diskState(box);
    CliResult refused = box.run({"-q", "-m", "verify", box.data().string()}, "");
    EXPECT_EQ(refused.status, 2) << refused.out << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(diskState(box), before);
}
