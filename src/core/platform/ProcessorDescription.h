#pragma once

#include "platform/ProcessorFeatures.h"

#include <string>
#include <thread>

namespace quillmarsh {

// The About box's processor line, e.g. "Intel CPU supporting 8 threads, featuring: AVX2, SSE4.1,
// SSE4.2, AES-NI": the vendor (AMD wins if both flags are set; nothing for others), the thread count,
// the best vector extension the processor and the system both support, then SSE4.1, SSE4.2 and AES-NI
// when present.
std::string processorDescription(const ProcessorFeatures& features,
                                 unsigned threads = std::thread::hardware_concurrency());

} // namespace quillmarsh
