#pragma once

#include "crypto/modern/ModernFormat.h"
#include "crypto/modern/ModernKeys.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillmarsh::modern {

// Seals and opens the chunks of one file: XChaCha20-Poly1305 (libsodium's IETF construction) with the
// key given, the nonce of the chunk's index and kind, and the file's clear header as associated data.
// The chunks' key is the file's content key (the file key in version 1); the content key itself is
// sealed the same way with the file key.
class ChunkSeal {
  public:
    ChunkSeal(const SecretKey& key, const ModernHeader& header);

    // Seals n bytes of plain into sealed, which receives n + kTagSize bytes.
    void seal(std::uint8_t* sealed, const std::uint8_t* plain, std::size_t n, std::uint64_t index,
              ChunkKind kind) const;

    // Opens sealedLength bytes (at least kTagSize) into plain, which receives sealedLength - kTagSize
    // bytes; false when they do not authenticate as chunk index of that kind (plain is then zeroed).
    bool open(std::uint8_t* plain, const std::uint8_t* sealed, std::size_t sealedLength, std::uint64_t index,
              ChunkKind kind) const;

  private:
    SecretKey key;
    std::array<std::uint8_t, kHeaderSize> associated;
    std::array<std::uint8_t, kNoncePrefixSize> noncePrefix;
};

// Seals a version 2 file's content key into its header with the file key.
void sealContentKey(ModernHeader& header, const SecretKey& fileKey, const SecretKey& contentKey);

// The key a file's chunks are sealed with: in version 2 its content key, opened with the file key; in
// version 1 the file key. nullopt when the sealed content key does not open (a wrong password, or a
// damaged header).
std::optional<SecretKey> chunkKeyOf(const ModernHeader& header, const SecretKey& fileKey);

} // namespace quillmarsh::modern
