#pragma once

#include "settings/Parameters.h"

namespace quillmarsh {

// Replaces invalid persisted values by valid ones, rule by rule in a fixed order, leaving valid ones
// alone. Touches the file system: the log path and the reader are opened, and a probe file is created
// (and removed) in aes.tempPath, unless probeTempFolder is false (a job that writes nothing, such as a
// verification, has no use for the temporary folder and must not write to it).
void validate(Parameters& settings, ScreenSize screen, bool probeTempFolder = true);

} // namespace quillmarsh
