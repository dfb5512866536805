// Linked into quillmarsh-cli-fast-kdf only: new files of the modern format get Argon2id's cheapest cost
// (1 pass over 8 MiB), so that end-to-end tests whose subject is not the derivation's cost stay fast. The
// parameters are set before main, so every job of the program uses them.
#include "crypto/modern/ModernKeys.h"

namespace {

[[maybe_unused]] const bool kLowered = [] {
    quillmarsh::modern::setWritingParametersForTesting(quillmarsh::modern::Argon2Parameters{1, 8 * 1024});
    return true;
}();

} // namespace
