#pragma once

#include "job/ProgressSink.h"
#include "job/TemporaryName.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace quillmarsh::testing {

// A fresh folder under the system temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() : path_(std::filesystem::temp_directory_path() / ("qm-test-" + randomUuidText())) {
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Deterministic bytes that compress somewhat: text-like runs mixed with noise.
inline std::string sampleBytes(std::size_t size, std::uint32_t seed = 1) {
    std::string bytes(size, '\0');
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = (i % 64 < 48) ? static_cast<char>('a' + (i / 64) % 26) : static_cast<char>(state >> 24);
    }
    return bytes;
}

// A progress sink that records every report and can ask to stop after a number of reports.
class RecordingSink : public ProgressSink {
public:
    void report(double units, const std::filesystem::path& displayPath) override {
        reports.emplace_back(units, displayPath);
        if (onReport) {
            onReport();
        }
        if (stopAfterReports > 0 && reports.size() >= stopAfterReports) {
            stop = true;
        }
    }
    void yield() override { ++yields; }
    bool stopRequested() const override { return stop; }

    double totalUnits() const {
        double sum = 0;
        for (const auto& report : reports) {
            sum += report.first;
        }
        return sum;
    }

    std::vector<std::pair<double, std::filesystem::path>> reports;
    std::function<void()> onReport;
    std::size_t stopAfterReports = 0;
    int yields = 0;
    bool stop = false;
};

} // namespace quillmarsh::testing
