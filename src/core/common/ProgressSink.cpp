#include "common/ProgressSink.h"

#include "common/UserBreak.h"

namespace quillmarsh {

void postProgress(ProgressSink* sink, double units, const std::filesystem::path& displayPath) {
    if (sink == nullptr) {
        return;
    }
    sink->report(units, displayPath);
    sink->yield();
}

void throwIfStopRequested(const ProgressSink* sink) {
    if (sink != nullptr && sink->stopRequested()) {
        throw UserBreak();
    }
}

void progressStep(ProgressSink* sink, double factor, std::uint64_t bytes,
                  const std::filesystem::path& displayPath) {
    postProgress(sink, static_cast<double>(bytes) * factor, displayPath);
    throwIfStopRequested(sink);
}

} // namespace quillmarsh
