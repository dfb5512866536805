// Times, in this process and on one core, the primitives an encryption and a decryption of FILE are made
// of, each over the same bytes a default job handles and each writing its own temporary file, as stages
// that run one after the other would:
//   encryption: SHA3-512 over FILE; zstd level 5, FILE -> compressed; AES-256-CBC, compressed -> encrypted
//   decryption: AES-256-CBC, encrypted -> decrypted; zstd, decrypted -> restored; SHA3-512 over restored
// The libraries are called directly, in 4 MiB steps, so the figures do not move when the engine's own
// stages change. Prints one "name value" line per primitive (seconds) and per size (bytes); fails when
// the restored bytes differ from FILE. Last, SHA3-512 over 64 MiB in memory on one thread, then on two
// threads at once (64 MiB each): how far two threads of our heaviest primitive scale on this machine.
//   bench-primitives FILE WORK_FOLDER
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/sha3.h>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zstd.h>

namespace {

constexpr std::size_t kStep = 4 << 20;
constexpr std::size_t kBlock = CryptoPP::AES::BLOCKSIZE;

using Bytes = std::vector<CryptoPP::byte>;

// An open file descriptor that reads and writes whole buffers and closes itself.
class File {
  public:
    File(const std::filesystem::path& path, int flags) : path_(path), fd_(::open(path.c_str(), flags, 0600)) {
        if (fd_ < 0) {
            fail("open");
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    static File reading(const std::filesystem::path& path) { return {path, O_RDONLY}; }
    static File writing(const std::filesystem::path& path) { return {path, O_WRONLY | O_CREAT | O_TRUNC}; }

    // Fills the buffer as far as the file goes; returns how many bytes were read.
    std::size_t read(CryptoPP::byte* data, std::size_t length) {
        std::size_t done = 0;
        while (done < length) {
            const ssize_t got = ::read(fd_, data + done, length - done);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                fail("read");
            }
            if (got == 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

    void write(const CryptoPP::byte* data, std::size_t length) {
        while (length > 0) {
            const ssize_t put = ::write(fd_, data, length);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put < 0) {
                fail("write");
            }
            data += put;
            length -= static_cast<std::size_t>(put);
        }
    }

    void close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            fail("close");
        }
    }

  private:
    [[noreturn]] void fail(const char* what) const {
        throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path_.string());
    }

    std::filesystem::path path_;
    int fd_;
};

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Bytes sha3Of(const std::filesystem::path& path) {
    File in = File::reading(path);
    CryptoPP::SHA3_512 hash;
    Bytes step(kStep);
    while (const std::size_t got = in.read(step.data(), step.size())) {
        hash.Update(step.data(), got);
    }
    Bytes digest(hash.DigestSize());
    hash.Final(digest.data());
    return digest;
}

void check(std::size_t zstdResult) {
    if (ZSTD_isError(zstdResult)) {
        throw std::runtime_error(std::string("zstd: ") + ZSTD_getErrorName(zstdResult));
    }
}

// zstd level 5 with the source size pledged, as one frame.
void compress(const std::filesystem::path& source, const std::filesystem::path& destination) {
    File in = File::reading(source);
    File out = File::writing(destination);
    std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), ZSTD_freeCCtx);
    check(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, 5));
    check(ZSTD_CCtx_setPledgedSrcSize(context.get(), std::filesystem::file_size(source)));
    Bytes input(kStep);
    Bytes output(ZSTD_compressBound(kStep));
    bool last = false;
    while (!last) {
        const std::size_t got = in.read(input.data(), input.size());
        last = got < input.size();
        ZSTD_inBuffer pending{input.data(), got, 0};
        const ZSTD_EndDirective directive = last ? ZSTD_e_end : ZSTD_e_continue;
        std::size_t left = 0;
        do {
            ZSTD_outBuffer produced{output.data(), output.size(), 0};
            left = ZSTD_compressStream2(context.get(), &produced, &pending, directive);
            check(left);
            out.write(output.data(), produced.pos);
        } while (last ? left != 0 : pending.pos < pending.size);
    }
    out.close();
}

void decompress(const std::filesystem::path& source, const std::filesystem::path& destination) {
    File in = File::reading(source);
    File out = File::writing(destination);
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), ZSTD_freeDCtx);
    Bytes input(kStep);
    Bytes output(kStep);
    std::size_t left = 1;
    while (const std::size_t got = in.read(input.data(), input.size())) {
        ZSTD_inBuffer pending{input.data(), got, 0};
        while (pending.pos < pending.size) {
            ZSTD_outBuffer produced{output.data(), output.size(), 0};
            left = ZSTD_decompressStream(context.get(), &produced, &pending);
            check(left);
            out.write(output.data(), produced.pos);
        }
    }
    if (left != 0) {
        throw std::runtime_error("zstd: the compressed data ends inside a frame");
    }
    out.close();
}

