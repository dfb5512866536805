// Jobs under faults: every file-system step that can fail is made to fail through the engine's test
// seam, and a job must still never lose a file, never leave a temporary behind, and say what happened.
#include "StageTestHelpers.h"
#include "crypto/CompressionCodecs.h"
#include "crypto/KeyDerivation.h"
#include "job/JobRunner.h"
#include "log/ActivityLog.h"
#include "platform/FaultInjection.h"
#include "unit/support/LiteFileEncoder.h"
#include "unit/support/RecordingFrontEnd.h"

#include <atomic>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <set>

using namespace quillmarsh;
using namespace quillmarsh::test;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

namespace {

// Sets a fault hook for one test and removes it at the end.
class ScopedFaults {
  public:
    explicit ScopedFaults(FileStepHook hook) { setFileStepHook(std::move(hook)); }
    ~ScopedFaults() { setFileStepHook({}); }
    ScopedFaults(const ScopedFaults&) = delete;
    ScopedFaults& operator=(const ScopedFaults&) = delete;
};

[[noreturn]] void failWith(std::errc error, const fs::path& path) {
    throw fs::filesystem_error("injected fault", path, std::make_error_code(error));
}

// A job's files in data/, its temporaries in tmp/.
struct JobFolder {
    TestFolder root;
    fs::path data() const { return root / "data"; }
    fs::path temporaries() const { return root / "tmp"; }
    JobFolder() {
        fs::create_directory(data());
        fs::create_directory(temporaries());
    }
    std::vector<std::string> names(const fs::path& folder) const {
        std::vector<std::string> result;
        for (const auto& entry : fs::directory_iterator(folder)) {
            result.push_back(entry.path().filename().string());
        }
        std::sort(result.begin(), result.end());
        return result;
    }
};

// The gzip stream of the text, as the lighter edition stores a compressed payload.
Bytes gzipped(const std::string& text) {
    struct Collect : ByteSink {
        Bytes bytes;
        void write(const char* data, std::size_t n) override { bytes.insert(bytes.end(), data, data + n); }
    } out;
    auto codec = makeCompressor(kCompressionGzip, 6, text.size());
    codec->update(text.data(), text.size(), out);
    codec->finish(out);
    return out.bytes;
}

Parameters jobSettings(const JobFolder& folder, int mode) {
    Parameters settings;
    settings.mainModality = mode;
    settings.turnOnFileLogging = false;
    settings.automaticOpenLogOnError = false;
    settings.tempPath = folder.temporaries().string() + "/";
    settings.turnOnWipingforTempFiles = true;
    settings.wipingPassCounter = 1;
    settings.password = settings.passwordRetyped = L"pw";
    settings.resolve();
    return settings;
}

// Settings under which a result takes its source's own path: no extension, no random names.
Parameters inPlaceSettings(const JobFolder& folder, int mode) {
    Parameters settings = jobSettings(folder, mode);
    settings.filenameExtension = false;
    settings.filenameMangling = false;
    return settings;
}

// Logging on at the given level, into log.txt of the folder.
void logTo(Parameters& settings, const JobFolder& folder, const std::string& level = "full") {
    settings.turnOnFileLogging = true;
    settings.logVerboseLevelParam = level;
    settings.logFilename = (folder.root / "log.txt").string();
    settings.resolve();
}

JobSummary runJob(const Parameters& settings, const std::vector<fs::path>& paths,
                  RecordingFrontEnd& frontEnd) {
    return JobRunner(settings, frontEnd, frontEnd).run(paths);
}

JobSummary runJob(const Parameters& settings, const std::vector<fs::path>& paths) {
    RecordingFrontEnd frontEnd;
    return runJob(settings, paths, frontEnd);
}

std::string logOf(const fs::path& log) {
    return readTextFile(log);
}

} // namespace

