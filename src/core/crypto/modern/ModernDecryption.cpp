#include "crypto/modern/ModernDecryption.h"

#include "common/FileFailure.h"
#include "common/ProgressSink.h"
#include "common/SingleFile.h"
#include "crypto/CompressionCodecs.h"
#include "crypto/PiecePipeline.h"
#include "crypto/modern/ChunkGroups.h"
#include "crypto/modern/ChunkSeal.h"
#include "crypto/modern/ModernReader.h"
#include "platform/FileStatus.h"
#include "platform/PosixFile.h"
#include "platform/TextConversion.h"

#include <atomic>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <string>

namespace quillmarsh::modern {

namespace {

// With compression the chunks are opened a piece (4 MiB of payload) ahead of the decompressor.
constexpr std::uint64_t kPieceChunks = 64;
constexpr std::size_t kPiecesInFlight = 4;
constexpr std::uint64_t kNoChunk = std::numeric_limits<std::uint64_t>::max();

enum class Stage { Decrypt, Decompress };

// The content chunks as the file's length lays them out: every chunk but the last is whole.
struct ContentLayout {
    std::uint64_t start = 0;
    std::uint64_t count = 0;
    std::uint64_t lastSealed = 0;

    std::uint64_t offset(std::uint64_t i) const { return start + i * kSealedChunkSize; }
    std::uint64_t sealedLength(std::uint64_t i) const {
        return i + 1 == count ? lastSealed : kSealedChunkSize;
    }
    ChunkKind kind(std::uint64_t i) const {
        return i + 1 == count ? ChunkKind::LastContent : ChunkKind::Content;
    }
    // The sealed bytes of the chunks [first, first + n).
    std::uint64_t sealedBytes(std::uint64_t first, std::uint64_t n) const {
        return (n - 1) * kSealedChunkSize + sealedLength(first + n - 1);
    }
    std::uint64_t contentSize() const { return (count - 1) * kChunkSize + (lastSealed - kTagSize); }
};

ContentLayout layoutContent(const ModernHeader& header, std::uint64_t fileSize) {
    ContentLayout layout;
    layout.start = header.contentStart();
    const std::uint64_t length = fileSize > layout.start ? fileSize - layout.start : 0;
    if (length < kTagSize) {
        throw ModernFileError(damagedAtByte(layout.start) + " (the file ends before its last chunk)");
    }
    layout.count = (length + kSealedChunkSize - 1) / kSealedChunkSize;
    layout.lastSealed = length - (layout.count - 1) * kSealedChunkSize;
    const std::uint64_t last = layout.offset(layout.count - 1);
    if (layout.lastSealed < kTagSize) {
        throw ModernFileError(damagedAtByte(last) + " (the file ends inside a chunk)");
    }
    if (layout.count > 1 && layout.lastSealed == kTagSize) {
        throw ModernFileError(damagedAtByte(last) + " (an empty chunk follows the content)");
    }
    return layout;
}

void lowerTo(std::atomic<std::uint64_t>& first, std::uint64_t value) {
    std::uint64_t seen = first.load();
    while (value < seen && !first.compare_exchange_weak(seen, value)) {
    }
}

// Opens the chunks [first, first + n) whose sealed bytes lie one after the other in sealed, into plain at
// kChunkSize steps; true when all of them opened. A chunk that does not open lowers firstBad; chunks
// beyond firstBad are not opened.
bool openChunks(const ChunkSeal& seal, const ContentLayout& layout, const char* sealed, char* plain,
                std::uint64_t first, std::uint64_t n, std::atomic<std::uint64_t>& firstBad) {
    for (std::uint64_t j = 0; j < n; ++j) {
        const std::uint64_t i = first + j;
        if (i > firstBad.load()) {
            return false;
        }
        if (!seal.open(reinterpret_cast<std::uint8_t*>(plain + j * kChunkSize),
                       reinterpret_cast<const std::uint8_t*>(sealed + j * kSealedChunkSize),
                       layout.sealedLength(i), i + 1, layout.kind(i))) {
            lowerTo(firstBad, i);
            return false;
        }
    }
    return true;
}

void readExactly(const FileHandle& input, char* data, std::uint64_t n, std::uint64_t offset) {
    if (input.readAt(data, static_cast<std::size_t>(n), offset) != n) {
        throw std::runtime_error("Unexpected end of file " + input.path().string());
    }
}

// Where decompressed content goes: the output file in order, or nowhere; counts it.
class ContentWriter : public ByteSink {
  public:
    ContentWriter(FileHandle* file, std::uint64_t limit) : file_(file), limit_(limit) {}
    void write(const char* data, std::size_t n) override {
        total_ += n;
        if (total_ > limit_) {
            throw std::runtime_error("the content is longer than its metadata says (" +
                                     std::to_string(limit_) + " bytes)");
        }
        if (file_ != nullptr) {
            file_->writeAll(data, n);
        }
    }
    std::uint64_t total() const { return total_; }

