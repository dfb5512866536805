#pragma once

#include "log/ActivityLog.h"
#include "settings/Parameters.h"

namespace quillmarsh {

// Disposes of the log file named by settings.logFilename. A missing file is not an error.
// Returns false when the file could not be removed. The sink must have been detached first.
bool disposeOfLogFile(const Parameters& settings);

// The delete-log command: detaches sink, disposes of the file, then attaches a new sink to
// settings.logFilename (which may differ from the path the old sink wrote to). Returns what the
// disposal returned; the log goes on in any case.
bool deleteActivityLog(LogSinkPtr& sink, const Parameters& settings);

} // namespace quillmarsh
