#pragma once

#include "crypto/modern/ModernFormat.h"
#include "crypto/modern/ModernKeys.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace quillmarsh::modern {

// The modern format's keys of one job. Argon2id costs about a second and a quarter of a gigabyte, so each
// master key is derived once: for the files the job writes, from one random salt of the job's own; for
// the files it reads, once per salt and parameters found in their headers (a folder encrypted in one job
// costs one derivation). Derivations run one at a time, so their memory never adds up. Safe to use from
// any thread.
class ModernKeyring {
  public:
    // Keeps a copy of the password's bytes (UTF-8) until the keyring goes; the writing salt is drawn now.
    explicit ModernKeyring(std::string_view passwordUtf8);
    ~ModernKeyring();
    ModernKeyring(const ModernKeyring&) = delete;
    ModernKeyring& operator=(const ModernKeyring&) = delete;

    // The master key of files with this salt and these parameters.
    std::shared_ptr<const SecretKey> masterKey(const std::array<std::uint8_t, kSaltSize>& salt,
                                               Argon2Parameters parameters);

    // What new files of the job get: the job's salt and the writing parameters, known at once...
    struct WritingCost {
        std::array<std::uint8_t, kSaltSize> salt;
        Argon2Parameters parameters;
    };
    WritingCost writingCost() const { return {writingSalt, writingParameters}; }
    // ... and their master key, which a new file needs only when its chunks are sealed: it seals the
    // file's random content key into the header, written last.
    std::shared_ptr<const SecretKey> writingKey();

    // Starts deriving the writing master key on a thread of its own, so that the first files are sealed
    // while it runs; writingKey waits for it. A derivation that fails there is tried again by writingKey,
    // which then throws the reason.
    void startWritingKey();

    // How many Argon2id derivations the keyring made.
    std::size_t derivations() const { return derivationCount.load(); }

  private:
    using CacheKey = std::tuple<std::array<std::uint8_t, kSaltSize>, std::uint32_t, std::uint32_t>;

    std::vector<std::uint8_t> password;
    std::array<std::uint8_t, kSaltSize> writingSalt{};
    Argon2Parameters writingParameters;
    std::mutex mutex;
    std::map<CacheKey, std::shared_ptr<const SecretKey>> cache;
    std::atomic<std::size_t> derivationCount{0};
    std::thread writingDerivation;
};

} // namespace quillmarsh::modern
