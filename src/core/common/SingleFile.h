#pragma once

#include "common/EncryptedFileHeader.h"
#include "common/ErrorCode.h"
#include "common/FileMessage.h"
#include "platform/FileLock.h"
#include "platform/FileStatus.h"
#include "platform/TemporaryFile.h"
#include "platform/UnnamedFile.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tbb/concurrent_vector.h>
#include <vector>

namespace quillmarsh {

class ProgressSink;

enum FileState : std::int32_t {
    kStateUntouched = 0,
    kStateFailed = 1,
    kStateDone = 2,
};

// Where a record's path came from.
enum FileOrigin : std::int32_t {
    kOriginGiven = 0,                     // the path as found or dropped
    kOriginBesideFile = kBesideReference, // a generated name in the folder of a reference file
    kOriginTempFolder = kInsideReference, // a generated name inside aes.tempPath
};

// One file of a job, one block of a file, or one temporary file an operation made.
// Fields are written by the one thread working on the record; the message and block lists may be
// appended to from any thread, and the state may be set by the thread of any of its blocks (a block's
// failure fails its file while the other blocks still run and read it), so it is atomic.
class SingleFile {
  public:
    // Reads size and times now; a missing or unreadable file throws std::filesystem::filesystem_error.
    explicit SingleFile(std::filesystem::path path, std::int32_t origin = kOriginGiven);
    SingleFile(const SingleFile&) = delete;
    SingleFile& operator=(const SingleFile&) = delete;

    // A new record on the same file: path, origin, size, times, permissions, snapshot, digest, ids, state and
    // header are copied; it has no messages and no blocks, and owns its own messages.
    std::unique_ptr<SingleFile> cloneRecord() const;

    // Points the record at another file and re-reads size and times.
    void setPath(std::filesystem::path newPath, std::int32_t newOrigin);

    // Appends a message to the record named by messageOwner, stamped with the local time; forUser as
    // FileMessage has it.
    void addMessage(MessageKind kind, std::wstring text, std::int32_t code = 0, std::wstring forUser = {});
    void addMessage(MessageKind kind, std::wstring text, ErrorCode code) {
        addMessage(kind, std::move(text), static_cast<std::int32_t>(code));
    }

    bool hasMessage(MessageKind kind) const;

    // The path of the file as it was dropped: for a block or temporary, the file it stands for.
    const std::filesystem::path& displayPath() const;

    bool isGeneratedName() const { return origin == kOriginBesideFile || origin == kOriginTempFolder; }

    // Points the record at the file another record stands for, unnamed or not.
    void takeFileOf(const SingleFile& other);

    std::filesystem::path path;
    std::int32_t origin = kOriginGiven;
    // A temporary without a name (origin 1 or 2): the open file it lives in, shared by the records that
    // stand for it; path is then the descriptor's path in /proc.
    std::shared_ptr<UnnamedFile> unnamed;
    // A source: the job's lock on it, against other jobs. Disposal lets it go just before the file's name
    // goes (a file removed while it is still open would linger until the job ends).
    std::optional<FileLock> lock;
    std::uint64_t size = 0;
    std::int64_t creationTime = 0;
    std::int64_t lastWriteTime = 0;
    std::uint32_t permissions = 0; // permission bits, as found
    // The file as it was when the path was set: a source whose snapshot differs later was changed while
    // its job ran, and is neither disposed of nor replaced.
    FileSnapshot snapshot;
    std::vector<std::uint8_t> digest;
    DigestId digestId = kDigestNone;
    CompressionId compressionId = kCompressionNone;
    std::atomic<std::int32_t> state = kStateUntouched;
    EncryptedFileHeader header;
    std::uint64_t blockNumber = 0;
    // A block read in place inside its file (verification): where it starts; its size is where it ends.
    std::uint64_t offset = 0;
    // A verified block: the size of the content it decrypted to.
    std::uint64_t contentSize = 0;
    std::uint64_t blockCount = 0;
    std::uint64_t payloadSize = 0;
    tbb::concurrent_vector<SingleFile*> blocks; // not owned: the job's block list owns them
    SingleFile* parent = nullptr;
    SingleFile* messageOwner = this;
    ProgressSink* progressTarget = nullptr;
    double progressFactor = 0.0;
    tbb::concurrent_vector<FileMessage> messages;
};

// A job's list of files or blocks; it owns its records.
using FileList = tbb::concurrent_vector<std::unique_ptr<SingleFile>>;

} // namespace quillmarsh
