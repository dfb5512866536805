#pragma once

#include "common/Catalogue.h"

#include <cryptopp/cryptlib.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quillmarsh {

class ProgressSink;
class SingleFile;
struct EncryptedFileHeader;

// Computes one digest of a file or of memory in 4 MiB steps, with a progress report and a stop test
// (UserBreak) after each step when it has a progress target. Errors (unreadable file, UserBreak) are
// thrown to the caller. A stage may be used for several digests one after the other.
class DigestStage {
  public:
    // Throws std::invalid_argument for a digest number outside the catalogue.
    explicit DigestStage(DigestId id, ProgressSink* target = nullptr, double factor = 0.0);

    DigestId id() const { return id_; }
    std::size_t digestSize() const { return digestSize_; }

    // The digest of the first length bytes of the file (all of them when length is its size); a file
    // shorter than length fails. Progress is shown for displayPath.
    std::vector<std::uint8_t> digestOfFile(const std::filesystem::path& path, std::uint64_t length,
                                           const std::filesystem::path& displayPath);
    // The digest of length bytes at data.
    std::vector<std::uint8_t> digestOfMemory(const std::uint8_t* data, std::size_t length,
                                             const std::filesystem::path& displayPath = {});

  private:
    std::vector<std::uint8_t> finish(const std::filesystem::path& displayPath);

    std::unique_ptr<CryptoPP::HashTransformation> hash_;
    DigestId id_;
    std::size_t digestSize_;
    ProgressSink* target_;
    double factor_;
};

// Digests the record's own file, as many bytes as the record's size says, into its digest bytes and digestId,
// with the record's progress target, factor and display path. With an empty text (a digest taken while
// encrypting or decrypting) it adds "Digest (name) <path>" (Info); otherwise (digest mode) it replaces the
// text by the digest in upper-case hexadecimal and adds "Digest (name) <HEX>" (Result). In digest mode a
// crc32 value is stored and shown most significant byte first (the stored bytes are reversed). Errors are
// thrown; no message is added.
void digestFile(SingleFile& file, DigestId id, std::wstring& text);

// Stores a content digest taken while encrypting or decrypting in the record (digest bytes and digestId)
// and adds "Digest (name) <path>" (Info), as digestFile does with an empty text.
void recordContentDigest(SingleFile& file, DigestId id, std::vector<std::uint8_t> digest);

// True when the record's digest bytes equal the content digest stored in the header, lengths included.
bool sameDigest(const SingleFile& file, const EncryptedFileHeader& header);

} // namespace quillmarsh
