#include "platform/TemporaryFile.h"

#include "platform/PosixFile.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <fcntl.h>

namespace quillmarsh {

std::string randomUuidText() {
    boost::uuids::random_generator generator; // draws from the operating system's random source
    return boost::uuids::to_string(generator());
}

TemporaryPath makeTemporaryName(const std::filesystem::path& reference, int place) {
    if (place == kInsideReference) {
        return {reference / randomUuidText(), kInsideReference};
    }
    return {reference.parent_path() / randomUuidText(), kBesideReference};
}

void createExclusiveFile(const std::filesystem::path& path) {
    FileHandle file(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    file.close();
}

TemporaryPath createTemporaryFile(const std::filesystem::path& reference, int place) {
    for (int attempt = 0;; ++attempt) {
        TemporaryPath candidate = makeTemporaryName(reference, place);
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

void replaceFileDurably(const std::filesystem::path& destination,
                        const std::function<void(FileHandle&)>& fill) {
    TemporaryPath temporary = createTemporaryFile(destination, kBesideReference);
    try {
        FileHandle file(temporary.path, O_WRONLY | O_NOFOLLOW);
        fill(file);
        file.sync();
        file.close();
        renameFile(temporary.path, destination);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temporary.path, ignored);
        throw;
    }
    // Destination is replaced from here on, so a failure to flush its folder entry can no longer be
    // reported as a failure to replace it; callers that must know flush the file system themselves.
    try {
        syncFolder(destination.parent_path());
    } catch (const std::exception&) {
    }
}

} // namespace quillmarsh
