#include "job/JobRunner.h"

#include "common/Catalogue.h"
#include "common/ErrorText.h"
#include "common/FileFailure.h"
#include "common/JobKeys.h"
#include "common/UserBreak.h"
#include "crypto/KeyDerivation.h"
#include "crypto/modern/ModernKeyring.h"
#include "job/BlockPartitioning.h"
#include "job/BlockTransforms.h"
#include "job/DestinationConflicts.h"
#include "job/Disposal.h"
#include "job/DroppedPaths.h"
#include "job/FileOperations.h"
#include "job/Finder.h"
#include "job/Reduce.h"
#include "job/SameContent.h"
#include "job/SourceCheck.h"
#include "log/ActivityLog.h"
#include "log/JobLog.h"
#include "platform/FileLock.h"
#include "platform/PathCheck.h"
#include "platform/TaskHandOver.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

namespace quillmarsh {

namespace {

const char* progressCaptionFor(int mode, bool verifying) {
    if (verifying) {
        return "Applying Verification (";
    }
    switch (mode) {
    case kModeEncryption:
        return "Applying Encryption (";
    case kModeDecryption:
        return "Applying Decryption (";
    case kModeAutomatic:
        return "Applying Automatic mode (";
    default:
        return "Applying Digest (";
    }
}

// Runs body on every item, in parallel when asked. With a stop sink, items not yet started are skipped
// once the user asked to stop.
template <class List, class Body>
void forEachItem(List& list, bool parallel, const ProgressSink* stop, Body body) {
    auto visit = [&](auto& item) {
        if (stop == nullptr || !stop->stopRequested()) {
            body(item);
        }
    };
    if (parallel) {
        // By index rather than by iterator, so that the item is reached inside the task's own code.
        const TaskHandOver handOver;
        tbb::parallel_for(std::size_t{0}, list.size(), handOver.task([&](std::size_t i) { visit(list[i]); }));
        handOver.joined();
    } else {
        for (auto& item : list) {
            visit(item);
        }
    }
}

std::size_t utf16Length(const std::wstring& text) {
    return toUtf16(text).size();
}

// Whether placing and releasing the results destroys a file: a source disposed of, a source replaced
// by its result without being kept under its other name, or an existing destination replaced. Only then
// must the results be on disk first; when every source stays, a crash can cost at most a result, which
// the job can make again from its source.
bool destroysAFile(const std::vector<ReduceItem>& items) {
    return std::any_of(items.begin(), items.end(), [](const ReduceItem& item) {
        return item.result &&
               (item.disposeSource || (item.replacesSource && !item.keepOriginal) || item.replacesExisting);
    });
}

// Makes results and folder entries durable on every file system that holds one of the paths.
void flushResultFolders(const std::vector<ReduceItem>& items, bool destinations) {
    if (!destroysAFile(items)) {
        return;
    }
    std::set<std::filesystem::path> folders;
    for (const auto& item : items) {
        if (!item.result) {
            continue;
        }
        if (destinations) {
            folders.insert(item.destination.parent_path());
        } else if (item.result->unnamed) {
            folders.insert(item.result->path); // no folder holds it yet; its file system is flushed
        } else {
            folders.insert(item.result->path.parent_path());
        }
    }
    flushFileSystems(std::vector<std::filesystem::path>(folders.begin(), folders.end()));
}

// Settles every prepared result's destination before anything is placed: no two files of the job put
// their results at one name, nor a result where another file's source is (such a file is refused, and
// both stay as they are); a different file that has the name already is kept, and the result takes
// another name.
void settleResultDestinations(std::vector<ReduceItem>& items, const FileList& files,
                              const Parameters& settings, const JobKeys& keys) {
    std::vector<std::filesystem::path> sources;
    for (const auto& file : files) {
        sources.push_back(file->path);
    }
    std::vector<ReduceItem*> prepared;
    std::vector<DestinationClaim> claims;
    for (auto& item : items) {
        if (item.result) {
            prepared.push_back(&item);
            claims.push_back({item.file->path, item.destination});
        }
    }
    const auto decisions =
        settleDestinations(sources, claims, [&](std::size_t claim, const std::filesystem::path& existing) {
            const ReduceItem& item = *prepared[claim];
            return holdsSameContent(existing, *item.result, !item.decrypting, settings, keys);
        });
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        settleDestination(*prepared[i], decisions[i], settings);
    }
}

// One job, phase by phase. It lives for one run of JobRunner and owns the job's lists and keys.
class Job {
  public:
    Job(const Parameters& jobSettings, ProgressSink& sink, JobDialogue& questions, JobKind kind)
        : settings(jobSettings), progress(sink), dialogue(questions),
          verifying(kind == JobKind::Verification),
          mode(verifying ? static_cast<int>(kModeDecryption) : jobSettings.mainModality),
          digestMode(mode == kModeDigest), parallel(jobSettings.useMultithreading),
          started(std::chrono::steady_clock::now()) {}

