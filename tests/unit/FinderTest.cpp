#include "job/Finder.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quillmarsh;
namespace fs = std::filesystem;

namespace {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "finder-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        root = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path file(const fs::path& relative, const std::string& content = "x") const {
        const fs::path full = root / relative;
        fs::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }
    fs::path root;
};

std::set<std::string> relativeNames(const FileList& files, const fs::path& root) {
    std::set<std::string> names;
    for (const auto& record : files) {
        names.insert(record->path.lexically_relative(root).generic_string());
    }
    return names;
}

Parameters settingsWith(const std::wstring& include, const std::wstring& exclude, bool caseSensitive,
                        bool recursive, bool parallel) {
    Parameters settings;
    settings.includeSearchPattern = include;
    settings.excludeSearchPattern = exclude;
    settings.caseSensitiveSearchMode = caseSensitive;
    settings.recursiveSubdirectory = recursive;
    settings.useMultithreading = parallel;
    return settings;
}

struct ScanCase {
    const char* name;
    std::wstring include;
    std::wstring exclude;
    bool caseSensitive;
    bool recursive;
    std::set<std::string> expected;
};

const std::set<std::string> kTopFiles = {"a+", "aa", "notes.txt", "txt", "x.aes", "y.AES", "link-to-file"};

std::vector<ScanCase> scanCases() {
    return {
        {"defaults", L".*", L"", false, false, kTopFiles},
        {"excludeAesIgnoringCase",
         L".*",
         L".*\\.aes",
         false,
         false,
         {"a+", "aa", "notes.txt", "txt", "link-to-file"}},
        {"excludeAesCaseSensitive",
         L".*",
         L".*\\.aes",
         true,
         false,
         {"a+", "aa", "notes.txt", "txt", "y.AES", "link-to-file"}},
        {"plusIsPlain", L"a+", L"", false, false, {"a+"}},
        {"wholeNameMustMatch", L"txt", L"", false, false, {"txt"}},
        {"backslashBraces", L"\\(a\\)\\{2\\}", L"", false, false, {"aa"}},
        {"recursive",
         L".*",
         L"",
         false,
         true,
         {"a+", "aa", "notes.txt", "txt", "x.aes", "y.AES", "link-to-file", "sub/inner.txt",
          "sub/deeper/z.bin"}},
        {"recursiveWithInclude", L".*\\.txt", L"", false, true, {"notes.txt", "sub/inner.txt"}},
        {"excludeBeatsInclude", L"a.*", L"a+", false, false, {"aa"}},
    };
}

class FinderScanTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        for (const char* name : {"a+", "aa", "notes.txt", "txt", "x.aes", "y.AES"}) {
            folder.file(name);
        }
        folder.file("sub/inner.txt");
        folder.file("sub/deeper/z.bin");
        fs::create_directory(folder.root / "empty");
        // A link to a file outside the folder: a file of its own for the scan, found under the link.
        fs::create_symlink(outside.file("target.txt"), folder.root / "link-to-file");
        fs::create_directory_symlink(folder.root / "sub", folder.root / "link-to-folder");
    }
    TempFolder folder;
    TempFolder outside;
};

} // namespace

TEST_P(FinderScanTest, FolderScansFollowThePatterns) {
    const bool parallel = GetParam();
    for (const ScanCase& c : scanCases()) {
        SCOPED_TRACE(c.name);
        FileList files;
        Finder finder(files, settingsWith(c.include, c.exclude, c.caseSensitive, c.recursive, parallel));
        finder.Scan(folder.root);
        EXPECT_EQ(relativeNames(files, folder.root), c.expected);
    }
}

