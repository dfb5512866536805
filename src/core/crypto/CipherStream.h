#pragma once

#include "common/Catalogue.h"

#include <cryptopp/secblock.h>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillmarsh {

class SingleFile;

// Bytes moved through a cipher between two progress reports and stop tests.
inline constexpr std::size_t kCipherStepSize = 4 * 1024 * 1024;

// The three body transforms. Each streams its files, reports progress to the destination's progress
// target (bytes x the destination's factor, with its display path) and tests the stop flag after every
// step, throwing UserBreak. Messages go to the destination's message owner. On any failure the
// destination is marked failed, "Unable to encrypt <path>" / "Unable to decrypt <path>" (Error, code 260
// / 261) and the error's own text (Debug, same code) are added, and the error is rethrown; what was
// written so far stays for the caller to dispose of.

// Appends the encrypted content of source to destination, whose header was just written. ivSource holds
// at least 16 bytes (the header's random prefix). Returns the destination's size.
std::uint64_t encryptBody(SingleFile& destination, const SingleFile& source, CipherId cipher, ModeId mode,
                          const CryptoPP::SecByteBlock& fileKey, std::span<const std::uint8_t> ivSource);

// Writes the decrypted body of source, which starts at bodyStart, to destination (truncated first).
// ecb and cbc padding is checked and removed. Returns the destination's size.
std::uint64_t decryptBody(SingleFile& destination, const SingleFile& source, CipherId cipher, ModeId mode,
                          const CryptoPP::SecByteBlock& fileKey, std::span<const std::uint8_t> ivSource,
                          std::uint64_t bodyStart);

// Decrypts a lighter-edition file (always aes, the lite key as IV, no padding) into destination: the
// encrypted header's bodyStart bytes run through the cipher but are dropped, and the output is cut to
// payloadSize. Returns payloadSize.
std::uint64_t decryptLiteFile(SingleFile& destination, const SingleFile& source, ModeId mode,
                              const CryptoPP::SecByteBlock& liteKey, std::uint64_t bodyStart,
                              std::uint64_t payloadSize);

} // namespace quillmarsh
