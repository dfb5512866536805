#include "unit/support/CryptoTestSupport.h"

#include "common/SingleFile.h"
#include "crypto/CipherStream.h"
#include "crypto/HeaderCodec.h"
#include "crypto/KeyDerivation.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace quillmarsh::test {

Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

Bytes patternBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(generator());
    }
    return bytes;
}

Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

CryptoPP::SecByteBlock fastKey(const std::wstring& password, std::size_t length) {
    return deriveKeyWithIterations(password, length, false, 1);
}

EncryptedFileHeader encryptFile(const std::filesystem::path& plain, const std::filesystem::path& encrypted,
                                CipherId cipher, ModeId mode, const CryptoPP::SecByteBlock& key) {
    SingleFile source(plain);
    source.payloadSize = source.size;
    source.blockNumber = 1;
    source.blockCount = 1;
    writeBytes(encrypted, {});
    SingleFile destination(encrypted);
    writeHeader(destination, source, cipher, mode, key);
    std::array<std::uint8_t, 32> iv{};
    std::copy_n(destination.header.bytes.begin(), iv.size(), iv.begin());
    encryptBody(destination, source, cipher, mode, key, iv);
    return destination.header;
}

HeaderVersion decryptFile(const std::filesystem::path& encrypted, const std::filesystem::path& plain,
                          CipherId cipher, ModeId mode, const CryptoPP::SecByteBlock& key) {
    SingleFile source(encrypted);
    HeaderVersion version = probeHeader(encrypted, 0, cipher, mode, key, source.header);
    if (version != kVersionCurrent) {
        return version;
    }
    writeBytes(plain, {});
    SingleFile destination(plain);
    std::array<std::uint8_t, 32> iv{};
    std::copy_n(source.header.bytes.begin(), iv.size(), iv.begin());
    decryptBody(destination, source, cipher, mode, key, iv, source.header.headerSize());
    return version;
}

void FakeProgressSink::report(double units, const std::filesystem::path& displayPath) {
    std::error_code ignored;
    reports.push_back(
        {units, displayPath, watchedFile.empty() ? 0 : std::filesystem::file_size(watchedFile, ignored)});
    if (units > 0) {
        ++steps_;
    }
}

bool FakeProgressSink::stopRequested() const {
    return stopAfterSteps_ > 0 && steps_ >= stopAfterSteps_;
}

} // namespace quillmarsh::test