TEST(JobSafetyTest, AResultThatCannotBePlacedOverItsSourcePutsTheSourceBack) {
    JobFolder folder;
    const std::string content = sampleBytes(70000);
    writeTextFile(folder.data() / "report", content);
    Parameters settings = inPlaceSettings(folder, kModeEncryption);
    logTo(settings, folder);
    bool failed = false;
    ScopedFaults faults([&](FileStep step, const fs::path& path) {
        // The move onto the source's own path fails once; the source's way back is left alone.
        if (step == FileStep::Rename && path == folder.data() / "report" && !failed) {
            failed = true;
            failWith(std::errc::no_space_on_device, path);
        }
    });
    LogSinkPtr sink = attachActivityLog(settings.logFilename);
    JobSummary summary = runJob(settings, {folder.data() / "report"});
    detachActivityLog(sink);

    EXPECT_TRUE(failed);
    EXPECT_EQ(summary.errors, 1u);
    EXPECT_EQ(readTextFile(folder.data() / "report"), content);
    EXPECT_THAT(folder.names(folder.data()), ::testing::ElementsAre("report")); // nothing set aside
    EXPECT_TRUE(folder.names(folder.temporaries()).empty());
    const std::string log = logOf(settings.logFilename);
    EXPECT_THAT(log, HasSubstr("Unable to move"));
    EXPECT_THAT(log, Not(HasSubstr("kept as")));
}

TEST(JobSafetyTest, AFlushFailingAfterPlacingKeepsEverySource) {
    JobFolder folder;
    const std::string inPlace = sampleBytes(5000, 1);
    const std::string beside = sampleBytes(6000, 2);
    writeTextFile(folder.data() / "report", inPlace);
    writeTextFile(folder.data() / "notes.txt", beside);
    Parameters settings = inPlaceSettings(folder, kModeEncryption);
    logTo(settings, folder, "minimal");
    std::atomic<int> flushes{0};
    ScopedFaults faults([&](FileStep step, const fs::path& path) {
        if (step == FileStep::Flush && ++flushes == 2) {
            failWith(std::errc::io_error, path);
        }
    });
    LogSinkPtr sink = attachActivityLog(settings.logFilename);
    JobSummary summary = runJob(settings, {folder.data() / "report"});
    EXPECT_EQ(summary.errors, 1u);
    // The source was set aside; with its result not known to be on disk it takes its place back.
    EXPECT_EQ(readTextFile(folder.data() / "report"), inPlace);
    EXPECT_THAT(folder.names(folder.data()), ::testing::ElementsAre("notes.txt", "report"));

    EXPECT_THAT(logOf(settings.logFilename), Not(HasSubstr("kept as")));

    flushes = 0;
    settings.filenameExtension = true;
    summary = runJob(settings, {folder.data() / "notes.txt"});
    detachActivityLog(sink);
    EXPECT_EQ(summary.errors, 1u);
    // The result is in place but maybe not on disk: the source stays, and the result is kept and named.
    EXPECT_EQ(readTextFile(folder.data() / "notes.txt"), beside);
    EXPECT_TRUE(fs::exists(folder.data() / "notes.txt.aes"));
    EXPECT_THAT(logOf(settings.logFilename),
                HasSubstr("the result is kept as " + (folder.data() / "notes.txt.aes").string()));
    EXPECT_TRUE(folder.names(folder.temporaries()).empty());
}

TEST(JobSafetyTest, ATemporaryThatCannotBeRemovedFailsItsFileAndTheJobGoesOnToItsReport) {
    // Encryption and decryption of the current format write a single temporary per file, which becomes
    // the result; a compressed lighter-edition file still goes through an intermediate temporary (the
    // decrypted payload, removed once decompressed).
    JobFolder folder;
    Parameters settings = jobSettings(folder, kModeDecryption);
    settings.compatibilityMode = true;
    settings.useMultithreading = false;
    const CryptoPP::SecByteBlock liteKey = KeyDerivation(settings.password, settings.keyLengthBytes, true);
    const std::string text = sampleBytes(9000, 3);
    LiteFileContent packed;
    packed.payload = gzipped(text);
    packed.name = "a.txt.gz";
    packed.compressionFlag = 1;
    writeLiteFile(folder.data() / "a.lit", packed, settings.modeId, liteKey);
    LiteFileContent plain;
    plain.payload = Bytes(text.begin(), text.end());
    plain.name = "b.txt";
    writeLiteFile(folder.data() / "b.lit", plain, settings.modeId, liteKey);
    bool refuse = true;
    ScopedFaults faults([&](FileStep step, const fs::path& path) {
        // a.lit's decrypted temporary refuses to go (named, or without a name and reached through its
        // descriptor); everything else works.
        const bool temporary =
            path.parent_path() == folder.temporaries() || path.string().starts_with("/proc/self/fd/");
        if (refuse && step == FileStep::Remove && temporary) {
            refuse = false;
            failWith(std::errc::device_or_resource_busy, path);
        }
    });
    RecordingFrontEnd frontEnd;
    JobSummary summary = runJob(settings, {folder.data() / "a.lit", folder.data() / "b.lit"}, frontEnd);
    EXPECT_FALSE(refuse);
    EXPECT_EQ(summary.errors, 1u);
    EXPECT_EQ(summary.processed, 2u);
    EXPECT_EQ(frontEnd.calls.back(), "report OPERATION COMPLETED!");
    EXPECT_THAT(folder.names(folder.data()), ::testing::ElementsAre("a.lit", "b.txt"));
}

