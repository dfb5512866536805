#include "CliSession.h"

#include "CliOptions.h"
#include "GivenFile.h"
#include "OutcomeLines.h"
#include "PasswordInput.h"
#include "ProductInfo.h"
#include "StopSignals.h"
#include "TerminalFrontEnd.h"
#include "job/JobRunner.h"
#include "job/LogDeletion.h"
#include "log/ActivityLog.h"
#include "platform/PathCheck.h"
#include "settings/ExtraSettings.h"
#include "settings/SettingAssignment.h"
#include "settings/SettingPatterns.h"
#include "settings/SettingsFile.h"
#include "settings/Validate.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <ostream>
#include <unistd.h>

namespace quillmarsh::cli {

namespace {

// The command line has no screen; window positions are neither used nor written here.
constexpr ScreenSize kNoScreen{};

// Names every given path that does not exist or cannot be read; true when all of them can be.
bool checkPaths(const std::vector<std::string>& paths, std::ostream& err) {
    bool readable = true;
    for (const auto& path : paths) {
        if (auto reason = unreadableReason(path)) {
            err << "quillmarsh-cli: " << quotedPath(path) << ": " << *reason << "\n";
            readable = false;
        }
    }
    return readable;
}

// What a user without the window can do about a settings file that cannot be read; it follows the
// window's own suggestion in the "Errors while parsing" text.
const std::string kOwnSettingsAdvice =
    "From a terminal: correct the line named below in a text editor, or move the file aside to run with "
    "the factory settings (the window writes a new one when it closes), or name another settings file "
    "with --settings FILE.";
const std::string kGivenSettingsAdvice = "From a terminal: correct the line named below in a text editor, or "
                                         "leave out --settings to run with your own settings file.";

// Why the file given to --settings cannot be read, or nullopt when it is a regular file that opens.
std::optional<std::string> unreadableSettingsFile(const std::string& path) {
    const GivenFile given = lookAt(path);
    if (given.problem) {
        return given.problem;
    }
    if (auto kind = notARegularFile(given.status)) {
        return kind;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return std::string("cannot be read (") + std::strerror(errno) + ")";
    }
    ::close(fd);
    return std::nullopt;
}

// Reads the settings the job runs with: the file, then the command line's overrides, validated once,
// as the file is. An override that validation would have to replace is refused instead of silently
// changed. Nothing is created on the way: the settings folder is the window's to make, and a value an
// override replaces is never checked on the disk. A verification does not even probe the temporary folder:
// it writes nothing.
std::optional<std::string> prepareSettings(const CliOptions& options, Parameters& settings) {
    if (!options.settingsFile.empty()) {
        if (auto problem = unreadableSettingsFile(options.settingsFile)) {
            return "the settings file " + quotedPath(options.settingsFile) + " " + *problem;
        }
        if (auto error = readSettingsFrom(options.settingsFile, settings, kGivenSettingsAdvice)) {
            return *error;
        }
    } else if (auto error = readSettingsFrom(settingsFileLocation(), settings, kOwnSettingsAdvice)) {
        return *error;
    }
    for (const auto& [key, value] : options.overrides) {
        if (auto error = assignSetting(settings, key, value)) {
            return *error;
        }
    }
    Parameters checked = settings;
    validate(checked, kNoScreen, !options.verify);
    for (const auto& [key, value] : options.overrides) {
        if (settingText(settings, key) != settingText(checked, key)) {
            return "setting '" + key + "' cannot be '" + value + "'";
        }
    }
    settings = checked;
    // A pattern that does not compile is refused now, never in the middle of a job.
    if (auto problem = settingPatternProblem(settings)) {
        return *problem;
    }
    if (options.mode) {
        settings.mainModality = *options.mode;
    }
    if (options.format) {
        settings.fileFormat = *fileFormatNamed(*options.format);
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

// One line per file that failed (and, verbose, per file done) on standard error; in digest mode one
// line per digested file on standard output; in verify mode one line per file on standard output only.
void writeOutcomes(const JobSummary& summary, bool digestMode, bool verify, bool verbose, std::ostream& out,
                   std::ostream& err) {
    for (const FileOutcome& outcome : summary.outcomes) {
        if (verify) {
            out << verifyLine(outcome);
            continue;
        }
        if (outcome.kind == FileOutcome::Kind::Failed) {
            err << failureLine(outcome);
        } else if (outcome.kind == FileOutcome::Kind::Done) {
            if (digestMode && !outcome.digest.empty()) {
                out << digestLine(outcome);
            }
            if (verbose) {
                err << doneLine(outcome);
            }
        }
    }
}

// After the job: the log's path when it matters, or its disposal when the settings ask for it.
void finishLog(const Parameters& settings, const JobSummary& summary, std::ostream& err) {
    if (summary.logLost) {
        err << "quillmarsh-cli: the activity log could not be written to " << settings.logFilename << "\n";
    }
    if (settings.deleteLogFileOnExit) {
        if (!disposeOfLogFile(settings)) {
            err << "quillmarsh-cli: the activity log " << settings.logFilename << " could not be deleted\n";
        }
    } else if (!summary.logLost && summary.errors != 0 && settings.turnOnFileLogging) {
        err << "quillmarsh-cli: some files had errors; the log is " << settings.logFilename << "\n";
    }
}

int runSession(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CliOptions options;
    try {
        options = parseCommandLine(argc, argv);
    } catch (const UsageError& e) {
        if (!e.message.empty()) {
            err << "quillmarsh-cli: " << e.message << "\n";
        }
        err << "Try 'quillmarsh-cli --help'.\n";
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
    // From here on a stop signal ends the run with its own exit status at whatever stage it arrives.
    installStopSignals();
    if (!checkPaths(options.paths, err)) {
        return stopSignal() != 0 ? exitStatusForStop() : kExitRefused;
    }

    Parameters settings;
    if (auto error = prepareSettings(options, settings)) {
        err << "quillmarsh-cli: " << *error << "\n";
        return stopSignal() != 0 ? exitStatusForStop() : kExitRefused;
    }
    if (stopSignal() != 0) {
        return exitStatusForStop();
    }
    if (settings.mainModality != kModeDigest) {
        try {
            PasswordPair password = readPassword(options, settings.mainModality);
            settings.password = std::move(password.password);
            settings.passwordRetyped = std::move(password.retyped);
        } catch (const PasswordError& e) {
            err << "quillmarsh-cli: " << e.message << "\n";
            return stopSignal() != 0 ? exitStatusForStop() : kExitRefused;
        } catch (const PasswordInterrupted&) {
            return exitStatusForStop();
        }
    }

    const bool digestMode = settings.mainModality == kModeDigest;
    const JobKind kind = options.verify ? JobKind::Verification : JobKind::AsModeSays;
    // A terminal's job adds to the log; emptying it would erase the window's jobs of the day.
    LogSinkPtr log = attachActivityLog(settings.logFilename, LogFileBackend::Start::Append);
    TerminalFrontEnd frontEnd(err, !options.quiet && ::isatty(STDERR_FILENO));
    std::vector<std::filesystem::path> paths(options.paths.begin(), options.paths.end());
    JobSummary summary = JobRunner(settings, frontEnd, frontEnd, kind).run(paths);
    detachActivityLog(log);
    settings.password.assign(settings.password.size(), L'\0');
    settings.passwordRetyped.assign(settings.passwordRetyped.size(), L'\0');
    if (summary.refused) {
        return kExitRefused;
    }

    writeOutcomes(summary, digestMode, options.verify, options.verbose, out, err);
    if (!summary.failure.empty()) {
        err << "quillmarsh-cli: the job stopped on an unexpected error: " << summary.failure << "\n";
    }
    // Standard output is for the digest or verify lines in those modes; the report goes beside the
    // messages then.
    (digestMode || options.verify ? err : out) << summary.reportText << std::flush;
    finishLog(settings, summary, err);
    if (summary.userBreak) {
        return exitStatusForStop();
    }
    return summary.errors != 0 ? kExitFileErrors : kExitOk;
}

} // namespace

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // The job catches its own failures; this is the last boundary, so that nothing ends the program
    // through std::terminate.
    try {
        return runSession(argc, argv, out, err);
    } catch (const std::exception& error) {
        err << "quillmarsh-cli: " << error.what() << "\n";
    } catch (...) {
        err << "quillmarsh-cli: unknown error\n";
    }
    return kExitFileErrors;
}

} // namespace quillmarsh::cli
