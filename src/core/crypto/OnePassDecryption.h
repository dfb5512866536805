#pragma once

#include "common/Catalogue.h"

#include <cryptopp/secblock.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace quillmarsh {

class SingleFile;

// Where decrypted content goes. Errors are thrown.
class ContentSink {
  public:
    virtual ~ContentSink() = default;
    virtual void write(const char* data, std::size_t n) = 0;
    // All content was written: a file is closed, and an error it held back is thrown now.
    virtual void finish() = 0;
};

// Writes the content into a file, created or truncated.
std::unique_ptr<ContentSink> fileContentSink(const std::filesystem::path& path);

// Drops the content: decrypting into it checks a file end to end without writing a byte.
std::unique_ptr<ContentSink> discardingContentSink();

// Decrypts the body of a current-format file, whose header source.header holds and whose body starts at
// bodyStart, into sink, reading the source once: decryption, decompression (when the header names a
// compression) and the content digest run as overlapping stages over 4 MiB pieces. Before it returns it
// checks that the body held as many payload bytes as the header says and that the content's digest (with
// the digest the header names) equals the header's ("Digest Error!" otherwise). Returns the content's
// size and stores it, the digest and digestId in the result record.
//
// result stands for the output: messages go to its owner as the separate stages add them ("Decrypted
// (name) to <result>", "Decompressed (name) to <result>", "Digest (name) <result>"), and progress to its
// target after each piece (body bytes, twice with compression, plus content bytes, x its factor),
// followed by a stop test (UserBreak). A failure is recorded on result as the failing stage records it:
// reading or decrypting the body (261), decompressing (259); writing the content belongs to the stage
// that produced it. A digest that does not match records nothing. The error is rethrown.
std::uint64_t decryptInOnePass(SingleFile& result, const SingleFile& source, ContentSink& sink,
                               CipherId cipher, ModeId mode, const CryptoPP::SecByteBlock& fileKey,
                               std::uint64_t bodyStart);

} // namespace quillmarsh
