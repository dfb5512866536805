#include "platform/ProcessorDescription.h"

namespace quillmarsh {

namespace {

const char* bestVectorExtension(const ProcessorFeatures& f) {
    if (f.avx512f && f.osAvx512) {
        return "AVX512";
    }
    if (f.avx2 && f.osAvx) {
        return "AVX2";
    }
    if (f.avx && f.osAvx) {
        return "AVX";
    }
    if (f.sse3) {
        return "SSE3";
    }
    if (f.sse2) {
        return "SSE2";
    }
    if (f.sse) {
        return "SSE";
    }
    return "";
}

} // namespace

std::string processorDescription(const ProcessorFeatures& features, unsigned threads) {
    std::string text = features.vendorAmd ? "AMD" : (features.vendorIntel ? "Intel" : "");
    text += " CPU supporting ";
    text += std::to_string(threads);
    text += " threads, featuring: ";
    text += bestVectorExtension(features);
    if (features.sse41) {
        text += ", SSE4.1";
    }
    if (features.sse42) {
        text += ", SSE4.2";
    }
    if (features.aes) {
        text += ", AES-NI";
    }
    return text;
}

} // namespace quillmarsh
