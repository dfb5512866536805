#pragma once

#include <cstdint>

namespace quillmarsh {

// The processor's vendor and instruction-set flags, in the order the About box and start-up expect.
// Every flag is false until probeProcessorFeatures fills the record.
struct ProcessorFeatures {
    bool vendorAmd = false;
    bool vendorIntel = false;
    bool osX64 = false;
    bool osAvx = false;
    bool osAvx512 = false;
    bool mmx = false;
    bool x64 = false;
    bool abm = false;
    bool rdrand = false;
    bool rdseed = false;
    bool bmi1 = false;
    bool bmi2 = false;
    bool adx = false;
    bool mpx = false;
    bool prefetchw = false; // never detected, always false
    bool prefetchwt1 = false;
    bool rdpid = false;
    bool sse = false;
    bool sse2 = false;
    bool sse3 = false;
    bool ssse3 = false;
    bool sse41 = false;
    bool sse42 = false;
    bool sse4a = false;
    bool aes = false;
    bool sha = false;
    bool avx = false;
    bool xop = false;
    bool fma3 = false;
    bool fma4 = false;
    bool avx2 = false;
    bool avx512f = false;
    bool avx512cd = false;
    bool avx512pf = false;
    bool avx512er = false;
    bool avx512vl = false;
    bool avx512bw = false;
    bool avx512dq = false;
    bool avx512ifma = false;
    bool avx512vbmi = false;
    bool avx512vpopcntdq = false;
    bool avx5124vnniw = false;
    bool avx5124fmaps = false;
    bool avx512vnni = false;
    bool avx512bf16 = false;
    bool avx512vbmi2 = false;
    bool gfni = false;
    bool vaes = false;
    bool vpclmulqdq = false;
    bool avx512bitalg = false;
};

// The processor identification registers the flags come from. Registers of leaves beyond the
// processor's highest leaf are zero; xcr0 is zero unless the operating system enabled XSAVE.
struct ProcessorRegisters {
    std::uint32_t maxBasicLeaf = 0;
    std::uint32_t vendorEbx = 0, vendorEdx = 0, vendorEcx = 0; // leaf 0
    std::uint32_t leaf1Ecx = 0, leaf1Edx = 0;
    std::uint32_t leaf7Ebx = 0, leaf7Ecx = 0, leaf7Edx = 0; // sub-leaf 0
    std::uint32_t leaf7Sub1Eax = 0;
    std::uint32_t maxExtendedLeaf = 0;
    std::uint32_t extLeaf1Ecx = 0, extLeaf1Edx = 0; // leaf 0x80000001
    std::uint64_t xcr0 = 0;
};

// Maps register values to the flags (a pure function, so any processor can be described in a test).
ProcessorFeatures decodeProcessorFeatures(const ProcessorRegisters& registers);

// Reads the registers of the processor running this code; all zero on processors other than x86-64.
ProcessorRegisters readProcessorRegisters();

// Fills the record for this processor. On processors other than x86-64 every flag stays false.
void probeProcessorFeatures(ProcessorFeatures& features);

} // namespace quillmarsh
