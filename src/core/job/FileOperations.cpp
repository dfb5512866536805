#include "job/FileOperations.h"

#include "common/ErrorText.h"
#include "common/ProgressSink.h"
#include "common/UserBreak.h"
#include "crypto/CipherStream.h"
#include "crypto/CompressionStage.h"
#include "crypto/DigestStage.h"
#include "crypto/HeaderCodec.h"
#include "job/BlockPartitioning.h"
#include "job/Disposal.h"
#include "job/ResultNaming.h"
#include "job/TemporaryName.h"
#include "platform/FileStatus.h"
#include "platform/PosixFile.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <span>

namespace quillmarsh {

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kLiteHeaderDistance = 72;
constexpr std::size_t kIvMaterial = 32;

// A temporary for a block's intermediate data: its messages and progress belong to the block.
std::unique_ptr<SingleFile> makeTemporary(SingleFile& block, const Parameters& settings) {
    TemporaryPath temporary = createTemporaryFor(block.path, settings);
    auto record = std::make_unique<SingleFile>(temporary.path, temporary.origin);
    record->messageOwner = &block;
    record->progressTarget = block.progressTarget;
    record->progressFactor = block.progressFactor;
    return record;
}

// A block's transform failed: a user break marks only the block; any other failure marks its file too, so
// its later blocks are skipped.
void failBlock(SingleFile& block, bool userBreak, const wchar_t* what) {
    block.state = kStateFailed;
    if (userBreak) {
        block.addMessage(MessageKind::Fatal, L"User Break");
        return;
    }
    block.parent->state = kStateFailed;
    block.addMessage(MessageKind::Error, what, 512);
}

std::span<const std::uint8_t> ivMaterial(const EncryptedFileHeader& header) {
    return {header.bytes.data(), kIvMaterial};
}

bool isDecryptable(std::uint8_t version) {
    return version == kVersionLite || version >= kVersionCurrent;
}

std::uint64_t minus(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

std::uint64_t encryptionUnits(const SingleFile& file, const Parameters& settings) {
    std::uint64_t s = file.size;
    std::uint64_t units = 2 * s;
    if (settings.applyCompressionBeforeEnc && !skipCompression(file, settings)) {
        units += s;
    }
    if (settings.useMultithreading && settings.useCHUNKing &&
        s > static_cast<std::uint64_t>(settings.cHunkThreasholdInMB) * kMiB) {
        units += 2 * s;
    }
    return units;
}

std::uint64_t decryptionUnits(const SingleFile& file, std::uint64_t headerDistance) {
    std::uint64_t s = file.size;
    std::uint64_t units = 0;
    if (isDecryptable(file.header.version())) {
        units += minus(s, headerDistance) + file.header.originalSize();
        if (file.header.compressionId() != 0) {
            units += minus(minus(s, headerDistance), s % 16);
        }
    }
    if (file.header.blockCount() != 1) {
        units += 2 * s;
    }
    return units;
}

} // namespace

namespace {

// Thrown when a source is no longer what the job read: it is neither disposed of nor replaced.
class SourceChanged : public std::runtime_error {
  public:
    SourceChanged() : std::runtime_error("File changed while it was processed") {}
};

constexpr std::int32_t kCodeDestinationTaken = 517;
constexpr std::int32_t kCodeSourceChanged = 518;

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
                              516);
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
    file.state = kStateFailed;
    file.addMessage(MessageKind::Error, L"File changed while it was processed", kCodeSourceChanged);
    file.addMessage(MessageKind::Debug,
                    L"Its size or times differ from when the job began; the source is kept as it is",
                    kCodeSourceChanged);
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
                   settings.wipingPassCounter != 0);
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
    disposeWithSettings(aside, settings);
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
                            516);
        }
        return;
    }
    disposeQuietly(item.result.get(), settings);
}

} // namespace

void failReduce(ReduceItem& item, const Parameters& settings, bool userBreak) {
    SingleFile& file = *item.file;
    discardResult(item, settings);
    file.state = kStateFailed;
    if (userBreak) {
        file.addMessage(MessageKind::Fatal, L"User Break");
    } else {
        file.addMessage(MessageKind::Error, L"Unable to reduce", 516);
        file.addMessage(MessageKind::Debug, currentErrorText(), 516);
    }
    nameSetAsideSource(item);
}

void failAfterPlacing(ReduceItem& item, bool userBreak) {
    SingleFile& file = *item.file;
    file.state = kStateFailed;
    if (userBreak) {
        file.addMessage(MessageKind::Fatal, L"User Break");
        return;
    }
    file.addMessage(MessageKind::Error,
                    L"Unable to reduce; the result is kept as " + pathText(item.destination), 516);
    file.addMessage(MessageKind::Debug, currentErrorText(), 516);
}

