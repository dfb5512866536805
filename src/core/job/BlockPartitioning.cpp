#include "job/BlockPartitioning.h"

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

// Removes the files of pieces made so far; a piece that is already gone is no failure.
void disposePieces(const std::vector<TemporaryPath>& pieces, SingleFile& owner, const Parameters& settings) {
    for (const auto& piece : pieces) {
        if (piece.origin == kOriginGiven) {
            continue;
        }
        try {
            SingleFile record(piece.path, piece.origin);
            record.messageOwner = &owner;
            dispose(record, settings.forceFileAttribToNorm, settings.turnOnWipingforTempFiles,
                    settings.wipingPassCounter);
        } catch (const std::exception&) {
            // Leftovers are reported by dispose itself; a piece that vanished needs nothing.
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
