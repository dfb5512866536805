#include "CliOptions.h"

#include "settings/Parameters.h"

#include <array>
#include <getopt.h>
#include <sstream>

namespace quillmarsh::cli {

namespace {

struct OptionEntry {
    const char* longName;
    char shortName;    // 0: long form only
    const char* value; // the value's placeholder; nullptr for a flag
    const char* help;
};

// The options, in the order --help lists them. Long-only options are told apart by their index.
constexpr std::array<OptionEntry, 10> kOptions{{
    {"mode", 'm', "MODE", "encrypt | decrypt | auto | digest | verify (default: the mode in the settings)"},
    {"password-file", 0, "FILE",
     "the password is the first line of FILE (a regular file, or a pipe given open, such as /dev/stdin)"},
    {"password-env", 0, "VAR", "the password is in environment variable VAR"},
    {"settings", 0, "FILE",
     "settings file to read (default: the user's, the one the window uses); never written"},
    {"set", 0, "KEY=VALUE",
     "override one setting by its key for this run (e.g. aes.operationMode=ctr); repeatable"},
    {"format", 0, "FORMAT",
     "format of newly encrypted files for this run: compatible (the established format) or modern "
     "(Argon2id, authenticated chunks; default: the settings'). Both are always read"},
    {"quiet", 'q', nullptr, "no progress bar"},
    {"verbose", 'v', nullptr, "name every file that is done, on standard error"},
    {"help", 'h', nullptr, "show this help and exit"},
    {"version", 0, nullptr, "show the version and exit"},
}};

constexpr int kLongOnlyBase = 256;
constexpr std::size_t kHelpColumn = 26;
constexpr std::size_t kLineWidth = 79;

int optionCode(std::size_t index) {
    const OptionEntry& entry = kOptions[index];
    return entry.shortName != 0 ? entry.shortName : kLongOnlyBase + static_cast<int>(index);
}

// The index in kOptions of the option getopt_long returned; -1 when none has that code.
int optionIndex(int code) {
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        if (optionCode(i) == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int parseMode(const std::string& text) {
    if (text == "encrypt")
        return kModeEncryption;
    if (text == "decrypt")
        return kModeDecryption;
    if (text == "auto")
        return kModeAutomatic;
    if (text == "digest")
        return kModeDigest;
    throw UsageError{"unknown mode '" + text + "' (use encrypt, decrypt, auto, digest or verify)"};
}

// "  -m, --mode MODE", "      --set KEY=VALUE": the option column of the help.
std::string optionColumn(const OptionEntry& entry) {
    std::string text = entry.shortName != 0 ? std::string("  -") + entry.shortName + ", " : "      ";
    text += std::string("--") + entry.longName;
    if (entry.value != nullptr) {
        text += std::string(" ") + entry.value;
    }
    return text;
}

// The help text of an option, wrapped into the help column.
void writeOptionHelp(std::ostringstream& out, const OptionEntry& entry) {
    std::string line = optionColumn(entry);
    if (line.size() + 2 > kHelpColumn) {
        out << line << '\n';
        line.clear();
    }
    line.resize(kHelpColumn, ' ');
    std::istringstream words(entry.help);
    std::string word;
    bool lineHasWord = false;
    while (words >> word) {
        if (lineHasWord && line.size() + 1 + word.size() > kLineWidth) {
            out << line << '\n';
            line.assign(kHelpColumn, ' ');
            lineHasWord = false;
        }
        line += (lineHasWord ? " " : "") + word;
        lineHasWord = true;
    }
    out << line << '\n';
}

// The options whose value names something (a file, a variable): an empty one names nothing, and taking
// it as "not given" would quietly use the prompt or the user's own settings instead.
void refuseEmptyName(const std::string& name, const std::string& value) {
    if (!value.empty()) {
        return;
    }
    if (name == "password-file" || name == "settings") {
        throw UsageError{"--" + name + " needs a file name; it was given an empty one"};
    }
    if (name == "password-env") {
        throw UsageError{
            "--password-env needs the name of an environment variable; it was given an empty one"};
    }
}

void apply(CliOptions& options, const OptionEntry& entry, const std::string& value) {
    const std::string name = entry.longName;
    refuseEmptyName(name, value);
    if (name == "mode") {
        // Verification finds and reads files as decryption does, with the password asked once.
        options.verify = value == "verify";
        options.mode = options.verify ? kModeDecryption : parseMode(value);
    } else if (name == "password-file") {
        options.passwordFile = value;
    } else if (name == "password-env") {
        options.passwordEnv = value;
    } else if (name == "settings") {
        options.settingsFile = value;
    } else if (name == "set") {
        auto eq = value.find('=');
        if (eq == std::string::npos || eq == 0) {
            throw UsageError{"--set needs KEY=VALUE, got '" + value + "'"};
        }
        options.overrides.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else if (name == "format") {
        if (value != "compatible" && value != "modern") {
            throw UsageError{"unknown format '" + value + "' (use compatible or modern)"};
        }
        options.format = value;
    } else if (name == "quiet") {
        options.quiet = true;
    } else if (name == "verbose") {
        options.verbose = true;
    } else if (name == "help") {
        options.help = true;
    } else if (name == "version") {
        options.version = true;
    }
}

} // namespace

std::string usageText() {
    std::ostringstream text;
    text << "Usage: quillmarsh-cli [OPTION]... PATH...\n"
            "Encrypts, decrypts or digests every file in the given files and folders, the way the\n"
            "Quillmarsh window does when files are dropped on it, with the same settings file.\n"
            "Verify mode checks that encrypted files decrypt whole and match their digests,\n"
            "without writing anything.\n"
            "\n"
            "Without --password-file or --password-env the password is asked on the terminal,\n"
            "without echo, twice unless decrypting or verifying; digest mode needs none. A\n"
            "password is never accepted as an argument, since other users can read the command\n"
            "lines of running programs.\n"
            "\n"
            "Options:\n";
    for (const OptionEntry& entry : kOptions) {
        writeOptionHelp(text, entry);
    }
    text << "\n"
            "Every path must exist and be readable, or nothing is done. Relative paths are taken\n"
            "from the current folder. The report summary goes to standard output, the progress bar\n"
            "to standard error (when it is a terminal), and every file that fails is named there\n"
            "with its reason. In digest mode standard output holds one line per file, HEX  PATH, as\n"
            "sha256sum and its siblings write them, and the report goes to standard error.\n"
            "In verify mode standard output holds one line per file, OK  PATH or\n"
            "FAILED  PATH: REASON, and the report goes to standard error.\n"
            "Ctrl-C (or SIGTERM, SIGHUP, SIGQUIT) stops the job after the current step and\n"
            "cleans up.\n"
            "\n"
            "Examples:\n"
            "  quillmarsh-cli -m encrypt ~/Documents/taxes\n"
            "  QM_PASS=secret quillmarsh-cli -m decrypt --password-env QM_PASS report.pdf.aes\n"
            "  quillmarsh-cli -m digest --set aes.digestAlgorithm=sha256 photos/ > photos.sha256\n"
            "  sha256sum -c photos.sha256\n"
            "  quillmarsh-cli -m verify /media/backup/Documents\n"
            "\n"
            "Exit status: 0 all files done (or verified); 1 some file had an error (or failed to\n"
            "verify); 2 bad usage, path, settings or password (nothing touched); 130 stopped by\n"
            "Ctrl-C; 143, 129, 131 stopped by SIGTERM, SIGHUP, SIGQUIT. A stop that comes when\n"
            "every file is done stops nothing: the status is then that of the finished job.\n";
    return text.str();
}

CliOptions parseCommandLine(int argc, const char* const* argv) {
    // getopt_long reorders its vector, so it works on a copy; its messages name the program plainly.
    std::vector<std::string> words{"quillmarsh-cli"};
    for (int i = 1; i < argc; ++i) {
        words.emplace_back(argv[i]);
    }
    std::vector<char*> vector;
    for (auto& word : words) {
        vector.push_back(word.data());
    }
    vector.push_back(nullptr);

    std::vector<option> longOptions;
    std::string shortOptions;
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        const OptionEntry& entry = kOptions[i];
        longOptions.push_back({entry.longName, entry.value != nullptr ? required_argument : no_argument,
                               nullptr, optionCode(i)});
        if (entry.shortName != 0) {
            shortOptions += entry.shortName;
            shortOptions += entry.value != nullptr ? ":" : "";
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    CliOptions options;
    optind = 0; // a fresh scan, also when called more than once
    opterr = 1; // getopt_long names a bad option on standard error in the usual words
    const int count = static_cast<int>(words.size());
    int code = 0;
    while ((code = getopt_long(count, vector.data(), shortOptions.c_str(), longOptions.data(), nullptr)) !=
           -1) {
        const int index = optionIndex(code);
        if (index < 0) {
            throw UsageError{};
        }
        apply(options, kOptions[static_cast<std::size_t>(index)], optarg != nullptr ? optarg : "");
    }
    for (int i = optind; i < count; ++i) {
        options.paths.emplace_back(vector[static_cast<std::size_t>(i)]);
    }
    if (!options.passwordFile.empty() && !options.passwordEnv.empty()) {
        throw UsageError{"give either --password-file or --password-env, not both"};
    }
    if (!options.help && !options.version && options.paths.empty()) {
        throw UsageError{"no file or folder given"};
    }
    return options;
}

} // namespace quillmarsh::cli
