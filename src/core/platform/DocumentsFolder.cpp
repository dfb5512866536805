#include "platform/DocumentsFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace quillmarsh {

namespace {

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The quoted value of one line "NAME=\"value\"", with backslash escapes removed.
std::optional<std::string> quotedValue(std::string_view rest) {
    if (rest.empty() || rest.front() != '"') {
        return std::nullopt;
    }
    std::string value;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '\\' && i + 1 < rest.size()) {
            value.push_back(rest[++i]);
        } else if (c == '"') {
            return value;
        } else {
            value.push_back(c);
        }
    }
    return std::nullopt; // no closing quote
}

std::string_view trimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

} // namespace

std::optional<std::filesystem::path> documentsDirFromUserDirs(std::string_view fileText,
                                                              const std::filesystem::path& home) {
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
    std::optional<std::filesystem::path> result;
    std::istringstream lines{std::string(fileText)};
    std::string line;
    while (std::getline(lines, line)) {
        std::string_view text = trimLeft(line);
        if (!text.starts_with(kKey)) {
            continue;
        }
        text = trimLeft(text.substr(kKey.size()));
        if (text.empty() || text.front() != '=') {
            continue;
        }
        auto value = quotedValue(trimLeft(text.substr(1)));
        if (!value) {
            continue;
        }
        constexpr std::string_view kHome = "$HOME";
        std::string_view v = *value;
        if (v.starts_with(kHome) && (v.size() == kHome.size() || v[kHome.size()] == '/')) {
            std::string_view tail = v.substr(kHome.size());
            while (!tail.empty() && tail.front() == '/') {
                tail.remove_prefix(1);
            }
            result = tail.empty() ? home : home / std::string(tail);
        } else if (v.starts_with('/')) {
            result = std::filesystem::path(std::string(v));
        }
        // Like the shell that reads this file, a later assignment wins.
    }
    return result;
}

std::filesystem::path documentsFolder() {
    const std::filesystem::path home = environmentValue("HOME");
    if (home.empty()) {
        return {};
    }
    std::filesystem::path configHome = environmentValue("XDG_CONFIG_HOME");
    if (configHome.empty() || configHome.is_relative()) {
        configHome = home / ".config";
    }
    std::ifstream file(configHome / "user-dirs.dirs", std::ios::binary);
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        if (auto folder = documentsDirFromUserDirs(text.str(), home)) {
            return *folder;
        }
    }
    return home / "Documents";
}

} // namespace quillmarsh
