#pragma once

#include <array>

namespace quillmarsh::test {

// Digests of short messages as the algorithms' own documents publish them, one or more for every
// digest name of the catalogue. The values were copied from those documents, never computed by this
// program. hex is lower case, in the order the document prints it; for "crc32" that is the CRC value
// most significant byte first, as the digest mode shows it.
struct PublishedDigest {
    const char* name;    // digest name of the catalogue
    const char* message; // the ASCII message
    const char* hex;
};

inline constexpr std::array kPublishedDigests{
    // CRC-32 (ISO 3309 / ITU-T V.42 polynomial, reflected, initial and final value 0xFFFFFFFF): the
    // check value of "123456789" from Williams' catalogue of parametrised CRC algorithms.
    PublishedDigest{"crc32", "123456789", "cbf43926"},
    // FIPS 180-2, appendices A.1, B.1 and C.1 (one-block message "abc"); the empty message from NIST's
    // byte-oriented SHAVS short-message vectors (Len = 0).
    PublishedDigest{"sha1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    PublishedDigest{"sha1", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    PublishedDigest{"sha256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    PublishedDigest{"sha512", "abc",
                    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                    "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    // FIPS 202: NIST's example values SHA3-256_Msg0, SHA3-512_Msg0, SHAKE128_Msg0 and SHAKE256_Msg0
    // (empty message; the SHAKE outputs cut to the 32 and 64 bytes the catalogue asks for). The SHA-3
    // digests of "abc" are those the usual test-vector collections list beside FIPS 180's, checked once
    // against Python's hashlib, an implementation independent of ours.
    PublishedDigest{"sha3-256", "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
    PublishedDigest{"sha3-256", "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    PublishedDigest{"sha3-512", "",
                    "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a6"
                    "15b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26"},
    PublishedDigest{"sha3-512", "abc",
                    "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e"
                    "10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
    PublishedDigest{"shake-128", "", "7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26"},
    PublishedDigest{"shake-256", "",
                    "46b9dd2b0ba88d13233b3feb743eeb243fcd52ea62b81b82b50c27646ed5762f"
                    "d75dc4ddd8c0f200cb05019d67b592f6fc821c49479ab48640292eacb3b7c4be"},
    // Whirlpool: the ISO/IEC 10118-3 test vectors that Barreto and Rijmen publish with the algorithm.
    PublishedDigest{"whirlpool", "",
                    "19fa61d75522a4669b44e39c1d2e1726c530232130d407f89afee0964997f7a7"
                    "3e83be698b288febcf88e3e03c4f0757ea8964e59b63d93708b138cc42a66eb3"},
    PublishedDigest{"whirlpool", "abc",
                    "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c"
                    "7181eebdb6c57e277d0e34957114cbd6c797fc9d95d8b582d225292076d4eef5"},
    // Tiger/192: Anderson and Biham's test vectors in NESSIE format (set 1, vectors 0 and 2), which print
    // the digest bytes in output order.
    PublishedDigest{"tiger", "", "3293ac630c13f0245f92bbb1766e16167a4e58492dde73f3"},
    PublishedDigest{"tiger", "abc", "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93"},
    // RIPEMD-128, -256 and -320: the test results on Bosselaers' RIPEMD-160 page (Dobbertin, Bosselaers
    // and Preneel), which list every family member.
    PublishedDigest{"ripemd128", "", "cdf26213a150dc3ecb610f18f6b38b46"},
    PublishedDigest{"ripemd128", "abc", "c14a12199c66e4ba84636b0f69144c77"},
    PublishedDigest{"ripemd256", "", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
    PublishedDigest{"ripemd256", "abc", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
    PublishedDigest{"ripemd320", "",
                    "22d65d5661536cdc75c1fdf5c6de7b41b9f27325ebc61e8557177d705a0ec880151c3a32a00899b8"},
    PublishedDigest{"ripemd320", "abc",
                    "de4c01b3054f8930a79d09ae738e92301e5a17085beffdc1b8d116713e74f82fa942d64cdbc4682d"},
    // RFC 7693, appendices A (BLAKE2b-512) and B (BLAKE2s-256), unkeyed, message "abc".
    PublishedDigest{"blake2b", "abc",
                    "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
                    "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923"},
    PublishedDigest{"blake2s", "abc", "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"},
};

} // namespace quillmarsh::test
