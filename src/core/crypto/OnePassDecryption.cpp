#include "crypto/OnePassDecryption.h"

#include "common/FileFailure.h"
#include "common/ProgressSink.h"
#include "common/SingleFile.h"
#include "crypto/CipherContext.h"
#include "crypto/CipherStream.h"
#include "crypto/CompressionCodecs.h"
#include "crypto/DigestStage.h"
#include "crypto/HashFactory.h"
#include "crypto/PieceBuffers.h"
#include "crypto/PiecePipeline.h"
#include "platform/ObjectPool.h"
#include "platform/PosixFile.h"
#include "platform/TaskHandOver.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <cryptopp/filters.h>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <tbb/task_group.h>

namespace quillmarsh {

namespace {

constexpr std::size_t kPiecesInFlight = 4;

enum class Stage { Decrypt, Decompress };

struct Piece {
    std::size_t index = 0;
    ByteBuffer encrypted; // read from the body
    ByteBuffer payload;   // what the cipher made of it
};

// The two rooms of a hand-off, one step each, kept for the next file: a job of many small files then
// allocates and touches them once per worker, not once per file.
struct HandOffRooms {
    ByteBuffer filling{kCipherStepSize};
    ByteBuffer handed{kCipherStepSize};
};

ObjectPool<HandOffRooms>& handOffRooms() {
    static ObjectPool<HandOffRooms> pool([] { return std::make_unique<HandOffRooms>(); });
    return pool;
}

// Takes decompressed content in any amounts and hands it on, in pieces of at most one step, to the digest
// and the content sink, which work on one piece in a task of their own while the decompressor makes the
// next. Memory stays at two pieces whatever the compression ratio (a piece of payload may hold gigabytes
// of zeros).
class ContentHandOff : public ByteSink {
  public:
    ContentHandOff(CryptoPP::HashTransformation& hash, ContentSink& sink)
        : hash_(hash), sink_(sink), rooms_(handOffRooms().take()), filling_(rooms_->filling),
          handed_(rooms_->handed) {
        filling_.clear();
        handed_.clear();
    }
    ~ContentHandOff() override {
        try {
            waitForHandedPiece();
        } catch (...) {
            // The run failed already; its first error is reported.
        }
    }
    ContentHandOff(const ContentHandOff&) = delete;
    ContentHandOff& operator=(const ContentHandOff&) = delete;

    void write(const char* data, std::size_t n) override {
        while (n > 0) {
            const std::size_t taken = std::min(n, kCipherStepSize - filling_.size());
            filling_.append(data, taken);
            data += taken;
            n -= taken;
            total_ += taken;
            if (filling_.size() == kCipherStepSize) {
                handOff();
            }
        }
    }

    // Hands on the rest and waits for the digest and the sink; throws what they threw.
    void finish() {
        handOff();
        waitForHandedPiece();
    }

    std::uint64_t total() const { return total_; }

  private:
    void handOff() {
        waitForHandedPiece(); // the previous piece is done (and its error thrown here)
        std::swap(filling_, handed_);
        filling_.clear();
        if (handed_.empty()) {
            return;
        }
        handOver_.announce();
        // The digest and the write only read the piece, so they run beside each other as well.
        group_->run(handOver_.task([this] {
            hash_.Update(reinterpret_cast<const CryptoPP::byte*>(handed_.data()), handed_.size());
        }));
        group_->run(handOver_.task([this] { sink_.write(handed_.data(), handed_.size()); }));
    }

    void waitForHandedPiece() {
        try {
            group_->wait();
        } catch (...) {
            handOver_.joined();
            throw;
        }
        handOver_.joined();
    }

    CryptoPP::HashTransformation& hash_;
    ContentSink& sink_;
    ObjectPool<HandOffRooms>::Lease rooms_;
    ByteBuffer& filling_;
    ByteBuffer& handed_;
    std::uint64_t total_ = 0;
    // Held by pointer: its destructor may throw, which a sink's destructor must not; it is waited for first.
    std::unique_ptr<tbb::task_group> group_ = std::make_unique<tbb::task_group>();
    TaskHandOver handOver_;
};

// Opens its file with the first write (or at the end, for no content), so that a file that cannot be
// opened fails the stage writing the content.
class FileContentSink : public ContentSink {
  public:
    explicit FileContentSink(std::filesystem::path path) : path_(std::move(path)) {}
    void write(const char* data, std::size_t n) override { file().writeAll(data, n); }
    void finish() override { file().close(); }

