#pragma once

#include "common/Catalogue.h"
#include "crypto/modern/ModernKeyring.h"

#include <cstdint>

namespace quillmarsh {

class SingleFile;

namespace modern {

// What one modern encryption does with its source beyond sealing it.
struct ModernChoice {
    bool compress = false;
    CompressionId compressionId = kCompressionNone;
    int compressionLevel = 0;
};

// Encrypts the first source.size bytes of the source's file into destination.path (created or truncated)
// in the modern format: the clear header with the job's salt and Argon2id parameters and a fresh random
// file id and nonce prefix, the sealed metadata (name, size and times of the whole file, compression),
// then the content in sealed chunks. Without compression the chunks are sealed on every core and written
// at their offsets; with it, the compressor runs on one piece while the chunks of the piece before are
// sealed and written. Afterwards the source record holds compressionId and payloadSize, the destination
// its size.
//
// Progress goes to the destination's target after each group of chunks or piece (bytes x 2, or x 3 with
// compression, x the destination's factor), followed by a stop test (UserBreak). Messages: "Compressed
// (name) to <destination>", "Encrypted (modern) to <destination>". A failure is recorded on the
// destination as the failing stage records it: compression (258), encryption or writing (260); reading
// the source records nothing but the failed state. The error is rethrown; the destination's file stays for
// the caller to dispose of.
std::uint64_t encryptModern(SingleFile& destination, SingleFile& source, const ModernChoice& choice,
                            ModernKeyring& keyring);

} // namespace modern

} // namespace quillmarsh
