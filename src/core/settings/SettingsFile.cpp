#include "settings/SettingsFile.h"

#include "platform/DocumentsFolder.h"
#include "platform/PosixFile.h"
#include "platform/TemporaryFile.h"
#include "settings/ExtraSettings.h"
#include "settings/SettingPatterns.h"
#include "settings/SettingsFileCheck.h"
#include "settings/SettingsXml.h"
#include "settings/Validate.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace quillmarsh {

namespace fs = std::filesystem;

namespace {

void createFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        throwSystemError("create settings folder", folder, ec);
    }
    if (!fs::is_directory(folder, ec)) {
        throwSystemError("create settings folder", folder, std::make_error_code(std::errc::not_a_directory));
    }
}

std::string folderErrorText(const fs::filesystem_error& error) {
    return "Unable to create the settings folder '" + error.path1().string() + "' (" +
           error.code().message() + ").";
}

// Reads the settings file of the original layout. Opened without waiting (a pipe in the file's place
// would block), and read only when it is a regular file: a folder, a device or a pipe counts as a file
// that cannot be opened.
std::optional<std::string> readLayoutFile(const fs::path& file, Parameters& settings,
                                          const std::string& advice) {
    std::string text;
    try {
        FileHandle handle(file, O_RDONLY | O_NONBLOCK | O_NOCTTY);
        struct stat status {};
        if (::fstat(handle.fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return std::nullopt;
        }
        text.resize(kMaxSettingsFileBytes + 1);
        text.resize(handle.read(text.data(), text.size()));
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
    try {
        readSettingsXml(text, settings);
    } catch (const SettingsFileError& error) {
        return settingsParsingErrorText(file, error.what(), error.code, advice);
    }
    return std::nullopt;
}

} // namespace

fs::path settingsFileLocation() {
    return documentsFolder() / "Quillmarsh Professional" / "x64" / "quillmarsh.xml";
}

fs::path settingsFilePath() {
    const fs::path file = settingsFileLocation();
    createFolder(file.parent_path().parent_path());
    createFolder(file.parent_path());
    return file;
}

std::string settingsParsingErrorText(const fs::path& file, const std::string& errorMessage, int errorCode,
                                     const std::string& advice) {
    return "Errors while parsing " + file.string() + " (configuration file).\n\n" +
           "It's suggested to check the whole program settings or, even better, restore configuration to "
           "default values (goto Settings|Miscellaneus|Restore factory settings)." +
           (advice.empty() ? "" : " " + advice) + "\n\n" + "Error Msg = '" + errorMessage +
           "' (Code=" + std::to_string(errorCode) + ")";
}

std::optional<std::string> loadSettingsFrom(const fs::path& file, Parameters& settings, ScreenSize screen) {
    std::optional<std::string> problem = readSettingsFrom(file, settings);
    validate(settings, screen);
    // A pattern that does not compile is reported now; every job refuses itself until it is mended.
    if (auto patternProblem = settingPatternProblem(settings)) {
        problem = problem ? *problem + "\n\n" + *patternProblem : *patternProblem;
    }
    return problem;
}

std::optional<std::string> readSettingsFrom(const fs::path& file, Parameters& settings,
                                            const std::string& advice) {
    std::optional<std::string> problem = readLayoutFile(file, settings, advice);
    // The settings beyond the file's layout are read with it, from beside it.
    if (auto extraProblem = readExtraSettings(extraSettingsBeside(file), settings);
        extraProblem && !problem) {
        problem = extraProblem;
    }
    return problem;
}

std::optional<std::string> loadSettings(Parameters& settings, ScreenSize screen) {
    fs::path file;
    try {
        file = settingsFilePath();
    } catch (const fs::filesystem_error& error) {
        validate(settings, screen);
        return folderErrorText(error) + " The settings cannot be read or saved.";
    }
    return loadSettingsFrom(file, settings, screen);
}

std::optional<std::string> saveSettingsTo(const Parameters& settings, const fs::path& file) {
    std::string text;
    try {
        text = writeSettingsXml(settings);
    } catch (const std::exception& error) {
        return "Unable to save the settings to '" + file.string() + "' (" + error.what() + ").";
    }
    // Write a new file beside the old one and rename it into place, so a failure never loses the
    // previous settings. The file is as readable as any new file of the user's.
    try {
        replaceFileDurably(file, [&](FileHandle& handle) {
            handle.writeAll(text.data(), text.size());
            if (::fchmod(handle.fd(), static_cast<mode_t>(0666u & ~currentUmask())) != 0) {
                throwSystemError("permissions", handle.path());
            }
        });
    } catch (const fs::filesystem_error& error) {
        return "Unable to save the settings to '" + file.string() + "' (" + error.code().message() +
               "). The previous settings file is unchanged.";
    }
    // Whoever saves the settings saves those beyond the file's layout too.
    return writeExtraSettings(settings, extraSettingsBeside(file));
}

std::optional<std::string> saveSettings(const Parameters& settings) {
    try {
        return saveSettingsTo(settings, settingsFilePath());
    } catch (const fs::filesystem_error& error) {
        return folderErrorText(error) + " The settings cannot be saved.";
    }
}

std::optional<std::string> deleteSettingsFile() {
    fs::path file;
    try {
        file = settingsFilePath();
    } catch (const fs::filesystem_error&) {
        return std::nullopt; // without its folder there is no file to delete
    }
    for (const fs::path& each : {file, extraSettingsBeside(file)}) {
        std::error_code ec;
        fs::remove(each, ec);
        if (ec) {
            return "Unable to delete the settings file '" + each.string() + "' (" + ec.message() + ").";
        }
    }
    return std::nullopt;
}

} // namespace quillmarsh
