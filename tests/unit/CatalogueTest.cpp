#include "crypto/Catalogue.h"
#include "crypto/CipherContext.h"
#include "crypto/HashFactory.h"

#include <cryptopp/filters.h>
#include <gtest/gtest.h>

using namespace quillmarsh;

TEST(CatalogueTest, NamesAndNumbers) {
    CipherCatalogue ciphers;
    EXPECT_EQ(ciphers.ciphers.lookup("aes"), 1);
    EXPECT_EQ(ciphers.ciphers.lookup("rijndael"), 2);
    EXPECT_EQ(ciphers.ciphers.nameOf(2), "rijndael");
    EXPECT_EQ(ciphers.ciphers.lookup("AES"), 0);
    EXPECT_EQ(ciphers.keyLengths.lookup("192"), 24);
    DigestCatalogue digests;
    EXPECT_EQ(digests.digests.lookup(" sha1"), 0);
    EXPECT_EQ(digests.digests.lookup("SHA1"), 0);
    EXPECT_EQ(digests.digests.nameOf(16), "");
    EXPECT_EQ(digests.digests.nameOf(6), "sha3-512");
}
