// Golden files: encrypted files made once by tests/data/golden/make_golden.sh and checked in. Every build
// must decrypt them, through the program as a user runs it, to the bytes they were made from.
#include "CliRunner.h"
#include "common/SingleFile.h"
#include "crypto/BlockFinder.h"
#include "crypto/HeaderCodec.h"
#include "crypto/KeyDerivation.h"
#include "platform/TextConversion.h"

#include <cctype>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/sha.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quillmarsh;
using namespace quillmarsh::clitest;
namespace fs = std::filesystem;

namespace {

const fs::path kGoldenFolder = fs::path(QUILLMARSH_TEST_DATA_DIR) / "golden";

struct GoldenFile {
    std::string file;
    std::string cipher;
    std::string keyLength;
    std::string mode;
    std::string kind; // "current" or "lite"
    std::size_t blocks = 0;
    std::string digest;      // content digest named in its headers
    std::string compression; // compression named in its headers, "none" for none
    std::string restoredName;
    std::uintmax_t size = 0;
    std::string sha256;
    friend void PrintTo(const GoldenFile& g, std::ostream* os) { *os << g.file; }
};

struct Manifest {
    std::string password;
    std::vector<GoldenFile> files;
};

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) {
        fields.push_back(field);
    }
    return fields;
}

Manifest readManifest() {
    Manifest manifest;
    std::ifstream in(kGoldenFolder / "vectors.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        auto fields = splitTabs(line);
        if (fields.size() == 2 && fields[0] == "password") {
            manifest.password = fields[1];
        } else if (fields.size() == 11) {
            manifest.files.push_back({fields[0], fields[1], fields[2], fields[3], fields[4],
                                      std::stoul(fields[5]), fields[6], fields[7], fields[8],
                                      std::stoull(fields[9]), fields[10]});
        } else {
            throw std::runtime_error("bad line in vectors.txt: " + line);
        }
    }
    return manifest;
}

const Manifest& manifest() {
    static const Manifest m = readManifest();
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

std::string testName(const GoldenFile& g) {
    std::string name;
    for (char c : g.file) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

} // namespace

class GoldenFileTest : public ::testing::TestWithParam<GoldenFile> {};

// The file still has the shape it was made with: its blocks are found with the job's key (current
// files), or its header is recognised as the lighter edition's with the lighter edition's key, and the
// headers name the content digest and the compression it was made with.
TEST_P(GoldenFileTest, HasTheShapeItWasMadeWith) {
    const GoldenFile& g = GetParam();
    CipherCatalogue ciphers;
    const CipherId cipher = ciphers.ciphers.lookup(g.cipher);
    const ModeId mode = ciphers.modes.lookup(g.mode);
    const auto keyBytes = static_cast<std::size_t>(ciphers.keyLengths.lookup(g.keyLength));
    const DigestId digest = DigestCatalogue().digests.lookup(g.digest);
    const CompressionId compression = CompressionCatalogue().compressions.lookup(g.compression);
    const std::wstring password = widen(manifest().password);
    const fs::path path = kGoldenFolder / g.file;
    std::vector<EncryptedFileHeader> headers;
    if (g.kind == "lite") {
        EncryptedFileHeader header;
        ASSERT_EQ(probeHeader(path, 0, cipher, mode, KeyDerivation(password, keyBytes, true), header),
                  kVersionLite);
        headers.push_back(header);
    } else {
        ASSERT_EQ(g.kind, "current");
        SingleFile file(path);
        for (const BlockExtent& block :
             findBlocks(file, cipher, mode, KeyDerivation(password, keyBytes, false))) {
            EXPECT_EQ(block.header.version(), kVersionCurrent);
            EXPECT_EQ(block.header.blockCount(), g.blocks);
            EXPECT_EQ(block.header.originalSize(), g.size);
            headers.push_back(block.header);
        }
    }
    ASSERT_EQ(headers.size(), g.blocks);
    for (const EncryptedFileHeader& header : headers) {
        EXPECT_EQ(header.digestId(), digest);
        EXPECT_EQ(header.compressionId(), compression);
    }
}

// Decrypting the file with the settings it was made with restores its original name and bytes.
TEST_P(GoldenFileTest, DecryptsToItsKnownBytes) {
    const GoldenFile& g = GetParam();
    Sandbox box;
    fs::copy_file(kGoldenFolder / g.file, box.data() / g.file);
    CliResult result = box.run({"-q", "-m", "decrypt", "--set", "aes.encryptionAlgorithm=" + g.cipher,
                                "--set", "aes.keyLengthEncryption=" + g.keyLength, "--set",
                                "aes.operationMode=" + g.mode, box.data().string()},
                               manifest().password);
    ASSERT_EQ(result.status, 0) << result.out << result.err << readText(box.logFile());
    ASSERT_EQ(listFiles(box.data()), std::vector<std::string>{g.restoredName});
    const fs::path restored = box.data() / g.restoredName;
    EXPECT_EQ(fs::file_size(restored), g.size);
    EXPECT_EQ(sha256Of(restored), g.sha256);
    EXPECT_TRUE(listFiles(box.temporaries()).empty());
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenFileTest, ::testing::ValuesIn(manifest().files),
                         [](const auto& instance) { return testName(instance.param); });

// Nothing in the folder escapes the list, so a golden file cannot be left out of the tests by accident.
TEST(GoldenFolderTest, EveryGoldenFileIsListed) {
    std::set<std::string> listed;
    for (const GoldenFile& g : manifest().files) {
        listed.insert(g.file);
        EXPECT_TRUE(fs::is_regular_file(kGoldenFolder / g.file)) << g.file;
    }
    EXPECT_FALSE(manifest().password.empty());
    EXPECT_FALSE(manifest().files.empty());
    const std::set<std::string> notGolden{"vectors.txt", "make_golden.sh", ".gitattributes"};
    for (const auto& entry : fs::directory_iterator(kGoldenFolder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !notGolden.count(name)) {
            EXPECT_TRUE(listed.count(name)) << name << " is not in vectors.txt";
        }
    }
}
