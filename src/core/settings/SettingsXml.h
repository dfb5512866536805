#pragma once

#include "settings/Parameters.h"

#include <string>

namespace quillmarsh {

// The settings record as the text of the settings file: an XML archive with the object
// "_globalStatus" (class version 1) holding the 42 persisted fields in file order. Wide texts are
// stored as UTF-8.
std::string writeSettingsXml(const Parameters& settings);

// Reads the persisted fields from the text of a settings file into the record, in file order.
// Throws boost::archive::archive_exception (or another std::exception) at the first problem; every
// field read completely before it keeps the file's value, the others keep theirs.
void readSettingsXml(const std::string& xml, Parameters& settings);

} // namespace quillmarsh
