#include "job/FileOperations.h"

#include "crypto/CompressionStage.h"
#include "crypto/HeaderCodec.h"
#include "crypto/modern/ModernReader.h"

namespace quillmarsh {

namespace {

constexpr std::uint64_t kLiteHeaderDistance = 72;

std::uint64_t minus(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

std::uint64_t encryptionUnits(const SingleFile& file, const Parameters& settings) {
    std::uint64_t s = file.size;
    std::uint64_t units = 2 * s;
    if (settings.applyCompressionBeforeEnc && !skipCompression(file, settings)) {
        units += s;
    }
    // A partitioned file is read in place; only the join of its encrypted blocks copies it once more.
    if (settings.fileFormat == FileFormat::Compatible && settings.useMultithreading && settings.useCHUNKing &&
        s > settings.partitionThresholdBytes) {
        units += s;
    }
    return units;
}

std::uint64_t decryptionUnits(const SingleFile& file, std::uint64_t headerDistance, bool blocksInPlace) {
    std::uint64_t s = file.size;
    std::uint64_t units = 0;
    if (file.header.version() == kVersionModern) {
        headerDistance = file.header.headerSize(); // where its content chunks start
    }
    if (isDecryptableVersion(file.header.version())) {
        units += minus(s, headerDistance) + file.header.originalSize();
        if (file.header.compressionId() != kCompressionNone) {
            units += minus(minus(s, headerDistance), s % 16);
        }
    }
    if (file.header.blockCount() != 1 && !blocksInPlace) {
        units += 2 * s;
    }
    return units;
}

} // namespace

std::uint8_t identify(SingleFile& file, CipherId cipherId, ModeId modeId, const CryptoPP::SecByteBlock& key) {
    return probeHeader(file.path, 0, cipherId, modeId, key, file.header);
}

std::optional<std::uint8_t> identifyModern(SingleFile& file, modern::ModernKeyring& keyring) {
    return modern::probeModernFile(file.path, keyring, file.header);
}

JobSize sizeJob(const FileList& files, const Parameters& settings, int mode, bool blocksInPlace) {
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
            size.units += decryptionUnits(*file, kLiteHeaderDistance, blocksInPlace);
            break;
        case kModeAutomatic:
            size.units += file->header.version() != kVersionNotRecognised
                              ? decryptionUnits(*file, EncryptedFileHeader::kSize, false)
                              : encryptionUnits(*file, settings);
            break;
        default:
            size.units += file->size;
            break;
        }
    }
    return size;
}

} // namespace quillmarsh
