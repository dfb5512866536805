#pragma once

#include "crypto/modern/ModernFormat.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace quillmarsh::modern {

// A 32-byte key, wiped when it goes.
class SecretKey {
  public:
    SecretKey() = default;
    SecretKey(const SecretKey& other) = default;
    SecretKey& operator=(const SecretKey& other) = default;
    ~SecretKey();

    std::uint8_t* data() { return bytes.data(); }
    const std::uint8_t* data() const { return bytes.data(); }
    static constexpr std::size_t size() { return kKeySize; }

  private:
    std::array<std::uint8_t, kKeySize> bytes{};
};

// Initialises libsodium once per process; throws when it cannot be.
void ensureSodium();

// Fills the bytes from the operating system's secure generator (libsodium's randombytes).
void randomBytes(std::span<std::uint8_t> bytes);

// The master key of a salt: Argon2id v1.3 (libsodium's crypto_pwhash, one lane) over the password's bytes
// as given (UTF-8, no normalisation), 32 bytes. Throws std::runtime_error when libsodium refuses (not
// enough memory).
SecretKey deriveMasterKey(std::span<const std::uint8_t> password,
                          const std::array<std::uint8_t, kSaltSize>& salt, Argon2Parameters parameters);

// How many master keys this process has derived: the tests and the benchmark count them.
std::size_t masterKeyDerivations();

// The key of one file: BLAKE2b-256 keyed with the master key, over no message, with the file's random
// id as BLAKE2b's salt and "Quillmarsh/file1" as its personalisation. This is libsodium's crypto_kdf
// construction with a 128-bit key id in place of its 64-bit one.
SecretKey deriveFileKey(const SecretKey& masterKey, const std::array<std::uint8_t, kFileIdSize>& fileId);

// The same construction with any 16-byte personalisation (crypto_kdf uses an 8-byte context, zero-padded,
// and the 64-bit subkey id, little-endian and zero-padded, as salt).
SecretKey deriveKeyWithSaltAndPersonal(const SecretKey& key, const std::array<std::uint8_t, 16>& salt,
                                       const std::array<std::uint8_t, 16>& personal);

// The Argon2id parameters new files get: kWriterParameters, unless a test lowered them.
Argon2Parameters writingParameters();

// A test seam: lowers (or, with nullopt, restores) the parameters new files get, so that tests whose
// subject is not the key derivation's cost stay fast. Nothing a user sets reaches it.
void setWritingParametersForTesting(std::optional<Argon2Parameters> parameters);

} // namespace quillmarsh::modern
