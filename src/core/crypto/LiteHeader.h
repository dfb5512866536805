#pragma once

#include "common/EncryptedFileHeader.h"

#include <cstddef>
#include <cstdint>

namespace quillmarsh {

// The 1088-byte header at the start of a lighter-edition file, after decryption. The product only reads
// these; doc/format.md describes the fields. Integers are little-endian.
struct LiteHeader {
    static constexpr std::size_t kSize = 1088;

    static constexpr std::size_t kSignature = 0;      // 8 bytes
    static constexpr std::size_t kPayloadSize = 12;   // u32
    static constexpr std::size_t kCrc = 16;           // 4 bytes
    static constexpr std::size_t kLastWriteTime = 20; // u32
    static constexpr std::size_t kName = 24;          // 8-bit characters, zero-terminated
    static constexpr std::size_t kNameCapacity = 1034;
    static constexpr std::size_t kCompressionFlag = 1058; // u16: 1 gzip, 2 bzip2, else none

    static constexpr const char* kSignatureText = "QuillLit";
    static constexpr std::size_t kSignatureLength = 8;
    static constexpr std::uint16_t kTranslatedRevision = 256;
};

// True when the first bytes of a decrypted block carry the lighter-edition signature.
bool hasLiteSignature(const std::uint8_t* decrypted, std::size_t length);

// Fills record from a decrypted lighter-edition header (kSize bytes): version 16, header size 1088,
// the payload size as original size, crc32 as content digest, the compression flag as compression id,
// and the stored name. When the flag is not 0 every ".gz" and ".bz" is taken out of the name; each
// byte becomes the code point of the same value; the name is cut to the record's 1023 units.
// Fields the translation does not name are zero.
void translateLiteHeader(const std::uint8_t* decrypted, EncryptedFileHeader& record);

} // namespace quillmarsh
