#pragma once

#include "common/Catalogue.h"

#include <cryptopp/secblock.h>
#include <cstdint>

namespace quillmarsh {

class SingleFile;

// Checks a lighter-edition file end to end without writing anything: its body is decrypted (aes, the lite
// key as IV, no padding) in 4 MiB steps read where they lie, the encrypted header's bytes are dropped, the
// payload (cut to the size source.header holds) is run through the CRC-32 and, when the header names a
// compression, through the decompressor, and what comes out is dropped. The CRC-32 must equal the
// header's ("Digest mismatch" otherwise) and the body must hold the whole payload.
//
// result stands for the check: its messages go to its owner ("Decrypted LITE (name) to <result>",
// "Decompressed (name) to <result>", "Digest (crc32) <result>"), progress to its target after each step
// (body bytes x its factor), followed by a stop test (UserBreak). A failure to read or decrypt records
// "Unable to decrypt <result>" (261), one to decompress "Unable to decompress <result>" (259); a CRC that
// does not match records nothing. The error is rethrown. Returns the payload size.
std::uint64_t checkLiteFile(SingleFile& result, const SingleFile& source, ModeId mode,
                            const CryptoPP::SecByteBlock& liteKey);

} // namespace quillmarsh
