/*
 * Tests how raw processor register values become the ProcessorFeatures record of boolean flags.
 * kAllFlags lists every flag by member pointer so that countTrue can count what a decode set, and
 * kBitCases pairs a register and a bit with the one flag that bit must set. Most tests build a
 * ProcessorRegisters value, open every leaf with withAllLeaves, set bits and call
 * decodeProcessorFeatures. The last test compares probeProcessorFeatures on the running machine
 * with a decode of readProcessorRegisters.
 */
#include "platform/ProcessorFeatures.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace quillmarsh;

namespace {

using Flag = bool ProcessorFeatures::*;

// Every flag, in the record's order.
const std::array<Flag, 50> kAllFlags{
    &ProcessorFeatures::vendorAmd,
    &ProcessorFeatures::vendorIntel,
    &ProcessorFeatures::osX64,
    &ProcessorFeatures::osAvx,
    &ProcessorFeatures::osAvx512,
    &ProcessorFeatures::mmx,
    &ProcessorFeatures::x64,
    &ProcessorFeatures::abm,
    &ProcessorFeatures::rdrand,
    &ProcessorFeatures::rdseed,
    &ProcessorFeatures::bmi1,
    &ProcessorFeatures::bmi2,
    &ProcessorFeatures::adx,
    &ProcessorFeatures::mpx,
    &ProcessorFeatures::prefetchw,
    &ProcessorFeatures::prefetchwt1,
    &ProcessorFeatures::rdpid,
    &ProcessorFeatures::sse,
    &ProcessorFeatures::sse2,
    &ProcessorFeatures::sse3,
    &ProcessorFeatures::ssse3,
    &ProcessorFeatures::sse41,
    &ProcessorFeatures::sse42,
    &ProcessorFeatures::sse4a,
    &ProcessorFeatures::aes,
    &ProcessorFeatures::sha,
    &ProcessorFeatures::avx,
    &ProcessorFeatures::xop,
    &ProcessorFeatures::fma3,
    &ProcessorFeatures::fma4,
    &ProcessorFeatures::avx2,
    &ProcessorFeatures::avx512f,
    &ProcessorFeatures::avx512cd,
    &ProcessorFeatures::avx512pf,
    &ProcessorFeatures::avx512er,
    &ProcessorFeatures::avx512vl,
    &ProcessorFeatures::avx512bw,
    &ProcessorFeatures::avx512dq,
    &ProcessorFeatures::avx512ifma,
    &ProcessorFeatures::avx512vbmi,
    &ProcessorFeatures::avx512vpopcntdq,
    &ProcessorFeatures::avx5124vnniw,
    &ProcessorFeatures::avx5124fmaps,
    &ProcessorFeatures::avx512vnni,
    &ProcessorFeatures::avx512bf16,
    &ProcessorFeatures::avx512vbmi2,
    &ProcessorFeatures::gfni,
    &ProcessorFeatures::vaes,
    &ProcessorFeatures::vpclmulqdq,
    &ProcessorFeatures::avx512bitalg,
};

using Register = std::uint32_t ProcessorRegisters::*;

// One row of kBitCases: a register field, a bit within it (0 to 31), and the flag that this bit
// alone must set.
struct BitCase {
    Register reg;
    int bit;
    Flag flag;
};

// One row per register bit the probe reads.
const BitCase kBitCases[] = {
    {&ProcessorRegisters::leaf1Edx, 23, &ProcessorFeatures::mmx},
    {&ProcessorRegisters::extLeaf1Edx, 29, &ProcessorFeatures::x64},
    {&ProcessorRegisters::extLeaf1Ecx, 5, &ProcessorFeatures::abm},
    {&ProcessorRegisters::leaf1Ecx, 30, &ProcessorFeatures::rdrand},
    {&ProcessorRegisters::leaf7Ebx, 18, &ProcessorFeatures::rdseed},
    {&ProcessorRegisters::leaf7Ebx, 3, &ProcessorFeatures::bmi1},
    {&ProcessorRegisters::leaf7Ebx, 8, &ProcessorFeatures::bmi2},
    {&ProcessorRegisters::leaf7Ebx, 19, &ProcessorFeatures::adx},
    {&ProcessorRegisters::leaf7Ebx, 14, &ProcessorFeatures::mpx},
    {&ProcessorRegisters::leaf7Ecx, 0, &ProcessorFeatures::prefetchwt1},
    {&ProcessorRegisters::leaf7Ecx, 22, &ProcessorFeatures::rdpid},
    {&ProcessorRegisters::leaf1Edx, 25, &ProcessorFeatures::sse},
    {&ProcessorRegisters::leaf1Edx, 26, &ProcessorFeatures::sse2},
    {&ProcessorRegisters::leaf1Ecx, 0, &ProcessorFeatures::sse3},
    {&ProcessorRegisters::leaf1Ecx, 9, &ProcessorFeatures::ssse3},
    {&ProcessorRegisters::leaf1Ecx, 19, &ProcessorFeatures::sse41},
    {&ProcessorRegisters::leaf1Ecx, 20, &ProcessorFeatures::sse42},
    {&ProcessorRegisters::extLeaf1Ecx, 6, &ProcessorFeatures::sse4a},
    {&ProcessorRegisters::leaf1Ecx, 25, &ProcessorFeatures::aes},
    {&ProcessorRegisters::leaf7Ebx, 29, &ProcessorFeatures::sha},
    {&ProcessorRegisters::leaf1Ecx, 28, &ProcessorFeatures::avx},
    {&ProcessorRegisters::extLeaf1Ecx, 11, &ProcessorFeatures::xop},
    {&ProcessorRegisters::leaf1Ecx, 12, &ProcessorFeatures::fma3},
    {&ProcessorRegisters::extLeaf1Ecx, 16, &ProcessorFeatures::fma4},
    {&ProcessorRegisters::leaf7Ebx, 5, &ProcessorFeatures::avx2},
    {&ProcessorRegisters::leaf7Ebx, 16, &ProcessorFeatures::avx512f},
    {&ProcessorRegisters::leaf7Ebx, 28, &ProcessorFeatures::avx512cd},
    {&ProcessorRegisters::leaf7Ebx, 26, &ProcessorFeatures::avx512pf},
    {&ProcessorRegisters::leaf7Ebx, 27, &ProcessorFeatures::avx512er},
    {&ProcessorRegisters::leaf7Ebx, 31, &ProcessorFeatures::avx512vl},
    {&ProcessorRegisters::leaf7Ebx, 30, &ProcessorFeatures::avx512bw},
    {&ProcessorRegisters::leaf7Ebx, 17, &ProcessorFeatures::avx512dq},
    {&ProcessorRegisters::leaf7Ebx, 21, &ProcessorFeatures::avx512ifma},
    {&ProcessorRegisters::leaf7Ecx, 1, &ProcessorFeatures::avx512vbmi},
    {&ProcessorRegisters::leaf7Ecx, 14, &ProcessorFeatures::avx512vpopcntdq},
    {&ProcessorRegisters::leaf7Edx, 2, &ProcessorFeatures::avx5124vnniw},
    {&ProcessorRegisters::leaf7Edx, 3, &ProcessorFeatures::avx5124fmaps},
    {&ProcessorRegisters::leaf7Ecx, 11, &ProcessorFeatures::avx512vnni},
    {&ProcessorRegisters::leaf7Sub1Eax, 5, &ProcessorFeatures::avx512bf16},
    {&ProcessorRegisters::leaf7Ecx, 6, &ProcessorFeatures::avx512vbmi2},
    {&ProcessorRegisters::leaf7Ecx, 8, &ProcessorFeatures::gfni},
    {&ProcessorRegisters::leaf7Ecx, 9, &ProcessorFeatures::vaes},
    {&ProcessorRegisters::leaf7Ecx, 10, &ProcessorFeatures::vpclmulqdq},
    {&ProcessorRegisters::leaf7Ecx, 12, &ProcessorFeatures::avx512bitalg},
};

// Leaves every register zero but raises both leaf limits, so that leaf 7 and extended leaf
// 0x80000001 are within range. Below these limits the decode ignores those leaves, as
// LeavesAboveTheHighestAreIgnored shows.
ProcessorRegisters withAllLeaves() {
    ProcessorRegisters r;
    r.maxBasicLeaf = 7;
    r.maxExtendedLeaf = 0x80000001;
    return r;
}

// Copies a 12-character vendor text into the vendor registers in the order EBX, EDX, ECX, four
// bytes each. The text must hold at least 12 bytes, which every caller's text does.
void setVendor(ProcessorRegisters& r, const std::string& vendor) {
    std::memcpy(&r.vendorEbx, vendor.data(), 4);
    std::memcpy(&r.vendorEdx, vendor.data() + 4, 4);
    std::memcpy(&r.vendorEcx, vendor.data() + 8, 4);
}

// Counts set flags by walking kAllFlags. A flag missing from the table is never counted, so the
// table must name all 50.
int countTrue(const ProcessorFeatures& f) {
    int count = 0;
    for (Flag flag : kAllFlags) {
        count += f.*flag ? 1 : 0;
    }
    return count;
}

// The two leaf 1 ECX bits that OperatingSystemAvxSupport combines case by case.
constexpr std::uint32_t kOsxsave = 1U << 27;
constexpr std::uint32_t kAvx = 1U << 28;

} // namespace

