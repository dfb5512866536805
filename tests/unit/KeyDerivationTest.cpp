#include "crypto/KeyDerivation.h"

#include "platform/TextConversion.h"
#include "unit/support/CryptoTestSupport.h"

#include <cryptopp/pwdbased.h>
#include <cryptopp/sha3.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

using namespace quillmarsh;
using namespace quillmarsh::test;

namespace {

Bytes asBytes(const CryptoPP::SecByteBlock& block) {
    return Bytes(block.begin(), block.end());
}

Bytes textBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

} // namespace

TEST(KeyDerivationTest, LiteKeyIsThePasswordRepeatedToTheKeyLength) {
    EXPECT_EQ(asBytes(KeyDerivation(L"abc", 16, true)), textBytes("abcabcabcabcabca"));
    EXPECT_EQ(asBytes(KeyDerivation(L"abc", 24, true)), textBytes("abcabcabcabcabcabcabcabc"));
    EXPECT_EQ(asBytes(KeyDerivation(L"0123456789abcdefXYZ", 16, true)), textBytes("0123456789abcdef"));
}

TEST(KeyDerivationTest, CharactersAboveU00FFCountByTheirLowByte) {
    // U+0161 and U+0162 have the low bytes of 'a' and 'b'; U+20AC keeps 0xAC.
    const std::wstring high = L"\u0161\u0162\u20ac";
    const std::wstring low = L"ab\u00ac";
    EXPECT_EQ(asBytes(KeyDerivation(high, 16, true)), asBytes(KeyDerivation(low, 16, true)));
    EXPECT_EQ(asBytes(deriveKeyWithIterations(high, 32, false, 100)),
              asBytes(deriveKeyWithIterations(low, 32, false, 100)));
}

TEST(KeyDerivationTest, MatchesAnIndependentPbkdf2Computation) {
    std::ifstream vectors(std::string(QUILLMARSH_TEST_DATA_DIR) + "/pbkdf2_vectors.txt");
    ASSERT_TRUE(vectors) << "missing tests/data/pbkdf2_vectors.txt";
    bool sawProductionCount = false;
    for (std::string line; std::getline(vectors, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string password, length, iterations, hex;
        std::getline(fields, password, '\t');
        std::getline(fields, length, '\t');
        std::getline(fields, iterations, '\t');
        std::getline(fields, hex, '\t');
        const unsigned count = static_cast<unsigned>(std::stoul(iterations));
        SCOPED_TRACE(line);
        auto key = count == kKeyDerivationIterations
                       ? KeyDerivation(widen(password), std::stoul(length), false)
                       : deriveKeyWithIterations(widen(password), std::stoul(length), false, count);
        EXPECT_EQ(asBytes(key), fromHex(hex));
        sawProductionCount = sawProductionCount || count == kKeyDerivationIterations;
    }
    EXPECT_TRUE(sawProductionCount);
}

// Beyond the vectors: keys longer than one digest and passwords longer than the hash's block, against
// the library's own PBKDF2.
TEST(KeyDerivationTest, MatchesTheLibraryPbkdf2ForLongKeysAndPasswords) {
    for (const std::wstring& password : {std::wstring(L"p"), std::wstring(71, L'x'), std::wstring(72, L'y'),
                                         std::wstring(73, L'z'), std::wstring(200, L'w')}) {
        for (std::size_t length : {1u, 63u, 64u, 65u, 130u}) {
            SCOPED_TRACE(std::to_string(password.size()) + " characters, " + std::to_string(length) +
                         " bytes");
            const Bytes secret(password.begin(), password.end());
            Bytes salt(length);
            for (std::size_t i = 0; i < length; ++i) {
                salt[i] = secret[i % secret.size()];
            }
            Bytes expected(length);
            CryptoPP::PKCS5_PBKDF2_HMAC<CryptoPP::SHA3_512>().DeriveKey(expected.data(), expected.size(), 0,
                                                                        secret.data(), secret.size(),
                                                                        salt.data(), salt.size(), 3, 0.0);
            EXPECT_EQ(asBytes(deriveKeyWithIterations(password, length, false, 3)), expected);
        }
    }
}

TEST(KeyDerivationTest, SamePasswordAlwaysGivesTheSameKeyOfTheRequestedLength) {
    for (std::size_t length : {16u, 24u, 32u}) {
        auto first = deriveKeyWithIterations(L"secret", length, false, 10);
        EXPECT_EQ(first.size(), length);
        EXPECT_EQ(asBytes(first), asBytes(deriveKeyWithIterations(L"secret", length, false, 10)));
    }
}

TEST(KeyDerivationTest, EmptyPasswordIsRefused) {
    EXPECT_THROW(KeyDerivation(L"", 16, false), std::invalid_argument);
    EXPECT_THROW(KeyDerivation(L"", 16, true), std::invalid_argument);
}
