#include "job/TemporaryName.h"

#include "settings/Parameters.h"

namespace quillmarsh {

TemporaryPath createTemporaryFor(const std::filesystem::path& recordPath, const Parameters& settings) {
    if (!settings.tempPath.empty()) {
        return createTemporaryFile(std::filesystem::path(settings.tempPath), kInsideReference);
    }
    return createTemporaryFile(recordPath, kBesideReference);
}

} // namespace quillmarsh