    // Every exception ends here, at the job's boundary: whatever escapes a phase is a failure of the job,
    // which still cleans up, counts, reports and logs what it did.
    JobSummary run(const std::vector<std::filesystem::path>& dropped) {
        try {
            dialogue.beginJob();
            const std::vector<std::filesystem::path> paths = absoluteDroppedPaths(dropped);
            if (checkPasswords() && compilePatterns() && checkPathKinds(paths)) {
                work(paths);
            }
        } catch (...) {
            failJob();
        }
        if (!summary.refused) {
            try {
                measureTime();
                closeProgress();
                countAndReport();
            } catch (...) {
                failJob();
            }
        }
        try {
            dialogue.endJob();
        } catch (...) {
            failJob();
        }
        return std::move(summary);
    }

  private:
    void work(const std::vector<std::filesystem::path>& paths) {
        deriveKeysWhileFinding(paths);
        lockSources();
        identifyFiles();
        sizeAndOpenProgress();
        mapFiles();
        transformBlocks();
        rollUpBlocks();
        if (verifying) {
            concludeVerification();
        } else {
            reduceFiles();
            cleanUpBlocks();
        }
    }

    // Call inside a catch block. The first failure is the job's; its block files still go. A break that
    // escaped is a break, not a failure.
    void failJob() {
        if (isUserBreak(std::current_exception())) {
            stopSeen = true;
            return;
        }
        if (!summary.failure.empty()) {
            return;
        }
        const std::string reason = narrow(currentErrorText());
        summary.failure = reason.empty() ? std::string("unknown error") : reason;
        summary.errors += counted ? 1 : 0;
        try {
            writeLogRecord("The job stopped on an unexpected error: " + summary.failure + "\n",
                           LogSeverity::error);
            cleanUpBlocks();
        } catch (...) {
            // the failure is already the job's
        }
    }

    // Ends the job before anything touched the disk, with a box that says why.
    bool refuse(const std::string& caption, const std::string& text) {
        dialogue.showError(caption, text);
        summary.refused = true;
        return false;
    }

    bool checkPasswords() {
        if (!digestMode && (settings.password.empty() || settings.password != settings.passwordRetyped)) {
            return refuse("ERROR MESSAGE",
                          "Passwords are empty or don't match each other.\nPlease re-type them...");
        }
        if (utf16Length(settings.password) > static_cast<std::size_t>(settings.keyLengthBytes)) {
            return refuse("ERROR MESSAGE", "Secret key's overtaking KeyLen size.\nPlease re-type them...");
        }
        return true;
    }

    // The settings' patterns are compiled before anything else, so a bad one refuses the job untouched
    // (the no-compression pattern too: it must never be found wrong in the middle of a job).
    bool compilePatterns() {
        try {
            noCompressionPattern(settings);
            finder = std::make_unique<Finder>(files, settings);
            return true;
        } catch (const PatternError& e) {
            return refuse("ERROR", e.what());
        }
    }

    // A dropped path that is neither a regular file nor a folder (a pipe, a device) refuses the job before
    // anything is touched: reading it could wait for ever or take what is not a file's.
    bool checkPathKinds(const std::vector<std::filesystem::path>& paths) {
        std::string lines;
        for (const auto& path : paths) {
            if (auto reason = unusableKindReason(path.string())) {
                lines += path.string() + ": " + *reason + "\n";
            }
        }
        return lines.empty() || refuse("ERROR MESSAGE", kRefusedPathsIntro + lines);
    }