TEST(JobSafetyTest, ALostLogIsSaidInTheReport) {
    JobFolder folder;
    writeTextFile(folder.data() / "a.txt", "abc");
    Parameters settings = jobSettings(folder, kModeEncryption);
    logTo(settings, folder);
    ScopedFaults faults([&](FileStep step, const fs::path& path) {
        if (step == FileStep::Write && path == fs::path(settings.logFilename)) {
            failWith(std::errc::no_space_on_device, path);
        }
    });
    LogSinkPtr sink = attachActivityLog(settings.logFilename);
    RecordingFrontEnd frontEnd;
    JobSummary summary = runJob(settings, {folder.data() / "a.txt"}, frontEnd);
    detachActivityLog(sink);
    EXPECT_TRUE(summary.logLost);
    EXPECT_EQ(summary.errors, 0u);
    EXPECT_THAT(frontEnd.reportText,
                HasSubstr("The activity log could not be written to " + settings.logFilename));
    EXPECT_TRUE(fs::exists(folder.data() / "a.txt.aes")); // the job itself is not lost
}

TEST(JobSafetyTest, ACancelWithWipingLeavesNoTemporaryAndCountsABreakOnly) {
    for (bool partitioning : {false, true}) {
        JobFolder folder;
        const std::string content = sampleBytes(24 * 1024 * 1024, 5);
        writeTextFile(folder.data() / "big.bin", content);
        Parameters settings = jobSettings(folder, kModeEncryption);
        settings.wipingPassCounter = 2;
        settings.useCHUNKing = partitioning;
        settings.cHunkThreasholdInMB = 1;
        settings.cHunkSizeInMB = 1;
        RecordingFrontEnd frontEnd;
        frontEnd.stopAfterReports = 6;
        JobSummary summary = runJob(settings, {folder.data() / "big.bin"}, frontEnd);
        EXPECT_TRUE(summary.userBreak) << partitioning;
        EXPECT_EQ(summary.errors, 0u) << partitioning;
        EXPECT_EQ(summary.breaks, 1u) << partitioning;
        EXPECT_TRUE(folder.names(folder.temporaries()).empty()) << partitioning;
        EXPECT_THAT(folder.names(folder.data()), ::testing::ElementsAre("big.bin")) << partitioning;
        EXPECT_TRUE(readTextFile(folder.data() / "big.bin") == content) << partitioning;
    }
}

TEST(JobSafetyTest, AFileWhoseTurnNeverCameAfterAStopIsABreakNotDone) {
    JobFolder folder;
    const std::string second = sampleBytes(64 * 1024, 2);
    writeTextFile(folder.data() / "a.txt", sampleBytes(64 * 1024, 1));
    writeTextFile(folder.data() / "b.txt", second);
    Parameters settings = jobSettings(folder, kModeEncryption);
    settings.useMultithreading = false; // one file after the other: b is mapped, then skipped
    RecordingFrontEnd frontEnd;
    ScopedFaults faults([&](FileStep step, const fs::path&) {
        if (step == FileStep::Write) {
            frontEnd.stop = true; // while the first file is being encrypted
        }
    });
    JobSummary summary = runJob(settings, {folder.data() / "a.txt", folder.data() / "b.txt"}, frontEnd);
    EXPECT_TRUE(summary.userBreak);
    ASSERT_EQ(summary.outcomes.size(), 2u);
    EXPECT_EQ(summary.outcomes[1].kind, FileOutcome::Kind::UserBreak);
    EXPECT_EQ(summary.errors, 0u);
    EXPECT_GE(summary.breaks, 1u);
    EXPECT_TRUE(readTextFile(folder.data() / "b.txt") == second);
    EXPECT_FALSE(fs::exists(folder.data() / "b.txt.aes"));
    EXPECT_TRUE(folder.names(folder.temporaries()).empty());
}

