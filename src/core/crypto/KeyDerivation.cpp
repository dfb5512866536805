#include "crypto/KeyDerivation.h"

#include "platform/TextConversion.h"

#include <cryptopp/pwdbased.h>
#include <cryptopp/sha3.h>
#include <stdexcept>

namespace quillmarsh {

CryptoPP::SecByteBlock KeyDerivation(std::wstring_view password, std::size_t keyLength, bool lite) {
    return deriveKeyWithIterations(password, keyLength, lite, kKeyDerivationIterations);
}

CryptoPP::SecByteBlock deriveKeyWithIterations(std::wstring_view password, std::size_t keyLength, bool lite,
                                               unsigned iterations) {
    if (password.empty() || keyLength == 0) {
        throw std::invalid_argument("Key derivation needs a password and a key length");
    }
    std::u16string units = toUtf16(password);
    CryptoPP::SecByteBlock secret(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        secret[i] = static_cast<CryptoPP::byte>(units[i] & 0xFF);
    }
    // The copy of the password in UTF-16 is not a secure block; wipe it by hand.
    CryptoPP::SecureWipeBuffer(units.data(), units.size());

    CryptoPP::SecByteBlock salt(keyLength);
    for (std::size_t i = 0; i < keyLength; ++i) {
        salt[i] = secret[i % secret.size()];
    }
    if (lite) {
        return salt;
    }

    CryptoPP::SecByteBlock key(keyLength);
    CryptoPP::PKCS5_PBKDF2_HMAC<CryptoPP::SHA3_512> pbkdf2;
    pbkdf2.DeriveKey(key.data(), key.size(), 0, secret.data(), secret.size(), salt.data(), salt.size(),
                     iterations, 0.0);
    return key;
}

} // namespace quillmarsh
