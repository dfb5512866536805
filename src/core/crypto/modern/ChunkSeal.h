#pragma once

#include "crypto/modern/ModernFormat.h"
#include "crypto/modern/ModernKeys.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillmarsh::modern {

// Seals and opens the chunks of one file: XChaCha20-Poly1305 (libsodium's IETF construction) with the
// file's key, the nonce of the chunk's index and kind, and the file's clear header as associated data.
class ChunkSeal {
  public:
    ChunkSeal(const SecretKey& fileKey, const ModernHeader& header);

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

} // namespace quillmarsh::modern
