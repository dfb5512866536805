#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <type_traits>

namespace quillmarsh {

// Small numbers for algorithm names; 0 always means none or unknown. Each kind has a type of its own,
// so a mode number cannot be given where a cipher is expected nor compared with a job mode. The numbers
// are stored in encrypted files and settings: they become plain integers, and back, only explicitly
// (idNumber, and a cast where a stored byte is read).
enum class CipherId : int {};
enum class ModeId : int {};
enum class DigestId : int {};
enum class CompressionId : int {};

template <typename Id>
concept AlgorithmId = std::is_same_v<Id, CipherId> || std::is_same_v<Id, ModeId> ||
    std::is_same_v<Id, DigestId> || std::is_same_v<Id, CompressionId>;

// The number an id is stored as.
template <AlgorithmId Id> constexpr int idNumber(Id id) {
    return static_cast<int>(id);
}

// Writes the stored number, for diagnostics and test messages.
std::ostream& operator<<(std::ostream& out, CipherId id);
std::ostream& operator<<(std::ostream& out, ModeId id);
std::ostream& operator<<(std::ostream& out, DigestId id);
std::ostream& operator<<(std::ostream& out, CompressionId id);

inline constexpr CipherId kCipherNone{0};
inline constexpr CipherId kCipherAes{1};
inline constexpr CipherId kCipherRijndael{2};
inline constexpr CipherId kCipherSerpent{3};
inline constexpr CipherId kCipherTwofish{4};
inline constexpr CipherId kCipherRc6{5};
inline constexpr CipherId kCipherMars{6};

inline constexpr ModeId kModeNone{0};
inline constexpr ModeId kModeCbc{1};
inline constexpr ModeId kModeCfb{2};
inline constexpr ModeId kModeEcb{3};
inline constexpr ModeId kModeOfb{4};
inline constexpr ModeId kModeCtr{5};

inline constexpr DigestId kDigestNone{0};
inline constexpr DigestId kDigestCrc32{1};
inline constexpr DigestId kDigestSha1{2};
inline constexpr DigestId kDigestSha3_512{6};

inline constexpr CompressionId kCompressionNone{0};
inline constexpr CompressionId kCompressionGzip{1};
inline constexpr CompressionId kCompressionBzip2{2};
inline constexpr CompressionId kCompressionLzma{3};
inline constexpr CompressionId kCompressionZstd{4};

// Name-to-number tables. Names compare exactly (case-sensitive, no trimming) and are ordered byte-wise,
// so naming a number yields the first name in that order. Each user builds its own catalogue: they are
// cheap, hold no shared state and may be built on any thread. Number is an id type, or int for the
// tables whose values are sizes or levels.
template <typename Number> class NameTable {
  public:
    explicit NameTable(std::map<std::string, Number> entries) : entries_(std::move(entries)) {}
    // The number for a name, 0 when the name is unknown.
    Number lookup(const std::string& name) const;
    // The first name (byte-wise order) holding the number, empty when none does.
    std::string nameOf(Number number) const;
    const std::map<std::string, Number>& entries() const { return entries_; }

  private:
    std::map<std::string, Number> entries_;
};

extern template class NameTable<CipherId>;
extern template class NameTable<ModeId>;
extern template class NameTable<DigestId>;
extern template class NameTable<CompressionId>;
extern template class NameTable<int>;

class CipherCatalogue {
  public:
    CipherCatalogue();
    const NameTable<CipherId> ciphers; // "aes" 1, "rijndael" 2, "serpent" 3, "twofish" 4, "rc6" 5, "mars" 6
    const NameTable<ModeId> modes;     // "cbc" 1, "cfb" 2, "ecb" 3, "ofb" 4, "ctr" 5
    const NameTable<int> keyLengths;   // "128" 16, "192" 24, "256" 32 (bytes)

    // Block size in bits that the options dialog shows: 128 for every known cipher, 0 otherwise.
    int blockBits(const std::string& cipherName) const;
};

class DigestCatalogue {
  public:
    DigestCatalogue();
    const NameTable<DigestId> digests; // "crc32" 1 ... "blake2s" 15

    // Output size in bytes of a digest, 0 for an unknown id.
    static std::size_t digestSize(DigestId id);
    // The digest and block sizes in bits that the options dialog shows; 160 and 512 for an unknown name.
    int shownDigestBits(const std::string& name) const;
    int shownBlockBits(const std::string& name) const;
};

class CompressionCatalogue {
  public:
    CompressionCatalogue();
    const NameTable<CompressionId> compressions; // "gzip" 1, "bzip2" 2, "lzma" 3, "zstd" 4
    const NameTable<int> levels;                 // "fastest" 1, "fast" 3, "normal" 5, "good" 7, "best" 9
};

} // namespace quillmarsh
