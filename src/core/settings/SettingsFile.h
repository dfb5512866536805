#pragma once

#include "settings/Parameters.h"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmarsh {

// <documents>/Quillmarsh Professional/x64/quillmarsh.xml. Creates the folders on the way (the
// documents folder too, when it does not exist yet); an empty documents folder makes the path relative
// to the current directory. Throws std::filesystem::filesystem_error naming the folder that cannot
// be created (or that exists but is not a folder).
std::filesystem::path settingsFilePath();

// The same path, without creating anything (for a reader that never writes the file).
std::filesystem::path settingsFileLocation();

// Reads the user's settings file into the record, then validates it. Returns the text to show the
// user in an "ERROR" box when something went wrong (a damaged file: the "Errors while parsing ..."
// text; a settings folder that cannot be created; a search pattern that does not compile), nullopt
// when all is well or there is no file. The record is validated in every case.
std::optional<std::string> loadSettings(Parameters& settings, ScreenSize screen);

// The same for a given file (the command-line tool's --settings, tests).
std::optional<std::string> loadSettingsFrom(const std::filesystem::path& file, Parameters& settings,
                                            ScreenSize screen);

// Reads a given file into the record as loadSettingsFrom does, but leaves validation to the caller (so
// that values replaced afterwards are never checked on the disk). A missing file changes nothing, and
// so does anything but a regular file in its place. Every read of a settings file also reads the
// settings beyond its layout from the file beside it (settings/ExtraSettings.h). advice, when given,
// follows the suggestion of the "Errors while parsing" text (what a user without the window can do).
std::optional<std::string> readSettingsFrom(const std::filesystem::path& file, Parameters& settings,
                                            const std::string& advice = {});

// Writes the record to the user's settings file, and the settings beyond its layout to the file beside it;
// error text, or nullopt on success. A previous file stays as it was unless its new one has been written
// completely.
std::optional<std::string> saveSettings(const Parameters& settings);

// The same for a given file, whose folder must exist.
std::optional<std::string> saveSettingsTo(const Parameters& settings, const std::filesystem::path& file);

// Deletes the user's settings file and the file beside it (factory reset at exit); a missing file is not an
// error.
std::optional<std::string> deleteSettingsFile();

// The text shown for a settings file the archive could not read completely; advice, when given,
// follows the suggestion to restore the factory settings.
std::string settingsParsingErrorText(const std::filesystem::path& file, const std::string& errorMessage,
                                     int errorCode, const std::string& advice = {});

} // namespace quillmarsh
