#include "common/Catalogue.h"

#include "crypto/CipherContext.h"
#include "crypto/CompressionCodecs.h"
#include "crypto/HashFactory.h"
#include "unit/support/PublishedDigests.h"

#include <algorithm>
#include <boost/iostreams/device/back_inserter.hpp>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <gtest/gtest.h>
#include <ostream>
#include <set>

using namespace quillmarsh;
using quillmarsh::test::kPublishedDigests;
using quillmarsh::test::PublishedDigest;

namespace {

std::string fromHex(const std::string& hex) {
    std::string bytes;
    CryptoPP::StringSource(hex, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(bytes)));
    return bytes;
}

std::string toHex(const std::string& bytes) {
    std::string hex;
    CryptoPP::StringSource(bytes, true, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), false));
    return hex;
}

std::string reverseBytes(std::string bytes) {
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

CryptoPP::SecByteBlock keyBytes(const std::string& bytes) {
    return CryptoPP::SecByteBlock(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
}

// Runs data through a fresh context, as the cipher stream does.
std::string transform(Direction direction, CipherId cipher, ModeId mode, const CryptoPP::SecByteBlock& key,
                      const std::string& iv, const std::string& data,
                      CryptoPP::BlockPaddingSchemeDef::BlockPaddingScheme padding =
                          CryptoPP::BlockPaddingSchemeDef::DEFAULT_PADDING) {
    auto context = CipherContext::create(direction, cipher, mode, key,
                                         reinterpret_cast<const CryptoPP::byte*>(iv.data()));
    if (!context) {
        ADD_FAILURE() << "no context for cipher " << cipher << " mode " << mode;
        return {};
    }
    std::string out;
    CryptoPP::StringSource(
        data, true,
        new CryptoPP::StreamTransformationFilter(context->mode(), new CryptoPP::StringSink(out), padding));
    return out;
}

std::string digestOf(DigestId id, const std::string& data) {
    auto hash = makeHash(id);
    std::string out;
    CryptoPP::StringSource(data, true, new CryptoPP::HashFilter(*hash, new CryptoPP::StringSink(out)));
    return out;
}

class StringByteSink : public ByteSink {
  public:
    explicit StringByteSink(std::string& out) : out_(&out) {}
    void write(const char* data, std::size_t n) override { out_->append(data, n); }

  private:
    std::string* out_;
};

// Feeds the data to a codec in pieces of the given size (the whole at once by default); compressors are
// told the size, as the stages tell them.
std::string pushThrough(const std::string& data, CompressionId id, int level, bool compress,
                        std::size_t piece = std::string::npos) {
    std::string out;
    StringByteSink sink(out);
    auto codec = compress ? makeCompressor(id, level, data.size()) : makeDecompressor(id);
    for (std::size_t done = 0; done < data.size();) {
        const std::size_t n = std::min(piece, data.size() - done);
        codec->update(data.data() + done, n, sink);
        done += n;
    }
    codec->finish(sink); // lets the compressors write their ends
    return out;
}

} // namespace

TEST(CatalogueTest, NamesAndNumbers) {
    CipherCatalogue ciphers;
    DigestCatalogue digests;
    CompressionCatalogue compressions;
    struct Case {
        const NameTable& table;
        std::map<std::string, int> entries;
    };
    const Case cases[] = {
        {ciphers.ciphers,
         {{"aes", 1}, {"rijndael", 2}, {"serpent", 3}, {"twofish", 4}, {"rc6", 5}, {"mars", 6}}},
        {ciphers.modes, {{"cbc", 1}, {"cfb", 2}, {"ecb", 3}, {"ofb", 4}, {"ctr", 5}}},
        {ciphers.keyLengths, {{"128", 16}, {"192", 24}, {"256", 32}}},
        {digests.digests,
         {{"crc32", 1},
          {"sha1", 2},
          {"sha256", 3},
          {"sha512", 4},
          {"sha3-256", 5},
          {"sha3-512", 6},
          {"shake-128", 7},
          {"shake-256", 8},
          {"whirlpool", 9},
          {"tiger", 10},
          {"ripemd128", 11},
          {"ripemd256", 12},
          {"ripemd320", 13},
          {"blake2b", 14},
          {"blake2s", 15}}},
        {compressions.compressions, {{"gzip", 1}, {"bzip2", 2}, {"lzma", 3}, {"zstd", 4}}},
        {compressions.levels, {{"fastest", 1}, {"fast", 3}, {"normal", 5}, {"good", 7}, {"best", 9}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.table.entries(), c.entries);
        for (const auto& [name, number] : c.entries) {
            EXPECT_EQ(c.table.lookup(name), number) << name;
            EXPECT_EQ(c.table.nameOf(number), name) << number;
            // Exact comparison: capitals, blanks on either side and prefixes are unknown.
            std::string upper = name;
            for (char& ch : upper) {
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            }
            if (upper != name) {
                EXPECT_EQ(c.table.lookup(upper), 0) << upper;
            }
            EXPECT_EQ(c.table.lookup(" " + name), 0) << name;
            EXPECT_EQ(c.table.lookup(name + " "), 0) << name;
            EXPECT_EQ(c.table.lookup(name.substr(0, name.size() - 1)), 0) << name;
        }
        EXPECT_EQ(c.table.lookup(""), 0);
        EXPECT_EQ(c.table.nameOf(0), "");
        EXPECT_EQ(c.table.nameOf(-1), "");
    }
    EXPECT_EQ(digests.digests.nameOf(16), "");
    EXPECT_EQ(ciphers.ciphers.lookup("Rijndael"), 0);
    EXPECT_EQ(digests.digests.lookup("SHA1"), 0);
    EXPECT_EQ(digests.digests.lookup(" sha1"), 0);
}

TEST(CatalogueTest, RijndaelIsAesUnderItsOwnNumber) {
    CipherCatalogue ciphers;
    EXPECT_EQ(ciphers.ciphers.lookup("rijndael"), kCipherRijndael);
    EXPECT_EQ(ciphers.ciphers.nameOf(kCipherRijndael), "rijndael");
    EXPECT_EQ(ciphers.ciphers.nameOf(kCipherAes), "aes");

    const auto key = keyBytes(std::string(32, '\x5a'));
    const std::string iv(16, '\x01');
    const std::string data = "the same bytes under either name";
    for (ModeId mode = kModeCbc; mode <= kModeCtr; ++mode) {
        const std::string asAes = transform(Direction::Encrypt, kCipherAes, mode, key, iv, data);
        EXPECT_EQ(transform(Direction::Encrypt, kCipherRijndael, mode, key, iv, data), asAes) << mode;
        EXPECT_EQ(transform(Direction::Decrypt, kCipherRijndael, mode, key, iv, asAes), data) << mode;
    }
}

TEST(CatalogueTest, DigestSizesAndOptionsDialogFigures) {
    DigestCatalogue digests;
    struct Case {
        const char* name;
        std::size_t bytes;
        int shownDigestBits;
        int shownBlockBits;
    };
    const Case cases[] = {
        {"crc32", 4, 32, 32},         {"sha1", 20, 160, 512},       {"sha256", 32, 256, 512},
        {"sha512", 64, 512, 1024},    {"sha3-256", 32, 256, 1088},  {"sha3-512", 64, 512, 576},
        {"shake-128", 32, 256, 1344}, {"shake-256", 64, 512, 1088}, {"whirlpool", 64, 512, 512},
        {"tiger", 24, 192, 512},      {"ripemd128", 16, 128, 512},  {"ripemd256", 32, 256, 512},
        {"ripemd320", 40, 320, 512},  {"blake2b", 64, 512, 1024},   {"blake2s", 32, 256, 512},
    };
    for (const Case& c : cases) {
        const DigestId id = digests.digests.lookup(c.name);
        EXPECT_EQ(DigestCatalogue::digestSize(id), c.bytes) << c.name;
        EXPECT_EQ(digests.shownDigestBits(c.name), c.shownDigestBits) << c.name;
        EXPECT_EQ(digests.shownBlockBits(c.name), c.shownBlockBits) << c.name;
        // The hash object really produces that many bytes.
        auto hash = makeHash(id);
        ASSERT_NE(hash, nullptr) << c.name;
        EXPECT_EQ(hash->DigestSize(), c.bytes) << c.name;
        EXPECT_EQ(digestOf(id, "abc").size(), c.bytes) << c.name;
    }
    EXPECT_EQ(digests.shownDigestBits("md5"), 160);
    EXPECT_EQ(digests.shownBlockBits("md5"), 512);
    EXPECT_EQ(digests.shownDigestBits("SHA3-256"), 160);
    EXPECT_EQ(DigestCatalogue::digestSize(0), 0U);
    EXPECT_EQ(DigestCatalogue::digestSize(16), 0U);
    EXPECT_EQ(makeHash(0), nullptr);
    EXPECT_EQ(makeHash(16), nullptr);

    CipherCatalogue ciphers;
    EXPECT_EQ(ciphers.blockBits("aes"), 128);
    EXPECT_EQ(ciphers.blockBits("mars"), 128);
    EXPECT_EQ(ciphers.blockBits("des"), 0);
}

// Every digest name of the catalogue, built by name, gives the digests its algorithm's documents
// publish, so a factory entry that builds the wrong algorithm (even one of the same size) fails here.
TEST(CatalogueTest, EveryDigestNameGivesItsPublishedDigests) {
    DigestCatalogue catalogue;
    std::set<std::string> answered;
    for (const PublishedDigest& row : kPublishedDigests) {
        SCOPED_TRACE(std::string(row.name) + " of \"" + row.message + "\"");
        const DigestId id = catalogue.digests.lookup(row.name);
        ASSERT_NE(id, 0);
        std::string hex = toHex(digestOf(id, row.message));
        if (id == kDigestCrc32) {
            // The library writes the CRC least significant byte first; documents print it the other way.
            hex = toHex(reverseBytes(fromHex(hex)));
        }
        EXPECT_EQ(hex, row.hex);
        answered.insert(row.name);
    }
    // A digest added to the catalogue needs its own published answer above.
    for (const auto& [name, id] : catalogue.digests.entries()) {
        EXPECT_TRUE(answered.count(name)) << name << " has no published digest";
    }
}

TEST(CatalogueTest, EveryCipherModeAndKeyLengthRoundTrips) {
    CipherCatalogue catalogue;
    const std::string iv = fromHex("000102030405060708090a0b0c0d0e0f");
    for (const auto& [cipherName, cipher] : catalogue.ciphers.entries()) {
        for (const auto& [modeName, mode] : catalogue.modes.entries()) {
            for (const auto& [keyName, keyLength] : catalogue.keyLengths.entries()) {
                std::string keyText(static_cast<std::size_t>(keyLength), '\0');
                for (std::size_t i = 0; i < keyText.size(); ++i) {
                    keyText[i] = static_cast<char>(i * 7 + 1);
                }
                const auto key = keyBytes(keyText);
                const bool padded = mode == kModeCbc || mode == kModeEcb;
                for (std::size_t size : {0U, 1U, 16U, 33U}) {
                    const std::string label =
                        cipherName + "/" + modeName + "/" + keyName + "/" + std::to_string(size);
                    const std::string plain(size, 'q');
                    const std::string sealed = transform(Direction::Encrypt, cipher, mode, key, iv, plain);
                    EXPECT_EQ(sealed.size(), padded ? (size / 16 + 1) * 16 : size) << label;
                    if (size > 0) {
                        EXPECT_NE(sealed.substr(0, size), plain) << label;
                    }
                    EXPECT_EQ(transform(Direction::Decrypt, cipher, mode, key, iv, sealed), plain) << label;
                }
            }
        }
    }
    const auto key = keyBytes(std::string(16, 'k'));
    EXPECT_EQ(CipherContext::create(Direction::Encrypt, 0, kModeCbc, key,
                                    reinterpret_cast<const CryptoPP::byte*>(iv.data())),
              nullptr);
    EXPECT_EQ(CipherContext::create(Direction::Encrypt, kCipherAes, 6, key,
                                    reinterpret_cast<const CryptoPP::byte*>(iv.data())),
              nullptr);
}

// NIST SP 800-38A, F.2.1/F.2.2 (CBC-AES128) and F.5.1/F.5.2 (CTR-AES128), first two blocks.
TEST(CatalogueTest, AesKnownAnswers) {
    const auto key = keyBytes(fromHex("2b7e151628aed2a6abf7158809cf4f3c"));
    const std::string plain = fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    struct Case {
        ModeId mode;
        const char* iv;
        const char* cipherText;
    };
    const Case cases[] = {
        {kModeCbc, "000102030405060708090a0b0c0d0e0f",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
        {kModeCtr, "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
         "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"},
    };
    const auto noPadding = CryptoPP::BlockPaddingSchemeDef::NO_PADDING;
    for (const Case& c : cases) {
        const std::string iv = fromHex(c.iv);
        EXPECT_EQ(toHex(transform(Direction::Encrypt, kCipherAes, c.mode, key, iv, plain, noPadding)),
                  c.cipherText)
            << c.mode;
        EXPECT_EQ(
            transform(Direction::Decrypt, kCipherAes, c.mode, key, iv, fromHex(c.cipherText), noPadding),
            plain)
            << c.mode;
    }
}

namespace {

struct CipherKnownAnswer {
    const char* cipher;    // cipher name of the catalogue
    const char* keyLength; // key-length name of the catalogue
    const char* key;
    const char* plain;
    const char* sealed;
};

// One block per cipher name and key length, from each algorithm's own published vectors:
// - aes and rijndael: FIPS-197, appendices C.1, C.2 and C.3;
// - serpent: the NESSIE vectors on the Serpent authors' page, set 1, vector 0 of each key size
//   (the NESSIE files write bytes in the order the cipher reads them; the AES-submission files print
//   them reversed);
// - twofish: the Twofish submission's tables known-answer test (ecb_tbl.txt), I=3 for 128-bit keys and
//   I=4 for 192 and 256, as the Twofish book's appendix B.2 reprints them;
// - rc6: "The RC6 Block Cipher" (Rivest, Robshaw, Sidney, Yin), version 1.1, appendix test vectors;
// - mars: the example vectors of IBM's MARS submission (keys built from earlier results).
const CipherKnownAnswer kCipherKnownAnswers[] = {
    {"aes", "128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"aes", "192", "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"aes", "256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"rijndael", "128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"rijndael", "192", "000102030405060708090a0b0c0d0e0f1011121314151617",
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"rijndael", "256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"serpent", "128", "80000000000000000000000000000000", "00000000000000000000000000000000",
     "264e5481eff42a4606abda06c0bfda3d"},
    {"serpent", "192", "800000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
     "9e274ead9b737bb21efcfca548602689"},
    {"serpent", "256", "8000000000000000000000000000000000000000000000000000000000000000",
     "00000000000000000000000000000000", "a223aa1288463c0e2be38ebd825616c0"},
    {"twofish", "128", "9f589f5cf6122c32b6bfec2f2ae8c35a", "d491db16e7b1c39e86cb086b789f5419",
     "019f9809de1711858faac3a3ba20fbc3"},
    {"twofish", "192", "88b2b2706b105e36b446bb6d731a1e88efa71f788965bd44", "39da69d6ba4997d585b6dc073ca341b2",
     "182b02d81497ea45f9daacdc29193a65"},
    {"twofish", "256", "d43bb7556ea32e46f2a282b7d45b4e0d57ff739d4dc92c1bd7fc01700cc8216f",
     "90afe91bb288544f2c32dc239b2635e6", "6cb4561c40bf0a9705931cb6d408e7fa"},
    {"rc6", "128", "0123456789abcdef0112233445566778", "02132435465768798a9bacbdcedfe0f1",
     "524e192f4715c6231f51f6367ea43f18"},
    {"rc6", "192", "0123456789abcdef0112233445566778899aabbccddeeff0", "02132435465768798a9bacbdcedfe0f1",
     "688329d019e505041e52e92af95291d4"},
    {"rc6", "256", "0123456789abcdef0112233445566778899aabbccddeeff01032547698badcfe",
     "02132435465768798a9bacbdcedfe0f1", "c8241816f0d7e48920ad16a1674e5d48"},
    {"mars", "128", "cb14a1776abbc1cdafe7243def2cea02", "f94512a9b42d034ec4792204d708a69b",
     "225da2cb64b73f79069f21a5e3cb8522"},
    {"mars", "192", "d158860838874d9500000000000000000000000000000000", "93a953a82c10411dd158860838874d95",
     "4fa0e5f64893131712f01408d233e9f7"},
    {"mars", "256", "fba167983e7aef22317ce28c02aae1a3e8e5cc3cedbea82a99dbc39ad65e7227",
     "1344aba4d3c44708a8a72116d4f49384", "458335d95ea42a9f4dccd41aecc2390d"},
};

} // namespace

// Every cipher name at every key length, built by name through the context factory, encrypts and
// decrypts its published block, so swapped or misbuilt cipher entries fail here (ecb, one block, no
// padding: the mode adds nothing to the cipher's own answer).
TEST(CatalogueTest, EveryCipherNameAndKeyLengthGivesItsPublishedBlock) {
    CipherCatalogue catalogue;
    const auto noPadding = CryptoPP::BlockPaddingSchemeDef::NO_PADDING;
    std::set<std::pair<std::string, std::string>> answered;
    for (const CipherKnownAnswer& row : kCipherKnownAnswers) {
        SCOPED_TRACE(std::string(row.cipher) + "/" + row.keyLength);
        const CipherId cipher = catalogue.ciphers.lookup(row.cipher);
        const int keySize = catalogue.keyLengths.lookup(row.keyLength);
        ASSERT_NE(cipher, 0);
        const auto key = keyBytes(fromHex(row.key));
        ASSERT_EQ(key.size(), static_cast<std::size_t>(keySize));
        const std::string noIv(CipherContext::kIvSize, '\0');
        const ModeId ecb = catalogue.modes.lookup("ecb");
        EXPECT_EQ(toHex(transform(Direction::Encrypt, cipher, ecb, key, noIv, fromHex(row.plain), noPadding)),
                  row.sealed);
        EXPECT_EQ(
            toHex(transform(Direction::Decrypt, cipher, ecb, key, noIv, fromHex(row.sealed), noPadding)),
            row.plain);
        answered.insert({row.cipher, row.keyLength});
    }
    for (const auto& [cipherName, cipher] : catalogue.ciphers.entries()) {
        for (const auto& [keyName, keyLength] : catalogue.keyLengths.entries()) {
            EXPECT_TRUE(answered.count({cipherName, keyName}))
                << cipherName << "/" << keyName << " has no row";
        }
    }
}

TEST(CatalogueTest, CompressionCodecsRoundTrip) {
    std::string data;
    for (int i = 0; data.size() < 200000; ++i) {
        data += "line " + std::to_string(i % 97) + " of a compressible text\n";
    }
    CompressionCatalogue catalogue;
    for (const auto& [name, id] : catalogue.compressions.entries()) {
        for (const auto& [levelName, level] : catalogue.levels.entries()) {
            const std::string packed = pushThrough(data, id, level, true);
            EXPECT_LT(packed.size(), data.size() / 4) << name << " " << levelName;
            EXPECT_EQ(pushThrough(packed, id, 0, false), data) << name << " " << levelName;
        }
        EXPECT_EQ(pushThrough(pushThrough("", id, 5, true), id, 0, false), "") << name;
        // Small pieces on both sides, through contexts used before by larger inputs.
        const std::string small = data.substr(0, 3000);
        EXPECT_EQ(pushThrough(pushThrough(small, id, 9, true, 7), id, 0, false, 5), small) << name;
    }
    // No compression: the chain copies.
    EXPECT_EQ(pushThrough(data, 0, 5, true), data);
    EXPECT_EQ(pushThrough(data, 0, 0, false), data);
}
