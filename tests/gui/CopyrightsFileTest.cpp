#include "app/CopyrightsFile.h"

#include <fstream>
#include <gtest/gtest.h>

namespace quillmarsh::testing {

TEST(CopyrightsFileTest, BesideTheProgramFirstThenInTheInstalledDataFolder) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "copyrights-lookup";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "bin");
    EXPECT_EQ(copyrightsFile(root / "bin"), root / "share" / "quillmarsh" / "copyrights.txt");
    std::ofstream(root / "bin" / "copyrights.txt") << "notice\n";
    EXPECT_EQ(copyrightsFile(root / "bin"), root / "bin" / "copyrights.txt");
    std::filesystem::remove_all(root);
}

} // namespace quillmarsh::testing
