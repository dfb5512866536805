#pragma once

#include "common/JobKeys.h"
#include "settings/Parameters.h"

#include <filesystem>

namespace quillmarsh {

class SingleFile;

// Whether the regular file at existing holds the content that a finished result holds, so that the
// result may replace it without losing anything. A decrypted result: the same bytes. An encrypted
// result: existing opens with the job's key as an encrypted file of the current format, and its original
// size and the content digests of all its blocks equal the result's (encrypting an unchanged file again
// gives other bytes for the same content). A file another job has locked is never the same.
bool holdsSameContent(const std::filesystem::path& existing, const SingleFile& result, bool encrypted,
                      const Parameters& settings, const JobKeys& keys);

} // namespace quillmarsh