TEST(JobSafetyTest, AFileTransformedBeforeAStopIsABreakNotDoneWhenItsResultIsNeverPlaced) {
    JobFolder folder;
    const std::string first = sampleBytes(64 * 1024, 3);
    writeTextFile(folder.data() / "a.txt", first);
    writeTextFile(folder.data() / "b.txt", sampleBytes(64 * 1024, 4));
    Parameters settings = jobSettings(folder, kModeEncryption);
    settings.useMultithreading = false; // a is encrypted whole before b starts
    RecordingFrontEnd frontEnd;
    std::mutex mutex;
    std::set<fs::path> written;
    ScopedFaults faults([&](FileStep step, const fs::path& path) {
        std::lock_guard<std::mutex> lock(mutex);
        if (step == FileStep::Write && written.insert(path).second && written.size() == 2) {
            frontEnd.stop = true; // b's result is being written: a's is finished, not yet placed
        }
    });
    JobSummary summary = runJob(settings, {folder.data() / "a.txt", folder.data() / "b.txt"}, frontEnd);
    EXPECT_TRUE(summary.userBreak);
    ASSERT_EQ(summary.outcomes.size(), 2u);
    for (const FileOutcome& outcome : summary.outcomes) {
        EXPECT_EQ(outcome.kind, FileOutcome::Kind::UserBreak) << outcome.path;
    }
    EXPECT_TRUE(readTextFile(folder.data() / "a.txt") == first);
    EXPECT_THAT(folder.names(folder.data()), ::testing::ElementsAre("a.txt", "b.txt"));
    EXPECT_TRUE(folder.names(folder.temporaries()).empty());
}

TEST(JobSafetyTest, ASourceThatChangesDuringItsJobIsKeptAndItsResultRemovedBeforeItIsPlaced) {
    // The file grows while it is read: its result is never placed, and the source stays as it is now.
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "beside");
        JobFolder folder;
        const fs::path source = folder.data() / "growing.log";
        const std::string content = sampleBytes(10 * 1024 * 1024, 6);
        writeTextFile(source, content);
        Parameters settings =
            inPlace ? inPlaceSettings(folder, kModeEncryption) : jobSettings(folder, kModeEncryption);
        logTo(settings, folder, "minimal");
        RecordingFrontEnd frontEnd;
        std::atomic<bool> appended{false};
        frontEnd.onReport = [&] {
            if (!appended.exchange(true)) {
                std::ofstream(source, std::ios::binary | std::ios::app) << "one more line\n";
            }
        };
        LogSinkPtr sink = attachActivityLog(settings.logFilename);
        JobSummary summary = runJob(settings, {source}, frontEnd);
        detachActivityLog(sink);
        EXPECT_EQ(summary.errors, 1u);
        EXPECT_TRUE(readTextFile(source) == content + "one more line\n");
        EXPECT_THAT(folder.names(folder.data()), ::testing::ElementsAre("growing.log"));
        EXPECT_TRUE(folder.names(folder.temporaries()).empty());
        EXPECT_THAT(logOf(settings.logFilename),
                    HasSubstr("File changed while it was processed (Code: 518)"));
    }
}

