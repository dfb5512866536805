#include "crypto/Catalogue.h"

#include "crypto/CipherContext.h"
#include "crypto/CompressionFilters.h"
#include "crypto/HashFactory.h"

#include <boost/iostreams/device/back_inserter.hpp>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <gtest/gtest.h>
#include <ostream>

using namespace quillmarsh;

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

std::string pushThrough(const std::string& data, CompressionId id, int level, bool compress) {
    std::string out;
    {
        OutputChain chain;
        if (compress) {
            pushCompressor(chain, id, level);
        } else {
            pushDecompressor(chain, id);
        }
        chain.push(boost::iostreams::back_inserter(out));
        std::ostream stream(&chain);
        stream.write(data.data(), static_cast<std::streamsize>(data.size()));
        stream.flush();
    } // closing the chain lets the filters write their ends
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

// Published test vectors: FIPS 180 and FIPS 202 examples, RFC 7693 appendix A, and the CRC-32 check
// value of "123456789" (0xCBF43926, which Crypto++ emits least significant byte first).
TEST(CatalogueTest, KnownAnswerDigests) {
    struct Case {
        DigestId id;
        const char* input;
        const char* hex;
    };
    const Case cases[] = {
        {1, "123456789", "2639f4cb"},
        {2, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {3, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {5, "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
        {6, "abc",
         "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e"
         "10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
        {7, "", "7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26"},
        {8, "",
         "46b9dd2b0ba88d13233b3feb743eeb243fcd52ea62b81b82b50c27646ed5762f"
         "d75dc4ddd8c0f200cb05019d67b592f6fc821c49479ab48640292eacb3b7c4be"},
        {14, "abc",
         "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
         "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923"},
        {15, "abc", "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toHex(digestOf(c.id, c.input)), c.hex) << "digest " << c.id;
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

TEST(CatalogueTest, CompressionFiltersRoundTrip) {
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
    }
    // No compression: the chain copies.
    EXPECT_EQ(pushThrough(data, 0, 5, true), data);
    EXPECT_EQ(pushThrough(data, 0, 0, false), data);
}
