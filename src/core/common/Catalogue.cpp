#include "common/Catalogue.h"

#include <array>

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

std::map<std::string, int> digestEntries() {
    std::map<std::string, int> entries;
    for (std::size_t i = 0; i < kDigests.size(); ++i) {
        entries.emplace(kDigests[i].name, static_cast<int>(i + 1));
    }
    return entries;
}

} // namespace

int NameTable::lookup(const std::string& name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? 0 : it->second;
}

std::string NameTable::nameOf(int number) const {
    for (const auto& [name, value] : entries_) {
        if (value == number) {
            return name;
        }
    }
    return {};
}

CipherCatalogue::CipherCatalogue()
    : ciphers({{"aes", 1}, {"rijndael", 2}, {"serpent", 3}, {"twofish", 4}, {"rc6", 5}, {"mars", 6}}),
      modes({{"cbc", 1}, {"cfb", 2}, {"ecb", 3}, {"ofb", 4}, {"ctr", 5}}),
      keyLengths({{"128", 16}, {"192", 24}, {"256", 32}}) {}

int CipherCatalogue::blockBits(const std::string& cipherName) const {
    return ciphers.lookup(cipherName) != 0 ? 128 : 0;
}

DigestCatalogue::DigestCatalogue() : digests(digestEntries()) {}

std::size_t DigestCatalogue::digestSize(DigestId id) {
    return id >= 1 && id <= static_cast<int>(kDigests.size()) ? kDigests[id - 1].bytes : 0;
}

int DigestCatalogue::shownDigestBits(const std::string& name) const {
    int id = digests.lookup(name);
    return id != 0 ? kDigests[id - 1].shownDigestBits : 160;
}

int DigestCatalogue::shownBlockBits(const std::string& name) const {
    int id = digests.lookup(name);
    return id != 0 ? kDigests[id - 1].shownBlockBits : 512;
}

CompressionCatalogue::CompressionCatalogue()
    : compressions({{"gzip", 1}, {"bzip2", 2}, {"lzma", 3}, {"zstd", 4}}),
      levels({{"fastest", 1}, {"fast", 3}, {"normal", 5}, {"good", 7}, {"best", 9}}) {}

} // namespace quillmarsh
