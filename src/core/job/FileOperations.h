#pragma once

#include "common/SingleFile.h"
#include "settings/Parameters.h"

#include <cryptopp/secblock.h>
#include <cstdint>

namespace quillmarsh {

// Identification and sizing of a job's files; the block transforms are in BlockTransforms.h, the
// reduction in Reduce.h.

// HEADER: reads the header at the start of the file with the key; returns its HeaderVersion.
std::uint8_t identify(SingleFile& file, CipherId cipherId, ModeId modeId, const CryptoPP::SecByteBlock& key);

struct JobSize {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t units = 0;
};

// SIZING: files, bytes and progress units of the job in the given mode. A job that reads the blocks of
// partitioned files in place (verification) does not count their copying.
JobSize sizeJob(const FileList& files, const Parameters& settings, int mode, bool blocksInPlace = false);

} // namespace quillmarsh
