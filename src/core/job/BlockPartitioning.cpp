#include "job/BlockPartitioning.h"

#include "common/ErrorText.h"
#include "common/FileFailure.h"
#include "common/ProgressSink.h"
#include "common/UserBreak.h"
#include "crypto/BlockFinder.h"
#include "job/Disposal.h"
#include "job/TemporaryName.h"
#include "platform/RangeCopy.h"
#include "platform/TaskHandOver.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <fcntl.h>
#include <tbb/parallel_for.h>
#include <vector>

namespace quillmarsh {

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::size_t kSplitRead = 20 * kMiB;
constexpr std::size_t kJoinRead = 10 * kMiB;

// Removes the files of pieces made so far; a piece that is already gone is no failure.
void disposePieces(const std::vector<TemporaryPath>& pieces, SingleFile& owner, const Parameters& settings) {
    for (const auto& piece : pieces) {
        if (piece.origin == kOriginGiven) {
            continue;
        }
        std::error_code ec;
        if (!std::filesystem::exists(piece.path, ec)) {
            continue;
        }
        try {
            SingleFile record(piece.path, piece.origin);
            record.messageOwner = &owner;
            disposeQuietly(&record, settings);
        } catch (const std::exception&) {
            // the piece vanished between the two looks
        }
    }
}

// The length of every block of a split but the last: the smallest whole number of 20 MiB reads that is
// not below the block size, since a block file is closed only after a whole read.
std::uint64_t splitBlockLength(const Parameters& settings) {
    const std::uint64_t blockSize =
        std::max<std::uint64_t>(1, static_cast<std::uint64_t>(settings.cHunkSizeInMB) * kMiB);
    return (blockSize + kSplitRead - 1) / kSplitRead * kSplitRead;
}

// Cuts the file into block files: every block but the last holds splitBlockLength bytes, and the last the
// rest, so a file whose size is a multiple of that length ends in an empty block. The blocks are copied
// in parallel, in 20 MiB steps, each followed by a progress report and a stop test. Pieces made so far
// stay in pieces when it throws, so the caller can remove them.
void splitFile(SingleFile& file, const Parameters& settings, std::vector<TemporaryPath>& pieces) {
    const auto& display = file.displayPath();
    postProgress(file.progressTarget, 0.0, display);
    FileHandle in(file.path, O_RDONLY);
    const std::uint64_t length = splitBlockLength(settings);
    const std::uint64_t count = file.size / length + 1;
    for (std::uint64_t i = 0; i < count; ++i) {
        pieces.push_back(createTemporaryFor(file.path, settings));
    }
    const TaskHandOver handOver;
    tbb::parallel_for(std::uint64_t{0}, count, handOver.task([&](std::uint64_t i) {
        FileHandle out(pieces[i].path, O_WRONLY | O_NOFOLLOW);
        const std::uint64_t begin = i * length;
        copyRange(in, begin, out, 0, std::min(length, file.size - begin), kSplitRead,
                  [&](std::uint64_t bytes) {
                      progressStep(file.progressTarget, file.progressFactor, bytes, display);
                  });
    }));
    handOver.joined();
    postProgress(file.progressTarget, 0.0, display);
}

void appendBlocks(SingleFile& file, const std::vector<TemporaryPath>& pieces, FileList& blockList) {
    std::uint64_t number = 0;
    for (const auto& piece : pieces) {
        auto block = std::make_unique<SingleFile>(piece.path, piece.origin);
        if (piece.origin == kOriginGiven) {
            // The file is its own only block: it is read as the file was found, so a file that grows in
            // the meantime gives a digest and a payload over the same bytes.
            block->size = file.size;
            block->snapshot = file.snapshot;
        }
        block->header = file.header;
        block->blockNumber = ++number;
        block->blockCount = pieces.size();
        block->parent = &file;
        file.blocks.push_back(block.get());
        blockList.push_back(std::move(block));
    }
    file.blockCount = pieces.size();
}

} // namespace

void mapForEncryption(SingleFile& file, const Parameters& settings, FileList& blockList) {
    std::vector<TemporaryPath> pieces;
    // The modern format needs no partitioning: its chunks use every core on one file.
    const bool partition = settings.fileFormat == FileFormat::Compatible && settings.useMultithreading &&
                           settings.useCHUNKing && file.header.version() == kVersionNotRecognised &&
                           file.size > static_cast<std::uint64_t>(settings.cHunkThreasholdInMB) * kMiB;
    if (partition) {
        try {
            splitFile(file, settings, pieces);
        } catch (...) {
            disposePieces(pieces, file, settings);
            if (isUserBreak(std::current_exception())) {
                file.state = kStateFailed;
                file.addMessage(MessageKind::Fatal, L"User Break");
                return;
            }
            // Not a failure of the file: it goes on as one block.
            pieces.clear();
            file.addMessage(MessageKind::Warning, L"Mapping error. Try to continue without partitioning.",
                            ErrorCode::Mapping);
            file.addMessage(MessageKind::Debug, currentErrorText(), ErrorCode::Mapping);
        }
    }
    if (pieces.empty()) {
        pieces.push_back({file.path, kOriginGiven});
    }
    try {
        appendBlocks(file, pieces, blockList);
    } catch (...) {
        disposePieces(pieces, file, settings);
        recordCurrentFailure(file, ErrorCode::Mapping, L"Unable to map file");
        return;
    }
    file.addMessage(MessageKind::Info, L"Mapped (" + std::to_wstring(pieces.size()) + L")");
    file.state = kStateDone;
}

