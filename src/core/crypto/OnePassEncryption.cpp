#include "crypto/OnePassEncryption.h"

#include "common/FileFailure.h"
#include "common/ProgressSink.h"
#include "common/SingleFile.h"
#include "crypto/CipherContext.h"
#include "crypto/CipherStream.h"
#include "crypto/CompressionCodecs.h"
#include "crypto/DigestStage.h"
#include "crypto/HashFactory.h"
#include "crypto/HeaderCodec.h"
#include "crypto/PieceBuffers.h"
#include "crypto/PiecePipeline.h"
#include "platform/PosixFile.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <cryptopp/filters.h>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string>

namespace quillmarsh {

namespace {

// Pieces on their way at once: enough to keep every stage busy, few enough to keep memory small.
constexpr std::size_t kPiecesInFlight = 4;

enum class Stage { Read, Compress, Encrypt };

struct Piece {
    std::size_t index = 0;
    ByteBuffer plain;     // read from the source
    ByteBuffer packed;    // what the compressor made of it
    ByteBuffer encrypted; // what the cipher made of the payload
};

std::size_t pieceCountFor(std::uint64_t size) {
    return static_cast<std::size_t>(
        std::max<std::uint64_t>(1, (size + kCipherStepSize - 1) / kCipherStepSize));
}

// Records the error being handled as the stage's failure; reading the source (the digest's part) records
// nothing but the failed state, as the digest stage does.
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

} // namespace

std::uint64_t encryptInOnePass(SingleFile& destination, SingleFile& source, const EncryptionChoice& choice,
                               const CryptoPP::SecByteBlock& fileKey) {
    FirstFailure<Stage> failure;
    try {
        // As recorded: bytes added since are not part of it. A block read in place inside its file starts
        // at its offset and ends at its size.
        const std::uint64_t sourceStart = source.offset;
        const std::uint64_t sourceSize = source.size - source.offset;
        const std::filesystem::path display = destination.displayPath();
        ProgressSink* target = destination.progressTarget;
        const double factor = destination.progressFactor * (choice.compress ? 3.0 : 2.0);

        auto hash = makeHash(choice.digestId);
        if (!hash) {
            throw std::invalid_argument("unknown digest number " + std::to_string(idNumber(choice.digestId)));
        }
        FileHandle input(source.path, O_RDONLY);
        std::unique_ptr<StreamCodec> compressor;
        std::unique_ptr<CipherContext> context;
        std::unique_ptr<CryptoPP::StreamTransformationFilter> cipher;
        CipherOutputBuffer* cipherOutput = nullptr;
        std::optional<FileHandle> output;
        failure.guard(Stage::Compress, [&] {
            if (choice.compress) {
                compressor = makeCompressor(choice.compressionId, choice.compressionLevel, sourceSize);
            }
        });
        failure.guard(Stage::Encrypt, [&] {
            startNewHeader(destination.header);
            context = makeBodyContext(Direction::Encrypt, choice.cipher, choice.mode, fileKey,
                                      {destination.header.bytes.data(), CipherContext::kIvSize});
            cipherOutput = new CipherOutputBuffer();
            cipher = std::make_unique<CryptoPP::StreamTransformationFilter>(context->mode(), cipherOutput);
            output.emplace(destination.path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        });

        const std::size_t pieces = pieceCountFor(sourceSize);
        std::uint64_t payloadSize = 0;
        std::uint64_t written = EncryptedFileHeader::kSize; // the header's room stays free until the end

        PiecePipeline<Piece> pipeline(std::min(pieces, kPiecesInFlight));
        const std::vector<PiecePipeline<Piece>::Stage> stages = {
            [&](Piece& piece) {
                failure.guard(Stage::Read, [&] {
                    throwIfStopRequested(target);
                    const std::uint64_t offset = static_cast<std::uint64_t>(piece.index) * kCipherStepSize;
                    const auto wanted = static_cast<std::size_t>(
                        std::min<std::uint64_t>(kCipherStepSize, sourceSize - offset));
                    piece.plain.resize(wanted);
                    if (input.readAt(piece.plain.data(), wanted, sourceStart + offset) != wanted) {
                        throw std::runtime_error("Unexpected end of file " + source.path.string());
                    }
                });
            },
            [&](Piece& piece) {
                failure.guard(Stage::Read, [&] {
                    hash->Update(reinterpret_cast<const CryptoPP::byte*>(piece.plain.data()),
                                 piece.plain.size());
                });
            },
            [&](Piece& piece) {
                if (!compressor) {
                    return;
                }
                failure.guard(Stage::Compress, [&] {
                    piece.packed.clear();
                    BufferAppender packed(piece.packed);
                    compressor->update(piece.plain.data(), piece.plain.size(), packed);
                    if (piece.index + 1 == pieces) {
                        compressor->finish(packed);
                    }
                });
            },
            [&](Piece& piece) {
                failure.guard(Stage::Encrypt, [&] {
                    const ByteBuffer& payload = compressor ? piece.packed : piece.plain;
                    piece.encrypted.clear();
                    cipherOutput->setTarget(&piece.encrypted);
                    cipher->Put(reinterpret_cast<const CryptoPP::byte*>(payload.data()), payload.size());
                    if (piece.index + 1 == pieces) {
                        cipher->MessageEnd(); // the last block and its padding
                    }
                    payloadSize += payload.size();
                    if (!piece.encrypted.empty()) {
                        output->writeAllAt(piece.encrypted.data(), piece.encrypted.size(), written);
                        written += piece.encrypted.size();
                    }
                });
                // A break is no failure of a stage; it ends the run all the same.
                progressStep(target, factor, piece.plain.size(), display);
            },
        };

        postProgress(target, 0.0, display);
        pipeline.run(pieces, stages);
        failure.guard(Stage::Encrypt, [&] { output->close(); });

        std::vector<std::uint8_t> digest(hash->DigestSize());
        hash->TruncatedFinal(digest.data(), digest.size());
        recordContentDigest(source, choice.digestId, std::move(digest));
        source.compressionId = choice.compress ? choice.compressionId : kCompressionNone;
        source.payloadSize = payloadSize;
        if (choice.compress) {
            destination.addMessage(
                MessageKind::Info,
                L"Compressed (" + widen(CompressionCatalogue().compressions.nameOf(choice.compressionId)) +
                    L") to " + pathText(destination.path));
        }
        writeHeaderInPlace(destination, source, choice.cipher, choice.mode, fileKey);
        postProgress(target, 0.0, display);

        destination.size = written;
        destination.addMessage(MessageKind::Info,
                               L"Encrypted (" + widen(CipherCatalogue().ciphers.nameOf(choice.cipher)) +
                                   L") to " + pathText(destination.path),
                               0);
        return written;
    } catch (...) {
        if (!failure.any()) {
            destination.state = kStateFailed; // the user's break between pieces
            throw;
        }
        // The first failure of a stage is the run's failure, whatever the other stages raised after it.
        try {
            std::rethrow_exception(failure.error());
        } catch (...) {
            recordStageFailure(destination, failure.stage());
            throw;
        }
    }
}

} // namespace quillmarsh
