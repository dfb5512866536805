#include "job/DestinationConflicts.h"

#include "TestFolder.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace quillmarsh;
using namespace quillmarsh::test;
namespace fs = std::filesystem;

namespace {

// A job's folder: d/ with a sub-folder, and l, a link to d, so that one file has several spellings.
struct Tree {
    TestFolder root;
    Tree() {
        fs::create_directories(root / "d" / "sub");
        fs::create_directory_symlink(root / "d", root / "l");
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(root / name, std::ios::binary) << text;
    }
    std::string relative(const fs::path& path) const {
        return path.empty() ? std::string() : path.lexically_relative(root.path()).string();
    }
};

struct SettleCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // made before: name, text ("=name": a hard link)
    std::vector<std::string> sources;
    std::vector<std::pair<std::string, std::string>> claims;
    // Per claim: "own", "free", "same", "name:<where>", "source:<which>", "result:<whose>", "itself:<name>".
    std::vector<std::string> expected;
};

std::vector<std::string> settle(const SettleCase& c) {
    Tree tree;
    for (const auto& [name, text] : c.files) {
        if (text.starts_with("=")) {
            fs::create_hard_link(tree.root / text.substr(1), tree.root / name);
        } else {
            tree.write(name, text);
        }
    }
    std::vector<fs::path> sources;
    for (const auto& source : c.sources) {
        sources.push_back(tree.root / source);
    }
    std::vector<DestinationClaim> claims;
    for (const auto& [source, destination] : c.claims) {
        claims.push_back({tree.root / source, tree.root / destination});
    }
    // A file holds the result's content when it says "same".
    auto same = [](std::size_t, const fs::path& existing) {
        std::ifstream in(existing);
        std::string text;
        std::getline(in, text);
        return text == "same";
    };
    std::vector<std::string> outcome;
    for (const DestinationDecision& d : settleDestinations(sources, claims, same)) {
        switch (d.kind) {
        case DestinationDecision::Kind::Free:
            outcome.push_back("free");
            break;
        case DestinationDecision::Kind::OwnSource:
            outcome.push_back("own");
            break;
        case DestinationDecision::Kind::SameContent:
            outcome.push_back("same");
            break;
        case DestinationDecision::Kind::OtherName:
            outcome.push_back("name:" + tree.relative(d.destination));
            break;
        case DestinationDecision::Kind::Refused:
            outcome.push_back((d.holder == DestinationDecision::Holder::Source   ? "source:"
                               : d.holder == DestinationDecision::Holder::Result ? "result:"
                                                                                 : "itself:") +
                              tree.relative(d.other));
            break;
        }
    }
    return outcome;
}

} // namespace

TEST(DestinationConflictsTest, FilesAreComparedByIdentityNotBySpelling) {
    const SettleCase cases[] = {
        {"plain file beside its own earlier encryption (automatic mode)",
         {{"d/a.txt", "new"}, {"d/a.txt.aes", "old"}},
         {"d/a.txt", "d/a.txt.aes"},
         {{"d/a.txt", "d/a.txt.aes"}, {"d/a.txt.aes", "d/a.txt"}},
         {"source:d/a.txt.aes", "source:d/a.txt"}},
        {"the same pair, the folder named once directly and once through its link",
         {{"d/report.txt", "new"}, {"d/report.txt.aes", "old"}},
         {"d/report.txt.aes", "l/report.txt"},
         {{"d/report.txt.aes", "d/report.txt"}, {"l/report.txt", "l/report.txt.aes"}},
         {"source:l/report.txt", "source:d/report.txt.aes"}},
        {"names with . and .. meet the file they lead to",
         {{"d/a.txt", "new"}, {"d/a.txt.aes", "old"}},
         {"d/sub/../a.txt", "d/./a.txt.aes"},
         {{"d/sub/../a.txt", "d/sub/../a.txt.aes"}},
         {"source:d/./a.txt.aes"}},
        {"a destination that is a hard link of another source",
         {{"d/z", "data"}, {"d/y", "=d/z"}, {"d/x.aes", "encrypted"}},
         {"d/x.aes", "d/z"},
         {{"d/x.aes", "d/y"}},
         {"source:d/z"}},
        {"a destination that is another name of the file itself",
         {{"d/notes", "encrypted"}, {"d/backup", "=d/notes"}},
         {"d/backup"},
         {{"d/backup", "d/notes"}},
         {"itself:d/notes"}},
        {"two results for one name spelt two ways: the first by source path keeps it",
         {{"d/x.aes", "1"}, {"d/y.aes", "2"}},
         {"d/x.aes", "l/y.aes"},
         {{"l/y.aes", "l/a.txt"}, {"d/x.aes", "d/a.txt"}},
         {"result:d/x.aes", "free"}},
        {"a result may take its source's own name",
         {{"d/report", "r"}},
         {"d/report"},
         {{"d/report", "d/report"}},
         {"own"}},
        {"a file found twice claims its name once",
         {{"d/report", "r"}},
         {"d/report", "d/report"},
         {{"d/report", "d/report"}, {"d/report", "d/report"}},
         {"own", "result:d/report"}},
        {"a different file that is no part of the job is kept: the result takes the first free name",
         {{"d/a.txt", "plain"}, {"d/notes.txt.aes", "e"}, {"d/notes.txt", "newer"}, {"d/notes (2).txt", "x"}},
         {"d/a.txt", "d/notes.txt.aes"},
         {{"d/a.txt", "d/a.txt.aes"}, {"d/notes.txt.aes", "d/notes.txt"}},
         {"free", "name:d/notes (3).txt"}},
        {"an encrypted result keeps .aes last",
         {{"d/photo.jpg", "p"}, {"d/photo.jpg.aes", "older"}},
         {"d/photo.jpg"},
         {{"d/photo.jpg", "d/photo.jpg.aes"}},
         {"name:d/photo (2).jpg.aes"}},
        {"a file with the result's content is replaced",
         {{"d/photo.jpg", "p"}, {"d/photo.jpg.aes", "same"}},
         {"d/photo.jpg"},
         {{"d/photo.jpg", "d/photo.jpg.aes"}},
         {"same"}},
        {"a free name is never one another claim takes",
         {{"d/x.aes", "1"}, {"d/y", "2"}, {"d/a.txt", "different"}},
         {"d/x.aes", "d/y"},
         {{"d/x.aes", "d/a.txt"}, {"d/y", "d/a (2).txt"}},
         {"name:d/a (3).txt", "free"}},
        {"a folder in the way is left for the move to fail on",
         {{"d/sub.aes", "e"}},
         {"d/sub.aes"},
         {{"d/sub.aes", "d/sub"}},
         {"free"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settle(c), c.expected) << c.name;
    }
}
