#pragma once

#include "common/Catalogue.h"

#include <cryptopp/cryptlib.h>
#include <memory>

namespace quillmarsh {

// A hash object for a digest number, with exactly the output size of the catalogue; null when the
// number is outside the catalogue.
std::unique_ptr<CryptoPP::HashTransformation> makeHash(DigestId id);

} // namespace quillmarsh
