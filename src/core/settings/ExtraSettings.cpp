#include "settings/ExtraSettings.h"

#include "platform/PosixFile.h"
#include "platform/TemporaryFile.h"

#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>

namespace quillmarsh {

namespace fs = std::filesystem;

namespace {

// A real extra file holds a few lines; anything past this cannot be part of one.
constexpr std::size_t kMaxExtraBytes = 64 * 1024;

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

fs::path extraSettingsBeside(const fs::path& settingsFile) {
    return settingsFile.parent_path() / kExtraSettingsFileName;
}

const char* fileFormatName(FileFormat format) {
    return format == FileFormat::Modern ? "modern" : "compatible";
}

std::optional<FileFormat> fileFormatNamed(const std::string& name) {
    if (name == "compatible") {
        return FileFormat::Compatible;
    }
    if (name == "modern") {
        return FileFormat::Modern;
    }
    return std::nullopt;
}

std::optional<std::string> readExtraSettings(const fs::path& file, Parameters& settings) {
    // Opened without waiting (a pipe in the file's place would block) and read only when it is a regular
    // file, at most kMaxExtraBytes of it.
    std::string text;
    try {
        FileHandle handle(file, O_RDONLY | O_NONBLOCK | O_NOCTTY);
        struct stat status {};
        if (::fstat(handle.fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
            throw fs::filesystem_error("read", file, std::make_error_code(std::errc::invalid_argument));
        }
        text.resize(kMaxExtraBytes);
        text.resize(handle.read(text.data(), text.size()));
    } catch (const fs::filesystem_error& error) {
        if (error.code() == std::errc::no_such_file_or_directory ||
            error.code() == std::errc::not_a_directory) {
            return std::nullopt;
        }
        return "Unable to read the settings file '" + file.string() +
               "'; its settings keep their factory values.";
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) {
            continue;
        }
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        if (key == kFileFormatKey) {
            settings.fileFormat = fileFormatNamed(value).value_or(FileFormat::Compatible);
        }
    }
    return std::nullopt;
}

std::string extraSettingsText(const Parameters& settings) {
    return std::string("# Quillmarsh settings beyond quillmarsh.xml, which keeps its established layout.\n") +
           "# fileFormat: compatible (the established format) or modern (Argon2id, authenticated "
           "chunks).\n" +
           kFileFormatKey + "=" + fileFormatName(settings.fileFormat) + "\n";
}

std::optional<std::string> writeExtraSettings(const Parameters& settings, const fs::path& file) {
    const std::string text = extraSettingsText(settings);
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
    return std::nullopt;
}

} // namespace quillmarsh
