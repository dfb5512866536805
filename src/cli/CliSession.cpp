#include "CliSession.h"

#include "CliOptions.h"
#include "PasswordInput.h"
#include "ProductInfo.h"
#include "TerminalFrontEnd.h"
#include "job/JobRunner.h"
#include "log/ActivityLog.h"
#include "settings/SettingAssignment.h"
#include "settings/SettingsFile.h"
#include "settings/Validate.h"

#include <ostream>
#include <unistd.h>

namespace quillmarsh::cli {

namespace {

// The command line has no screen; window positions are neither used nor written here.
constexpr ScreenSize kNoScreen{};

// Reads the settings the job runs with: the file, then the command line's overrides, validated as the
// file is. An override that validation would have to replace is refused instead of silently changed.
std::optional<std::string> prepareSettings(const CliOptions& options, Parameters& settings) {
    if (!options.settingsFile.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(options.settingsFile, ec)) {
            return "cannot read the settings file '" + options.settingsFile + "'";
        }
        if (auto error = loadSettingsFrom(options.settingsFile, settings, kNoScreen)) {
            return *error;
        }
    } else if (auto error = loadSettings(settings, kNoScreen)) {
        return *error;
    }
    for (const auto& [key, value] : options.overrides) {
        if (auto error = assignSetting(settings, key, value)) {
            return *error;
        }
    }
    Parameters checked = settings;
    validate(checked, kNoScreen);
    for (const auto& [key, value] : options.overrides) {
        if (settingText(settings, key) != settingText(checked, key)) {
            return "setting '" + key + "' cannot be '" + value + "'";
        }
    }
    settings = checked;
    if (options.mode) {
        settings.mainModality = *options.mode;
    }
    settings.resolve();
    return std::nullopt;
}

PasswordPair readPassword(const CliOptions& options, int mode) {
    if (!options.passwordFile.empty()) {
        return passwordFromFile(options.passwordFile);
    }
    if (!options.passwordEnv.empty()) {
        return passwordFromEnvironment(options.passwordEnv);
    }
    return passwordFromTerminal(mode != kModeDecryption);
}

} // namespace

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CliOptions options;
    try {
        options = parseCommandLine(argc, argv);
    } catch (const UsageError& e) {
        err << "quillmarsh-cli: " << e.message << "\nTry 'quillmarsh-cli --help'.\n";
        return kExitRefused;
    }
    if (options.help) {
        out << usageText();
        return kExitOk;
    }
    if (options.version) {
        out << "quillmarsh-cli " << kVersion << "\n";
        return kExitOk;
    }

    Parameters settings;
    if (auto error = prepareSettings(options, settings)) {
        err << "quillmarsh-cli: " << *error << "\n";
        return kExitRefused;
    }
    if (settings.mainModality != kModeDigest) {
        try {
            PasswordPair password = readPassword(options, settings.mainModality);
            settings.password = std::move(password.password);
            settings.passwordRetyped = std::move(password.retyped);
        } catch (const PasswordError& e) {
            err << "quillmarsh-cli: " << e.message << "\n";
            return kExitRefused;
        }
    }

    LogSinkPtr log = attachActivityLog(settings.logFilename);
    TerminalFrontEnd frontEnd(out, err, !options.quiet && ::isatty(STDERR_FILENO));
    TerminalFrontEnd::installInterruptHandler();
    std::vector<std::filesystem::path> paths(options.paths.begin(), options.paths.end());
    JobSummary summary = JobRunner(settings, frontEnd, frontEnd).run(paths);
    detachActivityLog(log);
    settings.password.assign(settings.password.size(), L'\0');
    settings.passwordRetyped.assign(settings.passwordRetyped.size(), L'\0');

    if (summary.refused) {
        return kExitRefused;
    }
    if (summary.logLost) {
        err << "quillmarsh-cli: the activity log could not be written to " << settings.logFilename << "\n";
    } else if (summary.errors != 0 && settings.turnOnFileLogging) {
        err << "quillmarsh-cli: some files had errors; the log is " << settings.logFilename << "\n";
    }
    if (summary.userBreak) {
        return kExitUserBreak;
    }
    return summary.errors != 0 ? kExitFileErrors : kExitOk;
}

} // namespace quillmarsh::cli
