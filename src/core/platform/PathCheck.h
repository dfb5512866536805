#pragma once

#include <optional>
#include <string>

namespace quillmarsh {

// The words in front of the list of paths a program refuses to work on ("PATH: reason" lines).
inline constexpr const char* kRefusedPathsIntro =
    "These files or folders cannot be worked on, so nothing was done:\n\n";

// Why a path is of a kind no job works on: it exists (following links) but is neither a regular file nor
// a folder (a pipe, a device, a socket). nullopt for a regular file, a folder, or a path that cannot be
// looked at. Nothing is opened.
std::optional<std::string> unusableKindReason(const std::string& path);

// Why a path given to a program cannot be worked on: it does not exist, it is of a kind no job works on
// (see unusableKindReason), or it cannot be read (a folder must also be searchable). nullopt when it can.
std::optional<std::string> unreadableReason(const std::string& path);

} // namespace quillmarsh
