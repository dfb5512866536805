#include "settings/SettingAssignment.h"

#include "platform/TextConversion.h"
#include "settings/ExtraSettings.h"
#include "settings/PersistedFields.h"

#include <algorithm>
#include <charconv>

namespace quillmarsh {

namespace {

std::optional<bool> parseBool(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text == "1" || text == "true" || text == "on" || text == "yes") {
        return true;
    }
    if (text == "0" || text == "false" || text == "off" || text == "no") {
        return false;
    }
    return std::nullopt;
}

std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

const std::vector<std::string>& persistedSettingKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        Parameters p;
        forEachPersistedField(p, [&](const char* key, auto&) { k.emplace_back(key); });
        return k;
    }();
    return keys;
}

std::string settingText(const Parameters& settings, const std::string& key) {
    if (key == kFileFormatKey) {
        return fileFormatName(settings.fileFormat);
    }
    std::string text;
    forEachPersistedField(settings, [&](const char* name, const auto& value) {
        using T = std::remove_cvref_t<decltype(value)>;
        if (key != name) {
            return;
        }
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int>) {
            text = std::to_string(static_cast<int>(value));
        } else if constexpr (std::is_same_v<T, std::wstring>) {
            text = narrow(value);
        } else {
            text = value;
        }
    });
    return text;
}

std::optional<std::string> assignSetting(Parameters& settings, const std::string& key,
                                         const std::string& value) {
    // The one setting kept beside the settings file, in our own file.
    if (key == kFileFormatKey) {
        if (auto format = fileFormatNamed(value)) {
            settings.fileFormat = *format;
            return std::nullopt;
        }
        return "setting '" + key + "' takes compatible or modern, not '" + value + "'";
    }
    std::optional<std::string> error = "unknown setting '" + key + "'";
    forEachPersistedField(settings, [&](const char* name, auto& field) {
        using T = std::remove_cvref_t<decltype(field)>;
        if (key != name) {
            return;
        }
        error.reset();
        if constexpr (std::is_same_v<T, bool>) {
            if (auto b = parseBool(value)) {
                field = *b;
            } else {
                error = "setting '" + key + "' takes 0 or 1, not '" + value + "'";
            }
        } else if constexpr (std::is_same_v<T, int>) {
            if (auto i = parseInt(value)) {
                field = *i;
            } else {
                error = "setting '" + key + "' takes a whole number, not '" + value + "'";
            }
        } else if constexpr (std::is_same_v<T, std::wstring>) {
            field = widen(value);
        } else {
            field = value;
        }
    });
    return error;
}

} // namespace quillmarsh
