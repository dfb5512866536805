#pragma once

#include "settings/Parameters.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace quillmarsh {

// A settings file that cannot be read completely. what() says what is wrong, naming the line and the
// element; code is the archive error code the problem stands for.
class SettingsFileError : public std::runtime_error {
  public:
    SettingsFileError(const std::string& message, int errorCode)
        : std::runtime_error(message), code(errorCode) {}

    int code;
};

// The settings record as the text of the settings file: an XML archive with the object
// "_globalStatus" (class version 1) holding the 42 persisted fields in file order. Wide texts are
// stored as UTF-8.
std::string writeSettingsXml(const Parameters& settings);

// Reads the persisted fields from the text of a settings file into the record, in file order. The
// text is checked first (checkSettingsFile); Boost.Serialization then reads the settings found good
// from a document of our own making, so no damaged text ever reaches it. Throws SettingsFileError
// for the first problem; every field before it keeps the file's value, the others keep theirs.
void readSettingsXml(std::string_view xml, Parameters& settings);

} // namespace quillmarsh
