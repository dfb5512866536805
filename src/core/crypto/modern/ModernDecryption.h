#pragma once

#include "crypto/modern/ModernKeyring.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quillmarsh {

class SingleFile;

namespace modern {

// Opens a modern file end to end: the metadata, every content chunk with its index and the last one's
// flag, the decompression the metadata names, and the content's size against the metadata. Without
// compression the chunks are opened on every core and written at their offsets; with it they are opened
// ahead of a decompression that runs beside them. The content goes to output (created or truncated),
// or nowhere when output is empty (verification: nothing is written). Returns the content's size.
//
// source is the encrypted file as the job recorded it (its size is the snapshot read); result stands for
// the output: messages go to its owner ("Decrypted (modern) to <result>", "Decompressed (name) to
// <result>"), progress to its target after each group of chunks (sealed bytes, twice with compression,
// plus content bytes, x its factor), followed by a stop test (UserBreak).
//
// Throws ModernFileError when the file does not open: "wrong password, or the file is damaged" when its
// metadata does not, "damaged at byte N" at the first chunk that does not authenticate (or where the file
// ends inside a chunk). Nothing is recorded for those: the caller tells them as it tells failures.
// A failure to read, write or decompress is recorded on result as the stages record theirs (261, 259)
// and rethrown.
std::uint64_t decryptModern(SingleFile& result, const SingleFile& source,
                            const std::optional<std::filesystem::path>& output, ModernKeyring& keyring);

} // namespace modern

} // namespace quillmarsh