TEST_P(FinderScanTest, DroppedFileIsTakenEvenWhenExcluded) {
    FileList files;
    Finder finder(files, settingsWith(L".*", L".*\\.aes", false, false, GetParam()));
    finder.Scan(folder.root / "x.aes");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]->path, folder.root / "x.aes");
    EXPECT_EQ(files[0]->size, 1u);

    finder.Scan(folder.root);
    EXPECT_EQ(relativeNames(files, folder.root).count("x.aes"), 1u); // only the dropped one
    EXPECT_EQ(files.size(), 6u);
}

TEST_P(FinderScanTest, EmptyFolderAddsNothing) {
    FileList files;
    Finder finder(files, settingsWith(L".*", L"", false, true, GetParam()));
    EXPECT_NO_THROW(finder.Scan(folder.root / "empty"));
    EXPECT_TRUE(files.empty());
}

TEST_P(FinderScanTest, APathThatCannotBeReadIsAFailureAndTheScanGoesOn) {
    FileList files;
    Finder finder(files, settingsWith(L".*", L"", false, true, GetParam()));
    finder.Scan(folder.root / "aa");
    EXPECT_NO_THROW(finder.Scan(folder.root / "gone"));
    EXPECT_NO_THROW(finder.Scan(folder.root / "gone" / "deeper"));
    ASSERT_EQ(mkfifo((folder.root / "pipe").c_str(), 0600), 0);
    finder.Scan(folder.root / "pipe");
    finder.Scan(folder.root / "sub");
    EXPECT_EQ(relativeNames(files, folder.root),
              (std::set<std::string>{"aa", "sub/inner.txt", "sub/deeper/z.bin"}));
    ASSERT_EQ(finder.failures().size(), 3u);
    EXPECT_EQ(finder.failures()[0].path, folder.root / "gone");
    EXPECT_EQ(finder.failures()[0].kind, DiscoveryFailure::Kind::Unreadable);
    EXPECT_EQ(finder.failures()[0].error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(finder.failures()[1].path, folder.root / "gone" / "deeper");
    EXPECT_EQ(finder.failures()[2].path, folder.root / "pipe");
    EXPECT_EQ(finder.failures()[2].kind, DiscoveryFailure::Kind::NotFileOrFolder);

    // A pipe inside a folder is no file of it, and no failure either.
    const std::size_t before = files.size();
    finder.Scan(folder.root);
    EXPECT_EQ(finder.failures().size(), 3u);
    EXPECT_EQ(files.size(), before + 6);
    EXPECT_EQ(relativeNames(files, folder.root).count("pipe"), 0u);

    auto record = discoveryFailureRecord(finder.failures()[0]);
    EXPECT_EQ(record->path, folder.root / "gone");
    EXPECT_EQ(record->state, kStateFailed);
    ASSERT_EQ(record->messages.size(), 2u);
    EXPECT_EQ(record->messages[0].kind, MessageKind::Error);
    EXPECT_EQ(record->messages[0].text, L"Unable to read: No such file or directory");
    EXPECT_EQ(record->messages[0].code, 520);
}

TEST_P(FinderScanTest, RecordsJoinTheListInNameOrderWithinEachFolder) {
    FileList files;
    Finder finder(files, settingsWith(L".*", L"", false, true, GetParam()));
    finder.Scan(folder.root);
    std::vector<std::string> order;
    for (const auto& record : files) {
        order.push_back(record->path.lexically_relative(folder.root).generic_string());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a+", "aa", "link-to-file", "notes.txt", "sub/deeper/z.bin",
                                               "sub/inner.txt", "txt", "x.aes", "y.AES"}));
}

INSTANTIATE_TEST_SUITE_P(SequentialAndParallel, FinderScanTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& testInfo) {
                             return testInfo.param ? "Parallel" : "Sequential";
                         });

// One record per file, however often and under whatever names the dropped paths reach it.
struct AliasCase {
    const char* name;
    std::vector<std::string> dropped;                 // relative to the folder
    std::vector<std::string> expected;                // the records' paths, relative, in list order
    std::vector<std::vector<std::string>> otherNames; // per record
};

class FinderAliasTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        folder.file("d/report.txt", "report");
        folder.file("d/sub/inner.txt", "inner");
        folder.file("f", "f");
        fs::create_hard_link(folder.root / "f", folder.root / "g");
        fs::create_directory_symlink(folder.root / "d", folder.root / "l");
        fs::create_directories(folder.root / "e");
        fs::create_symlink(folder.root / "f", folder.root / "e" / "a-link-to-f");
    }
    TempFolder folder;
};

TEST_P(FinderAliasTest, EachFileIsFoundOnceUnderItsFirstName) {
    const std::vector<AliasCase> cases = {
        {"folderAndLinkToIt", {"d", "l"}, {"d/report.txt", "d/sub/inner.txt"}, {{}, {}}},
        {"linkThenFolder", {"l", "d"}, {"l/report.txt", "l/sub/inner.txt"}, {{}, {}}},
        {"dotDot", {"f", "d/../f"}, {"f"}, {{}}},
        {"namedTwice", {"f", "f"}, {"f"}, {{}}},
        {"folderThenSubFolder", {"d", "d/sub"}, {"d/report.txt", "d/sub/inner.txt"}, {{}, {}}},
        {"subFolderThenFolder", {"d/sub", "d"}, {"d/sub/inner.txt", "d/report.txt"}, {{}, {}}},
        {"hardLinks", {"f", "g"}, {"f"}, {{"g"}}},
        {"hardLinksThroughALinkedFolder", {"g", "f", "d/../f"}, {"g"}, {{"f"}}},
        // The link comes first in name order, but the file's own entry names it.
        {"linkBeforeItsTarget", {"e/a-link-to-f", "f"}, {"f"}, {{"e/a-link-to-f"}}},
    };
    for (const AliasCase& c : cases) {
        SCOPED_TRACE(c.name);
        FileList files;
        Finder finder(files, settingsWith(L".*", L"", false, true, GetParam()));
        for (const std::string& path : c.dropped) {
            finder.Scan(folder.root / path);
        }
        EXPECT_TRUE(finder.failures().empty());
        std::vector<std::string> paths;
        std::vector<std::vector<std::string>> others;
        for (const auto& record : files) {
            paths.push_back(record->path.lexically_relative(folder.root).generic_string());
            others.emplace_back();
            for (const fs::path& other : record->otherNames) {
                others.back().push_back(other.lexically_relative(folder.root).generic_string());
            }
        }
        EXPECT_EQ(paths, c.expected);
        EXPECT_EQ(others, c.otherNames);
    }
}

INSTANTIATE_TEST_SUITE_P(SequentialAndParallel, FinderAliasTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& testInfo) {
                             return testInfo.param ? "Parallel" : "Sequential";
                         });

// A tree deeper than the longest path the system takes: the folder it cannot open is a failure with the
// system's reason, and the rest of the tree is found.
TEST(FinderLongPathTest, AFolderBeyondTheLongestPathFailsAloneAsTooLong) {
    TempFolder folder;
    folder.file("top.txt");
    const std::string level(200, 'n');
    int fd = ::open(folder.root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int depth = 0; depth < 24; ++depth) { // 24 * 201 bytes: beyond PATH_MAX (4096)
        ASSERT_EQ(::mkdirat(fd, level.c_str(), 0700), 0);
        int inner = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(inner, 0);
        fd = inner;
    }
    ::close(fd);
    FileList files;
    Finder finder(files, settingsWith(L".*", L"", false, true, false));
    finder.Scan(folder.root);
    EXPECT_EQ(relativeNames(files, folder.root), std::set<std::string>{"top.txt"});
    ASSERT_EQ(finder.failures().size(), 1u);
    EXPECT_EQ(finder.failures()[0].kind, DiscoveryFailure::Kind::Unsearchable);
    EXPECT_EQ(finder.failures()[0].error, std::errc::filename_too_long);
    // The standard removal cannot reach that deep either.
    EXPECT_EQ(std::system(("rm -rf '" + folder.root.string() + "'").c_str()), 0);
}