TEST(JobSafetyTest, ASourceThatChangesAfterItsResultIsPlacedKeepsBothAndNamesThem) {
    // The source is written after its result was placed, just before it would go: the result is the
    // only copy of what the job read, the source the only copy of what was written since, so both stay.
    // A result over its own path has then given the source its other name.
    for (bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "beside");
        JobFolder folder;
        const fs::path source = folder.data() / "growing.log";
        const fs::path sourceNow = inPlace ? folder.data() / "growing.log.original" : source;
        const fs::path result = inPlace ? source : folder.data() / "growing.log.aes";
        const std::string content = sampleBytes(3 * 1024 * 1024, 6);
        writeTextFile(source, content);
        Parameters settings =
            inPlace ? inPlaceSettings(folder, kModeEncryption) : jobSettings(folder, kModeEncryption);
        logTo(settings, folder, "minimal");
        std::atomic<int> flushes{0};
        ScopedFaults faults([&](FileStep step, const fs::path&) {
            if (step == FileStep::Flush && ++flushes == 2) { // the results are in place now
                std::ofstream(sourceNow, std::ios::binary | std::ios::app) << "one more line\n";
            }
        });
        LogSinkPtr sink = attachActivityLog(settings.logFilename);
        JobSummary summary = runJob(settings, {source});
        detachActivityLog(sink);
        EXPECT_EQ(summary.errors, 1u);
        EXPECT_TRUE(readTextFile(sourceNow) == content + "one more line\n");
        EXPECT_NE(readTextFile(result).substr(0, 100), content.substr(0, 100)); // encrypted
        EXPECT_EQ(folder.names(folder.data()).size(), 2u);
        EXPECT_TRUE(folder.names(folder.temporaries()).empty());
        EXPECT_THAT(logOf(settings.logFilename),
                    HasSubstr("File changed while it was processed; the result is kept as " +
                              result.string() + " and the source as " + sourceNow.string() + " (Code: 518)"));

        // The result is whole: it decrypts to what the job read.
        fs::rename(sourceNow, folder.root / "changed.log");
        settings = jobSettings(folder, kModeDecryption);
        EXPECT_EQ(runJob(settings, {result}).errors, 0u);
        EXPECT_TRUE(readTextFile(source) == content);
    }
}

TEST(JobSafetyTest, WhereLinksAreImpossibleTheSourceIsRenamedAsideAndPutBackWhenPlacingFails) {
    // A file system without hard links: the source is renamed to its other name instead, and put back
    // when its result cannot take its path.
    for (bool placingFails : {true, false}) {
        SCOPED_TRACE(placingFails ? "placing fails" : "placing works");
        JobFolder folder;
        const std::string content = sampleBytes(70000, 8);
        writeTextFile(folder.data() / "report", content);
        Parameters settings = inPlaceSettings(folder, kModeEncryption);
        bool failed = false;
        ScopedFaults faults([&](FileStep step, const fs::path& path) {
            if (step == FileStep::Link) {
                failWith(std::errc::operation_not_permitted, path);
            }
            if (placingFails && step == FileStep::Rename && path == folder.data() / "report" && !failed) {
                failed = true;
                failWith(std::errc::no_space_on_device, path);
            }
        });
        JobSummary summary = runJob(settings, {folder.data() / "report"});
        EXPECT_EQ(summary.errors, placingFails ? 1u : 0u);
        EXPECT_THAT(folder.names(folder.data()), ::testing::ElementsAre("report"));
        EXPECT_EQ(readTextFile(folder.data() / "report") == content, placingFails);
        EXPECT_TRUE(folder.names(folder.temporaries()).empty());
    }
}

TEST(JobSafetyTest, AResultNeverReplacesAnotherFileThatTookItsSourcesPath) {
    // Someone saves a new version over the source just as the job gives the source its other name: the
    // name goes to the new version, which is not the file the job read. The job takes that name back,
    // leaves the new version where it is, and places nothing.
    JobFolder folder;
    writeTextFile(folder.data() / "report", sampleBytes(70000, 9));
    Parameters settings = inPlaceSettings(folder, kModeEncryption);
    logTo(settings, folder, "minimal");
    ScopedFaults faults([&](FileStep step, const fs::path& path) {
        if (step == FileStep::Link && path.filename() == "report.original") {
            writeTextFile(folder.root / "newer", "a newer version");
            fs::rename(folder.root / "newer", folder.data() / "report");
        }
    });
    LogSinkPtr sink = attachActivityLog(settings.logFilename);
    JobSummary summary = runJob(settings, {folder.data() / "report"});
    detachActivityLog(sink);
    EXPECT_EQ(summary.errors, 1u);
    EXPECT_EQ(readTextFile(folder.data() / "report"), "a newer version");
    EXPECT_THAT(folder.names(folder.data()), ::testing::ElementsAre("report"));
    EXPECT_THAT(logOf(settings.logFilename), HasSubstr("File changed while it was processed (Code: 518)"));
    EXPECT_TRUE(folder.names(folder.temporaries()).empty());
}
