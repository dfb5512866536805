#pragma once

#include "platform/ProcessorFeatures.h"

#include <string>

namespace quillmarsh {

// Whether the probed processor and operating system can run this build. On x86-64 the build needs AVX
// with the operating system saving its registers; elsewhere there is nothing to check.
bool processorSupportsBuild(const ProcessorFeatures& features);

// The text of the box that refuses to start on a processor without usable AVX.
std::string avxRefusalMessage();

} // namespace quillmarsh
