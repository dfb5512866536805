#include "crypto/HeaderCodec.h"

#include "common/FileFailure.h"
#include "common/SingleFile.h"
#include "crypto/HashFactory.h"
#include "crypto/LiteHeader.h"
#include "platform/BufferedFileStream.h"
#include "platform/FileStatus.h"
#include "platform/PosixFile.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <cryptopp/filters.h>
#include <cryptopp/osrng.h>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>

namespace quillmarsh {

namespace {

using H = EncryptedFileHeader;

// Bytes 0..71 start random; the fields written over them leave the prefix and the fillers random.
constexpr std::size_t kRandomSpan = 72;
constexpr std::size_t kCipherBlock = 16;

// The fields known once the body is written; the random prefix (the body's IV) stays as it is.
void completeNewHeader(EncryptedFileHeader& header, const SingleFile& source) {
    // Original size, times and name describe the whole file, also in each block of a partitioned one.
    const SingleFile& whole = (source.blockCount >= 2 && source.parent != nullptr) ? *source.parent : source;

    std::memcpy(header.bytes.data() + H::kSignature, H::kSignatureText, 16);
    header.putU16(H::kRevision, H::kCurrentRevision);
    header.putU64(H::kHeaderSize, H::kSize);
    header.setVersion(kVersionCurrent);
    header.putU64(H::kOriginalSize, whole.size);
    header.putU64(H::kCreationTime, static_cast<std::uint64_t>(whole.creationTime));
    header.putU64(H::kLastWriteTime, static_cast<std::uint64_t>(whole.lastWriteTime));
    header.setDigest(source.digestId, source.digest);
    header.bytes[H::kCompressionId] = static_cast<std::uint8_t>(idNumber(source.compressionId));
    header.setName(toUtf16(pathText(whole.path.filename())));
    header.putU64(H::kPayloadSize, source.payloadSize);
    header.putU64(H::kBlockNumber, source.blockNumber);
    header.putU64(H::kBlockCount, source.blockCount);
    sealHeader(header);
}

void encryptAndWriteHeader(const SingleFile& destination, CipherId cipher, ModeId mode,
                           const CryptoPP::SecByteBlock& fileKey, std::ios::openmode openMode) {
    std::array<std::uint8_t, H::kSize> encrypted{};
    transformHeaderBytes(Direction::Encrypt, cipher, mode, fileKey, destination.header.bytes.data(),
                         encrypted.data(), H::kSize);
    if (openMode == std::ios::trunc) {
        BufferedOutputFile out(destination.path, std::ios::trunc);
        out.stream().write(reinterpret_cast<const char*>(encrypted.data()), H::kSize);
        out.close();
        return;
    }
    FileHandle out(destination.path, O_WRONLY);
    out.writeAllAt(encrypted.data(), H::kSize, 0);
    out.close();
}

bool headerDigestMatches(const EncryptedFileHeader& header) {
    EncryptedFileHeader copy = header;
    sealHeader(copy);
    return std::equal(copy.bytes.begin() + H::kHeaderDigest, copy.bytes.end(),
                      header.bytes.begin() + H::kHeaderDigest);
}

HeaderVersion normaliseFullHeader(const std::uint8_t* plain, EncryptedFileHeader& out) {
    if (std::memcmp(plain + H::kSignature, H::kSignatureText, 16) == 0) {
        if (plain[H::kVersion] != kVersionCurrent) {
            out.resetTo(kVersionUnmanaged);
            return kVersionUnmanaged;
        }
        std::copy_n(plain, H::kSize, out.bytes.begin());
        if (!headerDigestMatches(out)) {
            out.resetTo(kVersionNotRecognised);
            return kVersionNotRecognised;
        }
        return kVersionCurrent;
    }
    if (hasLiteSignature(plain, H::kSize)) {
        translateLiteHeader(plain, out);
        return kVersionLite;
    }
    out.resetTo(kVersionNotRecognised);
    return kVersionNotRecognised;
}

} // namespace

std::uint64_t bodyLength(ModeId mode, std::uint64_t payloadSize) {
    if (mode == kModeEcb || mode == kModeCbc) {
        return kCipherBlock * (payloadSize / kCipherBlock) + kCipherBlock;
    }
    return payloadSize;
}

void transformHeaderBytes(Direction direction, CipherId cipher, ModeId mode,
                          const CryptoPP::SecByteBlock& key, const std::uint8_t* in, std::uint8_t* out,
                          std::size_t length) {
    // Keys are 16 bytes or longer; a shorter one would leave the rest of the IV zero.
    CryptoPP::SecByteBlock iv(CipherContext::kIvSize);
    std::memset(iv.data(), 0, iv.size());
    std::memcpy(iv.data(), key.data(), std::min(key.size(), iv.size()));
    auto context = CipherContext::create(direction, cipher, mode, key, iv.data());
    if (!context) {
        throw std::invalid_argument("Unknown cipher or mode");
    }
    CryptoPP::StreamTransformationFilter filter(context->mode(), new CryptoPP::ArraySink(out, length),
                                                CryptoPP::StreamTransformationFilter::NO_PADDING);
    filter.Put(in, length);
    filter.MessageEnd();
}

void sealHeader(EncryptedFileHeader& header) {
    auto hash = makeHash(kDigestSha3_512);
    hash->CalculateDigest(header.bytes.data() + H::kHeaderDigest, header.bytes.data(), H::kHeaderDigest);
}

void writeHeader(SingleFile& destination, const SingleFile& source, CipherId cipher, ModeId mode,
                 const CryptoPP::SecByteBlock& fileKey) {
    try {
        startNewHeader(destination.header);
        completeNewHeader(destination.header, source);
        encryptAndWriteHeader(destination, cipher, mode, fileKey, std::ios::trunc);
    } catch (...) {
        recordCurrentFailure(destination, ErrorCode::HeaderNotSaved, L"Unable to save header file");
        throw;
    }
}

void startNewHeader(EncryptedFileHeader& header) {
    header.clear();
    CryptoPP::OS_GenerateRandomBlock(false, header.bytes.data(), kRandomSpan);
}

void writeHeaderInPlace(SingleFile& destination, const SingleFile& source, CipherId cipher, ModeId mode,
                        const CryptoPP::SecByteBlock& fileKey) {
    try {
        completeNewHeader(destination.header, source);
        encryptAndWriteHeader(destination, cipher, mode, fileKey, std::ios::in);
    } catch (...) {
        recordCurrentFailure(destination, ErrorCode::HeaderNotSaved, L"Unable to save header file");
        throw;
    }
}

HeaderVersion probeHeader(const std::filesystem::path& path, std::uint64_t position, CipherId cipher,
                          ModeId mode, const CryptoPP::SecByteBlock& key, EncryptedFileHeader& out) {
    try {
        // Never waits on a pipe or device that has taken a file's name; anything but a regular file is
        // not one of ours.
        const FileHandle in = openRegularFile(path);
        CryptoPP::SecByteBlock encrypted(H::kSize);
        const std::size_t available = in.readAt(encrypted.data(), H::kSize, position);

        CryptoPP::SecByteBlock plain(H::kSize);
        if (available == H::kSize) {
            transformHeaderBytes(Direction::Decrypt, cipher, mode, key, encrypted.data(), plain.data(),
                                 H::kSize);
            return normaliseFullHeader(plain.data(), out);
        }
        // Too short for a current header; a small lighter-edition file needs only its own 1088 bytes.
        const std::size_t whole = available - available % kCipherBlock;
        if (whole >= LiteHeader::kSize) {
            transformHeaderBytes(Direction::Decrypt, cipher, mode, key, encrypted.data(), plain.data(),
                                 whole);
            if (hasLiteSignature(plain.data(), whole)) {
                translateLiteHeader(plain.data(), out);
                return kVersionLite;
            }
        }
    } catch (...) {
        // Whatever went wrong, the file is simply not one we can read.
    }
    out.resetTo(kVersionNotRecognised);
    return kVersionNotRecognised;
}

HeaderVersion readHeaderWithMessages(SingleFile& file, std::uint64_t position, CipherId cipher, ModeId mode,
                                     const CryptoPP::SecByteBlock& key, EncryptedFileHeader& out) {
    HeaderVersion version = probeHeader(file.path, position, cipher, mode, key, out);
    if (version == kVersionNotRecognised) {
        recordFailure(file, ErrorCode::HeaderUnreadable, L"Unable to read header", L"Unable to read header");
    } else if (version == kVersionUnmanaged) {
        recordFailure(file, ErrorCode::UnmanagedVersion, L"Unmanaged version of Quillmarsh file",
                      L"Unmanaged version of Quillmarsh file");
    }
    return version;
}

} // namespace quillmarsh
