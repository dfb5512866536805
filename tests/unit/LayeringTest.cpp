// The engine's folders stand in layers, each using only the ones below it:
//     platform <- common <- settings <- crypto <- log <- job
// with meter and about beside them, on the platform alone. This test reads every #include of
// src/core and fails on one that reaches up or across, so the rule is kept by the build.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each folder with the folders its files may include ("" stands for the top of src/core).
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"", {""}},
    {"platform", {"", "platform"}},
    {"common", {"", "platform", "common"}},
    {"settings", {"", "platform", "common", "settings"}},
    {"crypto", {"", "platform", "common", "settings", "crypto"}},
    {"log", {"", "platform", "common", "settings", "crypto", "log"}},
    {"job", {"", "platform", "common", "settings", "crypto", "log", "job"}},
    {"meter", {"", "platform", "meter"}},
    {"about", {"", "platform", "about"}},
};

std::string folderOf(const fs::path& relative) {
    return relative.has_parent_path() ? relative.begin()->string() : "";
}

// The project includes of one file, as written ("common/SingleFile.h").
std::vector<std::string> projectIncludes(const fs::path& file) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (std::regex_search(line, match, include)) {
            found.push_back(match[1]);
        }
    }
    return found;
}

} // namespace

TEST(LayeringTest, EveryIncludeOfTheEngineReachesDownOnly) {
    const fs::path core = fs::path(QUILLMARSH_SOURCE_DIR) / "src" / "core";
    std::vector<std::string> violations;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(core)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        ++files;
        const fs::path relative = entry.path().lexically_relative(core);
        const std::string from = folderOf(relative);
        auto allowed = kAllowed.find(from);
        if (allowed == kAllowed.end()) {
            violations.push_back(relative.string() + ": folder '" + from + "' has no place in the layers");
            continue;
        }
        for (const std::string& included : projectIncludes(entry.path())) {
            const std::string to = folderOf(included);
            // A header the build generates (Version.h) stands in the folder as its template.
            if (!fs::exists(core / included) && !fs::exists(core / (included + ".in"))) {
                violations.push_back(relative.string() + " includes " + included +
                                     ", which is not in src/core");
            } else if (allowed->second.count(to) == 0) {
                violations.push_back(relative.string() + " (" + from + ") includes " + included + " (" + to +
                                     ")");
            }
        }
    }
    EXPECT_GT(files, 50u) << "the engine's sources were not found under " << core;
    EXPECT_TRUE(violations.empty()) << [&] {
        std::string text;
        for (const auto& v : violations) {
            text += v + "\n";
        }
        return text;
    }();
}
