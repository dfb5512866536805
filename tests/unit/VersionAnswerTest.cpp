#include "about/VersionAnswer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quillmarsh;

TEST(VersionAnswerTest, RequestBytes) {
    EXPECT_EQ(updateRequest("www.quillmarsh.example"),
              "GET //bin/pro_latest.txt HTTP/1.1\r\nHost: www.quillmarsh.example\r\n\r\n");
}

TEST(VersionAnswerTest, VersionBetweenTheTags) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<version>1.2.0</version>", "1.2.0"},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n<version>1.2.0</version>\r\n", "1.2.0"},
        {"<VERSION>1.3.0</Version>", "1.3.0"},
        {"", ""},
        {"latest 1.2.0", ""},                        // a number outside the tags is not seen
        {"1.0.0 <version>2.0.0</version>", "2.0.0"}, // nor one before them
        {"<version>1.2.0", ""},                      // no closing tag
        {"<version>\n1.2.0</version>", ""},          // the span never crosses a line end
        {"<version>1.2.0\r\n</version>", ""},
        {"<version>1x2y3</version>", "1x2y3"}, // the separators match any character
        {"<version>12.0</version>", ""},       // three numbers are needed
        {"<version>v1.10.3-beta</version>", "1.10.3"},
        {"<version>1.2.0</version> <version>9.9.9</version>", "1.2.0"}, // first number of the span
        {"<version>x</version> <version>9.9.9</version>", "9.9.9"},     // the span runs to the last tag
        {std::string("<version>1.2.0\0</version>", 25), ""},            // the text ends at a zero byte
    };
    for (const auto& [answer, version] : cases) {
        EXPECT_EQ(remoteVersionIn(answer), version) << answer;
    }
}

TEST(VersionAnswerTest, ByteWiseComparison) {
    struct Case {
        const char* remote;
        bool newer;
    };
    const std::vector<Case> cases = {
        {"1.2.0", true},  {"1.1.3", true},   {"2.0.0", true},   {"10.0.0", true}, // '0' sorts after '.'
        {"1.1.2", false}, {"1.1.10", false}, {"1.0.99", false}, {"", false},
        {"1.1.2x", true}, // the running version is a prefix of it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isNewerVersion(c.remote, "1.1.2"), c.newer) << c.remote;
    }
}

TEST(VersionAnswerTest, JudgeAnswer) {
    const UpdateResult newer = judgeAnswer("<version>1.2.0</version>", "1.1.2");
    EXPECT_EQ(newer.state, UpdateState::NewerAvailable);
    EXPECT_EQ(newer.remoteVersion, "1.2.0");
    for (const char* answer : {"<version>1.1.2</version>", "<version>1.1.10</version>",
                               "<version>1.0.0</version>", "404 Not Found", ""}) {
        const UpdateResult result = judgeAnswer(answer, "1.1.2");
        EXPECT_EQ(result.state, UpdateState::UpToDate) << answer;
        EXPECT_EQ(result.remoteVersion, "") << answer;
    }
}
