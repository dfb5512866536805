/*
 * Divides a file into the blocks the job then processes, each a SingleFile record owned by
 * blockList and pointed to from its parent's blocks. For encryption, a large file may be split
 * into fixed-length blocks read in place. For decryption, the blocks found in a multi-block
 * encrypted file are copied out to temporary files in parallel. For verification, they are read in
 * place at the extents found. After the blocks are processed, checkVerifiedBlocks compares their
 * content sizes with the header, and joinBlocks copies them end to end into the destination.
 */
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
// The read lengths passed to copyRange: one when pieces are split out, the other when blocks are
// joined.
constexpr std::size_t kSplitRead = 20 * kMiB;
constexpr std::size_t kJoinRead = 10 * kMiB;

// The blocks of a partitioned file, read in place: every block but the last holds partitionBlockBytes,
// and the last the rest, so a file whose size is a multiple of that length ends in an empty block. Nothing
// of the file is copied, so no piece of it outlives the job anywhere else.
void appendBlocksInPlace(SingleFile& file, const Parameters& settings, FileList& blockList) {
    const std::uint64_t length = settings.partitionBlockBytes;
    // There is one more block than whole lengths. With 100 MiB blocks, a 250 MiB file gives 3
    // blocks starting at 0, 100 and 200 MiB and ending at 100, 200 and 250 MiB. A 200 MiB file
    // also gives 3, the last starting and ending at 200 MiB.
    const std::uint64_t count = file.size / length + 1;
    std::vector<std::unique_ptr<SingleFile>> made;
    for (std::uint64_t i = 0; i < count; ++i) {
        auto block = file.cloneRecord();
        block->offset = i * length;
        // Here size is where the block ends in the file, not its length.
        block->size = std::min(file.size, block->offset + length); // a block read in place ends at its size
        block->blockNumber = i + 1;
        block->blockCount = count;
        block->parent = &file;
        block->state = kStateUntouched;
        made.push_back(std::move(block));
    }
    // All blocks are made before any is handed over, so a throw while cloning leaves the file's
    // blocks and blockList as they were.
    for (auto& block : made) {
        file.blocks.push_back(block.get());
        blockList.push_back(std::move(block));
    }
    file.blockCount = count;
}

// The file is its own only block. It is read as the file was found, so a file that grows in the
// meantime gives a digest and a payload over the same bytes.
void appendWholeBlock(SingleFile& file, FileList& blockList) {
    auto block = std::make_unique<SingleFile>(file.path, kOriginGiven);
    block->size = file.size;
    block->snapshot = file.snapshot;
    block->header = file.header;
    block->blockNumber = 1;
    block->blockCount = 1;
    block->parent = &file;
    file.blocks.push_back(block.get());
    blockList.push_back(std::move(block));
    file.blockCount = 1;
}

} // namespace

// Only a Compatible-format file larger than the threshold is split, with multithreading and
// chunking on and a header not recognised as an encrypted one; every other file becomes one whole
// block. A failure records the mapping error and leaves the state unchanged.
void mapForEncryption(SingleFile& file, const Parameters& settings, FileList& blockList) {
    // The modern format needs no partitioning: its chunks use every core on one file.
    const bool partition = settings.fileFormat == FileFormat::Compatible && settings.useMultithreading &&
                           settings.useCHUNKing && file.header.version() == kVersionNotRecognised &&
                           file.size > settings.partitionThresholdBytes;
    try {
        if (partition) {
            appendBlocksInPlace(file, settings, blockList);
        } else {
            appendWholeBlock(file, blockList);
        }
    } catch (...) {
        recordCurrentFailure(file, ErrorCode::Mapping, L"Unable to map file");
        return;
    }
    file.addMessage(MessageKind::Info, L"Mapped (" + std::to_wstring(file.blockCount) + L")");
    file.state = kStateDone;
}

