#include "job/BlockPartitioning.h"

#include "crypto/BlockFinder.h"
#include "job/ErrorText.h"

#include "job/Disposal.h"
#include "job/ProgressSink.h"
#include "job/TemporaryName.h"
#include "job/UserBreak.h"
#include "platform/BufferedFileStream.h"
#include "platform/TextConversion.h"

#include <vector>

namespace quillmarsh {

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::size_t kSplitRead = 20 * kMiB;
constexpr std::size_t kJoinRead = 10 * kMiB;

void disposeQuietly(SingleFile& record, const Parameters& settings) {
    try {
        dispose(record, settings.forceFileAttribToNorm, settings.turnOnWipingforTempFiles,
                settings.wipingPassCounter);
    } catch (const std::exception&) {
        // dispose recorded its own messages
    }
}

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
            disposeQuietly(record, settings);
        } catch (const std::exception&) {
            // the piece vanished between the two looks
        }
    }
}

// Cuts the file into block files. A block is closed only after a whole read, so every block but the last
// holds a whole number of reads; a file whose size is a multiple of that length ends in an empty block.
// Pieces made so far stay in pieces when it throws, so the caller can remove them.
void splitFile(SingleFile& file, const Parameters& settings, std::vector<TemporaryPath>& pieces) {
    const auto& display = file.displayPath();
    postProgress(file.progressTarget, 0.0, display);
    BufferedInputFile in(file.path);
    const std::uint64_t blockLimit = static_cast<std::uint64_t>(settings.cHunkSizeInMB) * kMiB;
    std::vector<char> buffer(kSplitRead);

    pieces.push_back(createTemporaryFor(file.path, settings));
    auto out = std::make_unique<BufferedOutputFile>(pieces.back().path, std::ios::trunc);
    std::uint64_t inBlock = 0;
    for (;;) {
        in.stream().read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        auto got = static_cast<std::size_t>(in.stream().gcount());
        if (in.stream().bad()) {
            throw std::filesystem::filesystem_error("read", file.path, std::make_error_code(std::errc::io_error));
        }
        out->stream().write(buffer.data(), static_cast<std::streamsize>(got));
        progressStep(file.progressTarget, file.progressFactor, got, display);
        inBlock += got;
        if (in.stream().eof()) {
            break;
        }
        if (inBlock >= blockLimit) {
            out->close();
            pieces.push_back(createTemporaryFor(file.path, settings));
            out = std::make_unique<BufferedOutputFile>(pieces.back().path, std::ios::trunc);
            inBlock = 0;
        }
    }
    out->close();
    postProgress(file.progressTarget, 0.0, display);
}

void appendBlocks(SingleFile& file, const std::vector<TemporaryPath>& pieces, FileList& blockList) {
    std::uint64_t number = 0;
    for (const auto& piece : pieces) {
        auto block = std::make_unique<SingleFile>(piece.path, piece.origin);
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
    const bool partition = settings.useMultithreading && settings.useCHUNKing &&
                           file.header.version() == kVersionNotRecognised &&
                           file.size > static_cast<std::uint64_t>(settings.cHunkThreasholdInMB) * kMiB;
    if (partition) {
        try {
            splitFile(file, settings, pieces);
        } catch (const UserBreak&) {
            disposePieces(pieces, file, settings);
            file.state = kStateFailed;
            file.addMessage(MessageKind::Fatal, L"User Break");
            return;
        } catch (const std::exception& e) {
            disposePieces(pieces, file, settings);
            pieces.clear();
            file.addMessage(MessageKind::Warning, L"Mapping error. Try to continue without partitioning.", 515);
            file.addMessage(MessageKind::Debug, widen(e.what()), 515);
        }
    }
    if (pieces.empty()) {
        pieces.push_back({file.path, kOriginGiven});
    }
    try {
        appendBlocks(file, pieces, blockList);
    } catch (const std::exception& e) {
        disposePieces(pieces, file, settings);
        file.state = kStateFailed;
        file.addMessage(MessageKind::Error, L"Unable to map file", 515);
        file.addMessage(MessageKind::Debug, widen(e.what()), 515);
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
        BufferedInputFile in(file.path);
        std::vector<char> buffer(kSplitRead);
        for (const BlockExtent& extent : extents) {
            TemporaryPath piece = createTemporaryFor(file.path, settings);
            auto block = std::make_unique<SingleFile>(piece.path, piece.origin);
            made.push_back(std::move(block));
            BufferedOutputFile out(piece.path, std::ios::trunc);
            in.stream().seekg(static_cast<std::streamoff>(extent.offset));
            std::uint64_t remaining = extent.length;
            while (remaining > 0) {
                auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(remaining, buffer.size()));
                in.stream().read(buffer.data(), want);
                auto got = in.stream().gcount();
                if (got <= 0) {
                    throw std::runtime_error("Unable to read " + narrow(pathText(file.path)));
                }
                out.stream().write(buffer.data(), got);
                remaining -= static_cast<std::uint64_t>(got);
            }
            out.close();
            progressStep(file.progressTarget, file.progressFactor, extent.length, display);
            SingleFile& record = *made.back();
            record.setPath(piece.path, piece.origin);
            record.header = extent.header;
            record.blockNumber = extent.number;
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
    } catch (const std::exception& e) {
        const bool userBreak = dynamic_cast<const UserBreak*>(&e) != nullptr;
        for (auto& block : made) {
            block->messageOwner = &file;
            disposeQuietly(*block, settings);
        }
        file.state = kStateFailed;
        if (userBreak) {
            file.addMessage(MessageKind::Fatal, L"User Break");
        } else {
            file.addMessage(MessageKind::Error, L"Unable to map file", 515);
            file.addMessage(MessageKind::Debug, currentErrorText(), 515);
        }
    }
}

void joinBlocks(SingleFile& file, const std::filesystem::path& destination) {
    BufferedOutputFile out(destination, std::ios::app);
    std::vector<char> buffer(kJoinRead);
    const auto& display = file.displayPath();
    for (SingleFile* block : file.blocks) {
        BufferedInputFile in(block->path);
        std::uint64_t remaining = block->size;
        while (remaining > 0) {
            auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(remaining, buffer.size()));
            in.stream().read(buffer.data(), want);
            auto got = in.stream().gcount();
            if (got <= 0) {
                throw std::runtime_error("Unable to read " + narrow(pathText(block->path)));
            }
            out.stream().write(buffer.data(), got);
            remaining -= static_cast<std::uint64_t>(got);
            progressStep(block->progressTarget, block->progressFactor, static_cast<std::uint64_t>(got), display);
        }
    }
    out.close();
}

} // namespace quillmarsh
