#include "crypto/CipherStream.h"

#include "common/FileFailure.h"
#include "common/ProgressSink.h"
#include "common/SingleFile.h"
#include "crypto/CipherContext.h"
#include "platform/BufferedFileStream.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace quillmarsh {

namespace {

using CryptoPP::StreamTransformationFilter;

std::unique_ptr<CipherContext> makeContext(Direction direction, CipherId cipher, ModeId mode,
                                           const CryptoPP::SecByteBlock& key,
                                           std::span<const std::uint8_t> ivSource) {
    return makeBodyContext(direction, cipher, mode, key, ivSource);
}

void reportNothing(const SingleFile& record) {
    postProgress(record.progressTarget, 0.0, record.displayPath());
}

// Pumps up to count bytes in steps. After each step the chain is flushed softly (so the output grows as
// it goes and write errors surface at once), the step is reported and the stop flag tested.
// Returns the bytes pumped, fewer than count only when the input ended early.
std::uint64_t pumpInSteps(CryptoPP::Source& source, std::uint64_t count, const SingleFile& record) {
    std::uint64_t done = 0;
    while (done < count) {
        const CryptoPP::lword wanted = std::min<std::uint64_t>(kCipherStepSize, count - done);
        const CryptoPP::lword pumped = source.Pump(wanted);
        source.Flush(false);
        done += pumped;
        progressStep(record.progressTarget, record.progressFactor, pumped, record.displayPath());
        if (pumped < wanted) {
            break;
        }
    }
    return done;
}

[[noreturn]] void throwEndedEarly(const std::filesystem::path& path) {
    throw std::runtime_error("Unexpected end of file " + path.string());
}

std::wstring cipherName(CipherId cipher) {
    return widen(CipherCatalogue().ciphers.nameOf(cipher));
}

} // namespace

std::uint64_t encryptBody(SingleFile& destination, const SingleFile& source, CipherId cipher, ModeId mode,
                          const CryptoPP::SecByteBlock& fileKey, std::span<const std::uint8_t> ivSource) {
    try {
        auto context = makeContext(Direction::Encrypt, cipher, mode, fileKey, ivSource);
        BufferedInputFile in(source.openForReading());
        BufferedOutputFile out(destination.path, std::ios::app);
        // The source's size as recorded: a file that grows meanwhile is read as it was.
        const std::uint64_t sourceSize = source.size;

        auto* filter = new StreamTransformationFilter(
            context->mode(), new CryptoPP::MeterFilter(new CryptoPP::FileSink(out.stream())));
        CryptoPP::FileSource pump(in.stream(), false, filter);

        reportNothing(destination);
        if (pumpInSteps(pump, sourceSize, destination) != sourceSize) {
            throwEndedEarly(source.path);
        }
        filter->MessageEnd(); // the last block and its padding; the sink flushes and checks the stream
        reportNothing(destination);
        out.close();

        const std::uint64_t size = std::filesystem::file_size(destination.path);
        destination.size = size;
        destination.addMessage(MessageKind::Info,
                               L"Encrypted (" + cipherName(cipher) + L") to " + pathText(destination.path),
                               0);
        return size;
    } catch (...) {
        recordCurrentFailure(destination, ErrorCode::Encryption,
                             L"Unable to encrypt " + pathText(destination.path));
        throw;
    }
}

std::uint64_t decryptBody(SingleFile& destination, const SingleFile& source, CipherId cipher, ModeId mode,
                          const CryptoPP::SecByteBlock& fileKey, std::span<const std::uint8_t> ivSource,
                          std::uint64_t bodyStart) {
    try {
        auto context = makeContext(Direction::Decrypt, cipher, mode, fileKey, ivSource);
        BufferedInputFile in(source.openForReading());
        BufferedOutputFile out(destination.path, std::ios::trunc);
        const std::uint64_t sourceSize = source.size;
        in.stream().seekg(static_cast<std::streamoff>(bodyStart));

        auto* filter = new StreamTransformationFilter(
            context->mode(), new CryptoPP::MeterFilter(new CryptoPP::FileSink(out.stream())));
        CryptoPP::FileSource pump(in.stream(), false, filter);

        reportNothing(destination);
        if (sourceSize > bodyStart) {
            const std::uint64_t remaining = sourceSize - bodyStart;
            if (pumpInSteps(pump, remaining, destination) != remaining) {
                throwEndedEarly(source.path);
            }
        }
        filter->MessageEnd(); // checks and removes the ecb and cbc padding
        reportNothing(destination);
        out.close();

        const std::uint64_t size = std::filesystem::file_size(destination.path);
        destination.size = size;
        destination.addMessage(MessageKind::Info,
                               L"Decrypted (" + cipherName(cipher) + L") to " + pathText(destination.path),
                               0);
        return size;
    } catch (...) {
        recordCurrentFailure(destination, ErrorCode::Decryption,
                             L"Unable to decrypt " + pathText(destination.path));
        throw;
    }
}

std::uint64_t decryptLiteFile(SingleFile& destination, const SingleFile& source, ModeId mode,
                              const CryptoPP::SecByteBlock& liteKey, std::uint64_t bodyStart,
                              std::uint64_t payloadSize) {
    try {
        auto context =
            makeContext(Direction::Decrypt, kCipherAes, mode, liteKey, {liteKey.data(), liteKey.size()});
        BufferedInputFile in(source.openForReading());
        BufferedOutputFile out(destination.path, std::ios::trunc);
        const std::uint64_t sourceSize = source.size;

        // The meter has no sink yet: the decrypted header goes nowhere, but the cipher state runs on.
        auto* meter = new CryptoPP::MeterFilter();
        auto* filter =
            new StreamTransformationFilter(context->mode(), meter, StreamTransformationFilter::NO_PADDING);
        CryptoPP::FileSource pump(in.stream(), false, filter);

        reportNothing(destination);
        if (pump.Pump(bodyStart) != bodyStart) {
            throwEndedEarly(source.path);
        }
        if (meter->GetTotalBytes() != bodyStart) {
            throw std::logic_error("The lighter-edition header did not pass the cipher whole");
        }
        meter->Attach(new CryptoPP::FileSink(out.stream()));

        const std::uint64_t remaining = sourceSize - bodyStart;
        if (pumpInSteps(pump, remaining, destination) != remaining) {
            throwEndedEarly(source.path);
        }
        filter->MessageEnd();
        reportNothing(destination);
        out.close();

        // Resizing up would pad the result with zeros: a body shorter than its payload is damaged.
        if (meter->GetTotalBytes() - bodyStart < payloadSize) {
            throwEndedEarly(source.path);
        }
        std::filesystem::resize_file(destination.path, payloadSize);
        destination.size = payloadSize;
        destination.addMessage(
            MessageKind::Info,
            L"Decrypted LITE (" + cipherName(kCipherAes) + L") to " + pathText(destination.path), 0);
        return payloadSize;
    } catch (...) {
        recordCurrentFailure(destination, ErrorCode::Decryption,
                             L"Unable to decrypt " + pathText(destination.path));
        throw;
    }
}

} // namespace quillmarsh
