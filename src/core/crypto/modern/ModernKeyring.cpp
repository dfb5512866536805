#include "crypto/modern/ModernKeyring.h"

#include <sodium.h>
#include <system_error>

namespace quillmarsh::modern {

ModernKeyring::ModernKeyring(std::string_view passwordUtf8)
    : password(passwordUtf8.begin(), passwordUtf8.end()), writingParameters(modern::writingParameters()) {
    randomBytes(writingSalt);
}

ModernKeyring::~ModernKeyring() {
    if (writingDerivation.joinable()) {
        writingDerivation.join();
    }
    sodium_memzero(password.data(), password.size());
}

std::shared_ptr<const SecretKey> ModernKeyring::masterKey(const std::array<std::uint8_t, kSaltSize>& salt,
                                                          Argon2Parameters parameters) {
    const CacheKey key{salt, parameters.opsLimit, parameters.memoryKiB};
    // The lock is held through a derivation: a second thread asking for the same key waits for it rather
    // than deriving it again, and two derivations never hold their memory at once.
    std::lock_guard lock(mutex);
    auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    auto derived = std::make_shared<const SecretKey>(deriveMasterKey(password, salt, parameters));
    ++derivationCount;
    cache.emplace(key, derived);
    return derived;
}

std::shared_ptr<const SecretKey> ModernKeyring::writingKey() {
    return masterKey(writingSalt, writingParameters);
}

void ModernKeyring::startWritingKey() {
    if (writingDerivation.joinable()) {
        return;
    }
    try {
        writingDerivation = std::thread([this] {
            try {
                writingKey();
            } catch (const std::exception&) {
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the first file that needs the key derives it.
    }
}

} // namespace quillmarsh::modern
