// The modern format's pieces: the primitives against published vectors, the key derivation's layout
// against libsodium's own crypto_kdf, the chunk seal against the AEAD it stands for, and the header's and
// metadata's bytes and limits.
#include "crypto/modern/ModernFormat.h"

#include "crypto/modern/ChunkSeal.h"
#include "crypto/modern/ModernKeyring.h"
#include "crypto/modern/ModernKeys.h"
#include "crypto/modern/ModernMetadata.h"
#include "unit/support/CryptoTestSupport.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <string>

using namespace quillmarsh;
using namespace quillmarsh::modern;
using namespace quillmarsh::test;

namespace {

template <std::size_t N> std::array<std::uint8_t, N> arrayFromHex(const std::string& hex) {
    const Bytes bytes = fromHex(hex);
    std::array<std::uint8_t, N> out{};
    std::copy_n(bytes.begin(), N, out.begin());
    return out;
}

ModernHeader sampleHeader() {
    ModernHeader header;
    header.metadataLength = 64;
    header.kdf = {3, 262144};
    for (std::size_t i = 0; i < 16; ++i) {
        header.salt[i] = static_cast<std::uint8_t>(0x10 + i);
        header.fileId[i] = static_cast<std::uint8_t>(0x20 + i);
        header.noncePrefix[i] = static_cast<std::uint8_t>(0x30 + i);
    }
    return header;
}

} // namespace

// draft-irtf-cfrg-xchacha-03, A.3.1: the AEAD every chunk is sealed with.
TEST(ModernPrimitivesTest, XChaCha20Poly1305MatchesThePublishedVector) {
    ensureSodium();
    const Bytes key = fromHex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
    const Bytes nonce = fromHex("404142434445464748494a4b4c4d4e4f5051525354555657");
    const Bytes associated = fromHex("50515253c0c1c2c3c4c5c6c7");
    const std::string plain =
        "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for "
        "the future, sunscreen would be it.";
    const Bytes expected = fromHex("bd6d179d3e83d43b9576579493c0e939572a1700252bfaccbed2902c21396cbb731c7f1b0"
                                   "b4aa6440bf3a82f4eda7e39ae64c6"
                                   "708c54c216cb96b72e1213b4522f8c9ba40db5d945b11b69b982c1bb9e3f3fac2bc369488"
                                   "f76b2383565d3fff921f9664c9763"
                                   "7da9768812f615c68b13b52e"
                                   "c0875924c1c7987947deafd8780acf49");
    Bytes sealed(plain.size() + kTagSize);
    unsigned long long length = 0;
    ASSERT_EQ(crypto_aead_xchacha20poly1305_ietf_encrypt(
                  sealed.data(), &length, reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                  associated.data(), associated.size(), nullptr, nonce.data(), key.data()),
              0);
    EXPECT_EQ(sealed, expected);
}

// The reference implementation's Argon2id vector (t=2, m=64 MiB, p=1, "password", "somesalt"), in the
// encoded form libsodium verifies: the derivation our master keys come from.
TEST(ModernPrimitivesTest, Argon2idMatchesTheReferenceVector) {
    ensureSodium();
    const std::string encoded =
        "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$CTFhFdXPJO1aFaMaO6Mm5c8y7cJHAph8ArZWb2GRPPc";
    char stored[crypto_pwhash_STRBYTES] = {};
    std::copy(encoded.begin(), encoded.end(), stored);
    EXPECT_EQ(crypto_pwhash_argon2id_str_verify(stored, "password", 8), 0);
    EXPECT_NE(crypto_pwhash_argon2id_str_verify(stored, "passwore", 8), 0);
}

