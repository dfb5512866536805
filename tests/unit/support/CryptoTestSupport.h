#pragma once

#include "common/Catalogue.h"
#include "common/EncryptedFileHeader.h"
#include "common/ProgressSink.h"
#include "unit/TestFolder.h"

#include <cryptopp/secblock.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmarsh::test {

using Bytes = std::vector<std::uint8_t>;

Bytes readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const Bytes& bytes);
// Deterministic pseudo-random content.
Bytes patternBytes(std::size_t size, std::uint32_t seed = 1);
Bytes fromHex(const std::string& hex);

// A key from a password with a single PBKDF2 iteration, for tests that are about anything but the key.
CryptoPP::SecByteBlock fastKey(const std::wstring& password, std::size_t length);

// Encrypts a plain file as a file of one block (header, then body) and returns the plaintext header.
EncryptedFileHeader encryptFile(const std::filesystem::path& plain, const std::filesystem::path& encrypted,
                                CipherId cipher, ModeId mode, const CryptoPP::SecByteBlock& key);

// Probes the header and, when it is current, decrypts the body into plain. Returns the version found.
HeaderVersion decryptFile(const std::filesystem::path& encrypted, const std::filesystem::path& plain,
                          CipherId cipher, ModeId mode, const CryptoPP::SecByteBlock& key);

// Records every report; asks to stop once stopAfterSteps non-zero reports have arrived (0: never).
class FakeProgressSink : public ProgressSink {
  public:
    struct Report {
        double units;
        std::filesystem::path displayPath;
        std::uintmax_t watchedSize; // size of watchedFile when the report arrived
    };

    explicit FakeProgressSink(int stopAfterSteps = 0) : stopAfterSteps_(stopAfterSteps) {}

    void report(double units, const std::filesystem::path& displayPath) override;
    void yield() override { ++yields; }
    bool stopRequested() const override;

    std::vector<Report> reports;
    std::filesystem::path watchedFile;
    int yields = 0;

  private:
    int stopAfterSteps_;
    int steps_ = 0;
};

} // namespace quillmarsh::test
