#include "crypto/modern/ChunkSeal.h"

#include <sodium.h>
#include <stdexcept>

namespace quillmarsh::modern {

ChunkSeal::ChunkSeal(const SecretKey& chunkKey, const ModernHeader& header)
    : key(chunkKey), associated(header.encode()), noncePrefix(header.noncePrefix) {
    ensureSodium();
    static_assert(kNonceSize == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    static_assert(kTagSize == crypto_aead_xchacha20poly1305_ietf_ABYTES);
    static_assert(kKeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
}

void ChunkSeal::seal(std::uint8_t* sealed, const std::uint8_t* plain, std::size_t n, std::uint64_t index,
                     ChunkKind kind) const {
    const auto nonce = chunkNonce(noncePrefix, index, kind);
    unsigned long long written = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(sealed, &written, plain, n, associated.data(),
                                                   associated.size(), nullptr, nonce.data(),
                                                   key.data()) != 0) {
        throw std::runtime_error("XChaCha20-Poly1305 refused to seal a chunk");
    }
}

bool ChunkSeal::open(std::uint8_t* plain, const std::uint8_t* sealed, std::size_t sealedLength,
                     std::uint64_t index, ChunkKind kind) const {
    if (sealedLength < kTagSize) {
        return false;
    }
    const auto nonce = chunkNonce(noncePrefix, index, kind);
    unsigned long long opened = 0;
    return crypto_aead_xchacha20poly1305_ietf_decrypt(plain, &opened, nullptr, sealed, sealedLength,
                                                      associated.data(), associated.size(), nonce.data(),
                                                      key.data()) == 0;
}

void sealContentKey(ModernHeader& header, const SecretKey& fileKey, const SecretKey& contentKey) {
    ChunkSeal(fileKey, header)
        .seal(header.sealedContentKey.data(), contentKey.data(), SecretKey::size(), 0, ChunkKind::ContentKey);
}

std::optional<SecretKey> chunkKeyOf(const ModernHeader& header, const SecretKey& fileKey) {
    if (!header.hasContentKey()) {
        return fileKey;
    }
    SecretKey contentKey;
    if (!ChunkSeal(fileKey, header)
             .open(contentKey.data(), header.sealedContentKey.data(), header.sealedContentKey.size(), 0,
                   ChunkKind::ContentKey)) {
        return std::nullopt;
    }
    return contentKey;
}

} // namespace quillmarsh::modern
