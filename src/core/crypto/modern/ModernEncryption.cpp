#include "crypto/modern/ModernEncryption.h"

#include "common/FileFailure.h"
#include "common/ProgressSink.h"
#include "common/SingleFile.h"
#include "crypto/CompressionCodecs.h"
#include "crypto/PieceBuffers.h"
#include "crypto/PiecePipeline.h"
#include "crypto/modern/ChunkGroups.h"
#include "crypto/modern/ChunkSeal.h"
#include "crypto/modern/ModernMetadata.h"
#include "platform/FileStatus.h"
#include "platform/PosixFile.h"
#include "platform/TextConversion.h"

#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <tbb/task_arena.h>

namespace quillmarsh::modern {

namespace {

// Pieces of source read and compressed at once, and how many are on their way.
constexpr std::size_t kPieceSize = 4 * 1024 * 1024;
constexpr std::size_t kPiecesInFlight = 4;
// From this size on, zstd compresses a file on threads of its own.
constexpr std::uint64_t kOwnCompressionThreadsFrom = 32 * 1024 * 1024;

enum class Stage { Read, Compress, Encrypt };

struct Piece {
    std::size_t index = 0;
    ByteBuffer plain;  // read from the source
    ByteBuffer packed; // what the compressor made of it
    ByteBuffer sealed; // the chunks sealed from the payload
};

void readExactly(const FileHandle& input, char* data, std::uint64_t n, std::uint64_t offset) {
    if (input.readAt(data, static_cast<std::size_t>(n), offset) != n) {
        throw std::runtime_error("Unexpected end of file " + input.path().string());
    }
}

void recordStageFailure(SingleFile& destination, Stage stage) {
    switch (stage) {
    case Stage::Compress:
        recordCurrentFailure(destination, ErrorCode::Compression,
                             L"Unable to compress " + pathText(destination.path));
        return;
    case Stage::Encrypt:
        recordCurrentFailure(destination, ErrorCode::Encryption,
                             L"Unable to encrypt " + pathText(destination.path));
        return;
    case Stage::Read:
        destination.state = kStateFailed;
        return;
    }
}

// A new file's header: the job's salt and parameters, a fresh file id and nonce prefix; its content key
// is sealed into it last.
ModernHeader newHeader(const ModernKeyring::WritingCost& writing, std::size_t metadataLength) {
    ModernHeader header;
    header.metadataLength = static_cast<std::uint16_t>(metadataLength);
    header.kdf = writing.parameters;
    header.salt = writing.salt;
    randomBytes(header.fileId);
    randomBytes(header.noncePrefix);
    return header;
}

struct Run {
    SingleFile& source;
    const ModernHeader& header;
    const ChunkSeal& seal;
    const FileHandle& input;
    const FileHandle& output;
    FirstFailure<Stage>& failure;
    ProgressSink* target;
    double factor;
    std::filesystem::path display;
};

// Seals the chunks [first, first + n) of a payload that lies in plain (chunk j at j * kChunkSize, the last
// one shorter) into sealed, one after the other; count is the payload's total number of chunks.
void sealChunks(const ChunkSeal& seal, const char* plain, std::uint64_t plainBytes, char* sealed,
                std::uint64_t first, std::uint64_t n, std::uint64_t count, bool lastIsFinal) {
    for (std::uint64_t j = 0; j < n; ++j) {
        const std::uint64_t i = first + j;
        const std::uint64_t length = std::min<std::uint64_t>(kChunkSize, plainBytes - j * kChunkSize);
        const ChunkKind kind = lastIsFinal && i + 1 == count ? ChunkKind::LastContent : ChunkKind::Content;
        seal.seal(reinterpret_cast<std::uint8_t*>(sealed + j * kSealedChunkSize),
                  reinterpret_cast<const std::uint8_t*>(plain + j * kChunkSize),
                  static_cast<std::size_t>(length), i + 1, kind);
    }
}

// No compression: the payload is the source, so every chunk's place is known: groups of chunks are read,
// sealed and written on every core.
std::uint64_t sealInPlace(Run& run) {
    const std::uint64_t size = run.source.size;
    const std::uint64_t count = contentChunkCount(size);
    forEachChunkGroup(count, [&](std::uint64_t first, std::uint64_t n) {
        throwIfStopRequested(run.target);
        auto rooms = chunkGroupRooms().take();
        const std::uint64_t offset = first * kChunkSize;
        const std::uint64_t plainBytes = std::min<std::uint64_t>(n * kChunkSize, size - offset);
        run.failure.guard(Stage::Read, [&] {
            rooms->in.resize(static_cast<std::size_t>(plainBytes));
            readExactly(run.input, rooms->in.data(), plainBytes, offset);
        });
        run.failure.guard(Stage::Encrypt, [&] {
            const std::uint64_t sealedBytes = plainBytes + n * kTagSize;
            rooms->out.resize(static_cast<std::size_t>(sealedBytes));
            sealChunks(run.seal, rooms->in.data(), plainBytes, rooms->out.data(), first, n, count, true);
            run.output.writeAllAt(rooms->out.data(), static_cast<std::size_t>(sealedBytes),
                                  contentChunkOffset(run.header, first));
        });
        progressStep(run.target, run.factor, plainBytes, run.display);
    });
    return size;
}

// Compression: the compressor takes the source piece by piece; the payload it makes is cut into chunks as
// it comes, the last bytes held back until the end shows which chunk is the last.
std::uint64_t compressAndSeal(Run& run, const ModernChoice& choice) {
    const std::uint64_t size = run.source.size;
    const std::size_t pieces =
        static_cast<std::size_t>(std::max<std::uint64_t>(1, (size + kPieceSize - 1) / kPieceSize));
    std::unique_ptr<StreamCodec> compressor;
    // One big file has the cores to itself for its compression too; small files share them already.
    const int workers = size >= kOwnCompressionThreadsFrom ? tbb::this_task_arena::max_concurrency() : 0;
    run.failure.guard(Stage::Compress, [&] {
        compressor = makeCompressor(choice.compressionId, choice.compressionLevel, size, workers);
    });
    ByteBuffer carry(kPieceSize + kChunkSize); // payload not sealed yet
    std::uint64_t sealedChunks = 0;
    std::uint64_t payloadSize = 0;
    std::uint64_t written = run.header.contentStart();

    PiecePipeline<Piece> pipeline(std::min(pieces, kPiecesInFlight));
    const std::vector<PiecePipeline<Piece>::Stage> stages = {
        [&](Piece& piece) {
            run.failure.guard(Stage::Read, [&] {
                throwIfStopRequested(run.target);
                const std::uint64_t offset = static_cast<std::uint64_t>(piece.index) * kPieceSize;
                const auto wanted =
                    static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, size - offset));
                piece.plain.resize(wanted);
                readExactly(run.input, piece.plain.data(), wanted, offset);
            });
        },
        [&](Piece& piece) {
            run.failure.guard(Stage::Compress, [&] {
                piece.packed.clear();
                BufferAppender packed(piece.packed);
                compressor->update(piece.plain.data(), piece.plain.size(), packed);
                if (piece.index + 1 == pieces) {
                    compressor->finish(packed);
                }
            });
        },
        [&](Piece& piece) {
            run.failure.guard(Stage::Encrypt, [&] {
                carry.append(piece.packed.data(), piece.packed.size());
                payloadSize += piece.packed.size();
                const bool final = piece.index + 1 == pieces;
                // Before the end at least one byte stays behind, so that the last chunk is never empty
                // unless the whole payload is.
                const std::uint64_t n =
                    final ? contentChunkCount(carry.size())
                          : (carry.size() > kChunkSize ? (carry.size() - 1) / kChunkSize : 0);
                const std::uint64_t plainBytes = std::min<std::uint64_t>(n * kChunkSize, carry.size());
                const std::uint64_t sealedBytes = plainBytes + n * kTagSize;
                piece.sealed.resize(static_cast<std::size_t>(sealedBytes));
                const std::uint64_t total = final ? sealedChunks + n : 0;
                forEachChunkGroup(n, [&](std::uint64_t first, std::uint64_t groupCount) {
                    sealChunks(run.seal, carry.data() + first * kChunkSize, plainBytes - first * kChunkSize,
                               piece.sealed.data() + first * kSealedChunkSize, sealedChunks + first,
                               groupCount, total, final);
                });
                run.output.writeAllAt(piece.sealed.data(), static_cast<std::size_t>(sealedBytes), written);
                written += sealedBytes;
                sealedChunks += n;
                const std::size_t rest = carry.size() - static_cast<std::size_t>(plainBytes);
                std::memmove(carry.data(), carry.data() + plainBytes, rest);
                carry.resize(rest);
            });
            progressStep(run.target, run.factor, piece.plain.size(), run.display);
        },
    };
    pipeline.run(pieces, stages);
    return payloadSize;
}

} // namespace

