#include "job/Disposal.h"

#include "common/FileFailure.h"
#include "common/ProgressSink.h"
#include "common/SingleFile.h"
#include "platform/FaultInjection.h"
#include "platform/FileIdentity.h"
#include "platform/FileStatus.h"
#include "platform/PosixFile.h"
#include "platform/TemporaryFile.h"
#include "platform/TextConversion.h"
#include "settings/Parameters.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmarsh {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kWipeBuffer = 2 * 1024 * 1024;
constexpr std::size_t kCopyBuffer = 2 * 1024 * 1024;

// The mode a result gets: the permission bits of the file it came from, less the umask, as a new copy
// of that file would get them.
mode_t resultMode(std::uint32_t sourcePermissions) {
    return static_cast<mode_t>(sourcePermissions & 0777u & ~currentUmask());
}

void setTimes(int fd, const fs::path& path, std::int64_t seconds) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
    if (::futimens(fd, times) != 0) {
        throwSystemError("last_write_time", path);
    }
}

// Copies a file onto destination on another file system, giving the copy the result's mode and time;
// destination is never seen half written, and a partial copy is removed. The copy has no name until it is
// complete where the file system allows it. Unless replace, an existing destination is left alone and
// the copy fails (file_exists).
void copyAcrossFileSystems(const fs::path& from, const fs::path& destination, mode_t mode,
                           std::int64_t lastWriteTime, bool replace) {
    beforeFileStep(FileStep::Copy, destination);
    auto fill = [&](FileHandle& output) {
        FileHandle input(from, O_RDONLY);
        std::vector<std::uint8_t> buffer(kCopyBuffer);
        while (std::size_t got = input.read(buffer.data(), buffer.size())) {
            output.writeAll(buffer.data(), got);
        }
        if (::fchmod(output.fd(), mode) != 0) {
            throwSystemError("permissions", output.path());
        }
        setTimes(output.fd(), output.path(), lastWriteTime);
    };
    if (std::shared_ptr<UnnamedFile> copy = UnnamedFile::create(destination.parent_path())) {
        FileHandle output(copy->path(), O_WRONLY);
        fill(output);
        output.sync();
        output.close();
        copy->place(destination, replace);
        return;
    }
    if (replace) {
        replaceFileDurably(destination, fill);
        return;
    }
    TemporaryPath temporary = createTemporaryFile(destination, kBesideReference);
    try {
        FileHandle output(temporary.path, O_WRONLY | O_NOFOLLOW);
        fill(output);
        output.sync();
        output.close();
        renameWithoutReplacing(temporary.path, destination);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary.path, ignored);
        throw;
    }
}

// A folder where a result should go fails the move for what it is, not because a name exists.
[[noreturn]] void throwPlacingError(const fs::filesystem_error& error, const fs::path& destination) {
    std::error_code ignored;
    if (error.code() == std::errc::file_exists &&
        fs::is_directory(fs::symlink_status(destination, ignored))) {
        throw fs::filesystem_error("rename", error.path1(), destination,
                                   std::make_error_code(std::errc::is_a_directory));
    }
    throw error;
}

// Puts the result's file at destination: over what is there when replace, else only where nothing is.
// A result that has no name gets destination as its first name. Returns false when the file systems
// differ (nothing was done).
bool placeOnSameFileSystem(SingleFile& result, const fs::path& destination, bool replace) {
    try {
        if (result.unnamed) {
            result.unnamed->place(destination, replace);
        } else if (replace) {
            renameFile(result.path, destination);
        } else {
            renameWithoutReplacing(result.path, destination);
        }
        return true;
    } catch (const fs::filesystem_error& error) {
        if (error.code() == std::errc::cross_device_link) {
            return false;
        }
        throwPlacingError(error, destination);
    }
}

// The identity the record recorded of its file must be the identity of what is at path now: a step
// that destroys a file proves first that it is the file the job read or wrote.
void requireRecordedFile(const SingleFile& record, FileIdentity found, const fs::path& path) {
    if (record.snapshot.identity().known() && found != record.snapshot.identity()) {
        throw std::runtime_error("Not the file the job recorded: " + path.string() + " is another file now");
    }
}