void failUnflushed(ReduceItem& item) {
    const std::wstring reason = currentErrorText();
    SingleFile& file = *item.file;
    item.placed = false;
    file.state = kStateFailed;
    if (!item.setAside.empty() && putBack(item, true)) {
        file.addMessage(MessageKind::Error, L"Unable to reduce", 516);
        file.addMessage(MessageKind::Debug, reason, 516);
        return;
    }
    std::wstring kept = L"Unable to reduce; the result is kept as " + pathText(item.destination);
    if (!item.setAside.empty()) {
        kept += L" and the source as " + pathText(item.setAside);
    }
    file.addMessage(MessageKind::Error, kept, 516);
    file.addMessage(MessageKind::Debug, reason, 516);
}

void refuseDestination(ReduceItem& item, const Parameters& settings, const std::filesystem::path& other,
                       bool otherIsSource) {
    SingleFile& file = *item.file;
    discardResult(item, settings);
    file.state = kStateFailed;
    const std::wstring reason =
        otherIsSource ? L"the result would replace " + pathText(other) + L", another file of this job"
                      : L"the result would replace the result of " + pathText(other);
    file.addMessage(MessageKind::Error, L"Unable to reduce: " + reason, kCodeDestinationTaken);
    file.addMessage(MessageKind::Debug, L"Destination taken: " + pathText(item.destination),
                    kCodeDestinationTaken);
}

std::uint8_t identify(SingleFile& file, int cipherId, int modeId, const CryptoPP::SecByteBlock& key) {
    return probeHeader(file.path, 0, cipherId, modeId, key, file.header);
}

JobSize sizeJob(const FileList& files, const Parameters& settings, int mode) {
    JobSize size;
    for (const auto& file : files) {
        if (mode == kModeDigest && file->state == kStateFailed) {
            continue;
        }
        size.files += 1;
        size.bytes += file->size;
        switch (mode) {
        case kModeEncryption:
            size.units += encryptionUnits(*file, settings);
            break;
        case kModeDecryption:
            size.units += decryptionUnits(*file, kLiteHeaderDistance);
            break;
        case kModeAutomatic:
            size.units += file->header.version() != kVersionNotRecognised
                              ? decryptionUnits(*file, EncryptedFileHeader::kSize)
                              : encryptionUnits(*file, settings);
            break;
        default:
            size.units += file->size;
            break;
        }
    }
    return size;
}

void encryptBlock(SingleFile& block, const JobKeys& keys, const Parameters& settings) {
    SingleFile& file = *block.parent;
    block.state = kStateDone;
    const std::uint8_t version = file.header.version();
    if (isDecryptable(version)) {
        block.state = kStateFailed;
        block.addMessage(
            MessageKind::Error,
            version == kVersionLite ? L"File already encrypted (LITE)" : L"File already encrypted", 512);
        return;
    }
    if (file.state == kStateFailed) {
        block.addMessage(MessageKind::Warning, L"Encrypt skipped " + pathText(block.path));
        return;
    }
    const bool compress = settings.applyCompressionBeforeEnc && !skipCompression(file, settings);
    const bool ownBlockFile = file.blockCount > 1;
    std::unique_ptr<SingleFile> compressed;
    std::unique_ptr<SingleFile> encrypted;
    try {
        encrypted = makeTemporary(block, settings);
        block.addMessage(MessageKind::Info, L"Mapped to " + pathText(block.path));
        std::wstring digestText;
        digestFile(block, settings.encryptionDigestId, digestText);
        const SingleFile* payload = &block;
        if (compress) {
            compressed = makeTemporary(block, settings);
            compressFile(*compressed, block, settings.compressionId, settings.compressionLevel);
            block.compressionId = settings.compressionId;
            if (compressed->size > 0) {
                encrypted->progressFactor = static_cast<double>(block.size) /
                                            static_cast<double>(compressed->size) * block.progressFactor;
            }
            payload = compressed.get();
        } else {
            block.compressionId = 0;
        }
        block.payloadSize = payload->size;
        writeHeader(*encrypted, block, settings.cipherId, settings.modeId, keys.fileKey);
        encryptBody(*encrypted, *payload, settings.cipherId, settings.modeId, keys.fileKey,
                    ivMaterial(encrypted->header));
        if (compressed) {
            disposeWithSettings(*compressed, settings);
            compressed.reset();
        }
        if (ownBlockFile) {
            disposeWithSettings(block, settings);
        }
        block.setPath(encrypted->path, encrypted->origin);
        block.progressFactor = encrypted->progressFactor;
        block.state = kStateDone;
    } catch (const std::exception& error) {
        disposeQuietly(compressed.get(), settings);
        disposeQuietly(encrypted.get(), settings);
        if (ownBlockFile) {
            disposeQuietly(&block, settings);
        }
        failBlock(block, isUserBreak(error), L"Unable to encrypt");
    }
}