void mapForDecryption(SingleFile& file, const Parameters& settings, FileList& blockList,
                      const CryptoPP::SecByteBlock& fileKey) {
    // A single-block file needs no piece: its one block is a copy of its record, read in place.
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
        // The extents are found in the encrypted file itself, using the job's cipher, mode and
        // file key.
        std::vector<BlockExtent> extents = findBlocks(file, settings.cipherId, settings.modeId, fileKey);
        // Checked before anything is copied out: a file whose blocks do not make it leaves no piece.
        if (auto problem = blockSequenceProblem(extents)) {
            throw std::runtime_error(*problem);
        }
        // One temporary piece is created per extent before any byte is copied, so a failure to
        // create one stops the mapping before copying starts.
        for (std::size_t i = 0; i < extents.size(); ++i) {
            TemporaryPath piece = createTemporaryFor(file.path, settings);
            made.push_back(std::make_unique<SingleFile>(piece.path, piece.origin));
        }
        FileHandle in = file.openForReading();
        const TaskHandOver handOver;
        // Each extent is copied to the start of its own piece. The pieces are separate files, so
        // the copies run in parallel over the one input handle.
        tbb::parallel_for(std::size_t{0}, extents.size(), handOver.task([&](std::size_t i) {
            FileHandle out(made[i]->path, O_WRONLY | O_NOFOLLOW);
            copyRange(in, extents[i].offset, out, 0, extents[i].length, kSplitRead, [&](std::uint64_t bytes) {
                progressStep(file.progressTarget, file.progressFactor, bytes, display);
            });
        }));
        handOver.joined();
        // Records are filled only after the parallel copy. Each record's header and number come
        // from its extent; the count comes from the file's header.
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
        // Pieces made before the failure are disposed, with their messages going to the parent
        // file, so no partial copy of the content remains.
        for (auto& block : made) {
            block->messageOwner = &file;
            disposeQuietly(block.get(), settings);
        }
        recordCurrentFailure(file, ErrorCode::Mapping, L"Unable to map file");
        // A user break is reported as a fatal message on top of the mapping error.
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
            // A single-block file is its own extent: number 1, from offset 0 over the whole file,
            // with the file's header.
            extents.push_back({1, 0, file.size, file.header});
        } else {
            extents = findBlocks(file, settings.cipherId, settings.modeId, fileKey);
            // Here a bad sequence is a verification failure of the file, not a mapping error.
            if (auto problem = blockSequenceProblem(extents)) {
                recordFailure(file, ErrorCode::Block, L"Verification failed: " + widen(*problem),
                              widen(*problem));
                return;
            }
        }
        std::vector<std::unique_ptr<SingleFile>> made;
        for (const BlockExtent& extent : extents) {
            auto block = file.cloneRecord();
            block->offset = extent.offset;
            // As in appendBlocksInPlace, size is where the block ends in the file.
            block->size = extent.offset + extent.length;
            block->header = extent.header;
            block->blockNumber = extent.number;
            // Unlike decryption, the count comes from the extents found rather than from the
            // header.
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
    // Their numbers, count and the whole file they describe were checked when they were found.
    std::string problem;
    // Sums the blocks' content sizes. Blocks holding 100 and 50 bytes pass a header of 150, but
    // fail a header of 160 with the message that the content holds 150 bytes where the header says
    // 160.
    std::uint64_t content = 0;
    for (const SingleFile* block : file.blocks) {
        content += block->contentSize;
    }
    if (content != file.header.originalSize()) {
        problem = "the content holds " + std::to_string(content) + " bytes; the header says " +
                  std::to_string(file.header.originalSize());
    }
    if (problem.empty()) {
        return true;
    }
    // A mismatch fails the file and records an Error with the block error code.
    file.state = kStateFailed;
    file.addMessage(MessageKind::Error, L"Verification failed: " + widen(problem), ErrorCode::Block);
    return false;
}

void joinBlocks(SingleFile& file, const SingleFile& destination) {
    // Every block's place in the result is known from the sizes, so the blocks are copied in parallel.
    std::vector<std::uint64_t> offsets;
    std::uint64_t total = 0;
    for (const SingleFile* block : file.blocks) {
        offsets.push_back(total);
        total += block->size;
    }
    FileHandle out = openTemporaryForWriting(destination);
    const auto& display = file.displayPath();
    const TaskHandOver handOver;
    // Each block is read from its own start over its size and written at its offset through the
    // one destination handle.
    tbb::parallel_for(std::size_t{0}, file.blocks.size(), handOver.task([&](std::size_t i) {
        const SingleFile& block = *file.blocks[i];
        FileHandle in = block.openForReading();
        copyRange(in, 0, out, offsets[i], block.size, kJoinRead, [&](std::uint64_t bytes) {
            progressStep(block.progressTarget, block.progressFactor, bytes, display);
        });
    }));
    handOver.joined();
}

} // namespace quillmarsh
