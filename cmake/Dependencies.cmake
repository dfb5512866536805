# Every library the program uses, found once here so the targets only link them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
# The modern file format's primitives: Argon2id, BLAKE2b, XChaCha20-Poly1305, the secure generator.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium>=1.0.18)

# Only the compiled parts the code includes; Boost.Log brings the libraries it needs itself, and
# Date_Time, UUID and the smart pointers are header-only.
find_package(Boost 1.74 REQUIRED COMPONENTS serialization iostreams log regex)
find_package(EXPAT REQUIRED)
find_package(TBB REQUIRED)
find_package(Poco REQUIRED COMPONENTS Foundation Net)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(LibLZMA REQUIRED)
find_package(Threads REQUIRED)

if(QUILLMARSH_BUILD_GUI)
    find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
    # GTK itself, for the one thing wxWidgets does not do after creation: dropping a window's frame.
    pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
endif()
if(QUILLMARSH_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
