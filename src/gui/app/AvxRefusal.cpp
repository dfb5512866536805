#include "app/AvxRefusal.h"

#include "ProductInfo.h"

namespace quillmarsh {

bool processorSupportsBuild() { return true; }

std::string avxRefusalMessage() {
    return std::string("This build of Quillmarsh needs AVX Advanced Instruction Set to run.\n"
                       "Your CPU does not support it. Try to download a different build\n"
                       "from '") +
           kWebSite + "'.\n\nUnable to continue.";
}

} // namespace quillmarsh
