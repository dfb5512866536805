#include "crypto/DigestStage.h"

#include "crypto/EncryptedFileHeader.h"
#include "crypto/HashFactory.h"
#include "job/ProgressSink.h"
#include "job/SingleFile.h"
#include "platform/BufferedFileStream.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <stdexcept>

namespace quillmarsh {

namespace {

constexpr CryptoPP::lword kStep = 4 * 1024 * 1024;

// Pumps the source in steps until total bytes went through or the source has nothing more, then ends
// the message so the hash writes its digest into the sink.
void pumpInSteps(CryptoPP::Source& source, CryptoPP::lword total, ProgressSink* target, double factor,
                 const std::filesystem::path& displayPath) {
    postProgress(target, 0.0, displayPath);
    CryptoPP::lword remaining = total;
    while (remaining > 0 && !source.SourceExhausted()) {
        CryptoPP::lword pumped = source.Pump(std::min(remaining, kStep));
        if (pumped == 0) {
            break;
        }
        source.AttachedTransformation()->Flush(false);
        progressStep(target, factor, pumped, displayPath);
        remaining -= pumped;
    }
    source.AttachedTransformation()->MessageEnd();
    postProgress(target, 0.0, displayPath);
}

std::wstring digestName(DigestId id) {
    return widen(DigestCatalogue().digests.nameOf(id));
}

} // namespace

DigestStage::DigestStage(DigestId id, ProgressSink* target, double factor)
    : hash_(makeHash(id)), id_(id), digestSize_(DigestCatalogue::digestSize(id)), target_(target),
      factor_(factor) {
    if (!hash_) {
        throw std::invalid_argument("unknown digest number " + std::to_string(id));
    }
}

std::vector<std::uint8_t> DigestStage::digestOfFile(const std::filesystem::path& path,
                                                    const std::filesystem::path& displayPath) {
    std::vector<std::uint8_t> digest(digestSize_);
    BufferedInputFile input(path);
    std::uintmax_t size = std::filesystem::file_size(path);

    hash_->Restart();
    CryptoPP::FileSource source(
        input.stream(), false,
        new CryptoPP::HashFilter(*hash_, new CryptoPP::ArraySink(digest.data(), digest.size())));
    pumpInSteps(source, size, target_, factor_, displayPath);
    return digest;
}

std::vector<std::uint8_t> DigestStage::digestOfMemory(const std::uint8_t* data, std::size_t length,
                                                      const std::filesystem::path& displayPath) {
    std::vector<std::uint8_t> digest(digestSize_);
    hash_->Restart();
    CryptoPP::StringSource source(
        data, length, false,
        new CryptoPP::HashFilter(*hash_, new CryptoPP::ArraySink(digest.data(), digest.size())));
    pumpInSteps(source, length, target_, factor_, displayPath);
    return digest;
}

void digestFile(SingleFile& file, DigestId id, std::wstring& text) {
    DigestStage stage(id, file.progressTarget, file.progressFactor);
    file.digest = stage.digestOfFile(file.path, file.displayPath());
    file.digestId = id;
    if (text.empty()) {
        file.addMessage(MessageKind::Info, L"Digest (" + digestName(id) + L") " + pathText(file.path));
        return;
    }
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

bool sameDigest(const SingleFile& file, const EncryptedFileHeader& header) {
    std::size_t length = header.getU16(EncryptedFileHeader::kDigestLength);
    if (length > EncryptedFileHeader::kDigestCapacity || length != file.digest.size()) {
        return false;
    }
    return std::equal(file.digest.begin(), file.digest.end(),
                      header.bytes.begin() + EncryptedFileHeader::kDigest);
}

} // namespace quillmarsh
