#include "job/Reduce.h"

#include "common/ErrorText.h"
#include "common/FileFailure.h"
#include "common/ProgressSink.h"
#include "common/UserBreak.h"
#include "job/BlockPartitioning.h"
#include "job/Disposal.h"
#include "job/ResultNaming.h"
#include "platform/PosixFile.h"
#include "platform/TemporaryFile.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <stdexcept>

namespace quillmarsh {

namespace {

// Thrown when a source is no longer what the job read: it is neither disposed of nor replaced.
class SourceChanged : public std::runtime_error {
  public:
    SourceChanged() : std::runtime_error("File changed while it was processed") {}
};

void requireUnchanged(const SingleFile& file) {
    if (readFileSnapshot(file.path) != file.snapshot) {
        throw SourceChanged();
    }
}

// Removes the result while it is still a temporary of the job, and the blocks' files.
void discardResult(ReduceItem& item, const Parameters& settings) {
    if (item.result && item.result->isGeneratedName()) {
        disposeQuietly(item.result.get(), settings);
    }
    item.result.reset();
    for (SingleFile* block : item.file->blocks) {
        if (block->isGeneratedName()) {
            disposeQuietly(block, settings);
        }
        block->state = kStateFailed;
    }
}

// A source that could not be put back after it was set aside is named, since it is not where it was.
void nameSetAsideSource(ReduceItem& item) {
    if (!item.setAside.empty()) {
        item.file->addMessage(MessageKind::Error,
                              L"Unable to put the source back; it is kept as " + pathText(item.setAside),
                              ErrorCode::Reduce);
    }
}

// Puts a set-aside source back at its own path; true when it is back.
bool putBack(ReduceItem& item, bool overResult) {
    try {
        if (overResult) {
            renameFile(item.setAside, item.file->path);
        } else {
            renameWithoutReplacing(item.setAside, item.file->path);
        }
        item.setAside.clear();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void recordSourceChanged(SingleFile& file) {
    recordFailure(file, ErrorCode::SourceChanged, L"File changed while it was processed",
                  L"Its size or times differ from when the job began; the source is kept as it is");
}

// Before the result is in place: the result and the blocks go, the source stays (or is put back where it
// was set aside), and the file records the failure, or the break.
void failBeforePlacing(ReduceItem& item, const Parameters& settings) {
    SingleFile& file = *item.file;
    discardResult(item, settings);
    file.state = kStateFailed;
    try {
        throw;
    } catch (const SourceChanged&) {
        recordSourceChanged(file);
    } catch (...) {
        recordCurrentFailure(file, ErrorCode::Reduce, L"Unable to reduce");
        if (isUserBreak(std::current_exception())) {
            file.addMessage(MessageKind::Fatal, L"User Break");
        }
    }
    nameSetAsideSource(item);
}

// After the result is in place it is kept and named, since it may be the only copy of the data.
void failAfterPlacing(ReduceItem& item) {
    SingleFile& file = *item.file;
    recordCurrentFailure(file, ErrorCode::Reduce,
                         L"Unable to reduce; the result is kept as " + pathText(item.destination));
    if (isUserBreak(std::current_exception())) {
        file.addMessage(MessageKind::Fatal, L"User Break");
    }
}

// The result takes the source's own path: the source is set aside in its folder first and put back when
// placing fails, so the data is never without a copy.
void placeOverSource(ReduceItem& item, const Parameters& settings) {
    SingleFile& file = *item.file;
    item.setAside = setAside(file.path);
    try {
        item.setAsideSnapshot = readFileSnapshot(item.setAside);
        const FileSnapshot& found = file.snapshot;
        const FileSnapshot& now = item.setAsideSnapshot;
        // The rename itself moves the change time on; everything else must be as the job found it.
        if (now.size != found.size || now.modifiedNanos != found.modifiedNanos || now.inode != found.inode ||
            now.device != found.device) {
            throw SourceChanged();
        }
        moveResult(*item.result, file, item.destination, settings.restoreLastWriteFileAttrib,
                   wipePassesOf(settings));
    } catch (...) {
        putBack(item, false);
        throw;
    }
}

// Disposes of the set-aside source once its result is in place and on disk.
void releaseSetAside(ReduceItem& item, const Parameters& settings) {
    if (readFileSnapshot(item.setAside) != item.setAsideSnapshot) {
        throw SourceChanged(); // someone still wrote to it: it is newer than the result
    }
    SingleFile aside(item.setAside, kOriginBesideFile);
    aside.messageOwner = item.file;
    aside.progressTarget = item.file->progressTarget;
    aside.otherNames = item.file->otherNames;
    disposeSource(aside, settings);
    item.setAside.clear();
}

// The source changed after its result was placed: the source wins and the result goes.
void failChangedAfterPlacing(ReduceItem& item, const Parameters& settings) {
    SingleFile& file = *item.file;
    recordSourceChanged(file);
    if (!item.setAside.empty()) {
        if (!putBack(item, true)) {
            file.addMessage(MessageKind::Error,
                            L"Unable to reduce; the result is kept as " + pathText(item.destination) +
                                L" and the source as " + pathText(item.setAside),
                            ErrorCode::Reduce);
        }
        return;
    }
    disposeQuietly(item.result.get(), settings);
}

std::wstring resultMessage(const ReduceItem& item, const Parameters& settings) {
    const std::wstring name = pathText(item.destination.filename());
    if (!item.decrypting) {
        return L"Encrypted to " + name;
    }
    if (settings.compatibilityMode && item.file->header.version() == kVersionLite) {
        return L"Decrypted LITE to " + name;
    }
    return L"Decrypted to " + name;
}

} // namespace

void reducePrepare(ReduceItem& item, const Parameters& settings) {
    SingleFile& file = *item.file;
    // Only blocks that went through the transform may be joined; anything else leaves the file alone.
    if (file.blocks.empty() || std::any_of(file.blocks.begin(), file.blocks.end(), [](const SingleFile* b) {
            return b->state != kStateDone || !b->isGeneratedName();
        })) {
        return;
    }
    try {
        if (file.blocks.size() == 1) {
            item.result = std::make_unique<SingleFile>(file.blocks[0]->path, file.blocks[0]->origin);
        } else {
            TemporaryPath joined = createTemporaryFile(file.path, kBesideReference);
            item.result = std::make_unique<SingleFile>(joined.path, joined.origin);
            joinBlocks(file, joined.path);
            item.result->setPath(joined.path, joined.origin);
        }
        file.addMessage(MessageKind::Info, L"Reduced (1)");
        item.result->messageOwner = &file;
        item.result->progressTarget = file.progressTarget;
        item.result->progressFactor = file.progressFactor;
        if (item.decrypting) {
            const bool lite = settings.compatibilityMode && file.header.version() == kVersionLite;
            if (!lite && item.result->size != file.header.originalSize()) {
                throw std::runtime_error("Different size mismatch");
            }
            item.destination = decryptedDestination(file.path, file.header);
        } else {
            item.destination =
                encryptedDestination(file.path, settings.filenameMangling, settings.filenameExtension);
        }
        item.replacesSource = samePath(item.destination, file.path);
        item.disposeSource = !settings.keepOriginalFileAfterEncDec || item.replacesSource;
    } catch (...) {
        failBeforePlacing(item, settings);
    }
}

void reducePlace(ReduceItem& item, const Parameters& settings) {
    if (!item.result) {
        return;
    }
    SingleFile& file = *item.file;
    try {
        // Just before a source is replaced or disposed of, it must still be what the job read.
        if (item.disposeSource) {
            requireUnchanged(file);
        }
        postProgress(file.progressTarget, 0.0, file.displayPath());
        if (item.replacesSource) {
            placeOverSource(item, settings);
        } else {
            moveResult(*item.result, file, item.destination, settings.restoreLastWriteFileAttrib,
                       wipePassesOf(settings));
        }
        item.placed = true;
    } catch (...) {
        failBeforePlacing(item, settings);
    }
}

void reduceRelease(ReduceItem& item, const Parameters& settings) {
    if (!item.placed) {
        return;
    }
    SingleFile& file = *item.file;
    try {
        if (item.replacesSource) {
            releaseSetAside(item, settings);
        } else if (item.disposeSource) {
            requireUnchanged(file);
            disposeSource(file, settings);
        }
        for (SingleFile* block : file.blocks) {
            if (block->isGeneratedName()) {
                disposeWithSettings(*block, settings);
            }
            block->state = kStateDone;
        }
        file.addMessage(MessageKind::Result, resultMessage(item, settings));
        file.state = kStateDone;
    } catch (const SourceChanged&) {
        failChangedAfterPlacing(item, settings);
    } catch (...) {
        failAfterPlacing(item);
    }
}

void refuseDestination(ReduceItem& item, const Parameters& settings, const std::filesystem::path& other,
                       bool otherIsSource) {
    discardResult(item, settings);
    const std::wstring reason =
        otherIsSource ? L"the result would replace " + pathText(other) + L", another file of this job"
                      : L"the result would replace the result of " + pathText(other);
    recordFailure(*item.file, ErrorCode::DestinationTaken, L"Unable to reduce: " + reason,
                  L"Destination taken: " + pathText(item.destination));
}

void failUnplaced(ReduceItem& item, const Parameters& settings) {
    failBeforePlacing(item, settings);
}

void failUnflushed(ReduceItem& item) {
    const std::wstring reason = currentErrorText();
    item.placed = false;
    if (!item.setAside.empty() && putBack(item, true)) {
        recordFailure(*item.file, ErrorCode::Reduce, L"Unable to reduce", reason);
        return;
    }
    std::wstring kept = L"Unable to reduce; the result is kept as " + pathText(item.destination);
    if (!item.setAside.empty()) {
        kept += L" and the source as " + pathText(item.setAside);
    }
    recordFailure(*item.file, ErrorCode::Reduce, kept, reason);
}

} // namespace quillmarsh
