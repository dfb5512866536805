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

// MAP for verification: finds the blocks of a partitioned encrypted file and makes each a record on the
// file itself (its offset, its end as size, its header), so that it is read in place; nothing is copied
// or written. A file of one block is its own block.
void mapForVerification(SingleFile& file, FileList& blockList, const Parameters& settings,
                        const CryptoPP::SecByteBlock& fileKey);

// After its blocks verified: true when they make the whole file, numbered from 1 in order, each knowing
// their count, and together as big as the original size the header holds. Otherwise the file fails with
// the reason as an Error.
bool checkVerifiedBlocks(SingleFile& file);

// Joins the file's blocks, in order, into the temporary destination stands for. Throws on failure or user
// break.
void joinBlocks(SingleFile& file, const SingleFile& destination);

} // namespace quillmarsh