// AES-256-CBC with PKCS #7 padding, the mode and padding of a default job.
void encrypt(const std::filesystem::path& source, const std::filesystem::path& destination,
             const CryptoPP::SecByteBlock& key, const CryptoPP::byte* iv) {
    File in = File::reading(source);
    File out = File::writing(destination);
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cipher(key, key.size(), iv);
    Bytes input(kStep + kBlock);
    Bytes output(kStep + kBlock);
    bool last = false;
    while (!last) {
        std::size_t got = in.read(input.data(), kStep);
        last = got < kStep;
        if (last) {
            const auto pad = static_cast<CryptoPP::byte>(kBlock - got % kBlock);
            std::fill_n(input.begin() + static_cast<std::ptrdiff_t>(got), pad, pad);
            got += pad;
        }
        cipher.ProcessData(output.data(), input.data(), got);
        out.write(output.data(), got);
    }
    out.close();
}

void decrypt(const std::filesystem::path& source, const std::filesystem::path& destination,
             const CryptoPP::SecByteBlock& key, const CryptoPP::byte* iv) {
    File in = File::reading(source);
    File out = File::writing(destination);
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption cipher(key, key.size(), iv);
    std::uint64_t remaining = std::filesystem::file_size(source);
    if (remaining == 0 || remaining % kBlock != 0) {
        throw std::runtime_error("aes: the encrypted size is not a whole number of blocks");
    }
    Bytes input(kStep);
    Bytes output(kStep);
    while (remaining > 0) {
        const std::size_t got = in.read(input.data(), input.size());
        if (got == 0 || got % kBlock != 0) {
            throw std::runtime_error("aes: the encrypted file ended early");
        }
        cipher.ProcessData(output.data(), input.data(), got);
        remaining -= got;
        std::size_t keep = got;
        if (remaining == 0) {
            const std::size_t pad = output[got - 1];
            if (pad == 0 || pad > kBlock) {
                throw std::runtime_error("aes: bad padding");
            }
            keep -= pad;
        }
        out.write(output.data(), keep);
    }
    out.close();
}

// Seconds for `threads` threads hashing 64 MiB each at the same time.
double sha3InMemory(int threads) {
    const Bytes data(64 << 20, 0x5a);
    return seconds([&] {
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&data] {
                CryptoPP::SHA3_512 hash;
                CryptoPP::byte digest[CryptoPP::SHA3_512::DIGESTSIZE];
                hash.CalculateDigest(digest, data.data(), data.size());
            });
        }
        for (auto& worker : workers) {
            worker.join();
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench-primitives FILE WORK_FOLDER\n";
        return 2;
    }
    const std::filesystem::path file = argv[1];
    const std::filesystem::path work = argv[2];
    const auto compressed = work / "primitive.zst";
    const auto encrypted = work / "primitive.enc";
    const auto decrypted = work / "primitive.dec";
    const auto restored = work / "primitive.out";

    CryptoPP::SecByteBlock key(32);
    CryptoPP::byte iv[kBlock];
    CryptoPP::AutoSeededRandomPool random;
    random.GenerateBlock(key, key.size());
    random.GenerateBlock(iv, sizeof iv);

    try {
        Bytes sourceDigest;
        Bytes restoredDigest;
        const double sha3 = seconds([&] { sourceDigest = sha3Of(file); });
        const double zstd = seconds([&] { compress(file, compressed); });
        const double aesEncrypt = seconds([&] { encrypt(compressed, encrypted, key, iv); });
        const double aesDecrypt = seconds([&] { decrypt(encrypted, decrypted, key, iv); });
        const double unzstd = seconds([&] { decompress(decrypted, restored); });
        const double sha3Restored = seconds([&] { restoredDigest = sha3Of(restored); });
        if (restoredDigest != sourceDigest) {
            throw std::runtime_error("the restored bytes differ from the source");
        }
        std::cout << "sha3-512 " << sha3 << "\nzstd-5 " << zstd << "\naes-256-cbc-encrypt " << aesEncrypt
                  << "\naes-256-cbc-decrypt " << aesDecrypt << "\nzstd-decompress " << unzstd
                  << "\nsha3-512-restored " << sha3Restored << "\ncompressed-bytes "
                  << std::filesystem::file_size(compressed) << "\nencrypted-bytes "
                  << std::filesystem::file_size(encrypted) << "\n";
        std::cout << "sha3-512-memory-one-thread " << sha3InMemory(1) << "\nsha3-512-memory-two-threads "
                  << sha3InMemory(2) << "\n";
    } catch (const std::exception& error) {
        std::cerr << "bench-primitives: " << error.what() << "\n";
        return 1;
    }
    for (const auto& path : {compressed, encrypted, decrypted, restored}) {
        std::filesystem::remove(path);
    }
    return 0;
}