// Removes a symbolic link itself; its target is left as it is and named in a Warning.
void removeLinkOnly(SingleFile& record) {
    std::error_code error;
    const fs::path target = fs::read_symlink(record.path, error);
    if (std::optional<FileIdentity> found = identityAt(record.path)) {
        requireRecordedFile(record, *found, record.path);
    }
    beforeFileStep(FileStep::Remove, record.path);
    fs::remove(record.path);
    record.addMessage(MessageKind::Info, L"Deleted " + pathText(record.path));
    record.addMessage(MessageKind::Warning, L"Deleted the link " + pathText(record.path) +
                                                L" only; its target " + pathText(target) +
                                                L" is left in place");
}

// Removes another name of the source when it is still the source: a hard link to it, or a link to it.
void removeOtherName(SingleFile& source, const fs::path& name) {
    struct stat entry {};
    if (::lstat(name.c_str(), &entry) != 0) {
        if (errno == ENOENT) {
            return;
        }
        throwSystemError("status", name);
    }
    struct stat file = entry;
    if (S_ISLNK(entry.st_mode) && ::stat(name.c_str(), &file) != 0) {
        file = {};
    }
    if (!S_ISREG(file.st_mode) || identityOf(file) != source.snapshot.identity()) {
        source.addMessage(MessageKind::Warning, L"Left " + pathText(name) +
                                                    L" in place: it is no longer the file the job worked on");
        return;
    }
    beforeFileStep(FileStep::Remove, name);
    if (::unlink(name.c_str()) != 0) {
        throwSystemError("remove", name);
    }
    source.addMessage(MessageKind::Info, L"Deleted " + pathText(name));
}

// Gives the owner write permission, never through a link.
void makeWritable(const fs::path& path, mode_t mode) {
    if (::fchmodat(AT_FDCWD, path.c_str(), mode | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0) {
        throwSystemError("permissions", path);
    }
}

} // namespace

namespace {

// Wipes the open file, as wipe says.
void wipeOpened(SingleFile& record, FileHandle& file, const fs::path& path, int passes) {
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) {
        throwSystemError("file_size", path);
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    std::vector<std::uint8_t> buffer;
    std::mt19937 generator(std::random_device{}());
    for (int pass = 0; pass < passes && size > 0; ++pass) {
        buffer.resize(kWipeBuffer);
        for (auto& byte : buffer) {
            byte = static_cast<std::uint8_t>(generator() >> 24);
        }
        if (::lseek(file.fd(), 0, SEEK_SET) != 0) {
            throwSystemError("seek", path);
        }
        for (std::uint64_t offset = 0; offset < size;) {
            postProgress(record.progressTarget, 0.0, fs::path());
            std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(kWipeBuffer, size - offset));
            file.writeAll(buffer.data(), chunk);
            offset += chunk;
        }
        // Without this the passes could meet only in the page cache and never reach the disk.
        if (::fdatasync(file.fd()) != 0) {
            throwSystemError("fdatasync", path);
        }
    }
    if (::ftruncate(file.fd(), 0) != 0) {
        throwSystemError("truncate", path);
    }
    file.close();
    if (passes > 0) {
        record.addMessage(MessageKind::Info, L"Wiped " + pathText(path));
    }
}

// A temporary without a name: wiped through its descriptor's path when asked, then let go; the last
// record to let go closes it, and with it the file goes. One that became a result is left alone.
void disposeUnnamed(SingleFile& record, bool wipeFirst, int passes) {
    if (record.unnamed->settled()) {
        record.unnamed.reset();
        return;
    }
    if (wipeFirst) {
        FileHandle file(record.path, O_WRONLY);
        requireRecordedFile(record, identityOf(file.fd(), record.path), record.path);
        wipeOpened(record, file, record.path, passes);
    }
    beforeFileStep(FileStep::Remove, record.path);
    record.unnamed->letGo();
    record.unnamed.reset();
    record.addMessage(MessageKind::Info, L"Deleted " + pathText(record.path));
}

} // namespace

void wipe(SingleFile& record, const fs::path& path, int passes) {
    FileHandle file(path, O_WRONLY | O_NOFOLLOW);
    wipeOpened(record, file, path, passes);
}

