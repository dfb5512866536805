#include "job/LogDeletion.h"

#include "common/SingleFile.h"
#include "job/Disposal.h"

#include <filesystem>
#include <system_error>

namespace quillmarsh {

bool disposeOfLogFile(const Parameters& settings) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(settings.logFilename, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return true;
    }
    if (error) {
        return false;
    }
    if (status.type() == std::filesystem::file_type::symlink) {
        // Never the file a link points to: only the link goes.
        return std::filesystem::remove(settings.logFilename, error) && !error;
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
