#include "job/DroppedPaths.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

using namespace quillmarsh;
using namespace quillmarsh::test;
namespace fs = std::filesystem;

namespace {

// Makes a folder the current one for the test's duration.
class ScopedCurrentFolder {
  public:
    explicit ScopedCurrentFolder(const fs::path& folder) : previous(fs::current_path()) {
        fs::current_path(folder);
    }
    ~ScopedCurrentFolder() { fs::current_path(previous); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

  private:
    fs::path previous;
};

} // namespace

TEST(DroppedPathsTest, PathsBecomeAbsoluteLexically) {
    TestFolder folder;
    ScopedCurrentFolder inFolder(folder.path());
    const fs::path here = fs::current_path();
    struct Case {
        fs::path given;
        fs::path expected;
    };
    const Case cases[] = {
        {"a.txt", here / "a.txt"},
        {"./docs/", here / "docs"},
        {"a//b/./c", here / "a" / "b" / "c"},
        // ".." stays: a link before it decides where it leads.
        {"../x", here / ".." / "x"},
        {"link/../y", here / "link" / ".." / "y"},
        {".", here},
        {"/abs//p/./q/", "/abs/p/q"},
        {"/", "/"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(absoluteLexically(c.given).native(), c.expected.native()) << c.given;
    }
    EXPECT_EQ(absoluteDroppedPaths({"a.txt", "/b"}), (std::vector<fs::path>{here / "a.txt", "/b"}));
}
