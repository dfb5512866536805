#pragma once

#include "TestFolder.h"
#include "common/ProgressSink.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quillmarsh::test {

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
    std::atomic<bool> stop{false}; // read by the stages' worker threads
};

} // namespace quillmarsh::test
