#include "common/EncryptedFileHeader.h"

#include <algorithm>

namespace quillmarsh {

std::uint64_t EncryptedFileHeader::getU64(std::size_t offset) const {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        v |= static_cast<std::uint64_t>(bytes[offset + i]) << (8 * i);
    }
    return v;
}

void EncryptedFileHeader::putU64(std::size_t offset, std::uint64_t value) {
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint16_t EncryptedFileHeader::getU16(std::size_t offset) const {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void EncryptedFileHeader::putU16(std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::vector<std::uint8_t> EncryptedFileHeader::digest() const {
    std::size_t n = std::min<std::size_t>(getU16(kDigestLength), kDigestCapacity);
    return {bytes.begin() + kDigest, bytes.begin() + kDigest + n};
}

void EncryptedFileHeader::setDigest(DigestId id, const std::vector<std::uint8_t>& digest) {
    std::size_t n = std::min(digest.size(), kDigestCapacity);
    bytes[kDigestId] = static_cast<std::uint8_t>(idNumber(id));
    std::fill_n(bytes.begin() + kDigest, kDigestCapacity, 0);
    std::copy_n(digest.begin(), n, bytes.begin() + kDigest);
    putU16(kDigestLength, static_cast<std::uint16_t>(n));
}

std::u16string EncryptedFileHeader::name() const {
    std::u16string out;
    for (std::size_t i = 0; i < kNameUnits; ++i) {
        char16_t unit = static_cast<char16_t>(bytes[kName + 2 * i] | (bytes[kName + 2 * i + 1] << 8));
        if (unit == 0) {
            break;
        }
        out.push_back(unit);
    }
    return out;
}

void EncryptedFileHeader::setName(const std::u16string& name) {
    std::fill_n(bytes.begin() + kName, 2 * kNameUnits, 0);
    std::size_t n = std::min(name.size(), kNameUnits - 1);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[kName + 2 * i] = static_cast<std::uint8_t>(name[i]);
        bytes[kName + 2 * i + 1] = static_cast<std::uint8_t>(name[i] >> 8);
    }
}

void EncryptedFileHeader::resetTo(std::uint8_t version) {
    clear();
    setVersion(version);
    putU64(kBlockCount, 1);
}

} // namespace quillmarsh
