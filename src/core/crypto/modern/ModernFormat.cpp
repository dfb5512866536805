/*
 * Writes and reads the modern header byte by byte, and derives each chunk's nonce and the content
 * chunk count. encode lays the clear part out at the fixed offsets; encodeWhole adds the sealed
 * content key when the version has one. parseHeader checks the magic, version, key derivation,
 * chunk size, metadata length and Argon2id cost in that order, and throws ModernFileError at the
 * first field it cannot use, before it builds the header. Two little-endian helpers serve both
 * directions.
 */
#include "crypto/modern/ModernFormat.h"

#include <algorithm>

namespace quillmarsh::modern {

namespace {

// Stores the lowest byte first: a u16 of 0x1234 becomes 0x34, 0x12. Widening to 64 bits first
// keeps every shift, up to 56, on a 64-bit value.
template <class Integer> void putLittleEndian(std::uint8_t* at, Integer value) {
    for (std::size_t i = 0; i < sizeof(Integer); ++i) {
        at[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
}

// Mirrors putLittleEndian: byte i is shifted into bits 8i and up, then the result is cut to
// Integer's width.
template <class Integer> Integer getLittleEndian(const std::uint8_t* at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(Integer); ++i) {
        value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    }
    return static_cast<Integer>(value);
}

} // namespace

std::string damagedAtByte(std::uint64_t offset) {
    return "damaged at byte " + std::to_string(offset);
}

// The array starts zeroed, so the three bytes after the chunk size byte stay zero, which
// parseHeader requires. The key derivation and chunk size bytes are always this program's
// constants; only the version comes from the field.
std::array<std::uint8_t, kHeaderSize> ModernHeader::encode() const {
    std::array<std::uint8_t, kHeaderSize> bytes{};
    std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
    bytes[kOffsetVersion] = version;
    bytes[kOffsetKdf] = kKdfArgon2id13;
    putLittleEndian<std::uint16_t>(&bytes[kOffsetMetadataLength], metadataLength);
    putLittleEndian<std::uint32_t>(&bytes[kOffsetOpsLimit], kdf.opsLimit);
    putLittleEndian<std::uint32_t>(&bytes[kOffsetMemoryKiB], kdf.memoryKiB);
    bytes[kOffsetChunkSizeLog2] = kChunkSizeLog2;
    std::copy(salt.begin(), salt.end(), bytes.begin() + kOffsetSalt);
    std::copy(fileId.begin(), fileId.end(), bytes.begin() + kOffsetFileId);
    std::copy(noncePrefix.begin(), noncePrefix.end(), bytes.begin() + kOffsetNoncePrefix);
    return bytes;
}

// size() is 72 bytes for version 1 and 72 + 48 = 120 otherwise, so a version 1 header gets only
// the clear part.
std::vector<std::uint8_t> ModernHeader::encodeWhole() const {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size()));
    const auto clear = encode();
    std::copy(clear.begin(), clear.end(), bytes.begin());
    if (hasContentKey()) {
        std::copy(sealedContentKey.begin(), sealedContentKey.end(), bytes.begin() + kHeaderSize);
    }
    return bytes;
}

// The length test comes first, so a span shorter than the magic is refused without reading past
// its end.
bool startsWithMagic(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), bytes.begin());
}

