#pragma once

#include "platform/DescriptorBudget.h"
#include "platform/FileStatus.h"
#include "platform/PosixFile.h"

#include <filesystem>
#include <optional>

namespace quillmarsh {

// An advisory lock (flock) on a file, held through an open description of its own: it ends when the lock
// is dropped or the process ends in any way, a kill included. It stops no program that does not ask for
// it; it stops our jobs from working on one file at once.
class FileLock {
  public:
    enum class Kind {
        Shared,    // jobs that only read the file: any number at once
        Exclusive, // a job that may replace or dispose of the file: alone
    };
    enum class Outcome {
        Held,        // the lock is ours
        HeldByOther, // another job holds a lock that excludes this one
        NotPossible, // no lock: the file cannot be opened, is no regular file, or its file system does not
                     // lock for us; this is no refusal
    };

    // Opens path (links followed) for reading, without waiting on a pipe or becoming a terminal's
    // reader, and asks for the lock without waiting for it.
    static FileLock take(const std::filesystem::path& path, Kind kind);

    FileLock() = default;
    FileLock(FileLock&&) noexcept = default;
    FileLock& operator=(FileLock&&) noexcept = default;

    Outcome outcome() const { return result; }

    // The status of the file the lock was asked on, read through the open description (Held and
    // HeldByOther), so that the caller can check it is the file it found.
    const std::optional<FileSnapshot>& lockedFile() const { return snapshot; }

  private:
    Outcome result = Outcome::NotPossible;
    std::optional<FileHandle> file;
    DescriptorTicket ticket;
    std::optional<FileSnapshot> snapshot;
};

} // namespace quillmarsh
