#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmarsh::cli {

struct CliOptions {
    std::optional<int> mode; // a JobMode; none: the mode in the settings
    std::string passwordFile;
    std::string passwordEnv;
    std::string settingsFile;
    std::vector<std::pair<std::string, std::string>> overrides; // --set KEY=VALUE, in order
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> paths;
};

// Thrown for a command line that cannot be used; its text says what is wrong.
struct UsageError {
    std::string message;
};

CliOptions parseCommandLine(int argc, const char* const* argv);

std::string usageText();

} // namespace quillmarsh::cli
