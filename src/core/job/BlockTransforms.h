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
void digestJobFile(SingleFile& file, const Parameters& settings);

} // namespace quillmarsh
