#pragma once

#include "common/Catalogue.h"
#include "common/EncryptedFileHeader.h"

#include <cryptopp/secblock.h>
#include <cstdint>
#include <optional>
#include <string>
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

// The one check that the blocks found in a partitioned file make that file, shared by decryption and
// verification, before any block is read further: they are numbered 1 to n in the order found, every
// one says there are n, and every one describes the same whole file as the first (stored name, original
// size, creation and last-write times), so that a block swapped, lost, repeated or taken from another
// file of the same password is caught. Returns why they do not, in words for the user
// ("block 1 of 2 says it is block 2 of 2"), or nullopt when they do.
std::optional<std::string> blockSequenceProblem(const std::vector<BlockExtent>& blocks);

} // namespace quillmarsh
