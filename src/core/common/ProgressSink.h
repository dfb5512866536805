#pragma once

#include <cstdint>
#include <filesystem>

namespace quillmarsh {

// A job's progress runs from 0 to this many units; the job scales each file's bytes to it.
inline constexpr double kProgressScale = 1'000'000.0;

// Where a running job sends its progress and asks whether to stop. The GUI's main window implements it
// with its thread event and safe yield; the command-line tool with a terminal bar and Ctrl-C.
// Every method may be called from any worker thread.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;

    // units: progress on the job's 1,000,000-unit scale (bytes × progress factor); negative marks the end.
    virtual void report(double units, const std::filesystem::path& displayPath) = 0;
    // Lets the front end handle pending events; only does something on its own thread.
    virtual void yield() = 0;
    virtual bool stopRequested() const = 0;
};

// Reports a step and lets the front end breathe. A null sink does nothing.
void postProgress(ProgressSink* sink, double units, const std::filesystem::path& displayPath);

// Throws UserBreak when the sink's user asked to stop.
void throwIfStopRequested(const ProgressSink* sink);

// The usual end of a streaming step: report the bytes just done, yield, then test the stop flag.
void progressStep(ProgressSink* sink, double factor, std::uint64_t bytes,
                  const std::filesystem::path& displayPath);

} // namespace quillmarsh
