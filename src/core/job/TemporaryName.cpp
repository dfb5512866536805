#include "job/TemporaryName.h"

#include "job/SingleFile.h"
#include "settings/Parameters.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quillmarsh {

std::string randomUuidText() {
    boost::uuids::random_generator generator; // draws from the operating system's random source
    return boost::uuids::to_string(generator());
}

TemporaryPath makeTemporaryName(const std::filesystem::path& reference, int mode) {
    if (mode == 2) {
        return {reference / randomUuidText(), kOriginTempFolder};
    }
    return {reference.parent_path() / randomUuidText(), kOriginBesideFile};
}

void createExclusiveFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::filesystem::filesystem_error("create temporary file", path,
                                                std::error_code(errno, std::generic_category()));
    }
    ::close(fd);
}

TemporaryPath createTemporaryFile(const std::filesystem::path& reference, int mode) {
    for (int attempt = 0;; ++attempt) {
        TemporaryPath candidate = makeTemporaryName(reference, mode);
        try {
            createExclusiveFile(candidate.path);
            return candidate;
        } catch (const std::filesystem::filesystem_error& error) {
            // A clash of two random UUIDs is next to impossible; anything else is a real failure.
            if (error.code() != std::errc::file_exists || attempt >= 3) {
                throw;
            }
        }
    }
}

TemporaryPath createTemporaryFor(const std::filesystem::path& recordPath, const Parameters& settings) {
    if (!settings.tempPath.empty()) {
        return createTemporaryFile(std::filesystem::path(settings.tempPath), 2);
    }
    return createTemporaryFile(recordPath, 1);
}

} // namespace quillmarsh