  private:
    FileHandle& file() {
        if (!file_) {
            file_.emplace(path_, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        }
        return *file_;
    }

    std::filesystem::path path_;
    std::optional<FileHandle> file_;
};

class DiscardingContentSink : public ContentSink {
  public:
    void write(const char*, std::size_t) override {}
    void finish() override {}
};

std::wstring cipherName(CipherId cipher) {
    return widen(CipherCatalogue().ciphers.nameOf(cipher));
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

std::unique_ptr<ContentSink> fileContentSink(const std::filesystem::path& path) {
    return std::make_unique<FileContentSink>(path);
}

std::unique_ptr<ContentSink> discardingContentSink() {
    return std::make_unique<DiscardingContentSink>();
}

std::uint64_t decryptInOnePass(SingleFile& result, const SingleFile& source, ContentSink& sink,
                               CipherId cipher, ModeId mode, const CryptoPP::SecByteBlock& fileKey,
                               std::uint64_t bodyStart) {
    FirstFailure<Stage> failure;
    try {
        const EncryptedFileHeader& header = source.header;
        const CompressionId compressionId = header.compressionId();
        const DigestId digestId = header.digestId();
        const std::filesystem::path display = result.displayPath();
        ProgressSink* target = result.progressTarget;
        const double bodyFactor = result.progressFactor * (compressionId != kCompressionNone ? 2.0 : 1.0);
        const std::uint64_t bodyLength = source.size > bodyStart ? source.size - bodyStart : 0;
        // The stage writing the content answers for its write errors.
        const Stage producer = compressionId != kCompressionNone ? Stage::Decompress : Stage::Decrypt;

        auto hash = makeHash(digestId);
        std::optional<FileHandle> input;
        std::unique_ptr<CipherContext> context;
        std::unique_ptr<CryptoPP::StreamTransformationFilter> decryptor;
        CipherOutputBuffer* payloadOutput = nullptr;
        std::unique_ptr<StreamCodec> decompressor;
        failure.guard(Stage::Decrypt, [&] {
            if (!hash) {
                throw std::invalid_argument("unknown digest number " + std::to_string(idNumber(digestId)));
            }
            input.emplace(source.openForReading());
            context = makeBodyContext(Direction::Decrypt, cipher, mode, fileKey,
                                      {header.bytes.data(), CipherContext::kIvSize});
            payloadOutput = new CipherOutputBuffer();
            decryptor =
                std::make_unique<CryptoPP::StreamTransformationFilter>(context->mode(), payloadOutput);
        });
        std::optional<ContentHandOff> handOff;
        if (compressionId != kCompressionNone) {
            failure.guard(Stage::Decompress, [&] { decompressor = makeDecompressor(compressionId); });
            handOff.emplace(*hash, sink);
        }

        const std::size_t pieces = static_cast<std::size_t>(
            std::max<std::uint64_t>(1, (bodyLength + kCipherStepSize - 1) / kCipherStepSize));
        std::uint64_t payloadSize = 0;
        std::uint64_t contentSize = 0;

        PiecePipeline<Piece> pipeline(std::min(pieces, kPiecesInFlight));
        const std::vector<PiecePipeline<Piece>::Stage> stages = {
            [&](Piece& piece) {
                failure.guard(Stage::Decrypt, [&] {
                    throwIfStopRequested(target);
                    const std::uint64_t offset = static_cast<std::uint64_t>(piece.index) * kCipherStepSize;
                    const auto wanted = static_cast<std::size_t>(
                        std::min<std::uint64_t>(kCipherStepSize, bodyLength - offset));
                    piece.encrypted.resize(wanted);
                    if (input->readAt(piece.encrypted.data(), wanted, bodyStart + offset) != wanted) {
                        throw std::runtime_error("Unexpected end of file " + source.path.string());
                    }
                });
            },
            [&](Piece& piece) {
                failure.guard(Stage::Decrypt, [&] {
                    piece.payload.clear();
                    payloadOutput->setTarget(&piece.payload);
                    decryptor->Put(reinterpret_cast<const CryptoPP::byte*>(piece.encrypted.data()),
                                   piece.encrypted.size());
                    if (piece.index + 1 == pieces) {
                        decryptor->MessageEnd(); // checks and removes the ecb and cbc padding
                    }
                    payloadSize += piece.payload.size();
                });
            },
            [&](Piece& piece) {
                const std::uint64_t before = contentSize;
                if (handOff) {
                    failure.guard(Stage::Decompress, [&] {
                        decompressor->update(piece.payload.data(), piece.payload.size(), *handOff);
                        if (piece.index + 1 == pieces) {
                            decompressor->finish(*handOff);
                            handOff->finish();
                        }
                    });
                    contentSize = handOff->total();
                } else {
                    hash->Update(reinterpret_cast<const CryptoPP::byte*>(piece.payload.data()),
                                 piece.payload.size());
                    failure.guard(Stage::Decrypt,
                                  [&] { sink.write(piece.payload.data(), piece.payload.size()); });
                    contentSize += piece.payload.size();
                }
                postProgress(target,
                             static_cast<double>(piece.encrypted.size()) * bodyFactor +
                                 static_cast<double>(contentSize - before) * result.progressFactor,
                             display);
                throwIfStopRequested(target);
            },
        };

        postProgress(target, 0.0, display);
        pipeline.run(pieces, stages);
        failure.guard(Stage::Decrypt, [&] {
            const std::uint64_t expected = header.payloadSize();
            if (payloadSize != expected) {
                throw std::runtime_error("The body holds " + std::to_string(payloadSize) +
                                         " payload bytes; its header says " + std::to_string(expected));
            }
        });
        failure.guard(producer, [&] { sink.finish(); });
        postProgress(target, 0.0, display);

        result.size = contentSize;
        result.addMessage(MessageKind::Info,
                          L"Decrypted (" + cipherName(cipher) + L") to " + pathText(result.path), 0);
        if (compressionId != kCompressionNone) {
            result.addMessage(MessageKind::Info,
                              L"Decompressed (" +
                                  widen(CompressionCatalogue().compressions.nameOf(compressionId)) +
                                  L") to " + pathText(result.path));
        }
        std::vector<std::uint8_t> digest(hash->DigestSize());
        hash->TruncatedFinal(digest.data(), digest.size());
        recordContentDigest(result, digestId, std::move(digest));
        if (!sameDigest(result, header)) {
            throw std::runtime_error("Digest Error!");
        }
        return contentSize;
    } catch (...) {
        if (!failure.any()) {
            result.state = kStateFailed; // the user's break, or a digest that does not match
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

} // namespace quillmarsh
