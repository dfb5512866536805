#pragma once

#include <optional>
#include <string>

namespace quillmarsh {

// Why a path given to a program cannot be worked on: it does not exist, or it cannot be read (a folder must
// also be searchable). nullopt when it can.
std::optional<std::string> unreadableReason(const std::string& path);

} // namespace quillmarsh
