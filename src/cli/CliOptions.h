#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmarsh::cli {

struct CliOptions {
    std::optional<int> mode; // a JobMode; none: the mode in the settings
    bool verify = false;     // -m verify: check encrypted files (found as decryption does), write nothing
    std::string passwordFile;
    std::string passwordEnv;
    std::string settingsFile;
    std::vector<std::pair<std::string, std::string>> overrides; // --set KEY=VALUE, in order
    std::optional<std::string> format; // --format: the format of new encrypted files for this run
    bool quiet = false;
    bool verbose = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> paths;
};

// Thrown for a command line that cannot be used; its text says what is wrong (empty when the option
// parser has already said so on standard error).
struct UsageError {
    std::string message;
};

// Reads the command line the GNU way: options and paths in any order, "--" ends the options, short
// options bundle (-qv) and take their value attached or next (-mencrypt, -m encrypt), long ones with
// "=" or next (--mode=encrypt, --mode encrypt) and may be shortened while unambiguous. A flag may be
// repeated; of a repeated option with a value the last one counts, except --set, which adds up.
CliOptions parseCommandLine(int argc, const char* const* argv);

std::string usageText();

} // namespace quillmarsh::cli
