/*
 * Checks the one-line summary built from a ProcessorFeatures record and a thread count. The
 * summary gives the vendor, the thread count and the best vector extension the system can use,
 * followed by the SSE4.1, SSE4.2 and AES-NI flags that are present.
 */
#include "platform/ProcessorDescription.h"

#include <gtest/gtest.h>

using namespace quillmarsh;

TEST(ProcessorDescriptionTest, Avx2WithoutAvx512) {
    ProcessorFeatures f;
    f.vendorIntel = true;
    f.osAvx = true;
    f.sse = f.sse2 = f.sse3 = f.sse41 = f.sse42 = f.aes = f.avx = f.avx2 = true;
    // avx is also set, but only the best extension, AVX2, is named; osAvx is what lets AVX2 count.
    EXPECT_EQ(processorDescription(f, 8),
              "Intel CPU supporting 8 threads, featuring: AVX2, SSE4.1, SSE4.2, AES-NI");
}

TEST(ProcessorDescriptionTest, BestExtensionNeedsTheSystemsSupport) {
    ProcessorFeatures f;
    f.vendorAmd = true;
    f.vendorIntel = true; // AMD wins
    f.sse = f.sse2 = f.sse3 = f.avx = f.avx2 = f.avx512f = true;
    // Without osAvx the best extension falls back to SSE3, even though avx, avx2 and avx512f are
    // set.
    EXPECT_EQ(processorDescription(f, 4), "AMD CPU supporting 4 threads, featuring: SSE3");
    f.osAvx = true;
    EXPECT_EQ(processorDescription(f, 4), "AMD CPU supporting 4 threads, featuring: AVX2");
    f.osAvx512 = true;
    EXPECT_EQ(processorDescription(f, 4), "AMD CPU supporting 4 threads, featuring: AVX512");
    f.avx512f = f.avx2 = false;
    // With AVX-512 and AVX2 cleared, plain AVX is the next in line.
    EXPECT_EQ(processorDescription(f, 4), "AMD CPU supporting 4 threads, featuring: AVX");
}

TEST(ProcessorDescriptionTest, NothingKnown) {
    // With no vendor flag the vendor text is empty, so the line starts with a blank; with no
    // features the list after the colon is empty.
    EXPECT_EQ(processorDescription(ProcessorFeatures{}, 1), " CPU supporting 1 threads, featuring: ");
    ProcessorFeatures f;
    f.sse = f.aes = true;
    EXPECT_EQ(processorDescription(f, 2), " CPU supporting 2 threads, featuring: SSE, AES-NI");
}
