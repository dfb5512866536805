#include "crypto/KeyDerivation.h"

#include "platform/TextConversion.h"

#include <algorithm>
#include <cryptopp/misc.h>
#include <cryptopp/sha3.h>
#include <stdexcept>

namespace quillmarsh {

namespace {

using Sha3 = CryptoPP::SHA3_512;

// HMAC-SHA3-512 with the key's inner and outer pads absorbed once: every use starts from a copy of those
// two hash states, so a PBKDF2 iteration costs two permutations of the sponge instead of four.
class PrekeyedHmac {
  public:
    PrekeyedHmac(const CryptoPP::byte* key, std::size_t keyLength) {
        CryptoPP::SecByteBlock block;
        block.CleanNew(Sha3::BLOCKSIZE); // the key, zero-padded to the block
        if (keyLength > block.size()) {
            Sha3().CalculateDigest(block.data(), key, keyLength);
        } else {
            std::copy_n(key, keyLength, block.data());
        }
        CryptoPP::SecByteBlock pad(block.size());
        for (std::size_t i = 0; i < block.size(); ++i) {
            pad[i] = block[i] ^ 0x36;
        }
        inner.Update(pad.data(), pad.size());
        for (std::size_t i = 0; i < block.size(); ++i) {
            pad[i] = block[i] ^ 0x5c;
        }
        outer.Update(pad.data(), pad.size());
    }

    // mac = HMAC(key, first || second); mac holds Sha3::DIGESTSIZE bytes.
    void calculate(const CryptoPP::byte* first, std::size_t firstLength, const CryptoPP::byte* second,
                   std::size_t secondLength, CryptoPP::byte* mac) const {
        Sha3 innerHash(inner);
        innerHash.Update(first, firstLength);
        if (secondLength != 0) {
            innerHash.Update(second, secondLength);
        }
        CryptoPP::byte innerDigest[Sha3::DIGESTSIZE];
        innerHash.Final(innerDigest);
        Sha3 outerHash(outer);
        outerHash.Update(innerDigest, sizeof innerDigest);
        outerHash.Final(mac);
        CryptoPP::SecureWipeArray(innerDigest, sizeof innerDigest);
    }

  private:
    Sha3 inner;
    Sha3 outer;
};

// PBKDF2 (RFC 8018) with HMAC-SHA3-512: the same bytes as Crypto++'s PKCS5_PBKDF2_HMAC<SHA3_512>.
void pbkdf2HmacSha3(const CryptoPP::SecByteBlock& secret, const CryptoPP::SecByteBlock& salt,
                    unsigned iterations, CryptoPP::SecByteBlock& key) {
    const PrekeyedHmac hmac(secret.data(), secret.size());
    CryptoPP::SecByteBlock u(Sha3::DIGESTSIZE);
    CryptoPP::SecByteBlock sum(Sha3::DIGESTSIZE);
    for (std::size_t done = 0, blockIndex = 1; done < key.size(); ++blockIndex) {
        const CryptoPP::byte index[4] = {
            static_cast<CryptoPP::byte>(blockIndex >> 24), static_cast<CryptoPP::byte>(blockIndex >> 16),
            static_cast<CryptoPP::byte>(blockIndex >> 8), static_cast<CryptoPP::byte>(blockIndex)};
        hmac.calculate(salt.data(), salt.size(), index, sizeof index, u.data());
        std::copy(u.begin(), u.end(), sum.begin());
        for (unsigned i = 1; i < iterations; ++i) {
            hmac.calculate(u.data(), u.size(), nullptr, 0, u.data());
            CryptoPP::xorbuf(sum.data(), u.data(), sum.size());
        }
        const std::size_t take = std::min(sum.size(), key.size() - done);
        std::copy_n(sum.data(), take, key.data() + done);
        done += take;
    }
}

} // namespace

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
    pbkdf2HmacSha3(secret, salt, std::max(iterations, 1u), key);
    return key;
}

} // namespace quillmarsh