std::uint64_t encryptModern(SingleFile& destination, SingleFile& source, const ModernChoice& choice,
                            ModernKeyring& keyring) {
    FirstFailure<Stage> failure;
    try {
        const std::filesystem::path display = destination.displayPath();
        ProgressSink* target = destination.progressTarget;
        // The metadata describes the whole file, as the job found it.
        const SingleFile& whole = source.parent != nullptr ? *source.parent : source;
        ModernMetadata metadata;
        metadata.originalSize = source.size;
        metadata.creationTime = whole.creationTime;
        metadata.lastWriteTime = whole.lastWriteTime;
        metadata.compressionId = choice.compress ? choice.compressionId : kCompressionNone;
        metadata.name = whole.path.filename().native();

        FileHandle input = openRegularFile(source.path); // never waits on a pipe in the file's place
        std::optional<FileHandle> output;
        std::optional<ModernHeader> header;
        SecretKey contentKey;
        std::optional<ChunkSeal> seal;
        // The content is sealed with a random key of the file's own, so it needs no key from the password:
        // the job's first files are sealed while the master key is still being derived. The header, which
        // holds the content key sealed under the password, is written last.
        failure.guard(Stage::Encrypt, [&] {
            const std::vector<std::uint8_t> plainMetadata = metadata.encode();
            header = newHeader(keyring.writingCost(), plainMetadata.size());
            randomBytes(std::span<std::uint8_t>(contentKey.data(), SecretKey::size()));
            seal.emplace(contentKey, *header);
            std::vector<std::uint8_t> sealedMetadata(plainMetadata.size() + kTagSize);
            seal->seal(sealedMetadata.data(), plainMetadata.data(), plainMetadata.size(), 0,
                       ChunkKind::Metadata);
            output.emplace(destination.path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
            output->writeAllAt(sealedMetadata.data(), sealedMetadata.size(), header->size());
        });
        Run run{source,  *header, *seal,  input,
                *output, failure, target, destination.progressFactor * (choice.compress ? 3.0 : 2.0),
                display};

        postProgress(target, 0.0, display);
        if (choice.compress) {
            // The compressor's memory comes on top of whatever it holds, so a compressed file waits for
            // the derivation to end (and free its quarter gigabyte) before it starts; compression is the
            // slower stage anyway.
            failure.guard(Stage::Encrypt, [&] { keyring.writingKey(); });
        }
        const std::uint64_t payloadSize = choice.compress ? compressAndSeal(run, choice) : sealInPlace(run);
        failure.guard(Stage::Encrypt, [&] {
            sealContentKey(*header, deriveFileKey(*keyring.writingKey(), header->fileId), contentKey);
            const std::vector<std::uint8_t> headerBytes = header->encodeWhole();
            output->writeAllAt(headerBytes.data(), headerBytes.size(), 0);
            output->close();
        });
        postProgress(target, 0.0, display);

        source.compressionId = metadata.compressionId;
        source.payloadSize = payloadSize;
        destination.size = header->contentStart() + payloadSize + contentChunkCount(payloadSize) * kTagSize;
        if (choice.compress) {
            destination.addMessage(
                MessageKind::Info,
                L"Compressed (" + widen(CompressionCatalogue().compressions.nameOf(choice.compressionId)) +
                    L") to " + pathText(destination.path));
        }
        destination.addMessage(MessageKind::Info, L"Encrypted (modern) to " + pathText(destination.path));
        return destination.size;
    } catch (...) {
        if (!failure.any()) {
            destination.state = kStateFailed; // the user's break between pieces
            throw;
        }
        try {
            std::rethrow_exception(failure.error());
        } catch (...) {
            recordStageFailure(destination, failure.stage());
            throw;
        }
    }
}

} // namespace quillmarsh::modern
