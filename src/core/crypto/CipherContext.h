#pragma once

#include "common/Catalogue.h"

#include <cryptopp/cryptlib.h>
#include <cryptopp/secblock.h>
#include <cstdint>
#include <memory>
#include <span>

namespace quillmarsh {

class ProgressSink;

enum class Direction { Encrypt, Decrypt };

// The cipher objects of one header or body transform. Built per transform and never shared between
// threads; releasing it wipes the IV and the key schedule.
class CipherContext {
  public:
    static constexpr std::size_t kIvSize = 16;

    // Returns null for a cipher or mode number outside the catalogue. The key is used whole; the IV is
    // the first 16 bytes of ivSource (unused by ecb).
    static std::unique_ptr<CipherContext> create(Direction direction, CipherId cipher, ModeId mode,
                                                 const CryptoPP::SecByteBlock& key,
                                                 const CryptoPP::byte* ivSource);

    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    ~CipherContext();

    CryptoPP::StreamTransformation& mode() { return *mode_; }

    ProgressSink* progressTarget = nullptr;
    double progressFactor = 0.0;

  private:
    CipherContext() = default;

    CryptoPP::SecByteBlock iv_{kIvSize};
    std::unique_ptr<CryptoPP::BlockCipher> cipher_;
    std::unique_ptr<CryptoPP::StreamTransformation> mode_; // wraps cipher_, so it goes first
};

// The context of a body transform: the IV is the first 16 bytes of ivSource. Throws std::invalid_argument
// for an IV source shorter than 16 bytes and for a cipher or mode outside the catalogue.
std::unique_ptr<CipherContext> makeBodyContext(Direction direction, CipherId cipher, ModeId mode,
                                               const CryptoPP::SecByteBlock& key,
                                               std::span<const std::uint8_t> ivSource);

} // namespace quillmarsh
