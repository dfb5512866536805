#include "crypto/HashFactory.h"

#include <cryptopp/blake2.h>
#include <cryptopp/crc.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>
#include <cryptopp/sha3.h>
#include <cryptopp/shake.h>
#include <cryptopp/tiger.h>
#include <cryptopp/whrlpool.h>

namespace quillmarsh {

std::unique_ptr<CryptoPP::HashTransformation> makeHash(DigestId id) {
    using namespace CryptoPP;
    switch (id) {
    case DigestId{1}:
        return std::make_unique<CRC32>();
    case DigestId{2}:
        return std::make_unique<SHA1>();
    case DigestId{3}:
        return std::make_unique<SHA256>();
    case DigestId{4}:
        return std::make_unique<SHA512>();
    case DigestId{5}:
        return std::make_unique<SHA3_256>();
    case DigestId{6}:
        return std::make_unique<SHA3_512>();
    case DigestId{7}:
        return std::make_unique<SHAKE128>(32);
    case DigestId{8}:
        return std::make_unique<SHAKE256>(64);
    case DigestId{9}:
        return std::make_unique<Whirlpool>();
    case DigestId{10}:
        return std::make_unique<Tiger>();
    case DigestId{11}:
        return std::make_unique<RIPEMD128>();
    case DigestId{12}:
        return std::make_unique<RIPEMD256>();
    case DigestId{13}:
        return std::make_unique<RIPEMD320>();
    case DigestId{14}:
        return std::make_unique<BLAKE2b>(false, 64);
    case DigestId{15}:
        return std::make_unique<BLAKE2s>(false, 32);
    default:
        return nullptr;
    }
}

} // namespace quillmarsh