    // PASSWD
    void deriveKeys() {
        if (digestMode) {
            return;
        }
        keys.fileKey = KeyDerivation(settings.password, settings.keyLengthBytes, false);
        if (settings.compatibilityMode) {
            keys.liteKey = KeyDerivation(settings.password, settings.keyLengthBytes, true);
        }
    }

    // The modern format's keyring, in every mode but digest: files of that format are recognised whatever
    // the settings say. Its master keys are derived as files need them; a job that encrypts in that format
    // starts deriving its own at once, and its files are sealed while that runs.
    void makeModernKeyring() {
        if (digestMode) {
            return;
        }
        std::string password = narrow(settings.password);
        keys.modern = std::make_shared<modern::ModernKeyring>(password);
        std::fill(password.begin(), password.end(), '\0');
    }

    bool writesModernAtOnce() const {
        return mode == kModeEncryption && !verifying && settings.fileFormat == FileFormat::Modern;
    }

    // A derivation that fails here (not enough memory) is tried again by the first file that needs it,
    // which then fails with the reason.
    void deriveModernWritingKey() {
        try {
            keys.modern->writingKey();
        } catch (const std::exception&) {
        }
    }

    // The slow key derivations need no file and the search needs no key: with threads on, they all run at
    // once.
    void deriveKeysWhileFinding(const std::vector<std::filesystem::path>& dropped) {
        makeModernKeyring();
        if (!parallel || digestMode) {
            deriveKeys();
            if (writesModernAtOnce()) {
                deriveModernWritingKey();
            }
            findFiles(dropped);
            return;
        }
        if (writesModernAtOnce()) {
            keys.modern->startWritingKey();
        }
        const TaskHandOver handOver;
        tbb::task_group derivation;
        derivation.run(handOver.task([this] { deriveKeys(); }));
        try {
            findFiles(dropped);
        } catch (...) {
            derivation.wait();
            throw;
        }
        derivation.wait();
        handOver.joined();
    }

    // FINDER: every dropped path is scanned, whatever failed before it. What could not be looked at gets
    // a record of its own, which joins the list for the report and the log; a path longer than the
    // system allows is also told in the log's own words.
    void findFiles(const std::vector<std::filesystem::path>& dropped) {
        dialogue.showBusy();
        for (const auto& path : dropped) {
            try {
                finder->Scan(path);
            } catch (const PatternError& e) {
                writeLogRecord(std::string(e.what()) + "\n", LogSeverity::error);
                patternFailed = true;
                break;
            }
        }
        bool tooLong = false;
        for (const DiscoveryFailure& failure : finder->failures()) {
            unreachable.push_back(discoveryFailureRecord(failure));
            tooLong = tooLong || failure.error == std::errc::filename_too_long;
        }
        if (tooLong) {
            writeLogRecord("Unable to process any file. The maximum path allowed by the Operating System "
                           "has been exceeded!\n",
                           LogSeverity::error);
        }
        finder.reset();
    }

    // One job at a time per file: every source stays locked until it is disposed of or the job ends
    // (shared when the job only reads it). A file that another job holds is left alone with its own
    // Error. A lock that cannot be taken (a file system that does not lock, no descriptor left) is no
    // refusal; one taken on another file than the one found fails that file, untouched.
    void lockSources() {
        const auto kind = (digestMode || verifying) ? FileLock::Kind::Shared : FileLock::Kind::Exclusive;
        std::set<FileIdentity> locked;
        for (auto& file : files) {
            // The same file found under another name: this job holds it already.
            if (locked.count(file->snapshot.identity()) != 0) {
                continue;
            }
            FileLock lock = FileLock::take(file->path, kind);
            switch (lock.outcome()) {
            case FileLock::Outcome::HeldByOther:
                recordFailure(*file, ErrorCode::InUse, L"In use by another job",
                              L"Another job holds a lock on " + pathText(file->path) +
                                  L"; it is left as it is");
                break;
            case FileLock::Outcome::Held:
                // Another file at the name, or none, is told as such; a changed content as a change.
                if (lock.lockedFile()->identity() != file->snapshot.identity() && !confirmAsFound(*file)) {
                    break;
                }
                if (!lock.lockedFile()->sameContentAs(file->snapshot)) {
                    recordFailure(
                        *file, ErrorCode::SourceChanged, L"File changed while it was processed",
                        L"It is not the file found, or its content changed since; it is left as it is");
                    break;
                }
                locked.insert(file->snapshot.identity());
                file->lock = std::move(lock);
                break;
            case FileLock::Outcome::NotPossible:
                break;
            }
        }
    }