  private:
    FileHandle* file_;
    std::uint64_t limit_;
    std::uint64_t total_ = 0;
};

struct Piece {
    std::size_t index = 0;
    ByteBuffer sealed;
    ByteBuffer plain;
};

struct Run {
    SingleFile& result;
    const OpenedModernFile& opened;
    const ContentLayout& layout;
    const ChunkSeal& seal;
    const FileHandle& input;
    FileHandle* output;
    FirstFailure<Stage>& failure;
    ProgressSink* target;
    std::filesystem::path display;
};

// No compression: every group of chunks is read, opened and written at its own offsets, on every core.
std::uint64_t openInPlace(Run& run) {
    std::atomic<std::uint64_t> firstBad{kNoChunk};
    const double factor = run.result.progressFactor;
    forEachChunkGroup(run.layout.count, [&](std::uint64_t first, std::uint64_t n) {
        throwIfStopRequested(run.target);
        if (first > firstBad.load()) {
            return;
        }
        auto rooms = chunkGroupRooms().take();
        const std::uint64_t sealedBytes = run.layout.sealedBytes(first, n);
        const std::uint64_t plainBytes = sealedBytes - n * kTagSize;
        run.failure.guard(Stage::Decrypt, [&] {
            rooms->in.resize(static_cast<std::size_t>(sealedBytes));
            readExactly(run.input, rooms->in.data(), sealedBytes, run.layout.offset(first));
            rooms->out.resize(static_cast<std::size_t>(plainBytes));
            const bool opened =
                openChunks(run.seal, run.layout, rooms->in.data(), rooms->out.data(), first, n, firstBad);
            if (opened && run.output != nullptr) {
                run.output->writeAllAt(rooms->out.data(), static_cast<std::size_t>(plainBytes),
                                       first * kChunkSize);
            }
        });
        progressStep(run.target, factor, sealedBytes + plainBytes, run.display);
    });
    if (firstBad.load() != kNoChunk) {
        throw ModernFileError(damagedAtByte(run.layout.offset(firstBad.load())));
    }
    return run.layout.contentSize();
}

// Compression: pieces of chunks are read and opened (each piece's chunks on every core) while the
// decompressor, which sees the payload in order, works on the piece before.
std::uint64_t openAndDecompress(Run& run) {
    const CompressionId compressionId = run.opened.metadata.compressionId;
    std::unique_ptr<StreamCodec> decompressor;
    run.failure.guard(Stage::Decompress, [&] { decompressor = makeDecompressor(compressionId); });
    ContentWriter writer(run.output, run.opened.metadata.originalSize);
    const std::uint64_t pieces = (run.layout.count + kPieceChunks - 1) / kPieceChunks;
    const double factor = run.result.progressFactor;
    auto firstOf = [](const Piece& piece) { return static_cast<std::uint64_t>(piece.index) * kPieceChunks; };
    auto chunksOf = [&](const Piece& piece) {
        return std::min(kPieceChunks, run.layout.count - firstOf(piece));
    };

    PiecePipeline<Piece> pipeline(static_cast<std::size_t>(std::min<std::uint64_t>(pieces, kPiecesInFlight)));
    const std::vector<PiecePipeline<Piece>::Stage> stages = {
        [&](Piece& piece) {
            run.failure.guard(Stage::Decrypt, [&] {
                throwIfStopRequested(run.target);
                const std::uint64_t bytes = run.layout.sealedBytes(firstOf(piece), chunksOf(piece));
                piece.sealed.resize(static_cast<std::size_t>(bytes));
                readExactly(run.input, piece.sealed.data(), bytes, run.layout.offset(firstOf(piece)));
            });
        },
        [&](Piece& piece) {
            const std::uint64_t first = firstOf(piece);
            const std::uint64_t n = chunksOf(piece);
            std::atomic<std::uint64_t> firstBad{kNoChunk};
            run.failure.guard(Stage::Decrypt, [&] {
                piece.plain.resize(static_cast<std::size_t>(piece.sealed.size() - n * kTagSize));
                forEachChunkGroup(n, [&](std::uint64_t groupFirst, std::uint64_t groupCount) {
                    openChunks(run.seal, run.layout, piece.sealed.data() + groupFirst * kSealedChunkSize,
                               piece.plain.data() + groupFirst * kChunkSize, first + groupFirst, groupCount,
                               firstBad);
                });
            });
            // Pieces are opened in order, so the first piece with a bad chunk holds the file's first one.
            if (firstBad.load() != kNoChunk) {
                throw ModernFileError(damagedAtByte(run.layout.offset(firstBad.load())));
            }
        },
        [&](Piece& piece) {
            const std::uint64_t before = writer.total();
            run.failure.guard(Stage::Decompress, [&] {
                decompressor->update(piece.plain.data(), piece.plain.size(), writer);
                if (piece.index + 1 == pieces) {
                    decompressor->finish(writer);
                }
            });
            postProgress(run.target,
                         static_cast<double>(piece.sealed.size()) * 2.0 * factor +
                             static_cast<double>(writer.total() - before) * factor,
                         run.display);
            throwIfStopRequested(run.target);
        },
    };
    pipeline.run(static_cast<std::size_t>(pieces), stages);
    return writer.total();
}

void recordStageFailure(SingleFile& result, Stage stage) {
    if (stage == Stage::Decompress) {
        recordCurrentFailure(result, ErrorCode::Decompression,
                             L"Unable to decompress " + pathText(result.path));
    } else {
        recordCurrentFailure(result, ErrorCode::Decryption, L"Unable to decrypt " + pathText(result.path));
    }
}

} // namespace

std::uint64_t decryptModern(SingleFile& result, const SingleFile& source,
                            const std::optional<std::filesystem::path>& output, ModernKeyring& keyring) {
    FirstFailure<Stage> failure;
    try {
        const std::filesystem::path display = result.displayPath();
        ProgressSink* target = result.progressTarget;
        std::optional<FileHandle> input;
        // Never waits on a pipe put in the file's place.
        failure.guard(Stage::Decrypt, [&] { input.emplace(openRegularFile(source.path)); });
        std::optional<OpenedModernFile> opened = openModernFile(*input, keyring);
        if (!opened) {
            throw ModernFileError(damagedAtByte(0) + " (not a file of the modern format)");
        }
        // The job decides on what it found at the start; a file that says something else now changed.
        EncryptedFileHeader now;
        translateToRecord(*opened, now);
        if (!(now.bytes == source.header.bytes)) {
            throw std::runtime_error("File changed while it was processed");
        }
        const ContentLayout layout = layoutContent(opened->header, source.size);
        const ChunkSeal seal(opened->chunkKey, opened->header);
        std::optional<FileHandle> out;
        if (output) {
            failure.guard(Stage::Decrypt, [&] { out.emplace(*output, O_WRONLY | O_CREAT | O_TRUNC, 0666); });
        }
        Run run{result, *opened, layout, seal, *input, out ? &*out : nullptr, failure, target, display};

        postProgress(target, 0.0, display);
        const bool compressed = opened->metadata.compressionId != kCompressionNone;
        const std::uint64_t contentSize = compressed ? openAndDecompress(run) : openInPlace(run);
        if (contentSize != opened->metadata.originalSize) {
            throw ModernFileError(damagedAtByte(layout.offset(layout.count - 1)) + " (the content holds " +
                                  std::to_string(contentSize) + " bytes; its metadata says " +
                                  std::to_string(opened->metadata.originalSize) + ")");
        }
        if (out) {
            failure.guard(compressed ? Stage::Decompress : Stage::Decrypt, [&] { out->close(); });
        }
        postProgress(target, 0.0, display);

        result.size = contentSize;
        result.addMessage(MessageKind::Info, L"Decrypted (modern) to " + pathText(result.path));
        if (compressed) {
            result.addMessage(MessageKind::Info, L"Decompressed (" +
                                                     widen(CompressionCatalogue().compressions.nameOf(
                                                         opened->metadata.compressionId)) +
                                                     L") to " + pathText(result.path));
        }
        return contentSize;
    } catch (const ModernFileError&) {
        result.state = kStateFailed; // the caller tells it
        throw;
    } catch (...) {
        if (!failure.any()) {
            result.state = kStateFailed; // the user's break, or a file that changed
            throw;
        }
        try {
            std::rethrow_exception(failure.error());
        } catch (...) {
            recordStageFailure(result, failure.stage());
            throw;
        }
    }
}

} // namespace quillmarsh::modern
