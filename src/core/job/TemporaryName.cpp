#include "job/TemporaryName.h"

#include "common/SingleFile.h"
#include "platform/PosixFile.h"
#include "platform/UnnamedFile.h"
#include "settings/Parameters.h"

#include <fcntl.h>

namespace quillmarsh {

namespace {

std::unique_ptr<SingleFile> plaintextTemporaryIn(const std::filesystem::path& folder,
                                                 const std::filesystem::path& reference, int place) {
    if (std::shared_ptr<UnnamedFile> file = UnnamedFile::create(folder)) {
        auto record = std::make_unique<SingleFile>(file->path(), place);
        record->unnamed = std::move(file);
        return record;
    }
    TemporaryPath named = createTemporaryFile(reference, place);
    return std::make_unique<SingleFile>(named.path, named.origin);
}

} // namespace

TemporaryPath createTemporaryFor(const std::filesystem::path& recordPath, const Parameters& settings) {
    if (!settings.tempPath.empty()) {
        return createTemporaryFile(std::filesystem::path(settings.tempPath), kInsideReference);
    }
    return createTemporaryFile(recordPath, kBesideReference);
}

std::unique_ptr<SingleFile> createPlaintextTemporaryFor(const std::filesystem::path& recordPath,
                                                        const Parameters& settings) {
    if (!settings.tempPath.empty()) {
        const std::filesystem::path folder(settings.tempPath);
        return plaintextTemporaryIn(folder, folder, kInsideReference);
    }
    return createPlaintextTemporaryBeside(recordPath);
}

std::unique_ptr<SingleFile> createPlaintextTemporaryBeside(const std::filesystem::path& reference) {
    return plaintextTemporaryIn(reference.parent_path(), reference, kBesideReference);
}

FileHandle openTemporaryForWriting(const SingleFile& record) {
    if (record.unnamed) {
        return FileHandle(record.path, O_WRONLY);
    }
    return FileHandle(record.path, O_WRONLY | O_NOFOLLOW);
}

} // namespace quillmarsh