TEST(ProcessorFeaturesTest, RecordIsFiftyBytesAllFalse) {
    // The record must be exactly 50 bytes, one per entry of kAllFlags. Growing it fails here,
    // which is the cue to extend the table.
    static_assert(sizeof(ProcessorFeatures) == 50);
    EXPECT_EQ(countTrue(ProcessorFeatures{}), 0);
}

TEST(ProcessorFeaturesTest, NoRegistersOnlySays64Bit) {
    // Even with every register zero the decode reports osX64, so exactly one flag is set.
    ProcessorFeatures f = decodeProcessorFeatures(ProcessorRegisters{});
    EXPECT_TRUE(f.osX64);
    EXPECT_EQ(countTrue(f), 1);
}

TEST(ProcessorFeaturesTest, EachRegisterBitSetsItsOwnFlag) {
    for (const BitCase& row : kBitCases) {
        ProcessorRegisters r = withAllLeaves();
        // Only one bit of one register is set. A count of 2 proves that no other flag reads the
        // same bit.
        r.*row.reg = 1U << row.bit;
        ProcessorFeatures f = decodeProcessorFeatures(r);
        EXPECT_TRUE(f.*row.flag) << "bit " << row.bit;
        EXPECT_EQ(countTrue(f), 2) << "bit " << row.bit; // the flag and osX64
    }
}

