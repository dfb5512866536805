#include "crypto/LiteVerification.h"

#include "common/FileFailure.h"
#include "common/ProgressSink.h"
#include "common/SingleFile.h"
#include "common/UserBreak.h"
#include "crypto/CipherContext.h"
#include "crypto/CipherStream.h"
#include "crypto/CompressionCodecs.h"
#include "crypto/DigestStage.h"
#include "crypto/HashFactory.h"
#include "crypto/PieceBuffers.h"
#include "platform/PosixFile.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <cryptopp/filters.h>
#include <fcntl.h>
#include <stdexcept>

namespace quillmarsh {

namespace {

class DiscardingByteSink : public ByteSink {
  public:
    void write(const char*, std::size_t) override {}
};

// Takes the cipher's output piece by piece: drops the encrypted header's bytes, then hands at most the
// payload's bytes to the CRC-32 and the decompressor.
class PayloadChecker {
  public:
    PayloadChecker(std::uint64_t headerBytes, std::uint64_t payloadSize, StreamCodec* decompressor,
                   bool& decompressing)
        : toSkip_(headerBytes), toTake_(payloadSize), decompressor_(decompressor),
          decompressing_(decompressing), crc_(makeHash(kDigestCrc32)) {}

    void take(const ByteBuffer& output) {
        const char* data = output.data();
        std::size_t n = output.size();
        const auto skipped = static_cast<std::size_t>(std::min<std::uint64_t>(toSkip_, n));
        toSkip_ -= skipped;
        data += skipped;
        n -= skipped;
        const auto taken = static_cast<std::size_t>(std::min<std::uint64_t>(toTake_, n));
        toTake_ -= taken;
        if (taken == 0) {
            return;
        }
        crc_->Update(reinterpret_cast<const CryptoPP::byte*>(data), taken);
        if (decompressor_ != nullptr) {
            decompressing_ = true;
            decompressor_->update(data, taken, discard_);
            decompressing_ = false;
        }
    }

    bool wholePayload() const { return toSkip_ == 0 && toTake_ == 0; }

    void finish() {
        if (decompressor_ != nullptr) {
            decompressing_ = true;
            decompressor_->finish(discard_);
            decompressing_ = false;
        }
    }

    std::vector<std::uint8_t> crc() {
        std::vector<std::uint8_t> digest(crc_->DigestSize());
        crc_->TruncatedFinal(digest.data(), digest.size());
        return digest;
    }

  private:
    std::uint64_t toSkip_;
    std::uint64_t toTake_;
    StreamCodec* decompressor_;
    bool& decompressing_;
    std::unique_ptr<CryptoPP::HashTransformation> crc_;
    DiscardingByteSink discard_;
};

} // namespace

std::uint64_t checkLiteFile(SingleFile& result, const SingleFile& source, ModeId mode,
                            const CryptoPP::SecByteBlock& liteKey) {
    const EncryptedFileHeader& header = source.header;
    const CompressionId compressionId = header.compressionId();
    const std::uint64_t payloadSize = header.originalSize();
    bool decompressing = false;
    bool mismatch = false;
    try {
        const std::filesystem::path display = result.displayPath();
        auto context =
            makeBodyContext(Direction::Decrypt, kCipherAes, mode, liteKey, {liteKey.data(), liteKey.size()});
        std::unique_ptr<StreamCodec> decompressor;
        if (compressionId != kCompressionNone) {
            decompressing = true;
            decompressor = makeDecompressor(compressionId);
            decompressing = false;
        }
        PayloadChecker checker(header.headerSize(), payloadSize, decompressor.get(), decompressing);
        auto* output = new CipherOutputBuffer();
        CryptoPP::StreamTransformationFilter decryptor(context->mode(), output,
                                                       CryptoPP::StreamTransformationFilter::NO_PADDING);
        FileHandle input = source.openForReading();
        ByteBuffer encrypted;
        ByteBuffer decrypted;
        output->setTarget(&decrypted);

        postProgress(result.progressTarget, 0.0, display);
        for (std::uint64_t offset = 0; offset < source.size;) {
            const auto wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(kCipherStepSize, source.size - offset));
            encrypted.resize(wanted);
            if (input.readAt(encrypted.data(), wanted, offset) != wanted) {
                throw std::runtime_error("Unexpected end of file " + source.path.string());
            }
            offset += wanted;
            decrypted.clear();
            decryptor.Put(reinterpret_cast<const CryptoPP::byte*>(encrypted.data()), wanted);
            if (offset == source.size) {
                decryptor.MessageEnd();
            }
            checker.take(decrypted);
            progressStep(result.progressTarget, result.progressFactor, wanted, display);
        }
        if (!checker.wholePayload()) {
            throw std::runtime_error("Unexpected end of file " + source.path.string());
        }
        checker.finish();
        postProgress(result.progressTarget, 0.0, display);

        result.size = payloadSize;
        result.addMessage(MessageKind::Info,
                          L"Decrypted LITE (" + widen(CipherCatalogue().ciphers.nameOf(kCipherAes)) +
                              L") to " + pathText(result.path),
                          0);
        if (compressionId != kCompressionNone) {
            result.addMessage(MessageKind::Info,
                              L"Decompressed (" +
                                  widen(CompressionCatalogue().compressions.nameOf(compressionId)) +
                                  L") to " + pathText(result.path));
        }
        recordContentDigest(result, kDigestCrc32, checker.crc());
        if (!sameDigest(result, header)) {
            mismatch = true;
            throw std::runtime_error("Digest mismatch");
        }
        return payloadSize;
    } catch (...) {
        if (!mismatch && !isUserBreak(std::current_exception())) {
            if (decompressing) {
                recordCurrentFailure(result, ErrorCode::Decompression,
                                     L"Unable to decompress " + pathText(result.path));
            } else {
                recordCurrentFailure(result, ErrorCode::Decryption,
                                     L"Unable to decrypt " + pathText(result.path));
            }
        }
        result.state = kStateFailed;
        throw;
    }
}

} // namespace quillmarsh
