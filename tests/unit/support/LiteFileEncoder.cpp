#include "unit/support/LiteFileEncoder.h"

#include "crypto/CipherContext.h"
#include "crypto/LiteHeader.h"

#include <algorithm>
#include <cryptopp/crc.h>
#include <cryptopp/filters.h>
#include <cstring>

namespace quillmarsh::test {

namespace {

void putU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace

Bytes liteCrc(const Bytes& payload) {
    Bytes crc(4);
    CryptoPP::CRC32().CalculateDigest(crc.data(), payload.data(), payload.size());
    return crc;
}

void writeLiteFile(const std::filesystem::path& path, const LiteFileContent& content, ModeId mode,
                   const CryptoPP::SecByteBlock& liteKey) {
    Bytes plain(LiteHeader::kSize, 0);
    std::memcpy(plain.data(), LiteHeader::kSignatureText, LiteHeader::kSignatureLength);
    putU32(plain, LiteHeader::kPayloadSize, static_cast<std::uint32_t>(content.payload.size()));
    Bytes crc = liteCrc(content.payload);
    std::copy(crc.begin(), crc.end(), plain.begin() + LiteHeader::kCrc);
    putU32(plain, LiteHeader::kLastWriteTime, content.lastWriteTime);
    std::size_t nameLength = std::min(content.name.size(), LiteHeader::kNameCapacity);
    std::memcpy(plain.data() + LiteHeader::kName, content.name.data(), nameLength);
    plain[LiteHeader::kCompressionFlag] = static_cast<std::uint8_t>(content.compressionFlag);
    plain[LiteHeader::kCompressionFlag + 1] = static_cast<std::uint8_t>(content.compressionFlag >> 8);

    plain.insert(plain.end(), content.payload.begin(), content.payload.end());
    Bytes filler = patternBytes((16 - plain.size() % 16) % 16, 99);
    plain.insert(plain.end(), filler.begin(), filler.end());

    auto context = CipherContext::create(Direction::Encrypt, kCipherAes, mode, liteKey, liteKey.data());
    Bytes encrypted(plain.size());
    CryptoPP::StreamTransformationFilter filter(context->mode(),
                                                new CryptoPP::ArraySink(encrypted.data(), encrypted.size()),
                                                CryptoPP::StreamTransformationFilter::NO_PADDING);
    filter.Put(plain.data(), plain.size());
    filter.MessageEnd();
    writeBytes(path, encrypted);
}

} // namespace quillmarsh::test