TEST(ProcessorFeaturesTest, LeavesAboveTheHighestAreIgnored) {
    ProcessorRegisters r;
    // Every feature bit is set, but the leaf limits keep every feature leaf out of range:
    // maxBasicLeaf stays at its default and maxExtendedLeaf stops at 0x80000000. The expected
    // count of 1 is osX64 alone.
    r.leaf1Ecx = r.leaf1Edx = r.leaf7Ebx = r.leaf7Ecx = r.leaf7Edx = r.leaf7Sub1Eax = ~0U;
    r.extLeaf1Ecx = r.extLeaf1Edx = ~0U;
    r.xcr0 = ~0ULL;
    r.maxExtendedLeaf = 0x80000000;
    EXPECT_EQ(countTrue(decodeProcessorFeatures(r)), 1);

    // With a limit of 6, leaf 1 counts. avx and osAvx come true, since OSXSAVE and all xcr0 bits
    // are set. Leaf 7 flags and the extended-leaf x64 stay false.
    r.maxBasicLeaf = 6; // leaf 1 is read, leaf 7 is not
    ProcessorFeatures f = decodeProcessorFeatures(r);
    EXPECT_TRUE(f.avx);
    EXPECT_TRUE(f.osAvx);
    EXPECT_FALSE(f.avx2);
    EXPECT_FALSE(f.avx512bf16);
    EXPECT_FALSE(f.x64);
}

