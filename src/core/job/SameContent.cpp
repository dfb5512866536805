#include "job/SameContent.h"

#include "common/SingleFile.h"
#include "crypto/BlockFinder.h"
#include "crypto/HeaderCodec.h"
#include "platform/FileLock.h"
#include "platform/PosixFile.h"

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <tuple>
#include <vector>

namespace quillmarsh {

namespace {

constexpr std::size_t kCompareStep = 1024 * 1024;

bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
    FileHandle first(a, O_RDONLY | O_NONBLOCK);
    FileHandle second(b, O_RDONLY | O_NONBLOCK);
    if (readFileStatus(first.fd(), a).size != readFileStatus(second.fd(), b).size) {
        return false;
    }
    std::vector<char> one(kCompareStep);
    std::vector<char> two(kCompareStep);
    for (;;) {
        const std::size_t got = first.read(one.data(), one.size());
        if (second.read(two.data(), two.size()) != got ||
            !std::equal(one.begin(), one.begin() + got, two.begin())) {
            return false;
        }
        if (got < kCompareStep) {
            return true;
        }
    }
}

// What an encrypted file says of its content: original size, block count, and each block's digest.
using ContentDigests =
    std::vector<std::tuple<std::uint64_t, std::uint64_t, DigestId, std::vector<std::uint8_t>>>;

std::optional<ContentDigests> contentDigests(const std::filesystem::path& path, const Parameters& settings,
                                             const JobKeys& keys) {
    SingleFile record(path);
    if (probeHeader(path, 0, settings.cipherId, settings.modeId, keys.fileKey, record.header) !=
        kVersionCurrent) {
        return std::nullopt;
    }
    std::vector<EncryptedFileHeader> headers{record.header};
    if (record.header.blockCount() != 1) {
        headers.clear();
        for (const BlockExtent& extent :
             findBlocks(record, settings.cipherId, settings.modeId, keys.fileKey)) {
            headers.push_back(extent.header);
        }
    }
    ContentDigests digests;
    for (const EncryptedFileHeader& header : headers) {
        digests.emplace_back(header.originalSize(), header.blockCount(), header.digestId(), header.digest());
    }
    return digests;
}

} // namespace

bool holdsSameContent(const std::filesystem::path& existing, const SingleFile& result, bool encrypted,
                      const Parameters& settings, const JobKeys& keys) {
    try {
        if (FileLock::take(existing, FileLock::Kind::Exclusive).outcome() == FileLock::Outcome::HeldByOther) {
            return false;
        }
        if (!encrypted) {
            return sameBytes(existing, result.path);
        }
        std::optional<ContentDigests> theirs = contentDigests(existing, settings, keys);
        return theirs && theirs == contentDigests(result.path, settings, keys);
    } catch (const std::exception&) {
        return false; // what cannot be read is not known to be the same
    }
}

} // namespace quillmarsh
