#pragma once

#include "common/Catalogue.h"
#include "common/HeaderBytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmarsh {

// The version byte of a header after it was read and normalised.
enum HeaderVersion : std::uint8_t {
    kVersionNotRecognised = 0, // not ours, wrong key or settings, too short, or damaged
    kVersionUnmanaged = 1,     // our signature, but a version byte we do not know
    kVersionModernLocked = 2,  // the modern format's magic, but the job's password does not open it
    kVersionLite = 16,         // a lighter-edition header, translated into this record
    kVersionCurrent = 32,      // current format, header digest verified
    kVersionModern = 48,       // the modern format, its metadata opened and translated into this record
};

// Whether a file of this version can be decrypted: the current format, the lighter edition's or the
// modern format.
inline bool isDecryptableVersion(std::uint8_t version) {
    return version == kVersionLite || version >= kVersionCurrent;
}

// The 2496-byte plaintext header record that starts every encrypted file (and every block of a
// partitioned one). doc/format.md describes each field; integers are little-endian.
struct EncryptedFileHeader {
    static constexpr std::size_t kSize = 2496;

    static constexpr std::size_t kRandomPrefix = 0;   // 32 bytes; 0..15 are the body IV
    static constexpr std::size_t kSignature = 32;     // 16 bytes
    static constexpr std::size_t kRevision = 48;      // u16
    static constexpr std::size_t kHeaderSize = 56;    // u64
    static constexpr std::size_t kVersion = 64;       // u8
    static constexpr std::size_t kOriginalSize = 72;  // u64
    static constexpr std::size_t kCreationTime = 80;  // i64
    static constexpr std::size_t kLastWriteTime = 88; // i64
    static constexpr std::size_t kName = 96;          // 2048 bytes of UTF-16LE, zero-terminated
    static constexpr std::size_t kNameUnits = 1024;
    static constexpr std::size_t kPayloadSize = 2144; // u64
    static constexpr std::size_t kBlockNumber = 2152; // u64
    static constexpr std::size_t kBlockCount = 2160;  // u64
    static constexpr std::size_t kDigestId = 2168;    // u8
    static constexpr std::size_t kDigest = 2169;      // 257 bytes
    static constexpr std::size_t kDigestCapacity = 257;
    static constexpr std::size_t kDigestLength = 2426;  // u16
    static constexpr std::size_t kCompressionId = 2428; // u8
    static constexpr std::size_t kHeaderDigest = 2432;  // 64 bytes: SHA3-512 of bytes 0..2431
    static constexpr std::size_t kHeaderDigestSize = 64;

    static constexpr const char* kSignatureText = "_Quillmarsh2021_";
    static constexpr std::uint16_t kCurrentRevision = 1;

    HeaderBytes<kSize> bytes;

    void clear() { bytes.fill(0); }

    std::uint64_t getU64(std::size_t offset) const;
    void putU64(std::size_t offset, std::uint64_t value);
    std::uint16_t getU16(std::size_t offset) const;
    void putU16(std::size_t offset, std::uint16_t value);

    std::uint8_t version() const { return bytes[kVersion]; }
    void setVersion(std::uint8_t v) { bytes[kVersion] = v; }
    std::uint64_t headerSize() const { return getU64(kHeaderSize); }
    std::uint64_t originalSize() const { return getU64(kOriginalSize); }
    std::int64_t creationTime() const { return static_cast<std::int64_t>(getU64(kCreationTime)); }
    std::int64_t lastWriteTime() const { return static_cast<std::int64_t>(getU64(kLastWriteTime)); }
    std::uint64_t payloadSize() const { return getU64(kPayloadSize); }
    std::uint64_t blockNumber() const { return getU64(kBlockNumber); }
    std::uint64_t blockCount() const { return getU64(kBlockCount); }
    DigestId digestId() const { return DigestId{bytes[kDigestId]}; }
    CompressionId compressionId() const { return CompressionId{bytes[kCompressionId]}; }

    // The content digest: the first N bytes of the digest field, N from its length field.
    std::vector<std::uint8_t> digest() const;
    void setDigest(DigestId digestId, const std::vector<std::uint8_t>& digest);

    // The stored name up to its terminating zero unit.
    std::u16string name() const;
    // Stores at most kNameUnits - 1 units and the terminating zero; the rest of the field is zeroed.
    void setName(const std::u16string& name);

    // The unrecognised state: all zero except the version byte and a block count of 1.
    void resetTo(std::uint8_t version);
};

} // namespace quillmarsh
