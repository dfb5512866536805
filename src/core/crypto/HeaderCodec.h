#pragma once

#include "common/Catalogue.h"
#include "common/EncryptedFileHeader.h"
#include "crypto/CipherContext.h"

#include <cryptopp/secblock.h>
#include <cstdint>
#include <filesystem>

namespace quillmarsh {

class SingleFile;

// Length of an encrypted body for a payload of the given size: ecb and cbc pad to the next whole
// 16-byte block (a whole block more when the payload already fills its last one), the other modes
// add nothing.
std::uint64_t bodyLength(ModeId mode, std::uint64_t payloadSize);

// Encrypts or decrypts header bytes as headers are: with the key and the key's first 16 bytes as IV,
// no padding. length must be a whole number of 16-byte blocks. Throws for an unknown cipher or mode.
void transformHeaderBytes(Direction direction, CipherId cipher, ModeId mode,
                          const CryptoPP::SecByteBlock& key, const std::uint8_t* in, std::uint8_t* out,
                          std::size_t length);

// Stores the SHA3-512 of bytes 0..2431 at 2432.
void sealHeader(EncryptedFileHeader& header);

// Fills destination.header from source and writes it, encrypted, as the first 2496 bytes of
// destination.path (created or truncated). Payload size, block number and count, digest and compression
// come from source; original size, times and name from the whole file (source.parent when source is a
// block of a partitioned file). The random prefix and fillers come from the operating system's secure
// generator. On failure: messages "Unable to save header file" (Error, 257) and the error's text
// (Debug, 257), destination failed, and the error is rethrown.
void writeHeader(SingleFile& destination, const SingleFile& source, CipherId cipher, ModeId mode,
                 const CryptoPP::SecByteBlock& fileKey);

// Starts a new header for a body written before its header: clears it and fills the random prefix, whose
// first bytes are the body's IV.
void startNewHeader(EncryptedFileHeader& header);

// Completes destination.header, begun with startNewHeader, from source as writeHeader does (the random
// prefix stays) and writes it, encrypted, over the first 2496 bytes of destination.path, which holds the
// body behind them. Failures are recorded as by writeHeader.
void writeHeaderInPlace(SingleFile& destination, const SingleFile& source, CipherId cipher, ModeId mode,
                        const CryptoPP::SecByteBlock& fileKey);

// Reads the header at position, decrypts, normalises and verifies it into out, and returns its version:
// 32 current, 16 lighter edition (translated), 1 unmanaged, 0 not recognised. Never throws and adds no
// message. A file with fewer than 2496 bytes at position may still hold a lighter-edition header: what
// is there is decrypted (whole blocks, at least 1088 bytes) and searched for its signature.
HeaderVersion probeHeader(const std::filesystem::path& path, std::uint64_t position, CipherId cipher,
                          ModeId mode, const CryptoPP::SecByteBlock& key, EncryptedFileHeader& out);

// probeHeader on file.path that reports to the file: version 0 adds "Unable to read header" (Error and
// Debug, 256), version 1 "Unmanaged version of Quillmarsh file" (Error and Debug, 264), and both mark the
// file failed.
HeaderVersion readHeaderWithMessages(SingleFile& file, std::uint64_t position, CipherId cipher, ModeId mode,
                                     const CryptoPP::SecByteBlock& key, EncryptedFileHeader& out);

} // namespace quillmarsh
