/*
 * Wraps libsodium for the modern format's keys. ensureSodium initialises the library once, and
 * every other function here calls it first. deriveMasterKey runs Argon2id over a password and salt
 * and counts its successes in a process-wide counter, and deriveFileKey turns a master key into
 * one file's key with keyed BLAKE2b. New files get the parameters from writingParameters, which
 * returns the built-in ones unless a test stored its own in two atomics. SecretKey wipes its bytes
 * when destroyed, so every key returned here is zeroed when its copy goes.
 */
#include "crypto/modern/ModernKeys.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <sodium.h>
#include <stdexcept>
#include <string>

namespace quillmarsh::modern {

namespace {

// The personalisation every file key is derived with. Changing any byte gives every file a
// different key, so files written before could no longer be opened.
constexpr std::array<std::uint8_t, 16> kFileKeyPersonal{'Q', 'u', 'i', 'l', 'l', 'm', 'a', 'r',
                                                        's', 'h', '/', 'f', 'i', 'l', 'e', '1'};

// The test seam's parameters, 0 passes meaning none set. Constant-initialised, so that a test program
// may set them before main.
std::atomic<std::uint32_t> testOpsLimit{0};
std::atomic<std::uint32_t> testMemoryKiB{0};
// Counts every successful deriveMasterKey call in the process, across all keyrings. A failed
// derivation throws before it is counted.
std::atomic<std::size_t> derivationCount{0};

// Compile-time guards: the writing parameters may not fall below libsodium's moderate Argon2id
// limits, and kLibraryMinimum must match libsodium's minimum exactly. The KiB values are widened
// to size_t before they are multiplied by 1024.
static_assert(kWriterParameters.opsLimit >= crypto_pwhash_argon2id_OPSLIMIT_MODERATE &&
              std::size_t{kWriterParameters.memoryKiB} * 1024 >= crypto_pwhash_argon2id_MEMLIMIT_MODERATE);
static_assert(kLibraryMinimum.opsLimit == crypto_pwhash_argon2id_OPSLIMIT_MIN &&
              std::size_t{kLibraryMinimum.memoryKiB} * 1024 == crypto_pwhash_argon2id_MEMLIMIT_MIN);

} // namespace

SecretKey::~SecretKey() {
    sodium_memzero(bytes.data(), bytes.size());
}

void ensureSodium() {
    // A function-local static, so sodium_init runs once even when several threads arrive together.
    // Its outcome is kept, so after a failed initialisation every later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

void randomBytes(std::span<std::uint8_t> bytes) {
    ensureSodium();
    randombytes_buf(bytes.data(), bytes.size());
}

SecretKey deriveMasterKey(std::span<const std::uint8_t> password,
                          const std::array<std::uint8_t, kSaltSize>& salt, Argon2Parameters parameters) {
    ensureSodium();
    static_assert(kSaltSize == crypto_pwhash_argon2id_SALTBYTES);
    SecretKey key;
    // The memory cost is widened to size_t before the multiplication: 4194304 KiB times 1024 is 4
    // GiB, which would wrap to 0 in 32 bits.
    if (crypto_pwhash_argon2id(key.data(), key.size(), reinterpret_cast<const char*>(password.data()),
                               password.size(), salt.data(), parameters.opsLimit,
                               static_cast<std::size_t>(parameters.memoryKiB) * 1024,
                               crypto_pwhash_argon2id_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("the key derivation (Argon2id, " + std::to_string(parameters.opsLimit) +
                                 " passes over " + std::to_string(parameters.memoryKiB) +
                                 " KiB) failed: not enough memory");
    }
    ++derivationCount;
    return key;
}

std::size_t masterKeyDerivations() {
    return derivationCount.load();
}

SecretKey deriveKeyWithSaltAndPersonal(const SecretKey& key, const std::array<std::uint8_t, 16>& salt,
                                       const std::array<std::uint8_t, 16>& personal) {
    ensureSodium();
    static_assert(crypto_generichash_blake2b_SALTBYTES == 16 &&
                  crypto_generichash_blake2b_PERSONALBYTES == 16);
    SecretKey derived;
    // There is no message: the master key is BLAKE2b's key, and only the salt and personalisation
    // make one output differ from another. The output fills the SecretKey's 32 bytes.
    if (crypto_generichash_blake2b_salt_personal(derived.data(), derived.size(), nullptr, 0, key.data(),
                                                 key.size(), salt.data(), personal.data()) != 0) {
        throw std::runtime_error("BLAKE2b refused its parameters");
    }
    return derived;
}

SecretKey deriveFileKey(const SecretKey& masterKey, const std::array<std::uint8_t, kFileIdSize>& fileId) {
    return deriveKeyWithSaltAndPersonal(masterKey, fileId, kFileKeyPersonal);
}

Argon2Parameters writingParameters() {
    const std::uint32_t ops = testOpsLimit.load();
    if (ops == 0) {
        return kWriterParameters;
    }
    // Memory is read after ops, and the setter stores memory first, so a reader that sees a test's
    // ops also sees its memory.
    return {ops, testMemoryKiB.load()};
}

void setWritingParametersForTesting(std::optional<Argon2Parameters> parameters) {
    // Both become zero on nullopt, which writingParameters reads as no test parameters set.
    testMemoryKiB.store(parameters ? parameters->memoryKiB : 0);
    testOpsLimit.store(parameters ? parameters->opsLimit : 0);
}

} // namespace quillmarsh::modern
