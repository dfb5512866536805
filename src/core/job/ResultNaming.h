#pragma once

#include "common/EncryptedFileHeader.h"

#include <filesystem>

namespace quillmarsh {

// Where an encrypted result goes: the source's path, or a random name in its folder when mangling,
// with ".aes" appended to the whole name when the extension is on.
std::filesystem::path encryptedDestination(const std::filesystem::path& source, bool mangling,
                                           bool extension);

// Where a decrypted result goes: the encrypted file's folder joined with the name stored in the header.
// The stored name is outside input, so only a plain final name is taken; an empty name, ".", "..", or
// one with a slash, backslash or NUL falls back to the encrypted file's own name without ".aes".
std::filesystem::path decryptedDestination(const std::filesystem::path& encrypted,
                                           const EncryptedFileHeader& header);

// Path equality element by element, as the destination and source are compared.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b);

// The n-th other name (n from 2) for a file whose name is taken, in the same folder: "NAME (n).EXT", with
// ".aes" kept at the very end ("photo (2).jpg.aes"). A name whose other name would be too long for the
// file system keeps as much of NAME as fits.
std::filesystem::path numberedName(const std::filesystem::path& path, int n);

// The name a source is kept under while its result takes its path, or for good when it cannot go: the
// name with ".original" appended, and its numbered other names (see numberedName) when that is taken.
std::filesystem::path originalName(const std::filesystem::path& path, int n);

} // namespace quillmarsh
