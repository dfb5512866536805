#include "settings/SettingAssignment.h"

#include "platform/TextConversion.h"

#include <algorithm>
#include <charconv>
#include <variant>

namespace quillmarsh {

namespace {

using Field = std::variant<bool Parameters::*, int Parameters::*, std::string Parameters::*,
                           std::wstring Parameters::*>;

struct KeyedField {
    const char* key;
    Field field;
};

// The persisted fields in the order of the settings file.
const std::vector<KeyedField>& keyedFields() {
    using P = Parameters;
    static const std::vector<KeyedField> fields{
        {"aes.turnOnWipingforTempFiles", &P::turnOnWipingforTempFiles},
        {"aes.filenameMangling", &P::filenameMangling},
        {"aes.filenameExtension", &P::filenameExtension},
        {"aes.keepOriginalFileAfterEncDec", &P::keepOriginalFileAfterEncDec},
        {"aes.forceFileAttribToNorm", &P::forceFileAttribToNorm},
        {"aes.restoreLastWriteFileAttrib", &P::restoreLastWriteFileAttrib},
        {"aes.wipingPassCounter", &P::wipingPassCounter},
        {"aes.recursiveSubdirectory", &P::recursiveSubdirectory},
        {"aes.caseSensitiveSearchMode", &P::caseSensitiveSearchMode},
        {"aes.includeSearchPattern", &P::includeSearchPattern},
        {"aes.excludeSearchPattern", &P::excludeSearchPattern},
        {"aes.turnOnFileLogging", &P::turnOnFileLogging},
        {"aes.logVerboseLevelParam", &P::logVerboseLevelParam},
        {"aes.automaticOpenLogOnError", &P::automaticOpenLogOnError},
        {"aes.deleteLogFileOnExit", &P::deleteLogFileOnExit},
        {"aes.logFilename", &P::logFilename},
        {"aes.textReaderPath", &P::textReaderPath},
        {"aes.encryptionAlgorithm", &P::encryptionAlgorithm},
        {"aes.keyLengthEncryption", &P::keyLengthEncryption},
        {"aes.operationMode", &P::operationMode},
        {"aes.digestForEncryption", &P::digestForEncryption},
        {"aes.applyCompressionBeforeEnc", &P::applyCompressionBeforeEnc},
        {"aes.algorithmCompression", &P::algorithmCompression},
        {"aes.levelCompression", &P::levelCompression},
        {"aes.caseSensitiveSearchingCompressionMode", &P::caseSensitiveSearchingCompressionMode},
        {"aes.encryptWithoutCompressionList", &P::encryptWithoutCompressionList},
        {"aes.digestAlgorithm", &P::digestAlgorithm},
        {"aes.compatibilityMode", &P::compatibilityMode},
        {"aes.useMultithreading", &P::useMultithreading},
        {"aes.useCHUNKing", &P::useCHUNKing},
        {"aes.cHunkSizeInMB", &P::cHunkSizeInMB},
        {"aes.cHunkThreasholdInMB", &P::cHunkThreasholdInMB},
        {"aes.tempPath", &P::tempPath},
        {"aes.alwaysStayOnTop", &P::alwaysStayOnTop},
        {"aes.startUpMinimized", &P::startUpMinimized},
        {"aes.restoreFactorySettings", &P::restoreFactorySettings},
        {"aes.transparencyZoomedIn", &P::transparencyZoomedIn},
        {"aes.transparencyZoomedOut", &P::transparencyZoomedOut},
        {"aes.mainModality", &P::mainModality},
        {"aes.startupCoordX", &P::startupCoordX},
        {"aes.startupCoordY", &P::startupCoordY},
        {"aes.showNormal", &P::showNormal},
    };
    return fields;
}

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
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

const std::vector<std::string>& persistedSettingKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (const auto& f : keyedFields()) {
            k.emplace_back(f.key);
        }
        return k;
    }();
    return keys;
}

std::string settingText(const Parameters& settings, const std::string& key) {
    auto it = std::find_if(keyedFields().begin(), keyedFields().end(),
                           [&](const KeyedField& f) { return key == f.key; });
    if (it == keyedFields().end()) {
        return {};
    }
    return std::visit(
        [&](auto member) -> std::string {
            using T = std::remove_cvref_t<decltype(settings.*member)>;
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int>) {
                return std::to_string(static_cast<int>(settings.*member));
            } else if constexpr (std::is_same_v<T, std::wstring>) {
                return narrow(settings.*member);
            } else {
                return settings.*member;
            }
        },
        it->field);
}

std::optional<std::string> assignSetting(Parameters& settings, const std::string& key, const std::string& value) {
    auto it = std::find_if(keyedFields().begin(), keyedFields().end(),
                           [&](const KeyedField& f) { return key == f.key; });
    if (it == keyedFields().end()) {
        return "unknown setting '" + key + "'";
    }
    return std::visit(
        [&](auto member) -> std::optional<std::string> {
            using T = std::remove_reference_t<decltype(settings.*member)>;
            if constexpr (std::is_same_v<T, bool>) {
                auto b = parseBool(value);
                if (!b) {
                    return "setting '" + key + "' takes 0 or 1, not '" + value + "'";
                }
                settings.*member = *b;
            } else if constexpr (std::is_same_v<T, int>) {
                auto i = parseInt(value);
                if (!i) {
                    return "setting '" + key + "' takes a whole number, not '" + value + "'";
                }
                settings.*member = *i;
            } else if constexpr (std::is_same_v<T, std::wstring>) {
                settings.*member = widen(value);
            } else {
                settings.*member = value;
            }
            return std::nullopt;
        },
        it->field);
}

} // namespace quillmarsh
