#include "platform/ProcessorFeatures.h"

#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <cpuid.h>
#define QUILLMARSH_X86 1
#endif

namespace quillmarsh {

namespace {

constexpr std::uint32_t kExtendedLeaf1 = 0x80000001;

constexpr bool bit(std::uint32_t value, int index) {
    return ((value >> index) & 1U) != 0;
}

} // namespace

ProcessorFeatures decodeProcessorFeatures(const ProcessorRegisters& r) {
    ProcessorFeatures f;
    f.osX64 = true;

    char vendor[12];
    std::memcpy(vendor, &r.vendorEbx, 4);
    std::memcpy(vendor + 4, &r.vendorEdx, 4);
    std::memcpy(vendor + 8, &r.vendorEcx, 4);
    std::string_view vendorText(vendor, sizeof vendor);
    f.vendorIntel = vendorText == "GenuineIntel";
    f.vendorAmd = vendorText == "AuthenticAMD";

    if (r.maxBasicLeaf >= 1) {
        const std::uint32_t ecx = r.leaf1Ecx;
        const std::uint32_t edx = r.leaf1Edx;
        // AVX is usable only when the OS saves the XMM and YMM state (XCR0 bits 1 and 2); AVX-512
        // also needs the opmask and both halves of ZMM (bits 5, 6, 7).
        const bool osxsave = bit(ecx, 27);
        f.osAvx = osxsave && bit(ecx, 28) && (r.xcr0 & 0x6) == 0x6;
        f.osAvx512 = f.osAvx && (r.xcr0 & 0xE6) == 0xE6;

        f.sse3 = bit(ecx, 0);
        f.ssse3 = bit(ecx, 9);
        f.fma3 = bit(ecx, 12);
        f.sse41 = bit(ecx, 19);
        f.sse42 = bit(ecx, 20);
        f.aes = bit(ecx, 25);
        f.avx = bit(ecx, 28);
        f.rdrand = bit(ecx, 30);
        f.mmx = bit(edx, 23);
        f.sse = bit(edx, 25);
        f.sse2 = bit(edx, 26);
    }
    if (r.maxBasicLeaf >= 7) {
        const std::uint32_t ebx = r.leaf7Ebx;
        const std::uint32_t ecx = r.leaf7Ecx;
        const std::uint32_t edx = r.leaf7Edx;
        f.bmi1 = bit(ebx, 3);
        f.avx2 = bit(ebx, 5);
        f.bmi2 = bit(ebx, 8);
        f.mpx = bit(ebx, 14);
        f.avx512f = bit(ebx, 16);
        f.avx512dq = bit(ebx, 17);
        f.rdseed = bit(ebx, 18);
        f.adx = bit(ebx, 19);
        f.avx512ifma = bit(ebx, 21);
        f.avx512pf = bit(ebx, 26);
        f.avx512er = bit(ebx, 27);
        f.avx512cd = bit(ebx, 28);
        f.sha = bit(ebx, 29);
        f.avx512bw = bit(ebx, 30);
        f.avx512vl = bit(ebx, 31);
        f.prefetchwt1 = bit(ecx, 0);
        f.avx512vbmi = bit(ecx, 1);
        f.avx512vbmi2 = bit(ecx, 6);
        f.gfni = bit(ecx, 8);
        f.vaes = bit(ecx, 9);
        f.vpclmulqdq = bit(ecx, 10);
        f.avx512vnni = bit(ecx, 11);
        f.avx512bitalg = bit(ecx, 12);
        f.avx512vpopcntdq = bit(ecx, 14);
        f.rdpid = bit(ecx, 22);
        f.avx5124vnniw = bit(edx, 2);
        f.avx5124fmaps = bit(edx, 3);
        f.avx512bf16 = bit(r.leaf7Sub1Eax, 5);
    }
    if (r.maxExtendedLeaf >= kExtendedLeaf1) {
        const std::uint32_t ecx = r.extLeaf1Ecx;
        f.abm = bit(ecx, 5);
        f.sse4a = bit(ecx, 6);
        f.xop = bit(ecx, 11);
        f.fma4 = bit(ecx, 16);
        f.x64 = bit(r.extLeaf1Edx, 29);
    }
    return f;
}

ProcessorRegisters readProcessorRegisters() {
    ProcessorRegisters r;
#ifdef QUILLMARSH_X86
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid(0, a, b, c, d);
    r.maxBasicLeaf = a;
    r.vendorEbx = b;
    r.vendorEdx = d;
    r.vendorEcx = c;
    if (r.maxBasicLeaf >= 1) {
        __cpuid(1, a, b, c, d);
        r.leaf1Ecx = c;
        r.leaf1Edx = d;
        // XGETBV faults unless the OS has enabled XSAVE (OSXSAVE, leaf 1 ECX bit 27).
        if (bit(c, 27)) {
            std::uint32_t low = 0, high = 0;
            __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
            r.xcr0 = (static_cast<std::uint64_t>(high) << 32) | low;
        }
    }
    if (r.maxBasicLeaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        r.leaf7Ebx = b;
        r.leaf7Ecx = c;
        r.leaf7Edx = d;
        __cpuid_count(7, 1, a, b, c, d);
        r.leaf7Sub1Eax = a;
    }
    __cpuid(0x80000000, a, b, c, d);
    r.maxExtendedLeaf = a;
    if (r.maxExtendedLeaf >= kExtendedLeaf1) {
        __cpuid(kExtendedLeaf1, a, b, c, d);
        r.extLeaf1Ecx = c;
        r.extLeaf1Edx = d;
    }
#endif
    return r;
}

void probeProcessorFeatures(ProcessorFeatures& features) {
#ifdef QUILLMARSH_X86
    features = decodeProcessorFeatures(readProcessorRegisters());
#else
    (void)features;
#endif
}

} // namespace quillmarsh