// Our master key is crypto_pwhash's Argon2id with the header's passes and KiB, nothing added.
TEST(ModernPrimitivesTest, MasterKeyIsLibsodiumsArgon2idOverThePasswordBytes) {
    const std::string password = "пароль-1";
    const auto salt = arrayFromHex<16>("000102030405060708090a0b0c0d0e0f");
    const SecretKey key =
        deriveMasterKey(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(password.data()),
                                                      password.size()),
                        salt, {2, 64});
    std::array<std::uint8_t, 32> expected{};
    ASSERT_EQ(crypto_pwhash_argon2id(expected.data(), expected.size(), password.data(), password.size(),
                                     salt.data(), 2, 64 * 1024, crypto_pwhash_argon2id_ALG_ARGON2ID13),
              0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), key.data()));
}

// With a 64-bit id padded with zeros and an 8-byte context, the file-key construction is libsodium's
// crypto_kdf: the file key is that construction with the whole 128-bit random id.
TEST(ModernPrimitivesTest, FileKeyConstructionIsCryptoKdfWidened) {
    ensureSodium();
    SecretKey master;
    for (std::size_t i = 0; i < master.size(); ++i) {
        master.data()[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    for (std::uint64_t id : {0ull, 1ull, 0x0102030405060708ull}) {
        std::array<std::uint8_t, 32> expected{};
        ASSERT_EQ(crypto_kdf_derive_from_key(expected.data(), expected.size(), id, "Quillmar", master.data()),
                  0);
        std::array<std::uint8_t, 16> salt{};
        for (std::size_t i = 0; i < 8; ++i) {
            salt[i] = static_cast<std::uint8_t>(id >> (8 * i));
        }
        const std::array<std::uint8_t, 16> personal{'Q', 'u', 'i', 'l', 'l', 'm', 'a', 'r'};
        const SecretKey derived = deriveKeyWithSaltAndPersonal(master, salt, personal);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), derived.data())) << id;
    }
    // Files of one master key get keys of their own.
    const SecretKey a = deriveFileKey(master, arrayFromHex<16>("00000000000000000000000000000001"));
    const SecretKey b = deriveFileKey(master, arrayFromHex<16>("00000000000000000000000000000002"));
    EXPECT_FALSE(std::equal(a.data(), a.data() + a.size(), b.data()));
}

// A chunk is the AEAD over the chunk, with the nonce of its index and kind and the header as associated
// data; a chunk opened as another index, kind, header or key fails.
TEST(ModernChunkSealTest, ChunksBindIndexKindHeaderAndKey) {
    const ModernHeader header = sampleHeader();
    SecretKey key;
    key.data()[0] = 1;
    const ChunkSeal seal(key, header);
    const std::string plain = "chunk content";
    Bytes sealed(plain.size() + kTagSize);
    seal.seal(sealed.data(), reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(), 5,
              ChunkKind::Content);

    const auto nonce = chunkNonce(header.noncePrefix, 5, ChunkKind::Content);
    EXPECT_EQ(Bytes(nonce.begin(), nonce.end()), fromHex("303132333435363738393a3b3c3d3e3f"
                                                         "00000000000005"
                                                         "00"));
    const auto associated = header.encode();
    Bytes direct(plain.size() + kTagSize);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        direct.data(), &length, reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
        associated.data(), associated.size(), nullptr, nonce.data(), key.data());
    EXPECT_EQ(sealed, direct);

    Bytes opened(plain.size());
    EXPECT_TRUE(seal.open(opened.data(), sealed.data(), sealed.size(), 5, ChunkKind::Content));
    EXPECT_EQ(std::string(opened.begin(), opened.end()), plain);
    EXPECT_FALSE(seal.open(opened.data(), sealed.data(), sealed.size(), 6, ChunkKind::Content));
    EXPECT_FALSE(seal.open(opened.data(), sealed.data(), sealed.size(), 5, ChunkKind::LastContent));
    ModernHeader otherHeader = header;
    otherHeader.kdf.opsLimit = 4;
    EXPECT_FALSE(
        ChunkSeal(key, otherHeader).open(opened.data(), sealed.data(), sealed.size(), 5, ChunkKind::Content));
    SecretKey otherKey;
    EXPECT_FALSE(
        ChunkSeal(otherKey, header).open(opened.data(), sealed.data(), sealed.size(), 5, ChunkKind::Content));
    EXPECT_FALSE(seal.open(opened.data(), sealed.data(), kTagSize - 1, 5, ChunkKind::Content));
}

