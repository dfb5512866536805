#include "app/AvxRefusal.h"

#include "ProductInfo.h"

namespace quillmarsh {

bool processorSupportsBuild(const ProcessorFeatures& features) {
#if defined(__x86_64__) || defined(_M_X64)
    return features.avx && features.osAvx;
#else
    (void)features;
    return true;
#endif
}

std::string avxRefusalMessage() {
    return std::string("This build of Quillmarsh needs AVX Advanced Instruction Set to run.\n"
                       "Your CPU does not support it. Try to download a different build\n"
                       "from '") +
           kWebSite + "'.\n\nUnable to continue.";
}

} // namespace quillmarsh
