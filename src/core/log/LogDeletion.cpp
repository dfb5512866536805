#include "log/LogDeletion.h"

#include <filesystem>
#include <system_error>

namespace quillmarsh {

bool disposeOfLogFile(const Parameters& settings) {
    // LOCAL STAND-IN until job/Disposal.h is available: a plain removal, without the wiping passes
    // that aes.turnOnWipingforTempFiles asks for. To be replaced by the file-disposal operation.
    std::error_code error;
    std::filesystem::remove(settings.logFilename, error);
    return !error;
}

bool deleteActivityLog(LogSinkPtr& sink, const Parameters& settings) {
    detachActivityLog(sink);
    const bool disposed = disposeOfLogFile(settings);
    sink = attachActivityLog(settings.logFilename);
    return disposed;
}

} // namespace quillmarsh