TEST(ProcessorFeaturesTest, PrefetchwIsNeverSet) {
    // Every bit of every register is set, every leaf is in range and the vendor is Intel. That
    // gives 48 of the 50 flags: prefetchw is not set, and vendorAmd is false because the vendor is
    // Intel.
    ProcessorRegisters r = withAllLeaves();
    r.leaf1Ecx = r.leaf1Edx = r.leaf7Ebx = r.leaf7Ecx = r.leaf7Edx = r.leaf7Sub1Eax = ~0U;
    r.extLeaf1Ecx = r.extLeaf1Edx = ~0U;
    r.xcr0 = ~0ULL;
    setVendor(r, "GenuineIntel");
    ProcessorFeatures f = decodeProcessorFeatures(r);
    EXPECT_FALSE(f.prefetchw);
    EXPECT_FALSE(f.vendorAmd);
    EXPECT_EQ(countTrue(f), 48); // everything but prefetchw and the other vendor
}

TEST(ProcessorFeaturesTest, Vendors) {
    struct Case {
        const char* vendor;
        bool intel;
        bool amd;
    };
    // The vendor match is exact and case-sensitive, so any other vendor text, even a lower-case
    // Intel one, sets neither flag.
    for (Case c : {Case{"GenuineIntel", true, false}, Case{"AuthenticAMD", false, true},
                   Case{"HygonGenuine", false, false}, Case{"genuineintel", false, false}}) {
        ProcessorRegisters r;
        setVendor(r, c.vendor);
        ProcessorFeatures f = decodeProcessorFeatures(r);
        EXPECT_EQ(f.vendorIntel, c.intel) << c.vendor;
        EXPECT_EQ(f.vendorAmd, c.amd) << c.vendor;
    }
}

// Whether the operating system saves the AVX (and AVX-512) register state decides osAvx / osAvx512.
TEST(ProcessorFeaturesTest, OperatingSystemAvxSupport) {
    struct Case {
        const char* name;
        std::uint32_t leaf1Ecx;
        std::uint64_t xcr0;
        bool avx;
        bool osAvx;
        bool osAvx512;
    };
    // osAvx needs OSXSAVE, AVX and xcr0 bits 1 and 2 together; 0x3 and 0x4 each fail. osAvx512
    // needs all of that plus xcr0 bits 5 to 7: 0xE7 passes, 0x67 lacks bit 7 and 0xE3 lacks bit 2.
    const Case cases[] = {
        {"AVX and OS state enabled", kOsxsave | kAvx, 0x7, true, true, false},
        {"AVX, OS saves only x87 and SSE", kOsxsave | kAvx, 0x3, true, false, false},
        {"AVX, OS saves only YMM", kOsxsave | kAvx, 0x4, true, false, false},
        {"AVX without OSXSAVE", kAvx, 0x7, true, false, false},
        {"OS state without AVX", kOsxsave, 0x7, false, false, false},
        {"AVX-512 state enabled", kOsxsave | kAvx, 0xE7, true, true, true},
        {"AVX-512 state partly enabled", kOsxsave | kAvx, 0x67, true, true, false},
        {"AVX-512 state without YMM", kOsxsave | kAvx, 0xE3, true, false, false},
    };
    for (const Case& c : cases) {
        ProcessorRegisters r = withAllLeaves();
        r.leaf1Ecx = c.leaf1Ecx;
        r.xcr0 = c.xcr0;
        ProcessorFeatures f = decodeProcessorFeatures(r);
        EXPECT_EQ(f.avx, c.avx) << c.name;
        EXPECT_EQ(f.osAvx, c.osAvx) << c.name;
        EXPECT_EQ(f.osAvx512, c.osAvx512) << c.name;
        // Start-up runs only when both hold.
        EXPECT_EQ(f.avx && f.osAvx, c.avx && c.osAvx) << c.name;
    }
}

TEST(ProcessorFeaturesTest, ProbeOfThisProcessorMatchesItsRegisters) {
    ProcessorFeatures probed;
    // probeProcessorFeatures fills a record the caller provides.
    probeProcessorFeatures(probed);
#if defined(__x86_64__)
    // On x86-64 the probe must equal a decode of the live registers byte for byte, which memcmp
    // compares across the whole record.
    ProcessorFeatures expected = decodeProcessorFeatures(readProcessorRegisters());
    EXPECT_EQ(std::memcmp(&probed, &expected, sizeof probed), 0);
    EXPECT_TRUE(probed.osX64);
    EXPECT_TRUE(probed.sse2); // every x86-64 processor has it
#else
    // Off x86-64 the probe sets nothing, not even osX64.
    EXPECT_EQ(countTrue(probed), 0);
#endif
}