ModernHeader parseHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
    if (!startsWithMagic(bytes)) {
        throw ModernFileError(damagedAtByte(0));
    }
    // Version 0 counts as damage; a version above kFormatVersion is reported as coming from a
    // newer program.
    if (bytes[kOffsetVersion] < kFormatVersionFileKey) {
        throw ModernFileError(damagedAtByte(kOffsetVersion) + ": modern format version 0");
    }
    if (bytes[kOffsetVersion] > kFormatVersion) {
        throw ModernFileError("made by a newer program: modern format version " +
                              std::to_string(bytes[kOffsetVersion]) + ", this program reads versions 1 to " +
                              std::to_string(kFormatVersion));
    }
    if (bytes[kOffsetKdf] != kKdfArgon2id13) {
        throw ModernFileError(damagedAtByte(kOffsetKdf) + ": unknown key derivation " +
                              std::to_string(bytes[kOffsetKdf]));
    }
    if (bytes[kOffsetChunkSizeLog2] != kChunkSizeLog2 || bytes[kOffsetChunkSizeLog2 + 1] != 0 ||
        bytes[kOffsetChunkSizeLog2 + 2] != 0 || bytes[kOffsetChunkSizeLog2 + 3] != 0) {
        throw ModernFileError(damagedAtByte(kOffsetChunkSizeLog2) + ": unknown chunk size");
    }
    ModernHeader header;
    header.version = bytes[kOffsetVersion];
    header.metadataLength = getLittleEndian<std::uint16_t>(&bytes[kOffsetMetadataLength]);
    // The length must lie in [28, 2048] and be a multiple of 64, so 64 is the smallest accepted:
    // 28 alone fails the alignment test.
    if (header.metadataLength < kMetadataFixedSize || header.metadataLength > kMaxMetadataLength ||
        header.metadataLength % kMetadataAlignment != 0) {
        throw ModernFileError(damagedAtByte(kOffsetMetadataLength) + ": metadata length " +
                              std::to_string(header.metadataLength));
    }
    header.kdf.opsLimit = getLittleEndian<std::uint32_t>(&bytes[kOffsetOpsLimit]);
    header.kdf.memoryKiB = getLittleEndian<std::uint32_t>(&bytes[kOffsetMemoryKiB]);
    // These limits are checked before any key is derived, so an out-of-range cost is refused
    // without spending its memory or time.
    if (header.kdf.opsLimit < kLibraryMinimum.opsLimit || header.kdf.opsLimit > kReaderLimits.opsLimit ||
        header.kdf.memoryKiB < kLibraryMinimum.memoryKiB || header.kdf.memoryKiB > kReaderLimits.memoryKiB) {
        throw ModernFileError("its key derivation asks for " + std::to_string(header.kdf.opsLimit) +
                              " passes over " + std::to_string(header.kdf.memoryKiB) +
                              " KiB; this program accepts 1 to " + std::to_string(kReaderLimits.opsLimit) +
                              " passes over 8 to " + std::to_string(kReaderLimits.memoryKiB) + " KiB");
    }
    std::copy_n(bytes.begin() + kOffsetSalt, kSaltSize, header.salt.begin());
    std::copy_n(bytes.begin() + kOffsetFileId, kFileIdSize, header.fileId.begin());
    std::copy_n(bytes.begin() + kOffsetNoncePrefix, kNoncePrefixSize, header.noncePrefix.begin());
    // sealedContentKey is left zeroed; the caller reads it from the bytes after the clear part.
    return header;
}

// 16 prefix bytes, then 7 index bytes, then the kind make 24 bytes. Index 1 as Content gives bytes
// 16 to 22 as 00 00 00 00 00 00 01, and byte 23 as 0.
std::array<std::uint8_t, kNonceSize> chunkNonce(const std::array<std::uint8_t, kNoncePrefixSize>& prefix,
                                                std::uint64_t index, ChunkKind kind) {
    std::array<std::uint8_t, kNonceSize> nonce{};
    std::copy(prefix.begin(), prefix.end(), nonce.begin());
    // Seven bytes of index, big-endian, as the STREAM construction counts.
    for (std::size_t i = 0; i < 7; ++i) {
        nonce[kNoncePrefixSize + i] = static_cast<std::uint8_t>(index >> (8 * (6 - i)));
    }
    nonce[kNonceSize - 1] = static_cast<std::uint8_t>(kind);
    return nonce;
}

// 0 bytes gives 1 chunk, 65536 gives 1, and 65537 gives 2.
std::uint64_t contentChunkCount(std::uint64_t payloadSize) {
    return payloadSize == 0 ? 1 : (payloadSize + kChunkSize - 1) / kChunkSize;
}

} // namespace quillmarsh::modern
