/*
 * Opens modern-format files with a keyring's password and reports them in the job's older header
 * record. openModernFile reads the header, the sealed content key when there is one and the sealed
 * metadata chunk. It then gets the master key from the keyring, derives the file key and the chunk
 * key, and opens the metadata. translateToRecord copies the result into an EncryptedFileHeader.
 * probeModernFile wraps both for identification and turns every failure into a result rather than
 * an exception.
 */
#include "crypto/modern/ModernReader.h"

#include "crypto/modern/ChunkSeal.h"
#include "platform/FileStatus.h"
#include "platform/PosixFile.h"
#include "platform/TextConversion.h"

#include <fcntl.h>
#include <vector>

namespace quillmarsh::modern {

std::optional<OpenedModernFile> openModernFile(const FileHandle& file, ModernKeyring& keyring) {
    std::array<std::uint8_t, kHeaderSize> headerBytes{};
    const std::size_t got = file.readAt(headerBytes.data(), headerBytes.size(), 0);
    // Only the bytes actually read are checked. A file shorter than the magic, or one that does
    // not begin with it, is simply not of this format; a short file that does begin with it is
    // damaged.
    if (!startsWithMagic(std::span<const std::uint8_t>(headerBytes.data(), got))) {
        return std::nullopt;
    }
    if (got < kHeaderSize) {
        throw ModernFileError(damagedAtByte(got) + " (the file ends inside its header)");
    }
    OpenedModernFile opened;
    opened.header = parseHeader(headerBytes);
    ModernHeader& header = opened.header;
    if (header.hasContentKey()) {
        // The sealed content key follows the header directly.
        const std::size_t keyBytes = file.readAt(header.sealedContentKey.data(), kSealedKeySize, kHeaderSize);
        if (keyBytes < kSealedKeySize) {
            throw ModernFileError(damagedAtByte(kHeaderSize + keyBytes) +
                                  " (the file ends inside its header)");
        }
    }
    // The sealed metadata starts at header.size() and carries its tag. All of it is read before
    // the master key is asked for, so a truncated file fails without an Argon2id derivation.
    const std::size_t sealedLength = header.metadataLength + kTagSize;
    std::vector<std::uint8_t> sealed(sealedLength);
    const std::size_t read = file.readAt(sealed.data(), sealed.size(), header.size());
    if (read < sealedLength) {
        throw ModernFileError(damagedAtByte(header.size() + read) + " (the file ends inside its metadata)");
    }
    // Comes through the keyring's cache, so files with the same salt and parameters cost one
    // derivation.
    auto master = keyring.masterKey(header.salt, header.kdf);
    std::optional<SecretKey> chunkKey = chunkKeyOf(header, deriveFileKey(*master, header.fileId));
    // An empty chunk key is reported as a wrong password or damage.
    if (!chunkKey) {
        throw ModernFileError(kWrongPasswordOrDamaged);
    }
    opened.chunkKey = *chunkKey;
    std::vector<std::uint8_t> metadata(header.metadataLength);
    // The metadata is opened as chunk 0 of the metadata kind.
    if (!ChunkSeal(opened.chunkKey, header)
             .open(metadata.data(), sealed.data(), sealed.size(), 0, ChunkKind::Metadata)) {
        // In version 2 the content key opened, so the password is right and the metadata is damaged.
        throw ModernFileError(header.hasContentKey() ? damagedAtByte(header.size())
                                                     : std::string(kWrongPasswordOrDamaged));
    }
    opened.metadata = decodeMetadata(metadata);
    return opened;
}

void translateToRecord(const OpenedModernFile& opened, EncryptedFileHeader& out) {
    using H = EncryptedFileHeader;
    out.resetTo(kVersionModern);
    out.putU64(H::kOriginalSize, opened.metadata.originalSize);
    out.putU64(H::kCreationTime, static_cast<std::uint64_t>(opened.metadata.creationTime));
    out.putU64(H::kLastWriteTime, static_cast<std::uint64_t>(opened.metadata.lastWriteTime));
    out.setName(toUtf16(widen(opened.metadata.name)));
    out.bytes[H::kCompressionId] = static_cast<std::uint8_t>(idNumber(opened.metadata.compressionId));
    // The record's header size is where the content chunks start, and the whole file counts as one
    // block.
    out.putU64(H::kHeaderSize, opened.header.contentStart());
    out.putU64(H::kBlockNumber, 1);
    out.putU64(H::kBlockCount, 1);
}

std::optional<HeaderVersion> probeModernFile(const std::filesystem::path& path, ModernKeyring& keyring,
                                             EncryptedFileHeader& out) {
    std::optional<FileHandle> file;
    try {
        // Errors while opening or reading the magic are caught below and mean the file is not
        // recognised.
        file.emplace(openRegularFile(path)); // never waits on a pipe put in the file's place
        std::array<std::uint8_t, kMagic.size()> magic{};
        if (!startsWithMagic(
                std::span<const std::uint8_t>(magic.data(), file->readAt(magic.data(), magic.size(), 0)))) {
            return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt; // unreadable: not recognised in any format
    }
    // Past the magic, any exception leaves the record reset to the locked version instead of
    // propagating.
    try {
        auto opened = openModernFile(*file, keyring);
        // Can still be nullopt if the file no longer begins with the magic when it is read again.
        if (!opened) {
            return std::nullopt;
        }
        translateToRecord(*opened, out);
        return kVersionModern;
    } catch (const std::exception&) {
        // Why it does not open is found again, and told, when the file is decrypted or verified.
        out.resetTo(kVersionModernLocked);
        return kVersionModernLocked;
    }
}

} // namespace quillmarsh::modern
