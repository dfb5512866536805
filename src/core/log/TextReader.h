#pragma once

#include <string>

namespace quillmarsh {

// Starts readerPath with filePath as its one argument, directly (no shell, so no character of either
// path is interpreted), and does not wait for it. Returns false when the program could not be started.
bool openInTextReader(const std::string& readerPath, const std::string& filePath);

} // namespace quillmarsh