    // HEADER
    void identifyFiles() {
        if (digestMode) {
            return;
        }
        forEachItem(files, parallel, nullptr, [&](std::unique_ptr<SingleFile>& file) {
            // A file refused already (another job holds it) is not read: that could cost a key derivation.
            if (file->state == kStateFailed) {
                return;
            }
            if (identifyModern(*file, *keys.modern)) {
                return;
            }
            std::uint8_t version = identify(*file, settings.cipherId, settings.modeId, keys.fileKey);
            if (version == kVersionNotRecognised && settings.compatibilityMode) {
                identify(*file, kCipherAes, settings.modeId, keys.liteKey);
            }
        });
    }

    // SIZING and PROGRESS
    void sizeAndOpenProgress() {
        JobSize size = sizeJob(files, settings, mode, verifying);
        summary.files = size.files;
        summary.bytes = size.bytes;
        progressFactor = size.units == 0 ? 0.0 : kProgressScale / static_cast<double>(size.units);
        std::ostringstream title;
        title << "Start job: " << size.files << " files, " << size.bytes << " bytes";
        dialogue.openProgress(title.str(), progressCaptionFor(mode, verifying), size.files, size.bytes);
    }

    void reportTo(FileList& list) {
        for (auto& record : list) {
            record->progressTarget = &progress;
            record->progressFactor = progressFactor;
        }
        if (parallel) {
            Finder::SortSizeDecreasing(list);
        }
    }

    bool decrypting(const SingleFile& record) const {
        return mode == kModeDecryption ||
               (mode == kModeAutomatic && record.header.version() != kVersionNotRecognised);
    }

    // MAP
    void mapFiles() {
        reportTo(files);
        if (digestMode) {
            return;
        }
        forEachItem(files, parallel, &progress, [&](std::unique_ptr<SingleFile>& file) {
            // Refused before its turn (another job holds it), or no longer the file found.
            if (file->state == kStateFailed || !confirmAsFound(*file)) {
                return;
            }
            if (verifying) {
                mapForVerification(*file, blocks, settings, keys.fileKey);
            } else if (decrypting(*file)) {
                mapForDecryption(*file, settings, blocks, keys.fileKey);
            } else {
                mapForEncryption(*file, settings, blocks);
            }
        });
    }

    // CORE
    void transformBlocks() {
        reportTo(blocks);
        if (digestMode) {
            forEachItem(files, parallel, &progress, [&](std::unique_ptr<SingleFile>& file) {
                if (file->state != kStateFailed && confirmAsFound(*file)) {
                    digestJobFile(*file, settings);
                }
            });
            return;
        }
        forEachItem(blocks, parallel, &progress, [&](std::unique_ptr<SingleFile>& block) {
            if (verifying) {
                verifyBlock(*block, keys, settings);
            } else if (decrypting(*block)) {
                decryptBlock(*block, keys, settings);
            } else {
                encryptBlock(*block, keys, settings);
            }
        });
    }

    static void breakOff(SingleFile& file) {
        file.state = kStateFailed;
        file.addMessage(MessageKind::Fatal, L"User Break");
    }

