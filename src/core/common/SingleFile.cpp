#include "common/SingleFile.h"

#include "platform/FileStatus.h"

#include <algorithm>
#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace quillmarsh {

const char* messageKindLabel(MessageKind kind) {
    switch (kind) {
    case MessageKind::Result:
    case MessageKind::Info:
        return "info";
    case MessageKind::Debug:
        return "debug";
    case MessageKind::Warning:
        return "warning";
    case MessageKind::Error:
        return "error";
    case MessageKind::Fatal:
        return "fatal";
    }
    return "info";
}

SingleFile::SingleFile(std::filesystem::path p, std::int32_t o) {
    setPath(std::move(p), o);
}

std::unique_ptr<SingleFile> SingleFile::cloneRecord() const {
    auto copy = std::unique_ptr<SingleFile>(new SingleFile(path, origin));
    copy->unnamed = unnamed;
    copy->size = size;
    copy->creationTime = creationTime;
    copy->lastWriteTime = lastWriteTime;
    copy->permissions = permissions;
    copy->snapshot = snapshot;
    copy->digest = digest;
    copy->digestId = digestId;
    copy->compressionId = compressionId;
    copy->state = state.load();
    copy->header = header;
    copy->blockNumber = blockNumber;
    copy->blockCount = blockCount;
    copy->payloadSize = payloadSize;
    copy->parent = parent;
    copy->progressTarget = progressTarget;
    copy->progressFactor = progressFactor;
    return copy;
}

void SingleFile::setPath(std::filesystem::path newPath, std::int32_t newOrigin) {
    FileStatus status = readFileStatus(newPath);
    path = std::move(newPath);
    origin = newOrigin;
    size = status.size;
    creationTime = status.creationTime;
    lastWriteTime = status.lastWriteTime;
    permissions = status.permissions;
    snapshot = status.snapshot;
}

void SingleFile::addMessage(MessageKind kind, std::wstring text, std::int32_t code, std::wstring forUser) {
    messageOwner->messages.push_back(FileMessage{
        kind, std::move(text), code, boost::posix_time::microsec_clock::local_time(), std::move(forUser)});
}

void SingleFile::takeFileOf(const SingleFile& other) {
    setPath(other.path, other.origin);
    unnamed = other.unnamed;
}

bool SingleFile::hasMessage(MessageKind kind) const {
    return std::any_of(messages.begin(), messages.end(),
                       [kind](const FileMessage& m) { return m.kind == kind; });
}

const std::filesystem::path& SingleFile::displayPath() const {
    const SingleFile* record = messageOwner;
    while (record->parent != nullptr) {
        record = record->parent;
    }
    return record->path;
}

} // namespace quillmarsh
