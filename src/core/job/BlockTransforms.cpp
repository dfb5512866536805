#include "job/BlockTransforms.h"

#include "common/FileFailure.h"
#include "common/UserBreak.h"
#include "crypto/CipherStream.h"
#include "crypto/CompressionStage.h"
#include "crypto/DigestStage.h"
#include "crypto/HeaderCodec.h"
#include "crypto/LiteVerification.h"
#include "crypto/OnePassDecryption.h"
#include "crypto/OnePassEncryption.h"
#include "crypto/modern/ModernDecryption.h"
#include "crypto/modern/ModernEncryption.h"
#include "job/Disposal.h"
#include "job/TemporaryName.h"
#include "platform/TextConversion.h"

#include <span>
#include <stdexcept>
#include <vector>

namespace quillmarsh {

namespace {

// The temporary files of one block operation. Those still held when the operation ends (by a failure
// or a break) are disposed of with the settings, wiped when wiping is on; the one the operation keeps it
// takes out with keep().
class BlockTemporaries {
  public:
    BlockTemporaries(SingleFile& block, const Parameters& settings) : block_(block), settings_(settings) {}
    ~BlockTemporaries() {
        for (auto& record : held_) {
            disposeQuietly(record.get(), settings_);
        }
    }
    BlockTemporaries(const BlockTemporaries&) = delete;
    BlockTemporaries& operator=(const BlockTemporaries&) = delete;

    // A new temporary whose messages and progress belong to the block; one for decrypted content has no
    // name while it is written, where the file system allows it.
    SingleFile& make(bool plaintext) {
        std::unique_ptr<SingleFile> record;
        if (plaintext) {
            record = createPlaintextTemporaryFor(block_.path, settings_);
        } else {
            TemporaryPath temporary = createTemporaryFor(block_.path, settings_);
            record = std::make_unique<SingleFile>(temporary.path, temporary.origin);
        }
        record->messageOwner = &block_;
        record->progressTarget = block_.progressTarget;
        record->progressFactor = block_.progressFactor;
        held_.push_back(std::move(record));
        return *held_.back();
    }

    // Disposes of a temporary whose data has moved on; a failure is the operation's failure.
    void dispose(SingleFile& record) {
        disposeWithSettings(record, settings_);
        std::erase_if(held_, [&](const auto& held) { return held.get() == &record; });
    }

    std::unique_ptr<SingleFile> keep(SingleFile& record) {
        auto found =
            std::find_if(held_.begin(), held_.end(), [&](const auto& held) { return held.get() == &record; });
        std::unique_ptr<SingleFile> kept = std::move(*found);
        held_.erase(found);
        return kept;
    }

