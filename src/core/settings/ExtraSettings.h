#pragma once

#include "settings/Parameters.h"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmarsh {

// The settings beyond those of the settings file, which keeps its established layout (42 keys,
// archive version 20) so that both programs read it. They live in a small text file of our own beside
// it, "quillmarsh-extra.conf": lines "key=value", blank lines and lines starting with '#' ignored. The two
// files are read and written together (SettingsFile.h).
//
// key        values                    factory value
// fileFormat compatible | modern       compatible     format of newly encrypted files

inline constexpr const char* kExtraSettingsFileName = "quillmarsh-extra.conf";
inline constexpr const char* kFileFormatKey = "fileFormat";

// The extra file that belongs to a settings file: the same folder, kExtraSettingsFileName.
std::filesystem::path extraSettingsBeside(const std::filesystem::path& settingsFile);

// Reads the extra settings into the record. A missing file changes nothing; unknown keys are skipped and
// a value that is not one of its key's values keeps the factory value, as the settings file's values are
// corrected. Returns the text to show for a file that exists but cannot be read.
std::optional<std::string> readExtraSettings(const std::filesystem::path& file, Parameters& settings);

// The file's text for the record.
std::string extraSettingsText(const Parameters& settings);

// Writes the file whole or not at all; error text, or nullopt on success.
std::optional<std::string> writeExtraSettings(const Parameters& settings, const std::filesystem::path& file);

// The value names of a format, and the format of a name.
const char* fileFormatName(FileFormat format);
std::optional<FileFormat> fileFormatNamed(const std::string& name);

} // namespace quillmarsh
