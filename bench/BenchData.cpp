// Writes the benchmark's data, the same bytes on every run:
//   bench-data big FILE SIZE_MIB   a mixed file: 1 MiB stretches of pseudo-random bytes and of text,
//   alternating bench-data many FOLDER COUNT   COUNT files of about 64 KiB, mixed the same way
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kStretch = 1 << 20;

void fillStretch(std::vector<char>& buffer, std::size_t length, bool random, std::mt19937& generator,
                 std::uint64_t offset) {
    static const std::string text =
        "It was the best of times, it was the worst of times; 2026-12-12 23:59:59 INFO job 4711 done.\n";
    for (std::size_t i = 0; i < length; ++i) {
        buffer[i] = random ? static_cast<char>(generator() >> 24) : text[(offset + i) % text.size()];
    }
}

void writeMixed(const std::filesystem::path& path, std::uint64_t size, std::uint32_t seed) {
    std::ofstream out(path, std::ios::binary);
    std::mt19937 generator(seed);
    std::vector<char> buffer(kStretch);
    std::uint64_t written = 0;
    bool random = true;
    while (written < size) {
        auto length = static_cast<std::size_t>(std::min<std::uint64_t>(kStretch, size - written));
        fillStretch(buffer, length, random, generator, written);
        out.write(buffer.data(), static_cast<std::streamsize>(length));
        written += length;
        random = !random;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: bench-data big FILE SIZE_MIB | many FOLDER COUNT\n";
        return 2;
    }
    const std::string what = argv[1];
    const std::filesystem::path target = argv[2];
    const auto count = std::stoull(argv[3]);
    if (what == "big") {
        writeMixed(target, count << 20, 1);
    } else {
        std::filesystem::create_directories(target);
        std::mt19937 sizes(2);
        for (unsigned long long i = 0; i < count; ++i) {
            std::uint64_t size = 48 * 1024 + sizes() % (32 * 1024);
            // Small files: alternate whole files of random and of text content.
            std::ofstream out(target / ("file-" + std::to_string(i) + ".dat"), std::ios::binary);
            std::mt19937 generator(static_cast<std::uint32_t>(i + 10));
            std::vector<char> buffer(size);
            fillStretch(buffer, size, i % 2 == 0, generator, i);
            out.write(buffer.data(), static_cast<std::streamsize>(size));
        }
    }
    return 0;
}
