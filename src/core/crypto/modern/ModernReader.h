#pragma once

#include "common/EncryptedFileHeader.h"
#include "crypto/modern/ModernFormat.h"
#include "crypto/modern/ModernKeyring.h"
#include "crypto/modern/ModernMetadata.h"

#include <array>
#include <filesystem>
#include <optional>

namespace quillmarsh {

class FileHandle;

namespace modern {

// A modern file whose header was read and whose metadata opened.
struct OpenedModernFile {
    ModernHeader header;
    ModernMetadata metadata;
    SecretKey chunkKey; // what its chunks are sealed with
};

// Reads the header and opens the content key and the metadata chunk with the keyring's password. nullopt
// when the file does not begin with the modern format's magic. Throws ModernFileError when it does but
// cannot be opened: "wrong password, or the file is damaged" when the content key (in version 1, the
// metadata) does not authenticate, "damaged at byte N" when the metadata of a version 2 file does not,
// or when the file ends inside its header or metadata, or why the header is refused.
std::optional<OpenedModernFile> openModernFile(const FileHandle& file, ModernKeyring& keyring);

// Fills a header record from an opened file, as the job reads records: original size, times, name (the
// bytes as UTF-16, as names are stored), compression id, block 1 of 1, where the content starts as header
// size, and version 48.
void translateToRecord(const OpenedModernFile& opened, EncryptedFileHeader& out);

// Identification: nullopt when the file is not of the modern format (or cannot be read at all); else 48
// with the record filled, or 2 (locked) with the record cleared when it does not open with the password.
// Never throws.
std::optional<HeaderVersion> probeModernFile(const std::filesystem::path& path, ModernKeyring& keyring,
                                             EncryptedFileHeader& out);

} // namespace modern

} // namespace quillmarsh