TEST(ModernHeaderTest, EncodesEveryFieldWhereTheFormatSays) {
    const auto bytes = sampleHeader().encode();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()),
              fromHex("89514d415253480a" // magic
                      "02"
                      "01"
                      "4000"     // version, Argon2id, metadata length 64
                      "03000000" // passes
                      "00000400" // 262144 KiB
                      "10000000" // chunk size 2^16, zeros
                      "101112131415161718191a1b1c1d1e1f"
                      "202122232425262728292a2b2c2d2e2f"
                      "303132333435363738393a3b3c3d3e3f"));
    const ModernHeader parsed = parseHeader(bytes);
    EXPECT_EQ(parsed.encode(), bytes);
    // The sealed content key follows the clear part; a first-version header has none.
    EXPECT_EQ(parsed.size(), 120u);
    EXPECT_EQ(parsed.contentStart(), 120u + 64u + 16u);
    ModernHeader first = parsed;
    first.version = kFormatVersionFileKey;
    EXPECT_EQ(first.encodeWhole().size(), 72u);
    EXPECT_EQ(first.contentStart(), 72u + 64u + 16u);
    auto firstBytes = bytes;
    firstBytes[kOffsetVersion] = 1;
    EXPECT_EQ(parseHeader(firstBytes).size(), 72u);
}