TEST(FinderPatternTest, InvalidPatternRefusesWithItsText) {
    struct Case {
        std::wstring include;
        std::wstring exclude;
        std::string named;
    };
    for (const Case& c : std::vector<Case>{{L"[a", L"", "include search pattern '[a'"},
                                           {L".*", L"\\(x", "exclude search pattern '\\(x'"},
                                           {L"a\\{2", L"", "include search pattern 'a\\{2'"}}) {
        FileList files;
        try {
            Finder finder(files, settingsWith(c.include, c.exclude, false, false, false));
            ADD_FAILURE() << "no error for " << c.named;
        } catch (const PatternError& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find(c.named), std::string::npos) << text;
            EXPECT_NE(text.find("is not a valid regular expression: "), std::string::npos) << text;
            EXPECT_GT(text.size(), text.find(": ") + 2) << "the library's reason follows";
        }
    }
}

namespace {

// Records made on one real file, then given the sizes and paths a test needs.
FileList syntheticList(std::size_t count, const fs::path& realFile, std::uint32_t seed) {
    std::mt19937 random(seed);
    FileList list;
    for (std::size_t i = 0; i < count; ++i) {
        auto record = std::make_unique<SingleFile>(realFile);
        record->size = random() % 1000;
        record->path =
            fs::path("/data") / std::to_string(random() % 50) / ("f" + std::to_string(random() % 97));
        list.push_back(std::move(record));
    }
    return list;
}

std::multiset<std::uint64_t> sizesOf(const FileList& list) {
    std::multiset<std::uint64_t> sizes;
    for (const auto& record : list) {
        sizes.insert(record->size);
    }
    return sizes;
}

} // namespace

TEST(FinderSortTest, SizeDecreasingBelowAndAboveTheParallelThreshold) {
    TempFolder folder;
    const fs::path real = folder.file("r");
    for (std::size_t count :
         {std::size_t{0}, std::size_t{1}, std::size_t{37}, Finder::kParallelSortThreshold - 1,
          Finder::kParallelSortThreshold, std::size_t{3000}}) {
        SCOPED_TRACE(count);
        FileList list = syntheticList(count, real, static_cast<std::uint32_t>(count));
        const auto before = sizesOf(list);
        Finder::SortSizeDecreasing(list);
        EXPECT_EQ(sizesOf(list), before);
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                                   [](const auto& a, const auto& b) { return a->size > b->size; }));
    }
}

TEST(FinderSortTest, NameIncreasingBelowAndAboveTheParallelThreshold) {
    TempFolder folder;
    const fs::path real = folder.file("r");
    for (std::size_t count :
         {std::size_t{0}, std::size_t{37}, Finder::kParallelSortThreshold, std::size_t{3000}}) {
        SCOPED_TRACE(count);
        FileList list = syntheticList(count, real, static_cast<std::uint32_t>(count) + 7);
        Finder::SortNameIncreasing(list);
        EXPECT_EQ(list.size(), count);
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                                   [](const auto& a, const auto& b) { return a->path < b->path; }));
    }
}

TEST(FinderSortTest, SeparatorRanksBeforeOtherCharacters) {
    TempFolder folder;
    const fs::path real = folder.file("r");
    FileList list;
    for (const char* p : {"/d/a-b", "/d/a/c", "/d/B", "/d/a/b", "/d/a.txt"}) {
        auto record = std::make_unique<SingleFile>(real);
        record->path = p;
        list.push_back(std::move(record));
    }
    Finder::SortNameIncreasing(list);
    std::vector<std::string> order;
    for (const auto& record : list) {
        order.push_back(record->path.string());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"/d/B", "/d/a/b", "/d/a/c", "/d/a-b", "/d/a.txt"}));
}
