#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmarsh {

// A settings file is a few kilobytes; one larger than this is refused without being parsed.
inline constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;

// What is wrong with a settings file: the message of the "Errors while parsing" box, which names the
// line and the element, and the archive error code it stands for.
struct SettingsFileProblem {
    std::string message;
    int code = 0;
};

// One setting as the file holds it.
struct CheckedSetting {
    std::string value; // the text between its tags as written (texts), or the number it holds
    unsigned long line = 0;
};

// The outcome of checking a settings file.
struct CheckedSettingsFile {
    unsigned archiveVersion = 0;
    unsigned classVersion = 0;
    // Every setting before the first problem, in file order.
    std::vector<CheckedSetting> settings;
    std::optional<SettingsFileProblem> problem;
};

// Reads the text of a settings file with a real XML parser (expat) and checks it against the layout
// the file has: the archive's root element and its attributes, the object "_globalStatus" and its
// attributes, and the 42 settings, each an element named by its key, in their order, with no
// attributes, no markup inside and a value of its type (0 or 1, a 32-bit whole number, or text).
// Nothing else in the file reaches Boost.Serialization: the settings found good are handed to it in a
// document of our own making. The file's bytes are taken as they are (a value may hold any bytes,
// as the archive writes any bytes of a path).
CheckedSettingsFile checkSettingsFile(std::string_view text);

} // namespace quillmarsh
