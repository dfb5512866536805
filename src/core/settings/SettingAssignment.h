#pragma once

#include "settings/Parameters.h"

#include <optional>
#include <string>
#include <vector>

namespace quillmarsh {

// The settings file's keys ("aes.operationMode" ...), in file order.
const std::vector<std::string>& persistedSettingKeys();

// Sets one persisted setting from its text, as a user writes it on a command line: booleans as
// 0/1/true/false/on/off/yes/no, integers in decimal, texts as UTF-8. The settings kept beside the
// settings file (ExtraSettings.h) are taken by their keys as well. Returns an error text when the key
// is unknown or the value cannot be read; the record is unchanged then. The caller validates and
// resolves the record afterwards, as after loading the file.
std::optional<std::string> assignSetting(Parameters& settings, const std::string& key,
                                         const std::string& value);

// The current value of a persisted setting as text (UTF-8; booleans as 0 or 1); empty for an unknown key.
std::string settingText(const Parameters& settings, const std::string& key);

} // namespace quillmarsh
