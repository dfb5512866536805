#include "job/Reduce.h"

#include "common/ErrorText.h"
#include "common/FileFailure.h"
#include "common/ProgressSink.h"
#include "common/UserBreak.h"
#include "job/BlockPartitioning.h"
#include "job/Disposal.h"
#include "job/ResultNaming.h"
#include "job/TemporaryName.h"
#include "platform/FaultInjection.h"
#include "platform/FileIdentity.h"
#include "platform/PosixFile.h"
#include "platform/TemporaryFile.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace quillmarsh {

namespace fs = std::filesystem;

namespace {

// Thrown when a source is no longer what the job read: it is neither disposed of nor replaced.
class SourceChanged : public std::runtime_error {
  public:
    SourceChanged() : std::runtime_error("File changed while it was processed") {}
};

// The source must still be the file the job read, with the content it read.
void requireUnchanged(const SingleFile& file, const fs::path& path) {
    if (!readFileSnapshot(path).sameContentAs(file.snapshot)) {
        throw SourceChanged();
    }
}

// Nothing but the file with that identity may be destroyed at path.
bool holdsFile(const fs::path& path, FileIdentity identity) {
    try {
        return identityAt(path) == identity;
    } catch (const fs::filesystem_error&) {
        return false;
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

// A source still under its other name after a failure is named, since it is not (only) where it was.
void nameSetAsideSource(ReduceItem& item) {
    if (!item.setAside.empty()) {
        item.file->addMessage(MessageKind::Error,
                              L"Unable to put the source back; it is kept as " + pathText(item.setAside),
                              ErrorCode::Reduce);
    }
}

void recordSourceChanged(SingleFile& file) {
    recordFailure(file, ErrorCode::SourceChanged, L"File changed while it was processed",
                  L"Its size, last write or identity differ from when the job began; the source is kept as "
                  L"it is");
}

// Before the result is in place: the result and the blocks go, the source stays (its other name named,
// when it could not be taken back), and the file records the failure, or the break.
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

// After the result is in place it is kept and named, since it may be the only copy of the data; so is a
// source under its other name.
void failAfterPlacing(ReduceItem& item) {
    SingleFile& file = *item.file;
    std::wstring kept = L"Unable to reduce; the result is kept as " + pathText(item.destination);
    if (!item.setAside.empty()) {
        kept += L" and the source as " + pathText(item.setAside);
    }
    recordCurrentFailure(file, ErrorCode::Reduce, kept);
    if (isUserBreak(std::current_exception())) {
        file.addMessage(MessageKind::Fatal, L"User Break");
    }
}

// The source changed after its result was placed: both stay, the result at its destination and the
// source as it is now, and both are named.
void failChangedAfterPlacing(ReduceItem& item) {
    SingleFile& file = *item.file;
    const fs::path source = item.setAside.empty() ? file.path : item.setAside;
    const std::wstring text = L"File changed while it was processed; the result is kept as " +
                              pathText(item.destination) + L" and the source as " + pathText(source);
    recordFailure(file, ErrorCode::SourceChanged, text,
                  L"Its size, last write or identity differ from when the job began; both are kept");
}

// Undoes setSourceAside: the second link goes while the path still holds the same file (so that taking
// the link destroys nothing); a renamed source goes back to its free path. What cannot be undone stays,
// for the caller to name.
void takeBackAside(ReduceItem& item) {
    if (item.setAside.empty()) {
        return;
    }
    SingleFile& file = *item.file;
    try {
        if (item.asideIsLink) {
            const std::optional<FileIdentity> aside = identityAt(item.setAside);
            if (aside && holdsFile(file.path, *aside)) {
                beforeFileStep(FileStep::Remove, item.setAside);
                if (::unlink(item.setAside.c_str()) != 0) {
                    throwSystemError("remove", item.setAside);
                }
                item.setAside.clear();
            }
        } else {
            renameWithoutReplacing(item.setAside, file.path);
            item.setAside.clear();
        }
    } catch (const std::exception&) {
        // named by the caller
    }
}

// Gives the source its other name in its folder: a second link where the file system has them (the path
// keeps the source until the result replaces it), else the source renamed. The name found is proved to be
// the source before anything is done with it.
void setSourceAside(ReduceItem& item) {
    SingleFile& file = *item.file;
    const FileIdentity source = file.snapshot.identity();
    bool linking = true;
    for (int n = 1; n < 1000; ++n) {
        const fs::path aside = originalName(file.path, n);
        try {
            if (linking) {
                linkFile(file.path, aside);
            } else {
                renameWithoutReplacing(file.path, aside);
            }
        } catch (const fs::filesystem_error& error) {
            if (error.code() == std::errc::file_exists) {
                continue;
            }
            // A file system without links, a file that may not have more, or one of another user's
            // that the kernel lets no one link: the source is renamed aside instead.
            if (!linking || error.code() == std::errc::no_such_file_or_directory ||
                error.code() == std::errc::filename_too_long) {
                throw;
            }
            linking = false;
            --n;
            continue;
        }
        item.setAside = aside;
        item.asideIsLink = linking;
        if (!holdsFile(aside, source)) {
            // Someone put another file at the path meanwhile: the name given to it is taken back, so
            // that it is where its owner put it, and only there.
            takeBackAside(item);
            throw SourceChanged();
        }
        return;
    }
    throw fs::filesystem_error("link", file.path, std::make_error_code(std::errc::file_exists));
}

// The result takes the source's own path: the source gets its other name first and keeps it until the
// result is in place, so the path holds one of the two, whole, at every instant.
void placeOverSource(ReduceItem& item, const Parameters& settings) {
    SingleFile& file = *item.file;
    try {
        setSourceAside(item);
        if (item.asideIsLink) {
            // The rename over the path ends that name of the source: it must still be the source.
            if (!holdsFile(file.path, file.snapshot.identity())) {
                throw SourceChanged();
            }
            moveResult(*item.result, file, file.path, settings.restoreLastWriteFileAttrib,
                       settings.wipingPassCounter != 0, true);
        } else {
            moveResult(*item.result, file, file.path, settings.restoreLastWriteFileAttrib,
                       settings.wipingPassCounter != 0, false);
        }
    } catch (...) {
        takeBackAside(item);
        throw;
    }
}

// Once its result is in place and on disk, the source under its other name goes, unless the originals
// are kept. It must still be the source as the job read it; otherwise it stays, as does the result.
void releaseSetAside(ReduceItem& item, const Parameters& settings) {
    SingleFile& file = *item.file;
    requireUnchanged(file, item.setAside);
    if (item.keepOriginal) {
        file.addMessage(MessageKind::Info, L"The original is kept as " + pathText(item.setAside));
        item.setAside.clear();
        return;
    }
    SingleFile aside(item.setAside, kOriginGiven);
    aside.snapshot = file.snapshot;
    aside.lock = std::move(file.lock);
    aside.messageOwner = &file;
    aside.progressTarget = file.progressTarget;
    disposeWithSettings(aside, settings);
    item.setAside.clear();
}

// Puts a source under its other name back at its path over a result that is not known to be on disk;
// true when it is back.
bool putBackOverResult(ReduceItem& item) {
    try {
        if (!item.result || !holdsFile(item.file->path, item.result->snapshot.identity())) {
            return false;
        }
        renameFile(item.setAside, item.file->path);
        item.setAside.clear();
        return true;
    } catch (const std::exception&) {
        return false;
    }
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

void refuseDestination(ReduceItem& item, const Parameters& settings, const DestinationDecision& decision) {
    discardResult(item, settings);
    std::wstring reason;
    switch (decision.holder) {
    case DestinationDecision::Holder::Source:
        reason = L"the result would replace " + pathText(decision.other) + L", another file of this job";
        break;
    case DestinationDecision::Holder::Result:
        reason = L"the result would replace the result of " + pathText(decision.other);
        break;
    case DestinationDecision::Holder::SourceItself:
        reason = L"the result would replace " + pathText(decision.other) + L", another name of this file";
        break;
    }
    recordFailure(*item.file, ErrorCode::DestinationTaken, L"Unable to reduce: " + reason,
                  L"Destination taken: " + pathText(item.destination));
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
            item.result->unnamed = file.blocks[0]->unnamed;
        } else {
            // Decrypted content is joined into a file without a name, where the file system allows it.
            if (item.decrypting) {
                item.result = createPlaintextTemporaryBeside(file.path);
            } else {
                TemporaryPath joined = createTemporaryFile(file.path, kBesideReference);
                item.result = std::make_unique<SingleFile>(joined.path, joined.origin);
            }
            joinBlocks(file, *item.result);
            item.result->setPath(item.result->path, item.result->origin);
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
    } catch (...) {
        failBeforePlacing(item, settings);
    }
}

void settleDestination(ReduceItem& item, const DestinationDecision& decision, const Parameters& settings) {
    using Kind = DestinationDecision::Kind;
    if (decision.kind == Kind::Refused) {
        refuseDestination(item, settings, decision);
        return;
    }
    if (decision.kind == Kind::OtherName) {
        item.file->addMessage(MessageKind::Warning,
                              L"Another file already has the name " + pathText(item.destination) +
                                  L"; the result is saved as " + pathText(decision.destination));
        item.destination = decision.destination;
    }
    item.replacesSource = decision.kind == Kind::OwnSource;
    item.replacesExisting = decision.kind == Kind::SameContent;
    item.existing = decision.existing;
    item.keepOriginal = item.replacesSource && settings.keepOriginalFileAfterEncDec;
    item.disposeSource = !settings.keepOriginalFileAfterEncDec && !item.replacesSource;
}

void reducePlace(ReduceItem& item, const Parameters& settings) {
    if (!item.result) {
        return;
    }
    SingleFile& file = *item.file;
    try {
        // Just before a source is replaced or disposed of, it must still be what the job read.
        if (item.disposeSource || item.replacesSource) {
            requireUnchanged(file, file.path);
        }
        postProgress(file.progressTarget, 0.0, file.displayPath());
        if (item.replacesSource) {
            placeOverSource(item, settings);
        } else {
            if (item.replacesExisting && !readFileSnapshot(item.destination).sameContentAs(item.existing)) {
                throw std::runtime_error("The file at " + item.destination.string() +
                                         " changed after it was compared with the result");
            }
            moveResult(*item.result, file, item.destination, settings.restoreLastWriteFileAttrib,
                       settings.wipingPassCounter != 0, item.replacesExisting);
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
            requireUnchanged(file, file.path);
            disposeWithSettings(file, settings);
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
        failChangedAfterPlacing(item);
    } catch (...) {
        failAfterPlacing(item);
    }
}

void failUnplaced(ReduceItem& item, const Parameters& settings) {
    failBeforePlacing(item, settings);
}

void failUnflushed(ReduceItem& item) {
    const std::wstring reason = currentErrorText();
    item.placed = false;
    if (!item.setAside.empty() && putBackOverResult(item)) {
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
