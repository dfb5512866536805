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
    case 1:
        return std::make_unique<CRC32>();
    case 2:
        return std::make_unique<SHA1>();
    case 3:
        return std::make_unique<SHA256>();
    case 4:
        return std::make_unique<SHA512>();
    case 5:
        return std::make_unique<SHA3_256>();
    case 6:
        return std::make_unique<SHA3_512>();
    case 7:
        return std::make_unique<SHAKE128>(32);
    case 8:
        return std::make_unique<SHAKE256>(64);
    case 9:
        return std::make_unique<Whirlpool>();
    case 10:
        return std::make_unique<Tiger>();
    case 11:
        return std::make_unique<RIPEMD128>();
    case 12:
        return std::make_unique<RIPEMD256>();
    case 13:
        return std::make_unique<RIPEMD320>();
    case 14:
        return std::make_unique<BLAKE2b>(false, 64);
    case 15:
        return std::make_unique<BLAKE2s>(false, 32);
    default:
        return nullptr;
    }
}

} // namespace quillmarsh
