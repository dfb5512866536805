#pragma once

#include "common/Catalogue.h"

#include <cryptopp/secblock.h>
#include <cstdint>

namespace quillmarsh {

class SingleFile;

// What one encryption does with its source.
struct EncryptionChoice {
    DigestId digestId = kDigestNone;
    bool compress = false;
    CompressionId compressionId = kCompressionNone;
    int compressionLevel = 0;
    CipherId cipher = kCipherNone;
    ModeId mode = kModeNone;
};

// Encrypts the bytes of the source's file from source.offset up to source.size (the whole file as it was
// recorded, or a block of it read in place) into destination.path (created or truncated),
// reading the source once: the content digest, the compression (when chosen) and the encryption run as
// overlapping stages over 4 MiB pieces, and the body goes straight behind the room kept for the header,
// which is written last in its place. Afterwards the source record holds the digest, digestId,
// compressionId (0 without compression) and payloadSize, and the destination its header and size.
//
// Progress goes to the destination's target after each piece (bytes x 2, or x 3 with compression, x the
// destination's factor), followed by a stop test (UserBreak). Messages go to the owners as the separate
// stages add them: "Digest (name) <source>", "Compressed (name) to <destination>", "Encrypted (name) to
// <destination>". A failure is recorded on the destination as the failing stage records it: compression
// (258), encryption or writing the body (260), writing the header (257); reading the source is the
// digest's part, which records nothing. The error is rethrown; the destination's file stays for the
// caller to dispose of.
std::uint64_t encryptInOnePass(SingleFile& destination, SingleFile& source, const EncryptionChoice& choice,
                               const CryptoPP::SecByteBlock& fileKey);

} // namespace quillmarsh
