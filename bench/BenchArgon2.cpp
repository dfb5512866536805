// Times one Argon2id derivation at the cost the modern format writes (libsodium's moderate: 3 passes over
// 256 MiB), the fixed price every job of that format pays once: prints "argon2id-moderate SECONDS".
//   bench-argon2
#include <chrono>
#include <cstdio>
#include <sodium.h>

int main() {
    if (sodium_init() < 0) {
        return 1;
    }
    unsigned char key[32];
    const unsigned char salt[crypto_pwhash_SALTBYTES] = {1, 2, 3};
    const char password[] = "bench-password";
    const auto start = std::chrono::steady_clock::now();
    if (crypto_pwhash(key, sizeof key, password, sizeof password - 1, salt, crypto_pwhash_OPSLIMIT_MODERATE,
                      crypto_pwhash_MEMLIMIT_MODERATE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return 2;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("argon2id-moderate %.3f\n", seconds);
    return 0;
}
