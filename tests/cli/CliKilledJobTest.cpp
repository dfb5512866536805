// A job killed at any moment (kill -9: no clean-up at all) leaves no decrypted content behind: no file but
// the source at its own path and a complete result at its destination holds any of the plaintext.
#include "CliRunner.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using namespace quillmarsh::clitest;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// Whether the bytes hold a piece of the plaintext, as a temporary written from the start of the content or
// of any MiB of it would.
bool holdsPlaintext(const std::string& bytes, const std::string& plain) {
    constexpr std::size_t kPrefix = 64;
    if (bytes.size() < kPrefix) {
        return false;
    }
    for (std::size_t offset = 0; offset + kPrefix <= plain.size(); offset += kMiB) {
        if (bytes.compare(0, kPrefix, plain, offset, kPrefix) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(CliKilledJobTest, ADecryptionKilledAtAnyMomentLeavesNoPlaintextBehind) {
    Sandbox box;
    writeMixedFile(box.data() / "big.bin", 40 * kMiB, 11);
    const std::string plain = readText(box.data() / "big.bin");
    ASSERT_EQ(box.run({"-q", "-m", "encrypt", (box.data() / "big.bin").string()}).status, 0);
    const std::string encrypted = readText(box.data() / "big.bin.aes");
    for (int delay : {50, 150, 300, 500, 800}) {
        SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
        const int pid = box.start({"-m", "decrypt", "--set", "aes.turnOnWipingforTempFiles=1",
                                   (box.data() / "big.bin.aes").string()});
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(pid, SIGKILL);
        Sandbox::wait(pid);
        for (const fs::path& folder : {box.data(), box.temporaries()}) {
            for (const auto& name : listFiles(folder)) {
                const fs::path path = folder / name;
                const std::string bytes = readText(path);
                if (path == box.data() / "big.bin.aes") {
                    // Once the result is complete the source is disposed of: a kill during its wipe leaves
                    // it part overwritten, which loses nothing. Before that it must be whole.
                    const bool resultComplete =
                        fs::exists(box.data() / "big.bin") && readText(box.data() / "big.bin") == plain;
                    EXPECT_TRUE(bytes == encrypted || resultComplete)
                        << "the source is not whole and there is no complete result";
                } else if (path == box.data() / "big.bin") {
                    EXPECT_TRUE(bytes == plain) << "the result is not complete";
                } else {
                    EXPECT_FALSE(holdsPlaintext(bytes, plain)) << path << " holds plaintext";
                }
            }
        }
        // Back to the start for the next kill.
        fs::remove_all(box.data());
        fs::remove_all(box.temporaries());
        fs::create_directories(box.temporaries());
        writeText(box.data() / "big.bin.aes", encrypted);
    }
}
