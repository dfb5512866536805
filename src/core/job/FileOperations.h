#pragma once

#include "common/SingleFile.h"
#include "settings/Parameters.h"

#include <cryptopp/secblock.h>
#include <cstdint>
#include <optional>

namespace quillmarsh {

namespace modern {
class ModernKeyring;
}

// Identification and sizing of a job's files; the block transforms are in BlockTransforms.h, the
// reduction in Reduce.h.

// HEADER: reads the header at the start of the file with the key; returns its HeaderVersion.
std::uint8_t identify(SingleFile& file, CipherId cipherId, ModeId modeId, const CryptoPP::SecByteBlock& key);

// HEADER for the modern format, recognised by its first bytes whatever the settings say: nullopt when the
// file is not of that format; else its HeaderVersion, 48 when the keyring's password opened it (the record
// then holds its name, size, times and compression) or 2 when it did not.
std::optional<std::uint8_t> identifyModern(SingleFile& file, modern::ModernKeyring& keyring);

struct JobSize {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t units = 0;
};

// SIZING: files, bytes and progress units of the job in the given mode. A job that reads the blocks of
// partitioned files in place (verification) does not count their copying.
JobSize sizeJob(const FileList& files, const Parameters& settings, int mode, bool blocksInPlace = false);

} // namespace quillmarsh
