#pragma once

#include "common/Catalogue.h"
#include "common/EncryptedFileHeader.h"

#include <cryptopp/secblock.h>
#include <cstdint>
#include <vector>

namespace quillmarsh {

class SingleFile;

// One block of a partitioned encrypted file: its header and body occupy [offset, offset + length).
struct BlockExtent {
    std::uint64_t number = 0; // from 1, in the order found
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    EncryptedFileHeader header;
};

// Walks the blocks of an encrypted file from its start: each header is read with messages (see
// readHeaderWithMessages), the block spans its header size plus the body length its payload size gives
// in this mode, and the next header follows right after it, up to the end of the file. Throws
// std::runtime_error "NOT QUILLMARSH FILE" for an unrecognised header, "UNMANAGED VERSION" for an
// unmanaged one, and "TRUNCATED QUILLMARSH FILE" when a block runs past the end of the file.
std::vector<BlockExtent> findBlocks(SingleFile& file, CipherId cipher, ModeId mode,
                                    const CryptoPP::SecByteBlock& key);

} // namespace quillmarsh
