#include "crypto/LiteHeader.h"

#include "common/Catalogue.h"
#include "platform/FileStatus.h"

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>

namespace quillmarsh {

namespace {

std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::u16string translatedName(const std::uint8_t* decrypted, std::uint16_t compressionFlag) {
    const char* stored = reinterpret_cast<const char*>(decrypted + LiteHeader::kName);
    std::string name(stored, strnlen(stored, LiteHeader::kNameCapacity));
    if (compressionFlag != 0) {
        static const std::regex kCompressionSuffix(R"(\.gz|\.bz)");
        name = std::regex_replace(name, kCompressionSuffix, "");
    }
    // The lighter edition does not record its character set; Latin-1 keeps every byte distinct.
    std::u16string units;
    units.reserve(name.size());
    for (char c : name) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return units;
}

} // namespace

bool hasLiteSignature(const std::uint8_t* decrypted, std::size_t length) {
    return length >= LiteHeader::kSignatureLength &&
           std::memcmp(decrypted + LiteHeader::kSignature, LiteHeader::kSignatureText,
                       LiteHeader::kSignatureLength) == 0;
}

void translateLiteHeader(const std::uint8_t* decrypted, EncryptedFileHeader& record) {
    using H = EncryptedFileHeader;
    const std::uint16_t flag = static_cast<std::uint16_t>(decrypted[LiteHeader::kCompressionFlag] |
                                                          decrypted[LiteHeader::kCompressionFlag + 1] << 8);
    record.clear();
    record.putU64(H::kOriginalSize, readU32(decrypted + LiteHeader::kPayloadSize));
    record.putU64(H::kHeaderSize, LiteHeader::kSize);
    record.putU64(H::kCreationTime, static_cast<std::uint64_t>(currentTimeSeconds()));
    record.putU64(H::kLastWriteTime, readU32(decrypted + LiteHeader::kLastWriteTime));
    record.putU16(H::kRevision, LiteHeader::kTranslatedRevision);
    record.bytes[H::kCompressionId] = (flag == 1 || flag == 2) ? static_cast<std::uint8_t>(flag) : 0;
    record.setDigest(kDigestCrc32, {decrypted + LiteHeader::kCrc, decrypted + LiteHeader::kCrc + 4});
    record.setName(translatedName(decrypted, flag));
    std::memcpy(record.bytes.data() + H::kSignature, H::kSignatureText, 16);
    record.setVersion(kVersionLite);
    record.putU64(H::kBlockNumber, 0);
    record.putU64(H::kBlockCount, 1);
    record.putU64(H::kPayloadSize, 0);
}

} // namespace quillmarsh
