#pragma once

#include <cryptopp/secblock.h>
#include <memory>

namespace quillmarsh {

namespace modern {
class ModernKeyring;
}

// The keys of one job: FileKey always (but in digest mode), LiteKey only in compatibility mode, and the
// modern format's keyring (but in digest mode), which derives its master keys as files need them.
// Secure blocks wipe themselves when released.
struct JobKeys {
    CryptoPP::SecByteBlock fileKey;
    CryptoPP::SecByteBlock liteKey;
    std::shared_ptr<modern::ModernKeyring> modern;
};

} // namespace quillmarsh