    // A file takes the problems of its first failed block. A stop skips the items not yet started: a file
    // never mapped stays untouched, and a mapped file with a block never transformed was broken off.
    void rollUpBlocks() {
        for (auto& file : files) {
            if (file->state == kStateUntouched && file->blocks.empty()) {
                continue;
            }
            auto failed = std::find_if(file->blocks.begin(), file->blocks.end(),
                                       [](const SingleFile* b) { return b->state == kStateFailed; });
            if (failed == file->blocks.end()) {
                const bool brokenOff =
                    std::any_of(file->blocks.begin(), file->blocks.end(),
                                [](const SingleFile* b) { return b->state == kStateUntouched; });
                if (brokenOff && !verifying) {
                    breakOff(*file);
                    continue;
                }
                file->state = kStateDone;
                continue;
            }
            for (const FileMessage& m : (*failed)->messages) {
                if (m.kind >= MessageKind::Debug) {
                    file->messages.push_back(m);
                }
            }
            file->state = kStateFailed;
        }
    }

    // A verified file is whole when its blocks make the original; nothing is reduced or cleaned up, as
    // nothing was written. A file the job was stopped before (no blocks, or blocks never checked) was
    // not verified.
    void concludeVerification() {
        for (auto& file : files) {
            if (file->state != kStateDone) {
                continue;
            }
            const bool checked = !file->blocks.empty() &&
                                 std::all_of(file->blocks.begin(), file->blocks.end(),
                                             [](const SingleFile* b) { return b->state == kStateDone; });
            if (!checked) {
                if (!file->hasMessage(MessageKind::Error)) {
                    file->state = kStateUntouched;
                }
                continue;
            }
            if (checkVerifiedBlocks(*file)) {
                file->addMessage(MessageKind::Result, L"Verified");
            }
        }
    }

    // REDUCE: prepare every result, refuse destinations another file holds, make the results durable,
    // move them into place, make that durable, and only then dispose of the sources. The two flushes are
    // left out when no file is destroyed (see destroysAFile).
    void reduceFiles() {
        if (digestMode) {
            return;
        }
        std::vector<ReduceItem> items;
        for (auto& file : files) {
            if (file->state == kStateDone) {
                ReduceItem item;
                item.file = file.get();
                item.decrypting = decrypting(*file);
                items.push_back(std::move(item));
            }
        }
        // After a stop no result is prepared, so none is placed: every file waiting here was broken off.
        forEachItem(items, parallel, nullptr, [&](ReduceItem& item) {
            if (progress.stopRequested()) {
                breakOff(*item.file);
                return;
            }
            reducePrepare(item, settings);
        });
        try {
            settleResultDestinations(items, files, settings, keys);
            try {
                flushResultFolders(items, false);
            } catch (const std::exception&) {
                for (auto& item : items) {
                    if (item.result) {
                        failUnplaced(item, settings);
                    }
                }
            }
            forEachItem(items, parallel, nullptr, [&](ReduceItem& item) { reducePlace(item, settings); });
            try {
                flushResultFolders(items, true);
            } catch (const std::exception&) {
                // The results are in place but not known to be on disk: keep every source.
                for (auto& item : items) {
                    if (item.placed) {
                        failUnflushed(item);
                    }
                }
            }
        } catch (...) {
            // Whatever escaped: no result that is not in place outlives the job, and every source stays.
            for (auto& item : items) {
                if (item.result && !item.placed) {
                    failUnplaced(item, settings);
                }
            }
            throw;
        }
        forEachItem(items, parallel, nullptr, [&](ReduceItem& item) { reduceRelease(item, settings); });
    }

    // Leftover block files go; a failure counts as an error of the file.
    void cleanUpBlocks() {
        for (auto& file : files) {
            for (SingleFile* block : file->blocks) {
                if (block->isGeneratedName()) {
                    block->messageOwner = file.get();
                    disposeQuietly(block, settings);
                }
            }
        }
    }

    void measureTime() {
        summary.elapsedSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }

    void closeProgress() {
        stopSeen = progress.stopRequested();
        dialogue.closeProgress();
    }

    // A stop is a break only when it cost something: a file it broke off, or one it kept the job from.
    // A stop that comes when every file is done changes nothing, and the report says the job completed.
    bool stopCostSomething() const {
        return std::any_of(files.begin(), files.end(), [](const std::unique_ptr<SingleFile>& file) {
            return file->state == kStateUntouched || file->hasMessage(MessageKind::Fatal);
        });
    }

