// Times, in this process, the primitives an encryption and a decryption of FILE are made of, each over
// the same bytes the job handles: SHA3-512 over the file, zstd at level 5 over the file, AES-256-CBC over
// the compressed bytes, and back. Prints one "name seconds" line per primitive.
//   bench-primitives FILE WORK_FOLDER
#include "crypto/CompressionStage.h"
#include "crypto/DigestStage.h"

#include <chrono>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rijndael.h>
#include <filesystem>
#include <functional>
#include <iostream>

namespace {

double seconds(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench-primitives FILE WORK_FOLDER\n";
        return 2;
    }
    using namespace quillmarsh;
    const std::filesystem::path file = argv[1];
    const std::filesystem::path work = argv[2];
    const auto compressed = work / "primitive.zst";
    const auto encrypted = work / "primitive.enc";
    const auto decrypted = work / "primitive.dec";
    const auto restored = work / "primitive.out";

    CryptoPP::SecByteBlock key(32);
    CryptoPP::byte iv[16];
    CryptoPP::AutoSeededRandomPool random;
    random.GenerateBlock(key, key.size());
    random.GenerateBlock(iv, sizeof iv);

    double sha3 = seconds([&] { DigestStage(kDigestSha3_512).digestOfFile(file, file); });
    double zstd = seconds([&] { Compression(kCompressionZstd, 5, file, nullptr, 0).run(file, compressed); });
    double aesEncrypt = seconds([&] {
        CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cipher(key, key.size(), iv);
        CryptoPP::FileSource(
            compressed.c_str(), true,
            new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::FileSink(encrypted.c_str())));
    });
    double aesDecrypt = seconds([&] {
        CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption cipher(key, key.size(), iv);
        CryptoPP::FileSource(
            encrypted.c_str(), true,
            new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::FileSink(decrypted.c_str())));
    });
    double unzstd =
        seconds([&] { Decompression(kCompressionZstd, file, nullptr, 0).run(decrypted, restored); });
    double sha3Restored = seconds([&] { DigestStage(kDigestSha3_512).digestOfFile(restored, restored); });

    std::cout << "sha3-512 " << sha3 << "\nzstd-5 " << zstd << "\naes-256-cbc-encrypt " << aesEncrypt
              << "\naes-256-cbc-decrypt " << aesDecrypt << "\nzstd-decompress " << unzstd
              << "\nsha3-512-restored " << sha3Restored << "\ncompressed-bytes "
              << std::filesystem::file_size(compressed) << "\n";
    for (const auto& p : {compressed, encrypted, decrypted, restored}) {
        std::filesystem::remove(p);
    }
    return 0;
}
