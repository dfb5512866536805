#pragma once

#include <cryptopp/secblock.h>
#include <cstddef>
#include <string_view>

namespace quillmarsh {

// The two keys of a job: FileKey opens current-format files, LiteKey lighter-edition files.
using FileKey = CryptoPP::SecByteBlock;
using LiteKey = CryptoPP::SecByteBlock;

inline constexpr unsigned kKeyDerivationIterations = 50000;

// The key of keyLength bytes for a password. Each UTF-16 unit of the password contributes its low byte;
// the salt is those bytes repeated to keyLength. With lite set the key is that salt itself (the
// lighter edition's key); otherwise it is PBKDF2-HMAC-SHA3-512 of the password bytes over the salt,
// 50000 iterations. Throws std::invalid_argument for an empty password or a zero length.
CryptoPP::SecByteBlock KeyDerivation(std::wstring_view password, std::size_t keyLength, bool lite);

// KeyDerivation with another iteration count. Only tests lower it, to keep round trips fast.
CryptoPP::SecByteBlock deriveKeyWithIterations(std::wstring_view password, std::size_t keyLength, bool lite,
                                               unsigned iterations);

} // namespace quillmarsh
