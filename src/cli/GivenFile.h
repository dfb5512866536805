#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>

namespace quillmarsh::cli {

// A file named on the command line to be read (a password file, a settings file), looked at before it
// is opened: nothing is opened that could block or that is not what the option expects.
struct GivenFile {
    struct stat status {};
    // What is wrong with the path, in words that follow its quoted name ("does not exist", "is a
    // folder, not a file" ...); nullopt when it names something that exists (links followed).
    std::optional<std::string> problem;
};

GivenFile lookAt(const std::string& path);

// What a file of this kind is, when it is not a regular file: "is a folder, not a file" ...; nullopt
// for a regular file.
std::optional<std::string> notARegularFile(const struct stat& status);

} // namespace quillmarsh::cli
