#include "crypto/DigestStage.h"

#include "common/EncryptedFileHeader.h"
#include "common/ProgressSink.h"
#include "common/SingleFile.h"
#include "crypto/HashFactory.h"
#include "platform/FileStatus.h"
#include "platform/PosixFile.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <fcntl.h>
#include <stdexcept>

namespace quillmarsh {

namespace {

constexpr std::size_t kStep = 4 * 1024 * 1024;

std::wstring digestName(DigestId id) {
    return widen(DigestCatalogue().digests.nameOf(id));
}

} // namespace

DigestStage::DigestStage(DigestId id, ProgressSink* target, double factor)
    : hash_(makeHash(id)), id_(id), digestSize_(DigestCatalogue::digestSize(id)), target_(target),
      factor_(factor) {
    if (!hash_) {
        throw std::invalid_argument("unknown digest number " + std::to_string(idNumber(id)));
    }
}

// The data goes straight from the file into the hash in steps of 4 MiB, each followed by a progress
// report and a stop test.
std::vector<std::uint8_t> DigestStage::digestOfFile(const std::filesystem::path& path, std::uint64_t length,
                                                    const std::filesystem::path& displayPath) {
    FileHandle file = openRegularFile(path);
    std::vector<std::uint8_t> step(
        static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(length, 1), kStep)));
    hash_->Restart();
    postProgress(target_, 0.0, displayPath);
    std::uint64_t remaining = length;
    while (remaining > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, step.size()));
        const std::size_t got = file.read(step.data(), wanted);
        if (got < wanted) {
            throw std::runtime_error("Unexpected end of file " + path.string());
        }
        hash_->Update(step.data(), got);
        progressStep(target_, factor_, got, displayPath);
        remaining -= got;
    }
    return finish(displayPath);
}

std::vector<std::uint8_t> DigestStage::digestOfMemory(const std::uint8_t* data, std::size_t length,
                                                      const std::filesystem::path& displayPath) {
    hash_->Restart();
    postProgress(target_, 0.0, displayPath);
    for (std::size_t done = 0; done < length;) {
        std::size_t n = std::min(kStep, length - done);
        hash_->Update(data + done, n);
        progressStep(target_, factor_, n, displayPath);
        done += n;
    }
    return finish(displayPath);
}

std::vector<std::uint8_t> DigestStage::finish(const std::filesystem::path& displayPath) {
    std::vector<std::uint8_t> digest(digestSize_);
    hash_->TruncatedFinal(digest.data(), digest.size());
    postProgress(target_, 0.0, displayPath);
    return digest;
}

void digestFile(SingleFile& file, DigestId id, std::wstring& text) {
    DigestStage stage(id, file.progressTarget, file.progressFactor);
    std::vector<std::uint8_t> digest = stage.digestOfFile(file.path, file.size, file.displayPath());
    if (text.empty()) {
        recordContentDigest(file, id, std::move(digest));
        return;
    }
    file.digest = std::move(digest);
    file.digestId = id;
    if (id == kDigestCrc32) {
        // The library keeps the CRC least significant byte first; people read it the other way round.
        std::reverse(file.digest.begin(), file.digest.end());
    }
    std::string hex;
    CryptoPP::StringSource(file.digest.data(), file.digest.size(), true,
                           new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), true));
    text = widen(hex);
    file.addMessage(MessageKind::Result, L"Digest (" + digestName(id) + L") " + text);
}

void recordContentDigest(SingleFile& file, DigestId id, std::vector<std::uint8_t> digest) {
    file.digest = std::move(digest);
    file.digestId = id;
    file.addMessage(MessageKind::Info, L"Digest (" + digestName(id) + L") " + pathText(file.path));
}

bool sameDigest(const SingleFile& file, const EncryptedFileHeader& header) {
    std::size_t length = header.getU16(EncryptedFileHeader::kDigestLength);
    if (length > EncryptedFileHeader::kDigestCapacity || length != file.digest.size()) {
        return false;
    }
    return std::equal(file.digest.begin(), file.digest.end(),
                      header.bytes.begin() + EncryptedFileHeader::kDigest);
}

} // namespace quillmarsh
