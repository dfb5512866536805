#include "job/FileOperations.h"

#include "crypto/CipherStream.h"
#include "crypto/CompressionStage.h"
#include "crypto/DigestStage.h"
#include "crypto/HeaderCodec.h"
#include "job/BlockPartitioning.h"
#include "job/Disposal.h"
#include "job/ErrorText.h"
#include "job/ProgressSink.h"
#include "job/ResultNaming.h"
#include "job/TemporaryName.h"
#include "job/UserBreak.h"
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

bool isUserBreak(const std::exception& error) {
    return dynamic_cast<const UserBreak*>(&error) != nullptr;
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

void failReduce(ReduceItem& item, const Parameters& settings, bool userBreak) {
    SingleFile& file = *item.file;
    if (item.result && item.result->isGeneratedName()) {
        disposeQuietly(item.result.get(), settings);
    }
    item.result.reset();
    for (SingleFile* block : file.blocks) {
        if (block->isGeneratedName()) {
            disposeQuietly(block, settings);
        }
        block->state = kStateFailed;
    }
    file.state = kStateFailed;
    if (userBreak) {
        file.addMessage(MessageKind::Fatal, L"User Break");
    } else {
        file.addMessage(MessageKind::Error, L"Unable to reduce", 516);
        file.addMessage(MessageKind::Debug, currentErrorText(), 516);
    }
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
            TemporaryPath joined = createTemporaryFile(file.path, 1);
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
    bool sourceGone = false;
    try {
        // A result that takes the source's own path replaces it by the rename; wiping wipes the source
        // first, which is safe because the result is already complete and on disk.
        if (item.replacesSource && settings.turnOnWipingforTempFiles) {
            sourceGone = true;
            wipe(file, file.path, settings.wipingPassCounter);
        }
        postProgress(file.progressTarget, 0.0, file.displayPath());
        moveResult(*item.result, file, item.destination, settings.restoreLastWriteFileAttrib,
                   settings.wipingPassCounter != 0);
        item.placed = true;
    } catch (const UserBreak&) {
        sourceGone ? failAfterPlacing(item, true) : failReduce(item, settings, true);
    } catch (const std::exception&) {
        sourceGone ? failAfterPlacing(item, false) : failReduce(item, settings, false);
    }
}

void reduceRelease(ReduceItem& item, const Parameters& settings) {
    if (!item.placed) {
        return;
    }
    SingleFile& file = *item.file;
    try {
        if (item.disposeSource && !item.replacesSource) {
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
    } catch (const UserBreak&) {
        failAfterPlacing(item, true);
    } catch (const std::exception&) {
        failAfterPlacing(item, false);
    }
}

} // namespace quillmarsh