void decryptBlock(SingleFile& block, const JobKeys& keys, const Parameters& settings) {
    SingleFile& file = *block.parent;
    block.state = kStateDone;
    const std::uint8_t version = block.header.version();
    const bool lite = version == kVersionLite;
    if (!isDecryptable(version)) {
        block.state = kStateFailed;
        block.addMessage(MessageKind::Error, L"File not encrypted", 513);
        return;
    }
    if (file.state == kStateFailed) {
        block.addMessage(MessageKind::Warning, L"Decrypt skipped " + pathText(block.path));
        return;
    }
    const bool ownBlockFile = file.blockCount > 1;
    const int compressionId = block.header.compressionId();
    std::unique_ptr<SingleFile> decrypted;
    std::unique_ptr<SingleFile> decompressed;
    try {
        decrypted = makeTemporary(block, settings);
        block.addMessage(MessageKind::Info, L"Mapped to " + pathText(block.path));
        SingleFile* result = nullptr;
        std::wstring digestText;
        if (!lite) {
            SingleFile* target = decrypted.get();
            if (compressionId != 0) {
                decompressed = makeTemporary(block, settings);
            } else {
                decompressed = std::move(decrypted);
                target = decompressed.get();
            }
            decryptBody(*target, block, settings.cipherId, settings.modeId, keys.fileKey,
                        ivMaterial(block.header), block.header.headerSize());
            if (compressionId != 0) {
                decompressFile(*decompressed, *decrypted, compressionId);
                disposeWithSettings(*decrypted, settings);
                decrypted.reset();
            }
            result = decompressed.get();
            digestFile(*result, block.header.digestId(), digestText);
            if (!sameDigest(*result, block.header)) {
                throw std::runtime_error("Digest Error!");
            }
        } else {
            decryptLiteFile(*decrypted, block, settings.modeId, keys.liteKey, block.header.headerSize(),
                            block.header.originalSize());
            digestFile(*decrypted, kDigestCrc32, digestText);
            if (!sameDigest(*decrypted, block.header)) {
                throw std::runtime_error("Digest mismatch");
            }
            result = decrypted.get();
            if (compressionId != 0) {
                decompressed = makeTemporary(block, settings);
                decompressFile(*decompressed, *decrypted, compressionId);
                disposeWithSettings(*decrypted, settings);
                decrypted.reset();
                result = decompressed.get();
            }
        }
        if (ownBlockFile) {
            disposeWithSettings(block, settings);
        }
        block.setPath(result->path, result->origin);
        block.state = kStateDone;
    } catch (const std::exception& error) {
        disposeQuietly(decrypted.get(), settings);
        disposeQuietly(decompressed.get(), settings);
        if (ownBlockFile) {
            disposeQuietly(&block, settings);
        }
        failBlock(block, isUserBreak(error), lite ? L"Unable to decrypt (LITE)" : L"Unable to decrypt");
    }
}

void digestJobFile(SingleFile& file, const Parameters& settings) {
    try {
        std::wstring text = L"ok";
        digestFile(file, settings.digestId, text);
        file.state = kStateDone;
    } catch (const UserBreak&) {
        file.addMessage(MessageKind::Fatal, L"User Break");
    } catch (const std::exception&) {
        file.state = kStateFailed;
        file.addMessage(MessageKind::Error, L"Unable to digest file.", 514);
        file.addMessage(MessageKind::Debug, currentErrorText(), 514);
    }
}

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
    } catch (const UserBreak&) {
        failReduce(item, settings, true);
    } catch (const std::exception&) {
        failReduce(item, settings, false);
    }
}

void reducePlace(ReduceItem& item, const Parameters& settings) {
    if (!item.result) {
        return;
    }
    SingleFile& file = *item.file;
    try {
        if (item.disposeSource) {
            requireUnchanged(file);
        }
        postProgress(file.progressTarget, 0.0, file.displayPath());
        if (item.replacesSource) {
            placeOverSource(item, settings);
        } else {
            moveResult(*item.result, file, item.destination, settings.restoreLastWriteFileAttrib,
                       settings.wipingPassCounter != 0);
        }
        item.placed = true;
    } catch (const SourceChanged&) {
        discardResult(item, settings);
        recordSourceChanged(file);
        nameSetAsideSource(item);
    } catch (const UserBreak&) {
        failReduce(item, settings, true);
    } catch (const std::exception&) {
        failReduce(item, settings, false);
    }
}

void reduceRelease(ReduceItem& item, const Parameters& settings) {
    if (!item.placed) {
        return;
    }
    SingleFile& file = *item.file;
    try {
        // Just before a source goes, it must still be what the job read.
        if (item.replacesSource) {
            releaseSetAside(item, settings);
        } else if (item.disposeSource) {
            requireUnchanged(file);
            disposeWithSettings(file, settings);
        }
        for (SingleFile* block : file.blocks) {
            if (block->isGeneratedName()) {
                disposeWithSettings(*block, settings);
            }
            block->state = kStateDone;
        }
        std::wstring name = pathText(item.destination.filename());
        if (!item.decrypting) {
            file.addMessage(MessageKind::Result, L"Encrypted to " + name);
        } else if (settings.compatibilityMode && file.header.version() == kVersionLite) {
            file.addMessage(MessageKind::Result, L"Decrypted LITE to " + name);
        } else {
            file.addMessage(MessageKind::Result, L"Decrypted to " + name);
        }
        file.state = kStateDone;
    } catch (const SourceChanged&) {
        failChangedAfterPlacing(item, settings);
    } catch (const UserBreak&) {
        failAfterPlacing(item, true);
    } catch (const std::exception&) {
        failAfterPlacing(item, false);
    }
}

} // namespace quillmarsh
