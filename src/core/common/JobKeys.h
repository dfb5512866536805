#pragma once

#include <cryptopp/secblock.h>

namespace quillmarsh {

// The keys of one job: FileKey always (but in digest mode), LiteKey only in compatibility mode.
// Secure blocks wipe themselves when released.
struct JobKeys {
    CryptoPP::SecByteBlock fileKey;
    CryptoPP::SecByteBlock liteKey;
};

} // namespace quillmarsh