// What an attacker may put in a header is refused before anything is allocated or derived.
TEST(ModernHeaderTest, RefusesHeadersThisProgramCannotOrMustNotUse) {
    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> value;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a newer version", 8, {3}, "newer program"},
        {"version 0", 8, {0}, "damaged at byte 8"},
        {"another key derivation", 9, {2}, "unknown key derivation"},
        {"metadata too long", 10, {0x40, 0x08}, "metadata length"},
        {"metadata not aligned", 10, {0x41, 0x00}, "metadata length"},
        {"metadata too short", 10, {0x00, 0x00}, "metadata length"},
        {"no passes", 12, {0, 0, 0, 0}, "passes"},
        {"too many passes", 12, {11, 0, 0, 0}, "passes"},
        {"endless passes", 12, {0xff, 0xff, 0xff, 0xff}, "passes"},
        {"more than 1 GiB", 16, {0x01, 0x00, 0x10, 0x00}, "KiB"},
        {"4 TiB", 16, {0xff, 0xff, 0xff, 0xff}, "KiB"},
        {"less than 8 KiB", 16, {7, 0, 0, 0}, "KiB"},
        {"another chunk size", 20, {17}, "chunk size"},
        {"reserved byte", 22, {1}, "chunk size"},
    };
    for (const Case& c : cases) {
        auto bytes = sampleHeader().encode();
        std::copy(c.value.begin(), c.value.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
        try {
            parseHeader(bytes);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ModernFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // The limits themselves are accepted: 10 passes over 1 GiB, 1 pass over 8 KiB.
    auto bytes = sampleHeader().encode();
    std::copy_n(fromHex("0a00000000001000").begin(), 8, bytes.begin() + 12);
    EXPECT_EQ(parseHeader(bytes).kdf, (Argon2Parameters{10, 1024 * 1024}));
    std::copy_n(fromHex("0100000008000000").begin(), 8, bytes.begin() + 12);
    EXPECT_EQ(parseHeader(bytes).kdf, (Argon2Parameters{1, 8}));
}

TEST(ModernMetadataTest, RoundTripsAndPadsToWholeBlocksOf64) {
    ModernMetadata metadata;
    metadata.originalSize = 0x0102030405060708;
    metadata.creationTime = -2;
    metadata.lastWriteTime = 1700000000;
    metadata.compressionId = kCompressionZstd;
    metadata.name = "r\xc3\xa9sum\xc3\xa9 \xff.txt"; // any bytes a name may hold
    const auto bytes = metadata.encode();
    EXPECT_EQ(bytes.size(), 64u);
    const ModernMetadata back = decodeMetadata(bytes);
    EXPECT_EQ(back.originalSize, metadata.originalSize);
    EXPECT_EQ(back.creationTime, -2);
    EXPECT_EQ(back.lastWriteTime, 1700000000);
    EXPECT_EQ(back.compressionId, kCompressionZstd);
    EXPECT_EQ(back.name, metadata.name);

    metadata.name = std::string(37, 'n'); // 28 + 37 = 65 bytes: two blocks
    EXPECT_EQ(metadata.encode().size(), 128u);
    metadata.name = std::string(1025, 'n');
    EXPECT_THROW(metadata.encode(), std::length_error);

    auto padded = ModernMetadata{}.encode();
    padded.back() = 1;
    EXPECT_THROW(decodeMetadata(padded), ModernFileError);
    auto compression = ModernMetadata{}.encode();
    compression[24] = 5;
    EXPECT_THROW(decodeMetadata(compression), ModernFileError);
}

TEST(ModernFormatTest, CountsContentChunks) {
    EXPECT_EQ(contentChunkCount(0), 1u);
    EXPECT_EQ(contentChunkCount(1), 1u);
    EXPECT_EQ(contentChunkCount(kChunkSize), 1u);
    EXPECT_EQ(contentChunkCount(kChunkSize + 1), 2u);
    EXPECT_EQ(contentChunkCount(10 * kChunkSize), 10u);
}

// A job's keyring derives each master key once, however many files and threads ask for it.
TEST(ModernKeyringTest, DerivesEachSaltOnceAndTheWritingKeyFromTheJobsOwnSalt) {
    setWritingParametersForTesting(Argon2Parameters{1, 8});
    ModernKeyring keyring("secret");
    ModernKeyring other("secret");
    setWritingParametersForTesting(std::nullopt);
    const auto cost = keyring.writingCost();
    EXPECT_EQ(cost.parameters, (Argon2Parameters{1, 8}));
    // The writing key, started on a thread of its own and asked for at once, is derived once.
    keyring.startWritingKey();
    const auto key = keyring.writingKey();
    EXPECT_EQ(keyring.writingKey(), key);
    EXPECT_EQ(keyring.masterKey(cost.salt, cost.parameters), key);
    EXPECT_NE(other.writingCost().salt, cost.salt); // a fresh salt per job
    EXPECT_EQ(keyring.derivations(), 1u);
    const auto salt = arrayFromHex<16>("ffeeddccbbaa99887766554433221100");
    auto first = keyring.masterKey(salt, {1, 8});
    EXPECT_EQ(keyring.masterKey(salt, {1, 8}), first);
    EXPECT_NE(keyring.masterKey(salt, {2, 8}), first); // other parameters, another key
    EXPECT_EQ(keyring.derivations(), 3u);
    // Without the seam the writing parameters are the floor: libsodium's moderate cost.
    EXPECT_EQ(writingParameters(), kWriterParameters);
}

namespace {

Bytes goldenModernFile(const char* name) {
    return readBytes(std::filesystem::path(QUILLMARSH_TEST_DATA_DIR) / "golden" / "modern" / name);
}

SecretKey goldenMasterKey(const ModernHeader& header) {
    const std::string password = "g\xc3\xb6lden-\xd0\xbc\xd0\xbe\xd0\xb4\xd0\xb5\xd1\x80\xd0\xbd-1";
    return deriveMasterKey(std::span<const std::uint8_t>(
                               reinterpret_cast<const std::uint8_t*>(password.data()), password.size()),
                           header.salt, header.kdf);
}

Bytes bytesOf(const SecretKey& key) {
    return Bytes(key.data(), key.data() + key.size());
}

} // namespace

// The worked example of doc/format.md, step by step, on the golden file it describes: whoever writes a
// reader from the documentation gets these very keys and bytes.
TEST(ModernFormatTest, TheDocumentedWorkedExampleHolds) {
    const Bytes file = goldenModernFile("v2-hello.txt.aes");
    ASSERT_EQ(file.size(), 238u);
    ModernHeader header = parseHeader(std::span<const std::uint8_t, kHeaderSize>(file.data(), kHeaderSize));
    EXPECT_EQ(header.version, 2);
    EXPECT_EQ(header.kdf, (Argon2Parameters{1, 8192}));
    EXPECT_EQ(header.contentStart(), 200u);
    std::copy_n(file.begin() + kHeaderSize, kSealedKeySize, header.sealedContentKey.begin());
    const SecretKey master = goldenMasterKey(header);
    EXPECT_EQ(bytesOf(master), fromHex("a5258093547c7ce8c7f0dd0c2898b1cbf8e75bce3fa7e574884699966b6bbbac"));
    const SecretKey fileKey = deriveFileKey(master, header.fileId);
    EXPECT_EQ(bytesOf(fileKey), fromHex("abc7dd2d8122b8558cb40c1ab94f23fbf94262203b796ba51de940e20e6d73f5"));
    const auto contentKey = chunkKeyOf(header, fileKey);
    ASSERT_TRUE(contentKey);
    EXPECT_EQ(bytesOf(*contentKey),
              fromHex("9016d49e9c161bce07672e74cfc33675cfcde375bf48f31cf8a5fecfa2e7a08e"));
    const ChunkSeal seal(*contentKey, header);
    Bytes metadata(64);
    ASSERT_TRUE(seal.open(metadata.data(), file.data() + 120, 80, 0, ChunkKind::Metadata));
    const ModernMetadata decoded = decodeMetadata(metadata);
    EXPECT_EQ(decoded.originalSize, 22u);
    EXPECT_EQ(decoded.lastWriteTime, 1797222029);
    EXPECT_EQ(decoded.name, "hello.txt");
    Bytes content(22);
    ASSERT_TRUE(seal.open(content.data(), file.data() + 200, 38, 1, ChunkKind::LastContent));
    EXPECT_EQ(std::string(content.begin(), content.end()), "Hello, modern format!\n");
}

// A file of the first version (no content key: its chunks are sealed with the file key) still opens, as
// doc/format.md describes it.
TEST(ModernFormatTest, AFirstVersionFileOpensWithItsFileKey) {
    const Bytes file = goldenModernFile("hello.txt.aes");
    ASSERT_EQ(file.size(), 190u);
    const ModernHeader header =
        parseHeader(std::span<const std::uint8_t, kHeaderSize>(file.data(), kHeaderSize));
    EXPECT_EQ(header.version, 1);
    EXPECT_EQ(header.contentStart(), 152u);
    const SecretKey fileKey = deriveFileKey(goldenMasterKey(header), header.fileId);
    EXPECT_EQ(bytesOf(fileKey), fromHex("c5c41baaa709a2e70aa21f501a26376a68bc5f9624ca748d84e8d4eb924918c4"));
    const auto chunkKey = chunkKeyOf(header, fileKey);
    ASSERT_TRUE(chunkKey);
    const ChunkSeal seal(*chunkKey, header);
    Bytes metadata(64);
    ASSERT_TRUE(seal.open(metadata.data(), file.data() + 72, 80, 0, ChunkKind::Metadata));
    EXPECT_EQ(decodeMetadata(metadata).name, "hello.txt");
    Bytes content(22);
    ASSERT_TRUE(seal.open(content.data(), file.data() + 152, 38, 1, ChunkKind::LastContent));
    EXPECT_EQ(std::string(content.begin(), content.end()), "Hello, modern format!\n");
}
