#include "job/JobRunner.h"

#include "common/Catalogue.h"
#include "common/JobKeys.h"
#include "crypto/KeyDerivation.h"
#include "job/BlockPartitioning.h"
#include "job/DestinationConflicts.h"
#include "job/Disposal.h"
#include "job/DroppedPaths.h"
#include "job/FileOperations.h"
#include "job/Finder.h"
#include "log/ActivityLog.h"
#include "log/JobLog.h"
#include "platform/TextConversion.h"

#include <chrono>
#include <iomanip>
#include <set>
#include <sstream>
#include <tbb/parallel_for_each.h>

namespace quillmarsh {

namespace {

constexpr double kProgressScale = 1'000'000.0;

const char* progressCaptionFor(int mode) {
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

// Runs body on every record of the list, in parallel when asked. With a stop sink, items not yet started
// are skipped once the user asked to stop.
template <class Body> void forEachRecord(FileList& list, bool parallel, const ProgressSink* stop, Body body) {
    auto visit = [&](std::unique_ptr<SingleFile>& record) {
        if (stop != nullptr && stop->stopRequested()) {
            return;
        }
        body(*record);
    };
    if (parallel) {
        tbb::parallel_for_each(list.begin(), list.end(), visit);
    } else {
        for (auto& record : list) {
            visit(record);
        }
    }
}

template <class Item, class Body> void forEachItem(std::vector<Item>& items, bool parallel, Body body) {
    if (parallel) {
        tbb::parallel_for_each(items.begin(), items.end(), body);
    } else {
        for (auto& item : items) {
            body(item);
        }
    }
}

bool isDecryptionItem(int mode, const SingleFile& record) {
    return mode == kModeDecryption ||
           (mode == kModeAutomatic && record.header.version() != kVersionNotRecognised);
}

std::size_t utf16Length(const std::wstring& text) {
    return toUtf16(text).size();
}

// Makes results and folder entries durable on every file system that holds one of the paths.
void flushResultFolders(const std::vector<ReduceItem>& items, bool destinations) {
    std::set<std::filesystem::path> folders;
    for (const auto& item : items) {
        if (item.result) {
            folders.insert((destinations ? item.destination : item.result->path).parent_path());
        }
    }
    flushFileSystems(std::vector<std::filesystem::path>(folders.begin(), folders.end()));
}

// No two files of the job may put their results at one path, nor a result where another file's source
// is: such a file is refused before anything is placed, and both files stay as they are.
void refuseTakenDestinations(std::vector<ReduceItem>& items, const FileList& files,
                             const Parameters& settings) {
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
    for (const DestinationConflict& conflict : findDestinationConflicts(sources, claims)) {
        refuseDestination(*prepared[conflict.claim], settings, conflict.other, conflict.otherIsSource);
    }
}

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

JobRunner::JobRunner(const Parameters& s, ProgressSink& p, JobDialogue& d)
    : settings(s), progress(p), dialogue(d) {}

JobSummary JobRunner::run(const std::vector<std::filesystem::path>& dropped) {
    const auto started = std::chrono::steady_clock::now();
    JobSummary summary;
    const int mode = settings.mainModality;
    const bool digestMode = mode == kModeDigest;
    const bool parallel = settings.useMultithreading;
    dialogue.beginJob();

    // Password check: nothing has happened yet when it refuses.
    if (!digestMode && (settings.password.empty() || settings.password != settings.passwordRetyped)) {
        dialogue.showError("ERROR MESSAGE",
                           "Passwords are empty or don't match each other.\nPlease re-type them...");
        summary.refused = true;
        dialogue.endJob();
        return summary;
    }
    if (utf16Length(settings.password) > static_cast<std::size_t>(settings.keyLengthBytes)) {
        dialogue.showError("ERROR MESSAGE", "Secret key's overtaking KeyLen size.\nPlease re-type them...");
        summary.refused = true;
        dialogue.endJob();
        return summary;
    }

    // The search patterns are compiled before anything else, so a bad one refuses the job untouched.
    FileList files;
    std::unique_ptr<Finder> finder;
    try {
        finder = std::make_unique<Finder>(files, settings);
    } catch (const PatternError& e) {
        dialogue.showError("ERROR", e.what());
        summary.refused = true;
        dialogue.endJob();
        return summary;
    }

    // PASSWD
    JobKeys keys;
    if (!digestMode) {
        keys.fileKey = KeyDerivation(settings.password, settings.keyLengthBytes, false);
        if (settings.compatibilityMode) {
            keys.liteKey = KeyDerivation(settings.password, settings.keyLengthBytes, true);
        }
    }

    // FINDER
    dialogue.showBusy();
    std::uint64_t discoveryErrors = 0;
    for (const auto& path : absoluteDroppedPaths(dropped)) {
        try {
            finder->Scan(path);
        } catch (const std::exception&) {
            writeLogRecord("Unable to process any file. The maximum path allowed by the Operating System "
                           "has been exceeded!\n",
                           LogSeverity::error);
            discoveryErrors = 1;
            break;
        }
    }
    finder.reset();

    // HEADER
    if (!digestMode) {
        forEachRecord(files, parallel, nullptr, [&](SingleFile& file) {
            std::uint8_t version = identify(file, settings.cipherId, settings.modeId, keys.fileKey);
            if (version == kVersionNotRecognised && settings.compatibilityMode) {
                identify(file, kCipherAes, settings.modeId, keys.liteKey);
            }
        });
    }

    // SIZING and PROGRESS
    JobSize size = sizeJob(files, settings, mode);
    summary.files = size.files;
    summary.bytes = size.bytes;
    const double progressFactor = size.units == 0 ? 0.0 : kProgressScale / static_cast<double>(size.units);
    std::ostringstream title;
    title << "Start job: " << size.files << " files, " << size.bytes << " bytes";
    dialogue.openProgress(title.str(), progressCaptionFor(mode), size.files, size.bytes);

    for (auto& file : files) {
        file->progressTarget = &progress;
        file->progressFactor = progressFactor;
    }
    if (parallel) {
        Finder::SortSizeDecreasing(files);
    }

    // MAP
    FileList blocks;
    if (!digestMode) {
        forEachRecord(files, parallel, &progress, [&](SingleFile& file) {
            if (isDecryptionItem(mode, file)) {
                mapForDecryption(file, settings, blocks, keys.fileKey);
            } else {
                mapForEncryption(file, settings, blocks);
            }
        });
    }

    // CORE
    for (auto& block : blocks) {
        block->progressTarget = &progress;
        block->progressFactor = progressFactor;
    }
    if (parallel) {
        Finder::SortSizeDecreasing(blocks);
    }
    if (digestMode) {
        forEachRecord(files, parallel, &progress, [&](SingleFile& file) { digestJobFile(file, settings); });
    } else {
        forEachRecord(blocks, parallel, &progress, [&](SingleFile& block) {
            if (isDecryptionItem(mode, block)) {
                decryptBlock(block, keys, settings);
            } else {
                encryptBlock(block, keys, settings);
            }
        });
    }

    // Roll-up: a file takes the problems of its first failed block.
    for (auto& file : files) {
        auto failed = std::find_if(file->blocks.begin(), file->blocks.end(),
                                   [](const SingleFile* b) { return b->state == kStateFailed; });
        if (failed == file->blocks.end()) {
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

    // REDUCE: prepare every result, make them durable, move them into place, make that durable, and only
    // then dispose of the sources.
    if (!digestMode) {
        std::vector<ReduceItem> items;
        for (auto& file : files) {
            if (file->state == kStateDone) {
                ReduceItem item;
                item.file = file.get();
                item.decrypting = isDecryptionItem(mode, *file);
                items.push_back(std::move(item));
            }
        }
        forEachItem(items, parallel, [&](ReduceItem& item) {
            if (!progress.stopRequested()) {
                reducePrepare(item, settings);
            }
        });
        refuseTakenDestinations(items, files, settings);
        try {
            flushResultFolders(items, false);
        } catch (const std::exception&) {
            for (auto& item : items) {
                if (item.result) {
                    failReduce(item, settings, false);
                }
            }
        }
        forEachItem(items, parallel, [&](ReduceItem& item) { reducePlace(item, settings); });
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
        forEachItem(items, parallel, [&](ReduceItem& item) { reduceRelease(item, settings); });
    }

    // Clean-up of leftover block files; a failure counts as an error of the file.
    for (auto& file : files) {
        for (SingleFile* block : file->blocks) {
            if (!block->isGeneratedName()) {
                continue;
            }
            block->messageOwner = file.get();
            disposeQuietly(block, settings); // a failure is recorded in the file's messages
        }
    }
    summary.elapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const bool stopSeen = progress.stopRequested();
    dialogue.closeProgress();

    // Counting
    summary.errors = discoveryErrors;
    for (const auto& file : files) {
        if (file->state != kStateUntouched) {
            ++summary.processed;
        }
        summary.errors += file->hasMessage(MessageKind::Error) ? 1 : 0;
        summary.warnings += file->hasMessage(MessageKind::Warning) ? 1 : 0;
        summary.breaks += file->hasMessage(MessageKind::Fatal) ? 1 : 0;
    }
    summary.userBreak = stopSeen || progress.stopRequested();
    summary.outcomes = collectFileOutcomes(files);
    summary.summaryLines = composeSummaryLines(summary.processed, summary.bytes, summary.errors,
                                               summary.warnings, summary.breaks, summary.elapsedSeconds);
    // The log is written before the report is shown, so that the report can say when it was lost.
    if (settings.turnOnFileLogging) {
        if (settings.useMultithreading && !files.empty()) {
            Finder::SortNameIncreasing(files);
        }
        JobLogRequest request{settings.verbosityLevel, mode, settings.useMultithreading, settings.useCHUNKing,
                              summary.summaryLines};
        summary.logLost = !writeJobLog(files, request);
    }
    summary.reportText = std::string(summary.userBreak ? "USER BREAK!\n\n" : "OPERATION COMPLETED!\n\n") +
                         summary.summaryLines;
    if (summary.logLost) {
        summary.reportText += "\nThe activity log could not be written to " + settings.logFilename + "\n";
    }
    dialogue.showReport(summary.reportText, summary.userBreak);
    if (settings.automaticOpenLogOnError && summary.errors != 0) {
        dialogue.openLog(settings.logFilename, settings.textReaderPath);
    }
    dialogue.endJob();
    return summary;
}

} // namespace quillmarsh
