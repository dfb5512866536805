// Golden files of the modern format: made once by tests/data/golden/modern/make_modern_golden.sh and
// checked in. Every build must decrypt and verify them, through the program as a user runs it, to the bytes
// they were made from; and none of them may open with another password.
#include "CliRunner.h"
#include "crypto/modern/ModernFormat.h"

#include <cctype>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/sha.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <stdexcept>

using namespace quillmarsh;
using namespace quillmarsh::clitest;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

const fs::path kModernGolden = fs::path(QUILLMARSH_TEST_DATA_DIR) / "golden" / "modern";

struct ModernGolden {
    std::string file;
    std::string compression;
    std::uint32_t passes = 0;
    std::uint32_t memoryKiB = 0;
    std::string restoredName;
    std::uintmax_t size = 0;
    std::string sha256;
    friend void PrintTo(const ModernGolden& g, std::ostream* os) { *os << g.file; }
};

struct ModernManifest {
    std::string password;
    std::vector<ModernGolden> files;
};

ModernManifest readModernManifest() {
    ModernManifest manifest;
    std::ifstream in(kModernGolden / "vectors.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() == 2 && fields[0] == "password") {
            manifest.password = fields[1];
        } else if (fields.size() == 7) {
            manifest.files.push_back({fields[0], fields[1], static_cast<std::uint32_t>(std::stoul(fields[2])),
                                      static_cast<std::uint32_t>(std::stoul(fields[3])), fields[4],
                                      std::stoull(fields[5]), fields[6]});
        } else {
            throw std::runtime_error("bad line in vectors.txt: " + line);
        }
    }
    return manifest;
}

const ModernManifest& manifest() {
    static const ModernManifest m = readModernManifest();
    return m;
}

std::string sha256Of(const fs::path& path) {
    CryptoPP::SHA256 hash;
    std::string hex;
    CryptoPP::FileSource(
        path.c_str(), true,
        new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), false)));
    return hex;
}

std::uint32_t u32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

} // namespace

class ModernGoldenTest : public ::testing::TestWithParam<ModernGolden> {};

// The file opens with its password, whole, to its original name and bytes; its header holds the cost it
// was made with.
TEST_P(ModernGoldenTest, DecryptsToItsKnownBytes) {
    const ModernGolden& g = GetParam();
    const std::string bytes = readText(kModernGolden / g.file);
    ASSERT_GE(bytes.size(), modern::kHeaderSize);
    EXPECT_EQ(u32At(bytes, modern::kOffsetOpsLimit), g.passes);
    EXPECT_EQ(u32At(bytes, modern::kOffsetMemoryKiB), g.memoryKiB);
    // "v2-" files were made by the current version; the others by the first, which every build still reads.
    EXPECT_EQ(static_cast<int>(bytes[modern::kOffsetVersion]), g.file.rfind("v2-", 0) == 0 ? 2 : 1);
    Sandbox box;
    fs::copy_file(kModernGolden / g.file, box.data() / g.file);
    const CliResult result = box.run({"-q", "-m", "decrypt", box.data().string()}, manifest().password);
    ASSERT_EQ(result.status, 0) << result.out << result.err << readText(box.logFile());
    ASSERT_EQ(listFiles(box.data()), std::vector<std::string>{g.restoredName});
    const fs::path restored = box.data() / g.restoredName;
    EXPECT_EQ(fs::file_size(restored), g.size);
    EXPECT_EQ(sha256Of(restored), g.sha256);
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
}

INSTANTIATE_TEST_SUITE_P(Golden, ModernGoldenTest, ::testing::ValuesIn(manifest().files),
                         [](const auto& instance) {
                             std::string name;
                             for (char c : instance.param.file) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// Verification finds every golden file whole; another password opens none of them, and says so.
TEST(ModernGoldenFolderTest, AllVerifyAndNoneOpensWithAnotherPassword) {
    Sandbox box;
    std::set<std::string> listed;
    for (const ModernGolden& g : manifest().files) {
        listed.insert(g.file);
        fs::copy_file(kModernGolden / g.file, box.data() / g.file);
    }
    for (const auto& entry : fs::directory_iterator(kModernGolden)) {
        const std::string name = entry.path().filename().string();
        if (name != "vectors.txt" && name != "make_modern_golden.sh") {
            EXPECT_TRUE(listed.count(name)) << name << " is not in vectors.txt";
        }
    }
    ASSERT_FALSE(listed.empty());
    const CliResult verified = box.run({"-q", "-m", "verify", box.data().string()}, manifest().password);
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
    for (const std::string& name : listed) {
        EXPECT_THAT(verified.out, HasSubstr("OK  " + (box.data() / name).string() + "\n"));
    }
    const CliResult wrong = box.run({"-q", "-m", "verify", box.data().string()}, "golden-modern-2");
    EXPECT_EQ(wrong.status, 1);
    for (const std::string& name : listed) {
        EXPECT_THAT(wrong.out, HasSubstr("FAILED  " + (box.data() / name).string() +
                                         ": Verification failed: wrong password, or the file is damaged\n"));
    }
}
