#include "ProductInfo.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "quillmarsh-cli " << quillmarsh::kVersion << "\n";
        return 0;
    }
    std::cout << "Usage: quillmarsh-cli [OPTIONS] PATH...\n"
                 "Encrypts, decrypts or digests files with Quillmarsh's engine.\n"
                 "(The job options are not built yet.)\n";
    return 0;
}
