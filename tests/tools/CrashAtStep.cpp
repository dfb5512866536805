// Runs one job and ends the process on the spot (_exit, no clean-up, as a kill or a power cut would) at
// its k-th file-system step, for the crash test of tests/unit/CrashSafetyTest.cpp. A job of its own
// process, since a job's worker threads cannot be forked.
//
// Usage: quillmarsh_crash_at_step STEP encrypt|decrypt inplace|beside whole|partitioned TEMPORARIES PATH...
// The password is "pw"; wiping is on with one pass; a partitioned job cuts files above 256 KiB into
// blocks of 128 KiB.
// Exit status: 86 when it ended itself at STEP; else 0 when the job ended without an error, 1 with one.
// It prints the number of steps the job took.
#include "job/JobRunner.h"
#include "platform/FaultInjection.h"
#include "unit/support/RecordingFrontEnd.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace quillmarsh;

namespace {

constexpr std::uint64_t kPartitionThreshold = 256 * 1024;
constexpr std::uint64_t kPartitionBlock = 128 * 1024;

} // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s STEP MODE PLACE PARTITION TEMPORARIES PATH...\n", argv[0]);
        return 2;
    }
    const long step = std::atol(argv[1]);
    const std::string mode = argv[2];
    const bool inPlace = std::string(argv[3]) == "inplace";
    const bool partitioned = std::string(argv[4]) == "partitioned";

    Parameters settings;
    settings.mainModality = mode == "encrypt" ? kModeEncryption : kModeDecryption;
    settings.turnOnFileLogging = false;
    settings.automaticOpenLogOnError = false;
    settings.tempPath = std::string(argv[5]) + "/";
    settings.turnOnWipingforTempFiles = true;
    settings.wipingPassCounter = 1;
    settings.filenameExtension = !inPlace;
    settings.filenameMangling = false;
    settings.useMultithreading = true;
    settings.useCHUNKing = partitioned;
    settings.password = settings.passwordRetyped = L"pw";
    settings.resolve();
    // Small blocks keep a partitioned job small: no setting goes below 20 MiB blocks.
    settings.partitionThresholdBytes = kPartitionThreshold;
    settings.partitionBlockBytes = kPartitionBlock;

    std::atomic<long> steps{0};
    setFileStepHook([&](FileStep, const std::filesystem::path&) {
        if (++steps == step) {
            ::_exit(86);
        }
    });
    std::vector<std::filesystem::path> paths(argv + 6, argv + argc);
    test::RecordingFrontEnd frontEnd;
    const JobSummary summary = JobRunner(settings, frontEnd, frontEnd).run(paths);
    std::printf("%ld\n", steps.load());
    return summary.errors == 0 && !summary.userBreak ? 0 : 1;
}