void dispose(SingleFile& record, bool forceNormal, bool wipeFirst, int passes) {
    try {
        if (record.unnamed) {
            disposeUnnamed(record, wipeFirst, passes);
            return;
        }
        struct stat info {};
        if (::lstat(record.path.c_str(), &info) != 0) {
            if (errno == ENOENT) {
                return;
            }
            throwSystemError("status", record.path);
        }
        if (S_ISLNK(info.st_mode)) {
            removeLinkOnly(record);
            return;
        }
        requireRecordedFile(record, identityAt(record.path).value_or(FileIdentity{}), record.path);
        if (forceNormal) {
            makeWritable(record.path, info.st_mode & 07777);
        }
        if (wipeFirst) {
            if (info.st_nlink > 1) {
                record.addMessage(MessageKind::Warning,
                                  L"Not wiped, since other names share its data: " + pathText(record.path));
            } else {
                FileHandle file(record.path, O_WRONLY | O_NOFOLLOW);
                requireRecordedFile(record, identityOf(file.fd(), record.path), record.path);
                wipeOpened(record, file, record.path, passes);
            }
        }
        record.lock.reset();
        beforeFileStep(FileStep::Remove, record.path);
        fs::remove(record.path);
        record.addMessage(MessageKind::Info, L"Deleted " + pathText(record.path));
    } catch (...) {
        recordCurrentFailure(record, ErrorCode::Delete, L"Unable to delete " + pathText(record.path));
        throw;
    }
}

void moveResult(SingleFile& result, const SingleFile& source, const fs::path& destination,
                bool keepSourceTime, int wipePasses, bool replace) {
    const mode_t mode = resultMode(source.permissions);
    const std::int64_t time = keepSourceTime ? source.lastWriteTime : currentTimeSeconds();
    // Mode and time first, so that the result appears at its destination as it is meant to be.
    try {
        if (::chmod(result.path.c_str(), mode) != 0) {
            throwSystemError("permissions", result.path);
        }
        setLastWriteTime(result.path, time);
    } catch (const std::exception& error) {
        result.addMessage(MessageKind::Warning, L"Unable to set the permissions or the time of " +
                                                    pathText(destination) + L": " + widen(error.what()));
    }
    bool copied = false;
    try {
        if (!placeOnSameFileSystem(result, destination, replace)) {
            copyAcrossFileSystems(result.path, destination, mode, time, replace);
            copied = true;
        }
    } catch (...) {
        const std::wstring reason = systemReason(std::current_exception());
        recordCurrentFailure(result, ErrorCode::Move, L"Unable to move " + pathText(result.path),
                             L"Unable to move the result to " + pathText(destination) +
                                 (reason.empty() ? L"" : L": " + reason));
        throw;
    }

    // The result is in place: what follows can no longer undo that, so its failures are only reported.
    if (copied) {
        try {
            // The copy left behind may hold plaintext: it is wiped as every disposal is, with the
            // configured passes, and at least cut to nothing when wiping is off.
            dispose(result, false, true, wipePasses);
        } catch (const std::exception&) {
            // recorded by dispose; the copy at destination is the result
        }
    }
    result.unnamed.reset();
    result.setPath(destination, kOriginGiven);
    result.addMessage(MessageKind::Info, L"Moved to " + pathText(destination));
}

void flushFileSystem(const fs::path& path) {
    beforeFileStep(FileStep::Flush, path);
    FileHandle handle(path, O_RDONLY | O_NONBLOCK); // never wait on a pipe someone named here
    if (::syncfs(handle.fd()) == 0) {
        handle.close();
        return;
    }
    if (errno != ENOSYS && errno != EINVAL) {
        throwSystemError("syncfs", path);
    }
    handle.sync();
    handle.close();
    syncFolder(path.parent_path());
}

void flushFileSystems(const std::vector<fs::path>& paths) {
    std::set<dev_t> done;
    for (const auto& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            throwSystemError("stat", path);
        }
        if (done.insert(info.st_dev).second) {
            flushFileSystem(path);
        }
    }
}

int wipePassesOf(const Parameters& settings) {
    return settings.turnOnWipingforTempFiles ? settings.wipingPassCounter : 0;
}

void disposeSource(SingleFile& source, const Parameters& settings) {
    for (const fs::path& name : source.otherNames) {
        try {
            removeOtherName(source, name);
        } catch (...) {
            recordCurrentFailure(source, ErrorCode::Delete, L"Unable to delete " + pathText(name));
            throw;
        }
    }
    disposeWithSettings(source, settings);
}

void disposeWithSettings(SingleFile& record, const Parameters& settings) {
    dispose(record, settings.forceFileAttribToNorm, settings.turnOnWipingforTempFiles,
            settings.wipingPassCounter);
}

void disposeQuietly(SingleFile* record, const Parameters& settings) {
    if (record == nullptr) {
        return;
    }
    try {
        disposeWithSettings(*record, settings);
    } catch (...) {
        // recorded by dispose; this runs in destructors and catch blocks, so nothing may escape
    }
}

} // namespace quillmarsh