  private:
    SingleFile& block_;
    const Parameters& settings_;
    std::vector<std::unique_ptr<SingleFile>> held_;
};

// Records a block's failure: the break marks the block alone; any other failure marks its file too, so
// that its later blocks are skipped.
void failBlock(SingleFile& block, const wchar_t* what) {
    block.state = kStateFailed;
    if (isUserBreak(std::current_exception())) {
        block.addMessage(MessageKind::Fatal, L"User Break");
        return;
    }
    block.parent->state = kStateFailed;
    block.addMessage(MessageKind::Error, what, ErrorCode::Block);
}

// Encrypts the block into a new temporary in one reading: content digest, compression when asked, body
// and, last, the header in front of it.
std::unique_ptr<SingleFile> encryptToTemporary(SingleFile& block, const JobKeys& keys,
                                               const Parameters& settings, bool compress) {
    BlockTemporaries temporaries(block, settings);
    SingleFile& encrypted = temporaries.make(false);
    block.addMessage(MessageKind::Info, L"Mapped to " + pathText(block.path));
    EncryptionChoice choice;
    choice.digestId = settings.encryptionDigestId;
    choice.compress = compress;
    choice.compressionId = settings.compressionId;
    choice.compressionLevel = settings.compressionLevel;
    choice.cipher = settings.cipherId;
    choice.mode = settings.modeId;
    if (settings.fileFormat == FileFormat::Modern) {
        modern::encryptModern(encrypted, block, {compress, settings.compressionId, settings.compressionLevel},
                              *keys.modern);
    } else {
        encryptInOnePass(encrypted, block, choice, keys.fileKey);
    }
    // Later steps move the encrypted bytes; progress counts them as the bytes they stand for.
    if (compress && block.payloadSize > 0) {
        encrypted.progressFactor = static_cast<double>(block.size - block.offset) /
                                   static_cast<double>(block.payloadSize) * block.progressFactor;
    }
    return temporaries.keep(encrypted);
}

// Decrypts a current-format block into a new temporary in one reading, decompressing when the header says
// so; the payload size and the content digest the header holds are checked on the way.
std::unique_ptr<SingleFile> decryptCurrentFormat(SingleFile& block, const JobKeys& keys,
                                                 const Parameters& settings) {
    BlockTemporaries temporaries(block, settings);
    SingleFile& decrypted = temporaries.make(true);
    auto sink = fileContentSink(decrypted.path);
    decryptInOnePass(decrypted, block, *sink, settings.cipherId, settings.modeId, keys.fileKey,
                     block.header.headerSize());
    return temporaries.keep(decrypted);
}

// Decrypts a modern-format block into a new temporary. A file that does not open is told as such: wrong
// password, or where it is damaged.
std::unique_ptr<SingleFile> decryptModernFormat(SingleFile& block, const JobKeys& keys,
                                                const Parameters& settings) {
    BlockTemporaries temporaries(block, settings);
    SingleFile& decrypted = temporaries.make(true);
    try {
        modern::decryptModern(decrypted, block, decrypted.path, *keys.modern);
    } catch (const modern::ModernFileError& e) {
        recordFailure(decrypted, ErrorCode::Decryption, L"Unable to decrypt: " + widen(e.what()),
                      pathText(block.path) + L": " + widen(e.what()));
        throw;
    }
    return temporaries.keep(decrypted);
}

bool isModernVersion(std::uint8_t version) {
    return version == kVersionModern || version == kVersionModernLocked;
}

// Decrypts a lighter-edition file into a new temporary with the lighter edition's key: its CRC-32 covers
// the payload as stored, which is decompressed afterwards when the header says so.
std::unique_ptr<SingleFile> decryptLiteEdition(SingleFile& block, const JobKeys& keys,
                                               const Parameters& settings) {
    BlockTemporaries temporaries(block, settings);
    const CompressionId compressionId = block.header.compressionId();
    SingleFile& decrypted = temporaries.make(true);
    decryptLiteFile(decrypted, block, settings.modeId, keys.liteKey, block.header.headerSize(),
                    block.header.originalSize());
    std::wstring digestText;
    digestFile(decrypted, kDigestCrc32, digestText);
    if (!sameDigest(decrypted, block.header)) {
        throw std::runtime_error("Digest mismatch");
    }
    if (compressionId == kCompressionNone) {
        return temporaries.keep(decrypted);
    }
    SingleFile& decompressed = temporaries.make(true);
    decompressFile(decompressed, decrypted, compressionId);
    temporaries.dispose(decrypted);
    return temporaries.keep(decompressed);
}

// The block now stands for its transformed form: its own file, a temporary piece of a partitioned file,
// goes (a block read in place from its file is the file, and stays).
void takeResult(SingleFile& block, std::unique_ptr<SingleFile> result, const Parameters& settings) {
    if (block.isGeneratedName()) {
        disposeWithSettings(block, settings);
    }
    block.takeFileOf(*result);
    block.progressFactor = result->progressFactor;
    block.state = kStateDone;
}

// Whether a block can be decrypted or checked: one that is not encrypted fails with notEncrypted, and
// one whose file already failed is skipped with a warning. A modern file that the password did not open
// goes on, to be told why.
bool readyForDecryption(SingleFile& block, const wchar_t* notEncrypted, const wchar_t* skipped) {
    block.state = kStateDone;
    if (!isDecryptableVersion(block.header.version()) && !isModernVersion(block.header.version())) {
        block.state = kStateFailed;
        block.addMessage(MessageKind::Error, notEncrypted, ErrorCode::NotEncrypted);
        return false;
    }
    if (block.parent->state == kStateFailed) {
        block.addMessage(MessageKind::Warning, skipped + pathText(block.path));
        return false;
    }
    return true;
}

} // namespace

void encryptBlock(SingleFile& block, const JobKeys& keys, const Parameters& settings) {
    SingleFile& file = *block.parent;
    block.state = kStateDone;
    const std::uint8_t version = file.header.version();
    if (isDecryptableVersion(version)) {
        block.state = kStateFailed;
        block.addMessage(MessageKind::Error,
                         version == kVersionLite ? L"File already encrypted (LITE)"
                                                 : L"File already encrypted",
                         ErrorCode::Block);
        return;
    }
    if (file.state == kStateFailed) {
        block.addMessage(MessageKind::Warning, L"Encrypt skipped " + pathText(block.path));
        return;
    }
    const bool compress = settings.applyCompressionBeforeEnc && !skipCompression(file, settings);
    try {
        takeResult(block, encryptToTemporary(block, keys, settings, compress), settings);
    } catch (...) {
        if (block.isGeneratedName()) {
            disposeQuietly(&block, settings);
        }
        failBlock(block, L"Unable to encrypt");
    }
}

void decryptBlock(SingleFile& block, const JobKeys& keys, const Parameters& settings) {
    const bool lite = block.header.version() == kVersionLite;
    if (!readyForDecryption(block, L"File not encrypted", L"Decrypt skipped ")) {
        return;
    }
    try {
        block.addMessage(MessageKind::Info, L"Mapped to " + pathText(block.path));
        auto result = lite                                      ? decryptLiteEdition(block, keys, settings)
                      : isModernVersion(block.header.version()) ? decryptModernFormat(block, keys, settings)
                                                                : decryptCurrentFormat(block, keys, settings);
        result->progressFactor = block.progressFactor;
        takeResult(block, std::move(result), settings);
    } catch (...) {
        if (block.isGeneratedName()) {
            disposeQuietly(&block, settings);
        }
        failBlock(block, lite ? L"Unable to decrypt (LITE)" : L"Unable to decrypt");
    }
}

void verifyBlock(SingleFile& block, const JobKeys& keys, const Parameters& settings) {
    SingleFile& file = *block.parent;
    const bool lite = block.header.version() == kVersionLite;
    if (!readyForDecryption(block, L"Not encrypted, or encrypted with another password",
                            L"Verify skipped ")) {
        return;
    }
    try {
        // The check stands for the block itself: its messages and progress are the block's.
        auto check = block.cloneRecord();
        check->messageOwner = &block;
        check->progressTarget = block.progressTarget;
        check->progressFactor = block.progressFactor;
        if (lite) {
            block.contentSize = checkLiteFile(*check, block, settings.modeId, keys.liteKey);
        } else if (isModernVersion(block.header.version())) {
            block.contentSize = modern::decryptModern(*check, block, std::nullopt, *keys.modern);
        } else {
            auto sink = discardingContentSink();
            block.contentSize = decryptInOnePass(*check, block, *sink, settings.cipherId, settings.modeId,
                                                 keys.fileKey, block.offset + block.header.headerSize());
        }
    } catch (const std::exception& e) {
        block.state = kStateFailed;
        if (isUserBreak(std::current_exception())) {
            block.addMessage(MessageKind::Fatal, L"User Break");
            return;
        }
        file.state = kStateFailed;
        if (!block.hasMessage(MessageKind::Error)) {
            block.addMessage(MessageKind::Error, L"Verification failed: " + widen(e.what()),
                             ErrorCode::Block);
        }
    }
}

void digestJobFile(SingleFile& file, const Parameters& settings) {
    try {
        std::wstring text = L"ok";
        digestFile(file, settings.digestId, text);
        file.state = kStateDone;
    } catch (...) {
        if (isUserBreak(std::current_exception())) {
            file.addMessage(MessageKind::Fatal, L"User Break");
            return;
        }
        recordCurrentFailure(file, ErrorCode::Digest, L"Unable to digest file.");
    }
}

} // namespace quillmarsh
