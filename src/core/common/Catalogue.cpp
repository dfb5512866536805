#include "common/Catalogue.h"

#include <array>
#include <ostream>

namespace quillmarsh {

namespace {

struct DigestInfo {
    const char* name;
    std::size_t bytes;
    int shownDigestBits;
    int shownBlockBits;
};

// Indexed by DigestId - 1.
constexpr std::array<DigestInfo, 15> kDigests{{
    {"crc32", 4, 32, 32},
    {"sha1", 20, 160, 512},
    {"sha256", 32, 256, 512},
    {"sha512", 64, 512, 1024},
    {"sha3-256", 32, 256, 1088},
    {"sha3-512", 64, 512, 576},
    {"shake-128", 32, 256, 1344},
    {"shake-256", 64, 512, 1088},
    {"whirlpool", 64, 512, 512},
    {"tiger", 24, 192, 512},
    {"ripemd128", 16, 128, 512},
    {"ripemd256", 32, 256, 512},
    {"ripemd320", 40, 320, 512},
    {"blake2b", 64, 512, 1024},
    {"blake2s", 32, 256, 512},
}};

std::map<std::string, DigestId> digestEntries() {
    std::map<std::string, DigestId> entries;
    for (std::size_t i = 0; i < kDigests.size(); ++i) {
        entries.emplace(kDigests[i].name, DigestId{static_cast<int>(i + 1)});
    }
    return entries;
}

} // namespace

template <typename Number> Number NameTable<Number>::lookup(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? Number{} : it->second;
}

template <typename Number> std::string NameTable<Number>::nameOf(Number number) const {
    for (const auto& [name, value] : entries_) {
        if (value == number) {
            return name;
        }
    }
    return {};
}

std::ostream& operator<<(std::ostream& out, CipherId id) {
    return out << idNumber(id);
}

std::ostream& operator<<(std::ostream& out, ModeId id) {
    return out << idNumber(id);
}

std::ostream& operator<<(std::ostream& out, DigestId id) {
    return out << idNumber(id);
}

std::ostream& operator<<(std::ostream& out, CompressionId id) {
    return out << idNumber(id);
}

template class NameTable<CipherId>;
template class NameTable<ModeId>;
template class NameTable<DigestId>;
template class NameTable<CompressionId>;
template class NameTable<int>;

CipherCatalogue::CipherCatalogue()
    : ciphers({{"aes", kCipherAes},
               {"rijndael", kCipherRijndael},
               {"serpent", kCipherSerpent},
               {"twofish", kCipherTwofish},
               {"rc6", kCipherRc6},
               {"mars", kCipherMars}}),
      modes({{"cbc", kModeCbc}, {"cfb", kModeCfb}, {"ecb", kModeEcb}, {"ofb", kModeOfb}, {"ctr", kModeCtr}}),
      keyLengths({{"128", 16}, {"192", 24}, {"256", 32}}) {}

int CipherCatalogue::blockBits(const std::string& cipherName) const {
    return ciphers.lookup(cipherName) != kCipherNone ? 128 : 0;
}

DigestCatalogue::DigestCatalogue() : digests(digestEntries()) {}

std::size_t DigestCatalogue::digestSize(DigestId id) {
    const int number = idNumber(id);
    return number >= 1 && number <= static_cast<int>(kDigests.size()) ? kDigests[number - 1].bytes : 0;
}

int DigestCatalogue::shownDigestBits(const std::string& name) const {
    const int number = idNumber(digests.lookup(name));
    return number != 0 ? kDigests[number - 1].shownDigestBits : 160;
}

int DigestCatalogue::shownBlockBits(const std::string& name) const {
    const int number = idNumber(digests.lookup(name));
    return number != 0 ? kDigests[number - 1].shownBlockBits : 512;
}

CompressionCatalogue::CompressionCatalogue()
    : compressions({{"gzip", kCompressionGzip},
                    {"bzip2", kCompressionBzip2},
                    {"lzma", kCompressionLzma},
                    {"zstd", kCompressionZstd}}),
      levels({{"fastest", 1}, {"fast", 3}, {"normal", 5}, {"good", 7}, {"best", 9}}) {}

} // namespace quillmarsh
