#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillmarsh {

// The modern encrypted-file format (doc/format.md, "Modern encrypted file"): a clear header with the
// file's random content key sealed under a key from the password, then the metadata sealed as chunk 0,
// then the content sealed in chunks of 64 KiB with XChaCha20-Poly1305. Every chunk's nonce holds the
// file's random nonce prefix, the chunk's index and its kind (metadata, content, last content), and every
// seal authenticates the header's clear part as associated data, so chunks can be neither reordered,
// repeated, dropped, cut nor added, nor the header changed, without failing. Version 1 files (no sealed
// content key: the chunks are sealed with the file key itself) are still read.
namespace modern {

inline constexpr std::array<std::uint8_t, 8> kMagic{0x89, 'Q', 'M', 'A', 'R', 'S', 'H', '\n'};
inline constexpr std::uint8_t kFormatVersion = 2;        // what new files get
inline constexpr std::uint8_t kFormatVersionFileKey = 1; // the first version: chunks sealed with the file key
inline constexpr std::uint8_t kKdfArgon2id13 = 1;
inline constexpr std::uint8_t kChunkSizeLog2 = 16;
inline constexpr std::size_t kChunkSize = std::size_t{1} << kChunkSizeLog2; // plaintext bytes of a full chunk
inline constexpr std::size_t kTagSize = 16;                                 // Poly1305 tag behind each chunk
inline constexpr std::size_t kSealedChunkSize = kChunkSize + kTagSize;
inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kFileIdSize = 16;
inline constexpr std::size_t kNoncePrefixSize = 16;
inline constexpr std::size_t kNonceSize = 24;

// The clear part of the header, byte by byte (integers little-endian). In version 2 the sealed content
// key follows it: the key (32 bytes), then its tag.
inline constexpr std::size_t kHeaderSize = 72;
inline constexpr std::size_t kSealedKeySize = kKeySize + kTagSize;
inline constexpr std::size_t kOffsetVersion = 8;         // u8
inline constexpr std::size_t kOffsetKdf = 9;             // u8
inline constexpr std::size_t kOffsetMetadataLength = 10; // u16
inline constexpr std::size_t kOffsetOpsLimit = 12;       // u32: Argon2id passes
inline constexpr std::size_t kOffsetMemoryKiB = 16;      // u32: Argon2id memory in KiB
inline constexpr std::size_t kOffsetChunkSizeLog2 = 20;  // u8, then three zero bytes
inline constexpr std::size_t kOffsetSalt = 24;
inline constexpr std::size_t kOffsetFileId = 40;
inline constexpr std::size_t kOffsetNoncePrefix = 56;

// The metadata (chunk 0's plaintext): fixed fields, the name, zero padding to a multiple of 64 bytes.
inline constexpr std::size_t kMetadataFixedSize = 28;
inline constexpr std::size_t kMetadataAlignment = 64;
inline constexpr std::size_t kMaxNameBytes = 1024;
inline constexpr std::size_t kMaxMetadataLength = 2048;

// What a chunk is, bound into its nonce's last byte.
enum class ChunkKind : std::uint8_t {
    Content = 0,
    LastContent = 1,
    Metadata = 2,
    ContentKey = 3, // the content key sealed in a version 2 header, at index 0
};

// The Argon2id cost of a file's master key, as its header stores it.
struct Argon2Parameters {
    std::uint32_t opsLimit = 0;  // passes over the memory
    std::uint32_t memoryKiB = 0; // memory in KiB
    friend bool operator==(const Argon2Parameters&, const Argon2Parameters&) = default;
};

// What new files get: libsodium's "moderate" cost (3 passes over 256 MiB, about a second), the least we
// write. The header stores the parameters, so later versions can raise them and still read these files.
inline constexpr Argon2Parameters kWriterParameters{3, 256 * 1024};
// The most a reader spends on a file's header: 10 passes over 1 GiB (tens of seconds at worst). Below,
// libsodium's own minimums (1 pass, 8 KiB); a file asking for less or more is refused unopened.
inline constexpr Argon2Parameters kReaderLimits{10, 1024 * 1024};
inline constexpr Argon2Parameters kLibraryMinimum{1, 8};

// The header of one file.
struct ModernHeader {
    std::uint8_t version = kFormatVersion;
    std::uint16_t metadataLength = 0;
    Argon2Parameters kdf;
    std::array<std::uint8_t, kSaltSize> salt{};
    std::array<std::uint8_t, kFileIdSize> fileId{};
    std::array<std::uint8_t, kNoncePrefixSize> noncePrefix{};
    std::array<std::uint8_t, kSealedKeySize> sealedContentKey{}; // version 2

    // The clear part, which every seal of the file authenticates.
    std::array<std::uint8_t, kHeaderSize> encode() const;
    // The whole header as the file holds it: the clear part, and in version 2 the sealed content key.
    std::vector<std::uint8_t> encodeWhole() const;
    // Whether the header holds a sealed content key (every version but the first).
    bool hasContentKey() const { return version != kFormatVersionFileKey; }
    // Where the header ends and chunk 0 (the metadata) starts.
    std::uint64_t size() const { return kHeaderSize + (hasContentKey() ? kSealedKeySize : 0); }
    // Where chunk 0 ends and the first content chunk starts.
    std::uint64_t contentStart() const { return size() + metadataLength + kTagSize; }
};

// A file of the modern format that cannot be opened: its text is what the user is told ("wrong password,
// or the file is damaged", "damaged at byte N", ...).
class ModernFileError : public std::runtime_error {
  public:
    explicit ModernFileError(const std::string& what) : std::runtime_error(what) {}
};

inline constexpr const char* kWrongPasswordOrDamaged = "wrong password, or the file is damaged";
std::string damagedAtByte(std::uint64_t offset);

// Whether the bytes begin with the magic of the modern format.
bool startsWithMagic(std::span<const std::uint8_t> bytes);

// Reads a header's clear part (the sealed content key of version 2 is read separately, as it follows).
// Throws ModernFileError for a header this program cannot use: an unknown format version, an unknown key
// derivation, another chunk size, a metadata length out of range, or Argon2id parameters beyond the limits a
// reader accepts (kReaderLimits): an attacker-made header must not make us allocate unbounded memory or
// compute for hours.
ModernHeader parseHeader(std::span<const std::uint8_t, kHeaderSize> bytes);

// The nonce of chunk index (0 is the metadata, content chunks count from 1) of the given kind.
std::array<std::uint8_t, kNonceSize> chunkNonce(const std::array<std::uint8_t, kNoncePrefixSize>& prefix,
                                                std::uint64_t index, ChunkKind kind);

// Where content chunk number i (from 0) starts in the file, and the number of content chunks of a
// payload of the given size (an empty payload is one empty last chunk).
inline std::uint64_t contentChunkOffset(const ModernHeader& header, std::uint64_t i) {
    return header.contentStart() + i * kSealedChunkSize;
}
std::uint64_t contentChunkCount(std::uint64_t payloadSize);

} // namespace modern

} // namespace quillmarsh
