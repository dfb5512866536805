#include "job/DestinationConflicts.h"

#include <gtest/gtest.h>

using namespace quillmarsh;
namespace fs = std::filesystem;

namespace {

struct ConflictCase {
    const char* name;
    std::vector<fs::path> sources;
    std::vector<DestinationClaim> claims;
    // For each claim: empty when it may be placed, else the other file it is refused for, with "source:"
    // or "result:" in front.
    std::vector<std::string> expected;
};

std::vector<std::string> judge(const ConflictCase& c) {
    std::vector<std::string> outcome(c.claims.size());
    for (const auto& conflict : findDestinationConflicts(c.sources, c.claims)) {
        outcome[conflict.claim] = (conflict.otherIsSource ? "source:" : "result:") + conflict.other.string();
    }
    return outcome;
}

} // namespace

TEST(DestinationConflictsTest, RefusesDestinationsHeldByAnotherFileOfTheJob) {
    const ConflictCase cases[] = {
        {"plain file beside its own earlier encryption (automatic mode)",
         {"/d/a.txt", "/d/a.txt.aes"},
         {{"/d/a.txt", "/d/a.txt.aes"}, {"/d/a.txt.aes", "/d/a.txt"}},
         {"source:/d/a.txt.aes", "source:/d/a.txt"}},
        {"plain file beside a plain file named like its result",
         {"/d/n", "/d/n.aes"},
         {{"/d/n", "/d/n.aes"}, {"/d/n.aes", "/d/n.aes.aes"}},
         {"source:/d/n.aes", ""}},
        {"two encrypted files that restore the same name: the first by path keeps it",
         {"/d/y.aes", "/d/x.aes"},
         {{"/d/y.aes", "/d/a.txt"}, {"/d/x.aes", "/d/a.txt"}},
         {"result:/d/x.aes", ""}},
        {"a result may replace its own source", {"/d/report"}, {{"/d/report", "/d/report"}}, {""}},
        {"a file found twice claims its place once",
         {"/d/report", "/d/report"},
         {{"/d/report", "/d/report"}, {"/d/report", "/d/report"}},
         {"", "result:/d/report"}},
        {"a destination that is no file of the job is free, whatever is there now",
         {"/d/a.txt"},
         {{"/d/a.txt", "/d/a.txt.aes"}},
         {""}},
        {"the source of a file that is not being placed still counts",
         {"/d/a.txt", "/d/b.aes", "/d/failed.txt"},
         {{"/d/b.aes", "/d/failed.txt"}},
         {"source:/d/failed.txt"}},
        {"paths are compared after resolving . and ..",
         {"/d/sub/../a.txt", "/d/./a.txt.aes"},
         {{"/d/sub/../a.txt", "/d/sub/../a.txt.aes"}},
         {"source:/d/./a.txt.aes"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(judge(c), c.expected) << c.name;
    }
}
