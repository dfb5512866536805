#pragma once

#include "common/SingleFile.h"
#include "settings/Parameters.h"

#include <cryptopp/secblock.h>

namespace quillmarsh {

// MAP for encryption: splits a big file into block files when partitioning is on, else makes the file
// its own single block. Appends the blocks to the job's block list and to the file's blocks.
void mapForEncryption(SingleFile& file, const Parameters& settings, FileList& blockList);

// MAP for decryption: cuts a partitioned encrypted file at its block headers into block files, or makes
// the file its own single block.
void mapForDecryption(SingleFile& file, const Parameters& settings, FileList& blockList,
                      const CryptoPP::SecByteBlock& fileKey);

// Joins the file's blocks, in order, into destination. Throws on failure or user break.
void joinBlocks(SingleFile& file, const std::filesystem::path& destination);

} // namespace quillmarsh
