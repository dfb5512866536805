#include "crypto/CipherContext.h"

#include <cryptopp/mars.h>
#include <cryptopp/modes.h>
#include <cryptopp/rc6.h>
#include <cryptopp/rijndael.h>
#include <cryptopp/serpent.h>
#include <cryptopp/twofish.h>
#include <cstring>
#include <stdexcept>

namespace quillmarsh {

namespace {

template <class Cipher>
std::unique_ptr<CryptoPP::BlockCipher> makeCipher(bool forward, const CryptoPP::SecByteBlock& key) {
    if (forward) {
        return std::make_unique<typename Cipher::Encryption>(key.data(), key.size());
    }
    return std::make_unique<typename Cipher::Decryption>(key.data(), key.size());
}

std::unique_ptr<CryptoPP::BlockCipher> makeBlockCipher(CipherId id, bool forward,
                                                       const CryptoPP::SecByteBlock& key) {
    switch (id) {
    case kCipherAes:
    case kCipherRijndael:
        return makeCipher<CryptoPP::Rijndael>(forward, key);
    case kCipherSerpent:
        return makeCipher<CryptoPP::Serpent>(forward, key);
    case kCipherTwofish:
        return makeCipher<CryptoPP::Twofish>(forward, key);
    case kCipherRc6:
        return makeCipher<CryptoPP::RC6>(forward, key);
    case kCipherMars:
        return makeCipher<CryptoPP::MARS>(forward, key);
    default:
        return nullptr;
    }
}

// When decrypting, cfb, ofb and ctr run the cipher forwards; cbc and ecb run it backwards.
bool modeUsesForwardCipher(ModeId mode, Direction direction) {
    return direction == Direction::Encrypt || mode == kModeCfb || mode == kModeOfb || mode == kModeCtr;
}

template <class Mode>
std::unique_ptr<CryptoPP::StreamTransformation> makeMode(Direction direction, CryptoPP::BlockCipher& cipher,
                                                         const CryptoPP::byte* iv) {
    if (direction == Direction::Encrypt) {
        return std::make_unique<typename Mode::Encryption>(cipher, iv, 0);
    }
    return std::make_unique<typename Mode::Decryption>(cipher, iv, 0);
}

std::unique_ptr<CryptoPP::StreamTransformation>
makeModeObject(ModeId mode, Direction direction, CryptoPP::BlockCipher& cipher, const CryptoPP::byte* iv) {
    switch (mode) {
    case kModeCbc:
        return makeMode<CryptoPP::CBC_Mode_ExternalCipher>(direction, cipher, iv);
    case kModeCfb:
        return makeMode<CryptoPP::CFB_Mode_ExternalCipher>(direction, cipher, iv);
    case kModeEcb:
        if (direction == Direction::Encrypt) {
            return std::make_unique<CryptoPP::ECB_Mode_ExternalCipher::Encryption>(cipher);
        }
        return std::make_unique<CryptoPP::ECB_Mode_ExternalCipher::Decryption>(cipher);
    case kModeOfb:
        return makeMode<CryptoPP::OFB_Mode_ExternalCipher>(direction, cipher, iv);
    case kModeCtr:
        return makeMode<CryptoPP::CTR_Mode_ExternalCipher>(direction, cipher, iv);
    default:
        return nullptr;
    }
}

} // namespace

std::unique_ptr<CipherContext> CipherContext::create(Direction direction, CipherId cipher, ModeId mode,
                                                     const CryptoPP::SecByteBlock& key,
                                                     const CryptoPP::byte* ivSource) {
    std::unique_ptr<CipherContext> context(new CipherContext());
    std::memcpy(context->iv_.data(), ivSource, kIvSize);
    context->cipher_ = makeBlockCipher(cipher, modeUsesForwardCipher(mode, direction), key);
    if (!context->cipher_) {
        return nullptr;
    }
    context->mode_ = makeModeObject(mode, direction, *context->cipher_, context->iv_.data());
    if (!context->mode_) {
        return nullptr;
    }
    return context;
}

CipherContext::~CipherContext() {
    mode_.reset();
    cipher_.reset();
}

std::unique_ptr<CipherContext> makeBodyContext(Direction direction, CipherId cipher, ModeId mode,
                                               const CryptoPP::SecByteBlock& key,
                                               std::span<const std::uint8_t> ivSource) {
    if (ivSource.size() < CipherContext::kIvSize) {
        throw std::invalid_argument("The IV source is shorter than 16 bytes");
    }
    auto context = CipherContext::create(direction, cipher, mode, key, ivSource.data());
    if (!context) {
        throw std::invalid_argument("Unknown cipher or mode");
    }
    return context;
}

} // namespace quillmarsh
