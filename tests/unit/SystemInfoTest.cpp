#include "platform/SystemInfo.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace quillmarsh;

TEST(SystemInfoTest, OsReleaseValues) {
    const std::string text = "# written by the distribution\n"
                             "NAME=\"Debian GNU/Linux\"\n"
                             "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\r\n"
                             "VERSION_ID='12'\n"
                             "ID=debian\n"
                             "QUOTED=\"say \\\"hi\\\" for \\$5 \\\\ \\n\"\n"
                             "EMPTY=\n"
                             "ID=debian-derived\n";
    EXPECT_EQ(osReleaseValue(text, "PRETTY_NAME"), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(osReleaseValue(text, "VERSION_ID"), "12");
    EXPECT_EQ(osReleaseValue(text, "ID"), "debian-derived"); // the last assignment wins
    EXPECT_EQ(osReleaseValue(text, "QUOTED"), "say \"hi\" for $5 \\ \\n");
    EXPECT_EQ(osReleaseValue(text, "EMPTY"), "");
    EXPECT_EQ(osReleaseValue(text, "NAME_"), std::nullopt);
    EXPECT_EQ(osReleaseValue(text, "written by the distribution"), std::nullopt);
}

TEST(SystemInfoTest, ProductNameFallsBackToName) {
    EXPECT_EQ(osProductName("NAME=Fedora\nPRETTY_NAME=\"Fedora Linux 40\"\n"), "Fedora Linux 40");
    EXPECT_EQ(osProductName("NAME=Fedora\nPRETTY_NAME=\n"), "Fedora");
    EXPECT_EQ(osProductName("ID=x\n"), "");
}

TEST(SystemInfoTest, DescriptionShape) {
    EXPECT_EQ(composeSystemDescription("Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64"),
              "Debian GNU/Linux 12 (bookworm) Kernel 6.1.0-18-amd64");
    EXPECT_EQ(composeSystemDescription("", "6.1.0"), "Kernel 6.1.0");
    EXPECT_EQ(composeSystemDescription("Debian", ""), "Debian");
    EXPECT_EQ(composeSystemDescription("", ""), "");
    EXPECT_NE(operatingSystemDescription().find("Kernel "), std::string::npos);
}

TEST(SystemInfoTest, MemAvailable) {
    const std::string meminfo = "MemTotal:       16318852 kB\n"
                                "MemFree:         1021344 kB\n"
                                "MemAvailable:    9876543 kB\n";
    EXPECT_EQ(memAvailableBytes(meminfo), 9876543ull * 1024);
    EXPECT_EQ(memAvailableBytes("MemTotal: 1 kB\nMemFree: 2 kB\n"), std::nullopt);
    EXPECT_EQ(memAvailableBytes("XMemAvailable: 5 kB\n"), std::nullopt);
    EXPECT_EQ(memAvailableBytes("MemAvailable: lots\n"), std::nullopt);
    EXPECT_GT(freePhysicalMemoryBytes(), 0u);
}

TEST(SystemInfoTest, FreeDiskSpace) {
    const auto folder = std::filesystem::temp_directory_path();
    EXPECT_GT(freeDiskSpaceBytes(folder), 0u);
    std::error_code ec;
    EXPECT_EQ(freeDiskSpaceBytes(folder / "no such folder" / "below", ec), 0u);
    EXPECT_TRUE(ec);
    EXPECT_THROW(freeDiskSpaceBytes(folder / "no such folder" / "below"), std::filesystem::filesystem_error);
}
