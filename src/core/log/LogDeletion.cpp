#include "log/LogDeletion.h"

#include "job/Disposal.h"
#include "job/SingleFile.h"

#include <filesystem>
#include <system_error>

namespace quillmarsh {

bool disposeOfLogFile(const Parameters& settings) {
    std::error_code error;
    if (!std::filesystem::exists(settings.logFilename, error)) {
        return !error;
    }
    try {
        // The disposal's messages go to this throw-away record and reach no log.
        SingleFile record(settings.logFilename);
        disposeWithSettings(record, settings);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool deleteActivityLog(LogSinkPtr& sink, const Parameters& settings) {
    detachActivityLog(sink);
    const bool disposed = disposeOfLogFile(settings);
    sink = attachActivityLog(settings.logFilename);
    return disposed;
}

} // namespace quillmarsh
