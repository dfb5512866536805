#pragma once

#include <cstdint>

namespace quillmarsh {

// The codes of the activity log's Error messages, one per kind of failure (doc/format.md lists them).
// 256 and up belong to the stages and file operations, 512 and up to the job's own operations.
enum class ErrorCode : std::int32_t {
    HeaderUnreadable = 256,
    HeaderNotSaved = 257,
    Compression = 258,
    Decompression = 259,
    Encryption = 260,
    Decryption = 261,
    Move = 262,
    Delete = 263,
    UnmanagedVersion = 264,
    Block = 512, // a block not encrypted or decrypted, or a file already encrypted
    NotEncrypted = 513,
    Digest = 514,
    Mapping = 515,
    Reduce = 516,
    DestinationTaken = 517, // the result's name belongs to another file of the job
    SourceChanged = 518,    // the source changed while its job ran
    InUse = 519,            // another job works on the file
};

} // namespace quillmarsh
