#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace quillmarsh {

// How soon a reader that ends with a failure status counts as one that could not show the file: a
// launcher such as xdg-open ends within moments when it finds nothing to open the file with, while a
// reader the user closes much later has shown it.
inline constexpr std::chrono::seconds kReaderFailureWindow{10};

// Starts readerPath with filePath as its one argument, directly (no shell, so no character of either
// path is interpreted), and does not wait for it. Returns nothing when the program started, else why
// it could not ("No such file or directory"). When given, failedEarly is called, on another thread,
// with the reason when the program ends with a failure status within kReaderFailureWindow.
std::optional<std::string> startTextReader(const std::string& readerPath, const std::string& filePath,
                                           std::function<void(const std::string&)> failedEarly = {});

// The same without the watch; false when the program could not be started.
bool openInTextReader(const std::string& readerPath, const std::string& filePath);

// The command line a reader is started with, as messages name it: the reader, one space, the file.
std::string readerCommandLine(const std::string& readerPath, const std::string& filePath);

} // namespace quillmarsh