void mapForDecryption(SingleFile& file, const Parameters& settings, FileList& blockList,
                      const CryptoPP::SecByteBlock& fileKey) {
    if (file.header.blockCount() == 1) {
        auto block = file.cloneRecord();
        block->blockNumber = 1;
        block->blockCount = 1;
        block->parent = &file;
        file.blocks.push_back(block.get());
        blockList.push_back(std::move(block));
        file.blockCount = 1;
        file.addMessage(MessageKind::Info, L"Mapped (1)");
        file.state = kStateDone;
        return;
    }

    std::vector<std::unique_ptr<SingleFile>> made;
    try {
        const auto& display = file.displayPath();
        postProgress(file.progressTarget, 0.0, display);
        std::vector<BlockExtent> extents = findBlocks(file, settings.cipherId, settings.modeId, fileKey);
        for (std::size_t i = 0; i < extents.size(); ++i) {
            TemporaryPath piece = createTemporaryFor(file.path, settings);
            made.push_back(std::make_unique<SingleFile>(piece.path, piece.origin));
        }
        FileHandle in(file.path, O_RDONLY);
        const TaskHandOver handOver;
        tbb::parallel_for(std::size_t{0}, extents.size(), handOver.task([&](std::size_t i) {
            FileHandle out(made[i]->path, O_WRONLY | O_NOFOLLOW);
            copyRange(in, extents[i].offset, out, 0, extents[i].length, kSplitRead, [&](std::uint64_t bytes) {
                progressStep(file.progressTarget, file.progressFactor, bytes, display);
            });
        }));
        handOver.joined();
        for (std::size_t i = 0; i < extents.size(); ++i) {
            SingleFile& record = *made[i];
            record.setPath(record.path, record.origin);
            record.header = extents[i].header;
            record.blockNumber = extents[i].number;
            record.blockCount = file.header.blockCount();
            record.parent = &file;
        }
        for (auto& block : made) {
            file.blocks.push_back(block.get());
            blockList.push_back(std::move(block));
        }
        file.blockCount = extents.size();
        postProgress(file.progressTarget, 0.0, display);
        file.addMessage(MessageKind::Info, L"Mapped (" + std::to_wstring(extents.size()) + L")");
        file.state = kStateDone;
    } catch (...) {
        for (auto& block : made) {
            block->messageOwner = &file;
            disposeQuietly(block.get(), settings);
        }
        recordCurrentFailure(file, ErrorCode::Mapping, L"Unable to map file");
        if (isUserBreak(std::current_exception())) {
            file.addMessage(MessageKind::Fatal, L"User Break");
        }
    }
}

void mapForVerification(SingleFile& file, FileList& blockList, const Parameters& settings,
                        const CryptoPP::SecByteBlock& fileKey) {
    try {
        std::vector<BlockExtent> extents;
        if (file.header.blockCount() == 1) {
            extents.push_back({1, 0, file.size, file.header});
        } else {
            extents = findBlocks(file, settings.cipherId, settings.modeId, fileKey);
        }
        std::vector<std::unique_ptr<SingleFile>> made;
        for (const BlockExtent& extent : extents) {
            auto block = file.cloneRecord();
            block->offset = extent.offset;
            block->size = extent.offset + extent.length;
            block->header = extent.header;
            block->blockNumber = extent.number;
            block->blockCount = extents.size();
            block->parent = &file;
            block->state = kStateUntouched;
            made.push_back(std::move(block));
        }
        for (auto& block : made) {
            file.blocks.push_back(block.get());
            blockList.push_back(std::move(block));
        }
        file.blockCount = extents.size();
        file.addMessage(MessageKind::Info, L"Mapped (" + std::to_wstring(extents.size()) + L")");
        file.state = kStateDone;
    } catch (...) {
        recordCurrentFailure(file, ErrorCode::Mapping, L"Unable to map file");
    }
}

bool checkVerifiedBlocks(SingleFile& file) {
    std::string problem;
    std::uint64_t content = 0;
    // A lighter-edition file is one block and numbers none.
    const bool numbered = file.header.version() != kVersionLite;
    for (std::size_t i = 0; i < file.blocks.size() && problem.empty(); ++i) {
        const SingleFile& block = *file.blocks[i];
        content += block.contentSize;
        if (numbered &&
            (block.header.blockNumber() != i + 1 || block.header.blockCount() != file.blocks.size())) {
            problem = "block " + std::to_string(i + 1) + " of " + std::to_string(file.blocks.size()) +
                      " says it is block " + std::to_string(block.header.blockNumber()) + " of " +
                      std::to_string(block.header.blockCount());
        }
    }
    if (problem.empty() && content != file.header.originalSize()) {
        problem = "the content holds " + std::to_string(content) + " bytes; the header says " +
                  std::to_string(file.header.originalSize());
    }
    if (problem.empty()) {
        return true;
    }
    file.state = kStateFailed;
    file.addMessage(MessageKind::Error, L"Verification failed: " + widen(problem), ErrorCode::Block);
    return false;
}

void joinBlocks(SingleFile& file, const std::filesystem::path& destination) {
    // Every block's place in the result is known from the sizes, so the blocks are copied in parallel.
    std::vector<std::uint64_t> offsets;
    std::uint64_t total = 0;
    for (const SingleFile* block : file.blocks) {
        offsets.push_back(total);
        total += block->size;
    }
    FileHandle out(destination, O_WRONLY | O_NOFOLLOW);
    const auto& display = file.displayPath();
    const TaskHandOver handOver;
    tbb::parallel_for(std::size_t{0}, file.blocks.size(), handOver.task([&](std::size_t i) {
        const SingleFile& block = *file.blocks[i];
        FileHandle in(block.path, O_RDONLY);
        copyRange(in, 0, out, offsets[i], block.size, kJoinRead, [&](std::uint64_t bytes) {
            progressStep(block.progressTarget, block.progressFactor, bytes, display);
        });
    }));
    handOver.joined();
}

} // namespace quillmarsh
