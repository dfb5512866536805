#pragma once

#include "common/SingleFile.h"
#include "settings/Parameters.h"

#include <cryptopp/secblock.h>

namespace quillmarsh {

// MAP for encryption: splits a big file into block files when partitioning is on, else makes the file
// its own single block. Appends the blocks to the job's block list and to the file's blocks.
void mapForEncryption(SingleFile& file, const Parameters& settings, FileList& blockList);

// MAP for decryption: cuts a partitioned encrypted file at its block headers into block files, or makes
// the file its own single block. The blocks found must pass blockSequenceProblem (BlockFinder.h) before
// anything is copied: otherwise the file fails ("Unable to map file", 515, the reason as Debug) and
// leaves no piece behind.
void mapForDecryption(SingleFile& file, const Parameters& settings, FileList& blockList,
                      const CryptoPP::SecByteBlock& fileKey);

// MAP for verification: finds the blocks of a partitioned encrypted file and makes each a record on the
// file itself (its offset, its end as size, its header), so that it is read in place; nothing is copied
// or written. A file of one block is its own block. Blocks that fail blockSequenceProblem fail the file:
// "Verification failed: " and the reason (Error, 512).
void mapForVerification(SingleFile& file, FileList& blockList, const Parameters& settings,
                        const CryptoPP::SecByteBlock& fileKey);

// After its blocks verified: true when their content together is as big as the original size the header
// holds (their order and kinship were checked when they were mapped). Otherwise the file fails with the
// reason as an Error.
bool checkVerifiedBlocks(SingleFile& file);

// Joins the file's blocks, in order, into the temporary destination stands for. Throws on failure or user
// break.
void joinBlocks(SingleFile& file, const SingleFile& destination);

} // namespace quillmarsh
