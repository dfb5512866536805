#pragma once

#include "common/Catalogue.h"
#include "unit/support/CryptoTestSupport.h"

#include <cryptopp/secblock.h>
#include <cstdint>
#include <filesystem>
#include <string>

namespace quillmarsh::test {

// Writes files in the lighter edition's format, which the product only reads: a 1088-byte header
// (signature, payload size, CRC-32, time, 8-bit name, compression flag), the payload and filler up to
// a whole cipher block, all encrypted as one aes stream with the key as IV and no padding.
struct LiteFileContent {
    Bytes payload;
    std::string name = "payload.bin"; // 8-bit characters; longer than the field is cut without terminator
    std::uint16_t compressionFlag = 0;
    std::uint32_t lastWriteTime = 1234567890;
};

void writeLiteFile(const std::filesystem::path& path, const LiteFileContent& content, ModeId mode,
                   const CryptoPP::SecByteBlock& liteKey);

// The CRC-32 bytes the lighter edition stores for a payload.
Bytes liteCrc(const Bytes& payload);

} // namespace quillmarsh::test
