/*
 * Turns a file's metadata into the little-endian byte layout sealed in a modern file's first
 * chunk, and back. encode writes the fixed fields at the offsets below, then the name, then zero
 * padding up to the alignment. decodeMetadata reads the same offsets and refuses any byte the
 * encoder could not have written, reporting it as a wrong password or damage.
 */
#include "crypto/modern/ModernMetadata.h"

#include "crypto/modern/ModernFormat.h"

#include <algorithm>
#include <stdexcept>

namespace quillmarsh::modern {

namespace {

// Offsets within the fixed part; the name follows it at kName.
constexpr std::size_t kOriginalSize = 0;   // u64
constexpr std::size_t kCreationTime = 8;   // i64
constexpr std::size_t kLastWriteTime = 16; // i64
constexpr std::size_t kCompression = 24;   // u8, then one zero byte
constexpr std::size_t kNameLength = 26;    // u16
constexpr std::size_t kName = kMetadataFixedSize;

// Writes the least significant byte first: 0x0102 at offset 8 sets byte 8 to 0x02, byte 9 to 0x01
// and the six after to zero. There is no bounds check, so the vector must already be large enough.
void putU64(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value) {
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint64_t getU64(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

// Prefixes the shared wrong-password-or-damaged text, because opened metadata that breaks the
// rules is not told apart from damage.
ModernFileError damagedMetadata(const std::string& why) {
    return ModernFileError(std::string(kWrongPasswordOrDamaged) + " (its metadata " + why + ")");
}

} // namespace

std::vector<std::uint8_t> ModernMetadata::encode() const {
    // Checked before anything is sized, which keeps the length within the two bytes it is stored
    // in.
    if (name.size() > kMaxNameBytes) {
        throw std::length_error("the name has " + std::to_string(name.size()) + " bytes; at most " +
                                std::to_string(kMaxNameBytes) + " fit the modern format");
    }
    const std::size_t used = kName + name.size();
    // Rounds up to the next multiple of the alignment: with an alignment of 64, 70 used bytes give
    // (70 + 63) / 64 * 64 = 128, and 64 stay 64. The vector starts all zero, so the byte after the
    // compression id and the padding need no writes.
    std::vector<std::uint8_t> bytes((used + kMetadataAlignment - 1) / kMetadataAlignment * kMetadataAlignment,
                                    0);
    putU64(bytes, kOriginalSize, originalSize);
    putU64(bytes, kCreationTime, static_cast<std::uint64_t>(creationTime));
    putU64(bytes, kLastWriteTime, static_cast<std::uint64_t>(lastWriteTime));
    bytes[kCompression] = static_cast<std::uint8_t>(idNumber(compressionId));
    // The name length is stored in two bytes, low byte first: a 300-byte name gives 44 and 1.
    bytes[kNameLength] = static_cast<std::uint8_t>(name.size());
    bytes[kNameLength + 1] = static_cast<std::uint8_t>(name.size() >> 8);
    std::copy(name.begin(), name.end(), bytes.begin() + kName);
    return bytes;
}

ModernMetadata decodeMetadata(const std::vector<std::uint8_t>& bytes) {
    // Every fixed field below is read without a bounds check, so anything shorter is refused
    // first.
    if (bytes.size() < kMetadataFixedSize) {
        throw damagedMetadata("is too short");
    }
    ModernMetadata metadata;
    metadata.originalSize = getU64(bytes, kOriginalSize);
    metadata.creationTime = static_cast<std::int64_t>(getU64(bytes, kCreationTime));
    metadata.lastWriteTime = static_cast<std::int64_t>(getU64(bytes, kLastWriteTime));
    const std::uint8_t compression = bytes[kCompression];
    // Accepts any id from 0 up to zstd's number, and the byte after it must be zero, as the
    // encoder leaves it.
    if (compression > idNumber(kCompressionZstd) || bytes[kCompression + 1] != 0) {
        throw damagedMetadata("names compression " + std::to_string(compression));
    }
    metadata.compressionId = CompressionId{compression};
    const std::size_t nameLength = bytes[kNameLength] | (std::size_t{bytes[kNameLength + 1]} << 8);
    // The name must keep the encoder's limit and also lie within the bytes given.
    if (nameLength > kMaxNameBytes || kName + nameLength > bytes.size()) {
        throw damagedMetadata("holds a name of " + std::to_string(nameLength) + " bytes");
    }
    metadata.name.assign(bytes.begin() + kName,
                         bytes.begin() + static_cast<std::ptrdiff_t>(kName + nameLength));
    // Everything after the name is padding and must be zero.
    if (!std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(kName + nameLength), bytes.end(),
                     [](std::uint8_t b) { return b == 0; })) {
        throw damagedMetadata("padding is not zero");
    }
    return metadata;
}

} // namespace quillmarsh::modern
