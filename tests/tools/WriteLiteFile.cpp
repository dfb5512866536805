// Writes one file in the lighter edition's format, for the golden files of tests/data/golden. The
// product only reads this format, so the tests carry their own writer (unit/support/LiteFileEncoder).
//
// Usage: quillmarsh_write_lite_file OUTPUT PAYLOAD STORED-NAME MODE KEY-BITS COMPRESSION-FLAG TIME
// The password is read from the environment variable QM_GOLDEN_PASSWORD (8-bit characters).
#include "common/Catalogue.h"
#include "unit/support/CryptoTestSupport.h"
#include "unit/support/LiteFileEncoder.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

using namespace quillmarsh;
using namespace quillmarsh::test;

namespace {

// The lighter edition's key: the password's bytes repeated and cut to the key length.
CryptoPP::SecByteBlock liteKeyOf(const std::string& password, std::size_t length) {
    CryptoPP::SecByteBlock key(length);
    for (std::size_t i = 0; i < length; ++i) {
        key[i] = static_cast<CryptoPP::byte>(password[i % password.size()]);
    }
    return key;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::cerr << "usage: " << argv[0]
                  << " OUTPUT PAYLOAD STORED-NAME MODE KEY-BITS COMPRESSION-FLAG TIME\n";
        return 2;
    }
    const char* password = std::getenv("QM_GOLDEN_PASSWORD");
    if (password == nullptr || *password == '\0') {
        std::cerr << "QM_GOLDEN_PASSWORD is not set\n";
        return 2;
    }
    try {
        CipherCatalogue catalogue;
        const ModeId mode = catalogue.modes.lookup(argv[4]);
        const int keyBytes = catalogue.keyLengths.lookup(argv[5]);
        if (mode == kModeNone || keyBytes == 0) {
            std::cerr << "unknown mode or key length\n";
            return 2;
        }
        LiteFileContent content;
        content.payload = readBytes(argv[2]);
        content.name = argv[3];
        content.compressionFlag = static_cast<std::uint16_t>(std::stoi(argv[6]));
        content.lastWriteTime = static_cast<std::uint32_t>(std::stoul(argv[7]));
        writeLiteFile(argv[1], content, mode, liteKeyOf(password, static_cast<std::size_t>(keyBytes)));
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
