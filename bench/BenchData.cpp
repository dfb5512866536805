// Writes the benchmark's data, the same bytes on every run:
//   bench-data big FILE SIZE_MIB       a mixed file: 1 MiB stretches of pseudo-random bytes and of text,
//                                      alternating
//   bench-data many FOLDER COUNT       COUNT files of about 64 KiB, mixed the same way
//   bench-data mixed FOLDER COUNT      COUNT files of 1 KiB to 400 KiB (median about 20 KiB) in about
//                                      COUNT * 3 / 100 folders; every other file is log-like text, the
//                                      others random bytes
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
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

void writeMany(const std::filesystem::path& target, unsigned long long count) {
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

// A uniform draw in (0, 1) from the generator alone, so the sizes do not depend on how a standard library
// implements its distributions.
double uniformOpen(std::mt19937& generator) {
    return (static_cast<double>(generator()) + 0.5) / 4294967296.0;
}

// File sizes drawn from a log-normal distribution (Box-Muller) with a median of 20 KiB, clamped to
// [1 KiB, 400 KiB]. The spread makes 2,000 files come to about 131 MiB, as a folder of documents,
// pictures and logs might.
std::uint64_t drawSize(std::mt19937& generator) {
    constexpr double kMedian = 20 * 1024;
    constexpr double kSpread = 1.87;
    const double u1 = uniformOpen(generator);
    const double u2 = uniformOpen(generator);
    const double normal = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    const double size = std::round(kMedian * std::exp(kSpread * normal));
    return static_cast<std::uint64_t>(std::clamp(size, 1024.0, 400.0 * 1024));
}

// Log lines whose fields vary, so that the text compresses about as well as real logs do rather than
// as one repeated line would.
std::string logText(std::uint64_t size, std::mt19937& generator) {
    static const std::array<const char*, 4> levels = {"INFO", "DEBUG", "WARN", "ERROR"};
    static const std::array<const char*, 12> verbs = {"copied", "opened", "closed",  "renamed",
                                                      "sent",   "read",   "written", "skipped",
                                                      "merged", "queued", "checked", "indexed"};
    static const std::array<const char*, 10> folders = {"docs",   "photos", "mail", "src",   "music",
                                                        "backup", "notes",  "tax",  "video", "work"};
    std::string text;
    text.reserve(size + 160);
    std::uint64_t second = generator() % 86400;
    while (text.size() < size) {
        second += generator() % 5;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "2026-12-12 %02u:%02u:%02u ",
                      static_cast<unsigned>(second / 3600 % 24), static_cast<unsigned>(second / 60 % 60),
                      static_cast<unsigned>(second % 60));
        text += stamp;
        text += levels[generator() % 8 == 0 ? 1 + generator() % 3 : 0];
        text += " job ";
        text += std::to_string(4000 + generator() % 1000);
        text += ' ';
        text += verbs[generator() % verbs.size()];
        text += ' ';
        text += std::to_string(generator() % 1000000);
        text += " bytes of /home/user/";
        text += folders[generator() % folders.size()];
        text += "/file-";
        text += std::to_string(generator() % 500);
        text += ".txt\n";
    }
    text.resize(size);
    return text;
}

void writeMixedFolder(const std::filesystem::path& target, unsigned long long count) {
    // 2,000 files in 60 folders: ten folders in each of six groups.
    const unsigned long long folders = std::max(1ULL, (count * 3 + 99) / 100);
    std::mt19937 sizes(3);
    for (unsigned long long i = 0; i < count; ++i) {
        const unsigned long long index = i % folders;
        const auto folder =
            target / ("group-" + std::to_string(index / 10)) / ("folder-" + std::to_string(index % 10));
        std::filesystem::create_directories(folder);
        const std::uint64_t size = drawSize(sizes);
        std::mt19937 generator(static_cast<std::uint32_t>(i + 100000));
        const bool text = i % 2 == 0;
        std::ofstream out(folder / ("file-" + std::to_string(i) + (text ? ".log" : ".dat")),
                          std::ios::binary);
        if (text) {
            const std::string content = logText(size, generator);
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
        } else {
            std::vector<char> buffer(size);
            fillStretch(buffer, size, true, generator, 0);
            out.write(buffer.data(), static_cast<std::streamsize>(size));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc == 4 ? argv[1] : "";
    if (what != "big" && what != "many" && what != "mixed") {
        std::cerr << "usage: bench-data big FILE SIZE_MIB | many FOLDER COUNT | mixed FOLDER COUNT\n";
        return 2;
    }
    const std::filesystem::path target = argv[2];
    const auto count = std::stoull(argv[3]);
    if (what == "big") {
        writeMixed(target, count << 20, 1);
    } else if (what == "many") {
        writeMany(target, count);
    } else {
        writeMixedFolder(target, count);
    }
    return 0;
}
