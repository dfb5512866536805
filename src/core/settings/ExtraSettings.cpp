#include "settings/ExtraSettings.h"

#include "platform/PosixFile.h"
#include "platform/TemporaryFile.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace quillmarsh {

namespace fs = std::filesystem;

namespace {

// A real extra file holds a few lines; anything past this cannot be part of one.
constexpr std::streamsize kMaxExtraBytes = 64 * 1024;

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
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        return std::nullopt;
    }
    std::ifstream stream;
    if (fs::is_regular_file(file, ec)) {
        stream.open(file, std::ios::binary);
    }
    if (!stream.is_open()) {
        return "Unable to read the settings file '" + file.string() +
               "'; its settings keep their factory values.";
    }
    std::string text(static_cast<std::size_t>(kMaxExtraBytes), '\0');
    stream.read(text.data(), kMaxExtraBytes);
    text.resize(static_cast<std::size_t>(stream.gcount()));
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
    return std::string(
               "# Quillmarsh settings beyond quillmarsh.xml, which keeps the original tool's layout.\n") +
           "# fileFormat: compatible (what the original tool reads) or modern (Argon2id, authenticated "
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
