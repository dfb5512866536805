#include "CliOptions.h"

#include "settings/Parameters.h"

#include <boost/program_options.hpp>

namespace quillmarsh::cli {

namespace po = boost::program_options;

namespace {

po::options_description visibleOptions() {
    po::options_description options("Options");
    options.add_options()("mode,m", po::value<std::string>()->value_name("MODE"),
                          "encrypt | decrypt | auto | digest (default: the mode in the settings)")(
        "password-file", po::value<std::string>()->value_name("FILE"),
        "the password is the first line of FILE")("password-env", po::value<std::string>()->value_name("VAR"),
                                                  "the password is in environment variable VAR")(
        "settings", po::value<std::string>()->value_name("FILE"),
        "settings file to read (default: the user's, the one the window uses); never written")(
        "set", po::value<std::vector<std::string>>()->composing()->value_name("KEY=VALUE"),
        "override one setting by its key for this run, e.g. --set aes.operationMode=ctr; repeatable")(
        "quiet,q", po::bool_switch(), "no progress bar")("help,h", po::bool_switch(), "show this help")(
        "version", po::bool_switch(), "show the version");
    return options;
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
    throw UsageError{"unknown mode '" + text + "' (use encrypt, decrypt, auto or digest)"};
}

} // namespace

std::string usageText() {
    std::ostringstream text;
    text << "Usage: quillmarsh-cli [OPTIONS] PATH...\n"
            "\n"
            "Encrypts, decrypts or digests every file in the given files and folders, the way the\n"
            "Quillmarsh window does when files are dropped on it, with the same settings file.\n"
            "\n"
            "Without --password-file or --password-env the password is asked on the terminal,\n"
            "without echo, twice unless decrypting or digesting. A password is never accepted as\n"
            "an argument, since other users can read the command lines of running programs.\n"
            "\n"
         << visibleOptions()
         << "\n"
            "Examples:\n"
            "  quillmarsh-cli -m encrypt ~/Documents/taxes\n"
            "  QM_PASS=secret quillmarsh-cli -m decrypt --password-env QM_PASS report.pdf.aes\n"
            "  quillmarsh-cli -m digest --set aes.digestAlgorithm=sha256 photos/\n"
            "\n"
            "The report summary goes to standard output, the progress bar to standard error (when it\n"
            "is a terminal). Ctrl-C stops the job after the current step and cleans up.\n"
            "\n"
            "Exit status: 0 all files done; 1 some file had an error; 2 bad usage, settings or\n"
            "password (nothing touched); 130 stopped by Ctrl-C.\n";
    return text.str();
}

CliOptions parseCommandLine(int argc, const char* const* argv) {
    po::options_description all;
    all.add(visibleOptions());
    all.add_options()("path", po::value<std::vector<std::string>>(), "");
    po::positional_options_description positional;
    positional.add("path", -1);

    po::variables_map vm;
    try {
        po::store(po::command_line_parser(argc, argv).options(all).positional(positional).run(), vm);
        po::notify(vm);
    } catch (const po::error& e) {
        throw UsageError{e.what()};
    }

    CliOptions options;
    options.help = vm["help"].as<bool>();
    options.version = vm["version"].as<bool>();
    options.quiet = vm["quiet"].as<bool>();
    if (vm.count("mode")) {
        options.mode = parseMode(vm["mode"].as<std::string>());
    }
    if (vm.count("password-file")) {
        options.passwordFile = vm["password-file"].as<std::string>();
    }
    if (vm.count("password-env")) {
        options.passwordEnv = vm["password-env"].as<std::string>();
    }
    if (!options.passwordFile.empty() && !options.passwordEnv.empty()) {
        throw UsageError{"give either --password-file or --password-env, not both"};
    }
    if (vm.count("settings")) {
        options.settingsFile = vm["settings"].as<std::string>();
    }
    if (vm.count("set")) {
        for (const auto& assignment : vm["set"].as<std::vector<std::string>>()) {
            auto eq = assignment.find('=');
            if (eq == std::string::npos || eq == 0) {
                throw UsageError{"--set needs KEY=VALUE, got '" + assignment + "'"};
            }
            options.overrides.emplace_back(assignment.substr(0, eq), assignment.substr(eq + 1));
        }
    }
    if (vm.count("path")) {
        options.paths = vm["path"].as<std::vector<std::string>>();
    }
    if (!options.help && !options.version && options.paths.empty()) {
        throw UsageError{"no file or folder given"};
    }
    return options;
}

} // namespace quillmarsh::cli
