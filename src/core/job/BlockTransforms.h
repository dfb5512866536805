#pragma once

#include "common/JobKeys.h"
#include "common/SingleFile.h"
#include "settings/Parameters.h"

namespace quillmarsh {

// The CORE operations of a job: one block (or, in digest mode, one file) each. Each catches its own
// failures and records them as messages of the block or file; none lets an exception out. A failed block
// marks its file failed at once, so the file's later blocks are skipped; the user's break marks the
// block alone, with "User Break".
void encryptBlock(SingleFile& block, const JobKeys& keys, const Parameters& settings);
void decryptBlock(SingleFile& block, const JobKeys& keys, const Parameters& settings);
// Checks one block of an encrypted file end to end, reading it where it lies and writing nothing: no
// temporary, no result. A block that passes gets "Verified"; one that fails gets the reason as an Error.
void verifyBlock(SingleFile& block, const JobKeys& keys, const Parameters& settings);
void digestJobFile(SingleFile& file, const Parameters& settings);

} // namespace quillmarsh
