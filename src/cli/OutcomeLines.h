#pragma once

#include "job/FileOutcome.h"

#include <filesystem>
#include <string>

namespace quillmarsh::cli {

// A path for a message on the terminal: as it is, or in single quotes with C escapes when it holds a
// space, a quote, a backslash or a control character, so that one message stays one line.
std::string quotedPath(const std::filesystem::path& path);

// "quillmarsh-cli: PATH: REASON (Code: N)\n" for a file that failed.
std::string failureLine(const FileOutcome& outcome);

// "PATH: done\n" for a file that is done.
std::string doneLine(const FileOutcome& outcome);

// A verified file's line: "OK  PATH\n", or "FAILED  PATH: REASON\n" for a file that failed (its Error
// message on one line), was stopped ("User Break") or never checked ("not checked").
std::string verifyLine(const FileOutcome& outcome);

} // namespace quillmarsh::cli