    void countAndReport() {
        summary.errors = (summary.failure.empty() ? 0 : 1) + (patternFailed ? 1 : 0);
        for (const auto& file : files) {
            if (file->state != kStateUntouched) {
                ++summary.processed;
            }
        }
        summary.userBreak = (stopSeen || progress.stopRequested()) && stopCostSomething();
        // What discovery could not look at is no file that was processed, but each is an error.
        for (auto& record : unreachable) {
            files.push_back(std::move(record));
        }
        unreachable.clear();
        for (const auto& file : files) {
            summary.errors += file->hasMessage(MessageKind::Error) ? 1 : 0;
            summary.warnings += file->hasMessage(MessageKind::Warning) ? 1 : 0;
            summary.breaks += file->hasMessage(MessageKind::Fatal) ? 1 : 0;
        }
        counted = true;
        summary.summaryLines = composeSummaryLines(summary.processed, summary.bytes, summary.errors,
                                                   summary.warnings, summary.breaks, summary.elapsedSeconds);
        summary.outcomes = collectFileOutcomes(files);
        // The log is written before the report is shown, so that the report can say when it was lost.
        writeLog();
        summary.reportText = std::string(summary.userBreak ? "USER BREAK!\n\n" : "OPERATION COMPLETED!\n\n") +
                             summary.summaryLines;
        if (summary.logLost) {
            summary.reportText += "\nThe activity log could not be written to " + settings.logFilename + "\n";
        }
        if (!summary.failure.empty()) {
            summary.reportText += "\nThe job stopped on an unexpected error: " + summary.failure + "\n";
        }
        dialogue.showJobReport(summary.reportText, summary.userBreak, summary.outcomes);
        if (settings.automaticOpenLogOnError && summary.errors != 0) {
            dialogue.openLog(settings.logFilename, settings.textReaderPath);
        }
    }

    void writeLog() {
        if (!settings.turnOnFileLogging) {
            return;
        }
        if (parallel && !files.empty()) {
            Finder::SortNameIncreasing(files);
        }
        JobLogRequest request{settings.verbosityLevel, mode, settings.useMultithreading, settings.useCHUNKing,
                              summary.summaryLines};
        request.verification = verifying;
        summary.logLost = !writeJobLog(files, request);
    }

    const Parameters& settings;
    ProgressSink& progress;
    JobDialogue& dialogue;
    const bool verifying;
    const int mode;
    const bool digestMode;
    const bool parallel;
    const std::chrono::steady_clock::time_point started;
    JobSummary summary;
    FileList files;
    FileList blocks;
    JobKeys keys;
    std::unique_ptr<Finder> finder;
    FileList unreachable;       // what discovery could not look at, one record each
    bool patternFailed = false; // a name the pattern engine gave up on stopped the search
    double progressFactor = 0.0;
    bool stopSeen = false;
    bool counted = false;
};

} // namespace

std::string composeSummaryLines(std::uint64_t processed, std::uint64_t bytes, std::uint64_t errors,
                                std::uint64_t warnings, std::uint64_t breaks, double elapsedSeconds) {
    // A job too short to measure reports a rate of 0 rather than a division by zero.
    double rate = elapsedSeconds > 0.0 ? static_cast<double>(bytes) / elapsedSeconds / 1048576.0 : 0.0;
    std::ostringstream text;
    text << "Processed " << processed << " file(s), " << bytes << " bytes\n"
         << "With " << errors << " error(s), " << warnings << " warning(s), " << breaks << " break(s)\n"
         << std::fixed << std::setprecision(2) << "Time elapsed " << elapsedSeconds << " sec (" << rate
         << " MByte/sec)\n";
    return text.str();
}

JobRunner::JobRunner(const Parameters& s, ProgressSink& p, JobDialogue& d, JobKind k)
    : settings(s), progress(p), dialogue(d), kind(k) {}

JobSummary JobRunner::run(const std::vector<std::filesystem::path>& dropped) {
    try {
        return Job(settings, progress, dialogue, kind).run(dropped);
    } catch (...) {
        JobSummary failed;
        failed.failure = narrow(currentErrorText());
        failed.errors = 1;
        return failed;
    }
}

} // namespace quillmarsh
